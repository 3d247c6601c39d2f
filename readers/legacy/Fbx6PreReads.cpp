// What opening a 6.x file reads before anything else: whether its password is given, its global
// settings (axis convention, unit, time mode) and its object counts by type.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/DefinitionsSection.h"
#include "fileio/FieldFile.h"
#include "foundation/KitStatus.h"
#include "foundation/ObjectTypeStatistics.h"
#include "scene/FbxGlobalSettings.h"

#include <string_view>

namespace kit
{

namespace
{

// Whether the statistics hold a pair of the name with a positive count.
bool HasPositivePair(const ObjectTypeStatistics& statistics, const char* name)
{
    KitString pairName;
    int32_t count = 0;
    // PairAt is walked from index 0 until it returns false; a pair of the name whose count is zero
    // or below does not count as held.
    for (int i = 0; statistics.PairAt(i, pairName, count); ++i)
        if (count > 0 && pairName == name)
            return true;
    return false;
}

} // namespace

bool Fbx6Reader::CheckPassword(const char* password)
{
    // A file that needs no password passes whatever text is given; otherwise the file's own
    // password test decides.
    return !file_->NeedsPassword() || file_->TryPassword(password);
}

bool Fbx6Reader::OpenFirstSectionUnlocked()
{
    // A section already current (anything but -1) is used as it is, and the password is checked
    // either way; the section is left open for the caller.
    if (file_->CurrentSection() == -1 && !file_->OpenFirstSection())
        return false;
    return CheckPassword(OptionText("Import|AdvOptGrp|FileFormat|Fbx|Password", "").ConstChars());
}

bool Fbx6Reader::ContentUnlocked()
{
    // The section is closed again only when this call opened it, so a caller's open section stays
    // open.
    bool opened = file_->CurrentSection() == -1;
    // A section that does not open locks nothing: the reads that need it fail on their own.
    if (opened && !file_->OpenFirstSection())
        return true;
    bool unlocked = OpenFirstSectionUnlocked();
    if (opened)
        file_->CloseCurrentSection();
    return unlocked;
}

void Fbx6Reader::PreReadGlobalSettings()
{
    FieldFile& file = *file_;
    // A lock or a failed open still closes whatever section is current before returning.
    if (!OpenFirstSectionUnlocked())
    {
        file.CloseCurrentSection();
        return;
    }
    if (file.SelectField("Objects"))
    {
        if (file.EnterChildren())
        {
            // The settings object exists only to hold what ReadGlobalSettings reads; its axis,
            // unit and time mode are copied out and it is dropped below.
            FbxGlobalSettings* settings =
                FbxGlobalSettings::MakeInManager(Manager(), "TempGlobalSettings");
            if (settings && file.SelectField("GlobalSettings"))
            {
                if (file.EnterChildren())
                {
                    ReadGlobalSettings(*settings);
                    preReadAxis_ = settings->AxisConventionOf();
                    preReadUnit_ = settings->SystemUnitOf();
                    preReadTimeMode_ = settings->TimeModeOf();
                    file.LeaveChildren();
                }
                file.ReleaseField();
            }
            if (settings)
                settings->DropObject(false);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    // The scope is rewound before closing so the next read of the section starts from its top.
    file.RewindScope();
    file.CloseCurrentSection();
}

void Fbx6Reader::PreReadDefinitions()
{
    // The statistics are made once and reused by later calls; without them nothing is counted.
    if (!statistics_)
        statistics_ = ObjectTypeStatistics::Create();
    if (!statistics_)
        return;
    FieldFile& file = *file_;
    if (OpenFirstSectionUnlocked())
        ReadDefinitionCounts(file, *statistics_);
    // The open may have failed, so only a current section is rewound and closed.
    if (file.CurrentSection() != -1)
    {
        file.RewindScope();
        file.CloseCurrentSection();
    }

    // The header summary counts kinds that "Definitions" may not list.
    if (!ReadHeader())
        return;
    static const struct
    {
        const char* kind;
        const char* option;
    } kCounts[] = {
        {"Model", "Import|AdvOptGrp|FileFormat|Fbx|Model_Count"},
        {"Device", "Import|AdvOptGrp|FileFormat|Fbx|Device_Count"},
        {"Character", "Import|AdvOptGrp|FileFormat|Fbx|Character_Count"},
        {"Actor", "Import|AdvOptGrp|FileFormat|Fbx|Actor_Count"},
        {"Constraint", "Import|AdvOptGrp|FileFormat|Fbx|Constraint_Count"},
        {"Media", "Import|AdvOptGrp|FileFormat|Fbx|Media_Count"},
    };
    for (const auto& kind : kCounts)
    {
        int32_t count = OptionInt(kind.option, 0);
        // "Video" counts as listing "Media": with Media_Count 3 and a Video pair of 2 nothing is
        // added, while Model_Count 5 with no Model pair adds Model 5.
        bool listed =
            HasPositivePair(*statistics_, kind.kind) ||
            (std::string_view(kind.kind) == "Media" && HasPositivePair(*statistics_, "Video"));
        if (count > 0 && !listed)
            statistics_->AddPair(kind.kind, count);
    }
}

} // namespace kit
