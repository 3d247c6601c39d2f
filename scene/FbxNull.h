// The node attribute of an empty transform: a locator drawn with a display size and a look.
// A new null has "Size" 100 and "Look" 1 ("Cross").
#pragma once

#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

namespace kit
{

class FbxNull : public ObjectClass<FbxNull, FbxNodeAttribute>
{
public:
    // "Look" values.
    enum Look : int32_t
    {
        kNoLook = 0,
        kCross = 1,
    };
    static constexpr double DefaultSize() { return 100.0; }

    NodeAttributeKind AttributeKind() const override { return kNullAttribute; }
    KitStringList KindTags() const override;
    // Defaults first, then names and property values; nothing from another class.
    FbxObject* CopyFrom(const FbxObject& other) override;
    // A clone keeps its source's values; a new null takes the defaults.
    void InitProperties(FbxObject* source) override;
    void ResetValues();

    PropertyRef size;
    PropertyRef look;

    // Only for allocators.
    FbxNull(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;
};

} // namespace kit
