// NURBS, NURBS surfaces, patches and subdivisions of 6.x files: forms and types by name, points
// and knots with their data errors, and dimensions taken only as far as the file backs them.
#include "Fbx6ReadFixture.h"

#include "foundation/KitStatus.h"
#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "geometry/FbxSubDiv.h"
#include "objects/ObjectCast.h"
#include "support/Fbx6ArrayValues.h"

#include <string>
#include <vector>

using namespace kit;
using namespace kit_test;

namespace
{

// The exact status text the form test compares against; a known form name must not leave this
// message, and only an unrecognized one may.
constexpr const char* kUnknownForm = "Type of nurb unknown (invalid data)";

// Order 2 in both directions, two by two points: open directions have 4 knots.
template <class Writer> void WriteOpenGrid(Writer& w, const std::string& orderRecord)
{
    // The order record's name is a parameter so one helper serves both "NurbOrder" for a NURBS and
    // "NurbsSurfaceOrder" for a NURBS surface: 2 points plus order 2 gives the 4 knots per
    // direction.
    w.Begin(orderRecord).Int(2).Int(2).End();
    // Both directions are open, so the knot count follows the open rule the tests compare with.
    w.Begin("Form").String("Open").String("Open").End();
    w.Begin("Dimensions").Int(2).Int(2).End();
}

// Copies count values from the raw knot pointer; callers first assert that the stored count is at
// least count, so the copy stays inside the stored array.
std::vector<double> Knots(const double* knots, int32_t count)
{
    return {knots, knots + count};
}

} // namespace

class Fbx6SurfacesTest : public Fbx6ReadTest
{
protected:
    // One "Geometry::S" object of the subtype whose fields fill writes.
    template <class T, class Fill> T* ReadGeometry(const char* subType, Fill fill)
    {
        // Reset so that a message left by an earlier read in the same looping test cannot satisfy
        // or spoil this read's message check.
        status.Reset();
        // EXPECT rather than ASSERT: a failed read is reported with its message, and the null
        // object the caller then asserts on stops the test.
        EXPECT_TRUE(ReadFile(
            [&](auto& w)
            {
                WriteDefinitions(w, {"Geometry"});
                w.Begin("Objects");
                // Subtype goes in as given; the object's name "S" under "Geometry" is what
                // ObjectNamed looks up below.
                BeginObject(w, "Geometry", "S", subType);
                // The fill writes its records inside the open object, before the two Ends close
                // the object and then "Objects".
                fill(w);
                w.End();
                w.End();
            }))
            << status.MessageText();
        // The cast yields null when the object is not a T, which each caller's ASSERT_NE catches.
        return ObjectCast<T>(ObjectNamed("Geometry::S"));
    }
};
FBX6_ENCODINGS(Fbx6SurfacesTest);

TEST_P(Fbx6SurfacesTest, FormNamesGiveDirectionTypes)
{
    // Names match in any case ("periodic", "OPEN"); with no "Form" record both directions are
    // periodic; an unknown name makes only its own direction periodic and raises the message.
    const struct
    {
        std::vector<const char*> form; // empty: no "Form" record
        int32_t u;
        int32_t v;
        bool unknown;
    } cases[] = {
        {{"Open", "Closed"}, kOpenNurbs, kClosedNurbs, false},
        {{"periodic", "OPEN"}, kPeriodicNurbs, kOpenNurbs, false},
        {{}, kPeriodicNurbs, kPeriodicNurbs, false},
        {{"Bogus", "Closed"}, kPeriodicNurbs, kClosedNurbs, true},
    };
    // The NURBS and the NURBS surface must map form names identically, so each case runs on both
    // subtypes.
    for (const char* subType : {"Nurb", "NurbsSurface"})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(subType) + " " + std::to_string(c.form.size()) +
                         (c.unknown ? " unknown" : ""));
            auto* surface = ReadGeometry<FbxGeometry>(
                subType,
                [&](auto& w)
                {
                    // Both order records are written so the same fill serves whichever subtype is
                    // read.
                    w.Begin("NurbOrder").Int(2).Int(2).End();
                    w.Begin("NurbsSurfaceOrder").Int(2).Int(2).End();
                    if (!c.form.empty())
                        w.Begin("Form").String(c.form[0]).String(c.form[1]).End();
                    w.Begin("Dimensions").Int(2).Int(2).End();
                });
            ASSERT_NE(surface, nullptr);
            // -1 stays when neither cast matches, so a wrong class fails both comparisons instead
            // of passing.
            int32_t u = -1, v = -1;
            if (auto* nurbs = ObjectCast<FbxNurbs>(surface))
                u = nurbs->UType(), v = nurbs->VType();
            else if (auto* nurbsSurface = ObjectCast<FbxNurbsSurface>(surface))
                u = nurbsSurface->UType(), v = nurbsSurface->VType();
            EXPECT_EQ(u, c.u);
            EXPECT_EQ(v, c.v);
            // Compared as a boolean so the message is required for the unknown case and forbidden
            // for the others.
            EXPECT_EQ(std::string(status.MessageText()) == kUnknownForm, c.unknown)
                << status.MessageText();
            if (c.unknown)
            {
                // Besides the message, a rejected form name sets the UnknownError code.
                EXPECT_EQ(status.Code(), KitStatus::UnknownError);
            }
        }
}

