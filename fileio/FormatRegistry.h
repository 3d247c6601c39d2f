// The manager's table of file formats: a list of reader entries, the index being the reader id
// (0 is FBX, the native format), and a twin list of writer entries. A format is described by an
// info function (its extensions and descriptions), an option function that adds its options to
// a settings tree, and, for readers, a create function. Only the built-in formats are known: no
// module is ever loaded as a reader.
#pragma once

#include "foundation/KitArray.h"
#include "objects/FbxObjectManager.h"

#include <cstdint>

namespace kit
{

class FbxImporter;
class FbxIOSettings;
class FileReader;

// A new reader for the format: sub-index = format id - the first id of its registration; null
// when the format has no reader in the kit or memory runs out.
using ReaderCreateFn = FileReader* (*)(FbxObjectManager* manager, FbxImporter* importer,
                                       int subIndex, int formatId);
// Item 0: the null-terminated extension list; 1: the parallel description list;
// kNativeFlagItem: a pointer to entry index's native-flag byte (null: not native); anything
// else null.
using FormatInfoFn = const void* (*)(int item, int index);
using FormatOptionsFn = void (*)(FbxIOSettings* settings);

struct FormatEntry
{
    const char* extension;   // without the dot; the format's static text
    const char* description; // likewise
    ReaderCreateFn create;   // readers only; may be null
    FormatOptionsFn options; // may be null
    int firstId;             // the first id of the registration that added the entry
    bool native;
    bool builtIn;
};

// One list of formats; an entry's index is its id.
class FormatList
{
public:
    FormatList() = default;
    FormatList(const FormatList&) = delete;
    FormatList& operator=(const FormatList&) = delete;
    ~FormatList();

    // Adds an entry per extension of the info function; with replace, an entry of the same
    // extension (any letter case) is replaced in place and keeps its id. firstId is the id of
    // the first entry placed (-1 when none), count the number placed.
    void Add(ReaderCreateFn create, FormatInfoFn info, int& firstId, int& count,
             FormatOptionsFn options, bool replace, bool builtIn);

    int Count() const { return entries_.Count(); }
    // Null outside the ids.
    const FormatEntry* At(int id) const;
    const char* Extension(int id) const;
    const char* Description(int id) const;
    // False outside the ids.
    bool IsNative(int id) const;
    bool IsBuiltIn(int id) const;
    // -1 when none; letter case is ignored.
    int IdByExtension(const char* extension) const;
    int IdByDescription(const char* description) const;
    // The id for the text after the path's last "."; false for a null path, a path without
    // "." or an extension no entry has (id is then -1).
    bool IdForPath(const char* path, int& id) const;
    // The id of the path's extension, or the native id when there is none.
    int IdForFile(const char* path) const;
    int NativeId() const { return nativeId_; }
    void SetNativeId(int id) { nativeId_ = id; }
    // Every entry's option function, in id order.
    void FillOptions(FbxIOSettings* settings) const;

private:
    KitArray<FormatEntry*> entries_;
    int nativeId_ = -1;
};

class FormatRegistry : public ManagerService
{
public:
    static constexpr int kNativeFlagItem = 64507;

    // The manager's registry, made with the built-in formats on first use; null without a
    // manager or when memory runs out.
    static FormatRegistry* Of(FbxObjectManager* manager);

    FormatRegistry();

    const FormatList& Readers() const { return readers_; }
    // Writing files lies outside the kit: writer entries exist so that ids and names stay as
    // files and settings expect, and none of them creates a writer.
    const FormatList& Writers() const { return writers_; }

    void AddReaderFormat(ReaderCreateFn create, FormatInfoFn info, int& firstId, int& count,
                         FormatOptionsFn options, bool replace);
    void AddWriterFormat(FormatInfoFn info, int& firstId, int& count, FormatOptionsFn options,
                         bool replace);
    // Null for an id that is not registered or has no create function.
    FileReader* MakeReader(FbxObjectManager* manager, FbxImporter* importer, int id) const;

private:
    void RegisterBuiltInFormats();

    FormatList readers_;
    FormatList writers_;
    bool registeringBuiltIns_ = false;
};

} // namespace kit
