// A cluster of a skin: a set of control points of the deformed geometry, each with a weight
// (kept as given, unclamped), bound to a link node (the bone: the cluster's first FbxNode
// source) together with the matrices that held at bind time. The associate node is the first
// source of the "SrcModelReference" property. The link mode tells how the weights combine:
// 0 normalise, 1 additive ("Additive"), 2 total one ("Total1").
//
// Matrices are stored as given; a read returns the stored matrix's translation, Euler rotation
// and scaling composed again, so shear does not come back.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/KitString.h"
#include "foundation/Matrix4d.h"
#include "geometry/FbxDeformer.h"
#include "geometry/WeightedIndexArrays.h"

#include <cstdint>

namespace kit
{

class FbxNode;

class FbxCluster : public ObjectClass<FbxCluster, FbxSubDeformer>
{
public:
    enum LinkMode : int32_t
    {
        kNormalize = 0,
        kAdditive = 1,
        kTotalOne = 2,
    };

    // Only for allocators.
    FbxCluster(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    int32_t TypeCode() const override { return kClusterSubDeformer; }
    KitStringList KindTags() const override;

    // Back to the state after construction: no links, identity matrices, link mode additive.
    void Clear();
    void StoreLinkBlendMode(int32_t mode) { linkMode_ = mode; }
    int32_t LinkBlendMode() const { return linkMode_; }

    // Links the node as a source and keeps its present name; a node linked earlier stays the
    // link node. Null does nothing.
    void AttachLinkNode(FbxNode* node);
    FbxNode* LinkNode() const;
    const KitString& LinkNodeName() const { return linkNodeName_; }
    void StoreLinkNodeName(const char* name) { linkNodeName_ = name; }
    // Makes the node the only source of "SrcModelReference" and keeps its name ("" for null).
    void StoreAssociateNode(FbxNode* node);
    FbxNode* AssociateNode() const;
    const KitString& AssociateNodeName() const { return associateNodeName_; }
    void StoreAssociateNodeName(const char* name) { associateNodeName_ = name; }

    // A negative index is ignored.
    void AppendWeightedIndex(int32_t controlPoint, double weight)
    {
        points_.Append(controlPoint, weight);
    }
    int32_t WeightedIndexCount() const { return points_.Count(); }
    // Null when empty.
    int32_t* IndexValues() { return points_.Indices(); }
    const int32_t* IndexValues() const { return points_.Indices(); }
    double* WeightValues() { return points_.Weights(); }
    const double* WeightValues() const { return points_.Weights(); }
    // Both arrays get exactly count entries (new ones 0); false for a negative count or when
    // memory runs out.
    bool ResizeWeightedIndices(int32_t count) { return points_.Resize(count); }

    void StoreTransform(const AffineMatrix& matrix)
    {
        transform_ = matrix;
        matrixStamp_ = NextMatrixStamp();
    }
    AffineMatrix ReadTransform() const { return Recomposed(transform_); }
    void StoreTransformLink(const AffineMatrix& matrix)
    {
        transformLink_ = matrix;
        matrixStamp_ = NextMatrixStamp();
    }
    AffineMatrix ReadTransformLink() const { return Recomposed(transformLink_); }
    void StoreAssociateTransform(const AffineMatrix& matrix)
    {
        transformAssociate_ = matrix;
        matrixStamp_ = NextMatrixStamp();
    }
    AffineMatrix ReadAssociateTransform() const { return Recomposed(transformAssociate_); }
    void StoreParentTransform(const AffineMatrix& matrix);
    AffineMatrix ReadParentTransform() const { return Recomposed(transformParent_); }
    bool HasParentTransform() const { return parentTransformSet_; }
    // Taken afresh from a process-wide count at construction and whenever a matrix is stored
    // (Clear and CopyFrom included), so that a user can keep what it derives from them while
    // this stays: no other cluster, not even a later one at the same address, shows it again.
    uint64_t MatrixChanges() const { return matrixStamp_; }

    void StoreUserData(const char* id, const char* data);
    const KitString& UserDataId() const { return userDataId_; }
    const KitString& UserDataText() const { return userData_; }
    // The user data when its id equals the given one ignoring case, else "".
    KitString UserDataFor(const char* id) const;

    // "SrcModelReference": an object reference whose source is the associate node.
    PropertyRef srcModelReference;

    // Links, matrices, user data and the weighted indices of the other cluster.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    // The matrix rebuilt from its translation, Euler XYZ rotation and scaling.
    static AffineMatrix Recomposed(const Matrix4d& matrix);
    static uint64_t NextMatrixStamp();

    KitString linkNodeName_;
    KitString associateNodeName_;
    int32_t linkMode_ = kAdditive;
    KitString userDataId_;
    KitString userData_;
    WeightedIndexArrays points_;
    Matrix4d transform_;
    Matrix4d transformLink_;
    Matrix4d transformAssociate_;
    Matrix4d transformParent_;
    bool parentTransformSet_ = false;
    uint64_t matrixStamp_ = NextMatrixStamp();
};

} // namespace kit
