// Files cut short while they are mapped, as an exporter or a sync tool rewriting them in place
// does: reads past the new end find zeros instead of ending the process, the watch current when
// the file was mapped learns of it, and an import of such a file fails with that reason. Faults
// that no watched mapping explains still end the process. Files changed otherwise while they are
// read (written over, replaced) are found by what their paths lead to once read.
#include "../foundation/ScratchFolder.h"
#include "FieldFileFixture.h"
#include "FileIoManagerFixture.h"

#include "fileio/FileChangeWatch.h"
#include "fileio/KitStream.h"
#include "fileio/PageWarmer.h"
#include "foundation/KitMemory.h"
#include "scene/FbxScene.h"
#include "support/BinaryFbxWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kit;
using kit_test::BinaryFbxWriter;

namespace
{

constexpr size_t kFileSize = size_t(256) << 10;

size_t PageSize()
{
    return size_t(::sysconf(_SC_PAGESIZE));
}

// Bytes none of which is zero, so that zeros read in their place show.
std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + i % 23);
    return text;
}

// Cuts the file to size bytes, as a program rewriting it in place does first.
void Cut(const std::string& path, size_t size)
{
    ASSERT_EQ(::truncate(path.c_str(), off_t(size)), 0);
}

// Opens the file as a stream that maps it, with the watch current when given.
void OpenMapped(KitStream& stream, const std::string& path, FileChangeWatch* watch)
{
    if (watch)
    {
        FileChangeWatch::Scope watching(*watch);
        ASSERT_TRUE(stream.OpenCached(path.c_str(), 1, true, 8));
    }
    else
        ASSERT_TRUE(stream.OpenCached(path.c_str(), 1, true, 8));
    ASSERT_TRUE(stream.ReadsMappedFile());
}

// The stream's bytes [from, from + count) read in place; count runs to the end by default.
std::string ReadInPlace(const KitStream& stream, size_t from, size_t count = SIZE_MAX)
{
    uint64_t size = 0;
    const uint8_t* bytes = stream.MemoryView(&size);
    return std::string(reinterpret_cast<const char*>(bytes) + from,
                       std::min(count, size_t(size) - from));
}

std::string Zeros(size_t count)
{
    return std::string(count, '\0');
}

size_t FileSize(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? size_t(info.st_size) : 0;
}

} // namespace

// Cut at the start, at a page's start, inside a page and one page before the end: the bytes
// before the cut read as they were, those after it as zeros, through a copy and in place alike,
// and only a read past the cut tells the watch, which remembers it once the file is closed.
TEST(FileChangeWatch, ReadsPastTheNewEndFindZerosAndTellTheWatch)
{
    ScratchFolder scratch;
    const std::string text = Pattern(kFileSize);
    const size_t page = PageSize();
    for (const size_t cut : {size_t(0), 5 * page, 5 * page + 123, kFileSize - page})
    {
        SCOPED_TRACE(cut);
        const std::string path = scratch.Write("cut.fbx", text);
        FileChangeWatch watch;
        KitStream stream;
        OpenMapped(stream, path, &watch);
        Cut(path, cut);

        EXPECT_EQ(ReadInPlace(stream, 0, cut), text.substr(0, cut));
        EXPECT_FALSE(watch.Changed());
        std::string copied(kFileSize - cut, 'x');
        ASSERT_EQ(stream.Seek(int64_t(cut), 0), 0);
        EXPECT_EQ(stream.Read(copied.data(), copied.size()), copied.size());
        EXPECT_EQ(copied, Zeros(kFileSize - cut));
        EXPECT_EQ(ReadInPlace(stream, cut), Zeros(kFileSize - cut));
        EXPECT_TRUE(watch.Changed());

        stream.Close();
        EXPECT_TRUE(watch.Changed());
        watch.Reset();
        EXPECT_FALSE(watch.Changed());
    }
}

// The page-warming thread, not the reader, is the first to read past the cut.
TEST(FileChangeWatch, ReadsOnOtherThreadsTellTheWatchOfTheFile)
{
    ScratchFolder scratch;
    const std::string path = scratch.Write("cut.fbx", Pattern(kFileSize));
    FileChangeWatch watch;
    KitStream stream;
    OpenMapped(stream, path, &watch);
    Cut(path, kFileSize / 2);
    uint64_t size = 0;
    const uint8_t* bytes = stream.MemoryView(&size);
    {
        PageWarmer warmer;
        ASSERT_TRUE(warmer.Warm(bytes, size_t(size)));
        warmer.WaitIdle();
    }
    EXPECT_TRUE(watch.Changed());
    EXPECT_EQ(ReadInPlace(stream, kFileSize / 2), Zeros(kFileSize / 2));
}

