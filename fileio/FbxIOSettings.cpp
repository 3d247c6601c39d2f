/*
 * Builds the import option tree and gives typed access to it. BuildClassProperties runs the three
 * import builders and then lets the registry's reader and writer lists add their options. Every
 * node goes through MakeNode, which stores flags and defaults only on a new node or while the
 * first object builds the class page. Lookups drop an optional "IOSRoot|" prefix and search below
 * the root. Getters fall back to the caller's default, setters to false, and enum helpers match
 * labels either exactly or ignoring case.
 */
#include "fileio/FbxIOSettings.h"

#include "fileio/FormatRegistry.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxObjectManager.h"
#include "objects/PropertyEntry.h"

#include <cstring>
#include <strings.h>

namespace kit
{

namespace
{

// The length of "IOSRoot|", the prefix LookupOption strips.
constexpr size_t kRootPrefixLength = 8; // "IOSRoot|"

// With ignoreCase the comparison uses strcasecmp; otherwise it uses strcmp, byte for byte.
bool TextsEqual(const char* a, const char* b, bool ignoreCase)
{
    return ignoreCase ? strcasecmp(a, b) == 0 : std::strcmp(a, b) == 0;
}

} // namespace

void FbxIOSettings::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    SetFlags(kSystemObject, true);
}

void FbxIOSettings::BuildClassProperties(bool firstObject)
{
    FbxObject::BuildClassProperties(firstObject);
    // Only while this is true does MakeNode touch an existing node, so just the first object
    // writes the class page's flags and defaults.
    definingClassPage_ = firstObject;
    const PropertyRef& root = RootProperty();
    // The root gets kGroup and kHidden once, on the class page.
    if (firstObject)
        root.ChangeFlag(kGroup | kHidden, true);
    DefineImportOptions();
    DefineImportPluginOptions();
    DefineImportFormatGroup();
    // The export tree belongs to file writing, which the kit does not do.
    if (FormatRegistry* registry = FormatRegistry::Of(OwnerManager()))
    {
        // Runs after the three builders and is skipped when the manager has no registry.
        registry->Readers().FillOptions(this);
        registry->Writers().FillOptions(this);
    }
    // Cleared so that any later Define call on this object returns existing nodes untouched.
    definingClassPage_ = false;
}

// --- Defining the tree ---

PropertyRef FbxIOSettings::MakeNode(const PropertyRef& parent, const char* name,
                                    const DataTypeRef& type, const char* label, uint32_t flags,
                                    const void* defaultValue)
{
    bool existed = false;
    PropertyRef node = parent.CreateChild(type, name, label, true, &existed);
    // A node that could not be made is returned as it is. So is an existing node outside
    // class-page building, so later objects never rewrite its flags or default.
    if (!node.Exists() || (existed && !definingClassPage_))
        return node;
    if (flags)
        node.ChangeFlag(flags, true);
    // The default is written with the type's base type code; a null default writes nothing.
    if (defaultValue)
        node.WriteTyped(defaultValue, type.BaseType(), true);
    return node;
}

PropertyRef FbxIOSettings::DefineGroup(const char* name, const DataTypeRef& type, const char* label)
{
    // Groups hang directly from the root and carry only kGroup.
    return MakeNode(RootProperty(), name, type, label, kGroup, nullptr);
}

namespace
{

// Each false argument adds its flag. For example, visible=false, savable=true, enabled=false gives
// kHidden|kDisabled = 0x408000.
uint32_t PresentationFlags(bool visible, bool savable, bool enabled)
{
    return (visible ? 0u : uint32_t(FbxIOSettings::kHidden)) |
           (savable ? 0u : uint32_t(PropertyFlags::NotWritten)) |
           (enabled ? 0u : uint32_t(FbxIOSettings::kDisabled));
}

} // namespace

PropertyRef FbxIOSettings::DefineOption(const PropertyRef& parent, const char* name,
                                        const DataTypeRef& type, const char* label, bool visible,
                                        bool savable, bool enabled)
{
    // A valueless node: kGroup joins the presentation flags and no default is written.
    return MakeNode(parent, name, type, label, kGroup | PresentationFlags(visible, savable, enabled),
                    nullptr);
}

