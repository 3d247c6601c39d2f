/*
 * Pins the binary forms byte for byte: a small scene with one Octree and one node holding a
 * StaticModel, a plain node root, variable-length counts, the primitive writers of VectorBuffer,
 * the case-insensitive StringHash of type names, and Euler-angle quaternions. Expected bytes are
 * written as spaced hex text with a comment per field, and Hex turns them into a byte vector, so
 * each EXPECT_EQ compares whole buffers and any shifted field shows as a mismatch. The hashes
 * pinned in StringHashTest appear little-endian inside the scene records, such as the Octree type
 * in its component header.
 */
#include "EngineFixture.h"

#include "engine/Octree.h"
#include "engine/StaticModel.h"

#include <cctype>

using namespace Urho3D;

namespace
{

// Bytes from hex text; anything that is not a hex digit separates bytes.
std::vector<unsigned char> Hex(const char* text)
{
    // Bytes come out in the order their digit pairs appear in the text.
    std::vector<unsigned char> bytes;
    // Holds the first digit of a pair, or -1 while none is pending; a lone trailing digit is
    // dropped when the loop ends.
    int high = -1;
    for (const char* p = text; *p; ++p)
    {
        // The cast keeps bytes above 127 from reaching the ctype functions as negative values;
        // spaces, quotes and any other non-hex characters are skipped here.
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            continue;
        // Digits map to 0-9 and letters, in either case, to 10-15.
        const int digit = std::isdigit(static_cast<unsigned char>(*p))
                              ? *p - '0'
                              : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
        if (high < 0)
            high = digit;
        else
        {
            // The first digit of a pair is the high nibble: "4A" gives 4 * 16 + 10 = 74.
            bytes.push_back(static_cast<unsigned char>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

} // namespace

using SceneBinaryTest = EngineFixture;

TEST_F(SceneBinaryTest, SmallSceneMatchesByteByByte)
{
    // Ids follow creation order: the scene is node 1, the Octree is component 1, node A is node 2
    // and its StaticModel is component 2, which is why both next replicated ids in the expected
    // bytes are 3.
    SharedPtr<Scene> scene(new Scene(context_));
    scene->CreateComponent<Octree>();
    Node* node = scene->CreateChild("A");
    auto* model = node->CreateComponent<StaticModel>();
    SharedPtr<Resource> mesh(new Resource(context_));
    mesh->SetName("m.mdl");
    SharedPtr<Resource> material(new Resource(context_));
    material->SetName("x.xml");
    // With 2 passed here and a material only in slot 1, the expected material list holds two
    // names, the first of them empty.
    model->SetModel(mesh, 2);
    model->SetMaterial(1, material);

    // Each component record starts with its size as a variable-length count, then its type's
    // StringHash little-endian, then its id; resource refs also lead with their type's hash, so
    // these rows must change along with StringHashTest.
    const std::vector<unsigned char> expected =
        Hex("55 53 43 4E"                // USCN
            "01 00 00 00"                // scene node id
            "00"                         // Name
            "00 00 80 3F  00 00 48 42"   // Time Scale 1, Smoothing Constant 50
            "00 00 A0 40  00 00 00 00"   // Snap Threshold 5, Elapsed Time 0
            "03 00 00 00  03 00 00 00"   // next replicated node and component ids
            "00 00 00 01  00 00 00 01"   // next local ids
            "00 00"                      // Variables (none), Variable Names ""
            "01"                         // one component
            "24 F2 7E 45 2F 01 00 00 00" // 36-byte Octree record, id 1
            "00 00 7A C4 00 00 7A C4 00 00 7A C4  00 00 7A 44 00 00 7A 44 00 00 7A 44"
            "08 00 00 00"                                     // Number of Levels
            "01"                                              // one child
            "02 00 00 00"                                     // node id
            "01 41 00 00"                                     // Is Enabled, Name "A", Tags (none)
            "00 00 00 00 00 00 00 00 00 00 00 00"             // Position
            "00 00 80 3F 00 00 00 00 00 00 00 00 00 00 00 00" // Rotation w x y z
            "00 00 80 3F 00 00 80 3F 00 00 80 3F"             // Scale
            "00"                                              // Variables
            "01"                                              // one component
            "46 9B 6A 3B 07 02 00 00 00"                      // 70-byte StaticModel record, id 2
            "01"                                              // Is Enabled
            "E9 1D BC 49 6D 2E 6D 64 6C 00"                   // Model;m.mdl
            "67 02 49 59 02 00 78 2E 78 6D 6C 00"             // Material list: "", "x.xml"
            "00 01 00"                            // Is Occluder, Can Be Occluded, Cast Shadows
            "00 00 00 00 00 00 00 00 00 00 80 3F" // Draw/Shadow Distance, LOD Bias
            "00 00 00 00"                         // Max Lights
            "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF" // view, light, shadow, zone masks
            "FF FF FF FF"                                     // Occlusion LOD Level
            "00");                                            // no children

    VectorBuffer out;
    // ASSERT stops the test here, so a failed save never reaches the byte comparison.
    ASSERT_TRUE(scene->Save(out));
    EXPECT_EQ(out.GetBuffer(), expected);
}

TEST_F(SceneBinaryTest, PlainNodeRootHasNoFileId)
{
    // Without a scene there is no USCN id and no scene fields: the record starts with the node id,
    // which is 0 outside a scene, then the same fields node A had above, ending with empty
    // Variables, no components and no children.
    SharedPtr<Node> root(new Node(context_));
    root->SetName("R");
    VectorBuffer out;
    ASSERT_TRUE(root->Save(out));
    const std::vector<unsigned char> expected =
        Hex("00 00 00 00  01 52 00 00"
            "00 00 00 00 00 00 00 00 00 00 00 00"
            "00 00 80 3F 00 00 00 00 00 00 00 00 00 00 00 00"
            "00 00 80 3F 00 00 80 3F 00 00 80 3F"
            "00 00 00");
    EXPECT_EQ(out.GetBuffer(), expected);
}

// Each byte carries seven bits of the value, lowest first, with the top bit set while more bytes
// follow: 128 gives 80 01, and 162 gives its low bits 22 plus 80 = A2, then 01.
TEST(SerializerTest, VariableLengthCounts)
{
    const struct
    {
        unsigned value;
        const char* bytes;
    } cases[] = {
        {0, "00"},
        {36, "24"},
        {127, "7F"},
        {128, "80 01"},
        {162, "A2 01"},
        {0x3FFF, "FF 7F"},
        {0x4000, "80 80 01"},
        {0x1FFFFF, "FF FF 7F"},
        {0x200000, "80 80 80 01"},
        {0x0FFFFFFF, "FF FF FF 7F"},
    };
    for (const auto& c : cases)
    {
        VectorBuffer out;
        ASSERT_TRUE(out.WriteVLE(c.value));
        // The streamed value names the failing case, since every pass through the loop otherwise
        // reports alike.
        EXPECT_EQ(out.GetBuffer(), Hex(c.bytes)) << c.value;
    }
}

TEST(SerializerTest, PrimitiveEncodings)
{
    VectorBuffer out;
    // File ids take four bytes here: "AB" is padded with spaces, and "UMD2X" is cut after four
    // characters.
    out.WriteFileID("AB");
    out.WriteFileID("UMD2X");
    // The string is written only up to its embedded NUL and then terminated, so "b" never reaches
    // the buffer.
    out.WriteString(String("a\0b", 3));
    out.WriteInt(-2);
    // Negative zero keeps its sign bit, so it is not written as four zero bytes.
    out.WriteFloat(-0.0f);
    // Quaternions are written w first, then x, y and z.
    out.WriteQuaternion(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // A variant is written as its type followed by its value; a string vector's value is a count,
    // then each NUL-terminated string.
    out.WriteVariant(Variant(StringVector{"s"}));
    VariantMap map;
    map[StringHash("Octree")] = Variant(true);
    // A map is an entry count, then for each entry the key's hash as four little-endian bytes,
    // followed by a variant.
    out.WriteVariantMap(map);
    EXPECT_EQ(out.GetBuffer(), Hex("41 42 20 20  55 4D 44 32  61 00  FE FF FF FF  00 00 00 80"
                                   "00 00 80 3F 00 00 00 00 00 00 00 00 00 00 00 00"
                                   "17 01 73 00"
                                   "01 F2 7E 45 2F 02 01"));
}

// Hashes ignore letter case, as the two spellings of ObjectAnimation show, and must equal the
// values embedded in the scene binary above.
TEST(StringHashTest, CaseInsensitiveHashesOfTypeNames)
{
    const struct
    {
        const char* name;
        unsigned hash;
    } cases[] = {
        {"Octree", 0x2F457EF2},
        {"DebugRenderer", 0x137D9FD6},
        {"Zone", 0x63564F6C},
        {"StaticModel", 0x073B6A9B},
        {"Light", 0xF02409B6},
        {"Camera", 0x514EB665},
        {"NodeAnimationController", 0x98EF495E},
        {"PlanarReflection", 0xDAD06985},
        {"Model", 0x49BC1DE9},
        {"Material", 0x59490267},
        {"Texture2D", 0x62DFA0ED},
        {"TextureCube", 0x12530F10},
        {"ObjectAnimation", 0x1CEC5605},
        {"OBJECTANIMATION", 0x1CEC5605},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHash(c.name).Value(), c.hash) << c.name;
    // Hashing stops at the first NUL, so the characters after it change nothing.
    EXPECT_EQ(StringHash(String("Zone\0x", 6)), StringHash("Zone"));
}

TEST(QuaternionTest, FromEulerAnglesInDegrees)
{
    // Angles are in degrees: 90 about Z halves to 45, so w and z are both cos 45 = sin 45 =
    // 0.7071, while x and y stay exactly zero.
    const Quaternion z90 = Quaternion::FromEulerAngles(0.0f, 0.0f, 90.0f);
    EXPECT_NEAR(z90.w_, 0.70710678f, 1e-6f);
    EXPECT_EQ(z90.x_, 0.0f);
    EXPECT_EQ(z90.y_, 0.0f);
    EXPECT_NEAR(z90.z_, 0.70710678f, 1e-6f);
    // X first, then Y: the product of the two single-axis rotations in that order.
    const Quaternion xy = Quaternion::FromEulerAngles(90.0f, 90.0f, 0.0f);
    EXPECT_NEAR(xy.w_, 0.5f, 1e-6f);
    EXPECT_NEAR(xy.x_, 0.5f, 1e-6f);
    EXPECT_NEAR(xy.y_, 0.5f, 1e-6f);
    EXPECT_NEAR(xy.z_, -0.5f, 1e-6f);
}
