/*
 * Tests geometry deformers: attaching skins and blend shapes and finding them by type, reaching
 * blend shape channels and target shapes through the geometry, pivot baking, copying and cloning
 * deformers, channel and shape ownership, legacy shape names, and weighted index mappings with
 * their map object. A fixture helper builds blend shapes from nested weight lists, one channel per
 * inner list and one new target per weight, and most tests start from it. All objects live in the
 * fixture's manager, so its object count reflects every object a test makes or destroys. One
 * status object is reused across calls, and each call overwrites its code.
 */
#include "geometry/FbxBlendShape.h"
#include "geometry/FbxBlendShapeChannel.h"
#include "geometry/FbxGeometry.h"
#include "geometry/FbxGeometryWeightedMap.h"
#include "geometry/FbxMesh.h"
#include "geometry/FbxShape.h"
#include "geometry/FbxSkin.h"
#include "geometry/WeightedIndexMapping.h"
#include "objects/ObjectManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{

std::vector<double> Weights(const FbxBlendShapeChannel& channel)
{
    // Copies the channel's full weights into a vector so tests can compare the whole list at once.
    // After Clear the pointer is null with a count of zero, which gives an empty vector.
    return std::vector<double>(channel.FullWeights(),
                               channel.FullWeights() + channel.FullWeightCount());
}

} // namespace

class GeometryDeformersTest : public ObjectManagerTest
{
protected:
    // A blend shape with one channel per list of full weights, each weight with a new target.
    FbxBlendShape* BlendShape(std::initializer_list<std::initializer_list<double>> channels)
    {
        // Targets are attached before their channel, and channels go in list order. Channel i,
        // target j of the result therefore matches the i-th inner list and its j-th weight.
        FbxBlendShape* blendShape = FbxBlendShape::MakeInManager(manager, "blend");
        for (const auto& weights : channels)
        {
            FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "ch");
            for (double weight : weights)
                channel->AttachTarget(FbxShape::MakeInManager(manager, "target"), weight);
            blendShape->AttachChannel(channel);
        }
        return blendShape;
    }
};

