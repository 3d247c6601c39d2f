/*
 * Builds an axis convention either from the signed up/front/handedness encoding or from six stored
 * values, and turns it into a signed permutation matrix. The getters read the six fields back into
 * the signed encoding, so a convention built from that encoding gives it back. A conversion
 * multiplies this matrix by the inverse of the source's.
 */
#include "scene/AxisConvention.h"

#include <cstdlib>

namespace kit
{

namespace
{

// The sign that makes coord x up = front for a right-handed convention.
int32_t HandednessFactor(int32_t upAxis, int32_t frontAxis)
{
    // Axes one apart get the opposite sign to X and Z, and the direction flips it. For up Y and
    // front Z: d = -1, a = -1, b = -1, so the factor is 1.
    const int32_t d = upAxis - frontAxis;
    const int32_t a = std::abs(d) == 1 ? -1 : 1;
    const int32_t b = d < 0 ? -1 : 1;
    return a * b;
}

} // namespace

AxisConvention::AxisConvention(int32_t up, int32_t front, int32_t handedness)
{
    upAxis_ = std::abs(up) - 1;
    upSign_ = up < 0 ? -1 : 1;
    // The two axes other than up, in X, Y, Z order.
    const int32_t first = upAxis_ == 0 ? 1 : 0;
    const int32_t second = upAxis_ == 2 ? 1 : 2;
    // A magnitude of 1 picks the first axis and any other magnitude the second.
    frontAxis_ = std::abs(front) == 1 ? first : second;
    frontSign_ = front < 0 ? -1 : 1;
    // Coord takes whichever of the two remaining axes front did not take.
    coordAxis_ = frontAxis_ == first ? second : first;
    // The default (2, 2, 0) gives up Y+, front Z+, coord X: coordSign = 1 * 1 * 1 * 1 = +1. With
    // handedness 1 the coord axis would become -X.
    coordSign_ =
        upSign_ * frontSign_ * HandednessFactor(upAxis_, frontAxis_) * (handedness == 0 ? 1 : -1);
}

AxisConvention AxisConvention::FromAxes(int32_t upAxis, int32_t upSign, int32_t frontAxis,
                                        int32_t frontSign, int32_t coordAxis, int32_t coordSign)
{
    AxisConvention convention;
    convention.upAxis_ = upAxis;
    convention.upSign_ = upSign;
    convention.frontAxis_ = frontAxis;
    convention.frontSign_ = frontSign;
    convention.coordAxis_ = coordAxis;
    convention.coordSign_ = coordSign;
    return convention;
}

AxisConvention AxisConvention::FromPredefined(int index)
{
    // Indices 1, 3 and 4 fall to the default like any other.
    switch (index)
    {
    case 0:
    case 2:
        return AxisConvention(3, -2, 0);
    case 5:
    case 6:
        return AxisConvention(2, 2, 1);
    default:
        return AxisConvention(2, 2, 0);
    }
}

bool AxisConvention::Equals(const AxisConvention& other) const
{
    return upAxis_ == other.upAxis_ && upSign_ == other.upSign_ && frontAxis_ == other.frontAxis_ &&
           frontSign_ == other.frontSign_ && coordAxis_ == other.coordAxis_ &&
           coordSign_ == other.coordSign_;
}

int32_t AxisConvention::UpVectorOf(int32_t& sign) const
{
    sign = upSign_;
    return upAxis_ + 1;
}

int32_t AxisConvention::FrontVectorOf(int32_t& sign) const
{
    sign = frontSign_;
    // This inverts the constructor's choice. X can only be the first other axis and Z only the
    // second, while Y is first just when up is X.
    if (frontAxis_ == 0)
        return 1;
    if (frontAxis_ == 2)
        return 2;
    return upAxis_ == 0 ? 1 : 2;
}

int32_t AxisConvention::CoordSystemOf() const
{
    const int32_t product =
        upSign_ * frontSign_ * HandednessFactor(upAxis_, frontAxis_) * coordSign_;
    // The signs cancel as in the constructor and leave only the handedness term, so a product of 1
    // means right-handed.
    return product == 1 ? 0 : 1;
}

bool AxisConvention::IsValid() const
{
    auto inRange = [](int32_t axis) { return axis >= 0 && axis <= 2; };
    auto isSign = [](int32_t sign) { return sign == 1 || sign == -1; };
    return inRange(upAxis_) && inRange(frontAxis_) && inRange(coordAxis_) &&
           upAxis_ != frontAxis_ && upAxis_ != coordAxis_ && frontAxis_ != coordAxis_ &&
           isSign(upSign_) && isSign(frontSign_) && isSign(coordSign_);
}

AffineMatrix AxisConvention::ToMatrix() const
{
    // Values that name no three different axes have no matrix: they map as the default.
    if (!IsValid())
        return AxisConvention().ToMatrix();
    AffineMatrix m;
    for (int i = 0; i < 3; ++i)
        m.Element(i, i) = 0.0;
    // For the default convention the three signed entries land on the diagonal: row 0 picks X, row
    // 1 picks Y and row 2 picks Z.
    m.Element(0, coordAxis_) = coordSign_;
    m.Element(1, upAxis_) = upSign_;
    m.Element(2, frontAxis_) = frontSign_;
    return m;
}

Matrix4d AxisConvention::ConversionMatrixFrom(const AxisConvention& source) const
{
    // The inverted source matrix applies first and takes a source vector to its (c, u, f)
    // components, which this matrix then places.
    return Matrix4d(ToMatrix() * source.ToMatrix().Inverted());
}

} // namespace kit
