/*
 * Builds, links and evaluates curve nodes. A node's compound property d holds one child property
 * per channel; curves link to a channel as sources, and child curve nodes link to the node's root.
 * CreateForProperty sizes the channels from the animated property's base type and seeds them with
 * its current values. The attach, detach and new-curve methods manage the curve links, and the
 * subtree walk serves lookups by name and whole-tree queries. Evaluation reads a cached list of
 * channel sources, rebuilt only when the animation graph version or the property store's shape
 * count moves. It keeps one hint per channel, unless a quaternion mode sends evaluation through
 * the channel tree.
 */
#include "animation/FbxAnimCurveNode.h"

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimEvalStateCache.h"
#include "animation/AnimKeyCurve.h"
#include "animation/FbxAnimCurveKFCurve.h"
#include "animation/FbxAnimEvaluator.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "animation/PropertyAnimation.h"
#include "foundation/KitMemory.h"
#include "objects/ConnectionEvent.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"
#include "scene/ClassProperty.h"

#include <cstring>
#include <functional>
#include <unordered_set>

namespace kit
{

namespace
{

// Hands out channel list stamps, unique across curve nodes.
uint64_t gChannelListCount = 0;

// Two and three components are named X, Y and Z, and four add W; a 16-element matrix gets one hex
// digit per element.
constexpr const char* kTwoChannels[] = {"X", "Y"};
constexpr const char* kThreeChannels[] = {"X", "Y", "Z"};
constexpr const char* kFourChannels[] = {"X", "Y", "Z", "W"};
constexpr const char* kSixteenChannels[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                            "8", "9", "A", "B", "C", "D", "E", "F"};

// The channel names of a property of that many components; null for one component.
const char* const* ChannelNames(int components)
{
    // Any other count, 1 included, gives null. CreateForProperty handles one component before it
    // looks up names, so it never indexes a null array.
    switch (components)
    {
    case 2:
        return kTwoChannels;
    case 3:
        return kThreeChannels;
    case 4:
        return kFourChannels;
    case 16:
        return kSixteenChannels;
    default:
        return nullptr;
    }
}

int ComponentCount(PropertyTypeCode code)
{
    // Only these four base types are split into channels; every other type becomes a single
    // channel.
    switch (code)
    {
    case TypeCode::Double2:
        return 2;
    case TypeCode::Double3:
        return 3;
    case TypeCode::Double4:
        return 4;
    case TypeCode::Matrix:
        return 16;
    default:
        return 1;
    }
}

// The property's components as doubles (up to 16).
void ReadComponents(const PropertyRef& property, int components, double* out)
{
    // The read type is derived back from the count, so it must agree with ComponentCount; for
    // example, 3 reads as Double3, and any count that is not 3, 4 or 16 reads as Double2.
    const PropertyTypeCode code = components == 16  ? TypeCode::Matrix
                                  : components == 4 ? TypeCode::Double4
                                  : components == 3 ? TypeCode::Double3
                                                    : TypeCode::Double2;
    // A matrix is read whole, all 16 doubles, because the double4 below holds only four.
    if (components == 16)
    {
        const AffineMatrix matrix = property.ValueAsMatrix();
        std::memcpy(out, matrix.Data(), 16 * sizeof(double));
        return;
    }
    // A zeroed double4 receives the value, and only the first components doubles are copied out;
    // for example, two for a Double2.
    double4 value{};
    property.ReadTyped(&value, code);
    std::memcpy(out, value.Data(), size_t(components) * sizeof(double));
}

bool SameType(const PropertyRef& property, StandardDataType type)
{
    return property.DataType().SameAs(DataTypeOf(type));
}

// By the property's data type, else by a short name "T", "R" or "S".
FbxAnimCurveNode::ValueKind KindOf(const PropertyRef& property, const char* shortName)
{
    // The data type is tried before the short name. So the order of the tests decides a property
    // that matches one kind by type and another by name. A quaternion has no short name and is
    // recognised by type alone.
    if (SameType(property, StandardDataType::LclTranslation) || std::strcmp(shortName, "T") == 0)
        return FbxAnimCurveNode::kTranslationValue;
    if (SameType(property, StandardDataType::LclRotation) || std::strcmp(shortName, "R") == 0)
        return FbxAnimCurveNode::kRotationValue;
    if (SameType(property, StandardDataType::LclQuaternion))
        return FbxAnimCurveNode::kQuaternionValue;
    if (SameType(property, StandardDataType::LclScaling) || std::strcmp(shortName, "S") == 0)
        return FbxAnimCurveNode::kScalingValue;
    return FbxAnimCurveNode::kOtherValue;
}

ObjectFilter Curves()
{
    return ObjectFilter::ForClass(FbxAnimCurve::ClassId);
}

ObjectFilter CurveNodes()
{
    return ObjectFilter::ForClass(FbxAnimCurveNode::ClassId);
}

bool SameShortName(const char* a, const char* b)
{
    // Both names go through ShortTRSName, so a node named R is found by asking for "Lcl Rotation",
    // and the other way round.
    return std::strcmp(FbxAnimCurveNode::ShortTRSName(a), FbxAnimCurveNode::ShortTRSName(b)) == 0;
}

void AppendChannelCurves(const FbxAnimCurveNode* node, KitArray<FbxAnimCurve*>& curves)
{
    // Every curve linked to each channel is appended, not just the first, in channel order and
    // then in link order.
    const int channelCount = node->CountChannels();
    for (int channel = 0; channel < channelCount; ++channel)
    {
        const PropertyRef property = node->ChannelPropertyAt(channel);
        const int count = property.SourceObjectCountOf(Curves());
        for (int i = 0; i < count; ++i)
            curves.Append(static_cast<FbxAnimCurve*>(property.SourceObjectOfAt(Curves(), i)));
    }
}

// The property's curve node that the layer holds; null when none.
FbxAnimCurveNode* CurveNodeInLayer(const PropertyRef& property, const FbxAnimLayer* layer)
{
    const int count = property.SourceObjectCountOf(CurveNodes());
    for (int i = 0; i < count; ++i)
    {
        FbxObject* node = property.SourceObjectOfAt(CurveNodes(), i);
        // The first curve node on the property that the layer holds is returned, even if later
        // ones are held too.
        if (layer->HoldsMember(node))
            return static_cast<FbxAnimCurveNode*>(node);
    }
    return nullptr;
}

} // namespace

const char* FbxAnimCurveNode::ShortTRSName(const char* name)
{
    // Null maps to the empty string, so callers can pass the result to strcmp without a check.
    if (!name)
        return "";
    if (std::strcmp(name, "Lcl Translation") == 0)
        return "T";
    if (std::strcmp(name, "Lcl Rotation") == 0)
        return "R";
    if (std::strcmp(name, "Lcl Scaling") == 0)
        return "S";
    // Other names come back as the same pointer, not a copy, so the result lives only as long as
    // the argument.
    return name;
}

// --- Life cycle ---

void FbxAnimCurveNode::BuildClassProperties(bool firstObject)
{
    FbxObject::BuildClassProperties(firstObject);
    // The compound property d is the parent of every channel; all channel methods walk its
    // children.
    channels = BuildClassProperty(
        RootProperty(), {"d", StandardDataType::Compound, ClassDefault::None()}, firstObject);
}

void FbxAnimCurveNode::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // The creation data is reset and the hint array freed, so the next EvaluateChannels counts the
    // channels again and makes new hints.
    channelCountAtCreation_ = 0;
    kind_ = kOtherValue;
    quaternionMode_ = 0;
    KitFree(hints_);
    hints_ = nullptr;
    hintCount_ = 0;
    DropChannelTree();
}

