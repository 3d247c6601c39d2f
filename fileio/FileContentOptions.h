// The read options that the content of a file's open section implies: whether a password locks
// it, how many top-level "Model" and "Device" records it holds, and whether one of the models
// marks the file as a template (its name ends in ":~fbxexport~" or is "~fbxexport~"). The FBX
// readers write them when they load their read options from a file without header summary.
#pragma once

namespace kit
{

class FbxIOSettings;
class FieldFile;

// Reads the current level of the open section; its cursors are left as they were found only
// for the names it did not select.
void WriteFileContentOptions(FieldFile& file, FbxIOSettings& settings);

} // namespace kit
