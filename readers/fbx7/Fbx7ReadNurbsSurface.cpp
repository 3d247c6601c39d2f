// A 7.x "Geometry" record of subtype "NurbsSurface": its block, then the records FBX 6.x files
// write for one too: orders, forms, steps, dimensions, control points, knot vectors and the
// flip-normals flag. Data that does not fit (a point array of another size, knot vectors of
// another length) is left out and the surface keeps what it had, which the geometry processor
// then refuses; the read goes on.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldArray.h"
#include "fileio/FieldFile.h"
#include "geometry/FbxNurbsSurface.h"

#include <strings.h>

namespace kit
{

namespace
{

// "Periodic", "Closed" or "Open" in any letter case; any other text is periodic.
int32_t NurbsTypeFromName(const char* name)
{
    if (strcasecmp(name, "Closed") == 0)
        return kClosedNurbs;
    if (strcasecmp(name, "Open") == 0)
        return kOpenNurbs;
    return kPeriodicNurbs;
}

// The selected record's double array into the buffer when it holds exactly count values.
void ReadExactDoubles(FieldFile& file, int32_t count, double* buffer)
{
    if (count > 0 && file.NextArrayCount(FieldArrayKind::Double) == count)
        file.NextArrayInto(FieldArrayKind::Double, buffer, count);
}

} // namespace

bool Fbx7ReaderImpl::ReadNurbsSurface(FbxNurbsSurface& surface)
{
    FieldFile& file = *file_;
    ReadPropertiesWithProgress(&surface);
    file.IntOf("NurbsSurfaceVersion", 0);
    if (file.SelectField("NurbsSurfaceOrder"))
    {
        const int32_t uOrder = file.NextInt();
        surface.StoreOrders(uOrder, file.NextInt());
        file.ReleaseField();
    }
    // Without a "Form" record both directions are periodic.
    int32_t uType = kPeriodicNurbs, vType = kPeriodicNurbs;
    if (file.SelectField("Form"))
    {
        uType = NurbsTypeFromName(file.NextString());
        vType = NurbsTypeFromName(file.NextString());
        file.ReleaseField();
    }
    if (file.SelectField("SurfaceDisplay"))
    {
        surface.StoreSurfaceDisplay(file.NextInt());
        const int32_t uStep = file.NextInt();
        surface.StoreSteps(uStep, file.NextInt());
        file.ReleaseField();
    }
    if (file.SelectField("Step"))
    {
        const int32_t uStep = file.NextInt();
        surface.StoreSteps(uStep, file.NextInt());
        file.ReleaseField();
    }
    int32_t uCount = 0, vCount = 0;
    if (file.SelectField("Dimensions"))
    {
        uCount = file.NextInt();
        vCount = file.NextInt();
        file.ReleaseField();
    }
    // The dimensions are stored only when the file holds their points: four values each.
    if (file.SelectField("Points"))
    {
        const int32_t values = file.NextArrayCount(FieldArrayKind::Double);
        if (surface.StoreDimensions(uCount, uType, vCount, vType, size_t(values) / 4) &&
            int64_t(values) == 4 * int64_t(surface.ControlPointCount()))
            file.NextArrayInto(FieldArrayKind::Double, &surface.ControlPointArray()->x, values);
        file.ReleaseField();
    }
    if (file.SelectField("KnotVectorU"))
    {
        ReadExactDoubles(file, surface.StoredUKnotCount(), surface.UKnots());
        file.ReleaseField();
    }
    if (file.SelectField("KnotVectorV"))
    {
        ReadExactDoubles(file, surface.StoredVKnotCount(), surface.VKnots());
        file.ReleaseField();
    }
    surface.StoreFlipNormals(file.IntOf("FlipNormals", 0) != 0);
    return true;
}

} // namespace kit
