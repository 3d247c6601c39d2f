/*
 * Tests the class registry against a small family of class records given as a table. RegisterTable
 * makes one record per row, writes it into the row's ClassRef static, and enters each row that has
 * a file type name into a ClassTypeRegistry keyed by the exact (type, subtype) pair. The tests
 * cover is-a along parent chains, type names and prefixes taken from the nearest ancestor, and
 * run-time classes whose texts are copied. They also cover the byte-ordered walk by name, instance
 * counts and allocators, and which record stays found when a name or pair is registered twice. The
 * fixture registers the table before each test; afterwards it empties the type look-up and then
 * releases every record, which also nulls the statics.
 */
#include "objects/ClassRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{
// Class-id statics and an allocator of a small class family shaped like the kit's own.
ClassRef gObject, gNodeAttribute, gLayerContainer, gGeometryBase, gGeometry, gMesh, gSkeleton;
// Each row's parent field points at the static of an earlier row.
ClassRef gMaterial, gLambert, gPhong, gTexture;

// Set by RecordingAllocator so tests can see which manager and name an Allocate call passed on.
FbxObjectManager* gLastManager;
const char* gLastName;

FbxObject* RecordingAllocator(FbxObjectManager* manager, const char* name, FbxObject*)
{
    gLastManager = manager;
    gLastName = name;
    // The returned pointer is the address of gLastManager and is never used as an object; it only
    // tells a call that reached this allocator from one that gave null.
    return reinterpret_cast<FbxObject*>(&gLastManager); // any non-null marker
}

// Columns are class name, static to fill, parent static, allocator, file type name, subtype name
// and name prefix. Five rows hold a free pair: Object/"", NodeAttribute/NodeAttribute,
// Geometry/"", Geometry/Mesh and Material/"". Lambert and Phong repeat Material/"", and Texture
// has no allocator.
const ClassTableRow kFamily[] = {
    {"FbxObject", &gObject, nullptr, RecordingAllocator, "Object", "", nullptr},
    {"FbxNodeAttribute", &gNodeAttribute, &gObject, RecordingAllocator, "NodeAttribute",
     "NodeAttribute", "NodeAttribute::"},
    {"FbxSkeleton", &gSkeleton, &gNodeAttribute, RecordingAllocator, nullptr, nullptr, nullptr},
    {"FbxLayerContainer", &gLayerContainer, &gNodeAttribute, RecordingAllocator, nullptr, nullptr,
     nullptr},
    {"FbxGeometryBase", &gGeometryBase, &gLayerContainer, RecordingAllocator, "Geometry", "",
     "Geometry::"},
    {"FbxGeometry", &gGeometry, &gGeometryBase, RecordingAllocator, nullptr, nullptr, nullptr},
    {"FbxMesh", &gMesh, &gGeometry, RecordingAllocator, "Geometry", "Mesh", nullptr},
    {"FbxTexture", &gTexture, &gObject, nullptr, nullptr, nullptr, nullptr},
    {"FbxSurfaceMaterial", &gMaterial, &gObject, RecordingAllocator, "Material", "", "Material::"},
    {"FbxSurfaceLambert", &gLambert, &gMaterial, RecordingAllocator, "Material", "", nullptr},
    {"FbxSurfacePhong", &gPhong, &gLambert, RecordingAllocator, "Material", "", nullptr},
};

class ClassRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ClassRegistry::RegisterTable(kFamily, &types_); }
    void TearDown() override
    {
        types_.Clear();
        ClassRegistry::ReleaseClasses();
    }

    ClassTypeRegistry types_;
};

// ClassName gives "" for a null ref, so failure messages stay printable.
std::string Name(ClassRef classRef)
{
    return ClassInfo::ClassName(classRef);
}
} // namespace

