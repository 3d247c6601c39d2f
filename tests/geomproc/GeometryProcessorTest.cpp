/*
 * Tests the geometry processor's triangulation of whole scenes and of single node attributes.
 * Triangle meshes, cameras and null input come back unchanged. Polygon meshes are replaced by, or
 * kept beside, a triangle mesh on every node that shows them. Degenerate polygons and meshes
 * without control points make the pass return false. Blend-shape channels carry their curves and
 * deform percentages to the new mesh. GeometryProcessorTest builds meshes over a small grid in the
 * kit's scene, while ParallelPassTest builds two identical scenes of varied meshes, cuts one with
 * a single worker and one with four, and compares a text dump of each.
 */
#include "geomproc/GeometryProcessor.h"

#include "animation/AnimationTestKit.h"
#include "animation/GeometryShapeAnimation.h"
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxShape.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/ObjectLinks.h"
#include "objects/ClassInfo.h"
#include "scene/FbxCamera.h"
#include "scene/FbxScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace kit;

namespace
{

// A fixture over the animation kit's scene and manager, with a new processor for each test; meshes
// it makes hang on nodes under the scene's root.
class GeometryProcessorTest : public animtest::AnimationTest
{
protected:
    // A mesh in the scene over the corners of a unit grid (two rows of points), with the
    // polygons given.
    FbxMesh* Mesh(std::initializer_list<std::initializer_list<int32_t>> polygons)
    {
        // Point i sits at column i % 3 and row i / 3, so point 4 is (1, 1) and the quad 0, 1, 4, 3
        // is the left unit square.
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, "mesh");
        for (int32_t i = 0; i < 6; ++i)
            mesh->StoreControlPoint(Vec4d(i % 3, i / 3, 0), i);
        // An empty list leaves a mesh with six points and no polygon, as Casts uses.
        for (const auto& polygon : polygons)
        {
            mesh->StartPolygon(-1, -1, -1, false);
            for (const int32_t corner : polygon)
                mesh->AppendPolygonCorner(corner, -1);
        }
        return mesh;
    }
    // The node goes under the root before the attribute is connected; a refused connection fails
    // the test but the node is still returned.
    FbxNode* NodeWith(FbxNodeAttribute* attribute, const char* name = "node")
    {
        FbxNode* node = Node(name);
        static_cast<FbxScene*>(scene)->RootNodeOf()->AttachChild(node);
        EXPECT_TRUE(node->ConnectNodeAttribute(attribute));
        return node;
    }
    FbxScene* Scene() const { return static_cast<FbxScene*>(scene); }
    // Counts the meshes still in the scene, so a test can tell whether replaced meshes were
    // removed.
    int32_t MeshesInScene() const { return SourceCountOf<FbxMesh>(*scene); }
    // A blend shape with one channel (one target) on the geometry.
    FbxBlendShapeChannel* ShapeChannel(FbxGeometry* geometry)
    {
        // The target gets six control points, as many as Mesh stores, and is attached at weight
        // 100.
        FbxBlendShape* blendShape = FbxBlendShape::MakeInContainer(scene, "blend");
        FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInContainer(scene, "channel");
        FbxShape* target = FbxShape::MakeInContainer(scene, "target");
        target->ResizeControlPoints(6);
        channel->AttachTarget(target, 100.0);
        blendShape->AttachChannel(channel);
        blendShape->AttachToGeometry(geometry);
        return channel;
    }

    // Replace or keep: the nodes' attributes after a pass over a quad mesh used twice.
    void ExpectQuadMeshOnTwoNodes(bool replace)
    {
        // The two quads share the edge from 1 to 4 and each gives two triangles, four in all.
        FbxMesh* quads = Mesh({{0, 1, 4, 3}, {1, 2, 5, 4}});
        FbxNode* first = NodeWith(quads, "first");
        FbxNode* second = NodeWith(quads, "second");
        ASSERT_TRUE(processor->TriangulateScene(Scene(), replace, false));
        // Replacing leaves only the triangle mesh on each node. Keeping leaves the quads at index
        // 0 and the triangles at 1, and the triangles become the default.
        const int32_t expected = replace ? 1 : 2;
        for (FbxNode* node : {first, second})
        {
            ASSERT_EQ(node->CountNodeAttributes(), expected);
            EXPECT_EQ(node->DefaultAttributeIndexOf(), expected - 1);
            const FbxMesh* mesh = FbxMesh::AsMesh(node->DefaultNodeAttribute());
            ASSERT_NE(mesh, nullptr);
            EXPECT_TRUE(mesh->AllTriangles());
            EXPECT_EQ(mesh->PolygonCount(), 4);
            // The quads stay at index 0 only when they were kept.
            EXPECT_EQ(node->NodeAttributeAt(0) == quads, !replace);
        }
        // The mesh shown by two nodes is cut once, so both nodes get the same triangle mesh.
        EXPECT_EQ(first->DefaultNodeAttribute(), second->DefaultNodeAttribute());
        // Replaced, the quads are gone: the triangles alone are left in the scene.
        EXPECT_EQ(MeshesInScene(), expected);
    }

