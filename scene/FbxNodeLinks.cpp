// The links of a node: parent and children, node attributes with the default-attribute rule,
// look-at and up-vector targets.
#include "scene/FbxNode.h"

#include "objects/ConnectionHolder.h"
#include "objects/ObjectFilter.h"
#include "scene/NodeTreeWalk.h"

namespace kit
{

namespace
{

// The parent and the children of a node whose end has up to this many links on that side are
// found by scanning them: the filtered look-up would make its filter and then scan the same
// links, and it keeps a view only of busier ends.
constexpr int kScannedLinks = 8;

ObjectFilter NodeFilter()
{
    return ObjectFilter::ForClass(FbxNode::ClassId);
}

ObjectFilter AttributeFilter()
{
    return ObjectFilter::ForClass(FbxNodeAttribute::ClassId);
}

bool IsA(const FbxObject* object, ClassRef classRef)
{
    return object && object->ClassOf().IsA(classRef);
}

} // namespace

// --- Hierarchy ---

FbxNode* FbxNode::ParentNode() const
{
    // An end with more than kScannedLinks destinations goes through the filtered look-up; a
    // smaller end, or a null one, is scanned directly, and a root with no node among its
    // destinations yields null.
    const ConnectionEnd* end = RootProperty().End();
    if (end && end->DestinationCount() > kScannedLinks)
        return static_cast<FbxNode*>(RootProperty().DestinationObjectOfAt(NodeFilter(), 0));
    return FirstDestinationNode(end);
}

int FbxNode::CountChildren(bool recursive) const
{
    if (!recursive)
        return RootProperty().SourceObjectCountOf(NodeFilter());
    int count = -1; // the walk meets this node too
    // The walk visits this node and each node below it once, so a node with two children, one of
    // which has a child of its own, makes four visits and returns 3.
    WalkNodeTree(this,
                 [&count](const FbxNode*, int)
                 {
                     ++count;
                     return true;
                 });
    return count;
}

FbxNode* FbxNode::ChildAt(int index) const
{
    const ConnectionEnd* end = RootProperty().End();
    const int count = end ? end->SourceCount() : 0;
    // With no end the count is 0 and the loop below returns null.
    if (count > kScannedLinks)
        return static_cast<FbxNode*>(RootProperty().SourceObjectOfAt(NodeFilter(), index));
    // Non-node sources such as attributes are skipped without using up the index: for sources
    // attribute, A, B and index 1, A lowers the index to 0 and B is returned; a negative index
    // never reaches 0, so it yields null.
    for (int i = 0; i < count; ++i)
        if (FbxNode* child = OfLinkEnd(end->SourceAt(i)); child && index-- == 0)
            return child;
    return nullptr;
}

FbxNode* FbxNode::OfLinkEnd(const ConnectionEnd* end)
{
    FbxObject* object = ObjectOfEnd(end);
    // RuntimeClassIsA lets objects of classes derived from the node class through as nodes.
    return object && object->RuntimeClassIsA(ClassId) ? static_cast<FbxNode*>(object) : nullptr;
}

FbxNode* FbxNode::FirstDestinationNode(const ConnectionEnd* end)
{
    // Every destination is tried in order, so a node linked after other destination objects is
    // still found.
    for (int i = 0, count = end ? end->DestinationCount() : 0; i < count; ++i)
        if (FbxNode* node = OfLinkEnd(end->DestinationAt(i)))
            return node;
    return nullptr;
}

FbxNode* FbxNode::FindChildByName(const char* name, bool recursive, bool initialName) const
{
    auto matches = [name, initialName](const FbxNode* node)
    { return initialName ? node->OriginalName() == name : node->NameCopy() == name; };
    if (!recursive)
    {
        const int count = CountChildren();
        for (int i = 0; i < count; ++i)
            if (FbxNode* child = ChildAt(i); child && matches(child))
                return child;
        return nullptr;
    }
    // The walk stops at the first node for which the callback is false and hands that node back;
    // depth 0 is this node, which is never tested, so a node whose own name matches does not find
    // itself.
    const FbxNode* found = WalkNodeTree(this, [&](const FbxNode* node, int depth)
                                        { return depth == 0 || !matches(node); });
    return const_cast<FbxNode*>(found);
}

bool FbxNode::AttachChild(FbxNode* child)
{
    if (!child)
        return false;
    // Unlinking from the former parent first keeps the child under a single parent; a child
    // already under this node is unlinked and linked again too, which AttachReadChild avoids.
    if (FbxNode* parent = child->ParentNode())
        parent->RootProperty().UnlinkSourceObject(child);
    return RootProperty().LinkSourceObject(child, 0);
}

bool FbxNode::AttachReadChild(FbxNode* child)
{
    // A node is never its own child: such a record moves nothing.
    if (!child || child == this)
        return false;
    // A child already here answers true without being relinked.
    return child->ParentNode() == this || AttachChild(child);
}

FbxNode* FbxNode::DetachChild(FbxNode* child)
{
    if (child)
        RootProperty().UnlinkSourceObject(child);
    return child;
}

// --- Node attributes ---

int FbxNode::CountNodeAttributes() const
{
    return RootProperty().SourceObjectCountOf(AttributeFilter());
}

FbxNodeAttribute* FbxNode::NodeAttributeAt(int index) const
{
    return static_cast<FbxNodeAttribute*>(
        RootProperty().SourceObjectOfAt(AttributeFilter(), index));
}

int FbxNode::DefaultAttributeIndexOf() const
{
    return defaultAttributeIndex.ValueAsInteger();
}

bool FbxNode::WriteDefaultAttributeIndex(int index, KitStatus* status)
{
    // Resetting first means a reused status reports no earlier code on success.
    if (status)
        status->Reset();
    // With no attributes every index fails, 0 included.
    if (index < 0 || index >= CountNodeAttributes())
    {
        if (status)
            status->SetFixed(KitStatus::IndexOutOfRange);
        return false;
    }
    defaultAttributeIndex.AssignAsInteger(index);
    return true;
}

void FbxNode::WriteDefaultIndexIfValid(int index)
{
    // An index outside the attributes is dropped silently and the property keeps its old value,
    // which DisconnectNodeAttributeAt relies on when current - 1 is -1.
    if (index >= 0 && index < CountNodeAttributes())
        defaultAttributeIndex.AssignAsInteger(index);
}

FbxNodeAttribute* FbxNode::DefaultNodeAttribute() const
{
    return NodeAttributeAt(DefaultAttributeIndexOf());
}

int FbxNode::LastIndexOfAttribute(const FbxNodeAttribute* attribute) const
{
    // Searching from the end gives the last index, should the attribute be linked more than once.
    for (int i = CountNodeAttributes() - 1; i >= 0; --i)
        if (NodeAttributeAt(i) == attribute)
            return i;
    return -1;
}

int FbxNode::IndexOfNodeAttribute(const FbxNodeAttribute* attribute, KitStatus* status) const
{
    if (status)
        status->Reset();
    if (!attribute)
    {
        if (status)
            status->SetFixed(KitStatus::InvalidParameter);
        return -1;
    }
    const int index = LastIndexOfAttribute(attribute);
    // The index is -1 whether or not a status receives the code.
    if (index < 0 && status)
        status->SetFormatted(KitStatus::UnknownError, "Cannot find node attribute");
    return index;
}

bool FbxNode::ConnectNodeAttribute(FbxNodeAttribute* attribute, KitStatus* status)
{
    // These early refusals leave the status untouched; it is reset only when the default index is
    // written below.
    if (!attribute || LastIndexOfAttribute(attribute) >= 0)
        return false;
    const bool linked = RootProperty().LinkSourceObject(attribute, 0);
    // Only a node with no default (a negative index) takes index 0, so later attributes leave the
    // default where it is.
    if (linked && DefaultAttributeIndexOf() < 0)
        WriteDefaultAttributeIndex(0, status);
    return linked;
}

FbxNodeAttribute* FbxNode::DisconnectNodeAttribute(FbxNodeAttribute* attribute)
{
    const int index = attribute ? LastIndexOfAttribute(attribute) : -1;
    return index < 0 ? nullptr : DisconnectNodeAttributeAt(index);
}

FbxNodeAttribute* FbxNode::DisconnectNodeAttributeAt(int index)
{
    FbxNodeAttribute* attribute = NodeAttributeAt(index);
    if (!attribute)
        return nullptr;
    RootProperty().UnlinkSourceObject(attribute);
    // Removing an attribute at or in front of the default moves the default down one place,
    // so that it stays on the same attribute (or on the one in front, for the default itself).
    const int current = DefaultAttributeIndexOf();
    // With attributes A, B, C and default 2: removing index 0 writes 1, still C; removing index 2
    // writes 1, now B; removing index 2 with default 1 changes nothing. With default 0, removing
    // index 0 asks for -1, which is refused, so index 0 now names the next attribute.
    if (index <= current)
        WriteDefaultIndexIfValid(current - 1);
    return attribute;
}

FbxNodeAttribute* FbxNode::ReplaceNodeAttribute(FbxNodeAttribute* attribute)
{
    if (attribute)
    {
        const int index = LastIndexOfAttribute(attribute);
        if (index >= 0)
        {
            WriteDefaultIndexIfValid(index);
            return nullptr;
        }
    }
    FbxNodeAttribute* formerDefault = nullptr;
    // Going from the last index down keeps the indices not yet visited unchanged as each attribute
    // is unlinked, and the default index is not rewritten inside the loop, so each comparison is
    // against the original default.
    for (int i = CountNodeAttributes() - 1; i >= 0; --i)
    {
        FbxNodeAttribute* removed = NodeAttributeAt(i);
        RootProperty().UnlinkSourceObject(removed);
        if (i == DefaultAttributeIndexOf())
            formerDefault = removed;
        // An attribute that other nodes still show stays theirs.
        else if (removed->OwnerNodeCount() == 0)
            removed->DropObject(false);
    }
    // The new attribute becomes the default only when its link is accepted.
    if (attribute && RootProperty().LinkSourceObject(attribute, 0))
        WriteDefaultIndexIfValid(0);
    return formerDefault;
}

// --- Typed look-ups ---

FbxNodeAttribute* FbxNode::DefaultAttributeOfKind(NodeAttributeKind kind, ClassRef classRef) const
{
    FbxNodeAttribute* attribute = DefaultNodeAttribute();
    // The kind code is tested before the class, so an attribute of the right class but another
    // kind yields null.
    if (!attribute || attribute->AttributeKind() != kind)
        return nullptr;
    return IsA(attribute, classRef) ? attribute : nullptr;
}

FbxNodeAttribute* FbxNode::DefaultGeometryOf(ClassRef classRef) const
{
    FbxNodeAttribute* attribute = DefaultNodeAttribute();
    if (!attribute || !IsGeometryKind(attribute->AttributeKind()))
        return nullptr;
    return IsA(attribute, classRef) ? attribute : nullptr;
}

FbxNodeAttribute* FbxNode::GeometryOfKind(NodeAttributeKind kind, ClassRef classRef) const
{
    // Asking with the attribute base class accepts any geometry-kind default; the requested class
    // is tested once, at the end, on whichever attribute was chosen. With a camera default and
    // attributes camera, mesh, mesh, a mesh request falls to the loop and takes index 1; if that
    // one is not of the class, null is returned even when index 2 would be.
    FbxNodeAttribute* found = DefaultGeometryOf(FbxNodeAttribute::ClassId);
    if (!found || found->AttributeKind() != kind)
    {
        found = nullptr;
        const int count = CountNodeAttributes();
        for (int i = 0; i < count && !found; ++i)
        {
            FbxNodeAttribute* attribute = NodeAttributeAt(i);
            if (attribute && attribute->AttributeKind() == kind)
                found = attribute;
        }
    }
    return IsA(found, classRef) ? found : nullptr;
}

// --- Targets and visibility ---

bool FbxNode::ReplaceTarget(const PropertyRef& property, FbxNode* target)
{
    // The veto is asked before anything is unlinked, so a vetoed call keeps the old target.
    if (!property.NotifyBeforeSet())
        return false;
    property.UnlinkAllSourceObjects();
    if (!property.LinkSourceObject(target, 0))
        return false;
    property.ForceValueInheritState(0);
    // After a successful link the result is the value-set notification's.
    return property.NotifyValueSet();
}

FbxNode* FbxNode::TargetOf(const PropertyRef& property) const
{
    property.NotifyBeforeGet();
    // Only the first source is looked at: a non-node first source gives null even if a later one
    // is a node.
    FbxObject* source = property.SourceObjectAt(0);
    return IsA(source, ClassId) ? static_cast<FbxNode*>(source) : nullptr;
}

bool FbxNode::ConnectLookAtTargetNode(FbxNode* target)
{
    return ReplaceTarget(lookAtProperty, target);
}

bool FbxNode::ConnectUpTargetNode(FbxNode* target)
{
    return ReplaceTarget(upVectorProperty, target);
}

FbxNode* FbxNode::LookAtTargetNode() const
{
    return TargetOf(lookAtProperty);
}

FbxNode* FbxNode::UpTargetNode() const
{
    return TargetOf(upVectorProperty);
}

void FbxNode::WriteVisibilityFlag(bool visible)
{
    // Without the property the write does nothing.
    if (visibility.Exists())
        visibility.AssignAsDouble(visible ? 1.0 : 0.0);
}

bool FbxNode::IsVisible() const
{
    return visibility.Exists() && visibility.ValueAsDouble() != 0.0;
}

} // namespace kit