void FbxAnimCurveNode::TearDown(bool recursive)
{
    // The cached sources hold curve and keys pointers, so they are dropped together with the hints
    // and the channel tree.
    sources_.Clear();
    KitFree(hints_);
    hints_ = nullptr;
    hintCount_ = 0;
    DropChannelTree();
    FbxObject::TearDown(recursive);
}

bool FbxAnimCurveNode::OnConnectionEvent(const ConnectionEvent& event)
{
    if (event.kind == ConnectionEvent::kLinkAttempted ||
        event.kind == ConnectionEvent::kUnlinkAttempted)
    {
        // An attempted link and an attempted unlink both count as graph changes, whatever their
        // outcome.
        AnimationGraphChanged();
        // This node's root linked as a source of another object's property.
        const PropertyRef& destination = *event.destination;
        // A destination that is a root is a link between objects, such as this node linking into a
        // parent node, and is skipped; only a real property's cached evaluator record is dropped.
        if (event.source->SameAs(RootProperty()) && !destination.IsRoot())
            if (FbxAnimEvaluator* evaluator = PropertyAnimation::ExistingEvaluator(destination))
                evaluator->DropPropertyRecord(destination);
    }
    return FbxObject::OnConnectionEvent(event);
}

FbxObject* FbxAnimCurveNode::CopyFrom(const FbxObject& other)
{
    if (&other == this || !IsSameClass(&other))
        return this;
    FbxObject::CopyFrom(other);
    const FbxAnimCurveNode& node = static_cast<const FbxAnimCurveNode&>(other);
    // Only the creation count and the quaternion mode are copied; kind_, the hints and the cached
    // sources are left as they were.
    channelCountAtCreation_ = node.channelCountAtCreation_;
    quaternionMode_ = node.quaternionMode_;
    return this;
}

