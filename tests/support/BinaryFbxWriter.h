// Test-only writer of binary FBX files, byte for byte: every test of the file layer and of the
// readers builds exactly the file it needs with it (and can then break one byte of it).
//
//   BinaryFbxWriter file({.version = 7500, .bigEndian = true});
//   file.HeaderExtension(7500);                     // FBXHeaderExtension; section 0 starts after
//   file.Identity(kFileId, "2020-03-22 13:20:34:947"); // FileId + CreationTime; footer code
//   file.Begin("Objects");
//   file.Begin("Model").Long(42).String("Cube", "Model").End();
//   file.Begin("Vertices").DoubleArray({0, 1, 2}, /*compress*/ true).End();
//   file.End();
//   std::string bytes = file.Finish();              // null record, footer code, footer
//
// Records: Begin opens a record as a child of the open one, values go to the open record and
// must come before its first child, End closes it (writing the null record that ends its
// children when it has any). Numbers are written in the file's byte order and record width
// (32-bit words below version 7500 unless the width is given). Array encodings are never
// byte-swapped. Offsets returned by RecordOffset allow patching the output.
//
// Protection: EncryptedHeaderExtension writes the extension with "EncryptionType" 1 and the
// 160-byte encryption block holding the key; Finish then encrypts everything after the block
// with Twofish, 16-byte block by block (the last one zero-padded), as the decrypting stream
// reads it. Password writes the "NodeId" record that locks a section, scrambled with the kit's
// password setting.
//
// Sections: Finish (or NewSection) ends the top level with its null record, writes the 16-byte
// footer code when Identity gave a file id and creation time, then the section footer (zero
// padding to a 16-byte boundary, the 128-byte footer record with the distance from the section
// start and the section version, and the footer tag) unless it is turned off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test
{

class BinaryFbxWriter
{
public:
    struct Options
    {
        uint32_t version = 7400;
        bool bigEndian = false;
        // 0 32-bit record words, 1 64-bit, -1 chosen by the version (64-bit from 7500 on).
        int width = -1;
        // The word before " FBX Binary" in the magic.
        std::string magicWord = "Zudarer";
        // Byte 21 of the header.
        uint8_t byte21 = 0x1A;
    };

    BinaryFbxWriter();
    explicit BinaryFbxWriter(const Options& options);

    // --- Records ---
    // Opens a record; its handle is the number of records begun before it.
    BinaryFbxWriter& Begin(const std::string& name);
    BinaryFbxWriter& End();
    // A record with nested records but no child written: only the null record is nested.
    BinaryFbxWriter& EndWithEmptyChildren();
    int LastHandle() const { return int(records_.size()) - 1; }
    // Where a record's header starts, and where its header words are.
    size_t RecordOffset(int handle) const { return records_[size_t(handle)]; }
    size_t HeaderSize() const { return wide_ ? 25 : 13; }
    size_t WordSize() const { return wide_ ? 8 : 4; }

    // --- Values of the open record ---
    BinaryFbxWriter& Char(char value);
    BinaryFbxWriter& Bool(bool value) { return Char(value ? 'T' : 'F'); }
    BinaryFbxWriter& Short(int16_t value);
    BinaryFbxWriter& Int(int32_t value);
    BinaryFbxWriter& Long(int64_t value);
    BinaryFbxWriter& Float(float value);
    BinaryFbxWriter& Double(double value);
    // An 'S' value of the bytes as they are (NULs included).
    BinaryFbxWriter& String(const std::string& bytes);
    // The 'S' value "name", NUL, byte 1, "className" that readers see as "className::name".
    BinaryFbxWriter& String(const std::string& name, const std::string& className);
    BinaryFbxWriter& Raw(const std::string& bytes);
    // An array of count elements of the letter's size ('b' 'c' 1, 'h' 2, 'i' 'f' 4, 'l' 'd' 8),
    // stored raw or as a zlib stream.
    BinaryFbxWriter& Array(char letter, const void* elements, uint32_t count, bool compress);
    BinaryFbxWriter& IntArray(const std::vector<int32_t>& values, bool compress = false);
    BinaryFbxWriter& LongArray(const std::vector<int64_t>& values, bool compress = false);
    BinaryFbxWriter& FloatArray(const std::vector<float>& values, bool compress = false);
    BinaryFbxWriter& DoubleArray(const std::vector<double>& values, bool compress = false);
    BinaryFbxWriter& ByteArray(char letter, const std::vector<uint8_t>& values,
                               bool compress = false);
    // An array value with every field given: count, encoding word and payload (whose length
    // becomes the byte length), for arrays that lie about themselves.
    BinaryFbxWriter& ArrayValue(char letter, uint32_t count, uint32_t encoding,
                                const std::string& payload);
    // Bytes appended to the value list as they are, counted as `values` values.
    BinaryFbxWriter& ValueBytes(const std::string& bytes, uint32_t values);

    // --- Whole-file pieces ---
    // A whole FBXHeaderExtension holding FBXHeaderVersion and FBXVersion; section 0 starts
    // right after it. Tests that need more in the extension write it with Begin/End and then
    // call MarkSectionStart.
    BinaryFbxWriter& HeaderExtension(int32_t fbxVersion, int32_t headerVersion = 1003);
    BinaryFbxWriter& MarkSectionStart();
    // The extension of an encrypted file, then its encryption block with the 16-byte key.
    BinaryFbxWriter& EncryptedHeaderExtension(int32_t fbxVersion, const std::string& key,
                                              int32_t headerVersion = 1003);
    // A top-level "NodeId" record with the password as a protected file stores it.
    BinaryFbxWriter& Password(const std::string& plain);
    // FileId (16 bytes) and CreationTime records; the section then ends with their footer code.
    BinaryFbxWriter& Identity(const std::string& fileId, const std::string& creationTime);
    // Ends the top level of the current section as Finish does and starts the next section.
    BinaryFbxWriter& NewSection(int64_t footerVersion = kFileVersion);
    // Ends the file: the top level's null record, the footer code, the section footer (its
    // version is the file version unless given; no footer when writeFooter is false).
    std::string Finish(bool writeFooter = true, int64_t footerVersion = kFileVersion);
    // The footer version that stands for the file's version.
    static constexpr int64_t kFileVersion = -1;

    // The bytes followed by their CRC-32/BZIP2 checksum, most significant byte first.
    static std::string WithChecksum(std::string bytes);
    // Zlib stream of a byte string (for ArrayValue).
    static std::string Compress(const std::string& bytes);
    // Writes a header word (end offset, value count or list length) at an offset.
    void PatchWord(std::string& bytes, size_t offset, uint64_t value) const;
    uint32_t Version() const { return options_.version; }

private:
    struct OpenRecord
    {
        size_t header;
        size_t valuesStart;
        uint32_t valueCount;
        bool sealed;
        bool hasChildren;
    };

    void Put(const void* data, size_t size);
    void PutNumber(uint64_t value, size_t size);
    void PutWord(uint64_t value) { PutNumber(value, WordSize()); }
    void SetWord(size_t offset, uint64_t value);
    // Writes a value's letter into the open record's value list and counts the value.
    void StartValue(char letter);
    // Closes the value list of the open record before its first child.
    void Seal(OpenRecord& record);
    void EndSection(bool writeFooter, int64_t footerVersion);

    Options options_;
    bool wide_;
    std::string bytes_;
    std::vector<OpenRecord> open_;
    std::vector<size_t> records_;
    size_t sectionStart_ = 27;
    int sectionIndex_ = 0;
    std::string fileId_;
    std::string creationTime_;
    // Where encryption starts (0: the file is not encrypted), and its key.
    size_t encryptFrom_ = 0;
    std::string key_;
};

} // namespace kit_test
