// Sets the process's numeric locale for one scope and puts the one it found back when the scope
// ends, however it ends. The legacy readers read with the "C" locale, so that what the C run
// time formats or parses for them uses a '.' whatever the user's locale says.
#pragma once

#include "foundation/KitString.h"

#include <clocale>

namespace kit
{

class NumericLocaleScope
{
public:
    explicit NumericLocaleScope(const char* locale = "C")
    {
        // The text setlocale returns is overwritten by its next call: it is copied first.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = current ? current : "C";
        std::setlocale(LC_NUMERIC, locale);
    }
    ~NumericLocaleScope() { std::setlocale(LC_NUMERIC, saved_.ConstChars()); }
    NumericLocaleScope(const NumericLocaleScope&) = delete;
    NumericLocaleScope& operator=(const NumericLocaleScope&) = delete;

private:
    KitString saved_;
};

} // namespace kit
