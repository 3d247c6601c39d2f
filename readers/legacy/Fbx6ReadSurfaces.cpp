// NURBS, NURBS surfaces and patches of 6.x files: orders, forms, steps, dimensions, control
// points and knots, then layers, links and shapes as a mesh has them. A record that does not fit
// the dimensions is reported (code 1) and left out; the read goes on.
//
// Dimensions are taken only as far as the file holds values for them (or up to a small grid
// whatever it holds), so a record cannot make the reader allocate what the file never backs.
#include "readers/legacy/Fbx6Reader.h"

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "fileio/MeshRecordReader.h"
#include "fileio/RecordNumbers.h"
#include "foundation/KitStatus.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace kit
{

namespace
{

// Grids and knot vectors up to this many values are stored whatever values the file holds; a
// short "Points" record of a patch then reads as zeros.
constexpr size_t kSmallSurfaceValues = 4096;

// A weight at or below this makes no rational point.
constexpr double kMinimumWeight = 1e-5;

bool SameNoCase(const char* a, const char* b)
{
    return ::strcasecmp(a, b) == 0;
}

// "Periodic", "Closed" or "Open" in any case; false, and periodic, for another text.
bool NurbsTypeFromName(const char* name, int32_t& type)
{
    type = kPeriodicNurbs;
    if (SameNoCase(name, "Closed"))
        type = kClosedNurbs;
    else if (SameNoCase(name, "Open"))
        type = kOpenNurbs;
    return type != kPeriodicNurbs || SameNoCase(name, "Periodic");
}

// The number of values of the first record of the name, an array counting its elements; the
// record stays the next one to select.
int32_t ValueCountOf(FieldFile& file, const char* name, FieldArrayKind kind)
{
    if (!file.SelectRecordOf(name, 0))
        return 0;
    return NumberCount(file, kind);
}

// What a NURBS and a NURBS surface share: their records in file order, and the data errors
// of their dimensions, points and knots.
class SurfaceRead
{
public:
    SurfaceRead(FieldFile& file, KitStatus& status) : file_(file), status_(status) {}

    bool Ok() const { return ok_; }

    void Report(const char* message)
    {
        status_.SetFormatted(KitStatus::UnknownError, "%s", message);
        ok_ = false;
    }

    // "Form": both directions' types, each reported when unknown.
    void ReadForm(int32_t& uType, int32_t& vType)
    {
        uType = vType = kPeriodicNurbs;
        if (!file_.SelectField("Form"))
            return;
        if (!NurbsTypeFromName(file_.NextString(), uType))
            Report("Type of nurb unknown (invalid data)");
        if (!NurbsTypeFromName(file_.NextString(), vType))
            Report("Type of nurb unknown (invalid data)");
        file_.ReleaseField();
    }

    // "SurfaceDisplay" (mode, then steps) and "Step".
    template <class Surface> void ReadDisplay(Surface& surface)
    {
        if (file_.SelectField("SurfaceDisplay"))
        {
            surface.StoreSurfaceDisplay(file_.NextInt());
            const int32_t uStep = file_.NextInt();
            surface.StoreSteps(uStep, file_.NextInt());
            file_.ReleaseField();
        }
        if (file_.SelectField("Step"))
        {
            const int32_t uStep = file_.NextInt();
            surface.StoreSteps(uStep, file_.NextInt());
            file_.ReleaseField();
        }
    }

    // "Dimensions", bounded by the values the point, knot and multiplicity records hold.
    template <class Surface> void ReadDimensions(Surface& surface, int32_t uType, int32_t vType)
    {
        if (!file_.SelectField("Dimensions"))
            return;
        const int32_t uCount = file_.NextInt();
        const int32_t vCount = file_.NextInt();
        file_.ReleaseField();
        size_t present = size_t(ValueCountOf(file_, "Points", FieldArrayKind::Double)) / 4;
        for (const char* name : {"KnotVectorU", "KnotVectorV"})
            present = std::max(present, size_t(ValueCountOf(file_, name, FieldArrayKind::Double)));
        for (const char* name : {"MultiplicityU", "MultiplicityV"})
            present = std::max(present, size_t(ValueCountOf(file_, name, FieldArrayKind::Int)));
        surface.StoreDimensions(uCount, uType, vCount, vType,
                                std::max(present, kSmallSurfaceValues));
    }

    // "Points": four values per control point, exactly; weights checked.
    void ReadPoints(FbxGeometryBase& surface, const char* weightMessage)
    {
        if (!file_.SelectField("Points"))
            return;
        int32_t count = 0;
        std::vector<double> scratch;
        const double* values = RecordNumbers(file_, scratch, count);
        const int32_t points = surface.ControlPointCount();
        if (!values || int64_t(count) != 4 * int64_t(points))
            Report("Control point definition error (wrong number of data)");
        else
        {
            Vec4d* target = surface.ControlPointArray();
            bool weightsValid = true;
            for (int32_t i = 0; i < points; ++i)
            {
                const double* v = values + 4 * i;
                target[i] = {v[0], v[1], v[2], v[3]};
                weightsValid = weightsValid && v[3] > kMinimumWeight;
            }
            if (!weightsValid)
                Report(weightMessage);
        }
        file_.ReleaseField();
    }

    // A knot vector of at least (or, when exact, exactly) count values; knots a refused
    // record would have given stay zero.
    void ReadKnots(const char* name, double* knots, int32_t count, bool exact, const char* error)
    {
        if (!file_.SelectField(name))
            return;
        int32_t available = 0;
        std::vector<double> scratch;
        const double* values = RecordNumbers(file_, scratch, available);
        if (available < count || (exact && available != count) || (count > 0 && !knots))
            Report(error);
        else if (count > 0)
            std::copy(values, values + count, knots);
        file_.ReleaseField();
    }

private:
    FieldFile& file_;
    KitStatus& status_;
    bool ok_ = true;
};

// "Bezier", "BezierQuadric", "Cardinal", "BSpline" in any case; linear for another text.
int32_t PatchTypeFromName(const char* name)
{
    static const char* const kNames[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline"};
    for (int32_t type = 0; type < 4; ++type)
        if (SameNoCase(name, kNames[type]))
            return type;
    return FbxPatch::kLinear;
}

} // namespace

void Fbx6Reader::ReadLayersAndDeformers(FbxGeometry& geometry)
{
    MeshRecordReader layers(*file_, *Status(), geometry, kFbx6MeshRecords);
    layers.ReadLayers();
    layers.CheckIndices();
    ReadDeformerLinks(geometry);
    ReadShapes(geometry);
}

bool Fbx6Reader::ReadNurb(FbxNurbs& nurbs)
{
    FieldFile& file = *file_;
    SurfaceRead read(file, *Status());
    file.IntOf("NurbVersion", 0);
    if (file.SelectField("NurbOrder"))
    {
        const int32_t uOrder = file.NextInt();
        nurbs.StoreOrders(uOrder, file.NextInt());
        file.ReleaseField();
    }
    int32_t uType, vType;
    read.ReadForm(uType, vType);
    read.ReadDisplay(nurbs);
    read.ReadDimensions(nurbs, uType, vType);
    read.ReadPoints(nurbs, "Weight must be greater than 0 (invalid data).");
    const struct
    {
        const char* name;
        int32_t* values;
        int32_t count;
        const char* error;
    } multiplicities[] = {
        {"MultiplicityU", nurbs.UMultiplicity(), nurbs.UCount(),
         "Multiplicity U definition error (wrong number of data)"},
        {"MultiplicityV", nurbs.VMultiplicity(), nurbs.VCount(),
         "Multiplicity V definition error (wrong number of data)"},
    };
    for (const auto& multiplicity : multiplicities)
    {
        if (!file.SelectField(multiplicity.name))
            continue;
        int32_t count = 0;
        std::vector<int32_t> scratch;
        const int32_t* values = RecordNumbers(file, scratch, count);
        if (count != multiplicity.count || (count > 0 && !multiplicity.values))
            read.Report(multiplicity.error);
        else
            std::copy(values, values + count, multiplicity.values);
        file.ReleaseField();
    }
    // Knot vectors longer than the knot count are accepted: the count comes first.
    read.ReadKnots("KnotVectorU", nurbs.UKnots(), nurbs.StoredUKnotCount(), false,
                   "U knot vector definition error (wrong number of data)");
    read.ReadKnots("KnotVectorV", nurbs.VKnots(), nurbs.StoredVKnotCount(), false,
                   "V knot vector definition error (wrong number of data)");
    ReadLayersAndDeformers(nurbs);
    return read.Ok();
}

bool Fbx6Reader::ReadNurbsSurface(FbxNurbsSurface& surface)
{
    FieldFile& file = *file_;
    SurfaceRead read(file, *Status());
    file.IntOf("NurbsSurfaceVersion", 0);
    if (file.SelectField("NurbsSurfaceOrder"))
    {
        const int32_t uOrder = file.NextInt();
        surface.StoreOrders(uOrder, file.NextInt());
        file.ReleaseField();
    }
    int32_t uType, vType;
    read.ReadForm(uType, vType);
    read.ReadDisplay(surface);
    read.ReadDimensions(surface, uType, vType);
    read.ReadPoints(surface, "Weight must be greater than 0 (invalid data)");
    read.ReadKnots("KnotVectorU", surface.UKnots(), surface.StoredUKnotCount(), true,
                   "U knot vector definition error (wrong number of data)");
    read.ReadKnots("KnotVectorV", surface.VKnots(), surface.StoredVKnotCount(), true,
                   "V knot vector definition error (wrong number of data)");
    surface.StoreFlipNormals(file.IntOf("FlipNormals", 0) != 0);
    ReadLayersAndDeformers(surface);
    ReadPropertiesWithProgress(&surface, true);
    return read.Ok();
}

bool Fbx6Reader::ReadPatch(FbxPatch& patch)
{
    FieldFile& file = *file_;
    file.IntOf("PatchVersion", 100);
    int32_t uType = FbxPatch::kLinear, vType = FbxPatch::kLinear;
    if (file.SelectField("PatchType"))
    {
        uType = PatchTypeFromName(file.NextString());
        vType = PatchTypeFromName(file.NextString());
        file.ReleaseField();
    }
    if (file.SelectField("Dimensions"))
    {
        const int32_t uCount = file.NextInt();
        const int32_t vCount = file.NextInt();
        file.ReleaseField();
        const size_t present = size_t(ValueCountOf(file, "Points", FieldArrayKind::Double)) / 3;
        patch.StoreDimensions(uCount, uType, vCount, vType, std::max(present, kSmallSurfaceValues));
    }
    if (file.SelectField("SurfaceDisplay"))
    {
        patch.StoreSurfaceDisplay(file.NextInt());
        const int32_t uStep = file.NextInt();
        patch.StoreSteps(uStep, file.NextInt());
        file.ReleaseField();
    }
    if (file.SelectField("Step"))
    {
        const int32_t uStep = file.NextInt();
        patch.StoreSteps(uStep, file.NextInt());
        file.ReleaseField();
    }
    if (file.SelectField("Closed"))
    {
        const bool u = file.NextInt() != 0;
        patch.StoreClosedFlags(u, file.NextInt() != 0);
        file.ReleaseField();
    }
    if (file.SelectField("UCapped"))
    {
        const bool bottom = file.NextInt() != 0;
        patch.StoreUCapFlags(bottom, file.NextInt() != 0);
        file.ReleaseField();
    }
    if (file.SelectField("VCapped"))
    {
        const bool bottom = file.NextInt() != 0;
        patch.StoreVCapFlags(bottom, file.NextInt() != 0);
        file.ReleaseField();
    }
    // Every control point takes three values, whatever the record holds: missing ones are 0.
    if (file.SelectField("Points"))
    {
        int32_t count = 0;
        std::vector<double> scratch;
        const double* values = RecordNumbers(file, scratch, count);
        Vec4d* points = patch.ControlPointArray();
        for (int32_t i = 0; i < patch.ControlPointCount(); ++i)
        {
            double xyz[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 0; k < 3; ++k)
                if (int64_t(3) * i + k < count)
                    xyz[k] = values[3 * i + k];
            points[i] = {xyz[0], xyz[1], xyz[2], 1.0};
        }
        file.ReleaseField();
    }
    ReadLayersAndDeformers(patch);
    return true;
}

} // namespace kit
