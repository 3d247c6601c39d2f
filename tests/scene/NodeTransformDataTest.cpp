#include "scene/NodeTransformData.h"
#include "foundation/EulerOrder.h"
#include "scene/EulerOrderMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace
{

void ExpectNear(const Vec4d& actual, const Vec4d& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const AffineMatrix& actual, const AffineMatrix& expected, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.Element(r, c), expected.Element(r, c), tolerance) << r << "," << c;
}

AffineMatrix Scaling(double x, double y, double z)
{
    AffineMatrix m;
    m.ReplaceScaling(Vec4d(x, y, z));
    return m;
}

} // namespace

TEST(TransformLimit, ClampAppliesEnabledBoundsMaximumLast)
{
    TransformLimit limit;
    const Vec4d v(-3, 7, 20, 5);
    limit.WriteActive(true);
    EXPECT_EQ(limit.Clamp(v), v); // only the active bit: unchanged

    limit.WriteMin(Vec4d(10, 0, 0));
    limit.WriteMax(Vec4d(5, 6, 30));
    limit.WriteMinEnabled(true, false, false);
    limit.WriteMaxEnabled(true, true, false);
    const Vec4d clamped = limit.Clamp(v);
    EXPECT_DOUBLE_EQ(clamped.x, 5.0); // minimum 10 above maximum 5: the maximum wins
    EXPECT_DOUBLE_EQ(clamped.y, 6.0);
    EXPECT_DOUBLE_EQ(clamped.z, 20.0);
    EXPECT_DOUBLE_EQ(clamped.w, 5.0);
    EXPECT_TRUE(std::isnan(limit.Clamp(Vec4d(std::nan(""), 0, 0)).x));

    limit.Clear();
    EXPECT_FALSE(limit.IsActive());
    EXPECT_FALSE(limit.AnyMinMaxEnabled());
    EXPECT_EQ(limit.MaxOf(), Vec4d(0, 0, 0));
}

TEST(NodeTransformData, ScalingPivotContributesOnlyWithScaling)
{
    NodeTransformData data;
    data.WriteScalingPivot(Vec4d(1, 0, 0));
    ASSERT_TRUE(data.HasScalingPivot());
    const AffineMatrix identity;
    ExpectNear(data.PivotTerms(identity, Scaling(1, 1, 1)), Vec4d(0, 0, 0));
    ExpectNear(data.PivotTerms(identity, Scaling(2, 2, 2)), Vec4d(-1, 0, 0));

    // The term turns with the rotation: 90 degrees about Z takes -X to -Y.
    AffineMatrix rotation;
    rotation.SetRotationEulerXYZ(Vec4d(0, 0, 90));
    ExpectNear(data.PivotTerms(rotation, Scaling(2, 2, 2)), Vec4d(0, -1, 0));
}

TEST(NodeTransformData, PivotsAndOffsetsCompose)
{
    NodeTransformData data;
    data.WriteRotationPivot(Vec4d(1, 0, 0));
    data.WriteRotationOffset(Vec4d(0, 0, 5));
    data.WriteScalingOffset(Vec4d(0, 2, 0));
    AffineMatrix rotation;
    rotation.SetRotationEulerXYZ(Vec4d(0, 0, 90));
    // Roff + Rp + R * (-Rp + Soff) = (0,0,5) + (1,0,0) + R * (-1,2,0) = (-1, -1, 5)
    ExpectNear(data.PivotTerms(rotation, Scaling(1, 1, 1)), Vec4d(-1, -1, 5));
    const Vec4d t(10, 20, 30);
    ExpectNear(data.TranslationFromPivoted(data.PivotedTranslation(t, rotation, Scaling(1, 1, 1)),
                                           rotation, Scaling(1, 1, 1)),
               t);

    data.WriteRotationPivot(Vec4d(std::nan(""), 0, 0));
    EXPECT_TRUE(data.HasRotationPivot());
    data.WriteRotationPivot(Vec4d(0, 0, 0, 9));
    EXPECT_FALSE(data.HasRotationPivot());
}

