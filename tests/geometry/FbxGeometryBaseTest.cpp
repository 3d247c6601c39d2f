/*
 * Exercises FbxGeometryBase through the GeometryTest fixture, where Geometry() hands each test its
 * geometry. The tests cover the class's registration and default properties, and the growth and
 * bounds of the control-point array. They also cover the bounding box, the per-layer elements
 * (normals, tangents, UV sets, smoothing) and how adding one picks or creates a layer, and the
 * preparation of normals and tangents. The last tests write the content to a memory stream and
 * read it back, and copy one geometry into another.
 */
#include "geometry/FbxGeometryBase.h"
#include "geometry/GeometryFixture.h"
#include "geometry/MemoryCallerStream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kit;
using kit_test::GeometryTest;
using kit_test::MemoryCallerStream;

namespace
{

void ExpectVector(const PropertyRef& property, double x, double y, double z)
{
    // The -1 start values make a failed read fail the comparison, even against the zero defaults.
    double value[3] = {-1.0, -1.0, -1.0};
    ASSERT_TRUE(property.ReadTyped(value, TypeCode::Double3));
    EXPECT_EQ(value[0], x);
    EXPECT_EQ(value[1], y);
    EXPECT_EQ(value[2], z);
}

bool ReadBool(const PropertyRef& property)
{
    // The return value of the read is not checked, so a failed read gives false. A true result
    // therefore also proves the read worked.
    bool value = false;
    property.ReadTyped(&value, TypeCode::Bool);
    return value;
}

} // namespace

TEST_F(GeometryTest, GeometryBaseClassAndProperties)
{
    const ClassRef found = manager->FindClassByName("FbxGeometryBase");
    ASSERT_FALSE(found.IsNull());
    EXPECT_TRUE(found.IsA(FbxLayerContainer::ClassId));
    // Files never make this exact class.
    EXPECT_TRUE(manager->FindClassByFileType("Geometry", "").IsNull());
    FbxGeometryBase* geometry = Geometry();
    ExpectVector(geometry->bboxMin, 0, 0, 0);
    ExpectVector(geometry->bboxMax, 0, 0, 0);
    EXPECT_TRUE(ReadBool(geometry->primaryVisibility));
    EXPECT_TRUE(ReadBool(geometry->castsShadows));
    EXPECT_TRUE(ReadBool(geometry->receiveShadows));
    EXPECT_TRUE(geometry->LookupProperty("Color", true).Exists());
}

TEST_F(GeometryTest, ControlPointsGrowExactlyAndRefuseNegativeIndices)
{
    FbxGeometryBase* geometry = Geometry();
    EXPECT_EQ(geometry->ControlPointArray(), nullptr);
    // Storing at index 9 grows the array to exactly 10. Slots 0-8 are zero-filled, and reads
    // outside 0..9 return a default Vec4d.
    EXPECT_TRUE(geometry->StoreControlPoint(Vec4d(1, 2, 3, 1), 9));
    EXPECT_EQ(geometry->ControlPointCount(), 10);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(geometry->ControlPointCopy(i), Vec4d());
    EXPECT_EQ(geometry->ControlPointCopy(9), Vec4d(1, 2, 3, 1));
    EXPECT_EQ(geometry->ControlPointCopy(10), Vec4d());
    EXPECT_EQ(geometry->ControlPointCopy(-1), Vec4d());

    // A negative index or size is refused, and the count stays at 10.
    EXPECT_FALSE(geometry->StoreControlPoint(Vec4d(1, 1, 1, 1), -1));
    EXPECT_FALSE(geometry->ResizeControlPoints(-2));
    EXPECT_EQ(geometry->ControlPointCount(), 10);
    EXPECT_TRUE(geometry->ResizeControlPoints(4));
    EXPECT_EQ(geometry->ControlPointCount(), 4);
    // Reset clears the values as well as setting the count, so slot 1 reads as zero.
    EXPECT_TRUE(geometry->ResetControlPoints(2));
    EXPECT_EQ(geometry->ControlPointCopy(1), Vec4d());
    EXPECT_TRUE(geometry->ResizeControlPoints(0));
    // A size of 0 frees the array, so the pointer goes back to null.
    EXPECT_EQ(geometry->ControlPointArray(), nullptr);
}

