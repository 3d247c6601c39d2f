/*
 * Implements a skin cluster's state. Its link node is the cluster's first FbxNode source, and its
 * associate node is the first source of "SrcModelReference". Each is mirrored by a stored name.
 * Every matrix store, Clear and CopyFrom takes a new stamp from one process-wide counter, so
 * MatrixChanges lets a user tell whether its derived data is out of date. InitProperties ends in
 * Clear, so a fresh cluster starts unlinked with identity matrices.
 */
#include "geometry/FbxCluster.h"

#include "geometry/ObjectLinks.h"
#include "scene/ClassProperty.h"
#include "scene/FbxNode.h"

#include <atomic>

namespace kit
{

uint64_t FbxCluster::NextMatrixStamp()
{
    // Shared by all clusters, so that a cluster made where a dropped one lay never shows the
    // dropped one's stamp to a user still holding it.
    static std::atomic<uint64_t> lastStamp{0};
    // fetch_add returns the old value, so the first stamp handed out is 1 and 0 is never one.
    return lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

void FbxCluster::BuildClassProperties(bool firstObject)
{
    ParentClass::BuildClassProperties(firstObject);
    srcModelReference = BuildClassProperty(
        RootProperty(), {"SrcModelReference", StandardDataType::Object, ClassDefault::NoObject()},
        firstObject);
}

void FbxCluster::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // Clear also takes a fresh matrix stamp and unlinks any sources already present.
    Clear();
}

KitStringList FbxCluster::KindTags() const
{
    KitStringList tags;
    tags.Append("SubDeformer");
    return tags;
}

void FbxCluster::Clear()
{
    userDataId_ = "";
    userData_ = "";
    linkMode_ = kAdditive;
    transform_ = transformLink_ = transformAssociate_ = transformParent_ = Matrix4d();
    parentTransformSet_ = false;
    matrixStamp_ = NextMatrixStamp();
    points_.Clear();
    linkNodeName_ = "";
    associateNodeName_ = "";
    // Only the first FbxNode source, which is the one LinkNode reports, is unlinked here.
    if (FbxNode* link = LinkNode())
        RootProperty().UnlinkSourceObject(link);
    srcModelReference.UnlinkAllSourceObjects();
}

void FbxCluster::AttachLinkNode(FbxNode* node)
{
    if (!node)
        return;
    RootProperty().LinkSourceObject(node, 0);
    // The name is read once, so a later rename of the node is not seen in LinkNodeName.
    linkNodeName_ = node->ReadName();
}

FbxNode* FbxCluster::LinkNode() const
{
    return SourceOfAt<FbxNode>(*this, 0);
}

void FbxCluster::StoreAssociateNode(FbxNode* node)
{
    // If the property refuses the change, the links stay as they were, but the stored name below
    // is still replaced.
    if (srcModelReference.NotifyBeforeSet())
    {
        srcModelReference.UnlinkAllSourceObjects();
        if (node && srcModelReference.LinkSourceObject(node, 0))
        {
            srcModelReference.ForceValueInheritState(0);
            srcModelReference.NotifyValueSet();
        }
    }
    associateNodeName_ = node ? node->ReadName() : "";
}

FbxNode* FbxCluster::AssociateNode() const
{
    srcModelReference.NotifyBeforeGet();
    FbxObject* source = srcModelReference.SourceObjectAt(0);
    // Null when there is no source or the first source is not a node.
    return source && source->RuntimeClassIsA(FbxNode::ClassId) ? static_cast<FbxNode*>(source)
                                                               : nullptr;
}

void FbxCluster::StoreParentTransform(const AffineMatrix& matrix)
{
    transformParent_ = matrix;
    parentTransformSet_ = true;
    matrixStamp_ = NextMatrixStamp();
}

void FbxCluster::StoreUserData(const char* id, const char* data)
{
    userDataId_ = id;
    userData_ = data;
}

KitString FbxCluster::UserDataFor(const char* id) const
{
    // For example, with id "Tag" stored, UserDataFor("TAG") returns the data and
    // UserDataFor("Other") returns "".
    return userDataId_.CollateNoCase(id) == 0 ? userData_ : KitString();
}

AffineMatrix FbxCluster::Recomposed(const Matrix4d& matrix)
{
    const AffineMatrix stored(matrix.Data());
    return AffineMatrix(stored.Translation(), stored.EulerRotation(), stored.Scaling());
}

FbxObject* FbxCluster::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& cluster = static_cast<const FbxCluster&>(other);
    // Clearing first drops this cluster's own links and points before the other's are copied in.
    Clear();
    ParentClass::CopyFrom(other);
    if (FbxNode* link = cluster.LinkNode())
    {
        RootProperty().LinkSourceObject(link, 0);
        linkNodeName_ = link->ReadName();
    }
    StoreAssociateNode(cluster.AssociateNode());
    userDataId_ = cluster.userDataId_;
    userData_ = cluster.userData_;
    linkMode_ = cluster.linkMode_;
    transform_ = cluster.transform_;
    transformLink_ = cluster.transformLink_;
    transformAssociate_ = cluster.transformAssociate_;
    transformParent_ = cluster.transformParent_;
    parentTransformSet_ = cluster.parentTransformSet_;
    // A new stamp rather than the other's, so two clusters never share one.
    matrixStamp_ = NextMatrixStamp();
    points_ = cluster.points_;
    return this;
}

} // namespace kit
