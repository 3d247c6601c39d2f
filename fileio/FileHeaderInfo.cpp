/*
 * Clears each header fact, including the camera resolution through its own Reset, and accepts
 * every file unless a derived class decides otherwise.
 */
#include "fileio/FileHeaderInfo.h"

namespace kit
{

void CameraResolutionInfo::Reset()
{
    present = false;
    cameraName = KitString();
    resolutionMode = KitString();
    width = 0.0;
    height = 0.0;
}

void FileHeaderInfo::Reset()
{
    binary = false;
    cameraResolution.Reset();
    fileVersion = 0;
    timeStampPresent = false;
    timeStamp.Zero();
    creator = KitString();
    ioPlugin = false;
    ple = false;
}

bool FileHeaderInfo::Accept(FieldFile&)
{
    return true;
}

} // namespace kit
