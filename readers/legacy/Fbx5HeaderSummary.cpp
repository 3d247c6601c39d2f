// What a 5.x file tells about itself before the read: its layout, the header summary of its
// extra section (options, content counts, scene information, takes) or, without one, the
// options its first section's content implies; and the take list.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "fileio/FileContentOptions.h"
#include "fileio/LegacyHeaderSummary.h"
#include "objects/FbxDocumentInfo.h"

namespace kit
{

namespace
{

// Whether the file keeps its models at the top level (files before 5.8): known from the version
// alone except for 5.8.0, which keeps them there exactly when it has no "Definitions".
enum class Layout
{
    Old,
    Current,
    ByDefinitions,
};

Layout LayoutOfVersion(int32_t version)
{
    int32_t major;
    int32_t minor;
    int32_t revision;
    SplitFormatVersion(version, major, minor, revision);
    if (major != 5)
        return major < 5 ? Layout::Old : Layout::Current;
    if (minor != 8)
        return minor < 8 ? Layout::Old : Layout::Current;
    return revision == 0 ? Layout::ByDefinitions : Layout::Current;
}

// The number of "Constraint" records over the "Group" records of "Constraints".
int32_t CountConstraints(FieldFile& file)
{
    int32_t count = 0;
    if (!file.SelectField("Constraints"))
        return 0;
    if (file.EnterChildren())
    {
        while (file.SelectField("Group"))
        {
            if (file.EnterChildren())
            {
                count += file.RecordCountOf("Constraint");
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    return count;
}

} // namespace

bool Fbx5Reader::CheckPassword()
{
    if (!file_->NeedsPassword())
        return true;
    KitString password = OptionText("Import|AdvOptGrp|FileFormat|Fbx|Password", "");
    return file_->TryPassword(password.ConstChars());
}

void Fbx5Reader::ApplyOldLayoutRule()
{
    FieldFile& file = *file_;
    switch (LayoutOfVersion(file.SectionVersion(0)))
    {
    case Layout::Old:
        file.SetLegacyLayout(true);
        return;
    case Layout::Current:
        file.SetLegacyLayout(false);
        return;
    case Layout::ByDefinitions:
        break;
    }
    bool opened = file.CurrentSection() == -1;
    if (opened && !file.OpenFirstSection())
        return;
    file.SetLegacyLayout(file.RecordCountOf("Definitions") == 0);
    if (opened)
        file.CloseCurrentSection();
}

void Fbx5Reader::SetReadOptionsFromFile()
{
    FieldFile& file = *file_;
    file.RewindScope();
    if (FbxIOSettings* settings = IOSettings())
    {
        WriteFileContentOptions(file, *settings);
        settings->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Character_Count",
                           file.RecordCountOf("CHARACTER"));
        settings->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Actor_Count",
                           file.RecordCountOf("ACTOR"));
        settings->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Constraint_Count",
                           CountConstraints(file));
        // The clips among the inner media records.
        int32_t clips = 0;
        ForEachMediaVideo(file,
                          [&]
                          {
                              if (!file.EnterChildren())
                                  return;
                              if (KitString(file.StringOf("Type", "")) == "Clip")
                                  ++clips;
                              file.LeaveChildren();
                          });
        settings->WriteInt("Import|AdvOptGrp|FileFormat|Fbx|Media_Count", clips);
    }
    ReadTakeInfos();
    if (file.SelectField("SceneGenericPersistence"))
    {
        if (file.EnterChildren())
        {
            ReplaceHeaderSceneInfo(ReadSceneInfo());
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    file.RewindScope();
}

FbxDocumentInfo* Fbx5Reader::ReadSceneInfoProperties(const char* infoType)
{
    return LegacyHeaderSummary::ReadUserDataInfo(*file_, Manager(), infoType,
                                                 [this] { return ReadThumbnail(); });
}

FbxThumbnail* Fbx5Reader::ReadThumbnail()
{
    return LegacyHeaderSummary::ReadThumbnail(*file_, Manager(), false, nullptr);
}

} // namespace kit
