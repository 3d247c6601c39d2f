/*
 * Keeps a scene's global settings as class properties: axis convention, unit scale factors,
 * ambient colour, default camera name, time mode, protocol, snap mode, timeline span, custom frame
 * rate and a list of time markers. Several readers resolve what is stored: axes out of range fall
 * back, and a "Default" time mode or protocol defers to the process-wide setting. Each time marker
 * is a string child of the "TimeMarker" compound, named "0", "1" and so on, and holds
 * "name|ticks|loop". markerCount_ caches how many markers there are and bounds each marker index,
 * while "CurrentTimeMarker" holds an index into them or -1.
 */
#include "scene/FbxGlobalSettings.h"

#include "foundation/KitFormat.h"
#include "foundation/TimeMode.h"
#include "scene/ClassProperty.h"

#include <cstdlib>

namespace kit
{

namespace
{

using D = StandardDataType;
using V = ClassDefault;

// Enum names for the three enum properties below; a null ends each list.
constexpr const char* kTimeModes[] = {
    "Default",  "Frames120", "Frames100",     "Frames60",       "Frames50",
    "Frames48", "Frames30",  "Frames30_DROP", "NTSC_DropFrame", "NTSC_FullFrame",
    "PAL",      "Frames24",  "Frames1000",    "Film_FullFrame", "Custom",
    "Frames96", "Frames72",  "Frames5994",    "TimeModeCount",  nullptr};
constexpr const char* kTimeProtocols[] = {"SMPTE", "FrameCount", "DefaultProtocol", nullptr};
constexpr const char* kSnapModes[] = {"NoSnap", "SnapOnFrame", "PlayOnFrame", "SnapAndPlayOnFrame",
                                      nullptr};
constexpr int64_t kOneSecond = 46186158000;

// Each row binds a member to its property name, data type, class default and, for enums, the name
// list. The -1 of OriginalUpAxis and the -1.0 of CustomFrameRate match what OriginalUpAxisOf and
// CustomFrameRateOf give when no real value applies.
const ClassPropertyRow<FbxGlobalSettings> kSettingsProperties[] = {
    {&FbxGlobalSettings::upAxis, {"UpAxis", D::Integer, V::Integer(1)}},
    {&FbxGlobalSettings::upAxisSign, {"UpAxisSign", D::Integer, V::Integer(1)}},
    {&FbxGlobalSettings::frontAxis, {"FrontAxis", D::Integer, V::Integer(2)}},
    {&FbxGlobalSettings::frontAxisSign, {"FrontAxisSign", D::Integer, V::Integer(1)}},
    {&FbxGlobalSettings::coordAxis, {"CoordAxis", D::Integer, V::Integer(0)}},
    {&FbxGlobalSettings::coordAxisSign, {"CoordAxisSign", D::Integer, V::Integer(1)}},
    {&FbxGlobalSettings::originalUpAxis, {"OriginalUpAxis", D::Integer, V::Integer(-1)}},
    {&FbxGlobalSettings::originalUpAxisSign, {"OriginalUpAxisSign", D::Integer, V::Integer(1)}},
    {&FbxGlobalSettings::unitScaleFactor, {"UnitScaleFactor", D::Number, V::Number(1.0)}},
    {&FbxGlobalSettings::originalUnitScaleFactor,
     {"OriginalUnitScaleFactor", D::Number, V::Number(1.0)}},
    {&FbxGlobalSettings::ambientColor, {"AmbientColor", D::Color, V::Vector(0, 0, 0)}},
    {&FbxGlobalSettings::defaultCamera,
     {"DefaultCamera", D::KString, V::Text("Producer Perspective")}},
    {&FbxGlobalSettings::timeMode, {"TimeMode", D::Enum, V::Integer(0), kTimeModes}},
    {&FbxGlobalSettings::timeProtocol, {"TimeProtocol", D::Enum, V::Integer(2), kTimeProtocols}},
    {&FbxGlobalSettings::snapOnFrameMode, {"SnapOnFrameMode", D::Enum, V::Integer(0), kSnapModes}},
    {&FbxGlobalSettings::timeSpanStart, {"TimeSpanStart", D::Time, V::Time(0)}},
    {&FbxGlobalSettings::timeSpanStop, {"TimeSpanStop", D::Time, V::Time(kOneSecond)}},
    {&FbxGlobalSettings::customFrameRate, {"CustomFrameRate", D::Number, V::Number(-1.0)}},
};

// "Default" and values outside the mode table stand for the process-wide mode.
int32_t ResolveTimeMode(int32_t mode)
{
    if (mode > TimeModeCurrent && mode < TimeModeCount)
        return mode;
    // A mode at or below TimeModeCurrent, or at or beyond TimeModeCount, ends up here: the process
    // mode is used, unless it is TimeModeCurrent too, in which case the result is
    // TimeModeFrames30.
    const int32_t process = GetProcessTimeMode();
    return process == TimeModeCurrent ? TimeModeFrames30 : process;
}

// Marker child names are the decimal index, so index 12 gives "12"; 16 characters hold any int.
KitString DecimalText(int index)
{
    char text[16];
    KitFormatText(text, sizeof text, "%d", index);
    return KitString(text);
}

// A decimal integer after optional blanks and sign, up to the first other character; 0 when
// there is none, clamped to the type's range.
int64_t LeadingInteger(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

} // namespace

// --- Life cycle ---

void FbxGlobalSettings::BuildClassProperties(bool firstObject)
{
    // Base-class properties come first, then this class's table, then the marker compound and the
    // current index, which are not in the table.
    FbxObject::BuildClassProperties(firstObject);
    BuildClassPropertyTable(*this, kSettingsProperties, firstObject);
    // The markers' parent is a plain compound, not a class-defined property.
    timeMarker = RootProperty().CreateChild(DataTypeOf(D::Compound), "TimeMarker", "", true);
    // A current index of -1 means that no marker is current.
    currentTimeMarker = BuildClassProperty(
        RootProperty(), {"CurrentTimeMarker", D::Integer, V::Integer(-1)}, firstObject);
}

void FbxGlobalSettings::InitProperties(FbxObject* source)
{
    FbxObject::InitProperties(source);
    // Both fields are reset before either path, so a source of another class leaves the default
    // convention and a marker count that will be counted again.
    axisConvention_ = AxisConvention();
    markerCount_ = 0;
    if (!source)
    {
        // A new object most often inherits every class value: restoring would compare each one
        // with itself.
        if (!HoldsOnlyClassValuesBut())
            RestoreClassValues();
        // A new object gets its axis properties written from the default convention and its
        // markers cleared, which also sets the current index to -1.
        WriteAxisConvention(axisConvention_);
        ClearTimeMarkers();
        return;
    }
    // A clone's page instances the source's, so it sees the source's markers already; only
    // the current marker is taken over, now that they are there.
    if (source->ClassOf().IsA(ClassId))
    {
        const FbxGlobalSettings& from = static_cast<const FbxGlobalSettings&>(*source);
        axisConvention_ = from.axisConvention_;
        WriteCurrentTimeMarker(from.CurrentTimeMarkerOf());
    }
}

FbxObject* FbxGlobalSettings::CopyFrom(const FbxObject& other)
{
    // An object of another class leaves this one untouched; the base copy runs only for the same
    // class.
    if (!IsSameClass(&other))
        return this;
    FbxObject::CopyFrom(other);
    const FbxGlobalSettings& from = static_cast<const FbxGlobalSettings&>(other);
    axisConvention_ = from.axisConvention_;
    WriteAmbientColor(from.AmbientColorOf());
    WriteDefaultCameraName(from.DefaultCameraName());
    // These readers return resolved values, so a source whose mode is "Default" writes its
    // resolved mode here, and -1.0 is written as the rate whenever the source's mode is not
    // Custom.
    WriteTimeMode(from.TimeModeOf());
    WriteTimelineSpan(from.TimelineSpanOf());
    WriteCustomFrameRate(from.CustomFrameRateOf());
    CopyTimeMarkersFrom(from);
    return this;
}

void FbxGlobalSettings::CopyTimeMarkersFrom(const FbxGlobalSettings& other)
{
    // Clearing first leaves no stale children beyond the source's count and sets the current index
    // to -1 until it is written below.
    ClearTimeMarkers();
    const int count = other.CountTimeMarkers();
    for (int i = 0; i < count; ++i)
        AppendTimeMarker(other.TimeMarkerAt(i));
    // After the markers, so that the index is checked against them.
    WriteCurrentTimeMarker(other.CurrentTimeMarkerOf());
}

// --- Axes and units ---

void FbxGlobalSettings::WriteAxisConvention(const AxisConvention& convention)
{
    axisConvention_ = convention;
    // The cache and the six axis properties are written together so that they agree.
    upAxis.AssignAsInteger(convention.UpAxis());
    upAxisSign.AssignAsInteger(convention.UpSign());
    frontAxis.AssignAsInteger(convention.FrontAxis());
    frontAxisSign.AssignAsInteger(convention.FrontSign());
    coordAxis.AssignAsInteger(convention.CoordAxis());
    coordAxisSign.AssignAsInteger(convention.CoordSign());
}

AxisConvention FbxGlobalSettings::AxisConventionOf() const
{
    // Axes outside 0 .. 2 read as 0, and any negative sign reads as -1, else 1. For example, a
    // stored up axis 7 with sign -3 reads as axis 0 with sign -1.
    auto axis = [](const PropertyRef& property)
    {
        const int32_t value = property.ValueAsInteger();
        return value >= 0 && value <= 2 ? value : 0;
    };
    auto sign = [](const PropertyRef& property) { return property.ValueAsInteger() < 0 ? -1 : 1; };
    const AxisConvention read =
        AxisConvention::FromAxes(axis(upAxis), sign(upAxisSign), axis(frontAxis),
                                 sign(frontAxisSign), axis(coordAxis), sign(coordAxisSign));
    // An invalid combination gives the default convention; either result also refreshes the
    // axisConvention_ cache.
    axisConvention_ = read.IsValid() ? read : AxisConvention();
    return axisConvention_;
}

void FbxGlobalSettings::WriteOriginalUpAxis(const AxisConvention& convention)
{
    originalUpAxis.AssignAsInteger(convention.UpAxis());
    originalUpAxisSign.AssignAsInteger(convention.UpSign());
}

int32_t FbxGlobalSettings::OriginalUpAxisOf() const
{
    const int32_t value = originalUpAxis.ValueAsInteger();
    // Any value outside 0 .. 2, including the class default -1, reads as -1.
    return value >= 0 && value <= 2 ? value : -1;
}

void FbxGlobalSettings::WriteSystemUnit(const UnitScale& unit)
{
    unitScaleFactor.AssignAsDouble(unit.ScaleFactorOf());
}

UnitScale FbxGlobalSettings::SystemUnitOf() const
{
    // Only the scale factor is stored; the second factor is always passed as 1.0.
    return UnitScale::FromFactors(unitScaleFactor.ValueAsDouble(), 1.0);
}

void FbxGlobalSettings::WriteOriginalSystemUnit(const UnitScale& unit)
{
    originalUnitScaleFactor.AssignAsDouble(unit.ScaleFactorOf());
}

UnitScale FbxGlobalSettings::OriginalSystemUnitOf() const
{
    return UnitScale::FromFactors(originalUnitScaleFactor.ValueAsDouble(), 1.0);
}

// --- Colour and camera ---

void FbxGlobalSettings::WriteAmbientColor(const Color4d& color)
{
    // Alpha is not stored, so AmbientColorOf always gives an alpha of 1.0.
    ambientColor.AssignAsDouble3(double3{{color.r, color.g, color.b}});
}

Color4d FbxGlobalSettings::AmbientColorOf() const
{
    return Color4d(ambientColor.ValueAsDouble3(), 1.0);
}

bool FbxGlobalSettings::WriteDefaultCameraName(const char* name)
{
    // A null name is refused, and the stored name stays as it was.
    if (!name)
        return false;
    defaultCamera.AssignAsString(KitString(name));
    return true;
}

KitString FbxGlobalSettings::DefaultCameraName() const
{
    return defaultCamera.ValueAsString();
}

// --- Time ---

void FbxGlobalSettings::WriteTimeMode(int32_t mode)
{
    // Stored unchecked; TimeModeOf resolves "Default" and values out of range.
    timeMode.AssignAsInteger(mode);
}

int32_t FbxGlobalSettings::TimeModeOf() const
{
    return ResolveTimeMode(timeMode.ValueAsInteger());
}

void FbxGlobalSettings::WriteTimeProtocol(int32_t protocol)
{
    timeProtocol.AssignAsInteger(protocol);
}

int32_t FbxGlobalSettings::TimeProtocolOf() const
{
    const int32_t protocol = timeProtocol.ValueAsInteger();
    // An explicit protocol is returned as stored; "Default" defers to the process-wide text
    // protocol, and to FrameCount if that is default too.
    if (protocol != TimeProtocolDefault)
        return protocol;
    const int32_t process = GetTimeTextProtocol();
    return process == TimeProtocolDefault ? TimeProtocolFrameCount : process;
}

void FbxGlobalSettings::WriteSnapOnFrameMode(int32_t mode)
{
    snapOnFrameMode.AssignAsInteger(mode);
}

int32_t FbxGlobalSettings::SnapOnFrameModeOf() const
{
    return snapOnFrameMode.ValueAsInteger();
}

void FbxGlobalSettings::WriteTimelineSpan(const TimeSpan& span)
{
    timeSpanStart.AssignAsTime(span.start);
    timeSpanStop.AssignAsTime(span.stop);
}

TimeSpan FbxGlobalSettings::TimelineSpanOf() const
{
    return TimeSpan(timeSpanStart.ValueAsTime(), timeSpanStop.ValueAsTime());
}

void FbxGlobalSettings::WriteCustomFrameRate(double rate)
{
    customFrameRate.AssignAsDouble(rate);
}

double FbxGlobalSettings::CustomFrameRateOf() const
{
    // Only a Custom mode gives the stored rate. "Default" defers to the process mode, but unlike
    // TimeModeOf, no other value out of range is resolved.
    int32_t mode = timeMode.ValueAsInteger();
    if (mode == TimeModeCurrent)
        mode = GetProcessTimeMode();
    return mode == TimeModeCustom ? customFrameRate.ValueAsDouble() : -1.0;
}

// --- Time markers ---

KitString FbxGlobalSettings::TimeMarkerText(const SceneTimeMarker& marker)
{
    // For example, name "Cut" at 4000 ticks with loop on gives "Cut|4000|1"; the name is stored as
    // it is, bars included.
    char tail[48];
    KitFormatText(tail, sizeof tail, "|%lld|%d", static_cast<long long>(marker.time.Ticks()),
                  marker.loop ? 1 : 0);
    KitString text = marker.name;
    text += tail;
    return text;
}

int FbxGlobalSettings::CountTimeMarkers() const
{
    // A count of zero is treated as not yet counted, so an empty list is walked again on each
    // call.
    if (markerCount_ != 0)
        return markerCount_;
    for (PropertyHandle child = timeMarker.FirstChildProperty().Handle(); child.Exists();
         child = child.NextSibling())
        ++markerCount_;
    return markerCount_;
}

SceneTimeMarker FbxGlobalSettings::TimeMarkerAt(int index, KitStatus* status) const
{
    if (status)
        status->Reset();
    auto fail = [status](int code)
    {
        if (status)
            status->SetFixed(code);
        return SceneTimeMarker();
    };
    if (!timeMarker.Exists())
        return fail(KitStatus::UnknownError);
    // The bound is the cached markerCount_ as it stands; nothing is counted again here.
    if (index < 0 || index >= markerCount_)
        return fail(KitStatus::IndexOutOfRange);
    const PropertyRef child = timeMarker.FindChild(DecimalText(index), true);
    // A missing child gives an empty marker, and the status stays as it was reset, with no error
    // code.
    if (!child.Exists())
        return SceneTimeMarker();
    KitString text = child.ValueAsString();
    // Texts of three characters or fewer are rejected before any parsing.
    if (text.Length() <= 3)
        return fail(KitStatus::UnknownError);

    // Name, ticks and loop flag are split at the last two "|", so a name may hold "|".
    const int loopBar = text.LastIndexOf('|');
    if (loopBar < 0)
        return fail(KitStatus::UnknownError);
    // Only a flag that reads exactly 1 marks a loop; any other value, or text that is no number,
    // means no loop.
    const long loop = std::strtol(text.CharPtrAt(loopBar + 1), nullptr, 10);
    text = text.Prefix(size_t(loopBar));
    // For example, "A|B|250|0": the last bar gives loop 0, and the bar before it gives time 250
    // and the name "A|B".
    const int timeBar = text.LastIndexOf('|');
    if (timeBar < 0)
        return fail(KitStatus::UnknownError);
    SceneTimeMarker marker;
    // Ticks that are not a number read as 0.
    marker.time = TimeValue(LeadingInteger(text.CharPtrAt(timeBar + 1)));
    marker.loop = loop == 1;
    marker.name = text.Prefix(size_t(timeBar));
    return marker;
}

void FbxGlobalSettings::AppendTimeMarker(const SceneTimeMarker& marker, KitStatus* status)
{
    // CountTimeMarkers fills the cache before the write; the append itself uses markerCount_ as
    // its index.
    WriteTimeMarker(CountTimeMarkers(), marker, status, true);
}

void FbxGlobalSettings::ReplaceTimeMarkerAt(int index, const SceneTimeMarker& marker,
                                            KitStatus* status)
{
    WriteTimeMarker(index, marker, status, false);
}

void FbxGlobalSettings::WriteTimeMarker(int index, const SceneTimeMarker& marker, KitStatus* status,
                                        bool append)
{
    if (!timeMarker.Exists())
    {
        if (status)
            status->SetFixed(KitStatus::UnknownError);
        return;
    }
    // A replacement must name an existing index; an append ignores its index apart from refusing a
    // negative one.
    if (index < 0 || (!append && index >= markerCount_))
    {
        if (status)
            status->SetFixed(KitStatus::IndexOutOfRange);
        return;
    }
    const KitString text = TimeMarkerText(marker);
    if (append)
        index = markerCount_;
    const KitString childName = DecimalText(index);
    PropertyRef child = timeMarker.FindChild(childName, true);
    // Only an append creates a child, and the count grows only when creation succeeds. If a child
    // with the next name already exists, the append overwrites it without raising the count.
    if (!child.Exists() && append)
    {
        child = timeMarker.CreateChild(DataTypeOf(D::KString), childName, "", true);
        if (child.Exists())
            ++markerCount_;
    }
    if (!child.Exists())
    {
        if (status)
            status->SetFixed(KitStatus::UnknownError);
        return;
    }
    child.AssignAsString(text);
}

void FbxGlobalSettings::ClearTimeMarkers()
{
    timeMarker.RemoveChildProperties();
    markerCount_ = 0;
    // The current index would point past an empty list, so it is reset to -1 along with the
    // markers.
    currentTimeMarker.AssignAsInteger(-1);
}

bool FbxGlobalSettings::WriteCurrentTimeMarker(int index, KitStatus* status)
{
    if (status)
        status->Reset();
    // With three markers, -1 .. 2 are accepted and 3 is refused with IndexOutOfRange;
    // CountTimeMarkers also fills the cache.
    if (index < -1 || index >= CountTimeMarkers())
    {
        if (status)
            status->SetFixed(KitStatus::IndexOutOfRange);
        return false;
    }
    currentTimeMarker.AssignAsInteger(index);
    return true;
}

int FbxGlobalSettings::CurrentTimeMarkerOf() const
{
    // Returned as stored, without a check against the current marker count.
    return currentTimeMarker.ValueAsInteger();
}

} // namespace kit