// Each watch hears of the files mapped while it was current and of no others; a file mapped
// outside every watch reads as zeros past its cut all the same.
TEST(FileChangeWatch, EachWatchLearnsOfItsOwnFilesOnly)
{
    ScratchFolder scratch;
    const std::string text = Pattern(kFileSize);
    const std::string cutPath = scratch.Write("cut.fbx", text);
    const std::string wholePath = scratch.Write("whole.fbx", text);
    const std::string unwatchedPath = scratch.Write("unwatched.fbx", text);
    FileChangeWatch cutWatch;
    FileChangeWatch wholeWatch;
    KitStream cut;
    KitStream whole;
    KitStream unwatched;
    {
        FileChangeWatch::Scope outer(wholeWatch);
        OpenMapped(cut, cutPath, &cutWatch);
        ASSERT_TRUE(whole.OpenCached(wholePath.c_str(), 1, true, 8));
    }
    OpenMapped(unwatched, unwatchedPath, nullptr);
    Cut(cutPath, 0);
    Cut(unwatchedPath, 0);

    EXPECT_EQ(ReadInPlace(cut, 0), Zeros(kFileSize));
    EXPECT_EQ(ReadInPlace(whole, 0), text);
    EXPECT_EQ(ReadInPlace(unwatched, 0), Zeros(kFileSize));
    EXPECT_TRUE(cutWatch.Changed());
    EXPECT_FALSE(wholeWatch.Changed());
}

// With every registration taken, a file is read through a buffer rather than mapped unwatched.
TEST(FileChangeWatch, FilesAreBufferedWhenNoMoreMappingsCanBeWatched)
{
    ScratchFolder scratch;
    const std::string text = Pattern(kFileSize);
    const std::string path = scratch.Write("file.fbx", text);
    const uint8_t someBytes[1] = {0};
    std::vector<int> taken;
    for (int registration; (registration = RegisterMappedFile(someBytes, 1)) >= 0;)
        taken.push_back(registration);
    EXPECT_LE(taken.size(), size_t(kMaxWatchedMappings));

    KitStream buffered;
    ASSERT_TRUE(buffered.OpenCached(path.c_str(), 1, true, 8));
    EXPECT_FALSE(buffered.ReadsMappedFile());
    std::string read(kFileSize, 'x');
    EXPECT_EQ(buffered.Read(read.data(), read.size()), read.size());
    EXPECT_EQ(read, text);

    for (const int registration : taken)
        UnregisterMappedFile(registration);
    KitStream mapped;
    ASSERT_TRUE(mapped.OpenCached(path.c_str(), 1, true, 8));
    EXPECT_TRUE(mapped.ReadsMappedFile());
}

// A file opened by path while the watch is current, mapped or small enough to be copied whole,
// is changed once its path leads to anything but what it was at the opening: the file written
// over in place with bytes of the same size, touched, cut and extended again, another file put
// in its place, or none. Left alone, or opened again as it was, it has not changed.
TEST(FileChangeWatch, FilesOpenedByPathChangeWhenTheirPathLeadsElsewhere)
{
    ScratchFolder scratch;
    const std::function<void(const std::string&)> changes[] = {
        [&](const std::string& path)
        { scratch.Write(path.substr(path.rfind('/') + 1), std::string(FileSize(path), 'z')); },
        [](const std::string& path)
        { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0); },
        [](const std::string& path)
        {
            const size_t size = FileSize(path);
            Cut(path, size / 2);
            Cut(path, size);
        },
        [&](const std::string& path)
        {
            const std::string other = scratch.Write("other.fbx", "another file");
            ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
        },
        [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); },
    };
    for (const size_t size : {kFileSize, size_t(100)})
    {
        for (std::size_t c = 0; c <= std::size(changes); ++c)
        {
            SCOPED_TRACE(std::to_string(size) + " bytes, change " + std::to_string(c));
            const std::string path = scratch.Write("file.fbx", Pattern(size));
            FileChangeWatch watch;
            KitStream stream;
            KitStream again;
            {
                FileChangeWatch::Scope watching(watch);
                ASSERT_TRUE(stream.OpenCached(path.c_str(), 1, true, 8));
                ASSERT_TRUE(again.OpenCached(path.c_str(), 1, true, 8));
            }
            EXPECT_FALSE(watch.OpenedFilesChanged());
            if (c == std::size(changes))
                continue;
            changes[c](path);
            EXPECT_TRUE(watch.OpenedFilesChanged());
            watch.Reset();
            EXPECT_FALSE(watch.OpenedFilesChanged());
        }
    }
}

