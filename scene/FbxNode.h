// A place in the scene graph. What a node is (mesh, camera, light, joint or an empty
// transform) is said by the node attributes linked to it; its children are the nodes linked
// to it. No link is a pointer held here: a child or an attribute is a source object of the
// node's root property, a look-at or up-vector target a source of "LookAtProperty" or
// "UpVectorProperty". The node's 71 class properties carry its transform settings; pivot set 0
// and the transform record mirror the pivot properties once SyncPivotsFromProperties has run
// (each reader runs it after reading a model), and the pivot accessors keep them in step
// afterwards. Rotations are Euler angles in degrees.
#pragma once

#include "foundation/KitStatus.h"
#include "foundation/KitStringList.h"
#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"
#include "scene/NodePivotSet.h"
#include "scene/NodeTransformData.h"

#include <cstdint>

namespace kit
{

class FbxNull;
class FbxSkeleton;
class FbxCamera;
class FbxLight;
class FbxCameraSwitcher;
class FbxGeometry;
class FbxMesh;
class FbxNurbs;
class FbxPatch;
class FbxNurbsSurface;
class BindPoseRange;

// Pivot set 0 is the one evaluation reads; set 1 is the destination of conversions.
enum PivotSetId : int32_t
{
    kSourcePivotSet = 0,
    kDestinationPivotSet = 1,
};

class FbxNode : public ObjectClass<FbxNode, FbxObject>
{
public:
    // --- Hierarchy ---
    // The first node the node is linked to as a source; null for a root.
    FbxNode* ParentNode() const;
    // The child nodes; with recursive, every node below, each counted once.
    int CountChildren(bool recursive = false) const;
    // Null outside 0 .. count - 1.
    FbxNode* ChildAt(int index) const;
    // The node a link end stands for: null for the end of a plain property, of another kind of
    // object, or of a view. Walks over an end's links use it to see nodes without a filtered
    // look-up per link.
    static FbxNode* OfLinkEnd(const ConnectionEnd* end);
    // The first node among an end's destination links, all of them scanned: a node's parent.
    static FbxNode* FirstDestinationNode(const ConnectionEnd* end);
    // The first node of a depth-first walk below this one (children in order, each subtree
    // before the next child) whose current name (initial name, with initialName) equals the
    // name byte for byte; only the children without recursive.
    FbxNode* FindChildByName(const char* name, bool recursive = true,
                             bool initialName = false) const;
    // Moves the child under this node; no test against cycles is made here (the scene's cycle
    // check reports them). False for null or a refused link.
    bool AttachChild(FbxNode* child);
    // A file's link of the child to this node: as AttachChild (the link read last holds, so a
    // node keeps one parent), but a child already here keeps its place, and a link of the node
    // to itself is refused without moving it.
    bool AttachReadChild(FbxNode* child);
    // Unlinks the child when it is one; returns the argument either way.
    FbxNode* DetachChild(FbxNode* child);

    // --- Node attributes ---
    // "DefaultAttributeIndex" picks the default attribute among them; -1 picks none.
    int CountNodeAttributes() const;
    FbxNodeAttribute* NodeAttributeAt(int index) const;
    int DefaultAttributeIndexOf() const;
    // False with code 4 in the status (when given) for an index outside 0 .. count - 1.
    bool WriteDefaultAttributeIndex(int index, KitStatus* status = nullptr);
    FbxNodeAttribute* DefaultNodeAttribute() const;
    // The last index holding the attribute; -1 with code 3 for null, code 1 "Cannot find node
    // attribute" when it is not linked here.
    int IndexOfNodeAttribute(const FbxNodeAttribute* attribute, KitStatus* status = nullptr) const;
    // Links the attribute; the first one becomes the default. False for null, for an attribute
    // already linked here and for a refused link.
    bool ConnectNodeAttribute(FbxNodeAttribute* attribute, KitStatus* status = nullptr);
    // Unlinks without destroying (the caller owns the attribute then) and keeps the default on
    // the same attribute where it can; null when the attribute is not linked here.
    FbxNodeAttribute* DisconnectNodeAttribute(FbxNodeAttribute* attribute);
    FbxNodeAttribute* DisconnectNodeAttributeAt(int index);
    // Makes the attribute the only one (null: none). An attribute already linked only becomes
    // the default (null is returned). Otherwise every other attribute is unlinked and
    // destroyed unless another node still uses it, and the former default is returned
    // unlinked, for the caller to own.
    FbxNodeAttribute* ReplaceNodeAttribute(FbxNodeAttribute* attribute);

