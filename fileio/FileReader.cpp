/*
 * Supplies the base behaviour that readers override: most queries answer false, null or zero, so a
 * reader overrides only what its format knows. A stream object that names an existing regular file
 * is opened by its path; any other is copied in chunks to a temporary file, which is then opened
 * by path and removed on the next copy or with the reader. The first missing plug-in extension
 * noted is kept for PluginExtension, and reporting one either hands the record's parameters to the
 * manager's handler or logs a warning. The manager's handlers hear of each read before and after
 * its body.
 */
#include "fileio/FileReader.h"

#include "fileio/FileChangeWatch.h"
#include "fileio/FormatRegistry.h"
#include "foundation/KitFile.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"
#include "foundation/UserNotification.h"
#include "objects/FbxObject.h"
#include "objects/FbxObjectManager.h"

#include <sys/stat.h>

namespace kit
{

namespace
{

constexpr int kMissingExtensionEntry = 7;
constexpr int kWarningLevel = 2;
constexpr const char* kTempCopyPrefix = "kfbxreader";

// True only for a non-empty path naming a regular file; a folder, a null or empty path, or a
// failing stat gives false.
bool IsExistingFile(const char* path)
{
    struct stat info;
    return path && *path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

FileReader::FileReader(FbxObjectManager* manager, int formatId, KitStatus* status)
    : status_(status), manager_(manager), formatId_(formatId)
{
}

FileReader::~FileReader()
{
    // The temporary copy must not outlive the reader that opened it.
    RemoveTempCopy();
}

bool FileReader::FileVersion(int& major, int& minor, int& revision)
{
    major = minor = revision = 0;
    return false;
}

bool FileReader::OpenStreamObject(KitFile* stream)
{
    return CopyStreamToTempFile(stream);
}

bool FileReader::OpenPathWithFlags(const char* path, int /*flags*/)
{
    return OpenPath(path);
}

bool FileReader::OpenCallerStream(CallerStream* /*stream*/, void* /*userData*/)
{
    return false;
}

void FileReader::ReadPropertiesOf(FbxObject* /*object*/) {}

bool FileReader::AxisAndUnit(AxisConvention* /*axis*/, UnitScale* /*unit*/)
{
    return false;
}

bool FileReader::TypeStatistics(ObjectTypeStatistics* /*statistics*/)
{
    return false;
}

bool FileReader::FileTimeMode(int32_t& mode)
{
    mode = 0;
    return false;
}

FbxDocumentInfo* FileReader::HeaderSceneInfo()
{
    return nullptr;
}

KitArray<TakeRecord*>* FileReader::TakeInfos()
{
    return nullptr;
}

bool PluginExtensionInfo::CopyTo(KitString& nameOut, KitString& versionOut, double& numberOut,
                                 void*& objectOut) const
{
    if (!present)
        return false;
    nameOut = name;
    versionOut = version;
    numberOut = number;
    objectOut = object;
    return true;
}

bool FileReader::PluginExtension(KitString& name, KitString& version, double& number,
                                 void*& object)
{
    return extension_.CopyTo(name, version, number, object);
}

void FileReader::AttachProgress(ProgressReport* /*progress*/) {}

void FileReader::SetMediaFolder(const char* /*path*/) {}

bool FileReader::AcceptsStreams()
{
    return false;
}

void FileReader::NoteMissingExtension(const char* name, const char* version, double number,
                                      void* object)
{
    // The first note wins: when a file needs two missing extensions, PluginExtension reports the
    // one noted first.
    if (extension_.present)
        return;
    extension_.name = name;
    extension_.version = version;
    extension_.number = number;
    extension_.object = object;
    extension_.present = true;
}

void FileReader::ReportMissingExtension(const char* name, const char* version)
{
    if (!manager_)
        return;
    KitString nameText(name);
    KitString versionText(version);
    // With a handler, a fresh object named "<name> Parameters" receives the record's properties
    // through ReadPropertiesOf, goes to the handler and is then dropped; if the object cannot be
    // made, neither the handler nor the log hears of it.
    if (ManagerHandler* handler = manager_->FindPluginHandler(nameText, versionText))
    {
        FbxObject* parameters = FbxObject::MakeInManager(manager_, nameText + " Parameters");
        if (!parameters)
            return;
        ReadPropertiesOf(parameters);
        handler->TakeParameters(parameters);
        parameters->DropObject(false);
        return;
    }
    UserNotification* log = manager_->UserNotificationField();
    if (!log)
        return;
    // The entry is registered before its detail is appended under the same entry number.
    log->RegisterEntry(kMissingExtensionEntry, "Missing FBX Plug-in Extension",
                       "An FBX extension plug-in used during the import process is missing.",
                       kWarningLevel);
    KitString detail = "The FBX plug-in cannot locate FBX plug-in extension " + nameText +
                       " version " + versionText +
                       " that is associated with this file. The import process will continue "
                       "without it, which may cause unexpected results.";
    log->AppendDetail(kMissingExtensionEntry, detail);
}

void FileReader::NotifyPluginsBeforeRead(FbxDocument* document)
{
    if (manager_)
        for (ManagerHandler* handler : manager_->CollectHandlers())
            handler->BeforeRead(document);
}

void FileReader::NotifyPluginsAfterRead(FbxDocument* document)
{
    if (manager_)
        for (ManagerHandler* handler : manager_->CollectHandlers())
            handler->AfterRead(document);
}

bool FileReader::IsBuiltInFormat() const
{
    FormatRegistry* registry = FormatRegistry::Of(manager_);
    // False without a manager, since Of then gives no registry, and for an id outside the reader
    // list.
    return registry && registry->Readers().IsBuiltIn(formatId_);
}

bool FileReader::CopyStreamToTempFile(KitFile* stream)
{
    if (!stream)
        return false;
    // A stream that is not the caller's own and names an existing regular file needs no copy.
    if (!stream->OnUserStream() && IsExistingFile(stream->PathName()))
    {
        return OpenPath(stream->PathName());
    }
    // Any earlier copy goes first, so one reader tracks at most one temporary file.
    RemoveTempCopy();
    KitFile copy;
    // The name is made and the file created in one exclusive step, for the owner only.
    if (!copy.OpenTempFile(nullptr, kTempCopyPrefix))
        return false;
    tempCopyPath_ = copy.PathName();
    // The copy starts at position 0 wherever the stream stood; a failed seek or allocation leaves
    // complete false, and the loop never runs.
    bool complete = stream->SetPosition(0, 0);
    uint8_t* chunk = static_cast<uint8_t*>(KitMalloc(kStreamCopyChunk));
    complete = complete && chunk;
    while (complete)
    {
        uint64_t read = stream->ReadBytes(chunk, kStreamCopyChunk);
        if (read == 0)
            break;
        // A short write stops the copy; a read of 0 bytes ends it. A 70000-byte stream copies as
        // 32768, 32768 and 4464 bytes, then reads 0.
        complete = copy.WriteBytes(chunk, read) == read;
    }
    KitFree(chunk);
    // The copy is closed even after a failure, and a failed close also makes the copy incomplete.
    complete = copy.CloseFile() && complete;
    if (!complete)
    {
        RemoveTempCopy();
        return false;
    }
    // The copy stays on disk until the reader is destroyed or another stream is copied.
    return OpenPath(tempCopyPath_);
}

void FileReader::RemoveTempCopy()
{
    // Nothing to remove when no copy was made.
    if (tempCopyPath_.IsEmptyText())
        return;
    // The copy going is no change to the input it was made from.
    FileChangeWatch::ForgetOpened(tempCopyPath_);
    KitFileUtil::DeleteFile(tempCopyPath_);
    // Cleared so that a second call, such as the destructor's after a failed copy, does nothing.
    tempCopyPath_ = KitString();
}

} // namespace kit