FbxAnimCurveNode* FbxAnimCurveNode::CreateForProperty(const PropertyRef& property, FbxObject* scene)
{
    if (!scene || !property.Exists())
        return nullptr;
    const int components = ComponentCount(property.BaseTypeCode());
    const char* name = ShortTRSName(property.NameChars());
    // The node takes the short name, for example T for "Lcl Translation", which FindSubNode later
    // matches.
    FbxAnimCurveNode* node = MakeInContainer(scene, name);
    if (!node)
        return nullptr;
    node->kind_ = KindOf(property, name);
    node->channelCountAtCreation_ = uint8_t(components);
    // A one-component property gives one channel with the property's own data type, name and
    // value.
    if (components == 1)
    {
        PropertyRef channel =
            node->channels.CreateChild(property.DataType(), property.NameChars(), "", false);
        channel.ChangeFlag(PropertyFlags::Animatable, true);
        channel.CopyValueFrom(property);
        return node;
    }
    // For example, a Double3 valued (1, 2, 3) gives the channels X=1, Y=2 and Z=3, each of them a
    // Number.
    double values[16] = {};
    ReadComponents(property, components, values);
    const char* const* names = ChannelNames(components);
    const DataTypeRef& number = DataTypeOf(StandardDataType::Number);
    for (int i = 0; i < components; ++i)
    {
        PropertyRef channel = node->channels.CreateChild(number, names[i], "", false);
        channel.ChangeFlag(PropertyFlags::Animatable, true);
        channel.AssignAsDouble(values[i]);
    }
    return node;
}

// --- Channels ---

int FbxAnimCurveNode::CountChannels() const
{
    int count = 0;
    // No count is stored; each call walks the children, so its cost grows with the number of
    // channels.
    for (PropertyHandle child = channels.Handle().FirstChild(); child.Exists();
         child = child.NextSibling())
        ++count;
    return count;
}

PropertyRef FbxAnimCurveNode::ChannelPropertyAt(int index) const
{
    // A negative index gives an empty reference, and so does an index past the end, because the
    // walk stops at a missing sibling.
    if (index < 0)
        return PropertyRef();
    PropertyHandle child = channels.Handle().FirstChild();
    for (int i = 0; i < index && child.Exists(); ++i)
        child = child.NextSibling();
    return child.Exists() ? PropertyRef(child) : PropertyRef();
}

PropertyRef FbxAnimCurveNode::ChannelPropertyNamed(const char* name) const
{
    // A null name means the first channel, but an empty name means none.
    if (!name)
        return ChannelPropertyAt(0);
    if (!*name)
        return PropertyRef();
    return channels.FindChild(name, true);
}

int FbxAnimCurveNode::IndexOfChannel(const char* name) const
{
    // A null or empty name gives 0, the first channel, unlike ChannelPropertyNamed, which gives
    // none for an empty name; an unknown name gives -1.
    if (!name || !*name)
        return 0;
    int index = 0;
    for (PropertyHandle child = channels.Handle().FirstChild(); child.Exists();
         child = child.NextSibling(), ++index)
        if (std::strcmp(child.NameOf(), name) == 0)
            return index;
    return -1;
}

KitString FbxAnimCurveNode::ChannelName(int index) const
{
    const PropertyRef channel = ChannelPropertyAt(index);
    return channel.Exists() ? channel.NameText() : KitString();
}

float FbxAnimCurveNode::ChannelValueAt(int index, float fallback) const
{
    const PropertyRef channel = ChannelPropertyAt(index);
    return channel.Exists() ? channel.ValueAsFloat() : fallback;
}

