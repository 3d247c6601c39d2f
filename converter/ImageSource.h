#pragma once
// The image file a file texture is copied from. It is found by name while the scene is built
// and opened once when the output is written, and copied from that open file only when the file
// passes every rule there: a regular file of at most kMaxImageFileBytes, named as an image of a
// format the engine loads with every link resolved, outside the system's pseudo-file systems
// (/proc, /sys, /dev), and the very file (device and inode) that was found. A texture name in a
// file must not make the output carry other files along, however links lead or change.

#include "engine/Containers.h"
#include "engine/Context.h"

#include <cstdint>
#include <functional>

// Image files above this size are not copied. A 16384 x 16384 texture, the largest graphics
// hardware takes, holds 1 GiB of 8-bit RGBA pixels; a larger file is no texture the engine can
// use, and a small input naming a sparse file of terabytes must not fill the disk.
constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t(2) << 30;

// A file's device and inode number: one file, whatever path names it.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity& identity) const
    {
        return std::hash<std::uint64_t>()(identity.inode * 0x9E3779B97F4A7C15u ^ identity.device);
    }
};

// Whether the name ends in the extension of an image format the engine loads (png, jpg, jpeg,
// tga, bmp, dds, psd, gif, hdr, pic, pnm, ppm, pgm, ktx, pvr, webp; lower case as written).
bool IsImageFileName(const Urho3D::String& name);

class ImageSource
{
public:
    // The image file the path leads to, when it is one that may be copied. Otherwise false,
    // with reason saying why when the file would be a texture but for its size, and empty for
    // anything else (nothing there, no image, a system file).
    static bool Find(const Urho3D::String& path, ImageSource& found, Urho3D::String& reason);

    const FileIdentity& Identity() const { return identity_; }

    // Copies the file, opened once, to the destination (created or truncated); false with the
    // reason (the system's, or that the file is no longer the one found) when it cannot.
    bool CopyTo(Urho3D::Context* context, const Urho3D::String& destination,
                Urho3D::String& reason) const;

private:
    // The path with every link resolved.
    Urho3D::String resolved_;
    FileIdentity identity_;
};