    void SetUp() override
    {
        AnimationTest::SetUp();
        // Made after the base set-up, from the manager the kit provides.
        processor = std::make_unique<GeometryProcessor>(manager);
    }

    std::unique_ptr<GeometryProcessor> processor;
};

// Many small meshes of mixed polygons in one scene, made the same way in as many scenes as
// asked, to compare the scene pass on worker threads with the pass on one thread.
class ParallelPassTest : public animtest::AnimationTest
{
protected:
    // With m from 0 to 39, every remainder the mesh and scene choices test (m mod 2, 3, 4, 5, 9
    // and 10) comes up at least four times.
    static constexpr int32_t kMeshes = 40;

    // Mesh m: seven points around a centre, in a plane tilted by m, and polygons chosen by m
    // among quads, concave pentagons, triangles and degenerate ones (one a quad on a line,
    // which gives fewer triangles than its corners); normals by corner, UVs by
    // corner through an index, materials by polygon; edges on every other mesh. Some meshes
    // have no layer, and some vertex colours by corner, polygon groups by polygon through an
    // index, smoothing by polygon or by edge, or a second layer of direct materials.
    static FbxMesh* MakeMesh(FbxScene* scene, int32_t m)
    {
        FbxMesh* mesh = FbxMesh::MakeInContainer(scene, ("mesh " + std::to_string(m)).c_str());
        // Points 2, 4 and 6 lie on shorter radii, so the ring of seven is concave at them.
        const double radii[7] = {1.0, 0.4, 1.0, 0.5, 1.0, 0.3, 1.0};
        mesh->StoreControlPoint(Vec4d(0, 0, 0), 0);
        for (int32_t i = 0; i < 7; ++i)
        {
            const double angle = 6.283185307179586 * i / 7;
            const double x = radii[i] * std::cos(angle), y = radii[i] * std::sin(angle);
            // z = 0.1 * (m % 5) * x tilts the plane about the y axis; meshes with m % 5 == 0 stay
            // flat.
            mesh->StoreControlPoint(Vec4d(x, y, 0.1 * (m % 5) * x), i + 1);
        }
        // Shape m % 5 is picked. For example, shape 0 has 4 + 4 + 3 = 11 corners in three
        // polygons, and shape 2's last polygon, 0, 1, 0, 1, has no area.
        static const std::vector<std::vector<int32_t>> shapes[] = {
            {{1, 2, 3, 4}, {0, 4, 5, 6}, {0, 6, 7}},
            {{1, 2, 3, 4, 5}, {0, 5, 6, 7}, {2, 3}},
            {{0, 1, 2}, {0, 2, 3}, {0, 1, 0, 1}},
            {{1, 2, 3, 4, 5, 6, 7}, {0, 1, 1, 2}},
            {{7, 6, 5, 4}, {4, 3, 2, 1, 0}},
        };
        // The totals size the per-corner and per-polygon arrays filled below.
        int32_t corner = 0, polygon = 0;
        for (const std::vector<int32_t>& shape : shapes[m % 5])
        {
            mesh->StartPolygon(-1, -1, -1, false);
            for (const int32_t point : shape)
                mesh->AppendPolygonCorner((point + m) % 8, -1);
            mesh->FinishPolygon();
            corner += int32_t(shape.size());
            ++polygon;
        }
        // Meshes 1, 11, 21 and 31 get no layer at all.
        if (m % 10 == 1)
            return mesh;
        mesh->AddLayer();
        LayerElementNormal* normals = LayerElementNormal::Create(mesh, "");
        normals->SetMappingMode(LayerMappingMode::ByPolygonVertex);
        normals->SetReferenceMode(LayerReferenceMode::Direct);
        mesh->LayerAt(0)->AssignNormals(normals);
        LayerElementUV* uvs = LayerElementUV::Create(mesh, "");
        uvs->SetMappingMode(LayerMappingMode::ByPolygonVertex);
        uvs->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        mesh->LayerAt(0)->AssignUVs(uvs, LayerKind::FirstChannel);
        for (int32_t c = 0; c < corner; ++c)
        {
            // Each normal holds its mesh and corner number, so the values differ from corner to
            // corner and from mesh to mesh.
            const Vec4d normal(m, c, 1);
            normals->DirectArray()->Append(&normal, TypeCode::Double4);
            // The index stays below the corner count: with 11 corners, m = 0 and c = 5, it is 15 %
            // 11 = 4.
            const int32_t index = (c * 3 + m) % corner;
            uvs->IndexArray()->Append(&index, TypeCode::Integer);
        }
        LayerElementMaterial* materials = LayerElementMaterial::Create(mesh, "");
        materials->SetMappingMode(LayerMappingMode::ByPolygon);
        materials->SetReferenceMode(LayerReferenceMode::IndexToDirect);
        mesh->LayerAt(0)->AssignMaterials(materials);
        for (int32_t p = 0; p < polygon; ++p)
        {
            // Materials cycle through 0, 1 and 2, starting at m % 3.
            const int32_t material = (p + m) % 3;
            materials->IndexArray()->Append(&material, TypeCode::Integer);
        }
        // Only even meshes have their edges built before any edge-mapped element is filled.
        if (m % 2 == 0)
            mesh->BuildEdges();
        if (m % 3 == 2)
        {
            LayerElementVertexColor* colors = LayerElementVertexColor::Create(mesh, "");
            colors->SetMappingMode(LayerMappingMode::ByPolygonVertex);
            colors->SetReferenceMode(LayerReferenceMode::Direct);
            mesh->LayerAt(0)->AssignVertexColors(colors);
            for (int32_t c = 0; c < corner - 1; ++c)
            {
                const double color[4] = {0.1 * m, 0.01 * c, 0.5, 1.0};
                colors->DirectArray()->Append(color, colors->DirectArray()->DataType());
            }
        }
        if (m % 4 == 2)
        {
            LayerElementPolygonGroup* groups = LayerElementPolygonGroup::Create(mesh, "");
            groups->SetMappingMode(LayerMappingMode::ByPolygon);
            // These indices are p + m, a different group for each polygon.
            groups->SetReferenceMode(LayerReferenceMode::Index);
            mesh->LayerAt(0)->AssignPolygonGroups(groups);
            for (int32_t p = 0; p < polygon; ++p)
            {
                const int32_t group = p + m;
                groups->IndexArray()->Append(&group, TypeCode::Integer);
            }
        }
        if (m % 5 == 3 || m % 5 == 4)
        {
            // By edge (flags per edge) or by polygon (a group mask per polygon).
            const bool byEdge = m % 5 == 3;
            LayerElementSmoothing* smoothing = LayerElementSmoothing::Create(mesh, "");
            smoothing->SetMappingMode(byEdge ? LayerMappingMode::ByEdge
                                             : LayerMappingMode::ByPolygon);
            smoothing->SetReferenceMode(LayerReferenceMode::Direct);
            mesh->LayerAt(0)->AssignSmoothing(smoothing);
            for (int32_t i = 0; i < (byEdge ? mesh->EdgeCount() : polygon); ++i)
            {
                // By edge, the flags alternate 0 and 1; by polygon, the masks are 1, 2, 3 and so
                // on.
                const int32_t value = byEdge ? i % 2 : i + 1;
                smoothing->DirectArray()->Append(&value, TypeCode::Integer);
            }
        }
        if (m % 4 == 3)
        {
            // The second layer's material element has direct reference and an empty array.
            mesh->AddLayer();
            LayerElementMaterial* direct = LayerElementMaterial::Create(mesh, "");
            direct->SetMappingMode(LayerMappingMode::ByPolygon);
            direct->SetReferenceMode(LayerReferenceMode::Direct);
            mesh->LayerAt(1)->AssignMaterials(direct);
        }
        return mesh;
    }