TEST_F(GeometryDeformersTest, DeformersByType)
{
    EXPECT_TRUE(manager->FindClassByFileType("Geometry", "").IsNull());
    // Geometry with an empty subtype finds no class, but Deformer with BlendShape resolves to the
    // blend shape class.
    EXPECT_EQ(manager->FindClassByFileType("Deformer", "BlendShape"), FbxBlendShape::ClassId);
    FbxGeometry* geometry = FbxGeometry::MakeInManager(manager, "geometry");
    // AttachDeformer returns the new deformer's index: 0 for the skin and 1 for the blend shape.
    // Null is refused with -1.
    EXPECT_EQ(geometry->AttachDeformer(FbxSkin::MakeInManager(manager, "skin")), 0);
    // The channels {100} and {50, 100} give three targets in total.
    FbxBlendShape* blendShape = BlendShape({{100}, {50, 100}});
    EXPECT_EQ(geometry->AttachDeformer(blendShape), 1);
    EXPECT_EQ(geometry->AttachDeformer(nullptr), -1);

    EXPECT_EQ(geometry->DeformerCountOfType(kBlendShapeDeformer), 1);
    // Counting by the plain deformer type matches the total, so that type counts every deformer.
    EXPECT_EQ(geometry->DeformerCountOfType(kPlainDeformer), geometry->DeformerCount());
    KitStatus status;
    EXPECT_EQ(geometry->DeformerOfTypeAt(0, kBlendShapeDeformer, &status), blendShape);
    EXPECT_TRUE(status.IsSuccess());
    // A second blend shape does not exist, so the call fails with UnknownError and that message. A
    // bad plain index reports IndexOutOfRange instead.
    EXPECT_EQ(geometry->DeformerOfTypeAt(1, kBlendShapeDeformer, &status), nullptr);
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_EQ(std::string(status.MessageText()), "Cannot retrieve deformer");
    // Both -1 and 2 lie outside the two deformers.
    for (int32_t index : {-1, 2})
    {
        EXPECT_EQ(geometry->DeformerAt(index, &status), nullptr);
        EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    }

    // bs 0 addresses the blend shape, though it is deformer 1.
    EXPECT_EQ(geometry->TargetShapeCount(0, 1, &status), 2);
    // Channel 1, target 1 is the second target made for the weights {50, 100}. The total of 3
    // counts targets over all channels.
    EXPECT_EQ(geometry->TargetShapeAt(0, 1, 1), blendShape->ChannelAt(1)->TargetAt(1));
    EXPECT_EQ(geometry->TargetShapeTotal(), 3);
    // Adding a shape to channel 0 appends its weight 75 after the existing 100.
    EXPECT_TRUE(geometry->AddShapeToChannel(0, 0, FbxShape::MakeInManager(manager, "s"), 75));
    EXPECT_EQ(Weights(*blendShape->ChannelAt(0)), (std::vector<double>{100, 75}));
    // A null shape gives InvalidParameter. Channel 2, past the two channels, gives
    // IndexOutOfRange.
    EXPECT_FALSE(geometry->AddShapeToChannel(0, 0, nullptr, 75, &status));
    EXPECT_EQ(status.Code(), KitStatus::InvalidParameter);
    EXPECT_FALSE(geometry->AddShapeToChannel(0, 2, FbxShape::MakeInManager(manager, "s"), 1,
                                             &status));
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);
    // Blend shape 1 does not exist, so the count is -1. Target 2 is past channel 1's two targets.
    EXPECT_EQ(geometry->TargetShapeCount(1, 0, &status), -1);
    EXPECT_EQ(geometry->TargetShapeAt(0, 1, 2, &status), nullptr);
    EXPECT_EQ(status.Code(), KitStatus::IndexOutOfRange);

    // The percent set on channel 1 reads back. The unknown blend shape 3 reads as 0 rather than
    // reporting an error.
    geometry->SetChannelDeformPercent(0, 1, 40);
    EXPECT_EQ(geometry->ChannelDeformPercent(0, 1), 40);
    EXPECT_EQ(geometry->ChannelDeformPercent(3, 0), 0);

    FbxDeformer* skin = geometry->DeformerAt(0);
    // Detaching by index returns the skin and moves the blend shape down to index 0.
    // DetachAllBlendShapes then removes it and clears its link back to the geometry.
    EXPECT_EQ(geometry->DetachDeformerAt(0), skin);
    EXPECT_EQ(geometry->DeformerCount(), 1);
    geometry->DetachAllBlendShapes();
    EXPECT_EQ(geometry->DeformerCount(), 0);
    EXPECT_EQ(blendShape->DeformedGeometry(), nullptr);
}

