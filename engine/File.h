#pragma once
// A file on disk opened for reading or writing through the engine's streams. Reading opens
// regular files only (a directory or device is refused); writing creates or truncates.
// Open() returns false on failure and leaves the file closed; the destructor closes it.
// Small writes are buffered: a writer checks Close(), which is false when the last bytes were
// lost. GetError() tells the system's reason for the first failure since Open.

#include "engine/Deserializer.h"
#include "engine/Object.h"
#include "engine/Serializer.h"

#include <cstdio>

namespace Urho3D
{

enum FileMode
{
    FILE_READ = 0,
    FILE_WRITE,
};

class File : public Object, public Serializer, public Deserializer
{
    URHO3D_OBJECT(File, Object)

public:
    explicit File(Context* context);
    File(Context* context, const String& fileName, FileMode mode = FILE_READ);
    ~File() override;

    bool Open(const String& fileName, FileMode mode = FILE_READ);
    // The same with a name relative to a directory the caller holds open (its descriptor): a
    // writer of many files in one directory saves the system looking up every directory of
    // their paths again. AT_FDCWD stands for the working directory; an absolute name ignores it.
    bool OpenInDirectory(int directory, const String& fileName, FileMode mode = FILE_READ);
    bool Close();
    bool IsOpen() const { return handle_ != nullptr || descriptor_ >= 0; }
    const String& GetName() const { return fileName_; }
    // The open stream (a std::FILE*) of a file open for reading; null otherwise.
    void* GetHandle() const { return handle_; }
    // The system's error number of the first open, write or close that failed since the last
    // Open; 0 when none did.
    int GetError() const { return error_; }
    FileMode GetMode() const { return mode_; }

    std::size_t Write(const void* data, std::size_t size) override;
    std::size_t Read(void* dest, std::size_t size) override;
    std::size_t Seek(std::size_t position) override;

private:
    // Writes smaller than this gather in a buffer; larger ones go to the file at once.
    static constexpr std::size_t WRITE_BUFFER_SIZE = 8 * 1024;

    // A stream on the file to read, or null with the reason in error_.
    std::FILE* OpenForReading(int directory, const String& fileName);
    // Passes the buffered bytes to the file; false (with the reason in error_) when some did
    // not reach it.
    bool Flush();
    // Writes all of the bytes, or records why not; how many were written.
    std::size_t WriteThrough(const unsigned char* data, std::size_t size);

    std::FILE* handle_ = nullptr;
    // A file written is a bare descriptor: a stream would ask the system for the file's block
    // size on its first write, a call more for each of a run's many small files.
    int descriptor_ = -1;
    PODVector<unsigned char> buffer_;
    String fileName_;
    FileMode mode_ = FILE_READ;
    int error_ = 0;
};

} // namespace Urho3D