PropertyRef FbxIOSettings::DefineOptionWithValue(const PropertyRef& parent, const char* name,
                                                 const DataTypeRef& type, const char* label,
                                                 const void* defaultValue, bool visible,
                                                 bool savable, bool enabled)
{
    return MakeNode(parent, name, type, label, PresentationFlags(visible, savable, enabled),
                    defaultValue);
}

PropertyRef FbxIOSettings::DefineOptionWithRange(const PropertyRef& parent, const char* name,
                                                 const DataTypeRef& type, const char* label,
                                                 const void* defaultValue, const double* minimum,
                                                 const double* maximum, bool visible,
                                                 bool savable, bool enabled)
{
    PropertyRef option = DefineOptionWithValue(parent, name, type, label, defaultValue, visible,
                                               savable, enabled);
    // Each bound is stored only when given, always as a double.
    if (minimum)
        option.StoreLowerBound(*minimum);
    if (maximum)
        option.StoreUpperBound(*maximum);
    return option;
}

// --- Finding options ---

PropertyRef FbxIOSettings::LookupOption(const char* path) const
{
    // A null path gives an invalid property.
    if (!path)
        return PropertyRef();
    // The bare root name, matched exactly, gives the root itself.
    if (std::strcmp(path, kRootName) == 0)
        return RootProperty();
    // The prefix is dropped only when text follows it, so "IOSRoot|" alone is searched below the
    // root as written.
    if (std::strlen(path) > kRootPrefixLength && std::strncmp(path, "IOSRoot|", kRootPrefixLength) == 0)
        path += kRootPrefixLength;
    return LookupBelow(RootProperty(), path);
}

PropertyRef FbxIOSettings::LookupBelow(const PropertyRef& option, const char* path) const
{
    return option.FindChildByPath(path, true);
}

// --- Typed access ---

namespace
{

// The read's result is not checked, so the value starts value-initialized (0 or false) in case
// nothing is written into it; only a missing option gives the default.
template <class T> T ReadOr(const PropertyRef& option, PropertyTypeCode code, T defaultValue)
{
    if (!option.Exists())
        return defaultValue;
    T value{};
    option.ReadTyped(&value, code);
    return value;
}

template <class T> bool WriteIfPresent(const PropertyRef& option, PropertyTypeCode code, const T& value)
{
    // True only when the option exists and the write itself succeeds.
    return option.Exists() && option.WriteTyped(&value, code, false);
}

} // namespace

bool FbxIOSettings::ReadBool(const char* path, bool defaultValue) const
{
    return ReadOr(LookupOption(path), TypeCode::Bool, defaultValue);
}

int32_t FbxIOSettings::ReadInt(const char* path, int32_t defaultValue) const
{
    return ReadOr(LookupOption(path), TypeCode::Integer, defaultValue);
}

double FbxIOSettings::ReadDouble(const char* path, double defaultValue) const
{
    return ReadOr(LookupOption(path), TypeCode::Double, defaultValue);
}

TimeValue FbxIOSettings::ReadTime(const char* path, TimeValue defaultValue) const
{
    return ReadOr(LookupOption(path), TypeCode::Time, defaultValue);
}

KitString FbxIOSettings::ReadText(const char* path, const char* defaultValue) const
{
    PropertyRef option = LookupOption(path);
    // An existing option's value is converted to text by the property; otherwise the default is
    // wrapped in a KitString.
    return option.Exists() ? option.ValueAsString() : KitString(defaultValue);
}

bool FbxIOSettings::WriteBool(const char* path, bool value)
{
    return WriteIfPresent(LookupOption(path), TypeCode::Bool, value);
}

bool FbxIOSettings::WriteInt(const char* path, int32_t value)
{
    return WriteIfPresent(LookupOption(path), TypeCode::Integer, value);
}

bool FbxIOSettings::WriteDouble(const char* path, double value)
{
    return WriteIfPresent(LookupOption(path), TypeCode::Double, value);
}

bool FbxIOSettings::WriteTime(const char* path, TimeValue value)
{
    return WriteIfPresent(LookupOption(path), TypeCode::Time, value);
}

bool FbxIOSettings::WriteText(const char* path, const char* value)
{
    // The text is wrapped so that the String code writes a KitString value.
    return WriteIfPresent(LookupOption(path), TypeCode::String, KitString(value));
}

// --- Enum options ---

