/*
 * Keeps a pose as an ordered list of entries (node, matrix, local flag), an index from each node
 * to its first entry, and source links from the "Nodes" property to the nodes. Work is deferred:
 * RemoveEntriesOfNode leaves hole marks and CopyFrom marks the nodes stale. Settle, called by
 * every reader, closes the holes and re-reads the nodes from the property. For bind poses, each
 * node's BindPoseRange keeps bounds of the matrices that bind poses hold for it, so
 * AppendNodeEntry can often refuse a conflicting matrix without asking the other poses. Static
 * searches list the poses of a document or manager that hold a node, and BindPoseCheck checks that
 * a bind pose holds ancestors and skin links with matching relative matrices.
 */
#include "scene/FbxPose.h"

#include "foundation/KitStatus.h"
#include "foundation/UserNotification.h"
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"
#include "scene/BindPoseRange.h"
#include "scene/ClassProperty.h"
#include "scene/FbxNode.h"

#include <unordered_set>

namespace kit
{

namespace
{

// Installed by InstallGlobalMatrixQuery; while it is null, the check grants no identity exemption.
FbxPose::GlobalMatrixQuery gGlobalMatrixQuery = nullptr;

// Returned by MatrixAt for an index out of range, and used as the reference in the identity test
// of the check.
const Matrix4d kIdentity;

// The node of an entry taken out until the holes close: an address no node has.
const char kHoleMark = 0;
FbxNode* HoleMark()
{
    // The address of a static byte, so it can never equal a real node and stays the same for every
    // pose.
    return reinterpret_cast<FbxNode*>(const_cast<char*>(&kHoleMark));
}

// The bind pose that owns the node's link at the index when it holds the node, with the
// node's entry in it; null otherwise.
const FbxPose* BindPoseHoldingAt(const FbxNode& node, int link, int& entry)
{
    // The link indexes the destinations of the node's root property. Rest poses give entry -1, so
    // only a bind pose holding the node is returned.
    const FbxObject* owner = node.RootProperty().DestinationPropertyAt(link).OwnerObject();
    if (!owner || !owner->RuntimeClassIsA(FbxPose::ClassId))
        return nullptr;
    const auto* pose = static_cast<const FbxPose*>(owner);
    entry = pose->IsBindPose() ? pose->IndexOfNode(&node) : -1;
    return entry >= 0 ? pose : nullptr;
}

} // namespace

void FbxPose::InstallGlobalMatrixQuery(GlobalMatrixQuery query)
{
    gGlobalMatrixQuery = query;
}

void FbxPose::BuildClassProperties(bool firstObject)
{
    ParentClass::BuildClassProperties(firstObject);
    // The property is not written to files; its links to nodes are made by AddEntry and
    // RelinkNodes.
    nodes = BuildClassProperty(RootProperty(),
                               {"Nodes", StandardDataType::Object, ClassDefault::NoObject(),
                                nullptr, PropertyFlags::NotWritten},
                               firstObject);
}

void FbxPose::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // A clone also starts as a rest pose; CopyFrom sets the kind afterwards.
    kind_ = kRestPose;
    nodesStale_ = false;
}

void FbxPose::TearDown(bool recursive)
{
    // With holeCount_ at 0, Settle does no compaction on the cleared list.
    entries_.Clear();
    entryIndex_.clear();
    holeCount_ = 0;
    repeatedNodes_ = false;
    ParentClass::TearDown(recursive);
}

char FbxPose::WritePoseKind(bool isBind)
{
    // Ranges are widened only on the move from rest to bind. Settle runs first so the index holds
    // current nodes and no holes.
    const bool becomesBind = isBind && kind_ != kBindPose;
    kind_ = isBind ? kBindPose : kRestPose;
    if (becomesBind)
    {
        Settle();
        WidenAllRanges();
    }
    return kind_;
}

KitString FbxPose::FileSubTypeName() const
{
    return kind_ == kRestPose ? "RestPose" : "BindPose";
}

void FbxPose::Settle() const
{
    // A copy settles before it marks the nodes stale, and a removal by node settles stale
    // nodes before it makes holes: the two never wait together.
    if (holeCount_ > 0)
        CloseHoles();
    if (nodesStale_)
        RefreshNodes();
}