TEST_F(GeometryDeformersTest, PivotBaking)
{
    FbxGeometry* geometry = FbxGeometry::MakeInManager(manager, "geometry");
    // The out value is filled with 9s first, so the check proves PivotMatrix overwrote it with
    // identity for a geometry that has no pivot.
    AffineMatrix pivot(Vec4d(9, 9, 9), Vec4d(9, 9, 9), Vec4d(9, 9, 9));
    geometry->PivotMatrix(pivot);
    EXPECT_TRUE(pivot.IsIdentityWithin(0));
    geometry->StoreControlPoint(Vec4d(1, 0, 0, 1), 0);
    // With no pivot, baking leaves the point (1, 0, 0, 1) unchanged.
    geometry->BakePivot();
    EXPECT_EQ(geometry->ControlPointCopy(0), Vec4d(1, 0, 0, 1));

    struct Case
    {
        Vec4d translation;
        Vec4d rotation;
        Vec4d point;  // (1, 0, 0) moved
        Vec4d normal; // (1, 0, 0) turned
    };
    // Case 1 translates by (1, 2, 3): the point (1, 0, 0) moves to (2, 2, 3), but the normal, with
    // w 0, does not move. Case 2 rotates 90 about z: (1, 0, 0) turns to (0, 1, 0) for both the
    // point and the normal.
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 0}, {2, 2, 3}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 90}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        FbxMesh* mesh = FbxMesh::MakeInManager(manager, "mesh");
        mesh->StoreControlPoint(Vec4d(1, 0, 0, 1), 0);
        mesh->AddLayer();
        LayerElementNormal* normals = mesh->AddNormalElement();
        const Vec4d normal(1, 0, 0, 0);
        normals->DirectArray()->Append(&normal, TypeCode::Double4);
        FbxBlendShape* blendShape = BlendShape({{100, 100}});
        mesh->AttachDeformer(blendShape);
        FbxShape* sameSize = blendShape->ChannelAt(0)->TargetAt(0);
        sameSize->StoreControlPoint(Vec4d(1, 0, 0, 1), 0);
        FbxShape* otherSize = blendShape->ChannelAt(0)->TargetAt(1);
        // The second target stores its point at index 1, not 0, so its point count differs from
        // the mesh's. The later check shows baking leaves that point as it was.
        otherSize->StoreControlPoint(Vec4d(1, 0, 0, 1), 1);

        // Baking applies the pivot to the mesh's points, the same-size target's points and the
        // layer normals. The point's w stays 1, and HasPivot is still true afterwards.
        mesh->SetPivotMatrix(AffineMatrix(c.translation, c.rotation, Vec4d(1, 1, 1)));
        mesh->BakePivot();
        EXPECT_EQ(mesh->ControlPointCopy(0), c.point);
        EXPECT_EQ(mesh->ControlPointCopy(0).w, 1);
        EXPECT_EQ(sameSize->ControlPointCopy(0), c.point);
        EXPECT_EQ(otherSize->ControlPointCopy(1), Vec4d(1, 0, 0, 1));
        EXPECT_EQ(normals->DirectArray()->GetVectorAt(0), c.normal);
        EXPECT_TRUE(mesh->HasPivot());
    }

    // An identity pivot is not copied onto a geometry without one.
    FbxGeometry* identity = FbxGeometry::MakeInManager(manager, "identity");
    // An identity pivot counts as none when copied. Copying from a geometry with no pivot clears
    // the existing translation, which PivotMatrix then reads back as identity.
    identity->SetPivotMatrix(AffineMatrix());
    geometry->CopyPivotFrom(*identity);
    EXPECT_FALSE(geometry->HasPivot());
    geometry->SetPivotMatrix(AffineMatrix(Vec4d(1, 0, 0), Vec4d(), Vec4d(1, 1, 1)));
    geometry->CopyPivotFrom(*FbxGeometry::MakeInManager(manager, "none"));
    geometry->PivotMatrix(pivot);
    EXPECT_TRUE(pivot.IsIdentityWithin(0));
}

