// Where the "BinaryData" chunks of a record go (Fbx7ReaderImpl::ReadBinaryData): a property's
// blob, or an embedded file. Begin is told the byte total, capped by the bytes the chunks hold,
// before the first Write.
#pragma once

#include "foundation/KitBlob.h"

#include <cstdint>

namespace kit
{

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

} // namespace kit