    // The default attribute when it has the kind and its class is-a the class; else null.
    FbxNodeAttribute* DefaultAttributeOfKind(NodeAttributeKind kind, ClassRef classRef) const;
    // The default attribute when it is of a geometry kind and is-a the class.
    FbxNodeAttribute* DefaultGeometryOf(ClassRef classRef) const;
    // The default geometry when it has the kind, else the first attribute of the kind; null
    // unless that one is-a the class. So a node whose default is a camera still yields its
    // first mesh.
    FbxNodeAttribute* GeometryOfKind(NodeAttributeKind kind, ClassRef classRef) const;

    // Typed look-ups. Each is a template only so that this layer need not see the class it
    // returns: call node->MeshAttribute() where FbxMesh is declared.
    template <class T = FbxNull> T* NullAttribute() const
    {
        return static_cast<T*>(DefaultAttributeOfKind(kNullAttribute, T::ClassId));
    }
    template <class T = FbxSkeleton> T* SkeletonAttribute() const
    {
        return static_cast<T*>(DefaultAttributeOfKind(kSkeletonAttribute, T::ClassId));
    }
    template <class T = FbxCamera> T* CameraAttribute() const
    {
        return static_cast<T*>(DefaultAttributeOfKind(kCameraAttribute, T::ClassId));
    }
    template <class T = FbxLight> T* LightAttribute() const
    {
        return static_cast<T*>(DefaultAttributeOfKind(kLightAttribute, T::ClassId));
    }
    template <class T = FbxCameraSwitcher> T* CameraSwitcherAttribute() const
    {
        return static_cast<T*>(DefaultAttributeOfKind(kCameraSwitcherAttribute, T::ClassId));
    }
    template <class T = FbxGeometry> T* GeometryAttribute() const
    {
        return static_cast<T*>(DefaultGeometryOf(T::ClassId));
    }
    template <class T = FbxMesh> T* MeshAttribute() const
    {
        return static_cast<T*>(GeometryOfKind(kMeshAttribute, T::ClassId));
    }
    template <class T = FbxNurbs> T* NurbsAttribute() const
    {
        return static_cast<T*>(GeometryOfKind(kNurbsAttribute, T::ClassId));
    }
    template <class T = FbxPatch> T* PatchAttribute() const
    {
        return static_cast<T*>(GeometryOfKind(kPatchAttribute, T::ClassId));
    }
    template <class T = FbxNurbsSurface> T* NurbsSurfaceAttribute() const
    {
        return static_cast<T*>(GeometryOfKind(kNurbsSurfaceAttribute, T::ClassId));
    }

    // --- Targets, visibility, shading ---
    // Each replaces the property's sources with the target; false when vetoed or when the
    // link fails (null included: the old target is gone then).
    bool ConnectLookAtTargetNode(FbxNode* target);
    bool ConnectUpTargetNode(FbxNode* target);
    // The first source of the property when it is a node, else null.
    FbxNode* LookAtTargetNode() const;
    FbxNode* UpTargetNode() const;
    void WritePostTargetRotation(const Vec4d& rotation) { postTargetRotation_ = rotation; }
    Vec4d PostTargetRotationOf() const { return postTargetRotation_; }
    void WriteUpTargetRotation(const Vec4d& rotation) { upTargetRotation_ = rotation; }
    Vec4d UpTargetRotationOf() const { return upTargetRotation_; }
    // "Visibility" 1.0 or 0.0.
    void WriteVisibilityFlag(bool visible);
    // False without "Visibility"; else true unless it is 0.0 (a NaN is visible). Neither the
    // parent nor "Visibility Inheritance" is consulted.
    bool IsVisible() const;
    // Stored for copies only: 0 for a model, 1 to 5 from its "Shading" letters.
    void WriteShadingMode(int32_t mode) { shadingMode_ = mode; }
    int32_t ShadingModeOf() const { return shadingMode_; }
    // 0 "CullingOff", 1 "CullingOnCCW", 2 "CullingOnCW"; stored for copies only.
    void WriteCullingMode(int32_t mode) { cullingMode_ = mode; }
    int32_t CullingModeOf() const { return cullingMode_; }
    // Set by the readers for a model of a version below 232.
    void WriteLegacyModelFlag(bool legacy) { legacyModel_ = legacy; }
    bool IsLegacyModel() const { return legacyModel_; }

