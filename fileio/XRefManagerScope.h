// Lends a file an external-reference manager for one scope (the object manager's, during a
// read), and gives the file back the one it had when the scope ends.
#pragma once

#include "fileio/FieldFile.h"

namespace kit
{

class XRefManagerScope
{
public:
    XRefManagerScope(FieldFile* file, kit::XRefManager* lent)
        : file_(file), previous_(file ? file->XRefManager() : nullptr)
    {
        if (file_)
            file_->SetXRefManager(lent);
    }
    ~XRefManagerScope()
    {
        if (file_)
            file_->SetXRefManager(previous_);
    }
    XRefManagerScope(const XRefManagerScope&) = delete;
    XRefManagerScope& operator=(const XRefManagerScope&) = delete;

private:
    FieldFile* file_;
    kit::XRefManager* previous_;
};

} // namespace kit
