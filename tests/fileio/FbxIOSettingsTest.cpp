/*
 * Checks the import option tree that FbxIOSettings builds inside a manager. Options are reached by
 * pipe-separated paths below the root, and the tests read their defaults, types, labels and flags
 * through those paths. Every read passes a fallback that differs from the expected value, so an
 * option that is missing or read as the wrong type fails instead of passing by chance. The same
 * path lookup serves writes, choice edits, new definitions and flag marking. A second object made
 * in the same manager shows which values are shared between objects and which stay with one
 * object.
 */
#include "FileIoManagerFixture.h"

#include "objects/DataTypeRegistry.h"
#include "objects/PropertyEntry.h"

#include <variant>

using namespace kit;

namespace
{

// Builds on the manager fixture and adds one settings object made under kRootName, which the first
// test expects to be named "IOSRoot".
class IOSettingsTest : public FileIoManagerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it creates the manager that MakeInManager needs.
        FileIoManagerTest::SetUp();
        settings = FbxIOSettings::MakeInManager(manager, FbxIOSettings::kRootName);
        // An ASSERT in SetUp ends the test before any test body can use a null settings pointer.
        ASSERT_NE(settings, nullptr);
    }

    // Stays null until SetUp succeeds, and nothing in this fixture releases it.
    FbxIOSettings* settings = nullptr;
};

// Marks a default as text; the check reads it back with ReadText and compares the strings by
// content.
struct Text
{
    const char* value;
};
struct Choice
{
    // The index ReadChoiceIndex must return; -1 means no item is selected, as the Take option
    // shows.
    int32_t index;
    // Slots left out of the initializer are null, so even the nine-item units list keeps one
    // terminating slot among the ten.
    const char* items[10]; // ends at the first null
};
using Default = std::variant<bool, int32_t, double, Text, Choice>;

// One row of the defaults table: the option's path and the value it must hold straight after
// creation.
struct OptionCase
{
    // The path starts at the root's child ("Import|..."), without the root's own name.
    const char* path;
    Default value;
};

