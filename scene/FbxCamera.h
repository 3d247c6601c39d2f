// The node attribute of a camera: where it stands and looks when no node transform leads it,
// how it projects, its film back, field of view or focal length (the aperture mode says which
// one rules), near and far planes, output resolution and a long list of display settings that
// are stored and handed back. Nearly everything is a class property; the writers below keep
// dependent properties consistent (presets, clamps, film aspect ratio), while a plain property
// write stores any value unchecked. Film sizes are in inches, focal lengths in millimetres,
// angles in degrees. Computations from stored values never hand back inf or NaN: a degenerate
// film back, focal length or angle gives 0.
#pragma once

#include "foundation/KitString.h"
#include "foundation/Vec4d.h"
#include "objects/ObjectClass.h"
#include "scene/FbxNodeAttribute.h"

#include <cstdint>

namespace kit
{

class FbxCamera : public ObjectClass<FbxCamera, FbxNodeAttribute>
{
public:
    // "AspectRatioMode" values.
    enum AspectRatioMode : int32_t
    {
        kWindowSize = 0,
        kFixedRatio = 1,
        kFixedResolution = 2,
        kFixedWidth = 3,
        kFixedHeight = 4,
    };
    // "ApertureMode" values.
    enum ApertureMode : int32_t
    {
        kHorizontalAndVertical = 0,
        kHorizontal = 1,
        kVertical = 2,
        kFocalLength = 3,
    };
    // "GateFit" values: how the render size's frame lies on the film's.
    enum GateFit : int32_t
    {
        kNoFit = 0,
        kVerticalFit = 1,
        kHorizontalFit = 2,
        kFillFit = 3,
        kOverscanFit = 4,
        kStretchFit = 5,
    };
    // "CameraProjectionType" values.
    enum ProjectionType : int32_t
    {
        kPerspective = 0,
        kOrthogonal = 1,
    };

    NodeAttributeKind AttributeKind() const override { return kCameraAttribute; }
    KitStringList KindTags() const override;
    // Names and property values, then the background file and media names; the foreground
    // names stay. Nothing from another class.
    FbxObject* CopyFrom(const FbxObject& other) override;
    // Every property back to its class value; the last up vector to (0, 1, 0, 1).
    void ResetToDefaults();

    // --- Resolution, aspect and clipping ---
    // A preset 1 to 10 ("D1 NTSC" ... "Full Screen") sets the resolution and pixel ratio and
    // keeps the form of a ratio-based aspect mode; any other value only sets "Custom Format".
    void WriteCameraFormat(int32_t format);
    int32_t CameraFormatOf() const;
    // Writes width and height with the mode's lower limits (a mode outside 0 .. 4 writes
    // neither), "CameraFormat" 0, and the mode as given.
    void WriteAspect(int32_t mode, double width, double height);
    int32_t AspectRatioModeOf() const;
    // Clamped to the stored bounds (a NaN takes the minimum); a changed ratio makes the
    // format custom.
    void WritePixelRatio(double ratio);
    double PixelRatioOf() const;
    // Each plane is clamped to its stored bounds (a NaN takes the minimum) and pushes the
    // other one along so that near <= far.
    void WriteNearPlane(double distance);
    double NearPlaneOf() const;
    void WriteFarPlane(double distance);
    double FarPlaneOf() const;

    // --- Film back, aperture, field of view ---
    // A preset 1 to 11 ("16mm Theatrical" ... "IMax") sets the film sizes and squeeze ratio;
    // any other value makes the film back custom. Either way "FilmAspectRatio" becomes width /
    // height, unless that quotient is not finite (a zero height read from a file).
    void WriteFilmFormat(int32_t index);
    int32_t FilmFormatOf() const;
    // A changed value, at least 0.0001 (a NaN takes 0.0001), makes the film back custom.
    void WriteFilmWidth(double inches);
    double FilmWidthOf() const;
    void WriteFilmHeight(double inches);
    double FilmHeightOf() const;
    void WriteFilmSqueezeRatio(double ratio);
    double FilmSqueezeRatioOf() const;
    void WriteApertureMode(int32_t mode);
    int32_t ApertureModeOf() const;
    // The aperture is the film height in "Vertical" mode, else the film width times the squeeze
    // ratio. 0 for a focal length (angle) of 0, and wherever the result would not be finite.
    double FieldOfViewFromFocalLength(double focalLength) const;
    double FocalLengthFromFieldOfView(double angle) const;

    // --- Plate and media names (plain members, not properties) ---
    // A null text clears the name; the readers give null for an empty name.
    void WriteBackgroundFileName(const char* name) { backgroundFileName_ = name; }
    void WriteBackgroundMediaName(const char* name) { backgroundMediaName_ = name; }
    void WriteForegroundFileName(const char* name) { foregroundFileName_ = name; }
    void WriteForegroundMediaName(const char* name) { foregroundMediaName_ = name; }
    const char* BackgroundFileName() const { return CharsOrNull(backgroundFileName_); }
    const char* BackgroundMediaName() const { return CharsOrNull(backgroundMediaName_); }
    const char* ForegroundFileName() const { return CharsOrNull(foregroundFileName_); }
    const char* ForegroundMediaName() const { return CharsOrNull(foregroundMediaName_); }
    // Replaces the sources of "Foreground Texture" with the texture, when the camera agrees.
    void WriteForegroundTexture(FbxObject* texture);
    // The first source of "Foreground Texture" when it is a texture, else null.
    FbxObject* ForegroundTexture() const;