TEST(NodeTransformData, InheritTypeOutsideTheTableReadsAsRrSs)
{
    NodeTransformData data;
    for (int32_t type : {-1, 3, 1000})
    {
        data.WriteInheritType(kInheritRrs);
        data.WriteInheritType(type);
        EXPECT_EQ(data.InheritTypeOf(), kInheritRrSs) << type;
    }
    // The compositions therefore always write their output.
    AffineMatrix rotation;
    rotation.SetRotationEulerXYZ(Vec4d(0, 30, 0));
    const AffineMatrix global = data.ComposeGlobal(Vec4d(1, 2, 3), rotation, Scaling(2, 2, 2));
    ExpectNear(global, AffineMatrix(Vec4d(1, 2, 3), Vec4d(0, 30, 0), Vec4d(2, 2, 2)));
}

TEST(NodeTransformData, InheritTypesShapeTheInheritedScaling)
{
    NodeTransformData data;
    AffineMatrix rotation;
    rotation.SetRotationEulerXYZ(Vec4d(0, 0, 45));
    const AffineMatrix parent = Scaling(2, 1, 1);
    const AffineMatrix local = Scaling(3, 3, 3);

    data.WriteInheritType(kInheritRrSs);
    ExpectNear(data.GlobalScaleShear(parent, local, rotation, Vec4d(2, 1, 1)), Scaling(6, 3, 3));

    data.WriteInheritType(kInheritRSrs);
    ExpectNear(data.GlobalScaleShear(parent, local, rotation, Vec4d(2, 1, 1)),
               rotation.Inverted() * parent * rotation * local);

    // Rrs removes the parent's own local scaling from what the child inherits.
    data.WriteInheritType(kInheritRrs);
    ExpectNear(data.GlobalScaleShear(Scaling(2, 2, 2), local, rotation, Vec4d(2, 2, 2)), local);

    // RSrs and Rrs put the translation first, then rotation and scaling.
    const AffineMatrix global = data.ComposeGlobal(Vec4d(1, 2, 3), rotation, local);
    ExpectNear(global, AffineMatrix(Vec4d(1, 2, 3), Vec4d(0, 0, 45), Vec4d(3, 3, 3)));
}

// The shear-free composition gives what the scale and shear products and the parent's inverse
// give, for every inherit type, with and without parent, under plain, mirrored and uniformly
// scaled parents, and for Rrs also when the parent's own scaling has no inverse; a look-at
// child, which keeps only the split's scale, gets the products' under a mirrored parent too. A
// sheared parent has no shear-free frame.
TEST(NodeTransformData, ComposingUnderAShearFreeParentMatchesTheProducts)
{
    const AffineMatrix parents[] = {
        AffineMatrix(Vec4d(1, -2, 3), Vec4d(30, -40, 50), Vec4d(2, 0.5, 3)),
        AffineMatrix(Vec4d(4, 5, 6), Vec4d(-10, 20, 170), Vec4d(2, -1, 3)),
        AffineMatrix(Vec4d(), Vec4d(0, 0, 90), Vec4d(4, 4, 4)),
        AffineMatrix(Vec4d(-3, 0, 1), Vec4d(15, 25, -35), Vec4d(-1, 2, 3)),
    };
    AffineMatrix localRotation;
    localRotation.SetRotationEulerXYZ(Vec4d(-20, 15, 75));
    const AffineMatrix lookAt(Vec4d(), Vec4d(5, -60, 20), Vec4d(1, 1, 1));
    const Vec4d localScaling(1.5, -1, 0.25);
    const Vec4d pivoted(0.5, 7, -3);
    for (int32_t type : {kInheritRrSs, kInheritRSrs, kInheritRrs})
    {
        NodeTransformData data;
        data.WriteInheritType(type);
        for (const AffineMatrix& parent : parents)
            for (const Vec4d& parentLocalScaling : {Vec4d(2, 0.5, 1.5), Vec4d(0, 1, 1)})
            {
                SCOPED_TRACE(testing::Message() << type << " " << parent.Element(3, 0) << " "
                                                << parentLocalScaling.x);
                Vec4d scale;
                ASSERT_TRUE(ShearFreeScale(parent, scale));
                AffineMatrix rotation, scaleShear;
                for (int i = 0; i < 3; ++i)
                {
                    rotation.SetRowVector(i, parent.Row(i) / scale[i]);
                    scaleShear.Element(i, i) = scale[i];
                }
                const AffineMatrix expected = data.ComposeGlobal(
                    parent.TransformPoint(pivoted), rotation * localRotation,
                    data.GlobalScaleShear(scaleShear, Scaling(1.5, -1, 0.25), localRotation,
                                          parentLocalScaling));
                AffineMatrix global, local;
                data.ComposeUnderShearFree(&parent, scale, parentLocalScaling, localRotation,
                                           localScaling, pivoted, global, local);
                ExpectNear(global, expected, 1e-12);
                ExpectNear(local, parent.Inverted() * expected, 1e-12);

                // The products split the parent through Euler angles.
                AffineMatrix eulerRotation;
                eulerRotation.SetRotationEulerXYZ(parent.EulerRotation());
                AffineMatrix eulerScaleShear = eulerRotation.Inverted() * parent;
                eulerScaleShear.SetTRow(Vec4d());
                ExpectNear(data.ComposeGlobal(parent.TransformPoint(pivoted), lookAt,
                                              data.GlobalScaleShear(scaleShear,
                                                                    Scaling(1.5, -1, 0.25),
                                                                    localRotation,
                                                                    parentLocalScaling)),
                           data.ComposeGlobal(parent.TransformPoint(pivoted), lookAt,
                                              data.GlobalScaleShear(eulerScaleShear,
                                                                    Scaling(1.5, -1, 0.25),
                                                                    localRotation,
                                                                    parentLocalScaling)),
                           1e-12);
            }
        AffineMatrix global, local;
        data.ComposeUnderShearFree(nullptr, Vec4d(), Vec4d(2, 0.5, 1.5), localRotation,
                                   localScaling, pivoted, global, local);
        const AffineMatrix expected =
            data.ComposeGlobal(pivoted, localRotation, Scaling(1.5, -1, 0.25));
        ExpectNear(global, expected, 1e-12);
        ExpectNear(local, expected, 1e-12);
    }

    Vec4d scale;
    // A non-uniform scale applied after a rotation shears the axes.
    EXPECT_FALSE(ShearFreeScale(Scaling(2, 1, 1) * AffineMatrix(Vec4d(), Vec4d(0, 0, 30),
                                                                 Vec4d(1, 1, 1)),
                                scale));
    // Gimbal lock and axes inversion takes for singular split through Euler angles.
    EXPECT_FALSE(ShearFreeScale(AffineMatrix(Vec4d(), Vec4d(0, 90, 0), Vec4d(1, 2, 3)), scale));
    EXPECT_FALSE(ShearFreeScale(Scaling(1e-6, 1e-6, 1e-6), scale));
}