// Every option of the import tree that holds a value, with its default.
const OptionCase kOptionDefaults[] = {
    {"Import|FirstTimeRunNotice|FirstTimeRunNotice", Text{"*** Welcome! ***"}},
    {"Import|PlugInGrp|PlugInUIWidth", 500},
    {"Import|PlugInGrp|PlugInUIHeight", 500},
    {"Import|PlugInGrp|PlugInUIXpos", 100},
    {"Import|PlugInGrp|PlugInUIYpos", 100},
    {"Import|PlugInGrp|PresetSelected", Text{""}},
    {"Import|PlugInGrp|UILIndex", Choice{0, {"ENU", "DEU", "FRA", "JPN", "KOR", "CHS"}}},
    {"Import|PlugInGrp|PluginProductFamily", Text{""}},
    {"Import|IncludeGrp|MergeMode",
     Choice{1, {"Add", "Add and update animation", "Update animation"}}},
    {"Import|IncludeGrp|MergeModeDescription", Text{"---"}},
    {"Import|IncludeGrp|OneClickMerge", false},
    {"Import|IncludeGrp|OneClickMergeTexture", false},
    {"Import|IncludeGrp|Animation", true},
    {"Import|IncludeGrp|Animation|ExtraGrp|Take", Choice{-1, {}}},
    {"Import|IncludeGrp|Animation|ExtraGrp|KeepFrameRate", false},
    {"Import|IncludeGrp|Animation|ExtraGrp|TimeLine", false},
    {"Import|IncludeGrp|Animation|ExtraGrp|TimeLineSpan", false},
    {"Import|IncludeGrp|Animation|ExtraGrp|BakeAnimationLayers", true},
    {"Import|IncludeGrp|Animation|ExtraGrp|Markers", false},
    {"Import|IncludeGrp|Animation|Deformation", true},
    {"Import|IncludeGrp|Animation|Deformation|Skins", true},
    {"Import|IncludeGrp|Animation|Deformation|UseMatrixFromPose", false},
    {"Import|IncludeGrp|Animation|SamplingPanel|SamplingRateSelector",
     Choice{0, {"Scene", "File", "Custom"}}},
    {"Import|IncludeGrp|Animation|SamplingPanel|CurveFilterSamplingRate", 30.0},
    {"Import|IncludeGrp|Animation|CurveFilter", false},
    {"Import|IncludeGrp|CameraGrp|Camera", true},
    {"Import|IncludeGrp|LightGrp|Light", true},
    {"Import|IncludeGrp|EmbedTexture|ExtractFolder", Text{""}},
    {"Import|AdvOptGrp|UnitsGrp|ScaleConversion", true},
    {"Import|AdvOptGrp|UnitsGrp|TotalUnitsScale", Text{""}},
    {"Import|AdvOptGrp|UnitsGrp|DynamicScaleConversion", true},
    {"Import|AdvOptGrp|UnitsGrp|UnitsSelector",
     Choice{0,
            {"Millimeters", "Centimeters", "Decimeters", "Meters", "Kilometers", "Inches", "Feet",
             "Yards", "Miles"}}},
    {"Import|AdvOptGrp|UnitsGrp|MasterScale", 1.0},
    {"Import|AdvOptGrp|UnitsGrp|UnitsScale", 1.0},
    {"Import|AdvOptGrp|AxisConvGrp|AxisConversion", true},
    {"Import|AdvOptGrp|AxisConvGrp|AutoAxis", true},
    {"Import|AdvOptGrp|UI|ShowWarningsManager", true},
    {"Import|AdvOptGrp|UI|GenerateLogData", true},
    {"Import|AdvOptGrp|UI|ShowUIMode", true},
    {"Import|AdvOptGrp|Cache|CacheSize", 8},
    {"Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", Text{""}},
    {"Import|AdvOptGrp|FileFormat|Fbx|Model", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Texture", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Material", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Link", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Shape", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Gobo", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Animation", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Character", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Global_Settings", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Pivot", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp", false},
    {"Import|AdvOptGrp|FileFormat|Fbx|Template", false},
    {"Import|AdvOptGrp|FileFormat|Fbx|Constraint", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true},
    {"Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", false},
    {"Import|AdvOptGrp|FileFormat|Fbx|Password", Text{""}},
    {"Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0},
    {"Import|AdvOptGrp|FileFormat|Fbx|Device_Count", 0},
    {"Import|AdvOptGrp|FileFormat|Fbx|Character_Count", 0},
    {"Import|AdvOptGrp|FileFormat|Fbx|Actor_Count", 0},
    {"Import|AdvOptGrp|FileFormat|Fbx|Constraint_Count", 0},
    {"Import|AdvOptGrp|FileFormat|Fbx|Media_Count", 0},
    {"Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", false},
    {"Import|Quillex|QuillexWarning", Text{"Add your custom properties here."}},
};

// Each default is read through the getter of its type, with a default the option must beat.
void ExpectDefault(const FbxIOSettings& settings, const OptionCase& option)
{
    // Tags every failure below with the option's path, because the whole table is checked in one
    // caller loop.
    SCOPED_TRACE(option.path);
    // An ASSERT here returns only from this helper, so the caller's loop goes on to the next
    // option.
    ASSERT_TRUE(settings.LookupOption(option.path).Exists());
    // Each type gets a fallback that cannot equal its default: the negated bool, value plus one
    // for numbers, a fixed text and 99 for choices. Getting the fallback back means the option was
    // not found or not read.
    if (const bool* value = std::get_if<bool>(&option.value))
        EXPECT_EQ(settings.ReadBool(option.path, !*value), *value);
    else if (const int32_t* value = std::get_if<int32_t>(&option.value))
        EXPECT_EQ(settings.ReadInt(option.path, *value + 1), *value);
    else if (const double* value = std::get_if<double>(&option.value))
        EXPECT_EQ(settings.ReadDouble(option.path, *value + 1.0), *value);
    else if (const Text* text = std::get_if<Text>(&option.value))
        EXPECT_STREQ(settings.ReadText(option.path, "not the default"), text->value);
    else if (const Choice* choice = std::get_if<Choice>(&option.value))
    {
        // A choice is checked twice: first its selected index, then its whole label list in order.
        EXPECT_EQ(settings.ReadChoiceIndex(option.path, 99), choice->index);
        PropertyRef enumOption = settings.LookupOption(option.path);
        // Counts the filled item slots up to the first null. For MergeMode the count is 3; for
        // Take it is 0, so Take must have no labels at all.
        int32_t count = 0;
        while (choice->items[count])
            ++count;
        // The count must match before the loop below, so that neither list is read past its end.
        ASSERT_EQ(enumOption.EnumLabelCount(), count);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_STREQ(enumOption.EnumLabelAt(i), choice->items[i]);
    }
}

} // namespace

