/*
 * Implements the skeleton attribute's class properties, its reset, its type and colour writes, and
 * copying. The stored type drives everything else. IsRootLike groups effectors with roots for the
 * subtype name and tags. TakesColour gates both the colour write and whether "Color" is flagged
 * NotWritten. CopyFrom resets, copies the base class, then replays the source's type through
 * WriteSkeletonType so the colour flag follows that type before the colour is copied.
 */
#include "scene/FbxSkeleton.h"

#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"
#include "scene/FbxNode.h"

namespace kit
{

namespace
{

// Binds "Size" and "LimbLength" to their members, with class defaults 100 and 1 taken from the
// same functions that ResetValues assigns.
const ClassPropertyRow<FbxSkeleton> kSkeletonProperties[] = {
    {&FbxSkeleton::size,
     {"Size", StandardDataType::Number, ClassDefault::Number(FbxSkeleton::DefaultSize())}},
    {&FbxSkeleton::limbLength,
     {"LimbLength", StandardDataType::Number,
      ClassDefault::Number(FbxSkeleton::DefaultLimbLength())}},
};

// Effectors report as roots in both the subtype name and the kind tags.
bool IsRootLike(int32_t type)
{
    return type == FbxSkeleton::kRoot || type == FbxSkeleton::kEffector;
}

} // namespace

void FbxSkeleton::BuildClassProperties(bool firstObject)
{
    FbxNodeAttribute::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kSkeletonProperties, firstObject);
    limbLength.ChangeFlag(PropertyFlags::Hidden, true);
}

void FbxSkeleton::InitProperties(FbxObject* source)
{
    ParentClass::InitProperties(source);
    ResetValues(source == nullptr);
}

void FbxSkeleton::ResetValues(bool withValues)
{
    type_ = kRoot;
    if (withValues)
    {
        const Color4d colour = DefaultLimbNodeColor();
        color.AssignAsDouble3(double3{{colour.r, colour.g, colour.b}});
        // A new object is a root, which takes no colour, so "Color" starts unwritten;
        // WriteSkeletonType clears the flag for limbs and limb nodes.
        color.ChangeFlag(PropertyFlags::NotWritten, true);
        size.AssignAsDouble(DefaultSize());
        limbLength.AssignAsDouble(DefaultLimbLength());
    }
    limbLengthIndicator_ = false;
    secondIndicator_ = false;
    colorIndicator_ = false;
    typeIndicator_ = false;
}

void FbxSkeleton::WriteSkeletonType(int32_t type)
{
    type_ = type;
    typeIndicator_ = true;
    // The flag is re-evaluated on every write, so a limb turned back into a root (type 1, then 0)
    // is flagged NotWritten again.
    color.ChangeFlag(PropertyFlags::NotWritten, !TakesColour(type));
}

bool FbxSkeleton::WriteLimbNodeColor(const Color4d& colour)
{
    if (!TakesColour(type_))
        return false;
    color.AssignAsDouble3(double3{{colour.r, colour.g, colour.b}});
    colorIndicator_ = true;
    return true;
}

Color4d FbxSkeleton::LimbNodeColorOf() const
{
    // Components as stored: a file's colour outside 0 .. 1 is handed back unclamped.
    const double3 rgb = color.ValueAsDouble3();
    Color4d colour;
    colour.r = rgb.v[0];
    colour.g = rgb.v[1];
    colour.b = rgb.v[2];
    colour.a = 1.0;
    return colour;
}

KitString FbxSkeleton::FileSubTypeName() const
{
    if (IsRootLike(type_))
        return KitString("Root");
    if (type_ == kLimb)
        return KitString("Limb");
    if (type_ == kLimbNode)
        return KitString("LimbNode");
    return KitString();
}

KitStringList FbxSkeleton::KindTags() const
{
    KitStringList tags;
    if (IsRootLike(type_))
    {
        tags.Append("Null");
        tags.Append("Skeleton");
        tags.Append("Root");
    }
    else if (TakesColour(type_))
    {
        tags.Append("Skeleton");
    }
    return tags;
}

FbxObject* FbxSkeleton::CopyFrom(const FbxObject& other)
{
    if (!IsSameClass(&other))
        return this;
    const FbxSkeleton& skeleton = static_cast<const FbxSkeleton&>(other);
    // Defaults come first, so anything the steps below skip, such as limb length for a non-limb
    // source, starts from the defaults.
    ResetValues(true);
    ParentClass::CopyFrom(other);
    // This write sets the type indicator whatever the source's was, and it must come before the
    // colour, because WriteLimbNodeColor tests this object's type.
    WriteSkeletonType(skeleton.type_);
    if (skeleton.type_ == kLimb)
        limbLength.AssignAsDouble(skeleton.limbLength.ValueAsDouble());
    if (TakesColour(skeleton.type_))
        WriteLimbNodeColor(skeleton.LimbNodeColorOf());
    // The indicators are copied last because WriteLimbNodeColor has just set colorIndicator_;
    // copying afterwards leaves the source's value.
    limbLengthIndicator_ = skeleton.limbLengthIndicator_;
    secondIndicator_ = skeleton.secondIndicator_;
    colorIndicator_ = skeleton.colorIndicator_;
    return this;
}

bool FbxSkeleton::IsSkeletonRoot() const
{
    const FbxNode* owner = OwnerNodeAt(0);
    if (!owner)
        return false;
    const FbxNode* parent = owner->ParentNode();
    return !parent || parent->SkeletonAttribute() == nullptr;
}

} // namespace kit
