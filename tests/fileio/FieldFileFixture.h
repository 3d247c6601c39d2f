// Helpers for the FieldFile tests: files written by the fixture writers, opened from memory
// or from a scratch folder, and a walk over every level through the cursor.
#pragma once

#include "fileio/FieldFile.h"
#include "support/BinaryFbxWriter.h"

#include <string>

namespace kit_test
{

// A 16-byte file id and a creation time for sections with a footer code.
inline const std::string kFileId = std::string("\x28\xb3\x2a\xeb\xb6\x24\xcc\xc2\xbf\xc8\xb0\x2a\xa9\x2b\xfc\xf1", 16);
inline const char kCreationTime[] = "2021-08-01 20:03:08:413";

// A binary file of a version with a header extension, one identified section holding the
// records that `fill` writes, and a footer.
template <class Fill> std::string BinaryFile(uint32_t version, Fill fill, bool bigEndian = false)
{
    BinaryFbxWriter::Options options;
    options.version = version;
    options.bigEndian = bigEndian;
    BinaryFbxWriter file(options);
    file.HeaderExtension(int32_t(version));
    file.Identity(kFileId, kCreationTime);
    fill(file);
    return file.Finish();
}

// An encrypted 7400 file whose one section is locked by the password and holds the records
// that `fill` writes.
template <class Fill> std::string LockedFile(const std::string& password, Fill fill)
{
    BinaryFbxWriter file;
    file.EncryptedHeaderExtension(7400, "Kestrova key 16b").Identity(kFileId, kCreationTime);
    file.Password(password);
    fill(file);
    return file.Finish();
}

// Selects, enters and leaves every record of every level below the current one; false as soon
// as a level does not parse.
inline bool WalkCursor(kit::FieldFile& file, int* records = nullptr)
{
    for (int name = 0; name < file.NameCount(); ++name)
    {
        std::string recordName = file.NameAt(name);
        for (int index = 0; index < file.RecordCountOf(recordName.c_str()); ++index)
        {
            if (!file.SelectRecordOf(recordName.c_str(), index))
                return false;
            if (records)
                ++*records;
            if (!file.HasChildren())
                continue;
            if (!file.EnterChildren())
                return false;
            bool walked = WalkCursor(file, records);
            file.LeaveChildren();
            if (!walked)
                return false;
        }
    }
    return true;
}

} // namespace kit_test
