#include "converter/SystemReason.h"

#include <cstring>

Urho3D::String SystemErrorText(int errorNumber)
{
    // Models are written on several threads: strerror's buffer is not theirs to share.
    char buffer[256];
    return strerror_r(errorNumber, buffer, sizeof buffer);
}

Urho3D::String WithSystemReason(const Urho3D::String& message, int errorNumber)
{
    return errorNumber == 0 ? message : message + ": " + SystemErrorText(errorNumber);
}
