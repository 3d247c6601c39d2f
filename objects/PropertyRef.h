// The public handle of one property of a property page: creation, look-up, description, typed
// reads and writes that give the owning object a say, bounds, enum labels, and the links between
// properties (an object takes part through its root property, id 0).
// A PropertyRef is a plain (page, id) value that owns nothing and is not told when its property
// goes; the invalid handle is (null, -1). Events: property events go to the owner only once it
// is constructed (kind 0 before a write, 1 after it, 2 before a read; a false answer vetoes 0
// and 2 and makes 1 report false); connection events go to both owners, the source's first.
// Owners are reached through the hooks that the object layer installs.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/DateTimeValue.h"
#include "foundation/DoubleTuples.h"
#include "foundation/HalfFloat.h"
#include "foundation/KitBlob.h"
#include "foundation/KitString.h"
#include "foundation/TimeValue.h"
#include "objects/DataTypeRef.h"
#include "objects/DistanceValue.h"
#include "objects/PropertyHandle.h"
#include "objects/PropertyNamePool.h"
#include "objects/PropertyTypeCode.h"

#include <cstdint>
#include <string_view>

namespace kit
{

class ClassRef;
class ConnectionEnd;
class FbxObject;
class ObjectFilter;
class PropertyRef;
struct ConnectionEvent;

// How properties reach the object owning their page. Until the hooks are installed, and for
// hooks left null, owners are treated as not constructed, answer every event with true, have
// the name "" and no root property, and there is no object class: no link ends at an object.
struct PropertyOwnerHooks
{
    bool (*isConstructed)(const FbxObject* owner);
    const char* (*readName)(const FbxObject* owner);
    // The object's root property (id 0 of its own page).
    PropertyRef (*rootProperty)(const FbxObject* owner);
    bool (*onPropertyEvent)(FbxObject* owner, int kind, const PropertyRef& property);
    bool (*onConnectionEvent)(FbxObject* owner, const ConnectionEvent& event);
    // The root class of every object, which the "objects only" link filters take.
    ClassRef (*objectClass)();
    // Whether the owner's connection hook passes unlink events over (null: it may not).
    bool (*ignoresUnlinks)(const FbxObject* owner);
};
void InstallPropertyOwnerHooks(const PropertyOwnerHooks& hooks);
const PropertyOwnerHooks& CurrentPropertyOwnerHooks();

class PropertyRef
{
public:
    enum PropertyEventKind : int
    {
        kBeforeSet = 0,
        kValueSet = 1,
        kBeforeGet = 2,
    };

    PropertyRef() = default;
    PropertyRef(PropertyStore* page, int32_t id) : page_(page), id_(id) {}
    explicit PropertyRef(const PropertyHandle& handle) : page_(handle.Page()), id_(handle.Id()) {}
    void Assign(const PropertyRef& other) { *this = other; }
    void AssignRaw(PropertyStore* page, int32_t id)
    {
        page_ = page;
        id_ = id;
    }

    PropertyStore* Page() const { return page_; }
    int32_t Id() const { return id_; }
    PropertyHandle Handle() const { return PropertyHandle(page_, id_); }
    bool Exists() const { return page_ && id_ != -1; }
    bool IsRoot() const { return page_ && id_ == 0; }
    bool SameAs(const PropertyRef& other) const { return page_ == other.page_ && id_ == other.id_; }
    // By page address (unsigned), then by id (signed).
    bool LessThan(const PropertyRef& other) const;
    bool GreaterThan(const PropertyRef& other) const { return other.LessThan(*this); }
    // Null for ownerless pages (class and data-type pages) and the invalid handle.
    FbxObject* OwnerObject() const;