TEST_F(GeometryTest, ControlPointTriplesFillInOnePass)
{
    FbxGeometryBase* geometry = Geometry();
    geometry->ResetControlPoints(5);
    const double triples[] = {1, 2, 3, -4, 5, -6, 9};
    // Seven doubles give two whole triples, and the seventh value is dropped. The points replace
    // the five reset ones, and each gets w = 0.
    ASSERT_TRUE(geometry->AssignControlPointTriples(triples, 7));
    ASSERT_EQ(geometry->ControlPointCount(), 2);
    const double expected[] = {1, 2, 3, 0, -4, 5, -6, 0};
    EXPECT_EQ(std::memcmp(geometry->ControlPointArray(), expected, sizeof(expected)), 0);
    EXPECT_FALSE(geometry->AssignControlPointTriples(nullptr, 3));
}

TEST_F(GeometryTest, BoundingBoxFollowsThePoints)
{
    FbxGeometryBase* geometry = Geometry();
    geometry->UpdateBoundingBox();
    ExpectVector(geometry->bboxMin, 0, 0, 0);
    ExpectVector(geometry->bboxMax, 0, 0, 0);
    // Only x, y and z count towards the box: w values of 100 and -100 leave it unchanged. Over the
    // two points the box is (-1,-2,2) to (1,5,3).
    geometry->StoreControlPoint(Vec4d(1, -2, 3, 100), 0);
    geometry->StoreControlPoint(Vec4d(-1, 5, 2, -100), 1);
    geometry->UpdateBoundingBox();
    ExpectVector(geometry->bboxMin, -1, -2, 2);
    ExpectVector(geometry->bboxMax, 1, 5, 3);

    // With kContentLoaded cleared, the update leaves the box as it was, so the point at 50 is
    // ignored.
    geometry->SetFlags(FbxObject::kContentLoaded, false);
    geometry->StoreControlPoint(Vec4d(50, 50, 50, 0), 2);
    geometry->UpdateBoundingBox();
    ExpectVector(geometry->bboxMax, 1, 5, 3);
}

TEST_F(GeometryTest, AddElementFillsEveryLayerLackingIt)
{
    FbxGeometryBase* geometry = Geometry();
    geometry->AddLayer();
    geometry->AddLayer();
    LayerElementNormal* first = LayerElementNormal::Create(geometry, "");
    geometry->LayerAt(0)->AssignNormals(first);
    // Layer 0 already has normals, so the new element goes into layer 1, the first layer lacking
    // them, and no layer is added.
    LayerElementNormal* second = geometry->AddNormalElement();
    EXPECT_EQ(second, geometry->LayerAt(1)->Normals());
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(geometry->LayerCount(), 2);

    // Both layers lack tangents: both get one, the second layer's is returned.
    LayerElementTangent* tangents = geometry->AddTangentElement();
    EXPECT_NE(geometry->LayerAt(0)->Tangents(), nullptr);
    EXPECT_EQ(tangents, geometry->LayerAt(1)->Tangents());

    // Both have normals: a third layer is made for the new one.
    LayerElementNormal* third = geometry->AddNormalElement();
    EXPECT_EQ(geometry->LayerCount(), 3);
    EXPECT_EQ(third, geometry->LayerAt(2)->Normals());
    EXPECT_EQ(geometry->NormalElementCount(), 3);
    EXPECT_EQ(geometry->NormalElementAt(1), geometry->LayerAt(1)->Normals());
    // The index is checked against the count of 3, so index 3 gives null.
    EXPECT_EQ(geometry->NormalElementAt(3), nullptr);

    EXPECT_TRUE(geometry->RemoveNormalElement(third));
    EXPECT_EQ(geometry->NormalElementCount(), 2);
    // A second removal of the same element fails.
    EXPECT_FALSE(geometry->RemoveNormalElement(third));
    EXPECT_EQ(geometry->AddUserDataElement(), nullptr);
}

