/*
 * Implements the scene node. It builds 71 class properties from a table and runs the node's life
 * cycle: pivot-set records, a lazily made bind-pose range, and a tear-down that flattens a deep
 * subtree and removes the node from poses. It also handles copies, and clones that carry their
 * targets and attributes. The node caches its evaluator, keyed on two change counters, and tells
 * the evaluator when a value is set. After a file read, SyncReader feeds the pivot set, the
 * transform limits and the quaternion mode from the properties. Rotation curves are reached
 * through a process-wide setter and through animation stacks found by class name.
 */
#include "scene/FbxNode.h"

#include "objects/ClassRegistry.h"
#include "objects/ConnectionEnd.h"
#include "objects/ConnectionHolder.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"
#include "objects/ValueBox.h"
#include "scene/BindPoseRange.h"
#include "scene/ClassProperty.h"
#include "scene/FbxPose.h"
#include "scene/FbxScene.h"
#include "scene/NodeTreeWalk.h"

#include <cstring>
#include <typeinfo>

namespace kit
{

namespace
{

using D = StandardDataType;
using V = ClassDefault;

// Null-terminated enum names whose index is the stored value: 0 is "OFF", 3 is "Slerp".
constexpr const char* kQuaternionModes[] = {"OFF", "Classic", "Auto", "Slerp", "Squad", nullptr};
// Index 0 is "Euler XYZ" and index 6 is "Spheric XYZ".
constexpr const char* kRotationOrders[] = {"Euler XYZ", "Euler XZY", "Euler YZX",   "Euler YXZ",
                                           "Euler ZXY", "Euler ZYX", "Spheric XYZ", nullptr};
constexpr const char* kInheritTypes[] = {"RrSs", "RSrs", "Rrs", nullptr};
constexpr uint32_t kAnimatable = PropertyFlags::Animatable;

const ClassPropertyRow<FbxNode> kNodeProperties[] = {
    {&FbxNode::quaternionInterpolate,
     {"QuaternionInterpolate", D::Enum, V::Integer(0), kQuaternionModes}},
    {&FbxNode::rotationOffset, {"RotationOffset", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::rotationPivot, {"RotationPivot", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::scalingOffset, {"ScalingOffset", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::scalingPivot, {"ScalingPivot", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::translationActive, {"TranslationActive", D::Bool, V::Bool(false)}},
    {&FbxNode::translationMin, {"TranslationMin", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::translationMax, {"TranslationMax", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::translationMinX, {"TranslationMinX", D::Bool, V::Bool(false)}},
    {&FbxNode::translationMinY, {"TranslationMinY", D::Bool, V::Bool(false)}},
    {&FbxNode::translationMinZ, {"TranslationMinZ", D::Bool, V::Bool(false)}},
    {&FbxNode::translationMaxX, {"TranslationMaxX", D::Bool, V::Bool(false)}},
    {&FbxNode::translationMaxY, {"TranslationMaxY", D::Bool, V::Bool(false)}},
    {&FbxNode::translationMaxZ, {"TranslationMaxZ", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationOrder, {"RotationOrder", D::Enum, V::Integer(0), kRotationOrders}},
    {&FbxNode::rotationSpaceForLimitOnly, {"RotationSpaceForLimitOnly", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationStiffnessX, {"RotationStiffnessX", D::Number, V::Number(0.0)}},
    {&FbxNode::rotationStiffnessY, {"RotationStiffnessY", D::Number, V::Number(0.0)}},
    {&FbxNode::rotationStiffnessZ, {"RotationStiffnessZ", D::Number, V::Number(0.0)}},
    {&FbxNode::axisLen, {"AxisLen", D::Number, V::Number(10.0)}},
    {&FbxNode::preRotation, {"PreRotation", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::postRotation, {"PostRotation", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::rotationActive, {"RotationActive", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationMin, {"RotationMin", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::rotationMax, {"RotationMax", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::rotationMinX, {"RotationMinX", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationMinY, {"RotationMinY", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationMinZ, {"RotationMinZ", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationMaxX, {"RotationMaxX", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationMaxY, {"RotationMaxY", D::Bool, V::Bool(false)}},
    {&FbxNode::rotationMaxZ, {"RotationMaxZ", D::Bool, V::Bool(false)}},
    {&FbxNode::inheritType, {"InheritType", D::Enum, V::Integer(0), kInheritTypes}},
    {&FbxNode::scalingActive, {"ScalingActive", D::Bool, V::Bool(false)}},
    {&FbxNode::scalingMin, {"ScalingMin", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::scalingMax, {"ScalingMax", D::Vector, V::Vector(1, 1, 1)}},
    {&FbxNode::scalingMinX, {"ScalingMinX", D::Bool, V::Bool(false)}},
    {&FbxNode::scalingMinY, {"ScalingMinY", D::Bool, V::Bool(false)}},
    {&FbxNode::scalingMinZ, {"ScalingMinZ", D::Bool, V::Bool(false)}},
    {&FbxNode::scalingMaxX, {"ScalingMaxX", D::Bool, V::Bool(false)}},
    {&FbxNode::scalingMaxY, {"ScalingMaxY", D::Bool, V::Bool(false)}},
    {&FbxNode::scalingMaxZ, {"ScalingMaxZ", D::Bool, V::Bool(false)}},
    {&FbxNode::geometricTranslation, {"GeometricTranslation", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::geometricRotation, {"GeometricRotation", D::Vector, V::Vector(0, 0, 0)}},
    {&FbxNode::geometricScaling, {"GeometricScaling", D::Vector, V::Vector(1, 1, 1)}},
    {&FbxNode::minDampRangeX, {"MinDampRangeX", D::Number, V::Number(0.0)}},
    {&FbxNode::minDampRangeY, {"MinDampRangeY", D::Number, V::Number(0.0)}},
    {&FbxNode::minDampRangeZ, {"MinDampRangeZ", D::Number, V::Number(0.0)}},
    {&FbxNode::maxDampRangeX, {"MaxDampRangeX", D::Number, V::Number(0.0)}},
    {&FbxNode::maxDampRangeY, {"MaxDampRangeY", D::Number, V::Number(0.0)}},
    {&FbxNode::maxDampRangeZ, {"MaxDampRangeZ", D::Number, V::Number(0.0)}},
    {&FbxNode::minDampStrengthX, {"MinDampStrengthX", D::Number, V::Number(0.0)}},
    {&FbxNode::minDampStrengthY, {"MinDampStrengthY", D::Number, V::Number(0.0)}},
    {&FbxNode::minDampStrengthZ, {"MinDampStrengthZ", D::Number, V::Number(0.0)}},
    {&FbxNode::maxDampStrengthX, {"MaxDampStrengthX", D::Number, V::Number(0.0)}},
    {&FbxNode::maxDampStrengthY, {"MaxDampStrengthY", D::Number, V::Number(0.0)}},
    {&FbxNode::maxDampStrengthZ, {"MaxDampStrengthZ", D::Number, V::Number(0.0)}},
    {&FbxNode::preferedAngleX, {"PreferedAngleX", D::Number, V::Number(0.0)}},
    {&FbxNode::preferedAngleY, {"PreferedAngleY", D::Number, V::Number(0.0)}},
    {&FbxNode::preferedAngleZ, {"PreferedAngleZ", D::Number, V::Number(0.0)}},
    {&FbxNode::lookAtProperty, {"LookAtProperty", D::Object, V::NoObject()}},
    {&FbxNode::upVectorProperty, {"UpVectorProperty", D::Object, V::NoObject()}},
    {&FbxNode::show, {"Show", D::Bool, V::Bool(true)}},
    {&FbxNode::negativePercentShapeSupport,
     {"NegativePercentShapeSupport", D::Bool, V::Bool(true)}},
    {&FbxNode::defaultAttributeIndex, {"DefaultAttributeIndex", D::Integer, V::Integer(-1)}},
    {&FbxNode::freeze, {"Freeze", D::Bool, V::Bool(false)}},
    {&FbxNode::lodBox, {"LODBox", D::Bool, V::Bool(false)}},
    {&FbxNode::lclTranslation,
     {"Lcl Translation", D::LclTranslation, V::Vector(0, 0, 0), nullptr, kAnimatable}},
    {&FbxNode::lclRotation,
     {"Lcl Rotation", D::LclRotation, V::Vector(0, 0, 0), nullptr, kAnimatable}},
    {&FbxNode::lclScaling,
     {"Lcl Scaling", D::LclScaling, V::Vector(1, 1, 1), nullptr, kAnimatable}},
    {&FbxNode::visibility, {"Visibility", D::Visibility, V::Number(1.0), nullptr, kAnimatable}},
    {&FbxNode::visibilityInheritance,
     {"Visibility Inheritance", D::VisibilityInheritance, V::Bool(true)}},
};
// Guards the row count; any row added or removed must update it.
static_assert(std::size(kNodeProperties) == 71);

// Process-wide and null until installed. While it is null, ApplyQuaternionModeToRotationCurves
// does nothing.
FbxNode::RotationCurveModeSetter gRotationCurveModeSetter = nullptr;

// The animation stacks belong to a later layer; found by name once registered.
const ClassByName kAnimStack("FbxAnimStack");

// Synchronising reads 39 properties of every node read, each typed read with a before-read
// event. A node of this very class answers that event as its object does, true with nothing
// done, so its reads take the values from the store; a subclass may listen, and is asked.
// Each read gives what the typed read gives, the zero value when there is none.
// A node's page holds own entries only for what the file set, so the reader notes once which
// ids it holds and takes every other value straight from the pages it instances.
class SyncReader
{
public:
    // straight_ holds only when the runtime type is exactly FbxNode. A subclass takes the
    // ReadTyped path, so its listeners hear the before-read event.
    explicit SyncReader(const FbxNode& node)
        : straight_(typeid(node) == typeid(FbxNode)), page_(node.RootProperty().Page())
    {
        if (!straight_ || !page_)
            return;
        // The ids are noted only on the straight path and only when a page exists. Otherwise
        // ownIds_ stays all zero and is never consulted.
        const int32_t count = page_->OwnEntryCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t id = page_->OwnEntryAt(i)->id;
            // For example, id 70 sets bit 6 of word 1, because 70 / 64 = 1 and 70 % 64 = 6.
            if (id >= kNotedIds)
                break; // ids ascend
            // A negative id is not noted, but MayHoldOwn still treats it as possibly own.
            if (id >= 0)
                ownIds_[id / 64] |= uint64_t(1) << (id % 64);
        }
    }

    Vec4d Vector(const PropertyRef& property) const
    {
        // Read as three doubles and widened into a Vec4d.
        return Vec4d(Value<double3>(property, TypeCode::Double3));
    }
    bool Bool(const PropertyRef& property) const { return Value<bool>(property, TypeCode::Bool); }
    int32_t Integer(const PropertyRef& property) const
    {
        return Value<int32_t>(property, TypeCode::Integer);
    }
    // Whether the node's page takes the property's value, readable as an integer, from the
    // pages it instances, and no event is heard: writing back the integer read, compare-first,
    // then changes nothing.
    bool InheritsInteger(const PropertyRef& property) const
    {
        // All four conditions must hold: the exact class, a property on the node's own page, a
        // page that exists, and an id known not to be own. Any doubt answers false, and the caller
        // then goes through the writer.
        if (!straight_ || property.Page() != page_ || !page_ || MayHoldOwn(property.Id()))
            return false;
        const ValueBox* box = InheritedBox(property);
        int32_t value = 0;
        // True only when an inherited box exists and converts to an integer.
        return box && box->ReadAs(&value, TypeCode::Integer);
    }

private:
    // 128 ids fit in two 64-bit words. Ids at or above this count are treated as possibly own, so
    // they take the direct look-up.
    static constexpr int32_t kNotedIds = 128;

    template <class T> T Value(const PropertyRef& property, PropertyTypeCode code) const
    {
        // Zero-initialised, so a missing box yields the zero value.
        T value{};
        if (!straight_)
            property.ReadTyped(&value, code);
        else if (const ValueBox* box = Box(property))
        {
            // A box of the asked code holds the value as it is read.
            if (box->Code() == code && box->Value())
                std::memcpy(&value, box->Value(), sizeof(T));
            else
                box->ReadAs(&value, code);
        }
        return value;
    }

    bool MayHoldOwn(int32_t id) const
    {
        // Errs toward true: unknown ids count as possibly own.
        return id < 0 || id >= kNotedIds || (ownIds_[id / 64] >> (id % 64) & 1) != 0;
    }
    const ValueBox* InheritedBox(const PropertyRef& property) const
    {
        // Null when the page instances no other page.
        const PropertyStore* instanced = page_->InstancedPage();
        return instanced ? instanced->ValueOf(property.Id()) : nullptr;
    }
    const ValueBox* Box(const PropertyRef& property) const
    {
        // A property that does not exist reads as the zero value in Value.
        if (!property.Exists())
            return nullptr;
        // An id known not to be own skips the own page and goes straight to the instanced page.
        if (property.Page() == page_ && !MayHoldOwn(property.Id()))
            return InheritedBox(property);
        // Otherwise the look-up goes to the page the property itself lives on.
        return property.Page()->ValueOf(property.Id());
    }

    bool straight_;
    const PropertyStore* page_;
    // One bit per id below kNotedIds, all clear until the constructor sets them.
    uint64_t ownIds_[kNotedIds / 64] = {};
};

} // namespace

void FbxNode::InstallRotationCurveModeSetter(RotationCurveModeSetter setter)
{
    // Replaces any earlier setter; passing null switches the curve update off.
    gRotationCurveModeSetter = setter;
}

// --- Life cycle ---

void FbxNode::BuildClassProperties(bool firstObject)
{
    // Base properties first, then the 71 node rows.
    FbxObject::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kNodeProperties, firstObject);
}

void FbxNode::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // Reset on every init, whether or not there is a source.
    cullingMode_ = 0;
    legacyModel_ = false;
    // Only a fresh object, one with no source, gets its pivot sets reset and its visibility flag
    // set to true.
    if (!source)
    {
        ResetPivotSets();
        WriteVisibilityFlag(true);
    }
    // Set after the base init in both cases.
    shadingMode_ = 3;
}

FbxNode::~FbxNode()
{
    // The node owns the pivot-set records and the bind-pose range, and frees both here.
    DropPivotSetRecords();
    KitDelete(bindPoseRange_);
}

BindPoseRange* FbxNode::OwnBindPoseRange()
{
    // Made on first request and freed only in the destructor.
    if (!bindPoseRange_)
        bindPoseRange_ = KitNew<BindPoseRange>();
    return bindPoseRange_;
}

void FbxNode::DropPivotSetRecords()
{
    for (NodePivotSet*& record : pivotSets_)
    {
        KitDelete(record);
        // The slot is cleared so the array never keeps a freed pointer.
        record = nullptr;
    }
}

void FbxNode::TearDown(bool recursive)
{
    // A recursive tear-down destroys the child nodes, and a file decides how deep the tree is.
    // So the subtree is first flattened: every link between its nodes is cut and each node
    // below the children is linked directly under this one. The object tear-down then destroys
    // them one level deep, whatever the tree's depth or loops.
    if (recursive && !ObjectTearDownSwitch())
    {
        // Parallel arrays. Index 0 is this node itself, which both loops below skip; its children
        // have depth 1.
        KitArray<FbxNode*> subtree;
        KitArray<int> depths;
        WalkNodeTree(this,
                     [&](const FbxNode* node, int depth)
                     {
                         subtree.Append(const_cast<FbxNode*>(node));
                         depths.Append(depth);
                         return true;
                     });
        // Flattens only when some node lies deeper than the children. For example, two children
        // and one grandchild give 4 entries, more than 1 + 2, so the subtree is flattened.
        if (subtree.Count() > 1 + CountChildren())
        {
            const ObjectFilter nodes = ObjectFilter::ForClass(ClassId);
            // Cuts the node-class source links of every descendant, which are the links that hold
            // their own children.
            for (int i = 1; i < subtree.Count(); ++i)
                subtree[i]->RootProperty().UnlinkSourceObjectsOf(nodes);
            // Only nodes at depth 2 or more are re-linked, because the depth-1 children are still
            // linked to this node.
            for (int i = 1; i < subtree.Count(); ++i)
                if (depths[i] > 1)
                    RootProperty().LinkSourceObject(subtree[i], 0);
        }
    }
    // The pose and evaluator clean-up runs only when ObjectTearDownSwitch() is false.
    if (!ObjectTearDownSwitch())
    {
        LeavePoses();
        // The hook may be null, in which case no evaluator is told.
        const auto forgetNode = FbxScene::CurrentEvaluatorHooks().forgetNode;
        if (forgetNode)
            forgetNode(this);
    }
    // The child names are cleared before the base tear-down runs.
    childNames_.Clear();
    FbxObject::TearDown(recursive);
}

void FbxNode::LeavePoses()
{
    // Pose entries keep their node's address beside the link, so every entry of this node
    // goes before the node does; a pose may hold several.
    KitArray<FbxPose*> holders;
    // Owners are collected first, so the walk over destinations ends before any pose is changed.
    for (int i = 0; i < RootProperty().DestinationCount(); ++i)
    {
        FbxObject* owner = RootProperty().DestinationPropertyAt(i).OwnerObject();
        if (owner && owner->RuntimeClassIsA(FbxPose::ClassId))
            holders.Append(static_cast<FbxPose*>(owner));
    }
    for (FbxPose* pose : holders)
        pose->RemoveEntriesOfNode(this);
}

// --- Copies ---

FbxObject* FbxNode::CopyFrom(const FbxObject& other)
{
    // For an object of another class nothing is copied, and this node is returned as it is.
    if (!IsSameClass(&other))
        return this;
    const FbxNode& node = static_cast<const FbxNode&>(other);
    postTargetRotation_ = node.postTargetRotation_;
    upTargetRotation_ = node.upTargetRotation_;
    // Any nonzero Visibility, such as 0.5, gives true. A missing property gives false.
    WriteVisibilityFlag(node.visibility.Exists() && node.visibility.ValueAsDouble() != 0.0);
    shadingMode_ = node.shadingMode_;
    // The pivot sets go through the writers, so each one is compared first, like any other write.
    CopyPivotSetsFrom(node);
    transformData_ = node.transformData_;
    cullingMode_ = node.cullingMode_;
    // The base copy runs after the node-specific state.
    return FbxObject::CopyFrom(other);
}

void FbxNode::CopyPivotSetsFrom(const FbxNode& other)
{
    for (PivotSetId set : {kSourcePivotSet, kDestinationPivotSet})
    {
        const NodePivotSet& from = other.PivotSet(set);
        WriteRotationOffset(set, from.rotationOffset);
        WriteRotationPivot(set, from.rotationPivot);
        WritePreRotation(set, from.preRotation);
        WritePostRotation(set, from.postRotation);
        WriteScalingOffset(set, from.scalingOffset);
        WriteScalingPivot(set, from.scalingPivot);
        WriteGeometricTranslation(set, from.geometricTranslation);
        WriteGeometricRotation(set, from.geometricRotation);
        WriteGeometricScaling(set, from.geometricScaling);
        // Set 0 always takes the mode. A default set 1 that is given mode 0 stays default, and no
        // record is made for it.
        if (set == kSourcePivotSet)
            WriteQuaternionInterpolationOf(set, from.quaternionInterpolation);
        else if (!pivotSetsDefault_[set] || from.quaternionInterpolation != 0)
        {
            // Set 1 takes the mode even when it is the default, once the set holds values.
            pivotSetsDefault_[set] = false;
            // If no record can be had, the mode is not stored, even though the set is already
            // marked non-default.
            if (NodePivotSet* record = OwnPivotSet(set))
                record->quaternionInterpolation = from.quaternionInterpolation;
        }
    }
}

FbxNode* FbxNode::CloneWithTargets()
{
    // Returns null when the clone is missing or is not a node. The targets and attributes are
    // cloned only after that check.
    FbxObject* made = MakeClone(0, nullptr, nullptr);
    if (!made || !made->RuntimeClassIsA(ClassId))
        return nullptr;
    FbxNode* clone = static_cast<FbxNode*>(made);
    auto cloneTarget = [](FbxNode* target) -> FbxNode*
    {
        if (!target)
            return nullptr;
        FbxObject* copy = target->MakeClone(0, nullptr, nullptr);
        return copy && copy->RuntimeClassIsA(ClassId) ? static_cast<FbxNode*>(copy) : nullptr;
    };
    // Each target is cloned on its own and connected to the clone; the original targets stay with
    // this node.
    if (FbxNode* target = LookAtTargetNode())
        clone->ConnectLookAtTargetNode(cloneTarget(target));
    if (FbxNode* target = UpTargetNode())
        clone->ConnectUpTargetNode(cloneTarget(target));
    const int count = CountNodeAttributes();
    for (int i = 0; i < count; ++i)
    {
        // A copy that is missing or is not a node attribute is left unconnected.
        FbxObject* copy = NodeAttributeAt(i)->MakeClone(0, nullptr, nullptr);
        if (copy && copy->RuntimeClassIsA(FbxNodeAttribute::ClassId))
            clone->ConnectNodeAttribute(static_cast<FbxNodeAttribute*>(copy));
    }
    return clone;
}

// --- Kind of the node ---

KitString FbxNode::FileSubTypeName() const
{
    const FbxNodeAttribute* attribute = DefaultNodeAttribute();
    // "Null" when the node has no default attribute.
    return attribute ? attribute->FileSubTypeName() : KitString("Null");
}

KitStringList FbxNode::KindTags() const
{
    if (const FbxNodeAttribute* attribute = DefaultNodeAttribute())
        return attribute->KindTags();
    // Same fall-back as FileSubTypeName: a single "Null" tag.
    KitStringList tags;
    tags.Append("Null");
    return tags;
}

// --- Evaluation ---

FbxObject* FbxNode::EvaluatorOf() const
{
    // Scene membership changes with links; an evaluator coming or going is counted apart.
    const uint64_t links = ConnectionEnd::LinkChangeCount();
    const uint64_t changes = FbxScene::EvaluatorChangeCount();
    // The cache is reused only while both counters match those stored after the last look-up.
    if (evaluatorLinks_ == links && evaluatorChanges_ == changes)
        return evaluator_;
    // The scene's evaluator first; outside a scene, the manager's default evaluator.
    if (const FbxScene* scene = FbxScene::SceneOf(this))
        evaluator_ = scene->EvaluatorOf();
    else
        evaluator_ = OwnerManager() ? OwnerManager()->DefaultEvaluator() : nullptr;
    // Counted after the look-up, which may have made the default evaluator.
    evaluatorLinks_ = ConnectionEnd::LinkChangeCount();
    evaluatorChanges_ = FbxScene::EvaluatorChangeCount();
    return evaluator_;
}

FbxObject* FbxNode::ExistingEvaluator() const
{
    // The evaluator that answers for the node: its scene's, else the manager's default one when
    // that has been made.
    const FbxScene* scene = FbxScene::SceneOf(this);
    FbxObjectManager* manager = OwnerManager();
    // Not cached, unlike EvaluatorOf, and never asks for the default evaluator to be made.
    return scene ? scene->EvaluatorOf() : manager ? manager->ExistingDefaultEvaluator() : nullptr;
}

bool FbxNode::OnPropertyEvent(int kind, const PropertyRef& property)
{
    // Only value writes mark the node stale; every other kind goes straight to the base.
    if (kind == PropertyRef::kValueSet)
    {
        // Called with no evaluator too: an evaluator the node left keeps its settings until a
        // write anywhere is counted, and the node may come back to it.
        const auto markNodeStale = FbxScene::CurrentEvaluatorHooks().markNodeStale;
        if (markNodeStale)
            markNodeStale(ExistingEvaluator(), this);
    }
    // The base always handles the event, and its result is returned.
    return FbxObject::OnPropertyEvent(kind, property);
}

// --- Synchronisation after reading ---

void FbxNode::SyncPivotsFromProperties()
{
    // All of these values go into pivot set 0, each through its compare-first writer.
    const SyncReader read(*this);
    WriteRotationOrderOf(kSourcePivotSet, read.Integer(rotationOrder));
    WriteRotationOffset(kSourcePivotSet, read.Vector(rotationOffset));
    WriteRotationPivot(kSourcePivotSet, read.Vector(rotationPivot));
    WritePreRotation(kSourcePivotSet, read.Vector(preRotation));
    WritePostRotation(kSourcePivotSet, read.Vector(postRotation));
    WriteScalingOffset(kSourcePivotSet, read.Vector(scalingOffset));
    WriteScalingPivot(kSourcePivotSet, read.Vector(scalingPivot));
    WriteGeometricTranslation(kSourcePivotSet, read.Vector(geometricTranslation));
    WriteGeometricRotation(kSourcePivotSet, read.Vector(geometricRotation));
    WriteGeometricScaling(kSourcePivotSet, read.Vector(geometricScaling));
    WriteRotationSpaceForLimitOnlyOf(kSourcePivotSet, read.Bool(rotationSpaceForLimitOnly));
    const int32_t mode = read.Integer(quaternionInterpolate);
    // An inherited mode is stored in set 0's record directly through StoreInteger, not through the
    // writer.
    if (read.InheritsInteger(quaternionInterpolate))
        StoreInteger(kSourcePivotSet, &NodePivotSet::quaternionInterpolation, mode);
    else
        WriteQuaternionInterpolationOf(kSourcePivotSet, mode);

    // Pivot set 1 always ends with the values of a new record.
    if (pivotSets_[kDestinationPivotSet] || !pivotSetsDefault_[kDestinationPivotSet])
        if (NodePivotSet* record = OwnPivotSet(kDestinationPivotSet))
            record->Reset();

    // The limits are synced after the pivots, with a reader of their own.
    SyncLimitsFromProperties();
    // Mode 0 ("OFF") leaves the rotation curves untouched.
    if (mode != 0)
        ApplyQuaternionModeToRotationCurves(mode);
}

void FbxNode::SyncLimitsFromProperties()
{
    // Binds one transform limit to its properties, so translation, rotation and scaling all share
    // one loop.
    struct LimitProperties
    {
        TransformLimit& limit;
        const PropertyRef& active;
        const PropertyRef* minEnabled[3];
        const PropertyRef* maxEnabled[3];
        const PropertyRef& min;
        const PropertyRef& max;
    };
    const LimitProperties limits[] = {
        {transformData_.TranslationLimits(),
         translationActive,
         {&translationMinX, &translationMinY, &translationMinZ},
         {&translationMaxX, &translationMaxY, &translationMaxZ},
         translationMin,
         translationMax},
        {transformData_.RotationLimits(),
         rotationActive,
         {&rotationMinX, &rotationMinY, &rotationMinZ},
         {&rotationMaxX, &rotationMaxY, &rotationMaxZ},
         rotationMin,
         rotationMax},
        {transformData_.ScalingLimits(),
         scalingActive,
         {&scalingMinX, &scalingMinY, &scalingMinZ},
         {&scalingMaxX, &scalingMaxY, &scalingMaxZ},
         scalingMin,
         scalingMax},
    };
    const SyncReader read(*this);
    for (const LimitProperties& from : limits)
    {
        // Each limit is written in the same order: active, min enabled, max enabled, min, then
        // max.
        from.limit.WriteActive(read.Bool(from.active));
        from.limit.WriteMinEnabled(read.Bool(*from.minEnabled[0]), read.Bool(*from.minEnabled[1]),
                                   read.Bool(*from.minEnabled[2]));
        from.limit.WriteMaxEnabled(read.Bool(*from.maxEnabled[0]), read.Bool(*from.maxEnabled[1]),
                                   read.Bool(*from.maxEnabled[2]));
        from.limit.WriteMin(read.Vector(from.min));
        from.limit.WriteMax(read.Vector(from.max));
    }
}

void FbxNode::ApplyQuaternionModeToRotationCurves(int32_t mode)
{
    FbxObject* scene = OwnerScene();
    const ClassRef stackClass = kAnimStack.Get();
    // Does nothing without an owning scene, without an installed setter, or before the stack class
    // is registered.
    if (!scene || !gRotationCurveModeSetter || stackClass.IsNull())
        return;
    const ObjectFilter stacks = ObjectFilter::ForClass(stackClass);
    const PropertyRef& members = scene->RootProperty();
    const int count = members.SourceObjectCountOf(stacks);
    // The setter is called once for each animation stack among the scene's sources, with this
    // node's "Lcl Rotation" and the mode.
    for (int i = 0; i < count; ++i)
        gRotationCurveModeSetter(members.SourceObjectOfAt(stacks, i), lclRotation, mode);
}

} // namespace kit
