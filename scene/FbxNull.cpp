/*
 * Registers the null attribute's "Size" and "Look" properties from a table and gives a null its
 * default values. A new null takes them in InitProperties, and a copy from another null takes them
 * in CopyFrom before the source's values are applied.
 */
#include "scene/FbxNull.h"

#include "scene/ClassProperty.h"

namespace kit
{

namespace
{

// The entry names for "Look", in the order of the Look values; nullptr ends the list.
constexpr const char* kLooks[] = {"None", "Cross", nullptr};

const ClassPropertyRow<FbxNull> kNullProperties[] = {
    {&FbxNull::size, {"Size", StandardDataType::Number, ClassDefault::Number(100)}},
    {&FbxNull::look, {"Look", StandardDataType::Enum, ClassDefault::Integer(1), kLooks}},
};

} // namespace

void FbxNull::BuildClassProperties(bool firstObject)
{
    FbxNodeAttribute::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kNullProperties, firstObject);
}

void FbxNull::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    // Only a null built without a source is reset; a clone keeps what the parent copied.
    if (!source)
        ResetValues();
}

void FbxNull::ResetValues()
{
    size.AssignAsDouble(DefaultSize());
    look.AssignAsInteger(kCross);
}

FbxObject* FbxNull::CopyFrom(const FbxObject& other)
{
    // A source of another class leaves this null unchanged.
    if (!IsSameClass(&other))
        return this;
    // Resetting first leaves any value the parent copy does not set at its default.
    ResetValues();
    return ParentClass::CopyFrom(other);
}

KitStringList FbxNull::KindTags() const
{
    KitStringList tags;
    tags.Append("Null");
    return tags;
}

} // namespace kit
