/*
 * Defines the texture base class: a static property table, plain settings reset on init, and a
 * two-way link between the integer mapping type and the "CurrentMappingType" enum property. The
 * mapping-type and planar-axis setters turn them into a label and write it. The value-set event on
 * that property turns the label back into a type and axis, so the two stay in step whichever side
 * is written. Texture use is stored through a permutation table, and SameAs compares name,
 * placement and plain settings.
 */
#include "geometry/FbxTexture.h"

#include "objects/ObjectCast.h"
#include "objects/PropertyEntry.h"
#include "scene/ClassProperty.h"

#include <cstring>

namespace kit
{

namespace
{

// "CurrentMappingType" labels.
enum MappingLabel : int
{
    kLabelNone = 0,
    kLabelUV = 1,
    kLabelZ = 2,
    kLabelX = 3,
    kLabelY = 4,
    kLabelSpherical = 5,
    kLabelCylindrical = 6,
    kLabelProjection = 8,
    kLabelBox = 9,
    kLabelFace = 10,
};

// The mapping type that writes each label, and the planar axis when the type is planar (-1
// leaves the axis as it is).
struct MappingOfLabel
{
    int type;
    int axis;
};

constexpr int kPlanar = 1;

// Inverse of LabelForMapping for each label it produces: for types 0 to 7 and axes 0 to 2, feeding
// a type's label back here returns that type, and the axis too when planar. Labels with no case,
// such as 7 or 10, give type 0.
MappingOfLabel MappingForLabel(int label)
{
    switch (label)
    {
    case kLabelNone:
        return {6, -1};
    case kLabelUV:
        return {kPlanar, 2};
    case kLabelZ:
        return {kPlanar, 0};
    case kLabelX:
        return {kPlanar, 1};
    case kLabelY:
        return {2, -1};
    case kLabelSpherical:
        return {3, -1};
    case kLabelCylindrical:
        return {7, -1};
    case kLabelProjection:
        return {4, -1};
    case kLabelBox:
        return {5, -1};
    default:
        return {0, -1};
    }
}

// -1 for a planar mapping whose axis names no label.
int LabelForMapping(int type, int axis)
{
    switch (type)
    {
    case kPlanar:
    {
        constexpr int byAxis[] = {kLabelZ, kLabelX, kLabelUV};
        // Axes 0, 1 and 2 pick labels 2, 3 and 1; any other axis gives -1, which WriteMappingLabel
        // takes as no label to write.
        return axis >= 0 && axis <= 2 ? byAxis[axis] : -1;
    }
    case 2:
        return kLabelY;
    case 3:
        return kLabelSpherical;
    case 4:
        return kLabelProjection;
    case 5:
        return kLabelBox;
    case 6:
        return kLabelNone;
    case 7:
        return kLabelCylindrical;
    default:
        // Type 0 and every value outside 1 to 7 land here; label 10 reads back as type 0, so such
        // a type becomes 0 once its label event runs.
        return kLabelFace;
    }
}

// Texture use values 0 to 5 against "TextureTypeUse" labels; the table reads both ways.
constexpr int kTextureUseLabels[] = {0, 3, 4, 1, 2, 5};

const char* const kTextureUseNames[] = {
    "Color",     "Spherical Reflection Map", "Sphere Map", "Shadow Map",
    "Light Map", "Bump Map (NormalMap)",     nullptr};
const char* const kMappingNames[] = {"None",       "UV",        "Z",           "X",
                                     "Y",          "Spherical", "Cylindrical", "Environment",
                                     "Projection", "Box",       "Face",        nullptr};
const char* const kWrapNames[] = {"Repeat", "Clamp", nullptr};
const char* const kBlendNames[] = {"Translucent", "Additive", "Modulate", "Modulate2", nullptr};

// The length of a name without its trailing decimal digits and white space.
size_t TrimmedNameLength(const char* name)
{
    size_t length = std::strlen(name);
    // Scans back from the end while the last kept character is a digit or white space; an
    // all-digit name trims to 0. Example: "Wood 12" gives 4.
    while (length > 0 && std::strchr("0123456789 \t\n\v\f\r", name[length - 1]))
        --length;
    return length;
}

bool SameNameWithoutTrailingNumber(const char* a, const char* b)
{
    const size_t length = TrimmedNameLength(a);
    // The lengths must match before memcmp, so it never reads past the shorter name; two names
    // that both trim to length 0 compare equal. Example: "Wood1" and "Wood 12" both keep "Wood"
    // and match.
    return length == TrimmedNameLength(b) && std::memcmp(a, b, length) == 0;
}

} // namespace

void FbxTexture::BuildClassProperties(bool firstObject)
{
    // Base class properties are built before the texture table below.
    FbxObject::BuildClassProperties(firstObject);
    using T = FbxTexture;
    using D = StandardDataType;
    using V = ClassDefault;
    constexpr uint32_t animatable = PropertyFlags::Animatable;
    static const ClassPropertyRow<T> rows[] = {
        {&T::textureTypeUse_, {"TextureTypeUse", D::Enum, V::Integer(0), kTextureUseNames}},
        {&T::alpha_, {"Texture alpha", D::Number, V::Number(1), nullptr, animatable}},
        {&T::currentMappingType_, {"CurrentMappingType", D::Enum, V::Integer(0), kMappingNames}},
        {&T::wrapModeU_, {"WrapModeU", D::Enum, V::Integer(0), kWrapNames}},
        {&T::wrapModeV_, {"WrapModeV", D::Enum, V::Integer(0), kWrapNames}},
        {&T::uvSwap_, {"UVSwap", D::Bool, V::Bool(false)}},
        {&T::premultiplyAlpha_, {"PremultiplyAlpha", D::Bool, V::Bool(true)}},
        {&T::translation_, {"Translation", D::Vector, V::Vector(0, 0, 0), nullptr, animatable}},
        {&T::rotation_, {"Rotation", D::Vector, V::Vector(0, 0, 0), nullptr, animatable}},
        {&T::scaling_, {"Scaling", D::Vector, V::Vector(1, 1, 1), nullptr, animatable}},
        {&T::rotationPivot_, {"TextureRotationPivot", D::Vector, V::Vector(0, 0, 0)}},
        {&T::scalingPivot_, {"TextureScalingPivot", D::Vector, V::Vector(0, 0, 0)}},
        {&T::currentTextureBlendMode_,
         {"CurrentTextureBlendMode", D::Enum, V::Integer(1), kBlendNames}},
        {&T::uvSet_, {"UVSet", D::KString, V::Text("default")}},
    };
    BuildClassPropertyTable(*this, rows, firstObject);
}

void FbxTexture::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // Calls the private reset, not the virtual ResetSettings, so a subclass override does not run
    // during init.
    ResetTextureSettings();
}