float FbxAnimCurveNode::ChannelValueNamed(const char* name, float fallback) const
{
    const PropertyRef channel = ChannelPropertyNamed(name);
    return channel.Exists() ? channel.ValueAsFloat() : fallback;
}

bool FbxAnimCurveNode::WriteChannelValue(int index, double value) const
{
    const PropertyRef channel = ChannelPropertyAt(index);
    return channel.Exists() && channel.AssignAsDouble(value);
}

void FbxAnimCurveNode::DropExtraChannels()
{
    PropertyRef extra;
    // Each destruction moves the next extra channel to the same index. For example, a node created
    // with 3 channels that now has 5 destroys index 3 twice. A failed destruction ends the loop,
    // which would otherwise keep finding the same channel.
    while ((extra = ChannelPropertyAt(channelCountAtCreation_)).Exists())
        if (!extra.DestroyWithChildren())
            return;
}

// --- Curves on channels ---

FbxAnimCurve* FbxAnimCurveNode::FirstCurveOn(const PropertyRef& channel) const
{
    // Queries and evaluation look only at the first curve linked to a channel.
    return static_cast<FbxAnimCurve*>(channel.SourceObjectOfAt(Curves(), 0));
}

bool FbxAnimCurveNode::AttachCurve(FbxAnimCurve* curve, int channel, bool first)
{
    return AttachCurveToChannelProperty(ChannelPropertyAt(channel), curve, first);
}

bool FbxAnimCurveNode::AttachCurveByChannelName(FbxAnimCurve* curve, const char* channelName,
                                                bool first)
{
    return AttachCurveToChannelProperty(ChannelPropertyNamed(channelName), curve, first);
}

bool FbxAnimCurveNode::AttachCurveToChannelProperty(const PropertyRef& channel, FbxAnimCurve* curve,
                                                    bool first)
{
    if (!channel.Exists() || !curve)
        return false;
    if (!first)
        return channel.LinkSourceObject(curve, 0);
    // Links keep their order: the others are taken off and put back after the new first one.
    KitArray<PropertyRef> others;
    // Every source is gathered by property, curves and others alike, so all of them can be linked
    // again in order.
    const int count = channel.SourceCount();
    for (int i = 0; i < count; ++i)
        others.Append(channel.SourcePropertyAt(i));
    channel.UnlinkAllSources();
    const bool linked = channel.LinkSourceObject(curve, 0);
    // The results of linking the others again are ignored; only the new curve's link decides the
    // return value.
    for (const PropertyRef& other : others)
        channel.LinkSource(other, 0);
    return linked;
}

bool FbxAnimCurveNode::DetachCurve(FbxAnimCurve* curve, int channel)
{
    const PropertyRef property = ChannelPropertyAt(channel);
    return curve && property.Exists() && property.UnlinkSourceObject(curve);
}

FbxAnimCurve* FbxAnimCurveNode::CurveOnChannelProperty(int channel, int curveIndex) const
{
    const PropertyRef property = ChannelPropertyAt(channel);
    if (!property.Exists())
        return nullptr;
    return static_cast<FbxAnimCurve*>(property.SourceObjectOfAt(Curves(), curveIndex));
}

FbxAnimCurve* FbxAnimCurveNode::CurveOnChannel(int channel, int curveIndex,
                                               const char* subNodeName) const
{
    const FbxAnimCurveNode* node = FindSubNode(subNodeName);
    // A null, empty or unknown sub-node name falls back to this node; FindSubNode also matches
    // this node itself.
    return (node ? node : this)->CurveOnChannelProperty(channel, curveIndex);
}

int FbxAnimCurveNode::CountCurvesOnChannel(int channel, const char* subNodeName) const
{
    const FbxAnimCurveNode* node = FindSubNode(subNodeName);
    const PropertyRef property = (node ? node : this)->ChannelPropertyAt(channel);
    return property.Exists() ? property.SourceObjectCountOf(Curves()) : 0;
}

int FbxAnimCurveNode::CountChildNodes() const
{
    // Child nodes are the curve nodes linked as sources of this node's root property.
    return RootProperty().SourceObjectCountOf(CurveNodes());
}

FbxAnimCurveNode* FbxAnimCurveNode::ChildNodeAt(int index) const
{
    return static_cast<FbxAnimCurveNode*>(RootProperty().SourceObjectOfAt(CurveNodes(), index));
}

