/*
 * Checks NURBS, NURBS surface and patch attributes through their setters and getters: class lookup
 * by file type, fresh defaults, knot and span counts per curve type, refusal of declared sizes,
 * knot vector validity and rationality, copies with their connected nodes, and the patch content
 * stream. StoreDimensions sizes the knot arrays from the orders stored before it, so every test
 * stores the orders first. The fixture's two helpers build an open surface and fill a knot array
 * in place.
 */
#include "MemoryCallerStream.h"

#include "geometry/FbxNurbs.h"
#include "geometry/FbxNurbsSurface.h"
#include "geometry/FbxPatch.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

class SurfacesTest : public ObjectManagerTest
{
protected:
    // Returns the surface even if StoreDimensions fails, because EXPECT_TRUE only marks the test
    // failed; callers that write knots therefore assert the knot count themselves.
    FbxNurbsSurface* Surface(int32_t uCount, int32_t uOrder, int32_t vCount, int32_t vOrder)
    {
        FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
        surface->StoreOrders(uOrder, vOrder);
        EXPECT_TRUE(surface->StoreDimensions(uCount, kOpenNurbs, vCount, kOpenNurbs));
        return surface;
    }
    // There is no bounds check here, so the array must already hold values.size() entries.
    static void FillKnots(double* knots, std::initializer_list<double> values)
    {
        for (double value : values)
            *knots++ = value;
    }
};

// A new NURBS has no knot array and a span count of -1 until dimensions are stored. A patch's
// point count is u times v whatever its two types, so 4 by 4 gives 16.
TEST_F(SurfacesTest, ClassesAndFreshState)
{
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Nurb"), FbxNurbs::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "NurbsSurface"), FbxNurbsSurface::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Geometry", "Patch"), FbxPatch::ClassId);
    FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
    EXPECT_EQ(nurbs->AttributeKind(), kNurbsAttribute);
    EXPECT_EQ(nurbs->UType(), kOpenNurbs);
    EXPECT_EQ(nurbs->UKnots(), nullptr);
    EXPECT_EQ(nurbs->SurfaceDisplay(), 4);
    EXPECT_EQ(nurbs->USpanCount(), -1);
    EXPECT_EQ(FbxNurbsSurface::MakeInManager(manager, "s")->AttributeKind(),
              kNurbsSurfaceAttribute);
    FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
    EXPECT_EQ(patch->AttributeKind(), kPatchAttribute);
    EXPECT_EQ(patch->UType(), 4);
    EXPECT_EQ(patch->VType(), 4);
    EXPECT_EQ(patch->SurfaceDisplay(), 4);
    EXPECT_TRUE(patch->StoreDimensions(4, FbxPatch::kBezier, 4, FbxPatch::kBSpline));
    EXPECT_EQ(patch->ControlPointCount(), 16);
}

