// The system's pseudo-file systems, /proc, /sys and /dev: what lives there is the running
// system's state (processes, kernel settings, devices), never a user's file, and nothing a run
// makes belongs there.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kit
{

std::span<const std::string_view> SystemRoots();

// Whether a path with no link left in it lies in one of the roots, or is one.
bool LiesInSystemRoot(std::string_view resolved,
                      std::span<const std::string_view> roots = SystemRoots());

// The root that the path (a system path, as given; a relative one from the working folder) meets
// on its way, walked as the system walks it: name by name, each link one hop at a time (up to
// the system's limit of 40 hops), every place reached judged, a link's own place and those its
// target passes through included. A name that is missing stands for what a run would make
// there. Empty when the whole way stays outside the roots. So `/dev/stdout` meets /dev, a link
// to /proc/self/fd/1 meets /proc whatever the standard output is, and a name in a folder that is
// a link to /dev meets /dev.
std::string_view SystemRootOnTheWay(const std::string& path,
                                    std::span<const std::string_view> roots = SystemRoots());

// Whether a folder may be made beside the file at the path (a system path, as given): the path
// leads to a regular file, and neither that file nor the folder the path names it in lies in one
// of the roots once every link is resolved. So `/dev/stdin` gets no folder in /dev even when it
// leads to a file elsewhere, nor does a link to a file in /proc.
bool MayMakeFolderBeside(const char* path, std::span<const std::string_view> roots = SystemRoots());

} // namespace kit