TEST_F(ClassRegistryTest, IsAWalksTheParentChain)
{
    struct Case
    {
        ClassRef* subject;
        ClassRef* target;
        bool isA;
    } cases[] = {
        {&gMesh, &gNodeAttribute, true}, {&gNodeAttribute, &gMesh, false},
        {&gMesh, &gMesh, true},          {&gPhong, &gMaterial, true},
        {&gPhong, &gObject, true},       {&gMaterial, &gLambert, false},
        {&gSkeleton, &gGeometry, false},
    };
    // IsA holds for the class itself and each ancestor, but not downwards or across branches:
    // Skeleton and Geometry meet only at NodeAttribute.
    for (const Case& c : cases)
        EXPECT_EQ(c.subject->IsA(*c.target), c.isA)
            << Name(*c.subject) << " is-a " << Name(*c.target);

    // A null ref is-a nothing and nothing is-a it, not even another null, yet two nulls compare
    // SameAs.
    ClassRef none;
    EXPECT_FALSE(gMesh.IsA(none));
    EXPECT_FALSE(none.IsA(gObject));
    EXPECT_FALSE(none.IsA(none));
    EXPECT_TRUE(none.SameAs(ClassRef()));
    EXPECT_TRUE(gMesh.Differs(gGeometry));
    EXPECT_TRUE(gMesh.SameAs(ClassRegistry::FindClassByName("FbxMesh")));
}

TEST(ClassInfoTest, IsAHoldsAlongChainsDeeperThanTheAncestorTable)
{
    // Twenty levels and a side branch near the bottom: deeper than any class table needs.
    constexpr int kLevels = 20;
    // Each level has the previous one as parent; Side hangs off level 17, so it is-a levels 0 to
    // 17, and neither level 18 nor 19 is-a Side.
    ClassRef chain[kLevels];
    for (int i = 0; i < kLevels; ++i)
        chain[i] = ClassInfo::Create(("Level" + std::to_string(i)).c_str(),
                                     i > 0 ? chain[i - 1] : ClassRef(), nullptr, "", "");
    ClassRef side = ClassInfo::Create("Side", chain[kLevels - 3], nullptr, "", "");
    for (int i = 0; i < kLevels; ++i)
        for (int j = 0; j < kLevels; ++j)
            EXPECT_EQ(chain[i].IsA(chain[j]), j <= i) << i << " is-a " << j;
    for (int j = 0; j < kLevels; ++j)
        EXPECT_EQ(side.IsA(chain[j]), j <= kLevels - 3) << "side is-a " << j;
    EXPECT_TRUE(side.IsA(side));
    EXPECT_FALSE(chain[kLevels - 1].IsA(side));
    EXPECT_FALSE(chain[kLevels - 2].IsA(side));
    // Records are destroyed deepest first: Side, then the chain from level 19 down.
    ClassInfo::Destroy(side);
    for (int i = kLevels - 1; i >= 0; --i)
        ClassInfo::Destroy(chain[i]);
}

TEST_F(ClassRegistryTest, NamesAndPrefixesInheritFromTheNearestAncestor)
{
    // With false a class gives only its own type name, so Skeleton's null reads as ""; with true
    // the nearest ancestor that has one answers, so Skeleton gets NodeAttribute's and Geometry
    // gets GeometryBase's.
    EXPECT_STREQ(ClassInfo::FileTypeName(gMesh, false), "Geometry");
    EXPECT_STREQ(ClassInfo::FileTypeName(gSkeleton, false), "");
    EXPECT_STREQ(ClassInfo::FileTypeName(gSkeleton, true), "NodeAttribute");
    EXPECT_STREQ(ClassInfo::FileTypeName(gGeometry, true), "Geometry");
    EXPECT_STREQ(ClassInfo::SubTypeName(gMesh), "Mesh");
    // Prefixes always inherit: Mesh takes GeometryBase's, Phong passes Lambert to reach Material,
    // and Texture reaches Object, whose null prefix reads as "".
    EXPECT_STREQ(ClassInfo::NamePrefix(gMesh), "Geometry::");
    EXPECT_STREQ(ClassInfo::NamePrefix(gSkeleton), "NodeAttribute::");
    EXPECT_STREQ(ClassInfo::NamePrefix(gTexture), "");
    EXPECT_STREQ(ClassInfo::NamePrefix(gPhong), "Material::");

    ClassRef none;
    EXPECT_STREQ(ClassInfo::ClassName(none), "");
    EXPECT_STREQ(ClassInfo::FileTypeName(none, true), "");
    EXPECT_STREQ(ClassInfo::NamePrefix(none), "");
    EXPECT_FALSE(ClassInfo::SetFileTypeName(none, "X"));
    // A null ref has no class page; a registered class has one, which does not yet exist because
    // no object has been built.
    EXPECT_EQ(ClassInfo::ClassPage(none), nullptr);
    EXPECT_NE(ClassInfo::ClassPage(gMesh), nullptr);
    EXPECT_FALSE(ClassInfo::ClassPage(gMesh)->Exists());
}

