// The NURBS and patch attributes of 5.x models: grid, orders, types, points and knots, then the
// layers and links as a mesh has them. Every size comes from the file: the grid is sized only
// as far as the point and knot values present can fill it.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "fileio/LayerArrayReading.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxPatch.h"
#include "geometry/LayerElement.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/MeshLayer.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace kit
{

namespace
{

// The record's numbers, all of them; empty when the record is missing.
template <class T> std::vector<T> NumbersOf(FieldFile& file, const char* name, bool* present)
{
    // The array kind follows T: doubles for double, integers otherwise. The flag reports whether
    // the record exists, even when it holds no numbers. A negative count or a failed read yields
    // an empty vector.
    constexpr FieldArrayKind kind =
        std::is_same_v<T, double> ? FieldArrayKind::Double : FieldArrayKind::Int;
    std::vector<T> values;
    *present = file.SelectField(name);
    if (!*present)
        return values;
    const int32_t count = NumberCount(file, kind);
    values.resize(size_t(count > 0 ? count : 0));
    if (!values.empty() && !ReadNumbers(file, kind, values.data(), count))
        values.clear();
    file.ReleaseField();
    return values;
}

// When the record is missing, both outputs keep their values, so the callers' initial zeros stand.
void ReadPair(FieldFile& file, const char* name, int32_t& first, int32_t& second)
{
    if (file.SelectField(name))
    {
        first = file.NextInt();
        second = file.NextInt();
        file.ReleaseField();
    }
}

// "SurfaceDisplay" (mode, then the steps) and "Step".
template <class Surface> void ReadDisplayAndSteps(FieldFile& file, Surface& surface)
{
    // "SurfaceDisplay" carries the display mode followed by the U and V steps. A later "Step"
    // record overrides those steps.
    if (file.SelectField("SurfaceDisplay"))
    {
        surface.StoreSurfaceDisplay(file.NextInt());
        // U is read into a local first so that it is read before V; the evaluation order of
        // function arguments is unspecified.
        const int32_t u = file.NextInt();
        surface.StoreSteps(u, file.NextInt());
        file.ReleaseField();
    }
    if (file.SelectField("Step"))
    {
        const int32_t u = file.NextInt();
        surface.StoreSteps(u, file.NextInt());
        file.ReleaseField();
    }
}

} // namespace

// Returns the index 0 to 3 of a case-insensitive match, and 4 for any other name. ReadPatch also
// uses 4 as its default.
int32_t Fbx5Reader::PatchTypeFromName(const char* name)
{
    static const char* const kTypes[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline"};
    for (int32_t i = 0; i < 4; ++i)
        if (strcasecmp(name, kTypes[i]) == 0)
            return i;
    return 4;
}

// Errors do not stop reading. Each one sets the status, so the last error is what remains, and the
// result becomes false.
bool Fbx5Reader::ReadNurb(FbxNurbs& nurbs)
{
    FieldFile& file = *file_;
    bool result = true;
    auto fail = [&](int32_t code, const char* message)
    {
        Status()->SetFormatted(code, "%s", message);
        result = false;
    };
    const int32_t version = file.IntOf("NurbVersion", 0);
    int32_t uOrder = 0;
    int32_t vOrder = 0;
    ReadPair(file, "NurbOrder", uOrder, vOrder);
    nurbs.StoreOrders(uOrder, vOrder);
    int32_t types[2] = {0, 0};
    if (file.SelectField("Form"))
    {
        for (int32_t& type : types)
        {
            const char* form = file.NextString();
            // "Periodic" maps to 0 and "Open" to 2. "Closed" maps to 1 only when NurbVersion is
            // above 100, and to 0 otherwise. An unknown form reports an error and leaves that
            // direction at 0.
            if (strcasecmp(form, "Periodic") == 0)
                type = 0;
            else if (strcasecmp(form, "Closed") == 0)
                type = version > 100 ? 1 : 0;
            else if (strcasecmp(form, "Open") == 0)
                type = 2;
            else
                fail(KitStatus::InvalidParameter, "Type of nurb unknown");
        }
        file.ReleaseField();
    }
    ReadDisplayAndSteps(file, nurbs);

    bool present = false;
    const std::vector<double> points = NumbersOf<double>(file, "Points", &present);
    const std::vector<int32_t> uMultiplicity = NumbersOf<int32_t>(file, "MultiplicityU", &present);
    // The shared flag is overwritten by every call, so it is saved right after each one.
    const bool uMultiplicityRead = present;
    const std::vector<int32_t> vMultiplicity = NumbersOf<int32_t>(file, "MultiplicityV", &present);
    const bool vMultiplicityRead = present;
    const std::vector<double> uKnots = NumbersOf<double>(file, "KnotVectorU", &present);
    const bool uKnotsRead = present;
    const std::vector<double> vKnots = NumbersOf<double>(file, "KnotVectorV", &present);
    const bool vKnotsRead = present;
    int32_t uCount = 0;
    int32_t vCount = 0;
    ReadPair(file, "Dimensions", uCount, vCount);
    // The grid and its knot vectors grow only in step with the values the file gives for them:
    // a knot vector is a few times longer than its direction's points (count + 2 x order - 1 at
    // most, with an order up to the count), and knots not given stay zero.
    constexpr size_t kKnotsPerValue = 4;
    // The cap is four times the largest of the point count, the U knot count and the V knot count,
    // never less than 1. For example, 16 point values (4 points) with 8 U knots and 6 V knots give
    // max(4, 8, 6, 1) = 8, so the cap is 32.
    const size_t limit =
        kKnotsPerValue * std::max({points.size() / 4, uKnots.size(), vKnots.size(), size_t(1)});
    // Dimensions are stored only when the record exists. If StoreDimensions refuses them, the
    // counts are reset to zero.
    if (file.RecordCountOf("Dimensions") > 0 &&
        !nurbs.StoreDimensions(uCount, types[0], vCount, types[1], limit))
    {
        uCount = 0;
        vCount = 0;
    }
    const size_t pointCount = size_t(nurbs.ControlPointCount());

    // Each control point takes exactly four values: x, y, z and weight. The copy writes them
    // contiguously starting at the first point's x. Any weight of 1e-5 or below is an error.
    if (pointCount > 0 && points.size() == 4 * pointCount)
    {
        Vec4d* controlPoints = nurbs.ControlPointArray();
        std::copy(points.begin(), points.end(), &controlPoints->x);
        for (size_t i = 0; i < pointCount; ++i)
            if (controlPoints[i].w <= 1e-5)
            {
                fail(KitStatus::UnknownError, "Weight must be greater than 0 (invalid data)");
                break;
            }
    }
    else
        fail(KitStatus::UnknownError, "Control point definition error (wrong number of data)");

    // An absent record is skipped quietly. A null destination, a non-positive wanted size or a
    // length mismatch reports the given error and copies nothing.
    auto store = [&](const auto& values, bool read, int32_t wanted, auto* destination,
                     const char* error)
    {
        if (!read)
            return;
        if (destination && wanted > 0 && values.size() == size_t(wanted))
            std::copy(values.begin(), values.end(), destination);
        else
            fail(KitStatus::UnknownError, error);
    };
    store(uMultiplicity, uMultiplicityRead, nurbs.UCount(), nurbs.UMultiplicity(),
          "Multiplicity U definition error (wrong number of data)");
    store(vMultiplicity, vMultiplicityRead, nurbs.VCount(), nurbs.VMultiplicity(),
          "Multiplicity V definition error (wrong number of data)");
    store(uKnots, uKnotsRead, nurbs.StoredUKnotCount(), nurbs.UKnots(),
          "U knot vector definition error (wrong number of data)");
    store(vKnots, vKnotsRead, nurbs.StoredVKnotCount(), nurbs.VKnots(),
          "V knot vector definition error (wrong number of data)");
    ReadSurfaceTail(nurbs);
    return result;
}

bool Fbx5Reader::ReadPatch(FbxPatch& patch)
{
    FieldFile& file = *file_;
    file.IntOf("PatchVersion", 100);
    int32_t types[2] = {4, 4};
    if (file.SelectField("PatchType"))
    {
        types[0] = PatchTypeFromName(file.NextString());
        types[1] = PatchTypeFromName(file.NextString());
        file.ReleaseField();
    }
    bool present = false;
    const std::vector<double> points = NumbersOf<double>(file, "Points", &present);
    int32_t uCount = 0;
    int32_t vCount = 0;
    ReadPair(file, "Dimensions", uCount, vCount);
    // The cap passed here is the number of three-value points, and at least 1.
    if (file.RecordCountOf("Dimensions") > 0)
        patch.StoreDimensions(uCount, types[0], vCount, types[1],
                              std::max(points.size() / 3, size_t(1)));
    ReadDisplayAndSteps(file, patch);
    int32_t uClosed = 0;
    int32_t vClosed = 0;
    ReadPair(file, "Closed", uClosed, vClosed);
    patch.StoreClosedFlags(uClosed != 0, vClosed != 0);
    int32_t bottom = 0;
    int32_t top = 0;
    ReadPair(file, "UCapped", bottom, top);
    patch.StoreUCapFlags(bottom != 0, top != 0);
    // Reset so that a missing "VCapped" record does not inherit the "UCapped" values.
    bottom = top = 0;
    ReadPair(file, "VCapped", bottom, top);
    patch.StoreVCapFlags(bottom != 0, top != 0);
    // Every point takes three values, missing ones 0, and weight 1.
    Vec4d* controlPoints = patch.ControlPointArray();
    // Runs only when "Points" exists. Points past the end of the data get zeros; for example, 2
    // points with 4 values give (a, b, c) and (d, 0, 0).
    for (size_t i = 0, count = size_t(patch.ControlPointCount()); present && i < count; ++i)
    {
        double value[3] = {0, 0, 0};
        for (size_t c = 0; c < 3 && 3 * i + c < points.size(); ++c)
            value[c] = points[3 * i + c];
        controlPoints[i] = Vec4d(value[0], value[1], value[2], 1.0);
    }
    ReadSurfaceTail(patch);
    return true;
}

// Newer layouts read layers, cluster links and shapes. Older layouts read the links, make sure
// layer 0 exists, and set its material and first-channel texture to one direct value for the whole
// surface.
void Fbx5Reader::ReadSurfaceTail(FbxGeometry& surface)
{
    if (!IsOldLayout())
    {
        ReadLayers(surface);
        ReadClusterLinks(surface);
        ReadGeometryShapes(surface);
        return;
    }
    ReadGeometryLinks(surface);
    if (surface.LayerCount() == 0)
        surface.AddLayer();
    // Surfaces have no polygons to map per polygon: one material and one texture for all.
    MeshLayer* layer = surface.LayerAt(0);
    for (LayerElement* element : {static_cast<LayerElement*>(layer ? layer->Materials() : nullptr),
                                  static_cast<LayerElement*>(
                                      layer ? layer->Textures(LayerKind::FirstChannel) : nullptr)})
        if (element)
        {
            element->SetMappingMode(LayerMappingMode::AllSame);
            element->SetReferenceMode(LayerReferenceMode::Direct);
        }
}

} // namespace kit