    Vec4d LastUpVectorOf() const { return lastUpVector_; }

    // --- Class properties, in creation order ---
    PropertyRef position;
    PropertyRef upVector;
    PropertyRef interestPosition;
    PropertyRef roll;
    PropertyRef opticalCenterX;
    PropertyRef opticalCenterY;
    PropertyRef backgroundColor;
    PropertyRef turnTable;
    PropertyRef displayTurnTableIcon;
    PropertyRef useMotionBlur;
    PropertyRef useRealTimeMotionBlur;
    PropertyRef motionBlurIntensity;
    PropertyRef aspectRatioMode;
    PropertyRef aspectWidth;
    PropertyRef aspectHeight;
    PropertyRef pixelAspectRatio;
    PropertyRef filmOffsetX;
    PropertyRef filmOffsetY;
    PropertyRef filmWidth;
    PropertyRef filmHeight;
    PropertyRef filmAspectRatio;
    PropertyRef filmSqueezeRatio;
    PropertyRef filmFormatIndex;
    PropertyRef preScale;
    PropertyRef filmTranslateX;
    PropertyRef filmTranslateY;
    PropertyRef filmRollPivotX;
    PropertyRef filmRollPivotY;
    PropertyRef filmRollValue;
    PropertyRef filmRollOrder;
    PropertyRef apertureMode;
    PropertyRef gateFit;
    PropertyRef fieldOfView;
    PropertyRef fieldOfViewX;
    PropertyRef fieldOfViewY;
    PropertyRef focalLength;
    PropertyRef cameraFormat;
    PropertyRef useFrameColor;
    PropertyRef frameColor;
    PropertyRef showName;
    PropertyRef showInfoOnMoving;
    PropertyRef showGrid;
    PropertyRef showOpticalCenter;
    PropertyRef showAzimut;
    PropertyRef showTimeCode;
    PropertyRef showAudio;
    PropertyRef audioColor;
    PropertyRef nearPlane;
    PropertyRef farPlane;
    PropertyRef autoComputeClipPanes;
    PropertyRef viewCameraToLookAt;
    PropertyRef viewFrustumNearFarPlane;
    PropertyRef viewFrustumBackPlaneMode;
    PropertyRef backPlaneDistance;
    PropertyRef backPlaneDistanceMode;
    PropertyRef viewFrustumFrontPlaneMode;
    PropertyRef frontPlaneDistance;
    PropertyRef frontPlaneDistanceMode;
    PropertyRef lockMode;
    PropertyRef lockInterestNavigation;
    PropertyRef backPlateFitImage;
    PropertyRef backPlateCrop;
    PropertyRef backPlateCenter;
    PropertyRef backPlateKeepRatio;
    PropertyRef backgroundAlphaTreshold;
    PropertyRef showBackplate;
    PropertyRef backPlaneOffsetX;
    PropertyRef backPlaneOffsetY;
    PropertyRef backPlaneRotation;
    PropertyRef backPlaneScaleX;
    PropertyRef backPlaneScaleY;
    PropertyRef backgroundTexture;
    PropertyRef frontPlateFitImage;
    PropertyRef frontPlateCrop;
    PropertyRef frontPlateCenter;
    PropertyRef frontPlateKeepRatio;
    PropertyRef foregroundOpacity;
    PropertyRef showFrontplate;
    PropertyRef frontPlaneOffsetX;
    PropertyRef frontPlaneOffsetY;
    PropertyRef frontPlaneRotation;
    PropertyRef frontPlaneScaleX;
    PropertyRef frontPlaneScaleY;
    PropertyRef foregroundTexture;
    PropertyRef displaySafeArea;
    PropertyRef displaySafeAreaOnRender;
    PropertyRef safeAreaDisplayStyle;
    PropertyRef safeAreaAspectRatio;
    PropertyRef use2DMagnifierZoom;
    PropertyRef magnifierZoom2D;
    PropertyRef magnifierX2D;
    PropertyRef magnifierY2D;
    PropertyRef cameraProjectionType;
    PropertyRef orthoZoom;
    PropertyRef useRealTimeDOFAndAA;
    PropertyRef useDepthOfField;
    PropertyRef focusSource;
    PropertyRef focusAngle;
    PropertyRef focusDistance;
    PropertyRef useAntialiasing;
    PropertyRef antialiasingIntensity;
    PropertyRef antialiasingMethod;
    PropertyRef useAccumulationBuffer;
    PropertyRef frameSamplingCount;
    PropertyRef frameSamplingType;

    // Only for allocators.
    FbxCamera(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    static const char* CharsOrNull(const KitString& text)
    {
        return text.IsEmptyText() ? nullptr : text.ConstChars();
    }
    // The film dimension that the field of view spans, in millimetres.
    double ApertureMillimetres() const;
    // The single-value film writers' rule.
    void WriteFilmDimension(const PropertyRef& property, double value);

    KitString backgroundFileName_;
    KitString backgroundMediaName_;
    KitString foregroundFileName_;
    KitString foregroundMediaName_;
    Vec4d lastUpVector_{0, 0, 0, 0};
};

} // namespace kit
