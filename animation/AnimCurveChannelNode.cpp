/*
 * Implements the channel node's lifetime, children, names, links, key curve, notifications and
 * tree-wide key queries. Names live in a counted ChannelNameBlock that copies and layer nodes
 * share; ReleaseNames frees it when the last holder lets go. Time-warp and layer links are
 * counted, and Release queues a dying node on a per-thread list that the outermost DrainReleases
 * empties in a loop, so destroying a chain does not nest destructors. Changes go through Notify,
 * which counts them on the node and hands the bits to the lazily made notifier's callbacks, or
 * keeps them pending while delivery is off.
 */
#include "animation/AnimCurveChannelNode.h"

#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"
#include "animation/AnimValueTypeRegistry.h"
#include "foundation/KitMemory.h"

#include <climits>
#include <cstring>
#include <strings.h>

namespace kit
{

namespace
{

// Nodes whose last holder let go, destroyed one after the other by the outermost Release.
thread_local AnimCurveChannelNode* tReleaseQueue = nullptr;
// True while DrainReleases loops on this thread; a Release reached from a destructor then only
// queues its node and returns.
thread_local bool tDraining = false;

// The block starts with one holder, the caller, and null texts become empty. It is null when
// allocation fails, which Create turns into a null node.
ChannelNameBlock* NewNameBlock(const char* name, const char* userName,
                               const AnimValueType* valueType)
{
    ChannelNameBlock* block = KitNew<ChannelNameBlock>();
    if (!block)
        return nullptr;
    block->name = name ? name : "";
    block->userName = userName ? userName : "";
    block->valueType = valueType;
    block->holderCount = 1;
    return block;
}

// A null on either side never matches, not even another null.
bool SameNameIgnoringCase(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// The value type "T", "R" or "S" stands for; null for any other name.
const AnimValueType* TransformTypeOfShortName(const char* name)
{
    // Only one-character names qualify: a null, empty or longer name such as "TX" (name[1] is 'X')
    // gives null.
    if (!name || !name[0] || name[1])
        return nullptr;
    switch (name[0])
    {
    case 'T':
        return AnimValueTypeTable(AnimValueType::kLclTranslation);
    case 'R':
        return AnimValueTypeTable(AnimValueType::kLclRotation);
    case 'S':
        return AnimValueTypeTable(AnimValueType::kLclScaling);
    default:
        return nullptr;
    }
}

} // namespace

// --- Construction ---

AnimCurveChannelNode::AnimCurveChannelNode(const char* name, const char* userName,
                                           const AnimValueType* valueType, int32_t layerType,
                                           int32_t layerId)
    : names_(NewNameBlock(name, userName, valueType)), baseNode_(this)
{
    // The layer type goes through its setter rather than a plain store, so the type's channel
    // rules apply; the node has no children yet here.
    SetLayerType(layerType);
    layerId_ = layerId;
}

AnimCurveChannelNode::AnimCurveChannelNode(CopyOf, const AnimCurveChannelNode& source)
    : quaternionMode_(source.quaternionMode_), names_(source.names_), baseNode_(this),
      sourceNode_(const_cast<AnimCurveChannelNode*>(&source)),
      rotationOrder_(source.rotationOrder_), candidateState_(source.candidateState_),
      valuesState_(source.valuesState_), valuesCount_(source.valuesCount_),
      valuesTime_(source.valuesTime_)
{
    // The shared block gains a holder, e.g. 1 becomes 2, so the block is freed only after both
    // nodes release it.
    if (names_)
        ++names_->holderCount;
    // All kValueCount doubles are copied, whatever valuesCount_ says is in use.
    std::memcpy(values_, source.values_, sizeof(values_));
    SetLayerType(source.layerType_);
}

AnimCurveChannelNode::~AnimCurveChannelNode()
{
    // Set before anything else, so a Release reaching this node during its own destruction, e.g.
    // around a warp loop, only lowers this large count and never queues the node again.
    refCount_ = kDyingHold;
    // Sent while the notifier still exists, so callbacks still hear of the destruction.
    Notify(kNodeDestroyed);
    KitDelete(notifier_);
    notifier_ = nullptr;
    ClearContent();
    ForgetRotationSegment();
    if (parent_)
    {
        // Only the parent's pointer is taken out; the parent is found through parent_, which
        // DetachChildAt and DestroyChild clear beforehand so this search is skipped for them.
        const int index = parent_->IndexOfChild(this);
        if (index >= 0)
            parent_->children_.TakeAt(index);
    }
    // Names go last because the steps above, such as Notify, can still reach Name through this
    // node.
    ReleaseNames();
}

AnimCurveChannelNode* AnimCurveChannelNode::Create(const char* name, const char* userName,
                                                   const AnimValueType* valueType,
                                                   int32_t layerType, int32_t layerId)
{
    AnimCurveChannelNode* node =
        KitNew<AnimCurveChannelNode>(name, userName, valueType, layerType, layerId);
    // A node without a name block means NewNameBlock failed, so the half-built node is destroyed
    // and the caller sees null.
    if (node && !node->names_)
    {
        Delete(node);
        return nullptr;
    }
    return node;
}

AnimCurveChannelNode* AnimCurveChannelNode::CreateByName(const char* name,
                                                         const AnimValueType* valueType,
                                                         int32_t layerType, int32_t layerId)
{
    // The value type is matched by exact name; a "TimeWarp" node gets an empty user name, any
    // other node its name.
    const bool warp = valueType && std::strcmp(valueType->Name(), "TimeWarp") == 0;
    return Create(name, warp ? "" : name, valueType, layerType, layerId);
}

AnimCurveChannelNode* AnimCurveChannelNode::CreateWithTypeName(const char* name,
                                                               const char* userName,
                                                               const char* typeName,
                                                               int32_t layerType, int32_t layerId)
{
    return Create(name, userName, AnimValueTypeRegistry::FindByName(typeName), layerType, layerId);
}

AnimCurveChannelNode* AnimCurveChannelNode::CloneFresh(const AnimCurveChannelNode& source)
{
    // The copy shares the source's name block instead of making one, so there is no allocation of
    // names that could fail here.
    return KitNew<AnimCurveChannelNode>(CopyOf{}, source);
}

void AnimCurveChannelNode::Delete(AnimCurveChannelNode* node)
{
    KitDelete(node);
}

void AnimCurveChannelNode::Release(AnimCurveChannelNode* node)
{
    // Null does nothing. A count of 1 drops to 0 and queues the node; a layer node linked with
    // count 0 drops to -1 and is queued as well.
    if (!node || --node->refCount_ >= 1)
        return;
    // Pushed at the front, so a node queued while another is being destroyed is the next to go.
    node->nextReleased_ = tReleaseQueue;
    tReleaseQueue = node;
    DrainReleases();
}

void AnimCurveChannelNode::DrainReleases()
{
    // A node destroyed here releases its own links, which only queue: a chain of warps or
    // layers goes one by one instead of one inside the other.
    if (tDraining)
        return;
    tDraining = true;
    // Each pass unlinks the head before deleting it, because the deletion may push further nodes
    // onto the same list.
    while (AnimCurveChannelNode* node = tReleaseQueue)
    {
        tReleaseQueue = node->nextReleased_;
        Delete(node);
    }
    tDraining = false;
}

void AnimCurveChannelNode::ClearContent()
{
    // Children go last first, so the remaining indices stay valid; with kUnownedChildren they are
    // only taken out, otherwise destroyed.
    while (!children_.IsEmpty())
    {
        if (HasFlag(kUnownedChildren))
            children_.TakeLast();
        else
            DestroyChildAt(children_.Count() - 1);
    }
    children_.Clear();
    AnimKeyCurve::Destroy(keyCurve_);
    keyCurve_ = nullptr;
    // Both links are cleared before either is released, so a release that comes back to this node
    // through a loop finds nothing left to release twice.
    AnimCurveChannelNode* next = nextLayer_;
    AnimCurveChannelNode* warp = timeWarp_;
    nextLayer_ = nullptr;
    timeWarp_ = nullptr;
    Release(next);
    Release(warp);
    // With its chain gone the node heads its own chain again.
    baseNode_ = this;
}

void AnimCurveChannelNode::ReleaseNames()
{
    // The pointer is cleared whether or not the block was freed, so a second call does nothing.
    if (names_ && --names_->holderCount <= 0)
        KitDelete(names_);
    names_ = nullptr;
}

// --- Children ---

int AnimCurveChannelNode::AppendChild(AnimCurveChannelNode* child)
{
    if (!child)
        return -1;
    const int index = children_.Append(child);
    // Nothing changes when the append fails (-1); the parent link is set only for owned children.
    if (index >= 0 && !HasFlag(kUnownedChildren))
        child->SetParentNode(this);
    return index;
}

void AnimCurveChannelNode::DetachChildAt(int index)
{
    AnimCurveChannelNode* child = ChildAt(index);
    if (!child)
        return;
    // The child is only detached here; the caller keeps it and must destroy or reuse it.
    if (!HasFlag(kUnownedChildren))
        child->parent_ = nullptr;
    children_.TakeAt(index);
}

void AnimCurveChannelNode::DestroyChildAt(int index)
{
    AnimCurveChannelNode* child = ChildAt(index);
    if (!child)
        return;
    // Detaching first clears the child's parent link, so its destructor does not search this
    // node's children again.
    DetachChildAt(index);
    Delete(child);
}

void AnimCurveChannelNode::DestroyChild(AnimCurveChannelNode* child)
{
    if (!child)
        return;
    // A pointer that is not among the children is still deleted after the search finds nothing.
    if (!HasFlag(kUnownedChildren) && child->parent_ == this)
        child->parent_ = nullptr;
    const int index = IndexOfChild(child);
    if (index >= 0)
        children_.TakeAt(index);
    Delete(child);
}

AnimCurveChannelNode* AnimCurveChannelNode::ChildAt(int index) const
{
    // Out-of-range indices, including the -1 the searches return, give null.
    return index >= 0 && index < children_.Count() ? children_[index] : nullptr;
}

bool AnimCurveChannelNode::HasDescendant(const AnimCurveChannelNode* node, bool recursive) const
{
    // Without recursive only direct children count; with it the tree is searched depth first.
    for (const AnimCurveChannelNode* child : children_)
        if (child == node || (recursive && child->HasDescendant(node, true)))
            return true;
    return false;
}

AnimCurveChannelNode* AnimCurveChannelNode::ChildOfValueType(const AnimValueType* type) const
{
    for (AnimCurveChannelNode* child : children_)
        if (child->ValueType() == type)
            return child;
    return nullptr;
}

int AnimCurveChannelNode::IndexOfChild(const AnimCurveChannelNode* node) const
{
    for (int i = 0; i < children_.Count(); ++i)
        if (children_[i] == node)
            return i;
    return -1;
}

int AnimCurveChannelNode::IndexOfChildNamed(const char* name) const
{
    for (int i = 0; i < children_.Count(); ++i)
        if (SameNameIgnoringCase(children_[i]->Name(), name))
            return i;
    return -1;
}

int AnimCurveChannelNode::InsertChildSorted(AnimCurveChannelNode* child)
{
    if (!child)
        return -1;
    for (int i = 0; i < children_.Count(); ++i)
        if (strcasecmp(children_[i]->Name(), child->Name()) >= 0)
            return children_.InsertAt(i, child);
    return children_.Append(child);
}

AnimCurveChannelNode* AnimCurveChannelNode::ChildNamedOrNew(const char* name, bool withCurve)
{
    // A missing name gives index -1 and so a null child, which falls into the creation below.
    AnimCurveChannelNode* child = ChildAt(IndexOfChildNamed(name));
    if (!child)
    {
        // The new child has the name as user name too, no value type, layer type 0 and layer id 0.
        child = Create(name, name, nullptr, 0, 0);
        if (!child)
            return nullptr;
        if (AppendChild(child) < 0)
        {
            // A child that could not be appended is destroyed so it does not leak.
            Delete(child);
            return nullptr;
        }
    }
    // An existing child also gets a curve when asked; if the curve cannot be made, the child is
    // returned without one.
    if (withCurve && !child->keyCurve_)
        if (AnimKeyCurve* curve = AnimKeyCurve::Create())
            child->SetKeyCurve(curve, false);
    return child;
}

AnimCurveChannelNode* AnimCurveChannelNode::FindChild(const char* name) const
{
    // Computed once per level; each recursive call below works it out again for the same name.
    const AnimValueType* transformType = TransformTypeOfShortName(name);
    for (AnimCurveChannelNode* child : children_)
    {
        // A child is tested before its own descendants, so the shallowest match along the first
        // branch wins.
        if (SameNameIgnoringCase(child->Name(), name) ||
            (transformType && child->ValueType() == transformType))
            return child;
        if (AnimCurveChannelNode* found = child->FindChild(name))
            return found;
    }
    return nullptr;
}

AnimCurveChannelNode* AnimCurveChannelNode::FindByValueType(const AnimValueType* type) const
{
    for (AnimCurveChannelNode* child : children_)
    {
        if (child->ValueType() == type)
            return child;
        if (AnimCurveChannelNode* found = child->FindByValueType(type))
            return found;
    }
    return nullptr;
}

bool AnimCurveChannelNode::TransformCurves(AnimKeyCurve* outT[3], AnimKeyCurve* outR[3],
                                           AnimKeyCurve* outS[3]) const
{
    const AnimCurveChannelNode* t = FindChild("T");
    if (!t)
        t = FindByValueType(AnimValueTypeTable(AnimValueType::kLclTranslation));
    // A missing part leaves all three of its outputs null.
    const AnimCurveChannelNode* parts[3] = {t, FindChild("R"), FindChild("S")};
    AnimKeyCurve** outs[3] = {outT, outR, outS};
    static constexpr const char* kAxes[] = {"X", "Y", "Z"};
    bool all = true;
    for (int p = 0; p < 3; ++p)
        for (int axis = 0; axis < 3; ++axis)
        {
            // Each axis is found by FindChild within the part, so an axis channel deeper inside
            // the part also counts.
            const AnimCurveChannelNode* channel =
                parts[p] ? parts[p]->FindChild(kAxes[axis]) : nullptr;
            outs[p][axis] = channel ? channel->keyCurve_ : nullptr;
            // The loop goes on after the first missing curve, so all nine outputs are written
            // whatever is returned.
            all = all && outs[p][axis];
        }
    return all;
}

// --- Names ---

const char* AnimCurveChannelNode::Name() const
{
    return names_ ? names_->name.ConstChars() : "";
}

bool AnimCurveChannelNode::Rename(const char* name)
{
    // A fresh block with one holder, keeping the value type; the old block is released afterwards,
    // so nodes still sharing it keep the old name.
    ChannelNameBlock* block = NewNameBlock(name, name, ValueType());
    if (!block)
        return false;
    ReleaseNames();
    names_ = block;
    return true;
}

const char* AnimCurveChannelNode::UserNameText() const
{
    return names_ ? names_->userName.ConstChars() : "";
}

void AnimCurveChannelNode::SetUserNameText(const char* text)
{
    // This writes into the shared block, so every node sharing it sees the new user name, unlike
    // Rename.
    if (names_)
        names_->userName = text ? text : "";
}

const AnimValueType* AnimCurveChannelNode::ValueType() const
{
    return names_ ? names_->valueType : nullptr;
}

const char* AnimCurveChannelNode::ValueTypeName() const
{
    const AnimValueType* type = ValueType();
    return type ? type->Name() : "";
}

void AnimCurveChannelNode::ShareNameBlock(ChannelNameBlock* block)
{
    // Re-sharing the held block would otherwise drop and raise its count, and could free a block
    // held by this node alone.
    if (block == names_)
        return;
    if (block)
        ++block->holderCount;
    ReleaseNames();
    names_ = block;
}

void AnimCurveChannelNode::ShareNamesFrom(AnimCurveChannelNode* other)
{
    if (!other)
        return;
    sourceNode_ = other;
    ShareNameBlock(other->names_);
    // Children are paired by index up to the smaller count, e.g. 3 and 4 children give 3 pairs.
    const int count = ChildCount() < other->ChildCount() ? ChildCount() : other->ChildCount();
    for (int i = 0; i < count; ++i)
        children_[i]->ShareNamesFrom(other->children_[i]);
}

// --- Links ---

bool AnimCurveChannelNode::SetLinkedNode(AnimCurveChannelNode* warp)
{
    if (warp == this)
        return false;
    if (warp == timeWarp_)
        return true;
    // The new warp is held before the old one is released, so a warp kept alive only through the
    // old warp's own links survives that release.
    if (warp)
        warp->Hold();
    AnimCurveChannelNode* old = timeWarp_;
    timeWarp_ = warp;
    Notify(kTimeWarpChanged);
    // Last: along a loop of warps the release may destroy this node.
    Release(old);
    return true;
}

void AnimCurveChannelNode::SetReferenceNode(AnimCurveChannelNode* other, bool recursive)
{
    // A reference to itself is stored as null; the children are still paired with the other's
    // children.
    referenceNode_ = other == this ? nullptr : other;
    if (!recursive || !other)
        return;
    const int count = ChildCount() < other->ChildCount() ? ChildCount() : other->ChildCount();
    for (int i = 0; i < count; ++i)
        children_[i]->SetReferenceNode(other->children_[i], true);
}

AnimCurveChannelNode* AnimCurveChannelNode::LastReferenceNode() const
{
    // References may loop: a node met a second time ends the walk.
    const AnimCurveChannelNode* node = this;
    // The slow walker moves every second step. When the references loop, the walk stops where the
    // walkers meet: from A with A→B→A the result is B. Without a loop it is the chain's end, and a
    // node without a reference returns itself.
    const AnimCurveChannelNode* slow = this;
    bool step = false;
    while (node->referenceNode_)
    {
        node = node->referenceNode_;
        if (step)
            slow = slow->referenceNode_;
        step = !step;
        if (node == slow)
            break;
    }
    return const_cast<AnimCurveChannelNode*>(node);
}

// --- Key curve ---

AnimKeyCurve* AnimCurveChannelNode::SetKeyCurve(AnimKeyCurve* curve, bool destroyOld)
{
    // Storing the held curve again returns null and sends no notification.
    if (curve == keyCurve_)
        return nullptr;
    AnimKeyCurve* old = keyCurve_;
    if (destroyOld)
    {
        AnimKeyCurve::Destroy(old);
        old = nullptr;
    }
    keyCurve_ = curve;
    // The kept segment belongs to the old curve, so it is marked empty.
    segment_.first = -1;
    Notify(kKeyCurveReplaced);
    return old;
}

bool AnimCurveChannelNode::EnsureKeyCurves()
{
    // Only leaves get curves; an inner node's own curve is neither made nor checked.
    if (children_.IsEmpty())
    {
        if (keyCurve_)
            return true;
        AnimKeyCurve* curve = AnimKeyCurve::Create();
        if (!curve)
            return false;
        SetKeyCurve(curve, false);
        return true;
    }
    bool all = true;
    for (AnimCurveChannelNode* child : children_)
        all = child->EnsureKeyCurves() && all;
    return all;
}

bool AnimCurveChannelNode::AllLeavesHaveCurves() const
{
    // A leaf decides by its own curve; an inner node's own curve is ignored.
    if (children_.IsEmpty())
        return keyCurve_ != nullptr;
    for (const AnimCurveChannelNode* child : children_)
        if (!child->AllLeavesHaveCurves())
            return false;
    return true;
}

Vec4d AnimCurveChannelNode::CurveColor() const
{
    if (!keyCurve_)
        return Vec4d(1.0, 1.0, 1.0, 0.0);
    const float* colour = keyCurve_->Colour();
    // The curve's float colour is widened, with alpha set to 0 as in the white default.
    return Vec4d(colour[0], colour[1], colour[2], 0.0);
}

void AnimCurveChannelNode::SetCurveColor(const Vec4d& color)
{
    if (keyCurve_)
        keyCurve_->SetColour(float(color.x), float(color.y), float(color.z));
}

bool AnimCurveChannelNode::SetPreExtrapolationType(int32_t type, bool honourLock)
{
    // The lock is consulted only with honourLock, so callers may bypass it.
    if (!keyCurve_ || (honourLock && lockCount_ != 0))
        return false;
    keyCurve_->SetPreExtrapolationType(type);
    return true;
}

bool AnimCurveChannelNode::SetPreExtrapolationCount(uint32_t count, bool honourLock)
{
    if (!keyCurve_ || (honourLock && lockCount_ != 0))
        return false;
    keyCurve_->SetPreExtrapolationCount(count);
    return true;
}

bool AnimCurveChannelNode::SetPostExtrapolationType(int32_t type, bool honourLock)
{
    if (!keyCurve_ || (honourLock && lockCount_ != 0))
        return false;
    keyCurve_->SetPostExtrapolationType(type);
    return true;
}

bool AnimCurveChannelNode::SetPostExtrapolationCount(uint32_t count, bool honourLock)
{
    if (!keyCurve_ || (honourLock && lockCount_ != 0))
        return false;
    keyCurve_->SetPostExtrapolationCount(count);
    return true;
}

// --- Quaternion mode and rotation order ---

void AnimCurveChannelNode::SetQuaternionMode(int32_t mode)
{
    // Stored as int16 on this node and the nodes after it in the chain, not on those before it.
    for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
        node->quaternionMode_ = int16_t(mode);
    // The base node's chain, from layer 0 on, forgets its values, since values blended under the
    // old mode no longer hold.
    if (baseNode_)
        baseNode_->ClearCandidate(0, true);
    NotifyBase(kLayerChainChanged);
}

void AnimCurveChannelNode::SetRotationOrder(int32_t order)
{
    // Only this node and the nodes after it in the chain change.
    for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
        node->rotationOrder_ = order;
}

// --- Notifications, tags and locks ---

void AnimCurveChannelNode::Notify(int32_t bits)
{
    // The change count rises even when there is no notifier.
    ++changeCount_;
    ChannelChangeNotifier* notifier = notifier_;
    if (!notifier)
        return;
    // Bits accumulate while delivery is off, so a later delivery reports every kind of change
    // since the last one.
    notifier->pendingBits |= bits;
    ++notifier->pendingCount;
    if (!notifier->enabled)
        return;
    // Callbacks are called from the last added to the first, each with its own data pointer;
    // pending changes are reset afterwards.
    for (int i = notifier->callbacks.Count() - 1; i >= 0; --i)
        notifier->callbacks[i](this, notifier, notifier->data[i]);
    ResetPendingChanges();
}

void AnimCurveChannelNode::NotifyBase(int32_t bits)
{
    (baseNode_ ? baseNode_ : this)->Notify(bits);
}

bool AnimCurveChannelNode::SetNotificationsEnabled(bool on)
{
    ChannelChangeNotifier* notifier = notifier_;
    if (!notifier)
        return true;
    // Delivery happens only on an off-to-on switch with changes pending, here in the order the
    // callbacks were added.
    if (on != notifier->enabled && on && notifier->pendingCount > 0)
    {
        for (int i = 0; i < notifier->callbacks.Count(); ++i)
            notifier->callbacks[i](this, notifier, notifier->data[i]);
        ResetPendingChanges();
    }
    notifier->enabled = on;
    return true;
}

bool AnimCurveChannelNode::NotificationsEnabled() const
{
    // A node without a notifier counts as enabled.
    return !notifier_ || notifier_->enabled;
}

void AnimCurveChannelNode::ResetPendingChanges()
{
    if (!notifier_)
        return;
    notifier_->pendingBits = 0;
    notifier_->pendingCount = 0;
    notifier_->pendingWord = 0;
}

bool AnimCurveChannelNode::AddChangeCallback(ChannelChangeCallback callback, void* data)
{
    // The notifier is made on the first callback; false when that allocation fails.
    if (!notifier_ && !(notifier_ = KitNew<ChannelChangeNotifier>()))
        return false;
    if (notifier_->callbacks.Append(callback) < 0)
        return false;
    // The two arrays stay parallel: if the data cannot be appended, the callback just appended is
    // taken back.
    if (notifier_->data.Append(data) < 0)
    {
        notifier_->callbacks.TakeLast();
        return false;
    }
    return true;
}

void AnimCurveChannelNode::RemoveChangeCallback(ChannelChangeCallback callback, void* data)
{
    if (!notifier_)
        return;
    // The notifier is freed only when it is already empty on entry; removing the last callback
    // leaves an empty notifier until the next call.
    if (notifier_->callbacks.IsEmpty())
    {
        KitDelete(notifier_);
        notifier_ = nullptr;
        return;
    }
    // The search runs from the end, so of duplicate pairs only the last added goes.
    for (int i = notifier_->callbacks.Count() - 1; i >= 0; --i)
        if (notifier_->callbacks[i] == callback && notifier_->data[i] == data)
        {
            notifier_->callbacks.TakeAt(i);
            notifier_->data.TakeAt(i);
            return;
        }
}

void AnimCurveChannelNode::SetTagged(bool on, bool recursive, bool alsoLayers, int childIndex)
{
    // Later layers are tagged first, with the same child index.
    if (alsoLayers && nextLayer_)
        nextLayer_->SetTagged(on, recursive, true, childIndex);
    // Index -1 tags this node, and its subtree when recursive; any other index tags that child
    // alone, and a bad index tags nothing.
    if (childIndex == -1)
    {
        SetFlag(kTagged, on);
        if (recursive)
            for (AnimCurveChannelNode* child : children_)
                child->SetTagged(on, true, alsoLayers, -1);
    }
    else if (AnimCurveChannelNode* child = ChildAt(childIndex))
    {
        child->SetTagged(on, recursive, alsoLayers, -1);
    }
    // Each visited node notifies its own callbacks, so a recursive call sends one notification per
    // node.
    Notify(kTagChanged);
}

void AnimCurveChannelNode::Lock()
{
    // Locks are counted, so two Locks need two Unlocks; each child's Lock also walks that child's
    // own chain.
    for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
    {
        ++node->lockCount_;
        for (AnimCurveChannelNode* child : node->children_)
            child->Lock();
    }
}

void AnimCurveChannelNode::Unlock()
{
    for (AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
    {
        --node->lockCount_;
        for (AnimCurveChannelNode* child : node->children_)
            child->Unlock();
    }
}

void AnimCurveChannelNode::SetLayerable(bool on)
{
    SetFlag(kLayerable, on);
    for (AnimCurveChannelNode* child : children_)
        child->SetLayerable(on);
}

void AnimCurveChannelNode::SetFlag(int32_t flag, bool on)
{
    // The flag bits are set or cleared on this node alone.
    flags_ = on ? flags_ | flag : flags_ & ~flag;
}

// --- Queries over the tree ---

void AnimCurveChannelNode::ForgetCachePair(AnimKeyCurve& curve)
{
    // The infinite time marks the cache pair empty; the curve's keys are not touched.
    curve.SetCache(TimeValue::Infinite(), 0.0f);
}

int AnimCurveChannelNode::KeyCount(bool includeLayers) const
{
    int count = keyCurve_ ? keyCurve_->KeyCount() : 0;
    for (const AnimCurveChannelNode* child : children_)
        count += child->KeyCount(false);
    if (includeLayers && nextLayer_)
        count += nextLayer_->KeyCount(true);
    return count;
}

int AnimCurveChannelNode::KeyCountOnChild(int index) const
{
    int count = 0;
    // Child i of every node of the chain is counted, and nodes lacking that child add nothing.
    for (const AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
        if (const AnimCurveChannelNode* child = node->ChildAt(index))
            count += child->KeyCount(false);
    return count;
}

void AnimCurveChannelNode::CurveStatistics(int& curves, int& totalKeys, int& minKeys,
                                           int& maxKeys) const
{
    curves = 0;
    totalKeys = 0;
    // Without curves min stays INT_MAX and max INT_MIN. E.g. curves of 3 and 5 keys give 2 curves,
    // 8 keys, min 3 and max 5.
    minKeys = INT_MAX;
    maxKeys = INT_MIN;
    GatherCurveStatistics(curves, totalKeys, minKeys, maxKeys);
}

void AnimCurveChannelNode::GatherCurveStatistics(int& curves, int& totalKeys, int& minKeys,
                                                 int& maxKeys) const
{
    if (keyCurve_)
    {
        const int keys = keyCurve_->KeyCount();
        ++curves;
        totalKeys += keys;
        minKeys = keys < minKeys ? keys : minKeys;
        maxKeys = keys > maxKeys ? keys : maxKeys;
    }
    for (const AnimCurveChannelNode* child : children_)
        child->GatherCurveStatistics(curves, totalKeys, minKeys, maxKeys);
}

void AnimCurveChannelNode::KeySpan(TimeValue& start, TimeValue& stop) const
{
    start = TimeValue::Infinite();
    stop = TimeValue::MinusInfinite();
    ExtendKeySpan(start, stop);
}

void AnimCurveChannelNode::ExtendKeySpan(TimeValue& start, TimeValue& stop) const
{
    for (const AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
    {
        if (const AnimKeyCurve* curve = node->keyCurve_; curve && curve->KeyCount() > 0)
        {
            // Only the first and last keys are read, taking a curve's keys to be in time order.
            const TimeValue first = curve->KeyTime(0);
            const TimeValue last = curve->KeyTime(curve->KeyCount() - 1);
            start = first < start ? first : start;
            stop = last > stop ? last : stop;
        }
        for (const AnimCurveChannelNode* child : node->children_)
            child->ExtendKeySpan(start, stop);
    }
}

bool AnimCurveChannelNode::HasEvenlySpacedKeys(TimeValue period) const
{
    if (keyCurve_ && keyCurve_->KeyCount() >= 2)
    {
        const AnimKeyCurve::KeyIntervals intervals = keyCurve_->KeyIntervalStats();
        // The smallest interval equals the average only when all intervals are equal, e.g. keys at
        // 0, 10, 20 give 10 and 10. One qualifying curve anywhere in the tree is enough.
        if (intervals.minimum == intervals.average && intervals.minimum <= period &&
            keyCurve_->HasFlatAutoKey())
            return true;
    }
    for (const AnimCurveChannelNode* child : children_)
        if (child->HasEvenlySpacedKeys(period))
            return true;
    return false;
}

int64_t AnimCurveChannelNode::ChangeTotal() const
{
    // This node and its children, without the layer chain.
    int64_t total = keyCurve_ ? keyCurve_->ChangeCounter() : 0;
    for (const AnimCurveChannelNode* child : children_)
        total += child->ChangeTotal();
    return total;
}

int64_t AnimCurveChannelNode::ChangeTotalLow() const
{
    int64_t total = 0;
    for (const AnimCurveChannelNode* node = this; node; node = node->nextLayer_)
    {
        if (node->keyCurve_)
            total += node->keyCurve_->ChangeCounter() & 0xffff;
        for (const AnimCurveChannelNode* child : node->children_)
            total += child->ChangeTotalLow();
    }
    return total;
}

void AnimCurveChannelNode::SetTangentModeTree(uint32_t mode, uint32_t interpolation)
{
    if (keyCurve_)
    {
        // Each curve's edits are bracketed by BeginChanges and EndChanges; each key gets its
        // interpolation before its tangent mode.
        keyCurve_->BeginChanges();
        for (int i = 0; i < keyCurve_->KeyCount(); ++i)
        {
            keyCurve_->SetInterpolation(i, interpolation);
            keyCurve_->ChangeTangentMode(i, mode, false);
        }
        keyCurve_->EndChanges();
    }
    for (AnimCurveChannelNode* child : children_)
        child->SetTangentModeTree(mode, interpolation);
}

} // namespace kit