    // The meshes on nodes, one node showing two of them, with a camera and a mesh without
    // control points among them.
    FbxScene* MakeScene(const char* name)
    {
        // Node 4 shows mesh 4 and a second mesh named mesh 5; node 7 also shows a camera. Node 13,
        // which also has m % 9 == 4, ends with three attributes: its two meshes and the mesh
        // without points.
        auto* made = FbxScene::MakeInManager(manager, name);
        for (int32_t m = 0; m < kMeshes; ++m)
        {
            FbxNode* node = FbxNode::MakeInContainer(made, ("node " + std::to_string(m)).c_str());
            made->RootNodeOf()->AttachChild(node);
            node->ConnectNodeAttribute(MakeMesh(made, m));
            if (m % 9 == 4)
                node->ConnectNodeAttribute(MakeMesh(made, m + 1));
            if (m == 7)
                node->ConnectNodeAttribute(FbxCamera::MakeInContainer(made, "camera"));
            if (m == 13)
                node->ConnectNodeAttribute(FbxMesh::MakeInContainer(made, "no points"));
        }
        return made;
    }

    // The element's modes, then its arrays' values word by word.
    static std::vector<double> ElementValues(const LayerElement& element)
    {
        // The two modes come first. Then, for each array in use, its count followed by each value
        // as 32-bit words, so doubles are compared bit for bit.
        std::vector<double> values = {double(element.MappingMode()),
                                      double(element.ReferenceMode())};
        const auto addArray = [&](const LayerDataArray& array)
        {
            values.push_back(array.Count());
            // A Double4 of 32 bytes gives 8 words; the buffer holds 16, the limit asserted below.
            const int32_t words = array.ElementSize() / 4;
            for (int32_t k = 0; k < array.Count(); ++k)
            {
                int32_t value[16] = {};
                ASSERT_LE(words, 16);
                array.CopyAt(k, value, array.DataType());
                values.insert(values.end(), value, value + words);
            }
        };
        if (element.UsesDirectArray())
            addArray(*element.DirectArray());
        if (element.UsesIndexArray())
            addArray(*element.IndexArray());
        return values;
    }

