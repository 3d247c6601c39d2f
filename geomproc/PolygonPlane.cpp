#include "geomproc/PolygonPlane.h"

#include <algorithm>
#include <cmath>

namespace kit
{

namespace
{

// Differences up to one unit in the last place of 1 count as ties.
constexpr double kEpsilon = 2.220446049250313e-16;

// The Newell sums of the corners with every coordinate times the scale, a power of two.
Vec4d NewellSums(const Vec4d* corners, int32_t n, double scale)
{
    Vec4d sums;
    for (int32_t j = 0; j < n; ++j)
    {
        const Vec4d& a = corners[j];
        const Vec4d& b = corners[j + 1 < n ? j + 1 : 0];
        sums.x += (a.y - b.y) * scale * ((a.z + b.z) * scale);
        sums.y += (a.z - b.z) * scale * ((a.x + b.x) * scale);
        sums.z += (a.x - b.x) * scale * ((a.y + b.y) * scale);
    }
    return sums;
}

} // namespace

Vec4d PolygonPlane::NewellNormal(const Vec4d* corners, int32_t n)
{
    Vec4d normal = NewellSums(corners, n, 1.0);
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
    Vec4d sums = NewellSums(corners, n, 1.0);
    double lengthSquared = sums.x * sums.x + sums.y * sums.y + sums.z * sums.z;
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
        sums = NewellSums(corners, n, std::ldexp(1.0, -std::max(exponent, -1000)));
        lengthSquared = sums.x * sums.x + sums.y * sums.y + sums.z * sums.z;
    }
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
    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0)
        return ProjectionCase(normal);
    Vec4d low = corners[0], high = corners[0];
    for (int32_t j = 1; j < n; ++j)
        for (int32_t k = 0; k < 3; ++k)
        {
            low[k] = std::min(low[k], corners[j][k]);
            high[k] = std::max(high[k], corners[j][k]);
        }
    const Vec4d spread = high - low;
    if (spread.y <= spread.x && spread.y <= spread.z)
        return 2;
    return spread.z <= spread.x ? 0 : 4;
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