int32_t FbxIOSettings::ReadChoiceIndex(const char* path, int32_t defaultValue) const
{
    // The selected choice is the option's integer value, read as in ReadInt.
    return ReadOr(LookupOption(path), TypeCode::Integer, defaultValue);
}

KitString FbxIOSettings::ReadChoiceText(const char* path, const char* defaultValue) const
{
    PropertyRef option = LookupOption(path);
    if (!option.Exists())
        return KitString(defaultValue);
    int32_t index = option.ValueAsInteger();
    // An index of -1 means nothing is selected; it and a null label both give the default.
    const char* label = index == -1 ? nullptr : option.EnumLabelAt(index);
    return KitString(label ? label : defaultValue);
}

bool FbxIOSettings::WriteChoiceIndex(const char* path, int32_t index)
{
    return WriteIfPresent(LookupOption(path), TypeCode::Integer, index);
}

int32_t FbxIOSettings::FindChoice(const char* path, const char* text) const
{
    // This is the one text lookup that compares exactly; the others ignore case.
    return ChoiceIndexOf(LookupOption(path), text, false);
}

void FbxIOSettings::SelectChoiceByText(const char* path, const char* text)
{
    PropertyRef option = LookupOption(path);
    // A text that matches no item leaves the selection as it is.
    int32_t index = ChoiceIndexOf(option, text, true);
    if (index != -1)
        option.AssignAsInteger(index);
}

void FbxIOSettings::RemoveChoice(const char* path, const char* text)
{
    PropertyRef option = LookupOption(path);
    int32_t index = ChoiceIndexOf(option, text, true);
    if (index == -1)
        return;
    // Read before the removal, since afterwards that index names another item or none. For
    // example, with items A, B, C and B selected, removing B selects item 0 (A).
    bool selected = option.ValueAsInteger() == index;
    option.RemoveEnumLabelAt(index);
    if (selected)
        option.AssignAsInteger(0);
}

bool FbxIOSettings::ClearChoices(const char* path)
{
    PropertyRef option = LookupOption(path);
    if (!option.Exists())
        return false;
    // Labels go from the last to the first, so each index stays valid as the count shrinks; the
    // value is then set to 0.
    for (int32_t count = option.EnumLabelCount(); count > 0; --count)
        option.RemoveEnumLabelAt(count - 1);
    option.AssignAsInteger(0);
    return true;
}

bool FbxIOSettings::HasChoice(const PropertyRef& option, const char* text)
{
    return ChoiceIndexOf(option, text, true) != -1;
}

int32_t FbxIOSettings::ChoiceIndexOf(const PropertyRef& option, const char* text, bool ignoreCase)
{
    // A missing option or a null text gives -1.
    if (!option.Exists() || !text)
        return -1;
    const int32_t count = option.EnumLabelCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const char* label = option.EnumLabelAt(i);
        // Null labels are skipped; the first match wins, so duplicate labels give the lower index.
        if (label && TextsEqual(label, text, ignoreCase))
            return i;
    }
    return -1;
}

// --- Flags ---

bool FbxIOSettings::MarkOption(const char* path, uint32_t flags, bool on)
{
    PropertyRef option = LookupOption(path);
    // False when the path does not resolve; otherwise whatever ChangeFlag returns.
    return option.Exists() && option.ChangeFlag(flags, on);
}

void FbxIOSettings::MarkSubtree(const PropertyRef& option, bool recursive, bool visible)
{
    if (!option.Exists())
        return;
    // The option itself is marked even when recursive is false.
    option.ChangeFlag(kHidden, !visible);
    if (!recursive)
        return;
    const PropertyHandle top = option.Handle();
    // Visits every descendant from the option's own handle until an invalid handle ends the walk,
    // giving each the same kHidden state.
    for (PropertyHandle below = top.FirstDescendant(); below.Exists(); below = top.NextDescendant(below))
        PropertyRef(below).ChangeFlag(kHidden, !visible);
}

const char* MergeModeDescriptionText(int index)
{
    static const char* const kDescriptions[] = {
        "Adds content to the scene.",
        "Adds new content and updates only animation on matching objects in the scene.",
        "Updates only animation on matching objects in the scene.",
    };
    // An index outside 0..2 gives an empty string, never null.
    return index >= 0 && index < 3 ? kDescriptions[index] : "";
}

} // namespace kit
