// What the 5.x and 6.x readers hold and do alike: the open file, opened by path against the
// working folder; the header pre-read (summary, take list, header scene information) that
// fills the take list and header scene information; the objects-by-name map; the import
// options. Each reader adds its own opening rules, closing, read options and read.
#pragma once

#include "fileio/FileReader.h"
#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/KitStringMap.h"

#include <cstdint>
#include <functional>

namespace kit
{

class FbxDocumentInfo;
class FbxImporter;
class FbxObject;
class FieldFile;
class TakeRecord;

class LegacyFbxReader : public FileReader
{
public:
    // Closing is the reader's own: it closes the file in its destructor.
    ~LegacyFbxReader() override;

    // --- The reader interface ---
    // The version of section 0.
    bool FileVersion(int& major, int& minor, int& revision) override;
    // The path joined to the working folder; the importer's header record (a local one when it
    // has none) receives the header facts.
    bool OpenPath(const char* path) override;
    bool HasOpenPath() override { return file_ != nullptr; }
    bool LoadReadOptions(bool parse) override { return ParseReadOptions(nullptr, parse); }
    FbxDocumentInfo* HeaderSceneInfo() override { return headerSceneInfo_; }
    KitArray<TakeRecord*>* TakeInfos() override { return &takes_; }
    void SetMediaFolder(const char* path) override;
    bool AcceptsStreams() override { return true; }

    // With a file, that file stands in for the reader's own for the call.
    virtual bool ParseReadOptions(FieldFile* file, bool parse) = 0;

    // --- Header pre-read ---
    // The header summary of the last extra section that has one: its options, the header scene
    // information (summary version 101 and later) and the take list. False when no extra
    // section holds one.
    bool ReadHeader();
    // The take list anew from the "Takes" record at the cursor, external take files included,
    // and the current-take option made to name a listed take.
    void ReadTakeInfos();
    // The "SceneInfo" record at the cursor; null unless its type is "UserData".
    FbxDocumentInfo* ReadSceneInfo();
    // The scene information whose record the cursor is inside; null for another type.
    virtual FbxDocumentInfo* ReadSceneInfoProperties(const char* infoType) = 0;

    // The object read under a name as the file writes it; null when none.
    FbxObject* ObjectNamed(const char* name) const;

protected:
    LegacyFbxReader(FbxObjectManager* manager, FbxImporter* importer, int formatId,
                    KitStatus* status);

    // Makes the reader's file when it has none, then runs open on it; on success the reader
    // hears of it through FileOpened. A failed open keeps the file for the next attempt.
    bool OpenFile(const std::function<bool(FieldFile&)>& open);
    virtual void FileOpened() {}
    // The import option at the "|" path, or the default when the reader has no settings.
    bool OptionBool(const char* path, bool fallback) const;
    int32_t OptionInt(const char* path, int32_t fallback) const;
    KitString OptionText(const char* path, const char* fallback) const;
    void ClearTakes();
    // The reader owns the information given (null clears it) in place of the one it held.
    void ReplaceHeaderSceneInfo(FbxDocumentInfo* info);
    // Enters the object under the name; an entered name keeps its first object.
    void MapObject(const char* name, FbxObject* object);

    FieldFile* file_ = nullptr;
    FbxImporter* importer_;
    KitStringMap<FbxObject*> objectsByName_;
    KitArray<TakeRecord*> takes_;
    FbxDocumentInfo* headerSceneInfo_ = nullptr;
};

} // namespace kit