TEST_F(ClassRegistryTest, FileTypesResolveByExactPair)
{
    struct Case
    {
        const char* type;
        const char* subtype;
        ClassRef* expected; // null: nothing found
    } cases[] = {
        {"Geometry", "Mesh", &gMesh},
        {"geometry", "Mesh", nullptr},
        {"Geometry", "", &gGeometryBase},
        {"Geometry", nullptr, &gGeometryBase},
        {"Material", "", &gMaterial}, // the first class registered under a pair keeps it
        {"NodeAttribute", "NodeAttribute", &gNodeAttribute},
        {"NodeAttribute", "Bone", nullptr},
        {"Object", "", &gObject},
    };
    // The pair must match exactly: "geometry" misses by case, a null subtype matches "", and
    // Geometry/"" finds GeometryBase because FbxGeometry has no type name.
    for (const Case& c : cases)
        EXPECT_TRUE(types_.Find(c.type, c.subtype).SameAs(c.expected ? *c.expected : ClassRef()))
            << c.type << "/" << (c.subtype ? c.subtype : "(null)");

    // Classes without a type name are found only by name.
    EXPECT_EQ(types_.Count(), 5); // Lambert and Phong found no free pair
    EXPECT_TRUE(ClassRegistry::FindClassByName("FbxSkeleton").SameAs(gSkeleton));
    EXPECT_TRUE(ClassRegistry::FindClassByName("FbxMeshes").IsNull());
    EXPECT_TRUE(ClassRegistry::FindClassByName("fbxmesh").IsNull());

    // A look-up that was never filled (a later manager's) finds nothing by type.
    ClassTypeRegistry later;
    // later was never passed to RegisterTable, so it holds no pairs.
    EXPECT_TRUE(later.Find("Geometry", "Mesh").IsNull());
}

TEST_F(ClassRegistryTest, RuntimeClassesForUnknownTypeNames)
{
    // The new class reuses Object's allocator, RecordingAllocator, and enters the look-up under
    // MyRigType/"".
    ClassRef custom = ClassRegistry::RegisterRuntimeClass(
        &types_, "MyRig", gObject, ClassInfo::Allocator(gObject), "MyRigType", "");
    ASSERT_FALSE(custom.IsNull());
    EXPECT_TRUE(types_.Find("MyRigType", "").SameAs(custom));
    EXPECT_TRUE(ClassRegistry::FindClassByName("MyRig").SameAs(custom));
    EXPECT_TRUE(custom.IsA(gObject));

    // Cleared first so the check below sees only the name this Allocate call passed.
    gLastName = nullptr;
    EXPECT_NE(ClassInfo::Allocate(custom, nullptr, "rig", nullptr), nullptr);
    EXPECT_STREQ(gLastName, "rig");
    // Texture's row has no allocator and the null ref has no record, so both give null.
    EXPECT_EQ(ClassInfo::Allocate(gTexture, nullptr, "t", nullptr), nullptr); // no allocator
    EXPECT_EQ(ClassInfo::Allocate(ClassRef(), nullptr, "t", nullptr), nullptr);

    // A second class under a taken name or pair is made and returned, but the earlier one stays
    // found; the later one is not in the name walk.
    ClassRef again = ClassRegistry::RegisterRuntimeClass(&types_, "FbxMesh", gObject, nullptr,
                                                         "Geometry", "Mesh");
    ASSERT_FALSE(again.IsNull());
    EXPECT_TRUE(ClassRegistry::FindClassByName("FbxMesh").SameAs(gMesh));
    EXPECT_TRUE(types_.Find("Geometry", "Mesh").SameAs(gMesh));
    EXPECT_TRUE(ClassRegistry::NextClass(again).IsNull());

    // Without a type name a run-time class stays out of the look-up.
    const int types = types_.Count();
    ClassRegistry::RegisterRuntimeClass(&types_, "Untyped", gObject, nullptr, nullptr, nullptr);
    EXPECT_EQ(types_.Count(), types);
}