template <class Visit>
const FbxAnimCurveNode* FbxAnimCurveNode::FindInSubtree(bool includeSelf, Visit&& visit) const
{
    // The walk is depth-first and iterative, with an explicit stack of nodes and next-child
    // indices, so deep graphs need no recursion.
    struct Step
    {
        const FbxAnimCurveNode* node;
        int nextChild;
    };
    // entered starts with this node, so a node reached twice, or a link back to the start, is
    // visited only once. For example, with links A to B, A to C and B to C, C is visited under B
    // and skipped under A.
    std::unordered_set<const FbxAnimCurveNode*, std::hash<const FbxAnimCurveNode*>,
                       std::equal_to<const FbxAnimCurveNode*>,
                       KitAllocator<const FbxAnimCurveNode*>>
        entered{this};
    if (includeSelf && visit(this))
        return this;
    KitArray<Step> path;
    path.Append({this, 0});
    while (!path.IsEmpty())
    {
        Step& top = path.Last();
        // A null child ends that level: the node is popped and its parent goes on with its next
        // child.
        const FbxAnimCurveNode* child = top.node->ChildNodeAt(top.nextChild++);
        if (!child)
        {
            path.TakeLast();
            continue;
        }
        if (!entered.insert(child).second)
            continue;
        // Nodes are visited in pre-order; the first one the visitor accepts ends the walk and is
        // returned.
        if (visit(child))
            return child;
        path.Append({child, 0});
    }
    return nullptr;
}

FbxAnimCurveNode* FbxAnimCurveNode::FindSubNode(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    return const_cast<FbxAnimCurveNode*>(
        FindInSubtree(true, [name](const FbxAnimCurveNode* node)
                      { return SameShortName(node->ReadName(), name); }));
}

FbxAnimCurveNode* FbxAnimCurveNode::FindSubNodeInChildren(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    // This node itself is not matched, so a child that shares this node's name is still found.
    return const_cast<FbxAnimCurveNode*>(
        FindInSubtree(false, [name](const FbxAnimCurveNode* node)
                      { return SameShortName(node->ReadName(), name); }));
}

FbxAnimCurve* FbxAnimCurveNode::NewCurveOnChannel(const char* subNodeName, int channel)
{
    // An empty or unknown sub-node name yields no node and so no curve.
    FbxAnimCurveNode* node = FindSubNode(subNodeName);
    if (!node)
        return nullptr;
    const PropertyRef property = node->ChannelPropertyAt(channel);
    // The curve is made in this node's owner scene; without a scene, no curve is made.
    FbxObject* scene = OwnerScene();
    if (!property.Exists() || !scene)
        return nullptr;
    FbxAnimCurve* curve = FbxAnimCurve::CreateConnected(scene, "");
    if (!curve)
        return nullptr;
    // CreateConnected links the curve to the scene; this adds the link that puts it on the
    // channel.
    property.LinkSourceObject(curve, 0);
    // The curve's default starts at the channel's current value, so before any key is added it
    // evaluates to the value without animation.
    SetCurveDefaultValue(curve, property.ValueAsFloat());
    return curve;
}

FbxAnimCurve* FbxAnimCurveNode::NewCurveOnNamedChannel(const char* subNodeName,
                                                       const char* channelName)
{
    FbxAnimCurveNode* node = FindSubNode(subNodeName);
    if (!node)
        return nullptr;
    const int channel = node->IndexOfChannel(channelName);
    // The channel index comes from the sub-node, and NewCurveOnChannel looks the sub-node up again
    // by the same name; an unknown channel name gives -1 and so null.
    return channel < 0 ? nullptr : NewCurveOnChannel(subNodeName, channel);
}

void FbxAnimCurveNode::SetCurveDefaultValue(FbxAnimCurve* curve, float value)
{
    // Going through KeyCurve pushes the curve's extrapolation as well; a curve without keys
    // storage is left alone.
    if (AnimKeyCurve* keys = curve ? curve->KeyCurve() : nullptr)
        keys->SetDefaultValue(value);
}

// --- Queries ---

bool FbxAnimCurveNode::HasOwnKeyedChannel() const
{
    const int channelCount = CountChannels();
    for (int i = 0; i < channelCount; ++i)
    {
        const FbxAnimCurve* curve = FirstCurveOn(ChannelPropertyAt(i));
        if (curve && curve->KeyTotal() > 0)
            return true;
    }
    return false;
}