TEST_F(GeometryDeformersTest, CopyAndCloneTakeTheDeformers)
{
    FbxMesh* source = FbxMesh::MakeInManager(manager, "source");
    source->AttachDeformer(BlendShape({{50, 100}}));
    source->AttachDeformer(FbxSkin::MakeInManager(manager, "skin"));
    FbxMesh* target = FbxMesh::MakeInManager(manager, "target");
    FbxBlendShape* old = BlendShape({{100}});
    target->AttachDeformer(old);
    // The count is taken after all setup objects exist, so only what CopyFrom makes and destroys
    // shows in the difference.
    const int32_t objectsBefore = manager->ObjectCount();
    // CopyFrom replaces the target's deformers with new copies of the source's, in order: blend
    // shape, then skin.
    target->CopyFrom(*source);
    ASSERT_EQ(target->DeformerCount(), 2);
    EXPECT_NE(target->DeformerAt(0), source->DeformerAt(0));
    EXPECT_EQ(target->DeformerAt(1)->TypeCode(), kSkinDeformer);
    EXPECT_EQ(target->TargetShapeCount(0, 0), 2);
    // The 5 new objects are the blend shape, its channel, two targets and the skin. The minus 1 is
    // the old blend shape.
    EXPECT_EQ(Weights(*target->ChannelOf(0, 0)), (std::vector<double>{50, 100}));
    // The old blend shape was destroyed; its channel and target, no longer its own, remain.
    EXPECT_EQ(manager->ObjectCount(), objectsBefore - 1 + 5);

    // The clone set records each source object with its clone, so source deformers and target
    // shapes can be mapped to their clones.
    CloneSet cloneSet;
    auto* clone = static_cast<FbxMesh*>(source->MakeClone(0, nullptr, &cloneSet));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->DeformerCount(), 2);
    EXPECT_EQ(clone->TargetShapeTotal(), 2);
    const CloneSet::Entry* entry = cloneSet.Lookup(source->DeformerAt(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->second.clone, clone->DeformerAt(0));
    EXPECT_NE(cloneSet.Lookup(source->TargetShapeAt(0, 0, 1)), nullptr);
}

TEST_F(GeometryDeformersTest, ChannelsAndTargets)
{
    FbxBlendShapeChannel* channel = FbxBlendShapeChannel::MakeInManager(manager, "channel");
    // A channel reports the blend shape channel sub-deformer type code.
    EXPECT_EQ(channel->TypeCode(), kBlendShapeChannelSubDeformer);
    FbxShape* first = FbxShape::MakeInManager(manager, "first");
    FbxShape* second = FbxShape::MakeInManager(manager, "second");
    // AttachTarget appends the shape and its weight and sets the shape's owning channel. Null is
    // refused.
    EXPECT_TRUE(channel->AttachTarget(first, 50));
    EXPECT_TRUE(channel->AttachTarget(second, 100));
    EXPECT_FALSE(channel->AttachTarget(nullptr, 10));
    EXPECT_EQ(channel->TargetIndex(second), 1);
    EXPECT_EQ(Weights(*channel), (std::vector<double>{50, 100}));
    EXPECT_EQ(first->OwningChannel(), channel);
    // A target of a channel that belongs to no blend shape has no base geometry.
    EXPECT_EQ(first->BaseGeometry(), nullptr);

    FbxBlendShapeChannel* copy = FbxBlendShapeChannel::MakeInManager(manager, "copy");
    // CopyFrom gives the copy new targets with the same weights and leaves the source's two
    // targets in place.
    copy->CopyFrom(*channel);
    EXPECT_EQ(copy->TargetCount(), 2);
    EXPECT_EQ(Weights(*copy), Weights(*channel));
    EXPECT_NE(copy->TargetAt(0), first);
    // The copied targets belong to the copy alone.
    EXPECT_EQ(channel->TargetCount(), 2);
    EXPECT_EQ(copy->TargetAt(0)->OwningChannel(), copy);

    // Detaching removes the target together with its weight. Detaching the same shape again
    // returns null.
    EXPECT_EQ(channel->DetachTarget(first), first);
    EXPECT_EQ(Weights(*channel), (std::vector<double>{100}));
    EXPECT_EQ(channel->DetachTarget(first), nullptr);
    EXPECT_EQ(channel->TargetCount(), 1);

    // A shape joining another channel leaves the first with its weight and takes one along.
    second->AttachToChannel(copy);
    // The first channel ends with no targets and no weights. The copy gains second with its weight
    // 100, giving 50, 100, 100.
    EXPECT_EQ(channel->TargetCount(), 0);
    EXPECT_EQ(channel->FullWeightCount(), 0);
    EXPECT_EQ(copy->TargetCount(), 3);
    EXPECT_EQ(Weights(*copy), (std::vector<double>{50, 100, 100}));

    // The percent and the two targets give Clear something to reset.
    channel->deformPercent.AssignAsDouble(30);
    channel->AttachTarget(first, 20);
    channel->AttachTarget(FbxShape::MakeInManager(manager, "third"), 40);
    // Clear drops the targets, sets the weights to null and resets deformPercent to 0. A negative
    // weight count is refused.
    channel->Clear();
    EXPECT_EQ(channel->TargetCount(), 0);
    EXPECT_EQ(channel->FullWeights(), nullptr);
    EXPECT_EQ(channel->deformPercent.ValueAsDouble(), 0);
    EXPECT_FALSE(channel->SetFullWeightCount(-1));
}