    // --- Creation, removal and navigation ---
    // A new child; with reuse, an existing child of that exact name is returned unchanged
    // (whatever its type and label) and *existed set. A null label leaves the label unset.
    PropertyRef CreateChild(const DataTypeRef& type, const char* name, const char* label,
                            bool reuse, bool* existed = nullptr) const;
    // A new child named by a pooled name, with the flag bits set (as a reader's created
    // property): CreateChild without label or reuse, then ChangeFlag(flags, true), in one step.
    PropertyRef CreatePooledChild(const DataTypeRef& type, PooledName name, uint32_t flags) const;
    static PropertyRef CreateOnObject(const FbxObject* object, const DataTypeRef& type,
                                      const char* name, const char* label, bool reuse,
                                      bool* existed = nullptr);
    // A child with the source's name, type, label, bounds, flags (not lock and mute) and enum
    // labels, holding its type's default value.
    PropertyRef CreateCopyUnder(const PropertyRef& source, bool reuse) const;
    static PropertyRef CreateCopyOnObject(const FbxObject* object, const PropertyRef& source,
                                          bool reuse);
    // Unlinks every source and destination (with events), then removes the property from its
    // page; removing a root destroys the whole page. The handle becomes invalid on success.
    bool DestroyProperty();
    // The children first, depth first, then the property itself.
    bool DestroyWithChildren();
    void RemoveChildProperties();
    // caseSensitive set: exact names; clear: letter case is ignored.
    PropertyRef FindChild(const char* name, bool caseSensitive) const;
    // Names separated by "|", walked downwards from this property.
    PropertyRef FindChildByPath(const char* path, bool caseSensitive) const;
    // The same for a path given by its bytes (a name read from a file), which ends at its first
    // NUL as the same text would as a C string. With lastParent, also the property the last
    // name was looked up under (invalid when an earlier name was missing): where a missing
    // property of that path would be made, found in the same walk.
    PropertyRef FindChildByPath(std::string_view path, bool caseSensitive,
                                PropertyRef* lastParent = nullptr) const;
    PropertyRef FirstChildProperty() const;
    PropertyRef ParentProperty() const;

    // --- Description ---
    DataTypeRef DataType() const;
    PropertyTypeCode BaseTypeCode() const;
    // A root's name is its owner's name; "" for the invalid handle.
    KitString NameText() const;
    const char* NameChars() const;
    // The names below the root joined with "|"; never the object's name, except as the whole
    // full name of a root.
    KitString PathName() const;
    KitString LabelText(bool nameFallback) const;
    bool SetLabel(const KitString& label) const;
    int32_t UserInt() const;
    bool SetUserInt(int32_t value) const;
    void* DataPointer() const;
    bool SetDataPointer(void* pointer) const;

    // --- Flags and value state ---
    bool ChangeFlag(uint32_t bits, bool on) const;
    uint32_t FlagsWord() const;
    bool HasFlag(uint32_t bits) const { return (FlagsWord() & bits) != 0; }
    bool IsFlagOverridden(uint32_t bits) const;
    bool IsFlagInheritedShallow(uint32_t bits) const;
    // Operation 0 pins the inherited state of the bits on this page; 1 releases them.
    bool SetFlagInheritance(uint32_t bits, int operation) const;
    // 0 when this page holds the value, 1 when it is inherited (or held nowhere).
    int ValueSourceState() const;
    // False only for a value inherited from the last page that holds one (the class default).
    bool IsValueOverridden() const;
    // 0: give the property its own copy of the value; 1: return it to the inherited value.
    bool ForceValueInheritState(int state) const;
    // True when neither the object nor any object it instances holds its own value.
    bool HasDefaultValueState() const;

    // --- Typed values ---
    // Converts from the given code into the property's type; with compareFirst, writing the
    // inherited value stores nothing (false) or returns an own value to inheriting (true).
    bool WriteTyped(const void* value, PropertyTypeCode code, bool compareFirst) const;
    // Converts into the wanted code; false with the buffer untouched when vetoed, held nowhere
    // or not convertible.
    bool ReadTyped(void* buffer, PropertyTypeCode code) const;
    // The owner's answers to events 0, 1 and 2, for code that reaches a value by other means.
    bool NotifyBeforeSet() const { return SendPropertyEvent(kBeforeSet); }
    bool NotifyValueSet() const { return SendPropertyEvent(kValueSet); }
    bool NotifyBeforeGet() const { return SendPropertyEvent(kBeforeGet); }
    // Both read as this property's type and compared; never equal for codes 0 and 20.
    bool ValueEquals(const PropertyRef& other) const;
    // Only between equal base codes (not 0 or 20): a typed read of the source, a compare-first
    // typed write here.
    bool CopyValueFrom(const PropertyRef& source) const;

