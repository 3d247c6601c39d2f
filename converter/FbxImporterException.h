#pragma once
// The one exception of the converter: every fatal error travels as one, carrying the message
// the entry point prints. The message is built by concatenation, so file and node names in it
// are data, never formats.

#include "engine/Containers.h"

#include <exception>

class FbxImporterException : public std::exception
{
public:
    explicit FbxImporterException(const Urho3D::String& message) : message_(message) {}

    Urho3D::String Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Urho3D::String message_;
};
