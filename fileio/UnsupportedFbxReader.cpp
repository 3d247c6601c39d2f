/*
 * Opens an FBX file whose major version has no reader, through a FieldFile, so the file's version
 * can be reported, and then refuses to read it with an unsupported-version status. Each open first
 * frees any earlier FieldFile, then tries record widths in turn and keeps the first FieldFile that
 * opens. ClosePath frees it, and the destructor closes as well.
 */
#include "fileio/UnsupportedFbxReader.h"

#include "fileio/FieldFile.h"
#include "foundation/KitMemory.h"
#include "foundation/KitStatus.h"

namespace kit
{

UnsupportedFbxReader::UnsupportedFbxReader(FbxObjectManager* manager, int formatId,
                                           KitStatus* status, int major)
    : FileReader(manager, formatId, status), major_(major)
{
}

UnsupportedFbxReader::~UnsupportedFbxReader()
{
    // Frees any FieldFile still held.
    ClosePath();
}

template <class Open> bool UnsupportedFbxReader::OpenWith(Open open)
{
    // A second open discards the file held from the first.
    ClosePath();
    for (bool wide : {true, false})
    {
        // Files up to 7.4 have 32-bit records, and earlier majors know nothing else.
        if (wide && major_ < 7)
            continue;
        file_ = KitNew<FieldFile>(Status(), wide);
        if (!file_)
            return false;
        // Version 7 mode is switched on for major 7 only.
        file_->SetVersion7Mode(major_ == 7);
        if (open(*file_))
            return true;
        // A failed attempt frees its FieldFile before the next width is tried.
        ClosePath();
    }
    return false;
}

bool UnsupportedFbxReader::OpenPath(const char* path)
{
    return OpenWith([path](FieldFile& file)
                    { return file.OpenPath(path, nullptr, false, false, nullptr); });
}

bool UnsupportedFbxReader::OpenStreamObject(KitFile* stream)
{
    // A null stream fails without creating a FieldFile.
    return stream && OpenWith([stream](FieldFile& file)
                              { return file.OpenKitFile(stream, nullptr, false, false, nullptr); });
}

bool UnsupportedFbxReader::OpenCallerStream(CallerStream* stream, void* userData)
{
    return stream &&
           OpenWith([stream, userData](FieldFile& file)
                    { return file.OpenStream(stream, userData, nullptr, false, false, nullptr); });
}

bool UnsupportedFbxReader::ClosePath()
{
    KitDelete(file_);
    file_ = nullptr;
    return true;
}

bool UnsupportedFbxReader::FileVersion(int& major, int& minor, int& revision)
{
    // With no file open, the base reader answers.
    if (!file_)
        return FileReader::FileVersion(major, minor, revision);
    int32_t version = file_->SectionVersion(0);
    // The version of section 0 is preferred; when it is 0, the file's format version is split
    // instead.
    SplitFormatVersion(version ? version : file_->FormatVersion(), major, minor, revision);
    return true;
}

bool UnsupportedFbxReader::RefuseToRead()
{
    // The message names the major version this reader was made for.
    Status()->SetFormatted(KitStatus::UnsupportedFileVersion,
                           "Reading FBX %d.x files is not supported yet", major_);
    return false;
}

bool UnsupportedFbxReader::LoadReadOptions(bool /*parse*/)
{
    return RefuseToRead();
}

bool UnsupportedFbxReader::ReadInto(FbxDocument* /*document*/)
{
    return RefuseToRead();
}

} // namespace kit