bool FbxAnimCurveNode::HasKeyedChannels(bool recursive) const
{
    // Without recursion, an empty composite answers false, and otherwise only this node's own
    // channels are checked.
    if (!recursive)
        return !IsEmptyComposite() && HasOwnKeyedChannel();
    return FindInSubtree(true, [](const FbxAnimCurveNode* node)
                         { return node->HasOwnKeyedChannel(); }) != nullptr;
}

bool FbxAnimCurveNode::IsEmptyComposite() const
{
    // An empty composite has child nodes but no curves on its root and no channels.
    return CountChildNodes() > 0 && RootProperty().SourceObjectCountOf(Curves()) == 0 &&
           CountChannels() == 0;
}

bool FbxAnimCurveNode::KeySpanOfChannels(TimeSpan& span) const
{
    bool found = false;
    // The visitor always returns false, so every node of the subtree is visited; the walk serves
    // only to fill span and found.
    FindInSubtree(true,
                  [&](const FbxAnimCurveNode* node)
                  {
                      const int channelCount = node->CountChannels();
                      for (int i = 0; i < channelCount; ++i)
                      {
                          const FbxAnimCurve* curve = FirstCurveOn(node->ChannelPropertyAt(i));
                          TimeSpan curveSpan;
                          if (curve && curve->KeySpan(curveSpan))
                          {
                              // span is never reset here, so the result widens whatever span the
                              // caller passed in.
                              span.Widen(curveSpan, 1);
                              found = true;
                          }
                      }
                      return false;
                  });
    return found;
}

void FbxAnimCurveNode::CollectStackCurves(const FbxAnimStack* stack,
                                          KitArray<FbxAnimCurve*>& curves)
{
    // The output is cleared even when the stack is null.
    curves.Clear();
    if (!stack)
        return;
    const int layerCount = stack->LayerCount();
    for (int l = 0; l < layerCount; ++l)
    {
        // Only curve nodes linked directly to each layer's root are read; their child nodes are
        // not descended into.
        const PropertyRef& layer = stack->LayerAt(l)->RootProperty();
        const int nodeCount = layer.SourceObjectCountOf(CurveNodes());
        for (int n = 0; n < nodeCount; ++n)
            AppendChannelCurves(
                static_cast<FbxAnimCurveNode*>(layer.SourceObjectOfAt(CurveNodes(), n)), curves);
    }
}

void FbxAnimCurveNode::CollectObjectCurves(const FbxObject* object, const FbxAnimStack* stack,
                                           KitArray<FbxAnimCurve*>& curves)
{
    curves.Clear();
    if (!object || !stack)
        return;
    const int layerCount = stack->LayerCount();
    for (int l = 0; l < layerCount; ++l)
    {
        const FbxAnimLayer* layer = stack->LayerAt(l);
        // Every property of the object is checked on every layer, so curves come in layer order
        // and then in property order.
        for (PropertyRef property = object->PropertyWalkStart(); property.Exists();
             property = object->PropertyWalkNext(property))
            if (const FbxAnimCurveNode* node = CurveNodeInLayer(property, layer))
                AppendChannelCurves(node, curves);
    }
}

const KitArray<FbxAnimCurveNode::ChannelSource>& FbxAnimCurveNode::ChannelSources()
{
    // Curves come and go with the graph's links, channels with the node's properties: while
    // neither moved anywhere, the list stands without a look at the channels.
    const uint64_t version = AnimationGraphVersion();
    const uint64_t shapes = PropertyStore::ShapeChangeCount();
    if (version == sourcesVersion_ && shapes == sourcesShapes_)
        return sources_;
    // When only the shape count moved, the list is kept if the same channels still stand in the
    // same order. A move of the graph version always rebuilds, since curves or keys may have been
    // linked or replaced.
    if (version != sourcesVersion_ || !SourcesMatchChannels())
    {
        sources_.Clear();
        for (PropertyHandle child = channels.Handle().FirstChild(); child.Exists();
             child = child.NextSibling())
        {
            const PropertyRef channel(child);
            FbxAnimCurve* curve = FirstCurveOn(channel);
            // Keys are taken directly only from FbxAnimCurveKFCurve, without pushing
            // extrapolation; curves of other classes are left to EvaluateAt.
            AnimKeyCurve* keys = curve && curve->ClassOf().IsA(FbxAnimCurveKFCurve::ClassId)
                                     ? static_cast<FbxAnimCurveKFCurve*>(curve)->StoredKeys()
                                     : nullptr;
            sources_.Append({channel, curve, keys});
        }
        // A fresh stamp is issued only when the list is rebuilt, so ChannelsStamp callers can tell
        // a new channel list from the old one.
        channelsStamp_ = ++gChannelListCount;
    }
    // Both counters are recorded even when the list was kept, so the next call takes the fast
    // path.
    sourcesVersion_ = version;
    sourcesShapes_ = shapes;
    return sources_;
}

