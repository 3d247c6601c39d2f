// Protected files: the switch to the decrypting stream, the checksum, and the stored password
// that locks the cursor.
#include "fileio/CrcCheckStream.h"
#include "fileio/FieldFile.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldValues.h"
#include "fileio/PasswordScramble.h"
#include "fileio/TwofishFileStream.h"
#include "foundation/KitMemory.h"

#include <cstring>

namespace kit
{

namespace
{
// The block after the header extension of an encrypted file; only its key is read.
constexpr uint64_t kEncryptionBlockSize = 160;
constexpr uint64_t kKeyOffset = 38;
} // namespace

bool FieldFile::SwitchToDecryption(bool crcCheck, uint64_t& position)
{
    if (crcCheck && !CheckCrc())
        return false;
    if (!bytes_.Holds(position, kEncryptionBlockSize))
        return ReportCorrupt();
    uint8_t key[Twofish::kKeySize];
    std::memcpy(key, bytes_.At(position + kKeyOffset), sizeof key);
    position += kEncryptionBlockSize;
    // The bytes may be a view of the plain stream's mapping: release them before it moves.
    bytes_.Release();
    stream_->Seek(int64_t(position), 0);
    auto* decrypting = KitNew<TwofishFileStream>(key, position, stream_, KitStream::kReading, true);
    if (!decrypting)
    {
        status_->SetFixed(KitStatus::InsufficientMemory);
        return false;
    }
    stream_ = decrypting;
    // The sections are parsed from the decrypted bytes.
    if (!bytes_.Load(*stream_, position))
    {
        status_->SetFixed(KitStatus::InsufficientMemory);
        return false;
    }
    return true;
}

bool FieldFile::CheckCrc()
{
    if (!stream_ || !stream_->IsOpen() || !binary_ || !encrypted_)
        return true;
    // The checksum covers the file as stored: the innermost stream's bytes.
    KitStream* file = stream_;
    while (file->Wrapped())
        file = file->Wrapped();
    CrcCheckStream check(0, file, KitStream::kReading, false);
    if (check.Matches())
        return true;
    status_->SetFormatted(KitStatus::UnknownError, "CRC check failed");
    return false;
}

void FieldFile::ReadPasswordRecord(FieldScope& top)
{
    storedPassword_ = KitString();
    needsPassword_ = false;
    if (!binary_)
        return;
    for (const char* name : {"NodeId", "Param2a"})
    {
        FieldEntry* entry = top.FindEntry(name);
        FieldRecord* record = entry ? top.RecordOf(*entry, 0) : nullptr;
        if (!record || record->valueCount == 0)
            continue;
        uint32_t length = 0;
        const uint8_t* stored = top.ValuesOf(*record).BytesAt(0, &length);
        storedPassword_ =
            stored ? KitString(reinterpret_cast<const char*>(stored), length) : KitString();
        needsPassword_ = true;
        // Locked: the cursor has no level until the password is given.
        current_ = nullptr;
        return;
    }
}

bool FieldFile::TryPassword(const char* text)
{
    if (!needsPassword_)
        return true;
    if (!StoredPasswordAccepts(storedPassword_.ConstChars(), storedPassword_.Length(), text))
    {
        status_->SetFormatted(KitStatus::InvalidPassword, "Wrong password");
        return false;
    }
    needsPassword_ = false;
    current_ = top_;
    return true;
}

} // namespace kit
