// The scene-wide settings of a scene ("GlobalSettings"): axis convention and unit, ambient
// colour, default camera, time mode and protocol with their fall-backs to the process-wide
// values, snap mode, timeline span, custom frame rate and named time markers. Nearly all of it
// is class properties, so a reader fills it by property name; the time markers are child
// properties of "TimeMarker", child i named "i" and holding "name|ticks|loop".
#pragma once

#include "foundation/Color4d.h"
#include "foundation/KitStatus.h"
#include "foundation/TimeSpan.h"
#include "foundation/UnitScale.h"
#include "objects/ObjectClass.h"
#include "scene/AxisConvention.h"

namespace kit
{

struct SceneTimeMarker
{
    KitString name;
    TimeValue time;
    bool loop = false;
};

class FbxGlobalSettings : public ObjectClass<FbxGlobalSettings, FbxObject>
{
public:
    // Every write compares first and returns whether the property changed.
    void WriteAxisConvention(const AxisConvention& convention);
    // The convention of the six axis properties: an axis outside 0 .. 2 reads as 0, a negative
    // sign as -1 and any other as +1; six values that name no valid convention (an axis used
    // twice) read as the default Y-up convention.
    AxisConvention AxisConventionOf() const;
    void WriteOriginalUpAxis(const AxisConvention& convention);
    // "OriginalUpAxis" when it is 0, 1 or 2, else -1.
    int32_t OriginalUpAxisOf() const;

    // Only the scale factor is stored; the multiplier reads as 1.
    void WriteSystemUnit(const UnitScale& unit);
    UnitScale SystemUnitOf() const;
    void WriteOriginalSystemUnit(const UnitScale& unit);
    UnitScale OriginalSystemUnitOf() const;

    void WriteAmbientColor(const Color4d& color);
    // Alpha 1.
    Color4d AmbientColorOf() const;
    // False for a null name.
    bool WriteDefaultCameraName(const char* name);
    KitString DefaultCameraName() const;

    void WriteTimeMode(int32_t mode);
    // The stored mode; "Default" (0), and any value outside the mode table, give the
    // process-wide mode, or 30 frames per second when that is 0 too.
    int32_t TimeModeOf() const;
    void WriteTimeProtocol(int32_t protocol);
    // "DefaultProtocol" (2) gives the process-wide protocol, or frame count (1) when that is 2.
    int32_t TimeProtocolOf() const;
    void WriteSnapOnFrameMode(int32_t mode);
    int32_t SnapOnFrameModeOf() const;
    void WriteTimelineSpan(const TimeSpan& span);
    TimeSpan TimelineSpanOf() const;
    void WriteCustomFrameRate(double rate);
    // "CustomFrameRate" when the resolved mode is "Custom" (14), else -1.
    double CustomFrameRateOf() const;

    // --- Time markers; statuses are optional: code 4 for an index out of range, 1 for a
    // missing "TimeMarker" or an unreadable marker ---
    // The cached count; 0 counts the children of "TimeMarker" again.
    int CountTimeMarkers() const;
    // The default marker (empty name, time 0, no loop) when the marker cannot be read.
    SceneTimeMarker TimeMarkerAt(int index, KitStatus* status = nullptr) const;
    void AppendTimeMarker(const SceneTimeMarker& marker, KitStatus* status = nullptr);
    void ReplaceTimeMarkerAt(int index, const SceneTimeMarker& marker, KitStatus* status = nullptr);
    void ClearTimeMarkers();
    // -1 (none) or an index below the marker count; else code 4 and false.
    bool WriteCurrentTimeMarker(int index, KitStatus* status = nullptr);
    int CurrentTimeMarkerOf() const;

    // The marker's stored text: name, ticks and loop flag joined by "|".
    static KitString TimeMarkerText(const SceneTimeMarker& marker);

    // Properties, values and markers of other settings; the cached convention as it is.
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;

    PropertyRef upAxis;
    PropertyRef upAxisSign;
    PropertyRef frontAxis;
    PropertyRef frontAxisSign;
    PropertyRef coordAxis;
    PropertyRef coordAxisSign;
    PropertyRef originalUpAxis;
    PropertyRef originalUpAxisSign;
    PropertyRef unitScaleFactor;
    PropertyRef originalUnitScaleFactor;
    PropertyRef ambientColor;
    PropertyRef defaultCamera;
    PropertyRef timeMode;
    PropertyRef timeProtocol;
    PropertyRef snapOnFrameMode;
    PropertyRef timeSpanStart;
    PropertyRef timeSpanStop;
    PropertyRef customFrameRate;
    PropertyRef timeMarker;
    PropertyRef currentTimeMarker;

    // Only for allocators.
    FbxGlobalSettings(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override;

private:
    void WriteTimeMarker(int index, const SceneTimeMarker& marker, KitStatus* status, bool append);
    void CopyTimeMarkersFrom(const FbxGlobalSettings& other);

    // Caches, refreshed by the readers above.
    mutable AxisConvention axisConvention_;
    mutable int markerCount_ = 0;
};

} // namespace kit