TEST_F(GeometryTest, UVSetsByNameAndChannel)
{
    FbxGeometryBase* geometry = Geometry();
    // The numbers are channels: map1 on 14 and map2 on 16, both in layer 0.
    LayerElementUV* diffuse = geometry->AddUVElement("map1", 14);
    ASSERT_NE(diffuse, nullptr);
    LayerElementUV* emissive = geometry->AddUVElement("map2", 16);
    ASSERT_NE(emissive, nullptr);
    EXPECT_EQ(geometry->LayerCount(), 1);
    // A name already in use is refused even on another channel, and nothing is added to channel
    // 15.
    EXPECT_EQ(geometry->AddUVElement("map1", 15), nullptr);
    EXPECT_EQ(geometry->UVElementCount(15), 0);

    // Channel 0 covers all channels: index 1 over both is map2, and the count is 2.
    EXPECT_EQ(geometry->UVElementAt(1, 0), emissive);
    EXPECT_EQ(geometry->UVElementAt(0, 16), emissive);
    EXPECT_EQ(geometry->UVElementCount(0), 2);
    EXPECT_EQ(geometry->FindUVSet("map2"), emissive);
    // Name look-up is case-sensitive.
    EXPECT_EQ(geometry->FindUVSet("Map2"), nullptr);
    KitStringList names;
    geometry->ListUVSetNames(names);
    ASSERT_EQ(names.Count(), 2);
    // Names are listed in the order they were added.
    EXPECT_STREQ(names.TextAt(0), "map1");

    EXPECT_TRUE(geometry->RemoveUVElement(diffuse));
    EXPECT_EQ(geometry->LayerAt(0)->ElementOfKind(LayerKind::UV, false), nullptr);
    EXPECT_FALSE(geometry->RemoveUVElement(diffuse));
}

TEST_F(GeometryTest, PrepareNormalsPicksTheMappingByCount)
{
    // n is the normal count asked for, checked against 4 control points. A count of 4 gives
    // ByVertice, 6 gives ByPolygonVertex, and 0 falls back to ByVertice sized to the 4 control
    // points.
    const struct
    {
        int32_t n;
        LayerMappingMode mapping;
        int32_t count;
    } rows[] = {{4, LayerMappingMode::ByVertice, 4},
                {6, LayerMappingMode::ByPolygonVertex, 6},
                {0, LayerMappingMode::ByVertice, 4}};
    for (const auto& row : rows)
    {
        FbxGeometryBase* geometry = Geometry();
        geometry->ResetControlPoints(4);
        LayerElementNormal* old = geometry->PrepareNormals(2);
        old->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        old->IndexArray()->ResizeExact(3);
        // The normals already prepared are reused, turned back to Direct, and their 3 indices
        // cleared. The layer shortcuts then point at the direct array and report no indices.
        LayerElementNormal* normals = geometry->PrepareNormals(row.n);
        ASSERT_EQ(normals, old);
        EXPECT_EQ(normals->MappingMode(), row.mapping) << row.n;
        EXPECT_EQ(normals->ReferenceMode(), LayerReferenceMode::Direct);
        EXPECT_EQ(normals->DirectArray()->Count(), row.count);
        EXPECT_EQ(normals->IndexArray()->Count(), 0);
        EXPECT_EQ(geometry->LayerNormals(), normals->DirectArray());
        EXPECT_EQ(geometry->LayerNormalIndices(), nullptr);
    }
    FbxGeometryBase* geometry = Geometry();
    // Asking for tangents on layer 1 adds a second layer, and the UV set name goes on the element.
    // No binormals are made.
    LayerElementTangent* tangents = geometry->PrepareTangents(3, 1, "uvset");
    ASSERT_NE(tangents, nullptr);
    EXPECT_EQ(geometry->LayerCount(), 2);
    EXPECT_STREQ(tangents->Name().ConstChars(), "uvset");
    EXPECT_EQ(geometry->LayerTangents(1), tangents->DirectArray());
    EXPECT_EQ(geometry->LayerBinormals(1), nullptr);
}

