// A pose: one 4x4 matrix per node, for a set of nodes at one moment. A bind pose ('b') holds
// the matrices the nodes had when a mesh was bound to its skeleton, a rest pose ('r', the kind
// after construction) a rest position. Readers make poses from "Pose" records ("BindPose",
// "RestPose"); the scene's conversions rewrite their matrices; skin deformation may take a
// node's global matrix from the bind pose.
//
// The class property "Nodes" (an object reference, never written to files) has the entries'
// nodes as its sources, one per entry in entry order. An entry caches its node; after a copy
// the cache is re-read from "Nodes" before the next use.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/KitArray.h"
#include "foundation/KitMemory.h"
#include "foundation/Matrix4d.h"
#include "objects/ObjectClass.h"

#include <unordered_map>

namespace kit
{

class FbxNode;
class FbxDocument;
class FbxSkin;
class KitStatus;
class UserNotification;

// One cluster link of a skin as the bind-pose check reads it.
struct PoseSkinLink
{
    FbxNode* link;
    AffineMatrix transform;
    AffineMatrix transformLink;
};

class FbxPose : public ObjectClass<FbxPose, FbxObject>
{
public:
    static constexpr char kBindPose = 'b';
    static constexpr char kRestPose = 'r';

    struct Entry
    {
        Matrix4d matrix;
        bool local;
        FbxNode* node;
    };
    using NodeList = KitArray<FbxNode*>;
    using PoseList = KitArray<FbxPose*>;
    using IndexList = KitArray<int>;
    // Appends the cluster links of the skins that deform the node's geometry.
    using SkinLinkLister = void (*)(const FbxNode& node, KitArray<PoseSkinLink>& links);
    // The node's global matrix in its static state; false when it cannot be evaluated.
    using GlobalMatrixQuery = bool (*)(FbxNode* node, Matrix4d& global);

