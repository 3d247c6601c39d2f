#include "foundation/TempFileObjectStore.h"

#include "foundation/KitMemory.h"

namespace kit
{

namespace
{

TempFileObjectStore* sStore = nullptr;
NullObjectStore* sNullStore = nullptr;

} // namespace

void TempFileObjectStore::Init()
{
    if (!sStore)
        sStore = KitNew<TempFileObjectStore>();
    if (!sNullStore)
        sNullStore = KitNew<NullObjectStore>();
}

void TempFileObjectStore::Shutdown()
{
    KitDelete(sStore);
    sStore = nullptr;
    KitDelete(sNullStore);
    sNullStore = nullptr;
}

TempFileObjectStore* TempFileObjectStore::Instance()
{
    return sStore;
}

NullObjectStore* TempFileObjectStore::NullInstance()
{
    return sNullStore;
}

TempFileObjectStore::~TempFileObjectStore()
{
    mFile.CloseAndRemove();
    FreeRecords();
}

void TempFileObjectStore::FreeRecords()
{
    mRecords.DeleteAllAndFree();
    mIndex.Clear();
}

bool TempFileObjectStore::Reset()
{
    mFile.CloseAndRemove();
    FreeRecords();
    return mFile.OpenWith(nullptr);
}

bool TempFileObjectStore::Write(ObjectContent* object)
{
    if (!object || !object->HasContent() || !mFile.OpenWith(nullptr))
        return false;

    auto* indexed = mIndex.Lookup(object);
    Record* record = indexed ? indexed->second : nullptr;
    if (record)
        InvalidateRecord(*record);
    mFile.MoveTo(0, 2);

    bool added = false;
    if (!record)
    {
        record = KitNew<Record>(Record{object, -1});
        if (!record)
            return false;
        added = true;
    }
    bool written = WriteRecord(*record);
    if (added)
    {
        if (written && mRecords.Append(record) >= 0)
            mIndex.Insert(object, record);
        else
        {
            KitDelete(record);
            written = false;
        }
    }
    else if (!written)
    {
        // The partial record keeps its 0xFF tag, but the object must never read it back.
        record->offset = -1;
    }
    mFile.Flush();
    return written;
}

void TempFileObjectStore::InvalidateRecord(Record& record)
{
    if (record.offset < 0)
        return;
    unsigned char tag = 0;
    mFile.JumpTo(record.offset);
    if (mFile.ReadBytes(&tag, 1) == 1 && (tag == kCurrentTag || tag == kReplacedTag))
    {
        tag = kReplacedTag;
        mFile.JumpTo(record.offset);
        mFile.WriteBytes(&tag, 1);
        record.offset = -1;
    }
}

bool TempFileObjectStore::WriteRecord(Record& record)
{
    record.offset = mFile.Offset();
    // A record beyond the 32-bit range could not be found again.
    if (record.offset < 0)
        return false;
    unsigned char tag = kCurrentTag;
    return mFile.WriteBytes(&tag, 1) == 1 && record.object->WriteContent(mFile);
}

bool TempFileObjectStore::Read(ObjectContent* object)
{
    if (!object || !mFile.OpenWith(nullptr))
        return false;
    auto* indexed = mIndex.Lookup(object);
    if (!indexed)
        return false;
    bool result = ReadRecord(*indexed->second);
    mFile.Flush();
    return result;
}

bool TempFileObjectStore::ReadRecord(const Record& record)
{
    if (record.offset < 0)
        return false;
    unsigned char tag = 0;
    mFile.JumpTo(record.offset);
    return mFile.ReadBytes(&tag, 1) == 1 && tag == kCurrentTag && record.object->ReadContent(mFile);
}

} // namespace kit
