// A level released as read: once every record on a page of a mapped file has been read, the
// page leaves resident memory (on a thread of the file's), and the records still read the same
// afterwards.
#include "../foundation/ScratchFolder.h"
#include "FieldFileFixture.h"
#include "fileio/PageDrops.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

constexpr int kRecords = 200;
constexpr size_t kPayload = 3000;

std::string Payload(int record)
{
    std::string bytes(kPayload, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (size_t(record) + i) % 26);
    return bytes;
}

// A payload over two pages and more: one page at least lies inside it whatever its offset.
std::string LargePayload(int record)
{
    return std::string(2 * size_t(::sysconf(_SC_PAGESIZE)) + 100, char('A' + record % 26));
}

// Whether the page holding the address is mapped into this process (not only in the page
// cache, which mincore would report); -1 when /proc cannot tell.
int Present(const void* address)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return -1;
    uint64_t entry = 0;
    const off_t at = off_t(reinterpret_cast<uintptr_t>(address) / uintptr_t(page) * 8);
    const bool read = ::pread(pagemap, &entry, sizeof entry, at) == sizeof entry;
    ::close(pagemap);
    return read ? int(entry >> 63) : -1;
}

// Whether the page leaves this process's memory: pages are dropped on a thread of the file's,
// so they are looked at until they have gone (for a few seconds at most).
bool Leaves(const void* address)
{
    for (int look = 0; look < 5000; ++look)
    {
        if (Present(address) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// One "Model" record per payload, each read as the objects walk reads them.
class ReleasedLevel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string bytes = BinaryFile(7400, [](BinaryFbxWriter& file) {
            file.Begin("Objects");
            for (int i = 0; i < kRecords; ++i)
                file.Begin("Model").Long(i).Raw(Payload(i)).End();
            file.End();
        });
        path_ = scratch_.Write("objects.fbx", bytes);
        file_.SetVersion7Mode(true);
        ASSERT_TRUE(file_.OpenPath(path_.c_str(), nullptr, false, true, nullptr));
        ASSERT_TRUE(file_.SelectField("Objects"));
        ASSERT_TRUE(file_.EnterChildren());
    }

    // Reads the record's values; its payload's address.
    const uint8_t* ReadModel(int record)
    {
        EXPECT_TRUE(file_.SelectField("Model"));
        EXPECT_EQ(file_.NextInt64(), record);
        int32_t length = 0;
        const uint8_t* payload = file_.NextBytes(&length);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload), size_t(length)),
                  Payload(record));
        return payload;
    }

    ScratchFolder scratch_;
    std::string path_;
    FieldFile file_{nullptr, false};
};

} // namespace

TEST_F(ReleasedLevel, PagesLeaveOnceTheirRecordsAreReadAndReadTheSameAfter)
{
    file_.ReleaseAsRead();
    std::vector<const uint8_t*> payloads;
    for (int i = 0; i + 1 < kRecords; ++i)
    {
        payloads.push_back(ReadModel(i));
        file_.ForgetRecord();
        file_.ReleaseField();
    }
    // The last record is not read: its pages stay.
    ASSERT_TRUE(file_.SelectField("Model"));
    file_.LeaveChildren();
    if (Present(payloads[0]) < 0)
        GTEST_SKIP() << "/proc/self/pagemap cannot be read";
    // Pages shared with the bytes before the level or with the unread record stay.
    for (int i = 2; i + 3 < kRecords; ++i)
        EXPECT_TRUE(Leaves(payloads[size_t(i)])) << "record " << i;
    ASSERT_TRUE(file_.EnterChildren());
    for (int i = 0; i < kRecords; ++i)
    {
        ReadModel(i);
        file_.ReleaseField();
    }
}

// Records that span pages among records of another type, read type by type: the pages inside
// a record go once it has been read, one by one, where the system drops many single pages in
// one call; every record still reads the same afterwards.
TEST(ReleasedLevelOfMixedTypes, SinglePagesLeaveAmongUnreadRecords)
{
    if (!BatchedPageDrops())
        GTEST_SKIP() << "single pages are not dropped here";
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::string bytes = BinaryFile(7400, [](BinaryFbxWriter& file) {
        file.Begin("Objects");
        for (int i = 0; i < kRecords; ++i)
        {
            file.Begin("Geometry").Long(i).Raw(LargePayload(i)).End();
            file.Begin("Model").Long(i).Raw(Payload(i)).End();
        }
        file.End();
    });
    ScratchFolder scratch;
    const std::string path = scratch.Write("mixed.fbx", bytes);
    FieldFile file(nullptr, false);
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.OpenPath(path.c_str(), nullptr, false, true, nullptr));
    ASSERT_TRUE(file.SelectField("Objects"));
    ASSERT_TRUE(file.EnterChildren());
    const auto readAll = [&](const char* type, std::string (*payload)(int), bool forget) {
        std::vector<const uint8_t*> payloads;
        for (int i = 0; i < kRecords; ++i)
        {
            EXPECT_TRUE(file.SelectField(type));
            EXPECT_EQ(file.NextInt64(), i);
            int32_t length = 0;
            const uint8_t* bytes = file.NextBytes(&length);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size_t(length)),
                      payload(i));
            payloads.push_back(bytes);
            if (forget)
                file.ForgetRecord();
            file.ReleaseField();
        }
        return payloads;
    };
    file.ReleaseAsRead();
    const std::vector<const uint8_t*> geometries = readAll("Geometry", &LargePayload, true);
    // The "Model" records are not read: the level goes with their pages still to be read.
    file.LeaveChildren();
    if (Present(geometries[0]) < 0)
        GTEST_SKIP() << "/proc/self/pagemap cannot be read";
    // The page in the middle of each large payload lies on no other record.
    for (int i = 0; i < kRecords; ++i)
        EXPECT_TRUE(Leaves(geometries[size_t(i)] + page + 50)) << "record " << i;
    ASSERT_TRUE(file.EnterChildren());
    readAll("Geometry", &LargePayload, false);
    readAll("Model", &Payload, false);
}

// Without ReleaseAsRead, forgetting a record drops only the whole pages inside its nested
// records: records of values alone keep theirs.
TEST_F(ReleasedLevel, OtherLevelsKeepPagesOfRecordsWithoutNestedRecords)
{
    const uint8_t* payload = ReadModel(0);
    file_.ForgetRecord();
    file_.ReleaseField();
    const int present = Present(payload);
    if (present < 0)
        GTEST_SKIP() << "/proc/self/pagemap cannot be read";
    EXPECT_EQ(present, 1);
}
