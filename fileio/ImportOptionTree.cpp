// The import part of the option tree with every default. Siblings are defined in the order a
// settings dialog lists them; the skeleton comes first, then the options of its groups, then
// the file-format group that the registered reader formats fill.
#include "fileio/FbxIOSettings.h"

#include "foundation/UnitScale.h"
#include "objects/DataTypeRegistry.h"

#include <initializer_list>

namespace kit
{

namespace
{

// Not read by the kit; where a settings dialog would look for newer plug-in versions.
constexpr const char* kPluginVersionsUrl = "https://kestrova.invalid/plugin-versions.xml";

// Typed shortcuts over FbxIOSettings::DefineOptionWithValue for the rows below.
class OptionDefiner
{
public:
    // Holds a reference: the settings must outlive the definer.
    explicit OptionDefiner(FbxIOSettings& settings) : settings_(settings) {}

    // A group is a KString node defined without a value; it exists to parent the options under it.
    PropertyRef Group(const PropertyRef& parent, const char* name, const char* label)
    {
        return settings_.DefineOption(parent, name, Type(StandardDataType::KString), label);
    }
    // Each typed shortcut passes the address of its own parameter, so the pointee's type matches
    // the data type it names and the pointer serves only the one define call.
    PropertyRef Bool(const PropertyRef& parent, const char* name, bool value, const char* label)
    {
        return Value(parent, name, StandardDataType::Bool, &value, label);
    }
    PropertyRef Int(const PropertyRef& parent, const char* name, int32_t value, const char* label)
    {
        return Value(parent, name, StandardDataType::Integer, &value, label);
    }
    PropertyRef Number(const PropertyRef& parent, const char* name, double value, const char* label)
    {
        return Value(parent, name, StandardDataType::Number, &value, label);
    }
    // Types with text values: KString, TextLine, Warning.
    PropertyRef Text(const PropertyRef& parent, const char* name, StandardDataType type,
                     const char* value, const char* label)
    {
        // A null value passes a null pointer, so the option has no default, unlike "", which
        // defaults to empty text; TotalUnitsScale below relies on this.
        KitString text(value);
        return Value(parent, name, type, value ? &text : nullptr, label);
    }
    PropertyRef Choice(const PropertyRef& parent, const char* name, int32_t selected,
                       std::initializer_list<const char*> items, const char* label)
    {
        // The selection is the 0-based index of a label; -1 selects none.
        PropertyRef option = Value(parent, name, StandardDataType::Enum, &selected, label);
        // Labels live with the class's definition: only the first object adds them.
        if (option.EnumLabelCount() == 0)
            for (const char* item : items)
                option.AddEnumLabel(item);
        return option;
    }
    // A node of a type that holds no default (Presets, Statistics).
    PropertyRef Bare(const PropertyRef& parent, const char* name, StandardDataType type,
                     const char* label)
    {
        // A null value, so the node carries only its type and label.
        return Value(parent, name, type, nullptr, label);
    }

private:
    static const DataTypeRef& Type(StandardDataType type) { return DataTypeOf(type); }
    PropertyRef Value(const PropertyRef& parent, const char* name, StandardDataType type,
                      const void* value, const char* label)
    {
        return settings_.DefineOptionWithValue(parent, name, Type(type), label, value);
    }