void FbxTexture::ResetSettings()
{
    ResetTextureSettings();
}

void FbxTexture::ResetTextureSettings()
{
    croppingLeft_ = croppingTop_ = croppingRight_ = croppingBottom_ = 0;
    alphaSource_ = 0;
    // Same start value as the member initializer; LabelForMapping maps type 6 to label 0, the
    // "CurrentMappingType" default, so type and label agree from the start.
    mappingType_ = 6;
    planarAxis_ = 0;
    modelUVScaling_ = Vec2d(1.0, 1.0);
    modelUVTranslation_ = Vec2d(0.0, 0.0);
}

bool FbxTexture::OnPropertyEvent(int kind, const PropertyRef& property)
{
    // Only a value set on "CurrentMappingType" is handled here; every event, that one included,
    // still goes on to the base handler.
    if (kind == PropertyRef::kValueSet && property.SameAs(currentMappingType_))
    {
        const MappingOfLabel mapping = MappingForLabel(currentMappingType_.ValueAsInteger());
        mappingType_ = mapping.type;
        // Non-planar labels carry axis -1, so the last planar axis is kept. Example: label 3 sets
        // type 1 and axis 1; label 5 then sets type 3 and leaves the axis at 1.
        if (mapping.axis >= 0)
            planarAxis_ = mapping.axis;
    }
    return FbxObject::OnPropertyEvent(kind, property);
}

FbxObject* FbxTexture::CopyFrom(const FbxObject& other)
{
    // A texture of another class is left unchanged, and the static_cast below relies on this
    // check. Cropping is not copied.
    if (!IsSameClass(&other))
        return this;
    FbxObject::CopyFrom(other);
    const auto& texture = static_cast<const FbxTexture&>(other);
    alphaSource_ = texture.alphaSource_;
    mappingType_ = texture.mappingType_;
    planarAxis_ = texture.planarAxis_;
    modelUVScaling_ = texture.modelUVScaling_;
    modelUVTranslation_ = texture.modelUVTranslation_;
    return this;
}

// --- Property accessors ---

void FbxTexture::StoreTextureUse(int use)
{
    // Use values index label positions in kTextureUseNames; any use outside 0 to 5 stores label 0.
    // Example: use 1 stores label 3, "Shadow Map"; use 3 stores label 1.
    textureTypeUse_.AssignAsInteger(use >= 0 && use <= 5 ? kTextureUseLabels[use] : 0);
}

int FbxTexture::TextureUseKind() const
{
    const int label = textureTypeUse_.ValueAsInteger();
    // Searches the same table in reverse; label 0 and any label not in the table read as use 0.
    for (int use = 1; use <= 5; ++use)
        if (kTextureUseLabels[use] == label)
            return use;
    return 0;
}

void FbxTexture::StoreAlpha(double alpha)
{
    alpha_.AssignAsDouble(alpha);
}

double FbxTexture::AlphaValue() const
{
    return alpha_.ValueAsDouble();
}