void FbxPose::CloseHoles() const
{
    // A stable compaction. For example, [A, hole, B, hole] becomes [A, B]: kept ends at 2, and the
    // last 2 slots are removed.
    int kept = 0;
    for (int i = 0; i < entries_.Count(); ++i)
        if (entries_[i].node != HoleMark())
            entries_[kept++] = entries_[i];
    entries_.RemoveRange(kept, entries_.Count() - kept);
    holeCount_ = 0;
    // Positions have moved, so every index value must be recomputed.
    RebuildEntryIndex();
}

void FbxPose::RefreshNodes() const
{
    // Entry i takes the i-th node source of "Nodes", so this depends on the links being in entry
    // order, as RelinkNodes and AddEntry keep them.
    const ObjectFilter filter = ObjectFilter::ForClass(FbxNode::ClassId);
    for (int i = 0; i < entries_.Count(); ++i)
        entries_[i].node = static_cast<FbxNode*>(nodes.SourceObjectOfAt(filter, i));
    nodesStale_ = false;
    RebuildEntryIndex();
    // Entries copied in without a range update widen their nodes' ranges now that their nodes are
    // known.
    WidenAllRanges();
}

void FbxPose::RebuildEntryIndex() const
{
    entryIndex_.clear();
    entryIndex_.reserve(size_t(entries_.Count()));
    repeatedNodes_ = false;
    for (int i = 0; i < entries_.Count(); ++i)
        repeatedNodes_ |= !entryIndex_.emplace(entries_[i].node, i).second;
}

bool FbxPose::AddEntry(const Entry& entry)
{
    if (entries_.Append(entry) < 0)
        return false;
    const int index = entries_.Count() - 1;
    // Only a node's first entry is indexed; a later duplicate still gets its own link.
    const bool first = entryIndex_.emplace(entry.node, index).second;
    repeatedNodes_ |= !first;
    nodes.LinkSourceObject(entry.node, 0);
    if (first && entry.node && IsBindPose())
    {
        // The link just made is the node's last one.
        const PropertyRef& links = entry.node->RootProperty();
        const int last = links.DestinationCount() - 1;
        const bool ours = last >= 0 && links.DestinationPropertyAt(last).OwnerObject() == this;
        // Passing the link lets the range remember which pose set a bound, so Judge can ask that
        // pose later. kNoLink is passed when the last link is not this pose's.
        WidenRange(index, ours ? last : BindPoseRange::kNoLink);
    }
    return true;
}

void FbxPose::WidenRange(int index, int32_t link) const
{
    const Entry& entry = entries_[index];
    // BindPoseRangeOf does not create a range here, so only a node that already has one is
    // widened.
    if (!IsBindPose() || !entry.node)
        return;
    if (BindPoseRange* range = entry.node->BindPoseRangeOf())
        range->Add(entry.matrix, link);
}

void FbxPose::WidenAllRanges() const
{
    if (!IsBindPose())
        return;
    // Iterates the index, so only each node's first entry widens, and without a link.
    for (const auto& [node, index] : entryIndex_)
        WidenRange(index, BindPoseRange::kNoLink);
}

void FbxPose::RelinkNodes()
{
    // Rebuilds the links in entry order, which RefreshNodes relies on.
    nodes.UnlinkAllSourceObjects();
    for (const Entry& entry : entries_)
        if (entry.node)
            nodes.LinkSourceObject(entry.node, 0);
}

int FbxPose::IndexOfNode(const FbxNode* node) const
{
    Settle();
    // The index maps a node to its first entry only.
    const auto found = entryIndex_.find(node);
    return found == entryIndex_.end() ? -1 : found->second;
}

const FbxPose::Entry* FbxPose::EntryAt(int index) const
{
    Settle();
    // The pointer is into entries_ and holds only until the list changes.
    return index >= 0 && index < entries_.Count() ? &entries_[index] : nullptr;
}

FbxNode* FbxPose::NodeAt(int index) const
{
    const Entry* entry = EntryAt(index);
    return entry ? entry->node : nullptr;
}

const Matrix4d& FbxPose::MatrixAt(int index) const
{
    const Entry* entry = EntryAt(index);
    // Out of range gives kIdentity rather than failing.
    return entry ? entry->matrix : kIdentity;
}

bool FbxPose::IsLocalMatrixAt(int index) const
{
    const Entry* entry = EntryAt(index);
    return entry && entry->local;
}