// A NURBS takes the first knot-count values of a longer vector; a NURBS surface wants exactly
// the knot count and reads no knot otherwise: those knots stay zero.
TEST_P(Fbx6SurfacesTest, ExtraKnotsAreAcceptedOnANurbsOnly)
{
    // Six values where 2 points and order 2 want 4: the NURBS keeps 0, 0, 1, 1 and drops 5 and 6.
    const std::vector<double> knots = {0, 0, 1, 1, 5, 6};
    auto* nurbs = ReadGeometry<FbxNurbs>("Nurb",
                                         [&](auto& w)
                                         {
                                             WriteOpenGrid(w, "NurbOrder");
                                             DoubleRecord(w, "KnotVectorU", knots);
                                         });
    ASSERT_NE(nurbs, nullptr);
    // For the NURBS the surplus is no error at all.
    EXPECT_TRUE(status.IsSuccess()) << status.MessageText();
    ASSERT_EQ(nurbs->StoredUKnotCount(), 4);
    EXPECT_EQ(Knots(nurbs->UKnots(), 4), (std::vector<double>{0, 0, 1, 1}));

    auto* surface = ReadGeometry<FbxNurbsSurface>("NurbsSurface",
                                                  [&](auto& w)
                                                  {
                                                      WriteOpenGrid(w, "NurbsSurfaceOrder");
                                                      DoubleRecord(w, "KnotVectorU", knots);
                                                  });
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(status.MessageText(), "U knot vector definition error (wrong number of data)");
    // The knot array is still sized from order and dimensions (4) even though none of the record
    // was taken.
    ASSERT_EQ(surface->StoredUKnotCount(), 4);
    EXPECT_EQ(Knots(surface->UKnots(), 4), (std::vector<double>(4, 0.0)));
}

TEST_P(Fbx6SurfacesTest, ShortKnotVectorsLeaveZeros)
{
    auto* nurbs = ReadGeometry<FbxNurbs>("Nurb",
                                         [](auto& w)
                                         {
                                             WriteOpenGrid(w, "NurbOrder");
                                             // Two values where four are wanted: none is copied,
                                             // not even the first two, and the message names V.
                                             DoubleRecord(w, "KnotVectorV", {3, 4});
                                         });
    ASSERT_NE(nurbs, nullptr);
    EXPECT_STREQ(status.MessageText(), "V knot vector definition error (wrong number of data)");
    ASSERT_EQ(nurbs->StoredVKnotCount(), 4);
    EXPECT_EQ(Knots(nurbs->VKnots(), 4), (std::vector<double>(4, 0.0)));
}

TEST_P(Fbx6SurfacesTest, TinyWeightsAreStoredAndReported)
{
    const struct
    {
        const char* subType;
        const char* orderRecord;
        const char* message;
    } cases[] = {
        {"Nurb", "NurbOrder", "Weight must be greater than 0 (invalid data)."},
        {"NurbsSurface", "NurbsSurfaceOrder", "Weight must be greater than 0 (invalid data)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.subType);
        auto* surface = ReadGeometry<FbxGeometry>(
            c.subType,
            [&](auto& w)
            {
                WriteOpenGrid(w, c.orderRecord);
                // Four values per point (x, y, z, w); the second point's w is 0.00001, the only
                // tiny weight.
                DoubleRecord(w, "Points", {0, 0, 0, 1, 1, 0, 0, 0.00001, 0, 1, 0, 1, 1, 1, 0, 1});
            });
        ASSERT_NE(surface, nullptr);
        // The two subtypes' messages differ only in the trailing period.
        EXPECT_STREQ(status.MessageText(), c.message);
        ASSERT_EQ(surface->ControlPointCount(), 4);
        // The weight is kept as written despite the message, and the remaining points are read too
        // (fourth point y = 1).
        EXPECT_EQ(surface->ControlPointCopy(1).w, 0.00001);
        EXPECT_EQ(surface->ControlPointCopy(3).y, 1);
    }
}

TEST_P(Fbx6SurfacesTest, PointsOfTheWrongCountAreRefused)
{
    auto* nurbs = ReadGeometry<FbxNurbs>("Nurb",
                                         [](auto& w)
                                         {
                                             WriteOpenGrid(w, "NurbOrder");
                                             // Eight values make two points, but a 2x2 grid needs
                                             // four (16 values): the whole record is refused and
                                             // all four points stay zero.
                                             DoubleRecord(w, "Points", {1, 2, 3, 1, 4, 5, 6, 1});
                                         });
    ASSERT_NE(nurbs, nullptr);
    EXPECT_STREQ(status.MessageText(), "Control point definition error (wrong number of data)");
    ASSERT_EQ(nurbs->ControlPointCount(), 4);
    EXPECT_EQ(nurbs->ControlPointCopy(0).x, 0);
}

// Dimensions a file does not back with values are not allocated: a grid of 10^5 x 10^5 points
// with four points written leaves the surface without points (and without knots).
TEST_P(Fbx6SurfacesTest, DimensionsBeyondTheValuesPresentAllocateNothing)
{
    // The patch takes the same dimension guard as both NURBS kinds.
    for (const char* subType : {"Nurb", "NurbsSurface", "Patch"})
    {
        SCOPED_TRACE(subType);
        auto* surface =
            ReadGeometry<FbxGeometry>(subType,
                                      [](auto& w)
                                      {
                                          w.Begin("NurbOrder").Int(2).Int(2).End();
                                          w.Begin("NurbsSurfaceOrder").Int(2).Int(2).End();
                                          // 10^5 x 10^5 = 10^10 points, while 16 values back only
                                          // four, so nothing is allocated.
                                          w.Begin("Dimensions").Int(100000).Int(100000).End();
                                          DoubleRecord(w, "Points", std::vector<double>(16, 1.0));
                                      });
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->ControlPointCount(), 0);
        // Only the NURBS is checked for knots.
        if (auto* nurbs = ObjectCast<FbxNurbs>(surface))
        {
            EXPECT_EQ(nurbs->StoredUKnotCount(), 0);
        }
    }
    // Order and count whose knot count passes int32: refused too.
    auto* nurbs = ReadGeometry<FbxNurbs>("Nurb",
                                         [](auto& w)
                                         {
                                             // Order 2147483647 plus 2 points gives a knot count
                                             // above int32's maximum, so no knots are stored.
                                             w.Begin("NurbOrder").Int(2147483647).Int(2).End();
                                             w.Begin("Dimensions").Int(2).Int(2).End();
                                         });
    ASSERT_NE(nurbs, nullptr);
    EXPECT_EQ(nurbs->StoredUKnotCount(), 0);
}