    // What the pass left: every attribute of the scene with its points, polygons, edges and
    // every element of its layers, and the nodes'.
    static std::vector<std::string> Contents(const FbxScene& scene)
    {
        // Lines follow the scene's own order of attributes, nodes and objects, so two dumps match
        // only if the pass also created things in the same order.
        std::vector<std::string> lines;
        const auto add = [&](const std::string& what, const std::vector<double>& values)
        {
            std::string line = what;
            for (const double value : values)
                line += " " + std::to_string(value);
            lines.push_back(line);
        };
        for (int32_t i = 0; i < SourceCountOf<FbxNodeAttribute>(scene); ++i)
        {
            const FbxNodeAttribute* attribute = SourceOfAt<FbxNodeAttribute>(scene, i);
            lines.push_back(std::string("attribute ") + attribute->ReadName() + " " +
                            std::to_string(attribute->AttributeKind()));
            const FbxMesh* mesh = FbxMesh::AsMesh(attribute);
            if (!mesh)
                continue;
            std::vector<double> values;
            // Each corner's control point index, in polygon order.
            for (int32_t c = 0; c < mesh->CornerCount(); ++c)
                values.push_back(mesh->CornerControlPoints()[c]);
            add("corners", values);
            values.clear();
            for (int32_t p = 0; p < mesh->PolygonCount(); ++p)
                values.insert(values.end(), {double(mesh->PolygonArray()[p].start),
                                             double(mesh->PolygonArray()[p].size),
                                             double(mesh->PolygonArray()[p].group)});
            add("polygons", values);
            add("edges",
                std::vector<double>(mesh->EdgeArray(), mesh->EdgeArray() + mesh->EdgeCount()));
            values.clear();
            for (int32_t p = 0; p < mesh->ControlPointCount(); ++p)
            {
                const Vec4d point = mesh->ControlPointArray()[p];
                values.insert(values.end(), {point.x, point.y, point.z, point.w});
            }
            add("points", values);
            for (int32_t l = 0; l < mesh->LayerCount(); ++l)
            {
                const MeshLayer* layer = mesh->LayerAt(l);
                // Every kind from 1 to the last channel is looked up twice, once as an ordinary
                // element and once as a UV element.
                for (int32_t kind = 1; kind <= LayerKind::LastChannel; ++kind)
                    for (const bool uv : {false, true})
                        if (const LayerElement* element = layer->ElementOfKind(kind, uv))
                            add("layer " + std::to_string(l) + " kind " + std::to_string(kind) +
                                    (uv ? " uv" : ""),
                                ElementValues(*element));
            }
        }
        for (int32_t i = 0; i < SourceCountOf<FbxNode>(scene); ++i)
        {
            const FbxNode* node = SourceOfAt<FbxNode>(scene, i);
            // Each node line names the default attribute index and then every attribute in order.
            std::string line = std::string("node ") + node->ReadName() + " default " +
                               std::to_string(node->DefaultAttributeIndexOf());
            for (int32_t a = 0; a < node->CountNodeAttributes(); ++a)
                line += std::string(" ") + node->NodeAttributeAt(a)->ReadName();
            lines.push_back(line);
        }
        // And every object left in the scene, in order.
        for (int32_t i = 0; i < SourceCountOf<FbxObject>(scene); ++i)
        {
            const FbxObject* object = SourceOfAt<FbxObject>(scene, i);
            lines.push_back(std::string("object ") + ClassInfo::ClassName(object->ClassOf()) + " " +
                            object->ReadName());
        }
        return lines;
    }
};

} // namespace

