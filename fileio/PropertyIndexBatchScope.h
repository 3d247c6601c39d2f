// Keeps a property-creation batch open on an object for one scope: names added meanwhile are
// indexed once when the batch closes, also when the scope is left by an exception.
#pragma once

#include "objects/FbxObject.h"

namespace kit
{

class PropertyIndexBatchScope
{
public:
    explicit PropertyIndexBatchScope(const FbxObject& object) : root_(object.RootProperty().Handle())
    {
        root_.PushNameIndex();
    }
    ~PropertyIndexBatchScope() { root_.PopNameIndex(); }
    PropertyIndexBatchScope(const PropertyIndexBatchScope&) = delete;
    PropertyIndexBatchScope& operator=(const PropertyIndexBatchScope&) = delete;

private:
    PropertyHandle root_;
};

} // namespace kit