int FbxPose::AppendNodeEntry(FbxNode* node, const Matrix4d& matrix, bool local, bool severalAllowed)
{
    // A node that already has an entry keeps it unchanged, matrix and local flag included. For
    // example, with the node at index 2 holding M, appending M' returns -1 when severalAllowed is
    // false and 2 when it is true.
    if (!node)
        return -1;
    const int existing = IndexOfNode(node);
    if (!severalAllowed)
    {
        // This pose first (either refusal gives -1): a matrix that gets past it is within the
        // bounds this pose's own entry set, which can never confirm a difference.
        if (existing >= 0 && MatrixAt(existing) != matrix)
            return -1;
        if (IsBindPose() && DiffersInOtherBindPoses(node, matrix))
            return -1;
    }
    if (existing >= 0)
        return existing;
    return AddEntry({matrix, local, node}) ? entries_.Count() - 1 : -1;
}

// The poses that hold the node are among the owners of its links, so only those are asked,
// not every pose of the manager; and the node's range answers without asking them at all
// unless the matrix is beyond a bound whose pose no longer confirms it.
bool FbxPose::DiffersInOtherBindPoses(FbxNode* node, const Matrix4d& matrix) const
{
    const FbxObjectManager* manager = OwnerManager();
    // Without a manager no pose can be in one of its documents, so no difference is reported.
    if (!manager)
        return false;
    if (const BindPoseRange* range = node->BindPoseRangeOf())
    {
        // Judge may call back to confirm a bound through the pose at that link; Unsure falls back
        // to a full survey.
        const BindPoseRange::Verdict verdict = range->Judge(
            matrix, [&](int link) { return OtherBindPoseDiffersAt(*node, link, matrix, manager); });
        if (verdict != BindPoseRange::Verdict::Unsure)
            return verdict == BindPoseRange::Verdict::Differs;
    }
    return SurveyBindPoses(node, matrix, manager);
}

bool FbxPose::SurveyBindPoses(FbxNode* node, const Matrix4d& matrix,
                              const FbxObjectManager* manager) const
{
    // The range is cleared and rebuilt from every bind pose linked to the node, this one included.
    BindPoseRange* range = node->BindPoseRangeOf();
    if (range)
        range->Clear();
    bool differs = false;
    for (int link = 0; link < node->RootProperty().DestinationCount(); ++link)
    {
        int entry = -1;
        const FbxPose* pose = BindPoseHoldingAt(*node, link, entry);
        if (!pose)
            continue;
        const Matrix4d& held = pose->MatrixAt(entry);
        const bool counts = pose != this && pose->IsInDocumentOf(manager);
        differs |= counts && held != matrix;
        // Every bind pose holding the node widens the range (one outside a document may join
        // one later); a bound keeps the link of a pose that counts where one holds it. The
        // first holder makes the range: a node that one pose holds needs none.
        if (!range)
            range = node->OwnBindPoseRange();
        if (range)
            range->Add(held, link, counts);
    }
    return differs;
}

bool FbxPose::OtherBindPoseDiffersAt(const FbxNode& node, int link, const Matrix4d& matrix,
                                     const FbxObjectManager* manager) const
{
    // A link index kept in a range may be past the node's current links; such a bound confirms
    // nothing.
    if (link < 0 || link >= node.RootProperty().DestinationCount())
        return false;
    int entry = -1;
    const FbxPose* pose = BindPoseHoldingAt(node, link, entry);
    return pose && pose != this && pose->IsInDocumentOf(manager) && pose->MatrixAt(entry) != matrix;
}

// A member of a document (one of its root property's sources) that the manager tracks.
bool FbxPose::IsInDocumentOf(const FbxObjectManager* manager) const
{
    // Both the static class and the runtime class of the holder's owner must be a document.
    const PropertyRef& links = RootProperty();
    for (int i = 0; i < links.DestinationCount(); ++i)
    {
        const PropertyRef holder = links.DestinationPropertyAt(i);
        const FbxObject* document = holder.IsRoot() ? holder.OwnerObject() : nullptr;
        if (document && document->OwnerManager() == manager &&
            document->ClassOf().IsA(FbxDocument::ClassId) &&
            document->RuntimeClassIsA(FbxDocument::ClassId))
            return true;
    }
    return false;
}

bool FbxPose::ReplaceEntryAt(int index, const Matrix4d& matrix, bool local)
{
    // Only the entry the index points to widens the range. Widening only adds, so bounds from the
    // old matrix stay until a survey clears the range.
    Settle();
    if (index < 0 || index >= entries_.Count())
        return false;
    entries_[index].matrix = matrix;
    entries_[index].local = local;
    const auto first = entryIndex_.find(entries_[index].node);
    if (first != entryIndex_.end() && first->second == index)
        WidenRange(index, BindPoseRange::kNoLink);
    return true;
}

