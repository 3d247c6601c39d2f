// The removal of a folder that threads may still be writing into as it goes (a run stopped by
// a signal while its writers work): their last files can land after a pass has listed the
// folder, so it is removed again until it is gone.
#pragma once

#include <chrono>
#include <string>

namespace kit
{

// How long new entries may keep a folder from going: writers stop making files once the
// folder's name is gone, so only a file that cannot be removed keeps it this long.
constexpr std::chrono::milliseconds kFolderRemovalTime{2000};

// Removes the folder at the system path with everything in it, a link at that path as a link
// (nothing is followed); true once nothing is there.
bool RemoveFolderUntilGone(const std::string& path);

} // namespace kit