TEST_P(Fbx6SurfacesTest, PatchTypesInAnyCase)
{
    const struct
    {
        std::vector<const char*> types;
        int32_t u;
        int32_t v;
    } cases[] = {
        {{"bezier", "BSPLINE"}, 0, 3},
        {{"BezierQuadric", "cardinal"}, 1, 2},
        {{"Hermite", "Bezier"}, FbxPatch::kLinear, 0},
        {{}, FbxPatch::kLinear, FbxPatch::kLinear},
    };
    for (const auto& c : cases)
    {
        auto* patch = ReadGeometry<FbxPatch>(
            "Patch",
            [&](auto& w)
            {
                if (!c.types.empty())
                    w.Begin("PatchType").String(c.types[0]).String(c.types[1]).End();
                w.Begin("Dimensions").Int(2).Int(2).End();
            });
        ASSERT_NE(patch, nullptr);
        EXPECT_EQ(patch->UType(), c.u);
        EXPECT_EQ(patch->VType(), c.v);
    }
}

// Every control point takes three values; those past the record's end are zero, and w is 1.
TEST_P(Fbx6SurfacesTest, ShortPatchPointsReadAsZero)
{
    auto* patch =
        ReadGeometry<FbxPatch>("Patch",
                               [](auto& w)
                               {
                                   w.Begin("PatchType").String("Bezier").String("Bezier").End();
                                   w.Begin("Dimensions").Int(2).Int(2).End();
                                   // 1 and 0 mean U closed, V open.
                                   w.Begin("Closed").Int(1).Int(0).End();
                                   // Five values for four points of three: point 0 is 1, 2, 3,
                                   // point 1 is 4, 5, 0, points 2 and 3 are all zero.
                                   DoubleRecord(w, "Points", {1, 2, 3, 4, 5});
                               });
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->ControlPointCount(), 4);
    EXPECT_TRUE(patch->UClosed());
    EXPECT_FALSE(patch->VClosed());
    const Vec4d second = patch->ControlPointCopy(1);
    EXPECT_EQ(second.x, 4);
    EXPECT_EQ(second.y, 5);
    EXPECT_EQ(second.z, 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(patch->ControlPointCopy(i).w, 1) << i;
    EXPECT_EQ(patch->ControlPointCopy(3).x, 0);
}

// The level count is taken only within the subdivision's bound.
TEST_P(Fbx6SurfacesTest, SubdivisionLevelCountsAreBounded)
{
    const struct
    {
        int32_t levels;
        int32_t kept;
    } cases[] = {{3, 3}, {0, 0}, {-2, 0}, {2147483647, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levels);
        auto* subdivision = ReadGeometry<FbxSubDiv>("Subdiv",
                                                    [&](auto& w)
                                                    {
                                                        w.Begin("LevelCount").Int(c.levels).End();
                                                        w.Begin("CurrentLevel").Int(1).End();
                                                        w.Begin("Smoothness").Int(2).End();
                                                    });
        ASSERT_NE(subdivision, nullptr);
        EXPECT_EQ(subdivision->LevelCount(), c.kept);
        // The current level and smoothness are read whether or not the level count was kept.
        EXPECT_EQ(subdivision->CurrentLevel(), 1);
        EXPECT_EQ(subdivision->Smoothness(), 2);
    }
}