// Opened again after a change, a file is changed even when it stays as it is from then on; a
// file the kit removes itself, once forgotten, is no change.
TEST(FileChangeWatch, AFileOpenedAgainAsAnotherHasChanged)
{
    ScratchFolder scratch;
    const std::string path = scratch.Write("file.fbx", Pattern(kFileSize));
    const std::string copy = scratch.Write("copy.fbx", Pattern(kFileSize));
    FileChangeWatch watch;
    FileChangeWatch::Scope watching(watch);
    KitStream first;
    KitStream copied;
    ASSERT_TRUE(first.OpenCached(path.c_str(), 1, true, 8));
    ASSERT_TRUE(copied.OpenCached(copy.c_str(), 1, true, 8));
    scratch.Write("file.fbx", Pattern(kFileSize / 2));
    KitStream second;
    ASSERT_TRUE(second.OpenCached(path.c_str(), 1, true, 8));
    EXPECT_TRUE(watch.OpenedFilesChanged());
    watch.Reset();

    ASSERT_TRUE(copied.OpenCached(copy.c_str(), 1, true, 8));
    FileChangeWatch::ForgetOpened(copy.c_str());
    ASSERT_EQ(::unlink(copy.c_str()), 0);
    EXPECT_FALSE(watch.OpenedFilesChanged());
}

namespace
{

// Maps the file and cuts it to nothing: reading the mapping then faults, in a mapping that no
// one registered.
const volatile uint8_t* MapAndCutAnUnwatchedFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDWR);
    void* bytes = ::mmap(nullptr, kFileSize, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (bytes == MAP_FAILED || ::ftruncate(descriptor, 0) != 0)
        std::_Exit(3);
    ::close(descriptor);
    return static_cast<const volatile uint8_t*>(bytes);
}

// A death test's child ends without destructors, so it removes the folder its own run of the
// test made before it dies.
void RemoveBeforeDying(const ScratchFolder& scratch)
{
    std::error_code ignored;
    std::filesystem::remove_all(scratch.Path(), ignored);
}

// Has the fault handler installed, as the first mapped file does.
void WatchAFile(const std::string& path)
{
    KitStream stream;
    if (!stream.OpenCached(path.c_str(), 1, true, 8) || !stream.ReadsMappedFile())
        std::_Exit(4);
}

void ExitWith42(int)
{
    std::_Exit(42);
}

} // namespace

// Each case runs in a fresh process, so that its handler is installed over the one the case
// sets up: the default action ends the process with the signal, and a handler of the program's
// own gets the faults that are not ours.
TEST(FileChangeWatchDeathTest, FaultsOutsideWatchedMappingsAreNotCaught)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder scratch;
    const std::string watched = scratch.Write("watched.fbx", Pattern(kFileSize));
    const std::string path = scratch.Write("unwatched.fbx", Pattern(kFileSize));

    EXPECT_EXIT(
        {
            std::signal(SIGBUS, SIG_DFL);
            WatchAFile(watched);
            const volatile uint8_t* bytes = MapAndCutAnUnwatchedFile(path);
            RemoveBeforeDying(scratch);
            (void)*bytes;
        },
        testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, SIG_DFL);
            WatchAFile(watched);
            RemoveBeforeDying(scratch);
            std::raise(SIGBUS);
        },
        testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, ExitWith42);
            WatchAFile(watched);
            const volatile uint8_t* bytes = MapAndCutAnUnwatchedFile(path);
            RemoveBeforeDying(scratch);
            (void)*bytes;
        },
        testing::ExitedWithCode(42), "");
}

namespace
{

constexpr int kPoints = 20000;

// A 7500 file of two meshes, each with kPoints points (uncompressed, 480 KB): enough to read
// past a cut made while the first is read.
std::string TwoMeshFile()
{
    return kit_test::BinaryFile(
        7500,
        [](BinaryFbxWriter& writer)
        {
            writer.Begin("Definitions");
            writer.Begin("Version").Int(100).End();
            writer.Begin("ObjectType").String("Geometry").Begin("Count").Int(2).End().End();
            writer.End();
            writer.Begin("Objects");
            for (const int64_t id : {5, 6})
            {
                writer.Begin("Geometry").Long(id).String("Mesh", "Geometry").String("Mesh");
                writer.Begin("Vertices").DoubleArray(std::vector<double>(3 * kPoints, 1.0), false);
                writer.End();
                writer.Begin("PolygonVertexIndex").IntArray({0, 1, -3}).End();
                writer.End();
            }
            writer.End();
        });
}

// Cuts a file to nothing when the kit's heap is first asked for a block of at least a size,
// leaving every request to the handlers it replaced.
class CutOnRequest
{
public:
    CutOnRequest(const std::string& file, size_t size)
        : malloc_(MemoryHooks::CurrentMalloc()), calloc_(MemoryHooks::CurrentCalloc()),
          realloc_(MemoryHooks::CurrentRealloc())
    {
        State() = {file, size, malloc_, calloc_, realloc_};
        MemoryHooks::SetMalloc(
            [](size_t size)
            {
                Seen(size);
                return State().malloc(size);
            });
        MemoryHooks::SetCalloc(
            [](size_t count, size_t size)
            {
                Seen(count * size);
                return State().calloc(count, size);
            });
        MemoryHooks::SetRealloc(
            [](void* block, size_t size)
            {
                Seen(size);
                return State().realloc(block, size);
            });
    }
    ~CutOnRequest()
    {
        MemoryHooks::SetMalloc(malloc_);
        MemoryHooks::SetCalloc(calloc_);
        MemoryHooks::SetRealloc(realloc_);
    }
    CutOnRequest(const CutOnRequest&) = delete;
    CutOnRequest& operator=(const CutOnRequest&) = delete;

