// The facts of an FBX file's header that an open hands to its caller: its encoding, and from
// its extension the file version, the creation time stamp, the creator, the current camera
// resolution and two flags.
// A caller may derive from it to veto an open (Accept).
#pragma once

#include "foundation/KitString.h"
#include "foundation/LocalTimeStamp.h"

#include <cstdint>

namespace kit
{

class FieldFile;

struct CameraResolutionInfo
{
    bool present = false;
    KitString cameraName;
    KitString resolutionMode;
    double width = 0.0;
    double height = 0.0;

    void Reset();
};

class FileHeaderInfo
{
public:
    FileHeaderInfo() = default;
    virtual ~FileHeaderInfo() = default;

    // Clears every fact: texts empty, numbers 0, flags off.
    virtual void Reset();
    // Receives the file once its header extension was read; false stops the open.
    virtual bool Accept(FieldFile& file);

    // Binary records, or ASCII text.
    bool binary = false;
    CameraResolutionInfo cameraResolution;
    // The "FBXVersion" of the header extension.
    int32_t fileVersion = 0;
    bool timeStampPresent = false;
    LocalTimeStamp timeStamp;
    KitString creator;
    bool ioPlugin = false;
    bool ple = false;
};

} // namespace kit