// Axes scaled to nothing have no Euler angles: the rotation of the others, completed to a
// proper one, leaves the zeros to the scale and gives the matrix back.
TEST(NodeTransformData, AxesOfZeroLengthSplitByTheOthers)
{
    const double shearedElements[16] = {0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 4, 5, 6, 1};
    const AffineMatrix globals[] = {
        AffineMatrix(Vec4d(1, 2, 3), Vec4d(30, -40, 50), Vec4d(2, 0, 3)),
        AffineMatrix(Vec4d(), Vec4d(10, 20, 30), Vec4d(0, -1, 2)),
        AffineMatrix(Vec4d(), Vec4d(-70, 5, 45), Vec4d(0, 0, 3)),
        AffineMatrix(Vec4d(), Vec4d(0, 0, 90), Vec4d(2, 0, 0)), // the axis along the next one
        AffineMatrix(Vec4d(), Vec4d(), Vec4d(0, 0, 0)),
        AffineMatrix(shearedElements),
    };
    for (const AffineMatrix& global : globals)
    {
        SCOPED_TRACE(&global - globals);
        AffineMatrix rotation;
        ASSERT_TRUE(RotationOfNonZeroAxes(global, rotation));
        ExpectNear(rotation * rotation.Transposed(), AffineMatrix(), 1e-15);
        EXPECT_NEAR(rotation.Determinant3x3(), 1.0, 1e-15);
        AffineMatrix scale = rotation.Inverted() * global;
        for (int i = 0; i < 3; ++i)
            if (global.Row(i).Norm3() == 0.0)
                ExpectNear(scale.Row(i), Vec4d(), 0.0);
        ExpectNear(rotation * scale, global, 1e-13);
    }
    // Unrotated axes keep the identity.
    AffineMatrix rotation;
    ASSERT_TRUE(RotationOfNonZeroAxes(Scaling(0, 2, 0), rotation));
    ExpectNear(rotation, AffineMatrix(), 0.0);
    EXPECT_FALSE(RotationOfNonZeroAxes(Scaling(1e-6, 1e-6, 1e-6), rotation));
}

