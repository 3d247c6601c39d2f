// Protected files: sections read through the decrypting stream, the checksum of an encrypted
// file, and the stored password that locks the cursor until it is given.
#include "FieldFileFixture.h"
#include "fileio/PasswordScramble.h"

#include <gtest/gtest.h>

#include <string>

using namespace kit;
using namespace kit_test;

namespace
{

// The key handed to EncryptedHeaderExtension whenever File is asked for an encrypted file.
const std::string kKey = "Kestrova key 16b";

// A 7400 file whose first section holds a model with a compressed array, and a second section.
std::string File(bool encrypted, const std::string& password = "")
{
    BinaryFbxWriter file;
    if (encrypted)
        file.EncryptedHeaderExtension(7400, kKey);
    else
        file.HeaderExtension(7400);
    file.Identity(kFileId, kCreationTime);
    // The password record is written only for a non-empty password, so File(true) and File(false)
    // give files that need none.
    if (!password.empty())
        file.Password(password);
    file.Begin("Objects");
    file.Begin("Model").Long(42).String("Cube", "Model");
    file.Begin("Vertices").DoubleArray({0.5, 1.5, 2.5}, true).End();
    file.End();
    file.End();
    // This second section is the one OpenExtraSection(0) reaches, and the reason ExtraSectionCount
    // is 1.
    file.NewSection();
    file.Identity(kFileId, "2021-08-01 20:03:09:000");
    file.Begin("Takes").Int(1).End();
    return file.Finish();
}

// Version 7 mode is set before OpenMemory on every call. crcCheck goes in as the fourth argument,
// the one the checksum test switches on.
bool Open(FieldFile& file, const std::string& bytes, bool crcCheck = false)
{
    file.SetVersion7Mode(true);
    return file.OpenMemory(bytes.data(), bytes.size(), nullptr, crcCheck, true, nullptr);
}

// The model of the first section, as read through the cursor.
void ExpectModel(FieldFile& file)
{
    ASSERT_TRUE(file.SelectField("Objects"));
    ASSERT_TRUE(file.EnterChildren());
    ASSERT_TRUE(file.SelectField("Model"));
    EXPECT_EQ(file.NextInt64(), 42);
    EXPECT_STREQ(file.NextString(), "Model::Cube");
    ASSERT_TRUE(file.EnterChildren());
    ASSERT_TRUE(file.SelectField("Vertices"));
    int32_t count = 0;
    const double* vertices = file.NextDoubleArray(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(vertices[2], 2.5);
    // These two calls match the two EnterChildren calls, returning the cursor to the top level.
    file.LeaveChildren();
    file.LeaveChildren();
}

} // namespace

TEST(ProtectedFile, EncryptedSectionsReadThroughTheDecryptingStream)
{
    const std::string bytes = File(true);
    // The record name is searched for in the raw bytes; finding it would mean the first section
    // was written unencrypted.
    EXPECT_EQ(bytes.find("Objects"), std::string::npos) << "the records are not in the clear";
    KitStatus status;
    FieldFile file(&status, false);
    ASSERT_TRUE(Open(file, bytes)) << status.MessageText();
    EXPECT_TRUE(file.UsesEncryption());
    EXPECT_FALSE(file.NeedsPassword());
    ExpectModel(file);
    // The first section is closed before the extra one is opened.
    file.CloseSection();
    ASSERT_EQ(file.ExtraSectionCount(), 1);
    ASSERT_TRUE(file.OpenExtraSection(0));
    EXPECT_EQ(file.IntOf("Takes", 0), 1);
    EXPECT_EQ(status.Code(), 0);
}

TEST(ProtectedFile, OnlyTheRightPasswordUnlocksTheRecords)
{
    // Both an encrypted and a plain file are checked, since the password record locks either one.
    for (bool encrypted : {true, false})
    {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const std::string bytes = File(encrypted, "s3cret!");
        KitStatus status;
        FieldFile file(&status, false);
        ASSERT_TRUE(Open(file, bytes));
        ASSERT_TRUE(file.NeedsPassword());
        // Locked: nothing of the file's content can be read, the password record included.
        EXPECT_FALSE(file.SelectField("Objects"));
        EXPECT_EQ(file.NameCount(), 0);
        EXPECT_EQ(file.RecordCountOf("NodeId"), 0);
        // Near misses: empty, one character short, one extra, a case change, and an unrelated
        // word. The status is reset on each round, so the code and message checked come from that
        // attempt.
        for (const char* wrong : {"", "s3cret", "s3cret!!", "S3cret!", "wrong"})
        {
            status.Reset();
            EXPECT_FALSE(file.TryPassword(wrong)) << wrong;
            EXPECT_EQ(status.Code(), KitStatus::InvalidPassword);
            EXPECT_STREQ(status.MessageText(), "Wrong password");
            EXPECT_FALSE(file.SelectField("Objects"));
        }
        EXPECT_TRUE(file.TryPassword("s3cret!"));
        EXPECT_FALSE(file.NeedsPassword());
        // Once the file is unlocked, TryPassword accepts any text.
        EXPECT_TRUE(file.TryPassword("anything, once unlocked"));
        ExpectModel(file);
        // Opening the section again locks it again.
        file.CloseSection();
        // With no section open there is nothing to lock.
        EXPECT_FALSE(file.NeedsPassword());
        ASSERT_TRUE(file.OpenFirstSection());
        EXPECT_TRUE(file.NeedsPassword());
        EXPECT_FALSE(file.SelectField("Objects"));
    }
    // A file without a password needs none.
    const std::string unprotected = File(true);
    FieldFile open(nullptr, false);
    ASSERT_TRUE(Open(open, unprotected));
    // TryPassword succeeds with any text on a file that stores no password.
    EXPECT_TRUE(open.TryPassword("anything"));
}

TEST(ProtectedFile, PasswordsUnlockOnlyUnderTheSettingTheyWereScrambledWith)
{
    const std::string bytes = File(true, "s3cret!");
    const PasswordScramble kept = PasswordScrambleSetting();
    PasswordScramble other = kept;
    // Flipping one bit of the second key byte is enough to change the setting. Restoring the kept
    // copy lets the same open file accept the right password.
    other.key[1] ^= 0x20;
    SetPasswordScrambleSetting(other);
    FieldFile file(nullptr, false);
    ASSERT_TRUE(Open(file, bytes));
    EXPECT_FALSE(file.TryPassword("s3cret!"));
    SetPasswordScrambleSetting(kept);
    EXPECT_TRUE(file.TryPassword("s3cret!"));
}

TEST(ProtectedFile, EncryptedFilesPassTheirChecksumWhenAsked)
{
    const std::string bytes = BinaryFbxWriter::WithChecksum(File(true));
    KitStatus status;
    FieldFile file(&status, false);
    ASSERT_TRUE(Open(file, bytes, true)) << status.MessageText();
    ExpectModel(file);

    std::string broken = bytes;
    // A single bit flipped in the middle byte must make the stored checksum disagree.
    broken[broken.size() / 2] ^= 0x01;
    EXPECT_FALSE(Open(file, broken, true));
    EXPECT_EQ(status.Code(), KitStatus::UnknownError);
    EXPECT_STREQ(status.MessageText(), "CRC check failed");
    // Only asked for, and only of encrypted files.
    std::string plain = File(false);
    // The FieldFile, reused after its failed open, accepts the plain file even with the check
    // switched on.
    EXPECT_TRUE(Open(file, plain, true)) << status.MessageText();
}
