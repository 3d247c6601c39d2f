/*
 * Reads the summary, take list, thumbnail and scene info records through a FieldFile. Each
 * function selects a named field, enters its children and reads values with defaults. It then
 * leaves the children and releases the field in reverse order, so the cursor returns to the level
 * the caller left. Callbacks let the caller read reader-specific parts while the cursor sits
 * inside the record. Settings, when given, receive the values as import options.
 */
#include "fileio/LegacyHeaderSummary.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "fileio/SceneInfoMetaData.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/TakeRecord.h"
#include "geometry/FbxThumbnail.h"
#include "objects/FbxDocumentInfo.h"

#include <strings.h>

namespace kit
{

namespace
{

constexpr const char* kCurrentTakeOption = "Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name";

// The comments and the local and reference spans of a take, from the current level.
void ReadTakeFacts(FieldFile& file, TakeRecord& take)
{
    take.comments = file.StringOf("Comments", "");
    take.localSpan = file.TimeSpanOf("LocalTime");
    take.referenceSpan = file.TimeSpanOf("ReferenceTime");
}

// The facts of the take whose record the cursor is inside.
void ReadTakeBlock(FieldFile& file, TakeRecord& take)
{
    // A take with no FileName keeps its facts in its own record.
    if (!file.SelectField("FileName"))
    {
        ReadTakeFacts(file, take);
        return;
    }
    // The name is joined with the file's folder before the field is released.
    KitString takeFile(file.JoinFileFolder(file.NextString()));
    file.ReleaseField();
    // The take file's own troubles are no trouble of this file's.
    KitStatus ignored;
    FieldFile external(&ignored, false);
    // The take file reuses this file's cache size.
    external.SetCacheSize(file.CacheSize());
    if (external.OpenPathCached(takeFile.ConstChars(), nullptr, false, true, nullptr))
    {
        ReadTakeFacts(external, take);
        external.CloseFile();
    }
    else if (file.IsVersion2OrLater())
        ReadTakeFacts(file, take);
}

} // namespace

namespace LegacyHeaderSummary
{

bool SelectSummary(FieldFile& file)
{
    // The sections are searched from last to first; the first one with a Summary stays open, and
    // each of the others is closed again.
    for (int section = file.ExtraSectionCount() - 1; section >= 0; --section)
    {
        if (!file.OpenExtraSection(section))
            continue;
        if (file.SelectField("Summary"))
            return true;
        file.CloseCurrentSection();
    }
    return false;
}

void WriteSummaryOptions(FieldFile& file, FbxIOSettings& settings)
{
    settings.WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Template", file.BoolOf("Template", false));
    settings.WriteBool("Import|AdvOptGrp|FileFormat|Fbx|Password_Enable",
                       file.BoolOf("PasswordProtection", false));
    // Without a ContentCount record the function returns with nothing selected, and no counts are
    // written.
    if (!file.SelectField("ContentCount"))
        return;
    if (file.EnterChildren())
    {
        for (const char* kind : {"Model", "Device", "Character", "Actor", "Constraint", "Media"})
        {
            // For example, this yields "Import|AdvOptGrp|FileFormat|Fbx|Model_Count".
            KitString option = KitString("Import|AdvOptGrp|FileFormat|Fbx|") + kind + "_Count";
            settings.WriteInt(option.ConstChars(), file.IntOf(kind, 0));
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

bool ReadSummary(FieldFile& file, FbxIOSettings* settings,
                 const std::function<void(int32_t version)>& readContent)
{
    if (!SelectSummary(file))
        return false;
    if (file.EnterChildren())
    {
        const int32_t version = file.IntOf("Version", 100);
        if (settings)
            WriteSummaryOptions(file, *settings);
        // readContent runs inside the summary's children and receives the version, which defaults
        // to 100.
        readContent(version);
        file.LeaveChildren();
    }
    file.ReleaseField();
    // Closes the section that SelectSummary left open; the result is true even when the children
    // could not be entered.
    file.CloseCurrentSection();
    return true;
}

void ReadTakeList(FieldFile& file, FbxIOSettings* settings, KitArray<TakeRecord*>& takes)
{
    takes.DeleteAllAndFree();
    if (settings)
        settings->WriteText(kCurrentTakeOption, "");
    if (!file.SelectField("Takes"))
        return;
    KitString current;
    bool currentListed = false;
    if (file.EnterChildren())
    {
        current = file.StringOf("Current", "");
        if (settings)
            settings->WriteText(kCurrentTakeOption, current.ConstChars());
        while (file.SelectField("Take"))
        {
            TakeRecord* take = KitNew<TakeRecord>();
            // A failed allocation ends the list at the takes read so far.
            if (!take)
                break;
            take->name = file.NextString();
            if (file.EnterChildren())
            {
                ReadTakeBlock(file, *take);
                file.LeaveChildren();
            }
            take->importName = take->name;
            takes.Append(take);
            file.ReleaseField();
            if (take->name == current)
                currentListed = true;
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
    // When Current names no listed take, the first take's name is used, or an empty one when there
    // are none.
    if (!currentListed && settings)
        settings->WriteText(kCurrentTakeOption,
                            takes.Count() > 0 ? takes[0]->name.ConstChars() : "");
}

FbxThumbnail* ReadThumbnail(FieldFile& file, FbxObjectManager* manager, bool customSizes,
                            const std::function<void(FbxThumbnail&)>& readRest)
{
    if (!file.SelectField("Thumbnail"))
        return nullptr;
    FbxThumbnail* thumbnail = FbxThumbnail::MakeInManager(manager, "");
    bool kept = false;
    if (thumbnail && file.EnterChildren())
    {
        // The version is read but not used.
        file.IntOf("Version", 100);
        thumbnail->StorePixelFormat(file.IntOf("Format", 0));
        int32_t size = file.IntOf("Size", 0);
        // Unless custom sizes are allowed, only the 64 and 128 square sizes are accepted;
        // otherwise the thumbnail keeps its own size.
        if (customSizes || size == FbxThumbnail::kSquare64 || size == FbxThumbnail::kSquare128)
            thumbnail->StoreImageSize(size);
        if (file.IntOf("ImageEncoding", 0) == 0 && thumbnail->ImageByteCount() != 0)
        {
            kept = true;
            ReadThumbnailImage(file, *thumbnail);
        }
        // readRest runs even for a thumbnail that is dropped afterwards.
        if (readRest)
            readRest(*thumbnail);
        file.LeaveChildren();
    }
    file.ReleaseField();
    if (kept)
        return thumbnail;
    if (thumbnail)
        thumbnail->DropObject(false);
    return nullptr;
}

void ReadThumbnailImage(FieldFile& file, FbxThumbnail& thumbnail)
{
    if (!file.SelectField("ImageData"))
        return;
    uint8_t* bytes = thumbnail.ImageBytes();
    const size_t size = thumbnail.ImageByteCount();
    size_t written = 0;
    // An integer array counts as its elements.
    int32_t count = file.NextArrayCount(FieldArrayKind::Int);
    if (count > 0)
    {
        const int32_t* values = file.NextIntArray(&count);
        // Each int is cut to its low byte, and writing stops at the image size, so 300 values fill
        // a 256-byte image with the first 256.
        for (int32_t i = 0; i < count && written < size; ++i)
            bytes[written++] = uint8_t(values[i]);
    }
    else
        while (written < size && file.ValuesLeft() > 0)
            bytes[written++] = uint8_t(file.NextInt());
    file.ReleaseField();
}

FbxDocumentInfo* ReadSceneInfo(FieldFile& file,
                               const std::function<FbxDocumentInfo*(const char* type)>& readInfo)
{
    if (!file.SelectField("SceneInfo"))
        return nullptr;
    FbxDocumentInfo* info = nullptr;
    if (file.EnterChildren())
    {
        const KitString type(file.StringOf("Type", ""));
        // readInfo decides from the type what document info, if any, to build.
        info = readInfo(type.ConstChars());
        file.LeaveChildren();
    }
    file.ReleaseField();
    return info;
}

FbxDocumentInfo* ReadUserDataInfo(FieldFile& file, FbxObjectManager* manager, const char* type,
                                  const std::function<FbxThumbnail*()>& readThumbnail)
{
    // The comparison ignores case, and any type other than "UserData" gives null.
    if (strcasecmp(type, "UserData") != 0)
        return nullptr;
    FbxDocumentInfo* info = FbxDocumentInfo::MakeInManager(manager, "");
    if (!info)
        return nullptr;
    file.IntOf("Version", 0);
    // The thumbnail is read from inside the current SceneInfo record, before the metadata.
    info->ReplaceThumbnail(readThumbnail());
    ReadSceneInfoMetaData(file, *info);
    return info;
}

} // namespace LegacyHeaderSummary

} // namespace kit