    // Only for allocators.
    FbxPose(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // The layer that evaluates transforms installs the query the bind-pose check uses for an
    // ancestor right below the root; null uninstalls it.
    static void InstallGlobalMatrixQuery(GlobalMatrixQuery query);

    // 'b' when isBind, else 'r'; returns the kind.
    char WritePoseKind(bool isBind);
    char PoseKind() const { return kind_; }
    bool IsBindPose() const { return kind_ == kBindPose; }
    // "RestPose" or "BindPose".
    KitString FileSubTypeName() const override;

    // The node's entry index: an existing entry of the node keeps its matrix. With
    // severalAllowed false a matrix differing (beyond 1e-6) from the node's entry here or, for a
    // bind pose, in another bind pose of a document gives -1; a null node gives -1.
    int AppendNodeEntry(FbxNode* node, const Matrix4d& matrix, bool local, bool severalAllowed);
    // The entry keeps its place and node and takes the matrix and local flag; false outside
    // the entries. Conversions rewrite matrices with it.
    bool ReplaceEntryAt(int index, const Matrix4d& matrix, bool local);
    // Later entries move down; "Nodes" follows. Nothing outside the entries.
    void RemoveEntryAt(int index);
    // Takes out every entry of the node, as RemoveEntryAt would one by one, at a cost that
    // does not grow with the pose: a node that goes leaves its poses so.
    void RemoveEntriesOfNode(const FbxNode* node);
    int EntryCount() const { return entries_.Count() - holeCount_; }
    // Null, identity and false outside the entries.
    FbxNode* NodeAt(int index) const;
    const Matrix4d& MatrixAt(int index) const;
    bool IsLocalMatrixAt(int index) const;
    const Entry* EntryAt(int index) const;
    // The first entry of the node, -1 when none.
    int IndexOfNode(const FbxNode* node) const;

    // Every pose holding the node in every document of the manager (or in one document: a
    // scene), with the node's entry index in it; true when any was found. A document's poses
    // are its FbxPose members.
    static bool FindPosesWithNode(FbxObjectManager* manager, const FbxNode* node, PoseList& poses,
                                  IndexList& indices);
    static bool FindPosesWithNodeInScene(const FbxDocument* scene, const FbxNode* node,
                                         PoseList& poses, IndexList& indices);
    static bool FindBindPosesWithNode(FbxObjectManager* manager, const FbxNode* node,
                                      PoseList& poses, IndexList& indices);
    static bool FindBindPosesWithNodeInScene(const FbxDocument* scene, const FbxNode* node,
                                             PoseList& poses, IndexList& indices);
    static bool FindRestPosesWithNode(FbxObjectManager* manager, const FbxNode* node,
                                      PoseList& poses, IndexList& indices);
    static bool FindRestPosesWithNodeInScene(const FbxDocument* scene, const FbxNode* node,
                                             PoseList& poses, IndexList& indices);

    // The bind-pose check: every ancestor of the pose's nodes (up to the root argument or the
    // top node of the tree, a scene's root node) and every link node of their skins, with its
    // ancestors, is in the pose, and each link's matrix relative to its skinned node's matches the
    // cluster's within the tolerance. Failures go to the status (code 1 with the message, code 3
    // for a null root) and, when the lists are given, every offending node once into its list
    // (wrong matrices once per entry) while the check goes on. Skins live in the geometry layer:
    // instantiate these where FbxSkin is declared.
    template <class Skin = FbxSkin>
    bool IsValidBindPose(FbxNode* root, NodeList* missingAncestors, NodeList* missingLinks,
                         NodeList* missingLinkAncestors, NodeList* wrongMatrices, KitStatus* status,
                         double tolerance)
    {
        return RunBindPoseCheck(
            root, {missingAncestors, missingLinks, missingLinkAncestors, wrongMatrices}, status,
            tolerance, &Skin::AppendSkinLinks);
    }
    template <class Skin = FbxSkin>
    bool CheckBindPose(FbxNode* root, double tolerance, KitStatus* status)
    {
        return IsValidBindPose<Skin>(root, nullptr, nullptr, nullptr, nullptr, status, tolerance);
    }
    template <class Skin = FbxSkin>
    bool CheckBindPoseWithLists(FbxNode* root, NodeList& missingAncestors, NodeList& missingLinks,
                                NodeList& missingLinkAncestors, NodeList& wrongMatrices,
                                double tolerance, KitStatus* status)
    {
        return IsValidBindPose<Skin>(root, &missingAncestors, &missingLinks, &missingLinkAncestors,
                                     &wrongMatrices, status, tolerance);
    }
    // With a notification log, the failures become details of its bind-pose entries (0 not a
    // bind pose, 1 no root, 2 missing ancestors, 3 missing links, 4 missing link ancestors).
    template <class Skin = FbxSkin>
    bool CheckBindPoseNotify(FbxNode* root, UserNotification* notification, double tolerance,
                             KitStatus* status)
    {
        return RunNotifiedBindPoseCheck(root, notification, tolerance, status,
                                        &Skin::AppendSkinLinks);
    }

    // "Nodes": the entries' nodes.
    PropertyRef nodes;

    // Outside a clone copy too: the kind and an entry for each of the other's nodes this pose
    // lacks.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    struct CheckLists
    {
        NodeList* missingAncestors;
        NodeList* missingLinks;
        NodeList* missingLinkAncestors;
        NodeList* wrongMatrices;
    };
    class BindPoseCheck;
    friend class BindPoseCheck;

    bool RunBindPoseCheck(FbxNode* root, const CheckLists& lists, KitStatus* status,
                          double tolerance, SkinLinkLister skinLinks);
    bool RunNotifiedBindPoseCheck(FbxNode* root, UserNotification* notification, double tolerance,
                                  KitStatus* status, SkinLinkLister skinLinks);
    using EntryIndex = std::unordered_map<const FbxNode*, int, std::hash<const FbxNode*>,
                                          std::equal_to<const FbxNode*>,
                                          KitAllocator<std::pair<const FbxNode* const, int>>>;

    // Closes the holes that removed nodes left and re-reads each entry's node from "Nodes"
    // when a copy left them stale; every access by entry index comes after it.
    void Settle() const;
    void RefreshNodes() const;
    void CloseHoles() const;
    // Indexes every entry's node by its first entry again.
    void RebuildEntryIndex() const;
    // Appends the entry, indexes it and links its node to "Nodes"; false when it cannot grow.
    // The pose must be settled.
    bool AddEntry(const Entry& entry);
    // Whether another bind pose in a document of this pose's manager holds the node with
    // another matrix (beyond 1e-6). The node's range answers it when it can.
    bool DiffersInOtherBindPoses(FbxNode* node, const Matrix4d& matrix) const;
    // The same answer from a visit of every pose that holds the node, which draws the node's
    // range again from what they hold.
    bool SurveyBindPoses(FbxNode* node, const Matrix4d& matrix,
                         const FbxObjectManager* manager) const;
    // Whether the pose at the node's link counts in that answer and holds another matrix.
    bool OtherBindPoseDiffersAt(const FbxNode& node, int link, const Matrix4d& matrix,
                                const FbxObjectManager* manager) const;
    // A bind pose's first entry of a node widens the node's range (when it has one), so that
    // the range covers every matrix a bind pose holds for the node.
    void WidenRange(int index, int32_t link) const;
    void WidenAllRanges() const;
    bool IsInDocumentOf(const FbxObjectManager* manager) const;
    // Links the entries' nodes to "Nodes" again, in entry order.
    void RelinkNodes();
    static bool FindPoses(const FbxDocument* scene, const FbxNode* node, char kind, PoseList& poses,
                          IndexList& indices);
    static bool FindPosesInManager(FbxObjectManager* manager, const FbxNode* node, char kind,
                                   PoseList& poses, IndexList& indices);

    char kind_ = kRestPose;
    mutable KitArray<Entry> entries_;
    // Each entry's node (null included) to its first entry, kept with the entries so that
    // appending and finding a node cost O(1) whatever the pose's size. Between a removal of a
    // node's entries and the next access by index, entries_ holds holes (their node is
    // HoleMark()) that the index does not name, and entries keep their slots.
    mutable EntryIndex entryIndex_;
    mutable int holeCount_ = 0;
    // Some node has more than one entry (a copy's re-read can make that).
    mutable bool repeatedNodes_ = false;
    mutable bool nodesStale_ = false;
};

} // namespace kit