    // --- Pivot sets (each store keeps set 0 and the transform record in step) ---
    // Writes "InheritType" and the record's inherit type; the property write's result.
    bool WriteInheritType(int32_t type);
    int32_t InheritTypeOf() const;
    // A state of 1 is ignored.
    void WritePivotStateOf(PivotSetId set, int32_t state);
    int32_t PivotStateOf(PivotSetId set) const { return pivotStates_[set]; }
    // The order is stored unchanged (6 "Spheric XYZ" included); set 0 also gives the record
    // EulerOrderMath::Clamp of it.
    void WriteRotationOrderOf(PivotSetId set, int32_t order);
    int32_t RotationOrderOf(PivotSetId set) const { return PivotSet(set).rotationOrder; }
    void WriteRotationSpaceForLimitOnlyOf(PivotSetId set, bool on);
    bool RotationSpaceForLimitOnlyOf(PivotSetId set) const
    {
        return PivotSet(set).rotationSpaceForLimitOnly;
    }
    // The rotation limit's active bit, then "RotationActive"; the property write's result.
    bool WriteRotationActive(bool active);
    bool RotationActiveOf() const;
    // Only "RotationActive"; the transform record keeps its bit.
    bool WriteRotationActiveProperty(bool active);
    // Set 0 also writes "QuaternionInterpolate".
    void WriteQuaternionInterpolationOf(PivotSetId set, int32_t mode);
    int32_t QuaternionInterpolationOf(PivotSetId set) const
    {
        return PivotSet(set).quaternionInterpolation;
    }
    void WriteRotationOffset(PivotSetId set, const Vec4d& v);
    void WriteRotationPivot(PivotSetId set, const Vec4d& v);
    void WritePreRotation(PivotSetId set, const Vec4d& euler);
    void WritePostRotation(PivotSetId set, const Vec4d& euler);
    void WriteScalingOffset(PivotSetId set, const Vec4d& v);
    void WriteScalingPivot(PivotSetId set, const Vec4d& v);
    void WriteGeometricTranslation(PivotSetId set, const Vec4d& v);
    void WriteGeometricRotation(PivotSetId set, const Vec4d& euler);
    void WriteGeometricScaling(PivotSetId set, const Vec4d& v);
    const Vec4d& RotationOffsetOf(PivotSetId set) const { return PivotSet(set).rotationOffset; }
    const Vec4d& RotationPivotOf(PivotSetId set) const { return PivotSet(set).rotationPivot; }
    const Vec4d& PreRotationOf(PivotSetId set) const { return PivotSet(set).preRotation; }
    const Vec4d& PostRotationOf(PivotSetId set) const { return PivotSet(set).postRotation; }
    const Vec4d& ScalingOffsetOf(PivotSetId set) const { return PivotSet(set).scalingOffset; }
    const Vec4d& ScalingPivotOf(PivotSetId set) const { return PivotSet(set).scalingPivot; }
    // The geometric transform places the node's geometry; it takes no part in the node's own.
    Vec4d GeometricTranslationOf(PivotSetId set) const
    {
        return PivotSet(set).geometricTranslation;
    }
    Vec4d GeometricRotationOf(PivotSetId set) const { return PivotSet(set).geometricRotation; }
    Vec4d GeometricScalingOf(PivotSetId set) const { return PivotSet(set).geometricScaling; }
    // Whether the set holds a record of its own.
    bool HasPivotSetRecord(PivotSetId set) const { return pivotSets_[set] != nullptr; }
    // Both sets read as default again; records stay allocated.
    void ResetPivotSets();

    // The joint settings, each written to (read from) its X, Y, Z properties; w reads 0.
    void WriteRotationStiffness(double x, double y, double z);
    void WriteMinDampRange(double x, double y, double z);
    void WriteMaxDampRange(double x, double y, double z);
    void WriteMinDampStrength(double x, double y, double z);
    void WriteMaxDampStrength(double x, double y, double z);
    void WritePreferedAngle(double x, double y, double z);
    Vec4d RotationStiffnessOf() const;
    Vec4d MinDampRangeOf() const;
    Vec4d MaxDampRangeOf() const;
    Vec4d MinDampStrengthOf() const;
    Vec4d MaxDampStrengthOf() const;
    Vec4d PreferedAngleOf() const;