// Checks the whole table against the fixture's object, then against a second object made in the
// same manager.
TEST_F(IOSettingsTest, EveryImportOptionHasItsDefault)
{
    // The root keeps the name SetUp gave it through kRootName.
    EXPECT_STREQ(settings->ReadName(), "IOSRoot");
    for (const OptionCase& option : kOptionDefaults)
        ExpectDefault(*settings, option);
    // A second object reads the same defaults from the class it shares with the first.
    FbxIOSettings* second = FbxIOSettings::MakeInManager(manager, "second");
    // The second object is created after the first has already been read, and it must still find
    // every default.
    ASSERT_NE(second, nullptr);
    for (const OptionCase& option : kOptionDefaults)
        ExpectDefault(*second, option);
}

// Checks each node's data type name and label, which group nodes carry kGroup, that the root
// answers IsRoot, and the order of siblings.
TEST_F(IOSettingsTest, TheTreeHasItsGroupsTypesAndLabels)
{
    // One node to check: its path, the name of its expected data type, and its expected label
    // text.
    struct Node
    {
        const char* path;
        const char* type;
        const char* label;
    };
    const Node nodes[] = {
        {"Import", "KString", "Import"},
        {"Import|PresetsGrp|Presets", "Presets", "Current Preset"},
        {"Import|StatisticsGrp|Statistics", "Statistics", "Statistics"},
        {"Import|IncludeGrp|Geometry", "KString", "Geometry"},
        {"Import|IncludeGrp|MergeModeDescription", "TextLine", "MergeModeDescription"},
        {"Import|IncludeGrp|Animation|SamplingPanel", "KString", "Sampling Rate"},
        {"Import|AdvOptGrp|UI|PluginVersionsURL", "KString", "Plugin Versions URL"},
        {"Import|AdvOptGrp|FileFormat", "KString", "File Format"},
        {"Import|Quillex|QuillexWarning", "Warning", "Quillex Warning"},
    };
    for (const Node& node : nodes)
    {
        SCOPED_TRACE(node.path);
        PropertyRef option = settings->LookupOption(node.path);
        ASSERT_TRUE(option.Exists());
        // Group nodes such as "Import" and "FileFormat" are typed KString like plain text options.
        // TextLine, Presets, Statistics and Warning are types of their own, compared here by name.
        EXPECT_STREQ(option.DataType().Name(), node.type);
        // A label can differ from the last segment of the path: "SamplingPanel" is labelled
        // "Sampling Rate".
        EXPECT_STREQ(option.LabelText(false), node.label);
    }
    // kGroup is set on group nodes only; a leaf option such as OneClickMerge does not carry it.
    EXPECT_TRUE(settings->LookupOption("Import|IncludeGrp").HasFlag(FbxIOSettings::kGroup));
    EXPECT_FALSE(settings->LookupOption("Import|IncludeGrp|OneClickMerge")
                     .HasFlag(FbxIOSettings::kGroup));
    // The root can be looked up by its own name used as a one-segment path.
    EXPECT_TRUE(settings->LookupOption("IOSRoot").IsRoot());
    // Siblings stand in definition order.
    PropertyRef animation = settings->LookupOption("Import|IncludeGrp|Animation");
    const char* children[] = {"ExtraGrp", "Deformation", "SamplingPanel", "CurveFilter"};
    // Walks siblings from Animation's first child. Each expected name must be found in turn, so a
    // missing child or a change of order fails at that position.
    PropertyHandle child = animation.Handle().FirstChild();
    for (const char* name : children)
    {
        ASSERT_TRUE(child.Exists());
        EXPECT_STREQ(child.NameOf(), name);
        child = child.NextSibling();
    }
}