void FbxPose::RemoveEntryAt(int index)
{
    Settle();
    if (index < 0 || index >= entries_.Count())
        return;
    const FbxNode* node = entries_[index].node;
    // Later entries shift down by one, so the index and the links are rebuilt at once.
    entries_.RemoveRange(index, 1);
    RebuildEntryIndex();
    RelinkNodes();
    // A later entry of the node may now be its first.
    const auto first = entryIndex_.find(node);
    if (first != entryIndex_.end())
        WidenRange(first->second, BindPoseRange::kNoLink);
}

void FbxPose::RemoveEntriesOfNode(const FbxNode* node)
{
    // Stale nodes are refreshed before any holes are made, as Settle requires; the holes
    // themselves are left for Settle to close.
    if (nodesStale_)
        RefreshNodes();
    const auto found = entryIndex_.find(node);
    if (found == entryIndex_.end())
        return;
    const int first = found->second;
    // Erasing the node now hides it from IndexOfNode. Holes keep every other entry's position, so
    // the rest of the index stays valid until Settle.
    entryIndex_.erase(found);
    // Only a re-read after a copy gives a node a later entry.
    const int last = repeatedNodes_ ? entries_.Count() - 1 : first;
    for (int i = first; i <= last; ++i)
    {
        if (entries_[i].node != node)
            continue;
        entries_[i].node = HoleMark();
        ++holeCount_;
    }
    // Removes every link to the node; the loop also stops if an unlink fails.
    while (nodes.HasSourceObject(node) && nodes.UnlinkSourceObject(node))
    {
    }
}

FbxObject* FbxPose::CopyFrom(const FbxObject& other)
{
    // Copying from itself or from another class changes nothing.
    if (&other == this || !IsSameClass(&other))
        return this;
    const auto& pose = static_cast<const FbxPose&>(other);
    ParentClass::CopyFrom(other);
    const bool becomesBind = pose.kind_ == kBindPose && kind_ != kBindPose;
    kind_ = pose.kind_ == kBindPose ? kBindPose : kRestPose;
    // Both poses are settled, so their entries are compact and indexed before the merge.
    pose.Settle();
    Settle();
    if (becomesBind)
        WidenAllRanges();
    // Only nodes this pose lacks are added, so a shared node keeps this pose's matrix. For
    // example, {A, B} merged with {B, C} gives {A, B, C}, with B's matrix taken from this pose.
    for (const Entry& entry : pose.entries_)
        if (entry.node && IndexOfNode(entry.node) < 0)
            AddEntry(entry);
    // The next reader re-reads every entry's node from "Nodes".
    nodesStale_ = true;
    return this;
}

// --- Searches ---

bool FbxPose::FindPoses(const FbxDocument* scene, const FbxNode* node, char kind, PoseList& poses,
                        IndexList& indices)
{
    // The lists are appended to, never cleared. A kind of 0 matches any pose, and each match adds
    // the pose and the node's first index.
    if (!scene || !node)
        return false;
    bool found = false;
    const ObjectFilter filter = ObjectFilter::ForClass(FbxPose::ClassId);
    const int count = scene->RootProperty().SourceObjectCountOf(filter);
    for (int i = 0; i < count; ++i)
    {
        auto* pose = static_cast<FbxPose*>(scene->RootProperty().SourceObjectOfAt(filter, i));
        if (!pose || (kind && pose->kind_ != kind))
            continue;
        const int index = pose->IndexOfNode(node);
        if (index < 0)
            continue;
        poses.Append(pose);
        indices.Append(index);
        found = true;
    }
    return found;
}

bool FbxPose::FindPosesInManager(FbxObjectManager* manager, const FbxNode* node, char kind,
                                 PoseList& poses, IndexList& indices)
{
    if (!manager || !node)
        return false;
    bool found = false;
    // True when any document of the manager gave a match.
    for (int i = 0; i < manager->DocumentCount(); ++i)
    {
        FbxObject* document = manager->DocumentAt(i);
        if (document && document->RuntimeClassIsA(FbxDocument::ClassId))
            found |= FindPoses(static_cast<FbxDocument*>(document), node, kind, poses, indices);
    }
    return found;
}

bool FbxPose::FindPosesWithNode(FbxObjectManager* manager, const FbxNode* node, PoseList& poses,
                                IndexList& indices)
{
    return FindPosesInManager(manager, node, 0, poses, indices);
}

bool FbxPose::FindPosesWithNodeInScene(const FbxDocument* scene, const FbxNode* node,
                                       PoseList& poses, IndexList& indices)
{
    return FindPoses(scene, node, 0, poses, indices);
}