TEST(NodeTransformData, RotationActiveAppliesOrderAndPrePost)
{
    NodeTransformData data;
    data.WriteRotationOrder(kSphericXYZ); // the record keeps 0 for spheric
    EXPECT_EQ(data.RotationOrder(), 0);
    data.WriteRotationOrder(EulerZYX);
    data.WritePreRotation(Vec4d(90, 0, 0));
    data.WritePostRotation(Vec4d(0, 0, 30));
    const Vec4d euler(10, 20, 30);

    // Without the rotation limits active, a plain XYZ matrix.
    AffineMatrix plain;
    data.RotationMatrixFromEuler(plain, euler, false);
    AffineMatrix xyz;
    xyz.SetRotationEulerXYZ(euler);
    ExpectNear(plain, xyz);

    data.RotationLimits().WriteActive(true);
    AffineMatrix ordered;
    data.RotationMatrixFromEuler(ordered, euler, false);
    AffineMatrix pre, post, r;
    pre.SetRotationEulerXYZ(Vec4d(90, 0, 0));
    post.SetRotationEulerXYZ(Vec4d(0, 0, 30));
    EulerOrderMath::MatrixFromEuler(EulerZYX, r, euler);
    ExpectNear(ordered, pre * r * post.Inverted());
    ExpectNear(data.EulerFromRotationMatrix(ordered, false), euler, 1e-7);

    // Limit-only: order and pre/post shape only the clamping, unless forced.
    data.WriteRotationSpaceForLimitOnly(true);
    AffineMatrix limitOnly;
    data.RotationMatrixFromEuler(limitOnly, euler, false);
    ExpectNear(limitOnly, xyz);
    AffineMatrix forced;
    data.RotationMatrixFromEuler(forced, euler, true);
    ExpectNear(forced, ordered);
}

// The pre- and post-rotation matrices live in a record of their own: copies take them with
// them and keep them apart, and a rotation written back to zero stops applying.
TEST(NodeTransformData, CopiesKeepTheirOwnPreAndPostRotation)
{
    NodeTransformData data;
    data.RotationLimits().WriteActive(true);
    data.WritePreRotation(Vec4d(90, 0, 0));
    data.WritePostRotation(Vec4d(0, 0, 30));
    const Vec4d euler(10, 20, 30);
    AffineMatrix expected;
    data.RotationMatrixFromEuler(expected, euler, false);

    NodeTransformData copy(data);
    NodeTransformData assigned;
    assigned = data;
    data.WritePreRotation(Vec4d(0, 0, 0));
    data.WritePostRotation(Vec4d(0, 0, 0));
    for (const NodeTransformData* kept : {&copy, &assigned})
    {
        AffineMatrix m;
        kept->RotationMatrixFromEuler(m, euler, false);
        ExpectNear(m, expected);
    }

    AffineMatrix cleared, xyz;
    data.RotationMatrixFromEuler(cleared, euler, false);
    xyz.SetRotationEulerXYZ(euler);
    ExpectNear(cleared, xyz);
    EXPECT_FALSE(data.Rotation().HasPreRotation());
    EXPECT_FALSE(data.Rotation().HasPostRotation());

    // Assigning a record without them drops the ones held.
    copy = NodeTransformData();
    copy.RotationLimits().WriteActive(true);
    AffineMatrix plain;
    copy.RotationMatrixFromEuler(plain, euler, false);
    ExpectNear(plain, xyz);
}

TEST(EulerOrderMath, ClampKeepsTheSixEulerOrders)
{
    EXPECT_EQ(EulerOrderMath::Clamp(5), 5);
    EXPECT_EQ(EulerOrderMath::Clamp(6), 0);
    EXPECT_EQ(EulerOrderMath::Clamp(-1), 0);
}

TEST(EulerOrderMath, MatrixEulerMatrixRoundTripForEveryEulerOrder)
{
    const Vec4d triples[] = {{10, 20, 30}, {-45, 60, 80}, {0, 0, 0}, {89, -12, 5}};
    for (int32_t order = 0; order < 6; ++order)
        for (const Vec4d& euler : triples)
        {
            AffineMatrix m;
            EulerOrderMath::MatrixFromEuler(order, m, euler);
            const Vec4d back = EulerOrderMath::EulerFromMatrix(order, m);
            AffineMatrix again;
            EulerOrderMath::MatrixFromEuler(order, again, back);
            ExpectNear(again, m);
            ExpectNear(back, euler, 1e-7);
        }
}

