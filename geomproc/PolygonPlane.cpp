#include "geomproc/PolygonPlane.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Differences up to one unit in the last place of 1 count as ties.
constexpr double kEpsilon = 2.220446049250313e-16;

// The Newell sums of the corners with every coordinate times the scale (a power of two), and
// the sums of their terms' magnitudes, which bound their rounding.
struct NewellSums
{
    Vec4d sums;
    Vec4d magnitudes;

    NewellSums(const Vec4d* corners, int32_t n, double scale)
    {
        for (int32_t j = 0; j < n; ++j)
        {
            const Vec4d& a = corners[j];
            const Vec4d& b = corners[j + 1 < n ? j + 1 : 0];
            const double x = (a.y - b.y) * scale * ((a.z + b.z) * scale);
            const double y = (a.z - b.z) * scale * ((a.x + b.x) * scale);
            const double z = (a.x - b.x) * scale * ((a.y + b.y) * scale);
            sums.x += x;
            sums.y += y;
            sums.z += z;
            magnitudes.x += std::fabs(x);
            magnitudes.y += std::fabs(y);
            magnitudes.z += std::fabs(z);
        }
    }
    double LengthSquared() const { return sums.x * sums.x + sums.y * sums.y + sums.z * sums.z; }
    // Whether each sum lies within twice the bound of its rounding, (n + 2) 2^-53 times its
    // magnitudes: where the lobes of a polygon crossing itself cancel, which way it points is
    // the rounding's choice.
    bool AreNoise(int32_t n) const
    {
        const double bound = (double(n) + 2.0) * 0x1p-52;
        return std::fabs(sums.x) <= bound * magnitudes.x &&
               std::fabs(sums.y) <= bound * magnitudes.y &&
               std::fabs(sums.z) <= bound * magnitudes.z;
    }
};

// The normal of the plane that fits the corners (times the scale) best, in the least squares
// sense: their covariance has its least eigenvalue along it, and the row of its adjugate with
// the largest diagonal runs along it. Zero for corners on a line.
Vec4d BestFitNormal(const Vec4d* corners, int32_t n, double scale)
{
    double cx = 0.0, cy = 0.0, cz = 0.0;
    for (int32_t j = 0; j < n; ++j)
    {
        cx += corners[j].x * scale;
        cy += corners[j].y * scale;
        cz += corners[j].z * scale;
    }
    cx /= n;
    cy /= n;
    cz /= n;
    double xx = 0.0, xy = 0.0, xz = 0.0, yy = 0.0, yz = 0.0, zz = 0.0;
    for (int32_t j = 0; j < n; ++j)
    {
        const double x = corners[j].x * scale - cx;
        const double y = corners[j].y * scale - cy;
        const double z = corners[j].z * scale - cz;
        xx += x * x;
        xy += x * y;
        xz += x * z;
        yy += y * y;
        yz += y * z;
        zz += z * z;
    }
    const double alongX = yy * zz - yz * yz, alongY = xx * zz - xz * xz, alongZ = xx * yy - xy * xy;
    Vec4d normal;
    if (alongX >= alongY && alongX >= alongZ)
        normal = Vec4d(alongX, xz * yz - xy * zz, xy * yz - xz * yy);
    else if (alongY >= alongZ)
        normal = Vec4d(xz * yz - xy * zz, alongY, xy * xz - yz * xx);
    else
        normal = Vec4d(xy * yz - xz * yy, xy * xz - yz * xx, alongZ);
    normal.Unitize3();
    return normal;
}

} // namespace

Vec4d PolygonPlane::NewellNormal(const Vec4d* corners, int32_t n)
{
    Vec4d normal = NewellSums(corners, n, 1.0).sums;
    normal.Unitize3();
    return normal;
}

PolygonPlane::Axis PolygonPlane::DominantAxis(const Vec4d& normal)
{
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    if (az - ay > kEpsilon && az - ax > kEpsilon)
        return kZ;
    if (ay - ax > kEpsilon && ay - az > kEpsilon)
        return kY;
    if (ax - ay > kEpsilon && ax - az > kEpsilon)
        return kX;
    // No clear winner.
    if (az - ay > kEpsilon)
        return kZ;
    if (ax - az > kEpsilon)
        return kX;
    return kY;
}