bool FbxPose::FindBindPosesWithNode(FbxObjectManager* manager, const FbxNode* node, PoseList& poses,
                                    IndexList& indices)
{
    return FindPosesInManager(manager, node, kBindPose, poses, indices);
}

bool FbxPose::FindBindPosesWithNodeInScene(const FbxDocument* scene, const FbxNode* node,
                                           PoseList& poses, IndexList& indices)
{
    return FindPoses(scene, node, kBindPose, poses, indices);
}

bool FbxPose::FindRestPosesWithNode(FbxObjectManager* manager, const FbxNode* node, PoseList& poses,
                                    IndexList& indices)
{
    return FindPosesInManager(manager, node, kRestPose, poses, indices);
}

bool FbxPose::FindRestPosesWithNodeInScene(const FbxDocument* scene, const FbxNode* node,
                                           PoseList& poses, IndexList& indices)
{
    return FindPoses(scene, node, kRestPose, poses, indices);
}

// --- The bind-pose check ---

// One run of the check. Every node is marked visited once, and an ancestor walk stops at the
// first visited node (its ancestors were walked then), so the check is linear in the nodes and
// ends on parent links that loop.
class FbxPose::BindPoseCheck
{
public:
    // The lists in CheckLists may be null; a null list makes the first failure of its kind end the
    // check.
    BindPoseCheck(const FbxPose& pose, FbxNode* root, const CheckLists& lists, KitStatus* status,
                  double tolerance)
        : pose_(pose), root_(root), lists_(lists), status_(status), tolerance_(tolerance)
    {
    }

    // First walks the ancestors of each entry's node, then checks every skin link the lister gives
    // for each node. It returns false at a failure with no list, and otherwise returns valid_.
    bool Run(SkinLinkLister skinLinks)
    {
        const KitArray<Entry>& entries = pose_.entries_;
        for (const Entry& entry : entries)
            if (entry.node && visited_.insert(entry.node).second &&
                !WalkAncestors(entry.node, kMissingParents, lists_.missingAncestors, true))
                return false;
        KitArray<PoseSkinLink> links;
        for (const Entry& entry : entries)
        {
            if (!entry.node)
                continue;
            links.Clear();
            skinLinks(*entry.node, links);
            for (const PoseSkinLink& link : links)
                if (link.link && !CheckLink(entry, link))
                    return false;
        }
        return valid_;
    }

private:
    static constexpr const char* kMissingParents =
        "Not all the parents are stored in this BindPose";
    static constexpr const char* kMissingLinks =
        "Not all the deformers are stored in this BindPose";
    static constexpr const char* kMissingLinkParents =
        "Not all the deformers parents are stored in this BindPose";
    static constexpr const char* kWrongMatrix = "The relative matrices do not match";

    // Records a failure; false when the check ends here (no list to collect into).
    bool Fail(const char* message, NodeList* list, FbxNode* node)
    {
        // Each failure overwrites the status message, so the last one stands.
        if (status_)
            status_->SetFormatted(KitStatus::UnknownError, "%s", message);
        valid_ = false;
        if (!list)
            return false;
        list->Append(node);
        return true;
    }

    // The case of an ancestor right below a root that carries no geometry or skeleton: it may
    // stay out of the pose when its global matrix is the identity.
    bool IsIdentityBelowPlainRoot(FbxNode* ancestor) const
    {
        // Only a direct child of root_ can be exempted, and only when a global-matrix query is
        // installed.
        if (ancestor->ParentNode() != root_ || !gGlobalMatrixQuery)
            return false;
        const FbxNodeAttribute* attribute = root_->DefaultNodeAttribute();
        if (attribute && (IsGeometryKind(attribute->AttributeKind()) ||
                          attribute->AttributeKind() == kSkeletonAttribute))
            return false;
        Matrix4d global;
        // A comparison result of 0 means the matrices agree within the tolerance.
        return gGlobalMatrixQuery(ancestor, global) &&
               global.CompareWithin(kIdentity, tolerance_) == 0;
    }

