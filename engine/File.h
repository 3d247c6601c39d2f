#pragma once
// A file on disk opened for reading or writing through the engine's streams. Reading opens
// regular files only (a directory or device is refused); writing creates or truncates.
// Open() returns false on failure and leaves the file closed; the destructor closes it.
// Writes are buffered: a writer checks Close(), which is false when the last bytes were lost.
// GetError() tells the system's reason for the first failure since Open.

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
    bool Close();
    bool IsOpen() const { return handle_ != nullptr; }
    const String& GetName() const { return fileName_; }
    // The open stream (a std::FILE*), null when closed.
    void* GetHandle() const { return handle_; }
    // The system's error number of the first open, write or close that failed since the last
    // Open; 0 when none did.
    int GetError() const { return error_; }
    FileMode GetMode() const { return mode_; }

    std::size_t Write(const void* data, std::size_t size) override;
    std::size_t Read(void* dest, std::size_t size) override;
    std::size_t Seek(std::size_t position) override;

private:
    // Open's two ways: a stream on the file, or null with the reason in error_.
    std::FILE* OpenForReading(const String& fileName);
    std::FILE* OpenForWriting(const String& fileName);

    std::FILE* handle_ = nullptr;
    String fileName_;
    FileMode mode_ = FILE_READ;
    int error_ = 0;
};

} // namespace Urho3D
