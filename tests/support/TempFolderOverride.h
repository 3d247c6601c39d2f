#pragma once
// The kit's temporary folder set to a path while the object lives (a missing one makes every
// temporary folder fail), the default again afterwards.

#include "foundation/KitPath.h"

#include <string>

namespace kit_test
{

class TempFolderOverride
{
public:
    explicit TempFolderOverride(const std::string& folder)
    {
        kit::KitPath::OverrideTempFolder(folder.c_str());
    }
    ~TempFolderOverride() { kit::KitPath::OverrideTempFolder(nullptr); }
    TempFolderOverride(const TempFolderOverride&) = delete;
    TempFolderOverride& operator=(const TempFolderOverride&) = delete;
};

} // namespace kit_test