    // Whether the file was cut.
    bool Cut() const { return State().path.empty(); }

private:
    struct Hooked
    {
        std::string path;
        size_t size;
        MallocHandler malloc;
        CallocHandler calloc;
        ReallocHandler realloc;
    };
    static Hooked& State()
    {
        static Hooked state;
        return state;
    }
    static void Seen(size_t size)
    {
        if (size >= State().size && !State().path.empty())
        {
            (void)::truncate(State().path.c_str(), 0);
            State().path.clear();
        }
    }

    MallocHandler malloc_;
    CallocHandler calloc_;
    ReallocHandler realloc_;
};

} // namespace

class CutFileImportTest : public FileIoManagerTest
{
protected:
    // Prepares and runs an import of the file into a fresh scene.
    bool Import(const std::string& file, FbxImporter* importer)
    {
        FbxScene* scene = FbxScene::MakeInManager(manager, "");
        return importer->PrepareFile(file.c_str(), -1, nullptr) && importer->RunImport(scene);
    }

    ScratchFolder scratch;
};

// The file is cut once it is open, before the import reads its objects, or while it reads the
// first mesh's points (when the reader asks for their room): the import fails with the reason,
// whatever it made of the zeros it read. Whole, the same file imports.
TEST_F(CutFileImportTest, AFileCutShortWhileItIsReadFailsTheImport)
{
    const std::string bytes = TwoMeshFile();
    ASSERT_GT(bytes.size(), 2 * kFileSize);
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    const std::string whole = scratch.Write("whole.fbx", bytes);
    ASSERT_TRUE(Import(whole, importer)) << importer->Status().MessageText();

    const std::string openCut = scratch.Write("open-cut.fbx", bytes);
    ASSERT_TRUE(importer->PrepareFile(openCut.c_str(), -1, nullptr));
    Cut(openCut, 0);
    EXPECT_FALSE(importer->RunImport(FbxScene::MakeInManager(manager, "")));
    EXPECT_EQ(importer->Status().Code(), KitStatus::UnknownError);
    EXPECT_STREQ(importer->Status().MessageText(), "File changed while it was read");

    const std::string readCut = scratch.Write("read-cut.fbx", bytes);
    {
        CutOnRequest cutting(readCut, 3 * kPoints * sizeof(double));
        EXPECT_FALSE(Import(readCut, importer));
        EXPECT_TRUE(cutting.Cut());
    }
    EXPECT_STREQ(importer->Status().MessageText(), "File changed while it was read");

    // The next file's import knows nothing of the last one's change.
    ASSERT_TRUE(Import(whole, importer)) << importer->Status().MessageText();
}

// Written over in place after it was opened, or put in another's place, a file fails the import
// with the reason, whether the read would have succeeded or not; the importer tells that the
// change was why.
TEST_F(CutFileImportTest, AFileRewrittenWhileItIsReadFailsTheImport)
{
    const std::string bytes = TwoMeshFile();
    FbxImporter* importer = FbxImporter::MakeInstance(manager, "");
    std::string other = bytes;
    std::replace(other.begin(), other.end(), 'M', 'N');
    const std::function<void(const std::string&)> rewrites[] = {
        [&](const std::string& path) { scratch.Write(path.substr(path.rfind('/') + 1), other); },
        [&](const std::string& path)
        {
            const std::string replacement = scratch.Write("replacement.fbx", bytes);
            ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
        },
    };
    for (const auto& rewrite : rewrites)
    {
        const std::string path = scratch.Write("rewritten.fbx", bytes);
        ASSERT_TRUE(importer->PrepareFile(path.c_str(), -1, nullptr));
        rewrite(path);
        EXPECT_FALSE(importer->RunImport(FbxScene::MakeInManager(manager, "")));
        EXPECT_STREQ(importer->Status().MessageText(), "File changed while it was read");
        EXPECT_TRUE(importer->FileChanged());
    }
    const std::string whole = scratch.Write("whole.fbx", bytes);
    ASSERT_TRUE(Import(whole, importer)) << importer->Status().MessageText();
    EXPECT_FALSE(importer->FileChanged());
}