TEST_F(ClassRegistryTest, RecordsKeepTableTextsAndCopyEveryOtherText)
{
    // A table's texts stand where the table put them.
    EXPECT_EQ(ClassInfo::ClassName(gMesh), kFamily[6].className);
    EXPECT_EQ(ClassInfo::SubTypeName(gMesh), kFamily[6].subTypeName);
    EXPECT_EQ(ClassInfo::NamePrefix(gMaterial), kFamily[8].namePrefix);

    // A run-time class's texts are its own: the caller's buffers may change or go.
    std::string name = "Rig", type = "RigType", subType = "RigSub";
    ClassRef rig = ClassRegistry::RegisterRuntimeClass(&types_, name.c_str(), gObject, nullptr,
                                                       type.c_str(), subType.c_str());
    ASSERT_FALSE(rig.IsNull());
    // The caller's strings are overwritten with '?' before reading back, so matching texts show
    // the record holds its own copies.
    name.assign(name.size(), '?');
    type.assign(type.size(), '?');
    subType.assign(subType.size(), '?');
    EXPECT_STREQ(ClassInfo::ClassName(rig), "Rig");
    EXPECT_STREQ(ClassInfo::FileTypeName(rig, false), "RigType");
    EXPECT_STREQ(ClassInfo::SubTypeName(rig), "RigSub");
    EXPECT_TRUE(ClassRegistry::FindClassByName("Rig").SameAs(rig));

    // Texts set later replace kept and copied texts alike; a null or empty one empties it.
    struct Case
    {
        ClassRef classRef;
        const char* prefix;
        const char* expected;
    };
    std::string buffer = "Gear::";
    // After each SetNamePrefix the buffer is scribbled, so a kept pointer into it would read '?'.
    // Null on Mesh removes its own prefix and lets GeometryBase's "Geometry::" show again; "" on
    // Rig empties its prefix.
    const Case cases[] = {
        {gMesh, buffer.c_str(), "Gear::"},
        {gMesh, "Cog::", "Cog::"},
        {gMesh, nullptr, "Geometry::"},
        {rig, buffer.c_str(), "Gear::"},
        {rig, "", ""},
        {gMaterial, "Mat::", "Mat::"},
    };
    for (const Case& c : cases)
    {
        ClassInfo::SetNamePrefix(c.classRef, c.prefix);
        buffer.assign(buffer.size(), '?');
        EXPECT_STREQ(ClassInfo::NamePrefix(c.classRef), c.expected) << c.expected;
        buffer = "Gear::";
    }
    ASSERT_TRUE(ClassInfo::SetSubTypeName(gMesh, buffer.c_str()));
    buffer.assign(buffer.size(), '?');
    EXPECT_STREQ(ClassInfo::SubTypeName(gMesh), "Gear::");
    // Puts Mesh's subtype back to its table text.
    ASSERT_TRUE(ClassInfo::SetSubTypeName(gMesh, "Mesh"));
}

TEST_F(ClassRegistryTest, TypeLookupKeepsItsOwnCopiesOfTheNames)
{
    // Enough names to fill several of the look-up's text blocks, and one longer than a block.
    std::vector<std::string> typeNames;
    // 300 names of about 55 bytes each, plus one of 10000 bytes.
    for (int i = 0; i < 300; ++i)
        typeNames.push_back("RuntimeType" + std::to_string(i) + std::string(40, 'x'));
    typeNames.push_back(std::string(10000, 'L'));
    std::vector<ClassRef> made;
    for (const std::string& typeName : typeNames)
        made.push_back(ClassRegistry::RegisterRuntimeClass(&types_, ("Class" + typeName).c_str(),
                                                           gObject, nullptr, typeName.c_str(),
                                                           "Sub"));
    for (size_t i = 0; i < typeNames.size(); ++i)
        EXPECT_TRUE(types_.Find(typeNames[i].c_str(), "Sub").SameAs(made[i])) << i;

    // Renaming a class's type afterwards leaves it found under the pair it was entered with.
    ASSERT_TRUE(ClassInfo::SetFileTypeName(made[0], "Renamed"));
    EXPECT_TRUE(types_.Find(typeNames[0].c_str(), "Sub").SameAs(made[0]));
    EXPECT_TRUE(types_.Find("Renamed", "Sub").IsNull());
}