    // The evaluator of the node's scene; the manager's default evaluator for a node outside
    // any scene (null while the animation classes are not registered). Looked up again only
    // after a link or a scene's evaluator changed anywhere, since sampling asks it per query.
    FbxObject* EvaluatorOf() const;
    // The evaluator's record of the node, kept on the node so that sampling finds it without a
    // look-up; the evaluator (of a layer this one cannot see) owns what it means and stamps it.
    struct EvaluationRecordSlot
    {
        void* record = nullptr;
        uint64_t stamp = 0;
    };
    EvaluationRecordSlot& EvaluationRecordSlotOf() const { return evaluationRecord_; }
    // Where the fields a sampling query reads (the evaluator found, the record slot) lie,
    // within 64 bytes from there: sampling a large scene fetches them ahead of the query.
    const void* QueriedFields() const { return &evaluator_; }

    NodeTransformData& TransformData() { return transformData_; }
    const NodeTransformData& TransformData() const { return transformData_; }

    // What the bind poses holding the node have held as its matrix (FbxPose keeps it); null
    // until a pose asks. OwnBindPoseRange makes it when missing; null when memory runs out.
    BindPoseRange* BindPoseRangeOf() const { return bindPoseRange_; }
    BindPoseRange* OwnBindPoseRange();

    // The child names an FBX 5 file lists for the node, in append order, until the reader
    // resolves them to nodes. AppendChildName returns the new index, -1 when the list cannot
    // grow; ChildNameAt returns null outside 0 .. count - 1.
    int AppendChildName(const char* name) { return childNames_.Append(name ? name : ""); }
    const char* ChildNameAt(int index) const
    {
        return index >= 0 && index < childNames_.Count() ? childNames_.TextAt(index) : nullptr;
    }
    int CountChildNames() const { return childNames_.Count(); }

    // Brings pivot set 0, the transform record and its limits into line with the properties,
    // resets pivot set 1, and hands a non-zero "QuaternionInterpolate" to the rotation curves
    // of the scene's animation stacks.
    void SyncPivotsFromProperties();

    // How the animation layer gives a rotation curve node in a stack its interpolation mode:
    // the node's "Lcl Rotation" curve node in the stack, when there is one, takes the mode.
    // Installed by the animation layer; until then synchronising changes no curve.
    using RotationCurveModeSetter = void (*)(FbxObject* stack, const PropertyRef& rotation,
                                             int32_t mode);
    static void InstallRotationCurveModeSetter(RotationCurveModeSetter setter);

    // A clone of the node with clones of its targets and attributes linked to it; null when
    // the node cannot be cloned.
    FbxNode* CloneWithTargets();

    // --- Object slots ---
    // Copies the target rotations, visibility, shading and culling, both pivot sets, the
    // transform record, then names and property values; no link is copied.
    FbxObject* CopyFrom(const FbxObject& other) override;
    // The default attribute's; "Null" without one.
    KitString FileSubTypeName() const override;
    KitStringList KindTags() const override;
    // A changed value makes the node's cached evaluation in its scene stale.
    bool OnPropertyEvent(int kind, const PropertyRef& property) override;
    void InitProperties(FbxObject* source) override;