TEST_F(GeometryProcessorTest, TriangleMeshesAndOtherAttributesStay)
{
    FbxMesh* triangles = Mesh({{0, 1, 4}, {0, 4, 3}});
    FbxNode* node = NodeWith(triangles);
    FbxCamera* camera = FbxCamera::MakeInContainer(scene, "camera");
    FbxNode* cameraNode = NodeWith(camera, "camera node");
    // The pass returns true when there is nothing to cut, and leaves each attribute on its node as
    // the same object.
    EXPECT_TRUE(processor->TriangulateScene(Scene(), true, false));
    EXPECT_EQ(node->NodeAttributeAt(0), triangles);
    EXPECT_EQ(node->CountNodeAttributes(), 1);
    EXPECT_EQ(cameraNode->NodeAttributeAt(0), camera);
    // An attribute that is not a mesh comes back as it is, a null one as null, and a null scene
    // makes the pass fail.
    EXPECT_EQ(processor->TriangulateAttribute(camera, true, false), camera);
    EXPECT_EQ(processor->TriangulateAttribute(nullptr, true, false), nullptr);
    EXPECT_FALSE(processor->TriangulateScene(nullptr, true, false));
}

TEST_F(GeometryProcessorTest, ReplacedQuadMeshOnTwoNodes)
{
    ExpectQuadMeshOnTwoNodes(true);
}

TEST_F(GeometryProcessorTest, KeptQuadMeshOnTwoNodes)
{
    ExpectQuadMeshOnTwoNodes(false);
}