int32_t PolygonPlane::ProjectionCase(const Vec4d& normal)
{
    const Axis dominant = DominantAxis(normal);
    // The normal's dot products with +Z, -Z, +Y, -Y, +X, -X in this order.
    const struct
    {
        double dot;
        Axis axis;
    } directions[6] = {{normal.z, kZ},  {-normal.z, kZ}, {normal.y, kY},
                       {-normal.y, kY}, {normal.x, kX},  {-normal.x, kX}};
    for (int32_t k = 0; k < 6; ++k)
        if (directions[k].dot > kEpsilon && directions[k].axis == dominant)
            return k;
    return 2;
}

int32_t PolygonPlane::ProjectionCaseOfCorners(const Vec4d* corners, int32_t n)
{
    double scale = 1.0;
    NewellSums newell(corners, n, scale);
    double lengthSquared = newell.LengthSquared();
    if (!(lengthSquared > 1e-100 && lengthSquared < 1e100))
    {
        // A coordinate that is not finite makes a sum that is not, so finite corners are
        // checked off the common path only. Far from 1 the products over- or underflow: the
        // corners scaled by a power of two to about 1 give the normal that rounding allows.
        double largest = 0.0;
        for (int32_t j = 0; j < n; ++j)
        {
            const Vec4d& corner = corners[j];
            if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
                return -1;
            largest =
                std::max({largest, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
        }
        int exponent = 0;
        std::frexp(largest, &exponent);
        scale = std::ldexp(1.0, -std::max(exponent, -1000));
        newell = NewellSums(corners, n, scale);
        lengthSquared = newell.LengthSquared();
    }
    if (newell.AreNoise(n))
        return ProjectionCase(BestFitNormal(corners, n, scale));
    const Vec4d& sums = newell.sums;
    if (lengthSquared > 1e-100 && lengthSquared < 1e100)
    {
        // One axis clearly dominates when its component leads the others by more than a
        // millionth of the normal's length: the unit normal's comparisons (to 2^-52) cannot
        // come out otherwise, and it need not be made.
        const double ax = std::fabs(sums.x), ay = std::fabs(sums.y), az = std::fabs(sums.z);
        const double margin = 1e-12 * lengthSquared; // (a millionth of the length)^2
        const auto leads = [margin](double lead, double other)
        { return lead > other && (lead - other) * (lead - other) > margin; };
        if (leads(az, ay) && leads(az, ax))
            return sums.z > 0.0 ? 0 : 1;
        if (leads(ay, ax) && leads(ay, az))
            return sums.y > 0.0 ? 2 : 3;
        if (leads(ax, ay) && leads(ax, az))
            return sums.x > 0.0 ? 4 : 5;
    }
    Vec4d normal = sums;
    normal.Unitize3();
    return ProjectionCase(normal);
}

Vec2d PolygonPlane::Project(const Vec4d& point, int32_t projectionCase)
{
    switch (projectionCase)
    {
    case 0:
        return {point.x, point.y};
    case 1:
        return {point.x, -point.y};
    case 2:
        return {-point.x, point.z};
    case 3:
        return {point.x, point.z};
    case 4:
        return {point.y, point.z};
    default:
        return {-point.y, point.z};
    }
}

void PolygonPlane::ZigZagTriangles(int32_t n, int32_t* triangles)
{
    const int32_t total = 3 * (n - 2);
    int32_t written = 0;
    const auto emit = [&](int32_t a, int32_t b, int32_t c)
    {
        triangles[written++] = a;
        triangles[written++] = b;
        triangles[written++] = c;
    };
    emit(0, 1, 2);
    int32_t l = 3, p = 2, a = 0, b = n - 1;
    while (l <= b && written < total)
    {
        emit(p, l, a);
        if (written == total)
            break;
        emit(a, l, b);
        p = l;
        a = b;
        ++l;
        --b;
    }
}

} // namespace kit