    // Up to the root argument; the top node of the tree (a scene's root node) is never asked
    // for.
    bool WalkAncestors(FbxNode* node, const char* message, NodeList* list, bool belowPlainRoot)
    {
        // Stops at root_, at a missing parent, or before the node that has no parent.
        for (FbxNode* ancestor = node->ParentNode();
             ancestor && ancestor != root_ && ancestor->ParentNode();
             ancestor = ancestor->ParentNode())
        {
            // An ancestor already visited had its own ancestors walked then.
            if (!visited_.insert(ancestor).second)
                return true;
            // An ancestor held by the pose, or exempted, passes, and the walk goes on upward.
            if (pose_.entryIndex_.count(ancestor) ||
                (belowPlainRoot && IsIdentityBelowPlainRoot(ancestor)))
                continue;
            if (!Fail(message, list, ancestor))
                return false;
        }
        return true;
    }

    bool CheckLink(const Entry& entry, const PoseSkinLink& link)
    {
        const auto found = pose_.entryIndex_.find(link.link);
        // missingLinks_ reports each missing link once, even when several nodes use it.
        if (found == pose_.entryIndex_.end() && missingLinks_.insert(link.link).second &&
            !Fail(kMissingLinks, lists_.missingLinks, link.link))
            return false;
        // A link's ancestors get no identity exemption.
        if (visited_.insert(link.link).second &&
            !WalkAncestors(link.link, kMissingLinkParents, lists_.missingLinkAncestors, false))
            return false;
        // A link the pose lacks has no matrix to compare.
        if (found == pose_.entryIndex_.end())
            return true;
        const AffineMatrix linkPose(pose_.entries_[found->second].matrix.Data());
        const AffineMatrix nodePose(entry.matrix.Data());
        // The node's matrix in the link's space as the pose holds them, compared with the same
        // relation taken from the cluster's transforms; a mismatch is recorded against the entry's
        // node.
        const Matrix4d inPose = linkPose.Inverted() * nodePose;
        const Matrix4d inCluster = link.transformLink.Inverted() * link.transform;
        if (inPose.CompareWithin(inCluster, tolerance_) != 0)
            return Fail(kWrongMatrix, lists_.wrongMatrices, entry.node);
        return true;
    }

    using NodeSet = std::unordered_set<const FbxNode*, std::hash<const FbxNode*>,
                                       std::equal_to<const FbxNode*>, KitAllocator<const FbxNode*>>;

    const FbxPose& pose_;
    FbxNode* root_;
    const CheckLists& lists_;
    KitStatus* status_;
    double tolerance_;
    NodeSet visited_;
    NodeSet missingLinks_;
    bool valid_ = true;
};

bool FbxPose::RunBindPoseCheck(FbxNode* root, const CheckLists& lists, KitStatus* status,
                               double tolerance, SkinLinkLister skinLinks)
{
    // The status is reset first, so it ends up holding only this run's failures.
    if (status)
        status->Reset();
    if (!IsBindPose())
    {
        if (status)
            status->SetFormatted(KitStatus::UnknownError, "Invalid bind pose object");
        return false;
    }
    if (!root)
    {
        if (status)
            status->SetFixed(KitStatus::InvalidParameter);
        return false;
    }
    // The check reads entries_ and entryIndex_ directly, so they must be settled first.
    Settle();
    return BindPoseCheck(*this, root, lists, status, tolerance).Run(skinLinks);
}

bool FbxPose::RunNotifiedBindPoseCheck(FbxNode* root, UserNotification* notification,
                                       double tolerance, KitStatus* status,
                                       SkinLinkLister skinLinks)
{
    // Without a notification there are no lists, so the first failure ends the check.
    if (!notification)
        return RunBindPoseCheck(root, {}, status, tolerance, skinLinks);
    KitStatus ownStatus;
    KitStatus& result = status ? *status : ownStatus;
    NodeList missingAncestors, missingLinks, missingLinkAncestors, wrongMatrices;
    const bool valid = RunBindPoseCheck(
        root, {&missingAncestors, &missingLinks, &missingLinkAncestors, &wrongMatrices}, &result,
        tolerance, skinLinks);
    // Detail 0 names this pose when it is not a bind pose, and detail 1 reports a null root.
    if (result.Code() == KitStatus::UnknownError && result.Message() == "Invalid bind pose object")
        notification->AppendDetail(0, ReadName());
    if (result.Code() == KitStatus::InvalidParameter)
        notification->AppendDetail(1, "");
    // Details 2, 3 and 4 list the missing ancestors, the missing links and the links' missing
    // ancestors.
    const struct
    {
        int entry;
        const NodeList& nodes;
    } groups[] = {{2, missingAncestors}, {3, missingLinks}, {4, missingLinkAncestors}};
    for (const auto& group : groups)
        for (const FbxNode* node : group.nodes)
            notification->AppendDetail(group.entry, node->ReadName());
    return valid;
}

} // namespace kit