TEST_F(ClassRegistryTest, NextClassWalksInByteOrder)
{
    ClassRegistry::RegisterRuntimeClass(&types_, "Fbxa", gObject, nullptr, nullptr, nullptr);
    ClassRegistry::RegisterRuntimeClass(&types_, "FbxZ", gObject, nullptr, nullptr, nullptr);
    std::vector<std::string> names;
    // Starting from a null ref gives the first name.
    for (ClassRef c = ClassRegistry::NextClass(ClassRef()); !c.IsNull();
         c = ClassRegistry::NextClass(c))
        names.push_back(Name(c));
    // Byte order puts 'Z' (0x5A) before 'a' (0x61), and a name before any longer name it begins,
    // as FbxGeometry before FbxGeometryBase.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "FbxGeometry", "FbxGeometryBase", "FbxLayerContainer", "FbxMesh",
                         "FbxNodeAttribute", "FbxObject", "FbxSkeleton", "FbxSurfaceLambert",
                         "FbxSurfaceMaterial", "FbxSurfacePhong", "FbxTexture", "FbxZ", "Fbxa"}));
    // The 11 table classes plus the two added make 13.
    EXPECT_EQ(ClassRegistry::ClassCount(), int(names.size()));
}

TEST_F(ClassRegistryTest, InstanceCountsAndAllocators)
{
    // AddInstance and DropInstance return the new count. Counts are per class, so Mesh's do not
    // reach its parent Geometry, and a null ref gives 0.
    EXPECT_EQ(ClassInfo::AddInstance(gMesh), 1);
    EXPECT_EQ(ClassInfo::AddInstance(gMesh), 2);
    EXPECT_EQ(ClassInfo::DropInstance(gMesh), 1);
    EXPECT_EQ(ClassInfo::InstanceCount(gMesh), 1);
    EXPECT_EQ(ClassInfo::InstanceCount(gGeometry), 0);
    EXPECT_EQ(ClassInfo::AddInstance(ClassRef()), 0);

    // Giving Texture an allocator makes Allocate succeed where it returned null before.
    EXPECT_TRUE(ClassInfo::SetAllocator(gTexture, RecordingAllocator));
    EXPECT_NE(ClassInfo::Allocate(gTexture, nullptr, "t", nullptr), nullptr);
    EXPECT_FALSE(ClassInfo::SetAllocator(ClassRef(), RecordingAllocator));
}

TEST_F(ClassRegistryTest, ReleaseDestroysEveryRecordAndAllowsANewRegistration)
{
    ClassRegistry::RegisterRuntimeClass(&types_, "FbxMesh", gObject, nullptr, nullptr, nullptr);
    const uint32_t generation = ClassRegistry::Generation();
    types_.Clear();
    ClassRegistry::ReleaseClasses();
    EXPECT_NE(ClassRegistry::Generation(), generation);
    EXPECT_EQ(ClassRegistry::ClassCount(), 0);
    EXPECT_TRUE(ClassRegistry::NextClass(ClassRef()).IsNull());
    // Release nulls the statics that the table filled.
    EXPECT_TRUE(gMesh.IsNull());

    ClassRegistry::RegisterTable(kFamily, &types_);
    EXPECT_TRUE(gMesh.IsA(gNodeAttribute));
    EXPECT_TRUE(types_.Find("Geometry", "Mesh").SameAs(gMesh));
}

TEST_F(ClassRegistryTest, ATableRegisteredAgainKeepsTheEarlierRecordsFound)
{
    const ClassRef firstMesh = gMesh;
    // Registering the same table again makes a second record per row and points the statics at it,
    // yet ClassCount stays 11, so the second set is not counted.
    ClassRegistry::RegisterTable(kFamily, &types_);
    // The statics name the new records; names and pairs still find the first ones, and the
    // release destroys both sets.
    EXPECT_FALSE(gMesh.SameAs(firstMesh));
    EXPECT_TRUE(ClassRegistry::FindClassByName("FbxMesh").SameAs(firstMesh));
    EXPECT_TRUE(types_.Find("Geometry", "Mesh").SameAs(firstMesh));
    EXPECT_STREQ(ClassInfo::ClassName(gMesh), "FbxMesh");
    EXPECT_EQ(ClassRegistry::ClassCount(), int(std::size(kFamily)));
}