TEST(EulerOrderMath, OrdersTurnAboutTheirAxesInOrder)
{
    // An order turns about its first axis first; the right operand of a product applies first.
    const Vec4d euler(10, 20, 30);
    AffineMatrix x, y, z;
    x.SetRotationEulerXYZ(Vec4d(10, 0, 0));
    y.SetRotationEulerXYZ(Vec4d(0, 20, 0));
    z.SetRotationEulerXYZ(Vec4d(0, 0, 30));
    AffineMatrix m;
    EulerOrderMath::MatrixFromEuler(EulerZYX, m, euler);
    ExpectNear(m, x * y * z);
    EulerOrderMath::MatrixFromEuler(EulerXYZ, m, euler);
    ExpectNear(m, z * y * x);
}

TEST(EulerOrderMath, SphericOrder)
{
    AffineMatrix m;
    EulerOrderMath::MatrixFromEuler(kSphericXYZ, m, Vec4d(0, 0, 0));
    ExpectNear(m, AffineMatrix());

    // A twist about X alone, then a swing alone, read back.
    for (const Vec4d& euler :
         {Vec4d(30, 0, 0), Vec4d(0, 40, 0), Vec4d(0, 0, -25), Vec4d(15, 20, 35)})
    {
        EulerOrderMath::MatrixFromEuler(kSphericXYZ, m, euler);
        ExpectNear(EulerOrderMath::EulerFromMatrix(kSphericXYZ, m), euler, 1e-6);
    }
    AffineMatrix flipped;
    flipped.SetRotationEulerXYZ(Vec4d(0, 180, 0));
    ASSERT_NEAR(flipped.Element(0, 0), -1.0, 1e-12);
    ExpectNear(EulerOrderMath::EulerFromMatrix(kSphericXYZ, flipped), Vec4d(180, 180, 180));
}

TEST(EulerOrderMath, FilterKeepsTriplesContinuous)
{
    Vec4d out;
    EXPECT_FALSE(EulerOrderMath::FilterEuler(EulerXYZ, out, Vec4d(0, 0, 0), Vec4d(0, 0, 0)));
    ExpectNear(out, Vec4d(0, 0, 0));
    EXPECT_FALSE(EulerOrderMath::FilterEuler(kSphericXYZ, out, Vec4d(400, 0, 0), Vec4d()));
    ExpectNear(out, Vec4d(400, 0, 0));

    // Whole turns are taken off towards the previous triple.
    EulerOrderMath::FilterEuler(EulerXYZ, out, Vec4d(350, 10, -5), Vec4d(-5, 5, 0));
    ExpectNear(out, Vec4d(-10, 10, -5));

    // The flipped triple wins when it lies nearer.
    EXPECT_TRUE(EulerOrderMath::FilterEuler(EulerXYZ, out, Vec4d(180, 170, 180), Vec4d(0, 10, 0)));
    ExpectNear(out, Vec4d(0, 10, 0));

    // In gimbal lock the first and third angles share the way back to the previous triple.
    EulerOrderMath::FilterEuler(EulerXYZ, out, Vec4d(40, 90, 0), Vec4d(10, 90, 10));
    ExpectNear(out, Vec4d(30, 90, -10));
    EulerOrderMath::FilterEuler(EulerXYZ, out, Vec4d(40, 270, 0), Vec4d(10, 270, 10));
    ExpectNear(out, Vec4d(20, 270, 20));
}

TEST(EulerOrderMath, AngleHelpers)
{
    EXPECT_DOUBLE_EQ(EulerOrderMath::NearestEquivalentAngle(350, 0), -10);
    EXPECT_DOUBLE_EQ(EulerOrderMath::NearestEquivalentAngle(-350, 0), 10);
    EXPECT_DOUBLE_EQ(EulerOrderMath::NearestEquivalentAngle(10, 720), 730);
    EXPECT_DOUBLE_EQ(EulerOrderMath::NormalizeAngle360(-90), 270);
    EXPECT_DOUBLE_EQ(EulerOrderMath::NormalizeAngle360(720), 0);
}
