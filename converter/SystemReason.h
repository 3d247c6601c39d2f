#pragma once
// The system's reason appended to a failure message, so that "Failed to write model x.mdl"
// says whether the disk is full, the folder is gone or the name is too long.

#include "engine/Containers.h"

// "<message>: <the system's text for the error number>", or the message alone for 0 (no
// reason known). Safe on any thread.
Urho3D::String WithSystemReason(const Urho3D::String& message, int errorNumber);

// The system's text for the error number ("No space left on device"). Safe on any thread.
Urho3D::String SystemErrorText(int errorNumber);