    // Each ValueAs member gives the type's zero value when the read fails or is vetoed; each
    // AssignAs member writes with compare-first. Enums read and write as Integer.
    int8_t ValueAsByte() const { return ValueAs<int8_t>(TypeCode::Byte); }
    uint8_t ValueAsUByte() const { return ValueAs<uint8_t>(TypeCode::UByte); }
    int16_t ValueAsShort() const { return ValueAs<int16_t>(TypeCode::Short); }
    uint16_t ValueAsUShort() const { return ValueAs<uint16_t>(TypeCode::UShort); }
    uint32_t ValueAsUInteger() const { return ValueAs<uint32_t>(TypeCode::UInteger); }
    int64_t ValueAsLongLong() const { return ValueAs<int64_t>(TypeCode::LongLong); }
    uint64_t ValueAsULongLong() const { return ValueAs<uint64_t>(TypeCode::ULongLong); }
    HalfFloat ValueAsHalfFloat() const { return ValueAs<HalfFloat>(TypeCode::Half); }
    bool ValueAsBool() const { return ValueAs<bool>(TypeCode::Bool); }
    int32_t ValueAsInteger() const { return ValueAs<int32_t>(TypeCode::Integer); }
    float ValueAsFloat() const { return ValueAs<float>(TypeCode::Float); }
    double ValueAsDouble() const { return ValueAs<double>(TypeCode::Double); }
    double2 ValueAsDouble2() const { return ValueAs<double2>(TypeCode::Double2); }
    double3 ValueAsDouble3() const { return ValueAs<double3>(TypeCode::Double3); }
    double4 ValueAsDouble4() const { return ValueAs<double4>(TypeCode::Double4); }
    // All sixteen elements 0 when the read fails.
    AffineMatrix ValueAsMatrix() const;
    KitString ValueAsString() const { return ValueAs<KitString>(TypeCode::String); }
    TimeValue ValueAsTime() const { return ValueAs<TimeValue>(TypeCode::Time); }
    KitBlob ValueAsBlob() const { return ValueAs<KitBlob>(TypeCode::Blob); }
    DistanceValue ValueAsDistance() const { return ValueAs<DistanceValue>(TypeCode::Distance); }
    DateTimeValue ValueAsDateTime() const { return ValueAs<DateTimeValue>(TypeCode::DateTime); }

    bool AssignAsByte(int8_t value) const { return AssignAs(value, TypeCode::Byte); }
    bool AssignAsUByte(uint8_t value) const { return AssignAs(value, TypeCode::UByte); }
    bool AssignAsShort(int16_t value) const { return AssignAs(value, TypeCode::Short); }
    bool AssignAsUShort(uint16_t value) const { return AssignAs(value, TypeCode::UShort); }
    bool AssignAsUInteger(uint32_t value) const { return AssignAs(value, TypeCode::UInteger); }
    bool AssignAsLongLong(int64_t value) const { return AssignAs(value, TypeCode::LongLong); }
    bool AssignAsULongLong(uint64_t value) const { return AssignAs(value, TypeCode::ULongLong); }
    bool AssignAsHalfFloat(HalfFloat value) const { return AssignAs(value, TypeCode::Half); }
    bool AssignAsBool(bool value) const { return AssignAs(value, TypeCode::Bool); }
    bool AssignAsInteger(int32_t value) const { return AssignAs(value, TypeCode::Integer); }
    bool AssignAsFloat(float value) const { return AssignAs(value, TypeCode::Float); }
    bool AssignAsDouble(double value) const { return AssignAs(value, TypeCode::Double); }
    bool AssignAsDouble2(const double2& value) const { return AssignAs(value, TypeCode::Double2); }
    bool AssignAsDouble3(const double3& value) const { return AssignAs(value, TypeCode::Double3); }
    bool AssignAsDouble4(const double4& value) const { return AssignAs(value, TypeCode::Double4); }
    bool AssignAsMatrix(const AffineMatrix& value) const
    {
        return AssignAs(value, TypeCode::Matrix);
    }
    bool AssignAsString(const KitString& value) const { return AssignAs(value, TypeCode::String); }
    bool AssignAsTime(const TimeValue& value) const { return AssignAs(value, TypeCode::Time); }
    bool AssignAsBlob(const KitBlob& value) const { return AssignAs(value, TypeCode::Blob); }
    bool AssignAsDistance(const DistanceValue& value) const
    {
        return AssignAs(value, TypeCode::Distance);
    }
    bool AssignAsDateTime(const DateTimeValue& value) const
    {
        return AssignAs(value, TypeCode::DateTime);
    }

