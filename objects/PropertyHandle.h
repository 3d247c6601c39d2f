// A (page, id) pair naming one property of a property page; the way PropertyRef, DataTypeRef and
// FbxObject reach the store. A handle owns nothing and is not told when its property or page
// goes. With a null page every operation does nothing and gives its neutral result: "" for
// texts, 0 for codes, flags, user ints and counts, true for FlagInheritState, -1 for
// AddEnumLabel, null for pointers, the null handle for handles, false otherwise.
#pragma once

#include "objects/PropertyStore.h"

#include <cstdint>
#include <string_view>

namespace kit
{

class DataTypeRef;
class FbxObject;

class PropertyHandle
{
public:
    PropertyHandle() = default;
    PropertyHandle(PropertyStore* page, int32_t id) : page_(page), id_(id) {}
    PropertyHandle(const PropertyHandle&) = default;
    PropertyHandle& operator=(const PropertyHandle&) = default;
    ~PropertyHandle() = default;
    void Assign(const PropertyHandle& other) { *this = other; }

    PropertyStore* Page() const { return page_; }
    int32_t Id() const { return id_; }

    bool Exists() const { return page_ && id_ != -1; }
    bool SameAs(const PropertyHandle& other) const
    {
        return page_ == other.page_ && id_ == other.id_;
    }
    // By page address, then by id.
    bool LessThan(const PropertyHandle& other) const;
    bool GreaterThan(const PropertyHandle& other) const { return other.LessThan(*this); }

    // Removes the property (the whole page for id 0) and becomes the null handle; false when
    // the page only inherits the property. Children are not removed.
    bool Remove();
    // Only for a root handle (id 0) of a class's first object page.
    bool PromoteToClassRoot();

    void SetOwner(FbxObject* owner);
    FbxObject* OwnerObject() const;
    void PushNameIndex();
    void PopNameIndex();

    // --- Type and children ---
    // The definition's data type; (null, 0), not valid, for a definition without a type page.
    DataTypeRef DataType() const;
    PropertyHandle CreateChild(const char* name, const DataTypeRef& type) const;
    PropertyHandle FindChild(const char* name, bool caseSensitive) const;
    PropertyHandle FindChildOfType(const char* name, const DataTypeRef& type,
                                   bool caseSensitive) const;
    PropertyHandle FindByPath(const char* path, const char* separators, bool caseSensitive) const;
    // A path given by its bytes, cut at one separator and ended by its first NUL. With
    // lastParent, also the property its last name was looked up under (id -1 when an earlier
    // name was missing).
    PropertyHandle FindByPath(std::string_view path, char separator, bool caseSensitive,
                              PropertyHandle* lastParent = nullptr) const;

    // --- Navigation (the id of a result may be -1) ---
    PropertyHandle Parent() const;
    PropertyHandle FirstChild() const;
    PropertyHandle NextSibling() const;
    PropertyHandle FirstDescendant() const;
    // The descendant of this handle's property that follows current.
    PropertyHandle NextDescendant(const PropertyHandle& current) const;
    // Both false for handles of different pages.
    bool IsDescendantOf(const PropertyHandle& ancestor) const;
    bool IsChildOf(const PropertyHandle& parent) const;

    // --- Instances ---
    // Whether the page instances the page of another object (not a class root page).
    bool IsInstance() const;
    FbxObject* InstancedObject() const;
    int32_t InstanceCount() const;
    FbxObject* InstanceAt(int32_t index) const;

    // --- Connections: the first connection end along the chain, when there is one ---
    void DestroyEndViews() const;
    // Forgets the end's links without touching its partners.
    void DropEndLinks() const;

    // --- Store operations on this property ---
    const char* NameOf() const;
    PropertyTypeCode TypeCodeOf() const;
    bool ReadValue(void* dst, PropertyTypeCode dstCode) const;
    bool WriteValue(const void* src, PropertyTypeCode srcCode, bool compareFirst) const;
    bool ForceValueInherit(int state) const;
    bool ValueSource(bool deep) const;
    bool ReadDeepestValue(void* dst, PropertyTypeCode dstCode) const;
    uint32_t FlagsWord() const;
    bool ChangeFlag(uint32_t mask, bool on, bool foldBack = true) const;
    bool FlagInheritState(uint32_t mask, bool deep) const;
    bool PinOrReleaseFlags(int operation, uint32_t mask) const;
    const char* LabelOf() const;
    bool SetLabel(const char* label) const;
    int32_t UserIntOf() const;
    bool SetUserInt(int32_t value) const;
    void* UserPointerOf() const;
    bool SetUserPointer(void* pointer) const;
    bool HasBound(int slot) const;
    bool ReadBound(int slot, void* dst, PropertyTypeCode dstCode) const;
    bool StoreBound(int slot, const void* src, PropertyTypeCode srcCode) const;
    int32_t AddEnumLabel(const char* text) const;
    int32_t AddEnumLabels(const KitStringList& texts) const;
    int32_t InsertEnumLabel(int32_t index, const char* text) const;
    int32_t ReplaceEnumLabel(int32_t index, const char* text) const;
    void RemoveEnumLabelAt(int32_t index) const;
    int32_t EnumLabelCount() const;
    const char* EnumLabelAt(int32_t index) const;

private:
    PropertyStore* page_ = nullptr;
    int32_t id_ = -1;
};

} // namespace kit