// Shows which path spellings resolve and what reads, writes and marks do when a path does not
// resolve.
TEST_F(IOSettingsTest, PathsResolveExactlyBelowTheRoot)
{
    const char* model = "Import|AdvOptGrp|FileFormat|Fbx|Model";
    // A path may begin below the root, or with the root's name in front. Matching is
    // case-sensitive, so lowercase "import" finds nothing and the false fallback comes back.
    EXPECT_TRUE(settings->ReadBool(model, false));
    EXPECT_TRUE(settings->ReadBool("IOSRoot|Import|AdvOptGrp|FileFormat|Fbx|Model", false));
    EXPECT_FALSE(settings->ReadBool("import|AdvOptGrp|FileFormat|Fbx|Model", false));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|Cache|CacheSize", 0), 8);
    // An empty default wins over the non-empty fallback, so ReadText tells an existing empty
    // option apart from a missing one.
    EXPECT_STREQ(settings->ReadText("Import|IncludeGrp|EmbedTexture|ExtractFolder", "elsewhere"), "");
    EXPECT_STREQ(settings->ReadText("Import|No|Such|Option", "fallback"), "fallback");
    // A null path gives back the fallback, 2.5 here.
    EXPECT_EQ(settings->ReadDouble(nullptr, 2.5), 2.5);
    // An empty segment, whether in the middle or after the root's name, resolves to nothing.
    EXPECT_FALSE(settings->LookupOption("Import||Cache").Exists());
    EXPECT_FALSE(settings->LookupOption("IOSRoot|").Exists());
    // Writing to or marking a path that does not resolve returns false.
    EXPECT_FALSE(settings->WriteInt("Import|AdvOptGrp|Cache|Missing", 3));
    EXPECT_FALSE(settings->MarkOption("Import|Missing", FbxIOSettings::kHidden, true));
}