void FbxTexture::WriteMappingLabel()
{
    const int label = LabelForMapping(mappingType_, planarAxis_);
    // -1 means a planar type with an axis outside 0 to 2; the label is then left as it was and
    // mappingType_ keeps the stored value.
    if (label >= 0)
        currentMappingType_.AssignAsInteger(label);
}

void FbxTexture::StoreMappingType(int type)
{
    mappingType_ = type;
    // The type goes in first so that the label write, through the value-set event, reads a type
    // back into mappingType_. Example: type 1 with axis 0 writes label 2, read back as type 1 and
    // axis 0.
    WriteMappingLabel();
}

void FbxTexture::StorePlanarAxis(int axis)
{
    planarAxis_ = axis;
    // Only a planar type uses the axis in its label, so for other types the axis is just kept for
    // a later planar type.
    if (mappingType_ == kPlanar)
        WriteMappingLabel();
}

void FbxTexture::StoreWrapModes(int wrapU, int wrapV)
{
    wrapModeU_.AssignAsInteger(wrapU);
    wrapModeV_.AssignAsInteger(wrapV);
}

int FbxTexture::WrapModeU() const
{
    return wrapModeU_.ValueAsInteger();
}

int FbxTexture::WrapModeV() const
{
    return wrapModeV_.ValueAsInteger();
}

void FbxTexture::StoreBlendMode(int mode)
{
    currentTextureBlendMode_.AssignAsInteger(mode);
}

int FbxTexture::BlendModeKind() const
{
    return currentTextureBlendMode_.ValueAsInteger();
}

void FbxTexture::StoreUVSwap(bool swap)
{
    uvSwap_.AssignAsBool(swap);
}

bool FbxTexture::UVSwapFlag() const
{
    return uvSwap_.ValueAsBool();
}

void FbxTexture::StorePremultiply(bool premultiply)
{
    premultiplyAlpha_.AssignAsBool(premultiply);
}

bool FbxTexture::PremultiplyFlag() const
{
    return premultiplyAlpha_.ValueAsBool();
}

void FbxTexture::StoreTranslationUV(double u, double v)
{
    // The third component is written as 0 and SameAs does not compare it.
    translation_.AssignAsDouble3({{u, v, 0.0}});
}

void FbxTexture::StoreRotationUVW(double u, double v, double w)
{
    rotation_.AssignAsDouble3({{u, v, w}});
}

void FbxTexture::StoreScaleUV(double u, double v)
{
    // The third scale component is written as 1; SameAs compares only u and v.
    scaling_.AssignAsDouble3({{u, v, 1.0}});
}

Vec4d FbxTexture::TranslationVector() const
{
    return translation_.ValueAsDouble3();
}

Vec4d FbxTexture::RotationVector() const
{
    return rotation_.ValueAsDouble3();
}

Vec4d FbxTexture::ScalingVector() const
{
    return scaling_.ValueAsDouble3();
}

void FbxTexture::StoreCropping(int left, int top, int right, int bottom)
{
    croppingLeft_ = left;
    croppingTop_ = top;
    croppingRight_ = right;
    croppingBottom_ = bottom;
}

bool FbxTexture::SameAs(const FbxTexture& other) const
{
    // Name first; the numeric checks below run only when the trimmed names match.
    if (!SameNameWithoutTrailingNumber(ReadName(), other.ReadName()))
        return false;
    const Vec4d translation = TranslationVector();
    const Vec4d otherTranslation = other.TranslationVector();
    // Only x and y are compared for translation and scaling, while all three rotation values are.
    if (translation.x != otherTranslation.x || translation.y != otherTranslation.y)
        return false;
    const Vec4d rotation = RotationVector();
    const Vec4d otherRotation = other.RotationVector();
    if (rotation.x != otherRotation.x || rotation.y != otherRotation.y ||
        rotation.z != otherRotation.z)
        return false;
    const Vec4d scaling = ScalingVector();
    const Vec4d otherScaling = other.ScalingVector();
    if (scaling.x != otherScaling.x || scaling.y != otherScaling.y)
        return false;
    if (AlphaValue() != other.AlphaValue())
        return false;
    if (croppingLeft_ != other.croppingLeft_ || croppingTop_ != other.croppingTop_ ||
        croppingRight_ != other.croppingRight_ || croppingBottom_ != other.croppingBottom_ ||
        alphaSource_ != other.alphaSource_ || mappingType_ != other.mappingType_ ||
        planarAxis_ != other.planarAxis_)
        return false;
    // Texture use is compared by the stored label integers, not through TextureUseKind.
    if (textureTypeUse_.ValueAsInteger() != other.textureTypeUse_.ValueAsInteger() ||
        UVSwapFlag() != other.UVSwapFlag() || PremultiplyFlag() != other.PremultiplyFlag())
        return false;
    return modelUVScaling_ == other.modelUVScaling_ &&
           modelUVTranslation_ == other.modelUVTranslation_;
}

FbxTexture* CastToTexture(FbxObject* object)
{
    return ObjectCast<FbxTexture>(object);
}

} // namespace kit