TEST_F(GeometryDeformersTest, ShapesCopiedJoinTheChannelClonesDoNot)
{
    FbxBlendShape* blendShape = BlendShape({{100}});
    FbxShape* shape = blendShape->ChannelAt(0)->TargetAt(0);
    // AppendIndex(-1) is not stored: only index 4 counts, as the copy's IndexCount of 1 shows.
    shape->AppendIndex(4);
    shape->AppendIndex(-1);
    shape->StoreControlPoint(Vec4d(1, 2, 3, 1), 0);
    FbxGeometry* geometry = FbxGeometry::MakeInManager(manager, "base");
    // Attaching the blend shape to a geometry makes that geometry the base of its targets.
    blendShape->AttachToGeometry(geometry);
    EXPECT_EQ(shape->BaseGeometry(), geometry);
    EXPECT_EQ(shape->AttributeKind(), kShapeAttribute);

    FbxShape* copy = FbxShape::MakeInManager(manager, "copy");
    // CopyFrom takes the channel along with the indices and points, so the copy joins the source's
    // channel. MakeClone gives a shape with no channel.
    copy->CopyFrom(*shape);
    EXPECT_EQ(copy->OwningChannel(), blendShape->ChannelAt(0));
    EXPECT_EQ(copy->IndexCount(), 1);
    EXPECT_EQ(copy->ControlPointCopy(0), Vec4d(1, 2, 3, 1));
    auto* clone = static_cast<FbxShape*>(shape->MakeClone(0, nullptr, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->OwningChannel(), nullptr);
    EXPECT_EQ(clone->Indices()[0], 4);

    FbxBlendShape* other = BlendShape({{100}, {100}, {100}});
    // Copying a blend shape makes three new channels rather than sharing the other's.
    // DetachAllChannels then empties it.
    blendShape->CopyFrom(*other);
    EXPECT_EQ(blendShape->ChannelCount(), 3);
    EXPECT_NE(blendShape->ChannelAt(0), other->ChannelAt(0));
    blendShape->DetachAllChannels();
    EXPECT_EQ(blendShape->ChannelCount(), 0);
}

TEST_F(GeometryDeformersTest, LegacyShapeNames)
{
    // Legacy names are one-based with at least two digits: 0 gives Shape 01 and 122 gives Shape
    // 123. A negative index gives an empty string.
    EXPECT_EQ(std::string(FbxGeometry::LegacyShapeName(0)), "Shape 01 (Shape)");
    EXPECT_EQ(std::string(FbxGeometry::LegacyShapeName(122)), "Shape 123 (Shape)");
    EXPECT_EQ(std::string(FbxGeometry::LegacyShapeName(-1)), "");
    // The trailing space is dropped before (Shape) is added, and a name already ending in (Shape)
    // is kept as it is.
    EXPECT_EQ(std::string(FbxGeometry::LegacyShapePropertyName("Smile ")), "Smile (Shape)");
    EXPECT_EQ(std::string(FbxGeometry::LegacyShapePropertyName("Smile (Shape)")),
              "Smile (Shape)");
}

TEST_F(GeometryDeformersTest, WeightedMappings)
{
    // Each pair is stored on both sides. Row 1 of side 0 holds entries to 1 and 2, and row 1 of
    // side 1 holds entries from 0 and 1. Index 2 is past side 0's two rows, so that pair is
    // refused.
    WeightedIndexMapping mapping(2, 3);
    mapping.AddPair(0, 1, 0.25);
    mapping.AddPair(1, 1, 0.75);
    mapping.AddPair(1, 2, -2);
    EXPECT_FALSE(mapping.AddPair(2, 0, 1));
    EXPECT_EQ(mapping.RowCount(0), 2);
    EXPECT_EQ(mapping.RowCount(1), 3);
    EXPECT_EQ(mapping.EntryCount(1, 0), 0);
    ASSERT_EQ(mapping.EntryCount(0, 1), 2);
    EXPECT_EQ(mapping.EntryAt(0, 1, 1).index, 2);
    EXPECT_EQ(mapping.EntryAt(0, 1, 1).weight, -2);

    FbxGeometryWeightedMap* map = FbxGeometryWeightedMap::MakeInManager(manager, "map");
    // SetMapping keeps its own copy, so the map's pointer differs and later changes to the local
    // mapping do not reach it.
    ASSERT_NE(map->SetMapping(&mapping), nullptr);
    EXPECT_NE(map->Mapping(), &mapping);
    EXPECT_EQ(map->Mapping()->EntryCount(1, 1), 2);

    // Row 1 of side 1 holds 0.25 and 0.75, which already sum to 1, so 0.25 stays. Row 2 holds only
    // -2, which becomes 1, and the same entry read from side 0 also gives 1.
    mapping.NormalizeSide(1, true);
    EXPECT_DOUBLE_EQ(mapping.EntryAt(1, 1, 0).weight, 0.25);
    EXPECT_DOUBLE_EQ(mapping.EntryAt(1, 2, 0).weight, 1);
    EXPECT_DOUBLE_EQ(mapping.EntryAt(0, 1, 1).weight, 1);
    // The held copy keeps its own weights.
    EXPECT_EQ(map->Mapping()->EntryAt(0, 1, 1).weight, -2);

    // The weights 1 and -1 on row 0 of side 0 sum to zero. Normalizing sets both to 0 instead of
    // dividing, and side 1 reads 0 as well.
    WeightedIndexMapping zero(1, 2);
    zero.AddPair(0, 0, 1);
    zero.AddPair(0, 1, -1);
    zero.NormalizeSide(0, false);
    EXPECT_EQ(zero.EntryAt(0, 0, 0).weight, 0);
    EXPECT_EQ(zero.EntryAt(1, 1, 0).weight, 0);
    // AssignFrom with a fresh mapping empties the rows.
    zero.AssignFrom(WeightedIndexMapping(1, 2));
    EXPECT_EQ(zero.EntryCount(0, 0), 0);

    FbxGeometry* from = FbxGeometry::MakeInManager(manager, "from");
    FbxGeometry* to = FbxGeometry::MakeInManager(manager, "to");
    // The map links from as its source and is linked into to. Each side can then find the map, and
    // the map finds both geometries.
    map->RootProperty().LinkSourceObject(from, 0);
    to->RootProperty().LinkSourceObject(map, 0);
    EXPECT_EQ(map->SourceGeometry(), from);
    EXPECT_EQ(map->DestinationGeometry(), to);
    EXPECT_EQ(to->WeightedMapSource(), map);
    EXPECT_EQ(from->WeightedMapDestinationCount(), 1);
    FbxGeometryWeightedMap* copy = FbxGeometryWeightedMap::MakeInManager(manager, "copy");
    // CopyFrom copies the held mapping. SetMapping(nullptr) returns null.
    copy->CopyFrom(*map);
    EXPECT_EQ(copy->Mapping()->EntryCount(0, 1), 2);
    EXPECT_EQ(map->SetMapping(nullptr), nullptr);
}
