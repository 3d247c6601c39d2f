/*
 * Gives callers a value-type reference to one property, a store page plus an id on it, and
 * forwards nearly every query and change to a PropertyHandle on that page, turning failures into
 * an invalid reference, zero, empty text or false. Anything that needs the owning object goes
 * through the table of hooks installed by InstallPropertyOwnerHooks: an object's root property,
 * its name, whether it is constructed, and its property and connection events. Writes and reads
 * are bracketed by property events, and every link or unlink sends its events to both owners,
 * where the first kind can refuse the change. Id 0 is the root property, whose name is the
 * owner's.
 */
#include "objects/PropertyRef.h"

#include "foundation/KitArray.h"
#include "foundation/KitStringList.h"
#include "objects/ClassBuildRecord.h"
#include "objects/ClassInfo.h"
#include "objects/ConnectionEnd.h"
#include "objects/ConnectionEvent.h"
#include "objects/ConnectionHolder.h"
#include "objects/LocalValue.h"
#include "objects/ObjectFilter.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"

namespace kit
{

namespace
{

// Starts all null. Each missing hook falls back rather than failing: objects have no root, names
// read as empty, and events never refuse anything.
PropertyOwnerHooks gOwnerHooks = {};

// A handle whose id is -1 becomes the one invalid handle, so that SameAs treats all alike.
PropertyRef Valid(const PropertyHandle& handle)
{
    // Invalid references compare and test alike whatever page they came from, so every lookup
    // below passes its handle through here.
    return handle.Exists() ? PropertyRef(handle) : PropertyRef();
}

PropertyRef RootOf(const FbxObject* object)
{
    // Without an object or the root hook the result is invalid, so every member that takes an
    // object quietly fails.
    return object && gOwnerHooks.rootProperty ? gOwnerHooks.rootProperty(object) : PropertyRef();
}

bool SendConnectionEvent(FbxObject* owner, const ConnectionEvent& event)
{
    // True lets the change go on: an object-less end or an unset hook never vetoes a link.
    return !owner || !gOwnerHooks.onConnectionEvent || gOwnerHooks.onConnectionEvent(owner, event);
}

// The filter of links to objects, narrowed by another filter when one is given. Without the
// object class no object was ever made, and the filter takes nothing.
ObjectFilter ObjectsOf(const ObjectFilter* filter)
{
    ObjectFilter objects =
        ObjectFilter::ForClass(gOwnerHooks.objectClass ? gOwnerHooks.objectClass() : ClassRef());
    // An empty filter counts as none, so the result is the bare object filter.
    return filter && !filter->IsEmpty() ? ObjectFilter::And(*filter, objects) : objects;
}

int32_t NormaliseLinkType(int32_t linkType)
{
    // Fills each empty group of bits with a default. For example, 0 becomes 0x6, 0x1 becomes 0x5
    // and 0x8 becomes 0xA, while 0x9 stays unchanged.
    if (!(linkType & 0x3))
        linkType |= 0x2;
    if (!(linkType & 0x1C))
        linkType |= 0x4;
    return linkType;
}

} // namespace

void InstallPropertyOwnerHooks(const PropertyOwnerHooks& hooks)
{
    // Replaces the whole table, so a hook left null in the new table is cleared even if an earlier
    // call set it.
    gOwnerHooks = hooks;
}

const PropertyOwnerHooks& CurrentPropertyOwnerHooks()
{
    return gOwnerHooks;
}

bool PropertyRef::LessThan(const PropertyRef& other) const
{
    return Handle().LessThan(other.Handle());
}

FbxObject* PropertyRef::OwnerObject() const
{
    // Invalid references have no owner; otherwise the page answers for every property on it.
    return Exists() ? page_->Owner() : nullptr;
}

bool PropertyRef::SendPropertyEvent(int kind) const
{
    FbxObject* owner = OwnerObject();
    // Events go only to an owner the hook reports as constructed; in every other case the
    // operation goes on as if allowed.
    if (!owner || !gOwnerHooks.onPropertyEvent || !gOwnerHooks.isConstructed ||
        !gOwnerHooks.isConstructed(owner))
        return true;
    return gOwnerHooks.onPropertyEvent(owner, kind, *this);
}

// --- Creation, removal and navigation ---

PropertyRef PropertyRef::CreateChild(const DataTypeRef& type, const char* name, const char* label,
                                     bool reuse, bool* existed) const
{
    // Cleared first, so it reads false on every failure path below.
    if (existed)
        *existed = false;
    if (!Exists())
        return PropertyRef();
    // A build session is consulted only for a named property that may be reused.
    ClassBuildSession* build = reuse && name ? page_->Build() : nullptr;
    if (reuse)
    {
        int32_t replayed = -1;
        // A replayed id skips the name search. Without one, the child is looked up by name,
        // case-sensitively.
        PropertyRef found = build && build->Replay(id_, name, &replayed)
                                ? PropertyRef(page_, replayed)
                                : FindChild(name, true);
        if (found.Exists())
        {
            if (existed)
                *existed = true;
            // A child found by name is noted, so a later replay of the same build can return its
            // id directly.
            if (replayed < 0 && build)
                build->Note(id_, page_->NameOf(found.id_), found.id_);
            return found;
        }
    }
    // Reached when reuse is off or nothing was found, so with reuse off a second child of the same
    // name is made.
    PropertyRef child = Valid(Handle().CreateChild(name, type));
    if (child.Exists() && label)
        child.Handle().SetLabel(label);
    if (child.Exists() && build)
        build->Note(id_, page_->NameOf(child.id_), child.id_);
    return child;
}

PropertyRef PropertyRef::CreatePooledChild(const DataTypeRef& type, PooledName name,
                                           uint32_t flags) const
{
    if (!Exists())
        return PropertyRef();
    // The name goes in as the pooled pointer, with no lookup and no reuse; a -1 id from the page
    // becomes an invalid reference.
    return Valid(PropertyHandle(page_, page_->AddPooledChild(id_, name, type.Page(), flags)));
}

PropertyRef PropertyRef::CreateOnObject(const FbxObject* object, const DataTypeRef& type,
                                        const char* name, const char* label, bool reuse,
                                        bool* existed)
{
    if (existed)
        *existed = false;
    return RootOf(object).CreateChild(type, name, label, reuse, existed);
}

PropertyRef PropertyRef::CreateCopyUnder(const PropertyRef& source, bool reuse) const
{
    if (!Exists())
        return PropertyRef();
    // Names and labels are pooled (a root's name is its owner's): they are passed as they stand.
    const char* name = source.NameChars();
    if (reuse)
    {
        // With reuse on, a same-named child, matched case-sensitively, is returned as it stands,
        // with none of the source's label, bounds, flags or labels copied.
        PropertyRef found = FindChild(name, true);
        if (found.Exists())
            return found;
    }
    PropertyStore* typePage = source.DataType().Page();
    // A source with a type page passes that page on; otherwise only its base code is used.
    const int32_t id = typePage ? page_->AddChild(id_, name, typePage)
                                : page_->AddChildOfCode(id_, name, source.BaseTypeCode());
    PropertyRef copy = Valid(PropertyHandle(page_, id));
    if (!copy.Exists())
        return copy;

    // The source's label is copied even when it is empty.
    copy.Handle().SetLabel(source.Handle().LabelOf());
    // Each bound is copied only when the source has it and the copy's type takes bounds.
    if (source.HasLowerBound() && copy.AcceptsBounds())
        copy.StoreLowerBound(source.LowerBound());
    if (source.HasUpperBound() && copy.AcceptsBounds())
        copy.StoreUpperBound(source.UpperBound());
    // The new property states every flag itself, all clear: only the source's set ones change.
    const uint32_t sourceFlags = source.FlagsWord();
    for (uint32_t bit :
         {PropertyFlags::ClassDefined, PropertyFlags::Animatable, PropertyFlags::Animated,
          PropertyFlags::CreatedWhileReading, PropertyFlags::UserDefined, PropertyFlags::NotWritten,
          PropertyFlags::Hidden})
        if (sourceFlags & bit)
            copy.ChangeFlag(bit, true);
    // Added in one pass: an enum may carry thousands of labels, each copied onto every object.
    const int32_t labelCount = source.EnumLabelCount();
    if (labelCount > 0)
    {
        KitStringList labels;
        for (int32_t i = 0; i < labelCount; ++i)
            if (const char* text = source.EnumLabelAt(i))
                labels.Append(text);
        copy.AddEnumLabels(labels);
    }
    return copy;
}

PropertyRef PropertyRef::CreateCopyOnObject(const FbxObject* object, const PropertyRef& source,
                                            bool reuse)
{
    return RootOf(object).CreateCopyUnder(source, reuse);
}

bool PropertyRef::DestroyProperty()
{
    if (!Exists())
        return false;
    // Links go first, each through Unlink, so both owners of every link receive its events while
    // the property still exists.
    UnlinkAllSources();
    UnlinkAllDestinations();
    PropertyHandle handle = Handle();
    if (!handle.Remove())
        return false;
    *this = PropertyRef();
    return true;
}

bool PropertyRef::DestroyWithChildren()
{
    if (!Exists())
        return false;
    // Children go first, because DestroyProperty removes only the one property.
    RemoveChildProperties();
    return DestroyProperty();
}

void PropertyRef::RemoveChildProperties()
{
    // Depth first without recursion (files shape the depth): the deepest first descendant goes
    // first, which is the order a recursive walk over first children gives.
    for (;;)
    {
        // For example, with A over B over C, C goes first, then B, then A's next first child,
        // until none remains.
        PropertyRef leaf = FirstChildProperty();
        if (!leaf.Exists())
            return;
        for (PropertyRef child = leaf.FirstChildProperty(); child.Exists();
             child = child.FirstChildProperty())
            leaf = child;
        if (!leaf.DestroyProperty())
            return; // the page only inherits it: nothing more can go
    }
}

PropertyRef PropertyRef::FindChild(const char* name, bool caseSensitive) const
{
    // A null name gives an invalid reference rather than reaching the handle.
    return Exists() && name ? Valid(Handle().FindChild(name, caseSensitive)) : PropertyRef();
}

PropertyRef PropertyRef::FindChildByPath(const char* path, bool caseSensitive) const
{
    return Exists() && path ? Valid(Handle().FindByPath(path, "|", caseSensitive)) : PropertyRef();
}

PropertyRef PropertyRef::FindChildByPath(std::string_view path, bool caseSensitive,
                                         PropertyRef* lastParent) const
{
    // Cleared first, so it is invalid whenever the walk cannot start.
    if (lastParent)
        *lastParent = PropertyRef();
    if (!Exists())
        return PropertyRef();
    PropertyHandle parent;
    const PropertyHandle found =
        Handle().FindByPath(path, '|', caseSensitive, lastParent ? &parent : nullptr);
    if (lastParent)
        *lastParent = Valid(parent);
    return Valid(found);
}

PropertyRef PropertyRef::FirstChildProperty() const
{
    return Exists() ? Valid(Handle().FirstChild()) : PropertyRef();
}

PropertyRef PropertyRef::ParentProperty() const
{
    return Exists() ? Valid(Handle().Parent()) : PropertyRef();
}

// --- Description ---

DataTypeRef PropertyRef::DataType() const
{
    return Exists() ? Handle().DataType() : DataTypeRef();
}

PropertyTypeCode PropertyRef::BaseTypeCode() const
{
    return Exists() ? Handle().TypeCodeOf() : TypeCode::None;
}

const char* PropertyRef::NameChars() const
{
    if (!Exists())
        return "";
    if (id_ == 0)
    {
        FbxObject* owner = page_->Owner();
        return owner && gOwnerHooks.readName ? gOwnerHooks.readName(owner) : "";
    }
    return page_->NameOf(id_);
}

KitString PropertyRef::NameText() const
{
    return KitString(NameChars());
}

KitString PropertyRef::PathName() const
{
    if (!Exists())
        return KitString();
    // Parents are made before their children, so the walk up ends.
    KitArray<int32_t> line;
    // Collects ids from this one up to the root and stops at id 0. For example, id 7 under 3 under
    // 0 gives [7, 3], and the path "name of 3|name of 7".
    for (int32_t id = id_; id > 0; id = page_->ParentId(id))
        line.Append(id);
    // Only the root leaves the list empty; its name is the owner's.
    if (line.IsEmpty())
        return NameText();
    KitString path(page_->NameOf(line.Last()));
    for (int i = line.Count() - 2; i >= 0; --i)
    {
        path += "|";
        path += page_->NameOf(line[i]);
    }
    return path;
}

KitString PropertyRef::LabelText(bool nameFallback) const
{
    if (!Exists())
        return KitString();
    const char* label = Handle().LabelOf();
    // An empty label counts as no label when a fallback is asked for.
    if (!*label && nameFallback)
        return NameText();
    return KitString(label);
}

bool PropertyRef::SetLabel(const KitString& label) const
{
    return Exists() && Handle().SetLabel(label.ConstChars());
}

int32_t PropertyRef::UserInt() const
{
    return Exists() ? Handle().UserIntOf() : 0;
}

bool PropertyRef::SetUserInt(int32_t value) const
{
    return Exists() && Handle().SetUserInt(value);
}

void* PropertyRef::DataPointer() const
{
    return Exists() ? Handle().UserPointerOf() : nullptr;
}

bool PropertyRef::SetDataPointer(void* pointer) const
{
    return Exists() && Handle().SetUserPointer(pointer);
}

// --- Flags and value state ---

bool PropertyRef::ChangeFlag(uint32_t bits, bool on) const
{
    return Exists() && Handle().ChangeFlag(bits, on, true);
}

uint32_t PropertyRef::FlagsWord() const
{
    return Exists() ? Handle().FlagsWord() : 0;
}

bool PropertyRef::IsFlagOverridden(uint32_t bits) const
{
    // Overridden means the deep inheritance check says the flag is not inherited; invalid
    // references report false.
    return Exists() && !Handle().FlagInheritState(bits, true);
}

bool PropertyRef::IsFlagInheritedShallow(uint32_t bits) const
{
    return !Exists() || Handle().FlagInheritState(bits, false);
}

bool PropertyRef::SetFlagInheritance(uint32_t bits, int operation) const
{
    return Exists() && Handle().PinOrReleaseFlags(operation, bits);
}

int PropertyRef::ValueSourceState() const
{
    // Gives 1 for an invalid reference or a value taken from elsewhere (shallow check), and 0 for
    // one held here.
    return !Exists() || Handle().ValueSource(false) ? 1 : 0;
}

bool PropertyRef::IsValueOverridden() const
{
    // Invalid references count as overridden here, while HasDefaultValueState tests existence
    // first.
    return !Exists() || !Handle().ValueSource(true);
}

bool PropertyRef::ForceValueInheritState(int state) const
{
    // Any state other than 0 or 1 is refused without reaching the handle.
    return Exists() && (state == 0 || state == 1) && Handle().ForceValueInherit(state);
}

bool PropertyRef::HasDefaultValueState() const
{
    // Down the chain of instanced objects, looking the property up by name in each.
    for (PropertyRef property = *this;;)
    {
        // Walks toward instanced objects. A value not overridden is the default; one held locally,
        // or one on a property with no owner, is not. Otherwise the same-named property on the
        // instanced page is tested next, and a missing page, owner or property ends the walk as
        // default.
        if (!property.Exists() || !property.IsValueOverridden())
            return true;
        if (property.ValueSourceState() == 0 || !property.OwnerObject())
            return false;
        PropertyStore* instanced = property.page_->InstancedPage();
        if (!instanced || !instanced->Owner())
            return true;
        property = PropertyRef(instanced, 0).FindChildByPath(property.NameChars(), true);
    }
}

// --- Typed values ---

bool PropertyRef::WriteTyped(const void* value, PropertyTypeCode code, bool compareFirst) const
{
    if (!Exists() || !value)
        return false;
    // A refusal from the owner stops the write before the value changes.
    if (!SendPropertyEvent(kBeforeSet))
        return false;
    if (!Handle().WriteValue(value, code, compareFirst))
        return false;
    // The write has already happened here, so false can also mean that the after-event refused.
    return SendPropertyEvent(kValueSet);
}

bool PropertyRef::ReadTyped(void* buffer, PropertyTypeCode code) const
{
    if (!Exists() || !buffer)
        return false;
    if (!SendPropertyEvent(kBeforeGet))
        return false;
    // No event follows a read, so a refused read leaves the buffer untouched.
    return Handle().ReadValue(buffer, code);
}

PropertyTypeCode PropertyRef::FamilyCode() const
{
    const PropertyTypeCode code = BaseTypeCode();
    // Enum and string list values travel as integers, so reads, compares and copies go through an
    // integer buffer.
    return code == TypeCode::Enum || code == TypeCode::StringList ? TypeCode::Integer : code;
}

bool PropertyRef::ValueEquals(const PropertyRef& other) const
{
    const PropertyTypeCode code = FamilyCode();
    // Null and reference values never compare equal, not even a property with itself.
    if (code == TypeCode::None || code == TypeCode::Reference)
        return false;
    LocalValue mine(code);
    LocalValue theirs(code);
    if (!mine.IsValid() || !theirs.IsValid())
        return false;
    // As the typed members do: a failed read leaves the zero value, which is compared.
    ReadTyped(mine.Data(), code);
    other.ReadTyped(theirs.Data(), code);
    return ValuesEqual(mine.Data(), theirs.Data(), code);
}

bool PropertyRef::CopyValueFrom(const PropertyRef& source) const
{
    const PropertyTypeCode base = BaseTypeCode();
    // Both base codes must match exactly; matching families are not enough.
    if (base != source.BaseTypeCode() || base == TypeCode::None || base == TypeCode::Reference)
        return false;
    const PropertyTypeCode code = FamilyCode();
    LocalValue value(code);
    if (!value.IsValid())
        return false;
    // A failed read leaves the zero value, which is then written.
    source.ReadTyped(value.Data(), code);
    return WriteTyped(value.Data(), code, true);
}

AffineMatrix PropertyRef::ValueAsMatrix() const
{
    // Starts all zeros, so a failed read gives the zero matrix rather than an identity.
    const double zeros[16] = {};
    AffineMatrix value(zeros);
    ReadTyped(&value, TypeCode::Matrix);
    return value;
}

// --- Bounds ---

bool PropertyRef::AcceptsBounds() const
{
    // Only these codes refuse bounds; every other code, including ones added later, accepts them.
    switch (BaseTypeCode())
    {
    case TypeCode::Double4:
    case TypeCode::Matrix:
    case TypeCode::String:
    case TypeCode::Time:
    case TypeCode::Reference:
    case TypeCode::Blob:
    case TypeCode::Distance:
    case TypeCode::DateTime:
        return false;
    default:
        return true;
    }
}

bool PropertyRef::StoreLowerBound(double value) const
{
    // The lower bound is kept in slot 0 and the upper in slot 2, always as a double.
    return Exists() && AcceptsBounds() && Handle().StoreBound(0, &value, TypeCode::Double);
}

bool PropertyRef::StoreUpperBound(double value) const
{
    return Exists() && AcceptsBounds() && Handle().StoreBound(2, &value, TypeCode::Double);
}

bool PropertyRef::StoreBounds(double minimum, double maximum) const
{
    // Both are tried even when the first fails; true only if both were stored.
    const bool lower = StoreLowerBound(minimum);
    const bool upper = StoreUpperBound(maximum);
    return lower && upper;
}

bool PropertyRef::HasLowerBound() const
{
    return Exists() && Handle().HasBound(0);
}

bool PropertyRef::HasUpperBound() const
{
    return Exists() && Handle().HasBound(2);
}

double PropertyRef::LowerBound() const
{
    // Zero when there is no property or the read fails.
    double value = 0;
    if (Exists())
        Handle().ReadBound(0, &value, TypeCode::Double);
    return value;
}

double PropertyRef::UpperBound() const
{
    double value = 0;
    if (Exists())
        Handle().ReadBound(2, &value, TypeCode::Double);
    return value;
}

// --- Enum labels ---

int32_t PropertyRef::AddEnumLabel(const char* text) const
{
    // A null label is refused here with -1.
    return Exists() && text ? Handle().AddEnumLabel(text) : -1;
}

int32_t PropertyRef::AddEnumLabels(const KitStringList& texts) const
{
    return Exists() ? Handle().AddEnumLabels(texts) : -1;
}

// The store answers with the base code for a property without labels; a property that is not
// an enum does nothing and answers -1.
int32_t PropertyRef::InsertEnumLabel(int32_t index, const char* text) const
{
    return HoldsEnumLabels() && text ? Handle().InsertEnumLabel(index, text) : -1;
}

int32_t PropertyRef::ReplaceEnumLabel(int32_t index, const char* text) const
{
    return HoldsEnumLabels() && text ? Handle().ReplaceEnumLabel(index, text) : -1;
}

bool PropertyRef::HoldsEnumLabels() const
{
    const PropertyTypeCode code = BaseTypeCode();
    return code == TypeCode::Enum || code == TypeCode::StringList;
}

void PropertyRef::RemoveEnumLabelAt(int32_t index) const
{
    if (Exists())
        Handle().RemoveEnumLabelAt(index);
}

int32_t PropertyRef::EnumLabelCount() const
{
    return Exists() ? Handle().EnumLabelCount() : 0;
}

const char* PropertyRef::EnumLabelAt(int32_t index) const
{
    return Exists() ? Handle().EnumLabelAt(index) : "";
}

PropertyRef PropertyRef::InitDouble(const FbxObject* object, const char* name,
                                    const DataTypeRef& type, const double* defaultValue, bool force,
                                    uint32_t flagBits)
{
    bool existed = false;
    // Created or reused by name, with an empty label, on the object's root.
    PropertyRef property = CreateOnObject(object, type, name, "", true, &existed);
    if (!property.Exists())
        return property;
    // Flags and default are applied only to a new property, or when forced, so a reused one keeps
    // its value; ClassDefined is set in every case.
    if (force || !existed)
    {
        property.ChangeFlag(flagBits, true);
        if (defaultValue)
            property.WriteTyped(defaultValue, TypeCode::Double, false);
    }
    property.ChangeFlag(PropertyFlags::ClassDefined, true);
    return property;
}

// --- Links ---

bool PropertyRef::Link(const PropertyRef& destination, const PropertyRef& source, int32_t linkType,
                       int32_t side)
{
    if (!destination.Exists() || !source.Exists())
        return false;
    // The link type given to the holder is always normalised, so 0 is never passed on.
    linkType = NormaliseLinkType(linkType);
    FbxObject* sourceOwner = source.OwnerObject();
    FbxObject* destinationOwner = destination.OwnerObject();
    ConnectionEvent event = {ConnectionEvent::kMayLink, side, &source, &destination};
    // The source's owner is asked before the destination's, and a refusal from either stops the
    // link with no further events.
    if (!SendConnectionEvent(sourceOwner, event) || !SendConnectionEvent(destinationOwner, event))
        return false;
    event.kind = ConnectionEvent::kLinking;
    // Results of the linking and attempted events are ignored; they only inform.
    SendConnectionEvent(sourceOwner, event);
    SendConnectionEvent(destinationOwner, event);
    const bool linked = ConnectionHolder::LinkEnds(destination.Handle(), source.Handle(), linkType);
    event.kind = ConnectionEvent::kLinkAttempted;
    // A zero count marks a failed link; otherwise it carries the global change count after the
    // link.
    event.linkedAtChange = linked ? ConnectionEnd::LinkChangeCount() : 0;
    SendConnectionEvent(sourceOwner, event);
    SendConnectionEvent(destinationOwner, event);
    return linked;
}

bool PropertyRef::Unlink(const PropertyRef& destination, const PropertyRef& source, int32_t side)
{
    if (!destination.Exists() || !source.Exists())
        return false;
    FbxObject* sourceOwner = source.OwnerObject();
    FbxObject* destinationOwner = destination.OwnerObject();
    ConnectionEvent event = {ConnectionEvent::kMayUnlink, side, &source, &destination};
    if (!SendConnectionEvent(sourceOwner, event) || !SendConnectionEvent(destinationOwner, event))
        return false;
    event.kind = ConnectionEvent::kUnlinking;
    SendConnectionEvent(sourceOwner, event);
    SendConnectionEvent(destinationOwner, event);
    // Unlike Link, no change count is reported here.
    const bool unlinked = ConnectionHolder::UnlinkEnds(destination.Handle(), source.Handle());
    event.kind = ConnectionEvent::kUnlinkAttempted;
    SendConnectionEvent(sourceOwner, event);
    SendConnectionEvent(destinationOwner, event);
    return unlinked;
}

bool PropertyRef::LinkSource(const PropertyRef& source, int32_t linkType) const
{
    return Link(*this, source, linkType, ConnectionEvent::kAskedOnDestination);
}

bool PropertyRef::LinkSourceObject(const FbxObject* object, int32_t linkType) const
{
    return object && LinkSource(RootOf(object), linkType);
}

bool PropertyRef::LinkDestination(const PropertyRef& destination, int32_t linkType) const
{
    return Link(destination, *this, linkType, ConnectionEvent::kAskedOnSource);
}

bool PropertyRef::LinkDestinationObject(const FbxObject* object, int32_t linkType) const
{
    return object && LinkDestination(RootOf(object), linkType);
}

bool PropertyRef::UnlinkSource(const PropertyRef& source) const
{
    return Unlink(*this, source, ConnectionEvent::kAskedOnDestination);
}

bool PropertyRef::UnlinkSourceObject(const FbxObject* object) const
{
    return object && UnlinkSource(RootOf(object));
}

bool PropertyRef::UnlinkDestinationProperty(const PropertyRef& destination) const
{
    return Unlink(destination, *this, ConnectionEvent::kAskedOnSource);
}

bool PropertyRef::UnlinkDestinationObject(const FbxObject* object) const
{
    return object && UnlinkDestinationProperty(RootOf(object));
}

bool PropertyRef::UnlinkAllSources() const
{
    return UnlinkFromLast([this] { return SourceCount(); },
                          [this](int n) { return UnlinkSource(SourcePropertyAt(n)); });
}

bool PropertyRef::UnlinkAllDestinations() const
{
    return UnlinkFromLast([this] { return DestinationCount(); }, [this](int n)
                          { return UnlinkDestinationProperty(DestinationPropertyAt(n)); });
}

// The filtered walks read the end's view of the filter, which follows every removal.
bool PropertyRef::UnlinkSourcesOf(const ObjectFilter& filter) const
{
    ConnectionEnd* end = End();
    // With no connection end nothing is linked, which counts as success.
    if (!end)
        return true;
    ConnectionFilter* connection = filter.Connection();
    ConnectionEnd* view = connection ? end->ViewFor(connection) : end;
    // Failing to make a filtered view is reported as false, and nothing is unlinked.
    if (!view)
        return false;
    return UnlinkFromLast([view] { return view->SourceCount(); },
                          [this, view](int n) { return UnlinkSource(OfEnd(view->SourceAt(n))); });
}

bool PropertyRef::UnlinkDestinationsOf(const ObjectFilter& filter) const
{
    ConnectionEnd* end = End();
    if (!end)
        return true;
    ConnectionFilter* connection = filter.Connection();
    ConnectionEnd* view = connection ? end->ViewFor(connection) : end;
    if (!view)
        return false;
    return UnlinkFromLast([view] { return view->DestinationCount(); }, [this, view](int n)
                          { return UnlinkDestinationProperty(OfEnd(view->DestinationAt(n))); });
}

bool PropertyRef::UnlinkAllSourceObjects() const
{
    // The object-class filter alone selects the links to objects.
    return UnlinkSourcesOf(ObjectsOf(nullptr));
}

bool PropertyRef::UnlinkAllDestinationObjects() const
{
    return UnlinkDestinationsOf(ObjectsOf(nullptr));
}

bool PropertyRef::UnlinkSourceObjectsOf(const ObjectFilter& filter) const
{
    return UnlinkSourcesOf(ObjectsOf(&filter));
}

bool PropertyRef::UnlinkDestinationObjectsOf(const ObjectFilter& filter) const
{
    return UnlinkDestinationsOf(ObjectsOf(&filter));
}

bool PropertyRef::HasSourceProperty(const PropertyRef& source) const
{
    // The holder takes the destination first: this property is the destination.
    return ConnectionHolder::EndsLinked(Handle(), source.Handle());
}

bool PropertyRef::HasSourceObject(const FbxObject* object) const
{
    return object && HasSourceProperty(RootOf(object));
}

bool PropertyRef::HasDestinationProperty(const PropertyRef& destination) const
{
    // Same check, with this property as the source.
    return ConnectionHolder::EndsLinked(destination.Handle(), Handle());
}

bool PropertyRef::HasDestinationObject(const FbxObject* object) const
{
    return object && HasDestinationProperty(RootOf(object));
}

void PropertyRef::DropConnectionViews() const
{
    if (ConnectionEnd* end = End())
        end->DestroyViews();
}

int PropertyRef::SourceCount() const
{
    const ConnectionEnd* end = End();
    return end ? end->SourceCount() : 0;
}

int PropertyRef::DestinationCount() const
{
    const ConnectionEnd* end = End();
    return end ? end->DestinationCount() : 0;
}

PropertyRef PropertyRef::SourcePropertyAt(int index) const
{
    const ConnectionEnd* end = End();
    return end ? OfEnd(end->SourceAt(index)) : PropertyRef();
}

PropertyRef PropertyRef::DestinationPropertyAt(int index) const
{
    const ConnectionEnd* end = End();
    return end ? OfEnd(end->DestinationAt(index)) : PropertyRef();
}

ConnectionEnd* PropertyRef::End() const
{
    // Can be null for a property with no connection end, which every caller treats as having no
    // links.
    return ConnectionHolder::EndOf(Handle());
}

PropertyRef PropertyRef::OfEnd(const ConnectionEnd* end)
{
    const ConnectionHolder* holder = ConnectionHolder::Of(end);
    // An end without a holder gives an invalid reference.
    return holder ? PropertyRef(holder->Page(), holder->Id()) : PropertyRef();
}

} // namespace kit
