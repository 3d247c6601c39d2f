// The options of an import: a tree of typed properties below the object's root, addressed by
// "|"-separated paths such as "Import|AdvOptGrp|FileFormat|Fbx|Password" (a leading "IOSRoot|"
// is accepted, every level matches exactly). Each object holds the whole import tree with its
// defaults when it is made; readers read options through getters that return the caller's
// default for a path that does not resolve, and write back what they learn from a file.
#pragma once

#include "foundation/KitString.h"
#include "foundation/TimeValue.h"
#include "objects/FbxObject.h"
#include "objects/ObjectClass.h"

#include <cstdint>

namespace kit
{

class FbxIOSettings : public ObjectClass<FbxIOSettings, FbxObject>
{
public:
    // The name of the importer's own settings object, and of the tree's root in paths.
    static constexpr const char* kRootName = "IOSRoot";

    // Property flags of the option tree; nothing in the kit tests them.
    enum OptionFlags : uint32_t
    {
        kDisabled = 0x8000,
        kGroup = 0x10000,
        kHidden = 0x400000,
    };

    // --- Defining the tree: each returns the new node, or the existing child of that name ---
    // A group directly under the root.
    PropertyRef DefineGroup(const char* name, const DataTypeRef& type, const char* label);
    // A node without a value (flag kGroup); visible, savable and enabled clear set kHidden,
    // PropertyFlags::NotWritten and kDisabled.
    PropertyRef DefineOption(const PropertyRef& parent, const char* name, const DataTypeRef& type,
                             const char* label, bool visible = true, bool savable = true,
                             bool enabled = true);
    // An option whose default (may be null) is a value of the type's own code.
    PropertyRef DefineOptionWithValue(const PropertyRef& parent, const char* name,
                                      const DataTypeRef& type, const char* label,
                                      const void* defaultValue, bool visible = true,
                                      bool savable = true, bool enabled = true);
    // As DefineOptionWithValue, then the bounds that are given (may be null).
    PropertyRef DefineOptionWithRange(const PropertyRef& parent, const char* name,
                                      const DataTypeRef& type, const char* label,
                                      const void* defaultValue, const double* minimum,
                                      const double* maximum, bool visible = true,
                                      bool savable = true, bool enabled = true);

    // The four builders of the import tree, run by the construction in this order; the last
    // is the native FBX format's option function.
    void DefineImportOptions();
    void DefineImportPluginOptions();
    void DefineImportFormatGroup();
    static void DefineFbxImportOptions(FbxIOSettings* settings);

    // --- Finding options ---
    // "IOSRoot" is the root; an invalid property when a level is missing.
    PropertyRef LookupOption(const char* path) const;
    PropertyRef LookupBelow(const PropertyRef& option, const char* path) const;

    // --- Typed access: getters give the default for a path that does not resolve, setters
    // false; values are converted by the property system ---
    bool ReadBool(const char* path, bool defaultValue) const;
    int32_t ReadInt(const char* path, int32_t defaultValue) const;
    double ReadDouble(const char* path, double defaultValue) const;
    TimeValue ReadTime(const char* path, TimeValue defaultValue) const;
    KitString ReadText(const char* path, const char* defaultValue) const;
    bool WriteBool(const char* path, bool value);
    bool WriteInt(const char* path, int32_t value);
    bool WriteDouble(const char* path, double value);
    bool WriteTime(const char* path, TimeValue value);
    bool WriteText(const char* path, const char* value);

    // --- Enum options (choices) ---
    int32_t ReadChoiceIndex(const char* path, int32_t defaultValue) const;
    // The label of the selected item; the default when the option is missing or nothing is
    // selected.
    KitString ReadChoiceText(const char* path, const char* defaultValue) const;
    bool WriteChoiceIndex(const char* path, int32_t index);
    // The first item equal to the text byte for byte; -1 when none or the option is missing.
    int32_t FindChoice(const char* path, const char* text) const;
    // Letter case is ignored by the three below.
    void SelectChoiceByText(const char* path, const char* text);
    // Removing the selected item selects item 0.
    void RemoveChoice(const char* path, const char* text);
    bool ClearChoices(const char* path);
    static bool HasChoice(const PropertyRef& option, const char* text);
    static int32_t ChoiceIndexOf(const PropertyRef& option, const char* text, bool ignoreCase);

    // --- Flags ---
    bool MarkOption(const char* path, uint32_t flags, bool on);
    // kHidden set when not visible, cleared otherwise; on every option below too when asked.
    static void MarkSubtree(const PropertyRef& option, bool recursive, bool visible);

    // Only for allocators.
    FbxIOSettings(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // Marks the object as a system object.
    void InitProperties(FbxObject* source) override;
    // Builds the whole import tree with its defaults.
    void BuildClassProperties(bool firstObject) override;

private:
    PropertyRef MakeNode(const PropertyRef& parent, const char* name, const DataTypeRef& type,
                         const char* label, uint32_t flags, const void* defaultValue);

    // Set while the first object builds the class page: only then are defaults, labels and
    // flags stored; later objects find the nodes and read through to them.
    bool definingClassPage_ = false;
};

// The description of item 0, 1 or 2 of the option "Import|IncludeGrp|MergeMode"; "" otherwise.
const char* MergeModeDescriptionText(int index);

} // namespace kit
