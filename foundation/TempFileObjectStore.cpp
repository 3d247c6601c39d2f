/*
 * Keeps each object's latest content in one temporary file and finds it again through index_,
 * which maps the object to its Record, while records_ owns the Records. Write invalidates the
 * object's earlier record, appends a tag byte and the content at the end of the file, and stores
 * the tag's offset. Read jumps to that offset and reads the content back only if the tag still
 * marks it current. Reset and the destructor delete the file and every record together.
 */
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
    // Calling Init again leaves existing stores in place.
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
    file_.CloseAndRemove();
    FreeRecords();
}

void TempFileObjectStore::FreeRecords()
{
    records_.DeleteAllAndFree();
    index_.Clear();
}

bool TempFileObjectStore::Reset()
{
    file_.CloseAndRemove();
    FreeRecords();
    return file_.OpenWith(nullptr);
}

bool TempFileObjectStore::Write(ObjectContent* object)
{
    if (!object || !object->HasContent() || !file_.OpenWith(nullptr))
        return false;

    auto* indexed = index_.Lookup(object);
    Record* record = indexed ? indexed->second : nullptr;
    if (record)
        InvalidateRecord(*record);
    // Invalidating seeks back into the file, so the seek to the end must follow it; new records
    // always go at the end.
    file_.MoveTo(0, 2);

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
        if (written && records_.Append(record) >= 0)
            index_.Insert(object, record);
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
    // Pushes the buffered record bytes out to the file before the call returns.
    file_.Flush();
    return written;
}

void TempFileObjectStore::InvalidateRecord(Record& record)
{
    if (record.offset < 0)
        return;
    unsigned char tag = 0;
    file_.JumpTo(record.offset);
    // Only a byte that is one of the two tags is rewritten; any other byte leaves the record and
    // its offset as they were.
    if (file_.ReadBytes(&tag, 1) == 1 && (tag == kCurrentTag || tag == kReplacedTag))
    {
        tag = kReplacedTag;
        file_.JumpTo(record.offset);
        file_.WriteBytes(&tag, 1);
        record.offset = -1;
    }
}

bool TempFileObjectStore::WriteRecord(Record& record)
{
    record.offset = file_.Offset();
    // A record beyond the 32-bit range could not be found again.
    if (record.offset < 0)
        return false;
    unsigned char tag = kCurrentTag;
    return file_.WriteBytes(&tag, 1) == 1 && record.object->WriteContent(file_);
}

bool TempFileObjectStore::Read(ObjectContent* object)
{
    if (!object || !file_.OpenWith(nullptr))
        return false;
    auto* indexed = index_.Lookup(object);
    if (!indexed)
        return false;
    bool result = ReadRecord(*indexed->second);
    file_.Flush();
    return result;
}

bool TempFileObjectStore::ReadRecord(const Record& record)
{
    if (record.offset < 0)
        return false;
    unsigned char tag = 0;
    file_.JumpTo(record.offset);
    // A tag rewritten to kReplacedTag stops the read before any content is touched.
    return file_.ReadBytes(&tag, 1) == 1 && tag == kCurrentTag && record.object->ReadContent(file_);
}

} // namespace kit