    // --- Bounds (slot 0 minimum, slot 2 maximum) ---
    // False for codes 15, 16 and 18 to 23.
    bool AcceptsBounds() const;
    bool StoreLowerBound(double value) const;
    bool StoreUpperBound(double value) const;
    // Both attempted, minimum first; true only when both were stored.
    bool StoreBounds(double minimum, double maximum) const;
    bool HasLowerBound() const;
    bool HasUpperBound() const;
    // 0 when the bound is not stored.
    double LowerBound() const;
    double UpperBound() const;

    // --- Enum labels (codes 17, labels unique, and -17, duplicates allowed) ---
    // The new index; -1 for other types and for a label a plain enum already has.
    int32_t AddEnumLabel(const char* text) const;
    // AddEnumLabel for each text in order, without a search of the list per label; the count
    // added, -1 for other types.
    int32_t AddEnumLabels(const KitStringList& texts) const;
    // The index the label got (or the index of the equal label a plain enum has); -1 for
    // other types.
    int32_t InsertEnumLabel(int32_t index, const char* text) const;
    // 1 when replaced, 0 for an index past the list (or the index of the equal label a plain
    // enum has); -1 for other types.
    int32_t ReplaceEnumLabel(int32_t index, const char* text) const;
    void RemoveEnumLabelAt(int32_t index) const;
    int32_t EnumLabelCount() const;
    // Null outside the list and for other types; "" for the invalid handle.
    const char* EnumLabelAt(int32_t index) const;

    // A class property with a double default: created with reuse; the flag bits and the default
    // are given only when it is new or force is set; flag 1 (class-defined) always.
    static PropertyRef InitDouble(const FbxObject* object, const char* name,
                                  const DataTypeRef& type, const double* defaultValue, bool force,
                                  uint32_t flagBits);

    // --- Links. Link types are normalised: 0x2 added when neither 0x1 nor 0x2 is set, 0x4 when
    // none of 0x4, 0x8 and 0x10 is; a link asked with type 0 is stored with type 6. Links are
    // kept in connection order and may repeat. A null object gives false without any event. ---
    bool LinkSource(const PropertyRef& source, int32_t linkType) const;
    bool LinkSourceObject(const FbxObject* object, int32_t linkType) const;
    bool LinkSourceProperty(const PropertyRef& source) const { return LinkSource(source, 0); }
    bool LinkDestination(const PropertyRef& destination, int32_t linkType) const;
    bool LinkDestinationObject(const FbxObject* object, int32_t linkType) const;
    bool LinkDestinationProperty(const PropertyRef& destination) const
    {
        return LinkDestination(destination, 0);
    }
    bool UnlinkSource(const PropertyRef& source) const;
    bool UnlinkSourceObject(const FbxObject* object) const;
    bool UnlinkSourceProperty(const PropertyRef& source) const { return UnlinkSource(source); }
    bool UnlinkDestinationProperty(const PropertyRef& destination) const;
    bool UnlinkDestinationObject(const FbxObject* object) const;
    // Last link first; every link is tried, false when any removal failed or was vetoed.
    bool UnlinkAllSources() const;
    bool UnlinkAllDestinations() const;
    // The same over the links whose other end passes the filter (an empty filter passes all).
    bool UnlinkSourcesOf(const ObjectFilter& filter) const;
    bool UnlinkDestinationsOf(const ObjectFilter& filter) const;
    // The links whose other end is an object (of the filter, for the "Of" members).
    bool UnlinkAllSourceObjects() const;
    bool UnlinkAllDestinationObjects() const;
    bool UnlinkSourceObjectsOf(const ObjectFilter& filter) const;
    bool UnlinkDestinationObjectsOf(const ObjectFilter& filter) const;
    bool HasSourceProperty(const PropertyRef& source) const;
    bool HasSourceObject(const FbxObject* object) const;
    bool HasDestinationProperty(const PropertyRef& destination) const;
    bool HasDestinationObject(const FbxObject* object) const;
    // Destroys the views of the property's end; the next filtered query makes them again.
    void DropConnectionViews() const;

