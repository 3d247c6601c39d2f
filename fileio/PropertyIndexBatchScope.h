// Keeps a property-creation batch open on an object for one scope (closed also when the scope is
// left by an exception): meanwhile every name look-up on the object's page is exact and answered
// by its name index, which takes each name as it is added.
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