    FbxIOSettings& settings_;
};

} // namespace

void FbxIOSettings::DefineImportOptions()
{
    OptionDefiner define(*this);
    // The root is made by DefineGroup; every other node hangs under it and is found later by its
    // "|"-separated path.
    PropertyRef import = DefineGroup("Import", DataTypeOf(StandardDataType::KString), "Import");

    PropertyRef notice = define.Group(import, "FirstTimeRunNotice", "Welcome!");
    define.Text(notice, "FirstTimeRunNotice", StandardDataType::Warning, "*** Welcome! ***",
                "FirstTimeRunNotice");
    // Left empty here; DefineImportPluginOptions fills it, as it fills the groups below that have
    // no options in this function, and must therefore run after this one.
    define.Group(import, "PlugInGrp", "Plugin Information");
    PropertyRef presets = define.Group(import, "PresetsGrp", "Presets");
    define.Bare(presets, "Presets", StandardDataType::Presets, "Current Preset");
    PropertyRef statistics = define.Group(import, "StatisticsGrp", "Statistics");
    define.Bare(statistics, "Statistics", StandardDataType::Statistics, "Statistics");

    PropertyRef include = define.Group(import, "IncludeGrp", "Include");
    // Default 1 selects "Add and update animation".
    define.Choice(include, "MergeMode", 1, {"Add", "Add and update animation", "Update animation"},
                  "File content");
    define.Text(include, "MergeModeDescription", StandardDataType::TextLine, "---",
                "MergeModeDescription");
    define.Bool(include, "OneClickMerge", false, "One Click Merge");
    define.Bool(include, "OneClickMergeTexture", false, "One Click Merge for Texture only");
    define.Group(include, "Geometry", "Geometry");
    // An option can also parent nodes: the Animation flag holds ExtraGrp and the Deformation flag,
    // whose own options are added later.
    PropertyRef animation = define.Bool(include, "Animation", true, "Animation");
    define.Group(animation, "ExtraGrp", "Extra Options");
    define.Bool(animation, "Deformation", true, "Deformations");
    define.Group(include, "CameraGrp", "Cameras");
    define.Group(include, "LightGrp", "Lights");
    PropertyRef embed = define.Group(include, "EmbedTexture", "Embed Media");
    // The extract folder defaults to empty text.
    define.Text(embed, "ExtractFolder", StandardDataType::KString, "", "Extract Folder");

    // These four groups get their options in DefineImportPluginOptions; FileFormat is added under
    // this group by DefineImportFormatGroup.
    PropertyRef advanced = define.Group(import, "AdvOptGrp", "Advanced Options");
    define.Group(advanced, "UnitsGrp", "Units");
    define.Group(advanced, "AxisConvGrp", "Axis Conversion");
    define.Group(advanced, "UI", "UI");
    define.Group(advanced, "Cache", "Cache");

    // The last group holds only a warning text as its one default child.
    PropertyRef quillex = define.Group(import, "Quillex", "Quillex");
    define.Text(quillex, "QuillexWarning", StandardDataType::Warning,
                "Add your custom properties here.", "Quillex Warning");
}

void FbxIOSettings::DefineImportPluginOptions()
{
    OptionDefiner define(*this);
    // Each group adds its options only when the skeleton made it.
    if (PropertyRef group = LookupOption("Import|PlugInGrp"); group.Exists())
    {
        define.Int(group, "PlugInUIWidth", 500, "Plugin UI Width");
        define.Int(group, "PlugInUIHeight", 500, "Plugin UI Height");
        define.Int(group, "PlugInUIXpos", 100, "Plugin UI X Position");
        define.Int(group, "PlugInUIYpos", 100, "Plugin UI Y Position");
        define.Text(group, "PresetSelected", StandardDataType::KString, "", "Preset Selected");
        // Default 0 selects "ENU".
        define.Choice(group, "UILIndex", 0, {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS"},
                      "UI language");
        define.Text(group, "PluginProductFamily", StandardDataType::KString, "",
                    "Plugin product family");
    }
    if (PropertyRef group = LookupOption("Import|AdvOptGrp|UnitsGrp"); group.Exists())
    {
        define.Bool(group, "ScaleConversion", true, "Use Scale Conversion");
        // No default value: the text is left for a reader or the caller to fill.
        define.Text(group, "TotalUnitsScale", StandardDataType::TextLine, nullptr,
                    "Total Units Scale");
        define.Bool(group, "DynamicScaleConversion", true, "Automatic");
        // Defined with no labels so that the unit table supplies them; as in Choice, only a
        // definition that finds no labels adds them, and selection 0 is the table's first unit.
        PropertyRef units = define.Choice(group, "UnitsSelector", 0, {}, "File units converted to");
        if (units.EnumLabelCount() == 0)
            for (const UnitScale& unit : UnitScale::NamedUnitTable())
                units.AddEnumLabel(unit.DisplayLabel());
        define.Number(group, "MasterScale", 1.0, "Additional Scale Factor");
        define.Number(group, "UnitsScale", 1.0, "Units Conversion Factor");
    }
    if (PropertyRef group = LookupOption("Import|IncludeGrp|Animation"); group.Exists())
    {
        PropertyRef sampling = define.Group(group, "SamplingPanel", "Sampling Rate");
        // Default 0 selects "Scene".
        define.Choice(sampling, "SamplingRateSelector", 0, {"Scene", "File", "Custom"},
                      "Use sampling rate from");
        define.Number(sampling, "CurveFilterSamplingRate", 30.0,
                      "Convert Animation Curves At: (fps)");
        // CurveFilter sits on the Animation option itself, beside the sampling panel rather than
        // inside it.
        define.Bool(group, "CurveFilter", false, "Curve Filters");
    }
    if (PropertyRef group = LookupOption("Import|IncludeGrp|Animation|ExtraGrp"); group.Exists())
    {
        // No take is selected until a reader lists the file's takes.
        define.Choice(group, "Take", -1, {}, "Animation Take");
        define.Bool(group, "KeepFrameRate", false, "Keep file frame");
        define.Bool(group, "TimeLine", false, "Fill Timeline");
        define.Bool(group, "TimeLineSpan", false, "Fill Timeline Span");
        define.Bool(group, "BakeAnimationLayers", true, "Bake Animation Layers");
        define.Bool(group, "Markers", false, "Optical Markers");
    }
    if (PropertyRef group = LookupOption("Import|IncludeGrp|CameraGrp"); group.Exists())
        define.Bool(group, "Camera", true, "Cameras");
    if (PropertyRef group = LookupOption("Import|IncludeGrp|LightGrp"); group.Exists())
        define.Bool(group, "Light", true, "Lights");
    if (PropertyRef group = LookupOption("Import|AdvOptGrp|UI"); group.Exists())
    {
        define.Bool(group, "ShowWarningsManager", true, "Show Warning Manager");
        define.Bool(group, "GenerateLogData", true, "Generate Log Data");
        define.Text(group, "PluginVersionsURL", StandardDataType::KString, kPluginVersionsUrl,
                    "Plugin Versions URL");
        define.Bool(group, "ShowUIMode", true, "Show UI");
    }
    // Deformation is the flag that DefineImportOptions made under Animation; the skin options hang
    // under it.
    if (PropertyRef group = LookupOption("Import|IncludeGrp|Animation|Deformation"); group.Exists())
    {
        define.Bool(group, "Skins", true, "Skins");
        define.Bool(group, "UseMatrixFromPose", false, "Use Matrix From Pose");
    }
    if (PropertyRef group = LookupOption("Import|AdvOptGrp|AxisConvGrp"); group.Exists())
    {
        define.Bool(group, "AxisConversion", true, "Axis Conversion");
        define.Bool(group, "AutoAxis", true, "Auto Axis Conversion");
    }
    if (PropertyRef group = LookupOption("Import|AdvOptGrp|Cache"); group.Exists())
        define.Int(group, "CacheSize", 8, "Cache size");
}

void FbxIOSettings::DefineImportFormatGroup()
{
    // The file-format group needs AdvOptGrp and must exist before the formats' option functions
    // run, since DefineFbxImportOptions adds nothing without it.
    if (PropertyRef group = LookupOption("Import|AdvOptGrp"); group.Exists())
        OptionDefiner(*this).Group(group, "FileFormat", "File Format");
}

void FbxIOSettings::DefineFbxImportOptions(FbxIOSettings* settings)
{
    // A null settings adds nothing, and an existing Fbx group means the options were already
    // defined, so a second call changes nothing.
    if (!settings || settings->LookupOption("Import|AdvOptGrp|FileFormat|Fbx").Exists())
        return;
    PropertyRef formats = settings->LookupOption("Import|AdvOptGrp|FileFormat");
    // Without the FileFormat group the FBX options are not defined at all.
    if (!formats.Exists())
        return;
    OptionDefiner define(*settings);
    PropertyRef fbx = define.Group(formats, "Fbx", "Fbx");
    if (!fbx.Exists())
        return;
    define.Text(fbx, "Current_Take_Name", StandardDataType::KString, "", "Current Take Name");
    define.Bool(fbx, "Model", true, "Model");
    define.Bool(fbx, "Texture", true, "Texture");
    define.Bool(fbx, "Material", true, "Material");
    define.Bool(fbx, "Link", true, "Link");
    define.Bool(fbx, "Shape", true, "Shape");
    define.Bool(fbx, "Gobo", true, "Gobo");
    define.Bool(fbx, "Animation", true, "Animation");
    define.Bool(fbx, "Character", true, "Character");
    define.Bool(fbx, "Global_Settings", true, "Global Settings");
    define.Bool(fbx, "Pivot", true, "Pivot");
    define.Bool(fbx, "Merge_Layer_and_Timewarp", false, "Merge Layer and Timewarp");
    // Default false; WriteFileContentOptions sets it true for a file that carries the template
    // marker.
    define.Bool(fbx, "Template", false, "Template");
    define.Bool(fbx, "Constraint", true, "Constraint");
    define.Bool(fbx, "ExtractEmbeddedData", true, "ExtractEmbeddedData");
    // Password_Enable, Model_Count and Device_Count hold defaults that WriteFileContentOptions
    // overwrites from the file's content; the other counts below are not written there.
    define.Bool(fbx, "Password_Enable", false, "Password Enable");
    // Never logged or shown: only the reader that checks the file's password reads it.
    define.Text(fbx, "Password", StandardDataType::KString, "", "Password");
    define.Int(fbx, "Model_Count", 0, "Model Count");
    define.Int(fbx, "Device_Count", 0, "Device Count");
    define.Int(fbx, "Character_Count", 0, "Character Count");
    define.Int(fbx, "Actor_Count", 0, "Actor Count");
    define.Int(fbx, "Constraint_Count", 0, "Constraint Count");
    define.Int(fbx, "Media_Count", 0, "Media Count");
    // Off by default; defined last in the Fbx group.
    define.Bool(fbx, "RelaxedFbxCheck", false, "RelaxedFbxCheck");
}

} // namespace kit