TEST_F(GeometryTest, ControlPointNormalsByReferenceMode)
{
    FbxGeometryBase* geometry = Geometry();
    geometry->StoreControlPointWithNormal(Vec4d(1, 1, 1, 1), Vec4d(0, 0, 1, 0), 0, false);
    // Without a layer 0 the call stores neither the normal nor the point.
    EXPECT_EQ(geometry->ControlPointCount(), 0); // no layer 0: nothing at all

    geometry->ResetControlPoints(3);
    LayerElementNormal* normals = geometry->PrepareNormals(0);
    const Vec4d up(0, 0, 1, 0);
    // The return value is the position of the normal in the direct array, here equal to the index
    // 2.
    EXPECT_EQ(geometry->StoreControlPointNormal(up, 2, false), 2);
    EXPECT_EQ(normals->DirectArray()->GetVectorAt(2), up);
    EXPECT_EQ(geometry->StoreControlPointNormal(up, -1, false), 0);

    normals->SetReferenceMode(LayerReferenceMode::IndexToDirect);
    normals->DirectArray()->DropAll();
    // In IndexToDirect mode with the last argument true, an equal normal is reused instead of
    // appended. Up goes to 0, (1,0,0) goes to 1, and up at index 4 finds 0 again. So the direct
    // array holds 2 normals, and the index array grows to 5 to reach index 4.
    EXPECT_EQ(geometry->StoreControlPointNormal(up, 0, true), 0);
    EXPECT_EQ(geometry->StoreControlPointNormal(Vec4d(1, 0, 0, 0), 1, true), 1);
    EXPECT_EQ(geometry->StoreControlPointNormal(up, 4, true), 0); // found, not appended
    EXPECT_EQ(normals->DirectArray()->Count(), 2);
    ASSERT_EQ(normals->IndexArray()->Count(), 5);
    int32_t index = -1;
    normals->IndexArray()->CopyAt(1, &index, TypeCode::Integer);
    EXPECT_EQ(index, 1);

    // Storing at index 5 grows the points to 6 and the index array to 6.
    geometry->StoreControlPointWithNormal(Vec4d(7, 7, 7, 1), up, 5, true);
    EXPECT_EQ(geometry->ControlPointCount(), 6);
    EXPECT_EQ(normals->IndexArray()->Count(), 6);
}

TEST_F(GeometryTest, ContentStreamRoundTrips)
{
    FbxGeometryBase* geometry = Geometry();
    const double triples[] = {1, 2, 3, 4, 5, 6};
    geometry->AssignControlPointTriples(triples, 6);
    LayerElementNormal* normals = geometry->PrepareNormals(0);
    normals->DirectArray()->AssignDoubleTuples(triples, 6, 3);
    geometry->AddUVElement("map1", 14);
    MemoryCallerStream stream;
    ASSERT_TRUE(geometry->WriteContent(stream));

    // Unloading clears the points, the layers and the elements, so the reads that follow can only
    // succeed from the stream.
    geometry->OnContentUnloaded();
    EXPECT_EQ(geometry->ControlPointCount(), 0);
    EXPECT_EQ(geometry->LayerCount(), 0);
    EXPECT_EQ(geometry->ElementCount(), 0);

    ASSERT_TRUE(geometry->ReadContent(stream));
    EXPECT_EQ(geometry->ControlPointCount(), 2);
    EXPECT_EQ(geometry->ControlPointCopy(1), Vec4d(4, 5, 6, 0));
    ASSERT_EQ(geometry->LayerCount(), 1);
    ASSERT_NE(geometry->LayerAt(0)->Normals(), nullptr);
    EXPECT_EQ(geometry->LayerAt(0)->Normals()->DirectArray()->GetVectorAt(0), Vec4d(1, 2, 3, 0));
    EXPECT_NE(geometry->FindUVSet("map1"), nullptr);

    // The first four bytes give a count of INT32_MAX, with only 64 bytes after them. The read must
    // fail on a count the stream cannot hold.
    MemoryCallerStream lying;
    const int32_t huge = INT32_MAX;
    lying.bytes.resize(4 + 64);
    std::memcpy(lying.bytes.data(), &huge, 4);
    EXPECT_FALSE(geometry->ReadContent(lying));
}

TEST_F(GeometryTest, CopyFromTakesPointsAndLayers)
{
    FbxGeometryBase* source = Geometry("source");
    source->StoreControlPoint(Vec4d(1, 2, 3, 4), 1);
    source->AddSmoothingElement();
    FbxGeometryBase* copy = Geometry("copy");
    // The copy takes both points, with point 0 zero-filled by the earlier growth. It also gets a
    // smoothing element of its own, not the source's.
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->ControlPointCount(), 2);
    EXPECT_EQ(copy->ControlPointCopy(1), Vec4d(1, 2, 3, 4));
    EXPECT_EQ(copy->SmoothingElementCount(), 1);
    EXPECT_NE(copy->SmoothingElementAt(0), source->SmoothingElementAt(0));
    // Two Vec4d points of four doubles each take 2 * 32 bytes, and the size must exceed that.
    EXPECT_GT(copy->MemorySize(), int64_t(2 * 32));
}
