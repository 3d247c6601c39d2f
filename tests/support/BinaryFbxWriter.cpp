/*
 * Builds a binary FBX file in memory: the constructor writes the fixed header, and each record
 * reserves header words that are patched once its values, and later its children, are known. A
 * stack of open records holds each record's header offset, value start, value count and whether it
 * is sealed or has children; Begin seals the parent, so values are accepted only before a record's
 * first child. Sections end with an optional footer code and footer, and Finish encrypts
 * everything after an encrypted header extension. WithChecksum and Compress work on plain bytes.
 */
#include "support/BinaryFbxWriter.h"

#include "fileio/FooterCode.h"
#include "fileio/PasswordScramble.h"
#include "fileio/Twofish.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace kit_test
{

namespace
{
const uint8_t kFooterTag[16] = {0xf8, 0x5a, 0x8c, 0x6a, 0xde, 0xf5, 0xd9, 0x7e,
                                0xec, 0xe9, 0x0c, 0xe3, 0x75, 0x8f, 0x29, 0x0b};

// Bytes per element for each array letter; any other letter throws, so ByteArray accepts only 'b'
// or 'c'.
unsigned ElementSize(char letter)
{
    switch (letter)
    {
    case 'b':
    case 'c':
        return 1;
    case 'h':
        return 2;
    case 'i':
    case 'f':
        return 4;
    case 'l':
    case 'd':
        return 8;
    default:
        throw std::invalid_argument("not an array letter");
    }
}
} // namespace

BinaryFbxWriter::BinaryFbxWriter() : BinaryFbxWriter(Options{}) {}

// A negative width follows the version, wide from 7500 on; otherwise only width 1 is wide.
BinaryFbxWriter::BinaryFbxWriter(const Options& options)
    : options_(options),
      wide_(options.width < 0 ? options.version >= 7500 : options.width == 1)
{
    // The magic word plus " FBX Binary" is padded with spaces, or cut, to exactly 20 bytes.
    std::string magic = options.magicWord + " FBX Binary";
    magic.resize(20, ' ');
    Put(magic.data(), 20);
    uint8_t tail[2] = {0, options.byte21};
    Put(tail, 2);
    uint8_t order = options.bigEndian ? 1 : 0;
    Put(&order, 1);
    PutNumber(options.version, 4);
}

void BinaryFbxWriter::Put(const void* data, size_t size)
{
    bytes_.append(static_cast<const char*>(data), size);
}

// Writes the low size bytes of value in the file's byte order: 0x0102 with size 2 is 02 01
// little-endian and 01 02 big-endian.
void BinaryFbxWriter::PutNumber(uint64_t value, size_t size)
{
    uint8_t out[8];
    for (size_t i = 0; i < size; ++i)
    {
        size_t shift = options_.bigEndian ? (size - 1 - i) * 8 : i * 8;
        out[i] = uint8_t(value >> shift);
    }
    Put(out, size);
}

void BinaryFbxWriter::SetWord(size_t offset, uint64_t value)
{
    PatchWord(bytes_, offset, value);
}

// Overwrites WordSize bytes that are already written at offset, in the file's byte order; it never
// grows bytes.
void BinaryFbxWriter::PatchWord(std::string& bytes, size_t offset, uint64_t value) const
{
    size_t size = WordSize();
    for (size_t i = 0; i < size; ++i)
    {
        size_t shift = options_.bigEndian ? (size - 1 - i) * 8 : i * 8;
        bytes[offset + i] = char(uint8_t(value >> shift));
    }
}

BinaryFbxWriter& BinaryFbxWriter::Begin(const std::string& name)
{
    if (!open_.empty())
    {
        Seal(open_.back());
        open_.back().hasChildren = true;
    }
    records_.push_back(bytes_.size());
    size_t header = bytes_.size();
    // The header is reserved as zeros except its final byte, the name length; Seal and End fill in
    // the words later.
    bytes_.append(HeaderSize() - 1, '\0');
    uint8_t length = uint8_t(name.size());
    Put(&length, 1);
    Put(name.data(), name.size());
    open_.push_back({header, bytes_.size(), 0, false, false});
    return *this;
}

void BinaryFbxWriter::Seal(OpenRecord& record)
{
    if (record.sealed)
        return;
    // The second word gets the value count and the third the byte length of the values; children
    // come after sealing, so they are not counted.
    SetWord(record.header + WordSize(), record.valueCount);
    SetWord(record.header + 2 * WordSize(), bytes_.size() - record.valuesStart);
    record.sealed = true;
}

BinaryFbxWriter& BinaryFbxWriter::End()
{
    OpenRecord& record = open_.back();
    Seal(record);
    // A record with children ends with a zero record of header size; a childless record has none.
    if (record.hasChildren)
        bytes_.append(HeaderSize(), '\0');
    // The first word is the absolute offset just past the record, its zero record included.
    SetWord(record.header, bytes_.size());
    open_.pop_back();
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::EndWithEmptyChildren()
{
    // Forces the zero record even when no child was written.
    open_.back().hasChildren = true;
    return End();
}

void BinaryFbxWriter::StartValue(char letter)
{
    if (open_.empty() || open_.back().sealed)
        throw std::logic_error("values go to an open record before its children");
    Put(&letter, 1);
    ++open_.back().valueCount;
}

BinaryFbxWriter& BinaryFbxWriter::ValueBytes(const std::string& bytes, uint32_t values)
{
    if (open_.empty() || open_.back().sealed)
        throw std::logic_error("values go to an open record before its children");
    // The caller's bytes must already hold type letters and payloads; only the count is added.
    bytes_ += bytes;
    open_.back().valueCount += values;
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Char(char value)
{
    StartValue('C');
    Put(&value, 1);
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Short(int16_t value)
{
    StartValue('Y');
    PutNumber(uint16_t(value), 2);
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Int(int32_t value)
{
    StartValue('I');
    PutNumber(uint32_t(value), 4);
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Long(int64_t value)
{
    StartValue('L');
    PutNumber(uint64_t(value), 8);
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Float(float value)
{
    uint32_t bits;
    // The bit pattern is written as an integer, so the byte order applies to floats too.
    std::memcpy(&bits, &value, sizeof bits);
    StartValue('F');
    PutNumber(bits, 4);
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Double(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    StartValue('D');
    PutNumber(bits, 8);
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::String(const std::string& bytes)
{
    StartValue('S');
    PutNumber(bytes.size(), 4);
    Put(bytes.data(), bytes.size());
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::String(const std::string& name, const std::string& className)
{
    return String(name + std::string("\0\1", 2) + className);
}

BinaryFbxWriter& BinaryFbxWriter::Raw(const std::string& bytes)
{
    StartValue('R');
    PutNumber(bytes.size(), 4);
    Put(bytes.data(), bytes.size());
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::Array(char letter, const void* elements, uint32_t count,
                                        bool compress)
{
    unsigned size = ElementSize(letter);
    std::string raw(static_cast<const char*>(elements), size_t(count) * size);
    // Elements are copied as they lie in memory; for a big-endian file, each element wider than
    // one byte is reversed.
    if (options_.bigEndian && size > 1)
        for (size_t at = 0; at < raw.size(); at += size)
            std::reverse(raw.begin() + long(at), raw.begin() + long(at + size));
    // Encoding 1 goes with a zlib payload and 0 with raw bytes; count stays the element count
    // either way.
    return compress ? ArrayValue(letter, count, 1, Compress(raw)) : ArrayValue(letter, count, 0, raw);
}

BinaryFbxWriter& BinaryFbxWriter::ArrayValue(char letter, uint32_t count, uint32_t encoding,
                                             const std::string& payload)
{
    StartValue(letter);
    PutNumber(count, 4);
    // The encoding word is never byte-swapped.
    uint8_t word[4] = {uint8_t(encoding), uint8_t(encoding >> 8), uint8_t(encoding >> 16),
                       uint8_t(encoding >> 24)};
    Put(word, 4);
    // The payload length is that of the bytes stored, compressed or not.
    PutNumber(payload.size(), 4);
    Put(payload.data(), payload.size());
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::IntArray(const std::vector<int32_t>& values, bool compress)
{
    return Array('i', values.data(), uint32_t(values.size()), compress);
}

BinaryFbxWriter& BinaryFbxWriter::LongArray(const std::vector<int64_t>& values, bool compress)
{
    return Array('l', values.data(), uint32_t(values.size()), compress);
}

BinaryFbxWriter& BinaryFbxWriter::FloatArray(const std::vector<float>& values, bool compress)
{
    return Array('f', values.data(), uint32_t(values.size()), compress);
}

BinaryFbxWriter& BinaryFbxWriter::DoubleArray(const std::vector<double>& values, bool compress)
{
    return Array('d', values.data(), uint32_t(values.size()), compress);
}

BinaryFbxWriter& BinaryFbxWriter::ByteArray(char letter, const std::vector<uint8_t>& values,
                                            bool compress)
{
    return Array(letter, values.data(), uint32_t(values.size()), compress);
}

BinaryFbxWriter& BinaryFbxWriter::HeaderExtension(int32_t fbxVersion, int32_t headerVersion)
{
    Begin("FBXHeaderExtension");
    Begin("FBXHeaderVersion").Int(headerVersion).End();
    Begin("FBXVersion").Int(fbxVersion).End();
    End();
    // For later sections, the footer's section length is measured from this offset, just after the
    // extension.
    return MarkSectionStart();
}

BinaryFbxWriter& BinaryFbxWriter::MarkSectionStart()
{
    sectionStart_ = bytes_.size();
    return *this;
}

BinaryFbxWriter& BinaryFbxWriter::EncryptedHeaderExtension(int32_t fbxVersion,
                                                           const std::string& key,
                                                           int32_t headerVersion)
{
    if (key.size() != kit::Twofish::kKeySize)
        throw std::invalid_argument("an encryption key has 16 bytes");
    Begin("FBXHeaderExtension");
    Begin("FBXHeaderVersion").Int(headerVersion).End();
    Begin("FBXVersion").Int(fbxVersion).End();
    // An EncryptionType record of 1 is added to the usual two.
    Begin("EncryptionType").Int(1).End();
    End();
    // 160 bytes, the key at 38 to 53; the rest means nothing to a reader.
    std::string block(160, '\x5c');
    block.replace(38, key.size(), key);
    Put(block.data(), block.size());
    // Finish encrypts everything from here to the end.
    encryptFrom_ = bytes_.size();
    key_ = key;
    return MarkSectionStart();
}

BinaryFbxWriter& BinaryFbxWriter::Password(const std::string& plain)
{
    // The first character XOR the fixed byte, each later one XOR the stored one before it and
    // the key's character.
    const kit::PasswordScramble& scramble = kit::PasswordScrambleSetting();
    std::string stored(plain.size(), '\0');
    for (size_t i = 0; i < plain.size(); ++i)
        stored[i] = i == 0 ? char(plain[0] ^ scramble.firstByte)
                           : char(plain[i] ^ stored[i - 1] ^ scramble.key[i % 5]);
    // The scrambled bytes are stored as the string of a NodeId record.
    return Begin("NodeId").String(stored).End();
}

BinaryFbxWriter& BinaryFbxWriter::Identity(const std::string& fileId,
                                           const std::string& creationTime)
{
    Begin("FileId").Raw(fileId).End();
    Begin("CreationTime").String(creationTime).End();
    // Kept for EndSection, which derives the footer code from them.
    fileId_ = fileId;
    creationTime_ = creationTime;
    return *this;
}

void BinaryFbxWriter::EndSection(bool writeFooter, int64_t footerVersion)
{
    // Records still open are closed first, innermost first.
    while (!open_.empty())
        End();
    bytes_.append(HeaderSize(), '\0');
    // The footer code is written only when the file id has FooterCode::kSize bytes and a creation
    // time was given; a time that Compute rejects throws.
    if (fileId_.size() == kit::FooterCode::kSize && !creationTime_.empty())
    {
        kit::LocalTimeStamp time;
        kit::FooterCode::ParseCreationTime(creationTime_.c_str(), time);
        uint8_t code[kit::FooterCode::kSize];
        if (!kit::FooterCode::Compute(reinterpret_cast<const uint8_t*>(fileId_.data()), time, code))
            throw std::invalid_argument("creation time does not key a footer code");
        Put(code, sizeof code);
    }
    // Cleared, so a later section writes no code unless Identity is called again.
    fileId_.clear();
    creationTime_.clear();
    if (!writeFooter)
        return;
    // Pads to a multiple of 16, adding a full 16 when already aligned: 100 bytes gets 12 and 96
    // gets 16.
    bytes_.append(16 - bytes_.size() % 16, '\0');
    bool firstSection = sectionIndex_ == 0;
    // The first section writes 0; later ones write the byte count since the section start, padding
    // included.
    PutNumber(firstSection ? 0 : bytes_.size() - sectionStart_, 4);
    // kFileVersion writes the version from the options; any other value is written as given.
    PutNumber(footerVersion == kFileVersion ? options_.version : uint64_t(footerVersion), 4);
    bytes_.append(120, '\0');
    Put(kFooterTag, sizeof kFooterTag);
}

BinaryFbxWriter& BinaryFbxWriter::NewSection(int64_t footerVersion)
{
    EndSection(true, footerVersion);
    ++sectionIndex_;
    // The new section starts right after the footer just written.
    sectionStart_ = bytes_.size();
    return *this;
}

std::string BinaryFbxWriter::Finish(bool writeFooter, int64_t footerVersion)
{
    EndSection(writeFooter, footerVersion);
    if (encryptFrom_ == 0)
        return bytes_;
    std::string file = bytes_;
    // The encrypted part is padded with zeros to whole 16-byte blocks: 37 bytes after encryptFrom_
    // become (37 + 15) / 16 * 16 = 48.
    file.resize(encryptFrom_ + (file.size() - encryptFrom_ + 15) / 16 * 16, '\0');
    kit::Twofish twofish;
    twofish.ScheduleKey(reinterpret_cast<const uint8_t*>(key_.data()));
    auto* blocks = reinterpret_cast<uint8_t*>(file.data() + encryptFrom_);
    // Blocks are encrypted in place in the copy, so bytes_ stays unencrypted.
    twofish.EncryptBlocks(blocks, blocks, int((file.size() - encryptFrom_) / 16));
    return file;
}

std::string BinaryFbxWriter::WithChecksum(std::string bytes)
{
    // A bitwise CRC, high bit first, with polynomial 0x04C11DB7, started from all ones and
    // complemented at the end.
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes)
    {
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    crc = ~crc;
    // The CRC is appended high byte first, whatever the file's byte order.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(crc >> shift);
    return bytes;
}

std::string BinaryFbxWriter::Compress(const std::string& bytes)
{
    // compressBound leaves room for the worst case; the string is then cut to what compress2
    // wrote, and any failure throws.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    out.resize(size);
    return out;
}

} // namespace kit_test