    // --- Class properties, in creation order ---
    PropertyRef quaternionInterpolate;
    PropertyRef rotationOffset;
    PropertyRef rotationPivot;
    PropertyRef scalingOffset;
    PropertyRef scalingPivot;
    PropertyRef translationActive;
    PropertyRef translationMin;
    PropertyRef translationMax;
    PropertyRef translationMinX;
    PropertyRef translationMinY;
    PropertyRef translationMinZ;
    PropertyRef translationMaxX;
    PropertyRef translationMaxY;
    PropertyRef translationMaxZ;
    PropertyRef rotationOrder;
    PropertyRef rotationSpaceForLimitOnly;
    PropertyRef rotationStiffnessX;
    PropertyRef rotationStiffnessY;
    PropertyRef rotationStiffnessZ;
    PropertyRef axisLen;
    PropertyRef preRotation;
    PropertyRef postRotation;
    PropertyRef rotationActive;
    PropertyRef rotationMin;
    PropertyRef rotationMax;
    PropertyRef rotationMinX;
    PropertyRef rotationMinY;
    PropertyRef rotationMinZ;
    PropertyRef rotationMaxX;
    PropertyRef rotationMaxY;
    PropertyRef rotationMaxZ;
    PropertyRef inheritType;
    PropertyRef scalingActive;
    PropertyRef scalingMin;
    PropertyRef scalingMax;
    PropertyRef scalingMinX;
    PropertyRef scalingMinY;
    PropertyRef scalingMinZ;
    PropertyRef scalingMaxX;
    PropertyRef scalingMaxY;
    PropertyRef scalingMaxZ;
    PropertyRef geometricTranslation;
    PropertyRef geometricRotation;
    PropertyRef geometricScaling;
    PropertyRef minDampRangeX;
    PropertyRef minDampRangeY;
    PropertyRef minDampRangeZ;
    PropertyRef maxDampRangeX;
    PropertyRef maxDampRangeY;
    PropertyRef maxDampRangeZ;
    PropertyRef minDampStrengthX;
    PropertyRef minDampStrengthY;
    PropertyRef minDampStrengthZ;
    PropertyRef maxDampStrengthX;
    PropertyRef maxDampStrengthY;
    PropertyRef maxDampStrengthZ;
    PropertyRef preferedAngleX;
    PropertyRef preferedAngleY;
    PropertyRef preferedAngleZ;
    PropertyRef lookAtProperty;
    PropertyRef upVectorProperty;
    PropertyRef show;
    PropertyRef negativePercentShapeSupport;
    PropertyRef defaultAttributeIndex;
    PropertyRef freeze;
    PropertyRef lodBox;
    PropertyRef lclTranslation;
    PropertyRef lclRotation;
    PropertyRef lclScaling;
    PropertyRef visibility;
    PropertyRef visibilityInheritance;

    // Only for allocators.
    FbxNode(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}
    ~FbxNode() override;

protected:
    void BuildClassProperties(bool firstObject) override;
    // A recursive tear-down destroys the whole subtree, deepest nodes first, without
    // recursing once per level.
    void TearDown(bool recursive) override;

private:
    // The evaluator whose cache may hold the node, without making the manager's default one.
    FbxObject* ExistingEvaluator() const;
    void LeavePoses();
    const NodePivotSet& PivotSet(PivotSetId set) const
    {
        return pivotSets_[set] ? *pivotSets_[set] : NodePivotSet::Default();
    }
    // The set's record, made when missing; null when memory runs out.
    NodePivotSet* OwnPivotSet(PivotSetId set);
    // The default-skip store: nothing while the set is default and the value is the default;
    // otherwise the set holds its own record from then on and takes the value.
    void StoreVector(PivotSetId set, Vec4d NodePivotSet::*slot, const Vec4d& v,
                     const Vec4d& defaultValue);
    // The same for a vector of set 0 that the transform record mirrors; the record takes it
    // whether or not the store was skipped.
    void StoreMirrored(PivotSetId set, Vec4d NodePivotSet::*slot, const Vec4d& v,
                       void (NodeTransformData::*mirror)(const Vec4d&));
    void StoreInteger(PivotSetId set, int32_t NodePivotSet::*slot, int32_t value);
    // Writes the guarded "DefaultAttributeIndex": only an index within the attributes.
    void WriteDefaultIndexIfValid(int index);
    int LastIndexOfAttribute(const FbxNodeAttribute* attribute) const;
    bool ReplaceTarget(const PropertyRef& property, FbxNode* target);
    FbxNode* TargetOf(const PropertyRef& property) const;
    void CopyPivotSetsFrom(const FbxNode& other);
    void SyncLimitsFromProperties();
    void ApplyQuaternionModeToRotationCurves(int32_t mode);
    void DropPivotSetRecords();

    int32_t cullingMode_ = 0;
    bool legacyModel_ = false;
    NodeTransformData transformData_;
    NodePivotSet* pivotSets_[2] = {nullptr, nullptr};
    int32_t pivotStates_[2] = {1, 1};
    bool pivotSetsDefault_[2] = {true, true};
    Vec4d postTargetRotation_;
    Vec4d upTargetRotation_;
    int32_t shadingMode_ = 3;
    KitStringList childNames_;
    // EvaluatorOf's answer, with the link and evaluator change counts it was found under.
    mutable FbxObject* evaluator_ = nullptr;
    mutable uint64_t evaluatorLinks_ = 0;
    mutable uint64_t evaluatorChanges_ = 0;
    mutable EvaluationRecordSlot evaluationRecord_;
    BindPoseRange* bindPoseRange_ = nullptr;
};

} // namespace kit
