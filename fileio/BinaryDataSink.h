// Where the "BinaryData" chunks nested in a record go (ReadBinaryDataChunks): a property's blob,
// or an embedded file. Begin is told the byte total, capped by the bytes the chunks hold, before
// the first Write.
#pragma once

#include "foundation/KitBlob.h"

#include <cstdint>

namespace kit
{

class FieldFile;
class KitStatus;

class BinaryDataSink
{
public:
    virtual ~BinaryDataSink() = default;
    // False refuses the data (a negative total, or no room for it).
    virtual bool Begin(int64_t total) = 0;
    // False when the bytes do not fit.
    virtual bool Write(const uint8_t* bytes, int64_t length) = 0;
};

// The bytes of a blob value, written one chunk after the other.
class BlobDataSink : public BinaryDataSink
{
public:
    bool Begin(int64_t total) override;
    bool Write(const uint8_t* bytes, int64_t length) override;
    const KitBlob& Blob() const { return blob_; }

private:
    KitBlob blob_;
    int64_t written_ = 0;
};

// Reads the "BinaryData" chunks nested in the selected record into the sink: at most total
// bytes (a negative total is refused), and never more than the chunks hold, for a total is only
// a claim. False, with code 1 in the status, when the sink refuses the data or a chunk value
// yields no bytes; the cursor is back at the record's level either way.
bool ReadBinaryDataChunks(FieldFile& file, int64_t total, BinaryDataSink& sink, KitStatus& status);

} // namespace kit