TEST_F(GeometryProcessorTest, DegeneratePolygonsGiveNoTriangle)
{
    // A two-corner polygon beside the quads: the quads are cut all the same, and the pass
    // reports the polygon.
    FbxMesh* mesh = Mesh({{0, 1, 4, 3}, {1, 2}, {1, 2, 5, 4}});
    FbxNode* node = NodeWith(mesh);
    // The two-corner polygon makes the pass return false, yet the mesh is still replaced, with two
    // triangles from each quad.
    EXPECT_FALSE(processor->TriangulateScene(Scene(), true, false));
    const FbxMesh* triangles = FbxMesh::AsMesh(node->DefaultNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    EXPECT_TRUE(triangles->AllTriangles());
    EXPECT_EQ(triangles->PolygonCount(), 4);

    // A mesh without control points stays as it is.
    FbxMesh* empty = FbxMesh::MakeInContainer(scene, "empty");
    empty->StartPolygon(-1, -1, -1, false);
    for (const int32_t corner : {0, 1, 2, 3})
        empty->AppendPolygonCorner(corner, -1);
    FbxNode* emptyNode = NodeWith(empty, "empty node");
    // A mesh without control points gives no triangle mesh. The pass fails again and the mesh
    // stays on its node.
    EXPECT_EQ(processor->TriangulateAttribute(empty, true, false), nullptr);
    EXPECT_FALSE(processor->TriangulateScene(Scene(), true, false));
    EXPECT_EQ(emptyNode->DefaultNodeAttribute(), empty);
}

TEST_F(GeometryProcessorTest, ShapeAnimationGoesWithTheMesh)
{
    FbxMesh* mesh = Mesh({{0, 1, 4, 3}});
    FbxBlendShapeChannel* channel = ShapeChannel(mesh);
    FbxNode* node = NodeWith(mesh);
    FbxAnimStack* stack = Stack("take");
    FbxAnimLayer* layers[2] = {Layer(stack, "base"), Layer(stack, "over")};
    FbxAnimCurve* curves[2];
    for (int32_t l = 0; l < 2; ++l)
    {
        // Each layer gets its own curve with one key: 10 at one second on the base layer and 20 at
        // two seconds on the other. The last argument is true here, where the curves are made, and
        // false below, where the copies are looked up.
        curves[l] = GeometryShapeAnimation::ShapeChannelCurve(mesh, 0, 0, layers[l], true);
        ASSERT_NE(curves[l], nullptr);
        const int key = curves[l]->AddDefaultKeyAt(animtest::Sec(l + 1.0), nullptr);
        curves[l]->SetValueOfKey(key, 10.0f * (l + 1));
    }
    const int32_t curveNodes =
        SourceCountOf<FbxAnimCurveNode>(*layers[0]) + SourceCountOf<FbxAnimCurveNode>(*layers[1]);
    // One curve node per layer before the pass.
    ASSERT_EQ(curveNodes, 2);
    ASSERT_NE(channel, nullptr);

    ASSERT_TRUE(processor->TriangulateScene(Scene(), true, false));
    auto* triangles = FbxMesh::AsMesh(node->DefaultNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    // The triangles are a new mesh, so the curves found on it are copies with the same key time
    // and value.
    ASSERT_NE(triangles, mesh);
    for (int32_t l = 0; l < 2; ++l)
    {
        FbxAnimCurve* copied =
            GeometryShapeAnimation::ShapeChannelCurve(triangles, 0, 0, layers[l], false);
        ASSERT_NE(copied, nullptr);
        ASSERT_EQ(copied->KeyTotal(), 1);
        EXPECT_EQ(copied->TimeOfKey(0), animtest::Sec(l + 1.0));
        EXPECT_EQ(copied->ValueOfKey(0), 10.0f * (l + 1));
    }
    // The old channels' curve nodes went with the old mesh; the new ones are in the layers.
    EXPECT_EQ(SourceCountOf<FbxAnimCurveNode>(*layers[0]) +
                  SourceCountOf<FbxAnimCurveNode>(*layers[1]),
              2);
}

TEST_F(GeometryProcessorTest, UnanimatedChannelsPassTheirValue)
{
    FbxMesh* mesh = Mesh({{0, 1, 4, 3}});
    FbxBlendShapeChannel* channel = ShapeChannel(mesh);
    // The channel has a deform percent of 40 and no curve, though the scene has a stack and a
    // layer.
    FbxGeometry::StoreDeformPercent(channel, 40.0);
    FbxNode* node = NodeWith(mesh);
    Layer(Stack("take"), "base");
    ASSERT_TRUE(processor->TriangulateScene(Scene(), true, false));
    auto* triangles = FbxMesh::AsMesh(node->DefaultNodeAttribute());
    ASSERT_NE(triangles, nullptr);
    // The new mesh's channel takes the unanimated value.
    EXPECT_EQ(triangles->ChannelDeformPercent(0, 0), 40.0);
}

TEST_F(GeometryProcessorTest, Casts)
{
    FbxMesh* mesh = Mesh({});
    FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
    FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
    FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
    EXPECT_EQ(FbxMesh::AsMesh(mesh), mesh);
    EXPECT_EQ(FbxNurbs::AsNurbs(nurbs), nurbs);
    EXPECT_EQ(FbxNurbsSurface::AsNurbsSurface(surface), surface);
    EXPECT_EQ(FbxPatch::AsPatch(patch), patch);
    // Each cast returns the object for its own class, and null for another class or for null.
    EXPECT_EQ(FbxNurbs::AsNurbs(mesh), nullptr);
    EXPECT_EQ(FbxPatch::AsPatch(surface), nullptr);
    EXPECT_EQ(FbxNurbsSurface::AsNurbsSurface(nullptr), nullptr);
}

TEST_F(ParallelPassTest, WorkersLeaveTheSceneOfTheOneThreadPass)
{
    // Each round builds two fresh scenes, so the replace and keep passes each start from the same
    // input.
    for (const bool replace : {true, false})
    {
        FbxScene* serial = MakeScene("serial");
        FbxScene* parallel = MakeScene("parallel");
        GeometryProcessor one(manager);
        one.SetCutWorkers(1);
        GeometryProcessor several(manager);
        several.SetCutWorkers(4);
        // The degenerate polygons and the mesh without points fail both passes alike.
        EXPECT_FALSE(one.TriangulateScene(serial, replace, false));
        // Both passes fail on the same degenerate polygons and the mesh without points.
        EXPECT_FALSE(several.TriangulateScene(parallel, replace, false));
        const std::vector<std::string> expected = Contents(*serial);
        // More than three lines per mesh shows the dump actually covers the meshes before the two
        // dumps are compared.
        ASSERT_GT(expected.size(), size_t(3 * kMeshes));
        EXPECT_EQ(Contents(*parallel), expected);
    }
}