    // All links in connection order; a link to an object gives its root property.
    int SourceCount() const;
    int DestinationCount() const;
    // Invalid outside the list.
    PropertyRef SourcePropertyAt(int index) const;
    PropertyRef DestinationPropertyAt(int index) const;
    // The property's own connection end; null until it is first linked.
    ConnectionEnd* End() const;
    // The property an end belongs to; invalid for a view or a free-standing end.
    static PropertyRef OfEnd(const ConnectionEnd* end);

    // --- Filtered link queries (ObjectFilter). Indices count only the links that pass, in
    // connection order; an object result is the owner of the end found. "Object" queries add
    // the filter of class FbxObject, "PropertyOnly" queries take plain properties alone. A
    // property never linked counts 0; outside the passing links the result is invalid or null.
    int SourceCountWith(const ObjectFilter& filter) const;
    int DestinationCountWith(const ObjectFilter& filter) const;
    int SourceObjectCount() const;
    int DestinationObjectCount() const;
    int SourceObjectCountOf(const ObjectFilter& filter) const;
    int DestinationObjectCountOf(const ObjectFilter& filter) const;
    int SourcePropertyCount() const;
    int DestinationPropertyCount() const;
    PropertyRef SourceAtWith(const ObjectFilter& filter, int index) const;
    PropertyRef DestinationAtWith(const ObjectFilter& filter, int index) const;
    FbxObject* SourceObjectAt(int index) const;
    FbxObject* DestinationObjectAt(int index) const;
    FbxObject* SourceObjectOfAt(const ObjectFilter& filter, int index) const;
    FbxObject* DestinationObjectOfAt(const ObjectFilter& filter, int index) const;
    PropertyRef SourcePropertyOnlyAt(int index) const;
    PropertyRef DestinationPropertyOnlyAt(int index) const;
    // The first passing end at or after the start index whose name (an object's name for a
    // root property) equals the name byte for byte.
    PropertyRef SourceNamedWith(const ObjectFilter& filter, const char* name, int start) const;
    PropertyRef DestinationNamedWith(const ObjectFilter& filter, const char* name, int start) const;
    FbxObject* SourceObjectNamed(const char* name, int start) const;
    FbxObject* DestinationObjectNamed(const char* name, int start) const;
    FbxObject* SourceObjectOfNamed(const ObjectFilter& filter, const char* name, int start) const;
    FbxObject* DestinationObjectOfNamed(const ObjectFilter& filter, const char* name,
                                        int start) const;
    PropertyRef SourcePropertyOnlyNamed(const char* name, int start) const;
    PropertyRef DestinationPropertyOnlyNamed(const char* name, int start) const;

private:
    template <class T> T ValueAs(PropertyTypeCode code) const
    {
        T value{};
        ReadTyped(&value, code);
        return value;
    }
    template <class T> bool AssignAs(const T& value, PropertyTypeCode code) const
    {
        return WriteTyped(&value, code, true);
    }
    // The code the typed families use for this property's values (Integer for enums).
    PropertyTypeCode FamilyCode() const;
    // Codes 17 and -17.
    bool HoldsEnumLabels() const;
    bool SendPropertyEvent(int kind) const;
    static bool Unlink(const PropertyRef& destination, const PropertyRef& source, int32_t side);
    static bool Link(const PropertyRef& destination, const PropertyRef& source, int32_t linkType,
                     int32_t side);

    PropertyStore* page_ = nullptr;
    int32_t id_ = -1;
};

} // namespace kit