bool FbxAnimCurveNode::SourcesMatchChannels() const
{
    // Property ids are never reused, so the same ids in the same order are the same channels.
    int i = 0;
    for (PropertyHandle child = channels.Handle().FirstChild(); child.Exists();
         child = child.NextSibling(), ++i)
        if (i == sources_.Count() || sources_[i].channel.Id() != child.Id() ||
            sources_[i].channel.Page() != child.Page())
            return false;
    // The check also fails when sources_ holds more entries than there are channels.
    return i == sources_.Count();
}

uint64_t FbxAnimCurveNode::ChannelsStamp()
{
    ChannelSources();
    return channelsStamp_;
}

void FbxAnimCurveNode::EvaluateSources(const ChannelSource* sources, int count, int32_t* hints,
                                       double* values, TimeValue time)
{
    for (int i = 0; i < count; ++i)
    {
        const ChannelSource& source = sources[i];
        // Without a hint array, every source is evaluated with a null hint.
        int* hint = hints ? &hints[i] : nullptr;
        // The raw keys come first, then the curve's EvaluateAt, and last the channel's own value
        // when no curve is linked.
        if (source.keys)
            values[i] = source.keys->Evaluate(time, hint);
        else if (source.curve)
            values[i] = source.curve->EvaluateAt(time, hint);
        else
            values[i] = source.channel.ValueAsDouble();
    }
}

int FbxAnimCurveNode::EvaluateChannels(double* values, int count, TimeValue time)
{
    if (!values)
        return 0;
    // Hints are made on the first evaluation, one zeroed int per channel counted then, and at
    // least one element is asked for. If the allocation fails, the count stays 0 and the next call
    // tries again.
    if (!hints_)
    {
        hintCount_ = CountChannels();
        hints_ = static_cast<int32_t*>(
            KitCalloc(size_t(hintCount_ > 0 ? hintCount_ : 1), sizeof(int32_t)));
        if (!hints_)
            hintCount_ = 0;
    }
    // With a quaternion mode and a channel tree, the tree writes the values and the cached sources
    // are not read.
    if (quaternionMode_ != 0)
        if (AnimCurveChannelNode* tree = TreeForEvaluation())
            return tree->Evaluate(values, count, time, hintCount_ > 0 ? hints_ : nullptr, true);
    const KitArray<ChannelSource>& sources = ChannelSources();
    // For example, count 4 with 3 sources writes 3 values, and count 2 writes 2.
    const int written = count < sources.Count() ? count : sources.Count();
    // Hints only for the channels counted when they were made.
    const int hinted = written < hintCount_ ? written : hintCount_;
    // For example, 5 channels written with 3 hints: the first 3 use their hints and the last 2 go
    // without.
    EvaluateSources(sources.Items(), hinted, hints_, values, time);
    EvaluateSources(sources.Items() + hinted, written - hinted, nullptr, values + hinted, time);
    return written;
}

bool FbxAnimCurveNode::EvaluateIntoBuffer(double* values, int capacity, TimeValue time)
{
    // A buffer smaller than the channel count fails before anything is written; otherwise the
    // count written is not reported.
    if (!values || capacity < CountChannels())
        return false;
    EvaluateChannels(values, capacity, time);
    return true;
}

void FbxAnimCurveNode::SetKindFromProperty(const PropertyRef& property)
{
    // An empty short name means the kind is decided by the data type alone.
    kind_ = KindOf(property, "");
}

bool FbxAnimCurveNode::SetQuaternionMode(int32_t mode)
{
    // Only modes 0 through kMaxQuaternionMode are accepted; any other mode changes nothing.
    if (mode < 0 || mode > kMaxQuaternionMode)
        return false;
    if (mode != quaternionMode_)
    {
        quaternionMode_ = int16_t(mode);
        // Evaluation reads the node another way now.
        AnimationGraphChanged();
    }
    // The channel tree is given the mode even when it did not change.
    if (channelTree_)
        channelTree_->SetQuaternionMode(mode);
    return true;
}

} // namespace kit
