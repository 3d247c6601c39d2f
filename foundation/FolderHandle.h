// A folder opened once, for files made by name inside it. The folder must be a real folder: a
// symbolic link in its place is refused. Every name given is one path component, looked up in
// that folder alone, so what is made through the handle lands in that folder whatever is later
// done to the path it was opened by. The folder closes with the handle; move-only.
#pragma once

namespace kit
{

class FolderHandle
{
public:
    // What stands under a name in the folder, links not followed.
    enum class EntryKind
    {
        Missing,
        File,
        Link,
        Other,
    };

    FolderHandle() = default;
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    // Opens the folder of a kit path (closing what was open); false, closed, for a link, a
    // missing folder or anything that is no folder.
    bool Open(const char* path);
    bool IsOpen() const { return descriptor_ >= 0; }
    void Close();

    // The folder `name` inside this one, made when missing; false for a link or a file there.
    bool OpenSubfolder(const char* name, FolderHandle& subfolder) const;
    // Missing also for a closed handle.
    EntryKind KindOf(const char* name) const;
    // The system's handle of the folder, for the files made in it; -1 when closed.
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
};

} // namespace kit