// Values written through one object are read back from it and are not seen by a second object made
// in the same manager.
TEST_F(IOSettingsTest, WritesStayWithTheirObject)
{
    // The second object is made before any write, so only the writes below could change what it
    // reads.
    FbxIOSettings* other = FbxIOSettings::MakeInManager(manager, "other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(settings->WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", true));
    EXPECT_TRUE(settings->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 12));
    EXPECT_TRUE(settings->WriteDouble("Import|AdvOptGrp|UnitsGrp|MasterScale", 2.5));
    EXPECT_TRUE(settings->WriteText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "Run"));
    EXPECT_TRUE(settings->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", false));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 0), 12);
    EXPECT_EQ(settings->ReadDouble("Import|AdvOptGrp|UnitsGrp|MasterScale", 0.0), 2.5);
    EXPECT_STREQ(settings->ReadText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", ""), "Run");
    // The second object still gives the table defaults, with fallbacks chosen so that a miss would
    // show.
    EXPECT_FALSE(other->ReadBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", true));
    EXPECT_EQ(other->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Model_Count", 1), 0);
    EXPECT_STREQ(other->ReadText("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "x"), "");
    // The type's conversion answers a getter of another type.
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable", 0), 1);
    // A missing option gives back the time fallback unchanged.
    EXPECT_EQ(settings->ReadTime("Import|Missing", TimeValue(5)), TimeValue(5));
}

// Runs one MergeMode option through lookup, selection, removal and clearing, with -5 as the
// fallback that would show a failed read.
TEST_F(IOSettingsTest, ChoicesAreFoundSelectedAndRemoved)
{
    const char* merge = "Import|IncludeGrp|MergeMode";
    const char* take = "Import|IncludeGrp|Animation|ExtraGrp|Take";
    // Take has no items and a selected index of -1, so the text getter returns its fallback.
    EXPECT_STREQ(settings->ReadChoiceText(take, "no take"), "no take");
    // MergeMode's default index is 1, and its label comes back as text.
    EXPECT_STREQ(settings->ReadChoiceText(merge, ""), "Add and update animation");
    // FindChoice matches case-sensitively and gives -1 for no match or for a missing option.
    // HasChoice, called on the same option, ignores case.
    EXPECT_EQ(settings->FindChoice(merge, "Update animation"), 2);
    EXPECT_EQ(settings->FindChoice(merge, "update animation"), -1);
    EXPECT_EQ(settings->FindChoice("Import|Missing", "Add"), -1);
    EXPECT_TRUE(FbxIOSettings::HasChoice(settings->LookupOption(merge), "UPDATE ANIMATION"));

    // Selection by text ignores case and picks index 2. A text that matches no item leaves the
    // selection at 2.
    settings->SelectChoiceByText(merge, "UPDATE animation");
    EXPECT_EQ(settings->ReadChoiceIndex(merge, -5), 2);
    settings->SelectChoiceByText(merge, "nothing like it");
    EXPECT_EQ(settings->ReadChoiceIndex(merge, -5), 2);

    // Removing the selected item selects the first one.
    settings->RemoveChoice(merge, "update ANIMATION");
    // After the removal two labels remain, at indexes 0 and 1.
    EXPECT_EQ(settings->ReadChoiceIndex(merge, -5), 0);
    EXPECT_EQ(settings->LookupOption(merge).EnumLabelCount(), 2);
    // With index 1 selected, removing "Add" from index 0 leaves the stored index as it was: it
    // still reads 1.
    EXPECT_TRUE(settings->WriteChoiceIndex(merge, 1));
    settings->RemoveChoice(merge, "Add");
    EXPECT_EQ(settings->ReadChoiceIndex(merge, -5), 1);

    // Clearing removes every label and resets the index to 0.
    EXPECT_TRUE(settings->ClearChoices(merge));
    EXPECT_EQ(settings->LookupOption(merge).EnumLabelCount(), 0);
    EXPECT_EQ(settings->ReadChoiceIndex(merge, -5), 0);
    // On a missing option ClearChoices returns false, and reading the index gives the -5 fallback.
    EXPECT_FALSE(settings->ClearChoices("Import|Missing"));
    EXPECT_EQ(settings->ReadChoiceIndex("Import|Missing", -5), -5);
}

// Covers DefineOptionWithRange for a name that already exists and for a new one, then flag marking
// on a whole subtree and on a single option.
TEST_F(IOSettingsTest, DefinitionsReuseNodesAndMarkFlags)
{
    PropertyRef cache = settings->LookupOption("Import|AdvOptGrp|Cache");
    int32_t sixteen = 16;
    double low = 1.0;
    double high = 64.0;
    // CacheSize already exists under Cache. Defining it again returns the existing node, and its
    // value stays 8 instead of the 16 passed here.
    PropertyRef again = settings->DefineOptionWithRange(cache, "CacheSize",
                                                        DataTypeOf(StandardDataType::Integer),
                                                        "Cache size", &sixteen, &low, &high);
    EXPECT_TRUE(again.SameAs(settings->LookupOption("Import|AdvOptGrp|Cache|CacheSize")));
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|Cache|CacheSize", 0), 8);

    // A new name creates a node that holds the given default and bounds. With the three trailing
    // arguments false, it carries the hidden, not-written and disabled flags.
    PropertyRef added = settings->DefineOptionWithRange(
        cache, "Blocks", DataTypeOf(StandardDataType::Integer), "Blocks", &sixteen, &low, &high,
        false, false, false);
    EXPECT_EQ(settings->ReadInt("Import|AdvOptGrp|Cache|Blocks", 0), 16);
    EXPECT_EQ(added.LowerBound(), 1.0);
    EXPECT_EQ(added.UpperBound(), 64.0);
    EXPECT_TRUE(added.HasFlag(FbxIOSettings::kHidden));
    EXPECT_TRUE(added.HasFlag(PropertyFlags::NotWritten));
    EXPECT_TRUE(added.HasFlag(FbxIOSettings::kDisabled));

    PropertyRef include = settings->LookupOption("Import|IncludeGrp");
    // Passing (true, false) hides the group and every node below it, down to Take three levels
    // deeper.
    FbxIOSettings::MarkSubtree(include, true, false);
    EXPECT_TRUE(include.HasFlag(FbxIOSettings::kHidden));
    EXPECT_TRUE(settings->LookupOption("Import|IncludeGrp|Animation|ExtraGrp|Take")
                    .HasFlag(FbxIOSettings::kHidden));
    // Passing (false, true) shows the group itself again, while MergeMode below it stays hidden.
    FbxIOSettings::MarkSubtree(include, false, true);
    EXPECT_FALSE(include.HasFlag(FbxIOSettings::kHidden));
    EXPECT_TRUE(settings->LookupOption("Import|IncludeGrp|MergeMode").HasFlag(FbxIOSettings::kHidden));
    // MarkOption changes one flag on one path and returns true when the path resolves.
    EXPECT_TRUE(settings->MarkOption("Import|IncludeGrp|MergeMode", FbxIOSettings::kHidden, false));
    EXPECT_FALSE(
        settings->LookupOption("Import|IncludeGrp|MergeMode").HasFlag(FbxIOSettings::kHidden));
}

// Indexes 0 to 2 have description texts. Index 3 and index -1 are out of range and give an empty
// string.
TEST(MergeModeDescriptionTest, DescribesTheThreeModes)
{
    EXPECT_STREQ(MergeModeDescriptionText(0), "Adds content to the scene.");
    EXPECT_STREQ(MergeModeDescriptionText(2), "Updates only animation on matching objects in the scene.");
    EXPECT_STREQ(MergeModeDescriptionText(3), "");
    EXPECT_STREQ(MergeModeDescriptionText(-1), "");
}
