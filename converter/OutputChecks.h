#pragma once
// What a run may replace: the scene file and the resource directory, and nothing the run reads,
// nothing of the running system's (/dev, /proc, /sys), or anything else that happens to carry
// their names; and whether the scene can name its resource directory at all. Checked before
// anything is touched, and the kinds again just before the output is put in place.

#include "converter/RunDirectories.h"

// Throws FbxImporterException unless replacing the output leaves the run's input and settings
// files as they are: "Output file is the input file: '<output>'" (or "the settings file") when
// the scene file is one of them by device and inode, however either is named, and "Input file
// lies in the resource directory the output replaces: '<resource>'" (or "Settings file") when
// the old resource directory, which goes as a whole, holds one. Then checks the kinds
// (CheckOutputKinds). A scene written to the options' stream replaces no file.
void CheckOutputSparesInputs(const ConversionOptions& options, const RunDirectories& directories);

// Throws FbxImporterException "Failed to open file <output>: Leads into system folder <root>"
// (or "Failed create resource directory <resource>: Leads into system folder <root>") when the
// scene file's or the resource directory's name lies in /dev, /proc or /sys or leads into one
// by any step of its links, its folders' included (kit::SystemRootOnTheWay): a link such as
// /dev/stdout is refused even where it ends at a regular file. Then throws "Failed to open file
// <output>: Is a directory" (or "Not a regular file") when the scene file's name leads to
// anything but a regular file (a folder, device, pipe or socket), itself or through links (a
// link that leads nowhere is not refused), and "Failed create resource directory <resource>:
// Not a directory" when the resource directory's name exists as anything but a folder or a
// link: replacing the output must never replace such a thing. An empty scene file name (a scene
// written to a stream) is not checked.
void CheckOutputKinds(const Urho3D::String& sceneFile, const RunDirectories& directories);

// Throws FbxImporterException "Output name holds characters XML cannot carry: '<output>'" when
// the relative resource directory, which every resource name the scene and the materials store
// begins with, holds what XML cannot carry (a control character, bytes that are no UTF-8,
// U+FFFE): the names written would then lead to a folder other than the one the run makes.
void CheckOutputNameCarried(const ConversionOptions& options, const RunDirectories& directories);
