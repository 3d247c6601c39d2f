// The object store that writes object content into one temporary file, made on the first write
// and removed with the store. Each write appends a record (tag byte 0xFF, then the content) and
// marks the object's earlier record replaced (0xFE), so the file grows until Reset. Records are
// addressed by 32-bit offsets. One store and one NullObjectStore live per process between Init
// and Shutdown; neither takes a lock.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitMap.h"
#include "foundation/ObjectContentStore.h"
#include "foundation/TempFile.h"

#include <cstdint>

namespace kit
{

class TempFileObjectStore : public ObjectContentStore
{
public:
    static constexpr unsigned char kCurrentTag = 0xFF;
    static constexpr unsigned char kReplacedTag = 0xFE;

    TempFileObjectStore() = default;
    TempFileObjectStore(const TempFileObjectStore&) = delete;
    TempFileObjectStore& operator=(const TempFileObjectStore&) = delete;
    ~TempFileObjectStore() override;

    // Creates each process-wide store that does not exist yet.
    static void Init();
    // Destroys both, removing the temporary file.
    static void Shutdown();
    // Null outside Init and Shutdown.
    static TempFileObjectStore* Instance();
    static NullObjectStore* NullInstance();

    // Removes the file and every record, then opens a fresh file.
    bool Reset() override;
    // False for a null object, one whose content is not in memory, no temporary file, or a
    // failed content write; a failed write leaves the object with no readable record.
    bool Write(ObjectContent* object) override;
    // False for a null object, one never written successfully, or no temporary file.
    bool Read(ObjectContent* object) override;
    bool SecondFlagQuery(ObjectContent* object, bool flag) override
    {
        return FlagQuery(object, flag);
    }

    // The path of the temporary file; empty before the first write.
    const KitString& FilePath() const { return file_.Path(); }

private:
    struct Record
    {
        ObjectContent* object;
        int32_t offset; // of the tag byte; -1 for none
    };

    void InvalidateRecord(Record& record);
    bool WriteRecord(Record& record);
    bool ReadRecord(const Record& record);
    void FreeRecords();

    TempFile file_;
    PointerArray<Record> records_;
    KitMap<ObjectContent*, Record*> index_;
};

} // namespace kit
