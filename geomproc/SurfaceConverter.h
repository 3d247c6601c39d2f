// Turns parametric surfaces into triangle meshes. A patch or a NURBS is sampled on a regular
// grid by a SurfaceEvaluator: every sample becomes a control point of the new mesh with its
// normal (layer 0, by control point), every grid cell two triangles with texture coordinates
// of their own; the surface's blend shapes are sampled on the same grid and its first skin's
// clusters are carried from control points to samples by the control points' influences on
// each sample. A NURBS surface first becomes an FbxNurbs, which then takes the NURBS road.
//
// Everything is made in the converter's manager. A malformed surface (what SurfaceEvaluator
// refuses, control points that do not make the u count x v count grid, or a target shape of
// another size) gives null and leaves nothing new behind; the surface itself is not changed.
#pragma once

#include "foundation/KitArray.h"

#include <cstdint>

namespace kit
{

class FbxCluster;
class FbxGeometry;
class FbxGeometryBase;
class FbxMesh;
class FbxNurbs;
class FbxNurbsSurface;
class FbxObjectManager;
class FbxPatch;
class FbxShape;
class SurfaceEvaluator;
class WeightedIndexMapping;

class SurfaceConverter
{
public:
    explicit SurfaceConverter(FbxObjectManager* manager) : manager_(manager) {}

    // A new triangle mesh, or null (also for null).
    FbxMesh* PatchToMesh(FbxPatch* patch);
    FbxMesh* NurbsToMesh(FbxNurbs* nurbs);
    // An FbxNurbs named like the surface with every weight 1, u and v exchanged unless the
    // surface's "FlipNormals" is set (the exchange turns the sampled surface to face the other
    // way); null for null or a malformed surface. It is connected to nothing.
    FbxNurbs* NurbsSurfaceToNurbs(FbxNurbsSurface* surface);

    // --- The steps ---
    // The surface's orders, dimensions (types 0 and 1 kept, any other open), control points,
    // knots, steps and flags, clones of its deformers, its layers and pivot. False when the
    // dimensions or the points do not fit.
    bool FillNurbsFromSurface(FbxNurbs& nurbs, const FbxNurbsSurface& surface);
    // Exchanges u and v: orders, counts, types, steps and knots, the control points transposed,
    // the first skin's control-point indices and every target shape renumbered to match.
    bool SwapSurfaceDirections(FbxNurbs& nurbs);
    // The shape's points, vCount rows of uCount, become uCount rows of vCount: point (row a,
    // column b) of the result is point (row b, column a) of the grid. Shapes of another size
    // stay as they are.
    static void TransposeShapePoints(FbxShape& shape, int32_t uCount, int32_t vCount);
    // Every control point's w becomes 1; SetNormalUnitW does the same for the values of the
    // first normal element.
    static void SetUnitW(FbxGeometryBase& geometry);
    static void SetNormalUnitW(FbxGeometryBase& geometry);
    // Two triangles per cell of the nu x nv sample grid (cells joining the last column or row
    // to the first in a closed direction), each cell with four texture coordinates appended to
    // the first diffuse UV element (u from 0 to 1 along the columns, v along the rows).
    bool BuildGridTriangles(FbxMesh& mesh, SurfaceEvaluator& evaluator, int32_t nu, int32_t nv);
    // Every target shape of the surface's blend shapes sampled on the grid, into blend shapes
    // and channels of the mesh at the same positions, with the same full weights.
    bool ConvertSurfaceShapes(const FbxGeometry& surface, FbxMesh& mesh,
                              SurfaceEvaluator& evaluator, int32_t uCount, int32_t vCount);
    // The mesh's skins are destroyed; a clone of the surface's first skin, its clusters rebuilt
    // on the evaluator's samples, takes their place.
    void ConvertSurfaceSkin(const FbxGeometry& surface, FbxMesh& mesh,
                            SurfaceEvaluator& evaluator);
    // New clusters, in order, with the old ones' links, user data, matrices and link mode
    // (normalise becoming total one) and weights per sample. In normalise mode each control
    // point's cluster weights are normalised first.
    void RebuildClusters(const KitArray<FbxCluster*>& clusters, int32_t controlPointCount,
                         KitArray<FbxCluster*>& newClusters, SurfaceEvaluator& evaluator);
    // Each new cluster's weight on each sample: over the sample's control points, the sum of
    // |cluster weight x influence|, the influences scaled to absolute values summing to 1 per
    // sample. Samples with a sum other than 0 are appended in sample order. The cluster
    // mapping has a source row per cluster and a destination row per control point.
    static void ClusterWeightsOnSamples(const WeightedIndexMapping& clusters,
                                        SurfaceEvaluator& evaluator,
                                        const KitArray<FbxCluster*>& newClusters);

private:
    // Samples the evaluator's surface into the geometry: its control points and layer 0's
    // normals become the samples, w 1.
    static bool SampleInto(FbxGeometryBase& geometry, SurfaceEvaluator& evaluator,
                           int32_t sampleCount);
    // The steps a patch and a NURBS share, once the evaluator holds the surface.
    FbxMesh* TessellateSurface(FbxGeometry& surface, SurfaceEvaluator& evaluator, int32_t uCount,
                               int32_t vCount);
    bool FillMesh(FbxGeometry& surface, FbxMesh& mesh, SurfaceEvaluator& evaluator,
                  int32_t uCount, int32_t vCount);

    FbxObjectManager* manager_;
};

} // namespace kit