// With 4 u points of order 4 the table expects 11 knots and 4 spans periodic (4 + 2·4 − 1 knots),
// 9 and 2 closed (4 + 4 + 1 knots), and 8 and 1 open (4 + 4 knots, 4 − 4 + 1 span). Both classes
// count alike.
TEST_F(SurfacesTest, KnotAndSpanCountsByType)
{
    const struct
    {
        int32_t type, knots, spans;
    } cases[] = {{kPeriodicNurbs, 11, 4}, {kClosedNurbs, 9, 2}, {kOpenNurbs, 8, 1}};
    for (const auto& c : cases)
    {
        FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
        nurbs->StoreOrders(4, 2);
        ASSERT_TRUE(nurbs->StoreDimensions(4, c.type, 3, c.type));
        EXPECT_EQ(nurbs->UKnotCount(), c.knots) << c.type;
        EXPECT_EQ(nurbs->USpanCount(), c.spans) << c.type;
        FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
        surface->StoreOrders(4, 2);
        ASSERT_TRUE(surface->StoreDimensions(4, c.type, 3, c.type));
        EXPECT_EQ(surface->UKnotCount(), c.knots) << c.type;
        EXPECT_EQ(surface->USpanCount(), c.spans) << c.type;
    }

    FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
    nurbs->StoreOrders(2, 3);
    ASSERT_TRUE(nurbs->StoreDimensions(3, kOpenNurbs, 5, kOpenNurbs));
    // 3 by 5 points give 15. Every multiplicity starts at 1, and all 8 v knots (5 points + order
    // 3) start at 0.
    EXPECT_EQ(nurbs->ControlPointCount(), 15);
    EXPECT_EQ(std::vector<int32_t>(nurbs->UMultiplicity(), nurbs->UMultiplicity() + 3),
              (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(std::vector<int32_t>(nurbs->VMultiplicity(), nurbs->VMultiplicity() + 5),
              (std::vector<int32_t>(5, 1)));
    EXPECT_EQ(std::vector<double>(nurbs->VKnots(), nurbs->VKnots() + nurbs->VKnotCount()),
              (std::vector<double>(8, 0.0)));

    FbxNurbs* copy = FbxNurbs::MakeInManager(manager, "copy");
    // The knot edit and the flag are set before CopyFrom so that they must show in the copy, and
    // the differing pointers show that the copy owns its own knot array.
    nurbs->UKnots()[4] = 7;
    nurbs->StoreFlipUV(true);
    copy->CopyFrom(*nurbs);
    EXPECT_EQ(copy->ControlPointCount(), 15);
    EXPECT_EQ(copy->UKnots()[4], 7);
    EXPECT_NE(copy->UKnots(), nurbs->UKnots());
    EXPECT_TRUE(copy->FlipUV());
    EXPECT_EQ(copy->VMultiplicity()[4], 1);
}

// Counts and orders come from files: the grid and the knot vectors are checked before anything
// is allocated, and a refused size leaves the surface as it was.
TEST_F(SurfacesTest, DeclaredSizesAreCheckedBeforeAllocating)
{
    // 65536 × 65536 is 2^32, past the int32 range. INT32_MAX periodic u points overflow the knot
    // count. 40000 × 40000 = 1.6e9 points fits an int32 but exceeds the 1000-value limit passed
    // in.
    const struct
    {
        int32_t uCount, uOrder, vCount, vOrder;
        size_t limit;
    } refused[] = {
        {-4, 4, 4, 4, kMaxSurfaceValues},        // negative count
        {4, 4, 0, 4, kMaxSurfaceValues},         // no points
        {4, 0, 4, 4, kMaxSurfaceValues},         // order below 1
        {65536, 2, 65536, 2, kMaxSurfaceValues}, // grid beyond an int32 count
        {INT32_MAX, 2, 1, 2, kMaxSurfaceValues}, // knots beyond an int32 count
        {4, INT32_MAX, 4, 2, kMaxSurfaceValues}, // a huge order
        {40000, 2, 40000, 2, 1000},              // more than the file holds
    };
    for (const auto& r : refused)
    {
        FbxNurbs* nurbs = FbxNurbs::MakeInManager(manager, "nurbs");
        nurbs->StoreOrders(2, 2);
        // A valid 2 by 2 grid comes first so the refusal has existing arrays to keep; the checks
        // after the refused call show its 4 points and u count survive.
        ASSERT_TRUE(nurbs->StoreDimensions(2, kOpenNurbs, 2, kOpenNurbs));
        nurbs->StoreOrders(r.uOrder, r.vOrder);
        EXPECT_FALSE(
            nurbs->StoreDimensions(r.uCount, kPeriodicNurbs, r.vCount, kOpenNurbs, r.limit))
            << r.uCount << " x " << r.vCount;
        EXPECT_EQ(nurbs->ControlPointCount(), 4);
        EXPECT_EQ(nurbs->UCount(), 2);

        // On a fresh surface, a refusal must leave nothing allocated.
        FbxNurbsSurface* surface = FbxNurbsSurface::MakeInManager(manager, "surface");
        surface->StoreOrders(r.uOrder, r.vOrder);
        EXPECT_FALSE(
            surface->StoreDimensions(r.uCount, kPeriodicNurbs, r.vCount, kOpenNurbs, r.limit));
        EXPECT_EQ(surface->UKnots(), nullptr);
        EXPECT_EQ(surface->ControlPointCount(), 0);
    }
    const struct
    {
        int32_t uCount, vCount;
        size_t limit;
    } refusedGrids[] = {{-4, 4, kMaxSurfaceValues},
                        {4, 0, kMaxSurfaceValues},
                        {65536, 65536, kMaxSurfaceValues},
                        {40000, 40000, 1000}};
    // A patch has no orders, so only the grid and the limit can cause a refusal; both types are
    // passed as 0.
    for (const auto& r : refusedGrids)
    {
        FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
        EXPECT_FALSE(patch->StoreDimensions(r.uCount, 0, r.vCount, 0, r.limit));
        EXPECT_EQ(patch->ControlPointCount(), 0);
        EXPECT_EQ(patch->UCount(), 0);
    }
}

// A knot vector passes when it never descends and no value repeats more times than the order, so
// five zeros with order 4 fail.
TEST_F(SurfacesTest, KnotVectorsValidity)
{
    const struct
    {
        int32_t uCount;
        std::initializer_list<double> knots;
        bool valid;
    } cases[] = {
        {4, {0, 0, 0, 0, 1, 1, 1, 1}, true},
        {5, {0, 0, 0, 0, 0, 1, 1, 1, 1}, false}, // 0 five times with order 4
        {4, {0, 1, 0.5, 1, 1, 1, 1, 1}, false},  // descending
        {5, {0, 0, 0, 0, 0.5 + 1e-7, 1, 1, 1, 1}, true},
    };
    for (const auto& c : cases)
    {
        FbxNurbsSurface* surface = Surface(c.uCount, 4, 2, 2);
        ASSERT_EQ(surface->UKnotCount(), int32_t(c.knots.size()));
        FillKnots(surface->UKnots(), c.knots);
        FillKnots(surface->VKnots(), {0, 0, 1, 1});
        EXPECT_EQ(surface->KnotVectorsValid(), c.valid) << c.uCount;
    }
    FbxNurbsSurface* surface = Surface(2, 2, 2, 2);
    // Four equal weights of 1 + 1e-7 leave the surface non-rational, while changing one weight to
    // 0.5 makes it rational.
    for (int32_t i = 0; i < 4; ++i)
        surface->StoreControlPoint(Vec4d(i, 0, 0, 1 + 1e-7), i);
    EXPECT_FALSE(surface->IsRational());
    surface->StoreControlPoint(Vec4d(0, 0, 0, 0.5), 2);
    EXPECT_TRUE(surface->IsRational());
}

TEST_F(SurfacesTest, SurfaceCopyClonesTheCurveNodes)
{
    FbxNurbsSurface* source = Surface(2, 2, 2, 2);
    source->StoreFlipNormals(true);
    FbxNode* first = FbxNode::MakeInManager(manager, "first");
    FbxNode* second = FbxNode::MakeInManager(manager, "second");
    // Connecting the same node twice returns true but adds it only once, and null is refused, so
    // three accepted calls leave two nodes.
    EXPECT_TRUE(source->ConnectNode(first));
    EXPECT_TRUE(source->ConnectNode(first));
    EXPECT_TRUE(source->ConnectNode(second));
    EXPECT_FALSE(source->ConnectNode(nullptr));
    EXPECT_EQ(source->ConnectedNodeCount(), 2);

    FbxNurbsSurface* target = Surface(3, 2, 3, 2);
    for (const char* name : {"a", "b", "c"})
        target->ConnectNode(FbxNode::MakeInManager(manager, name));
    // The copy drops the target's three nodes and connects clones of the source's, which are new
    // objects with the same names in the same order. It also takes the grid, the knots and the
    // flip flag.
    target->CopyFrom(*source);
    ASSERT_EQ(target->ConnectedNodeCount(), 2);
    EXPECT_NE(target->ConnectedNodeAt(0), first);
    EXPECT_STREQ(target->ConnectedNodeAt(0)->ReadName(), "first");
    EXPECT_STREQ(target->ConnectedNodeAt(1)->ReadName(), "second");
    EXPECT_EQ(target->ConnectedNodeAt(2), nullptr);
    EXPECT_EQ(target->ControlPointCount(), 4);
    EXPECT_EQ(target->UKnotCount(), 4);
    EXPECT_TRUE(target->FlipNormalsFlag());

    // The remaining node shifts down to index 0.
    source->DisconnectNode(first);
    EXPECT_EQ(source->ConnectedNodeAt(0), second);
}

TEST_F(SurfacesTest, PatchCopyAndContentStream)
{
    FbxPatch* patch = FbxPatch::MakeInManager(manager, "patch");
    // A 2 by 3 grid gives 6 control points, so index 5 is the last one.
    ASSERT_TRUE(patch->StoreDimensions(2, FbxPatch::kCardinal, 3, FbxPatch::kBezier));
    patch->StoreSteps(5, 6);
    patch->StoreClosedFlags(true, false);
    patch->StoreUCapFlags(false, true);
    patch->StoreVCapFlags(true, false);
    patch->StoreSurfaceDisplay(2);
    patch->StoreControlPoint(Vec4d(1, 2, 3, 1), 5);

    FbxPatch* copy = FbxPatch::MakeInManager(manager, "copy");
    copy->CopyFrom(*patch);
    kit_test::MemoryCallerStream stream;
    ASSERT_TRUE(patch->WriteContent(stream));
    FbxPatch* read = FbxPatch::MakeInManager(manager, "read");
    ASSERT_TRUE(read->ReadContent(stream));
    for (const FbxPatch* p : {copy, read})
    {
        EXPECT_EQ(p->UType(), FbxPatch::kCardinal);
        EXPECT_EQ(p->VCount(), 3);
        EXPECT_EQ(p->VStep(), 6);
        EXPECT_TRUE(p->UClosed());
        EXPECT_FALSE(p->VClosed());
        EXPECT_TRUE(p->UCappedTop());
        EXPECT_TRUE(p->VCappedBottom());
        EXPECT_EQ(p->SurfaceDisplay(), 2);
        ASSERT_EQ(p->ControlPointCount(), 6);
        EXPECT_EQ(p->ControlPointCopy(5).y, 2);
    }

    // Short streams fail at every field.
    for (size_t size = 0; size < 6 * 4 + 6 + 4; ++size)
    {
        kit_test::MemoryCallerStream shortStream;
        // Every prefix shorter than 34 bytes (6 * 4 + 6 + 4) must make ReadContent fail, each time
        // into a new patch.
        shortStream.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + size);
        EXPECT_FALSE(FbxPatch::MakeInManager(manager, "short")->ReadContent(shortStream)) << size;
        // The same stream is then emptied and capped at that size, so writing the whole patch must
        // fail at the cap.
        shortStream.writeLimit = size;
        shortStream.bytes.clear();
        EXPECT_FALSE(patch->WriteContent(shortStream)) << size;
    }
}
