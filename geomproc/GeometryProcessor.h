// Turns the geometry of a scene into triangle meshes in place: every mesh with polygons of
// four or more corners gets a triangle mesh with the same control points, layers and deformers,
// and every NURBS, NURBS surface and patch the triangle grid SurfaceConverter samples from it;
// the new mesh takes the old attribute's place on its nodes, with its blend-shape animation
// carried across. The converter runs TriangulateScene (replace, not legacy) once, before it
// walks the scene.
//
// Every new object is made in the processor's manager. Nothing is reported: a conversion that
// fails leaves its attribute on its nodes as read, and TriangulateScene returns false. The
// processor keeps a polygon cutter and scratch arrays from polygon to polygon and mesh to
// mesh; it is for one thread. TriangulateScene cuts the polygons of distinct meshes on worker
// threads of its own (MeshCutPipeline), which also make the arrays of the triangle meshes
// (PreparedTriangleMesh), while everything that changes the scene stays on the calling thread,
// in mesh order: the scene it leaves is the one-thread pass's.
//
// The mesh triangulation (MeshTriangulation.cpp) cuts every polygon of four or more corners in
// the coordinate plane facing its normal with the polygon triangulator, or, where its triangles
// would not cover the polygon, by ear clipping or in a fixed zig-zag (PolygonCutter); the layer
// values then go from each polygon to its triangles
// (LayerRemapping.cpp), edge smoothing having become smoothing groups (SmoothingGroups.cpp).
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"
#include "geomproc/DescribedArray.h"
#include "geomproc/PolygonCutter.h"

#include <cstdint>

namespace kit
{

class FbxGeometry;
class FbxMesh;
class FbxNode;
class FbxNodeAttribute;
class FbxObjectManager;
class FbxScene;
class LayerDataArray;
class LayerElement;
class LayerElementBuffer;
struct PreparedTriangleMesh;

// Where the triangles of a triangulated mesh come from, for carrying layer values over.
struct TriangleOrigins
{
    // Per source polygon its first triangle, and a last entry: the triangle count.
    KitArray<int32_t> firstTriangle;
    // Per new corner (three per triangle): its control point, and the source corner whose
    // values it takes, -1 for none.
    KitArray<int32_t> controlPoints;
    KitArray<int32_t> sourceCorners;

    int32_t TriangleCount() const { return firstTriangle.IsEmpty() ? 0 : firstTriangle.Last(); }
};

class GeometryProcessor
{
public:
    explicit GeometryProcessor(FbxObjectManager* manager) : manager_(manager) {}
    GeometryProcessor(const GeometryProcessor&) = delete;
    GeometryProcessor& operator=(const GeometryProcessor&) = delete;

    // Converts every node attribute of the scene. With replace, a converted attribute leaves
    // its nodes and is destroyed; without, its nodes keep it beside the new default attribute.
    // Legacy picks the zig-zag mesh triangulation. True when every conversion succeeded;
    // false for a null scene.
    bool TriangulateScene(FbxScene* scene, bool replace, bool legacy);
    // The worker threads of TriangulateScene's cuts: 0, the default, for as many as the
    // process's cores (UsableCores) and the meshes allow when the scene has enough polygons to
    // cut, 1 for the pass on the calling thread alone; more for that many whatever the work
    // (tests).
    void SetCutWorkers(int32_t workers) { cutWorkers_ = workers; }
    // The attribute's triangle replacement, put on its nodes; the attribute itself when it
    // needs none (a mesh of triangles, a camera ...); null on failure and for null.
    FbxNodeAttribute* TriangulateAttribute(FbxNodeAttribute* attribute, bool replace, bool legacy);
    // The node's default attribute, when it is a NURBS surface, is replaced by the NURBS of
    // the same surface (SurfaceConverter::NurbsSurfaceToNurbs); the surface is destroyed when
    // no other node uses it. False, nothing changed, for any other attribute or when the
    // surface cannot be converted.
    bool ConvertNodeNurbsSurface(FbxNode* node);
    // The curves of the old geometry's blend-shape channels ("DeformPercent") in every layer
    // of the scene's stacks are copied to the new geometry's channels at the same positions; a
    // channel without a curve passes on its value.
    void CopyShapeAnimation(FbxScene* scene, FbxGeometry* oldGeometry, FbxGeometry* newGeometry);
    // Destroys the geometry's blend shapes with their channels and their channels' curve
    // nodes; with dropCurves also the curves that are then linked to nothing else.
    void DropBlendShapes(FbxGeometry* geometry, bool dropCurves);

    // --- Mesh triangulation (for a mesh with control points) ---
    // A new triangle mesh; never null. A polygon of fewer than three corners or with a corner
    // of -1 gives no triangle, and so does one whose corners lie on a line or one with a
    // coordinate that is not finite; every other polygon's triangles cover it (PolygonCutter).
    // Corners outside the control points become -1 in the triangles of a cut polygon.
    FbxMesh* MeshToTriangles(FbxMesh* source);
    // The same with the zig-zag for every polygon, and the source's edges renumbered rather
    // than rebuilt.
    FbxMesh* MeshToTrianglesLegacy(FbxMesh* source);
    // Makes the first direct material element (over the layers) index-to-direct, entry i
    // naming value i, and returns it; null when there is none. RestoreDirectMaterials undoes it.
    static LayerElement* IndexDirectMaterials(FbxMesh* mesh);
    static void RestoreDirectMaterials(LayerElement* element);

    // --- Layer remapping (LayerRemapping.cpp) ---
    // Fills the elements by polygon vertex and by polygon of every layer of the new mesh (a
    // copy of the source) from the source's: normals, binormals, tangents, materials, polygon
    // groups, vertex colours, smoothing, and each texture channel's texture and UV elements.
    // Values prepared for an element (by PrepareRemappedValues) are moved in, not remade.
    static void RemapLayerElements(FbxMesh* mesh, const FbxMesh* source,
                                   const TriangleOrigins& origins,
                                   const PreparedTriangleMesh* prepared = nullptr);
    // Lists every plain, unlocked array of the source that RemapLayerElements remaps, with a
    // seed for its values sized for that many new corners, unwritten (see SeedTriangleMesh)...
    static void SeedRemappedValues(const FbxMesh& source, int32_t corners,
                                   PreparedTriangleMesh& prepared);
    // ...and writes there the values RemapLayerElements would write into the copy's array,
    // made apart from the copy; reads the source alone. An entry it cannot fill loses its
    // buffer.
    static void PrepareRemappedValues(const FbxMesh& source, const TriangleOrigins& origins,
                                      PreparedTriangleMesh& prepared);
    // One element, its array sized to the new corners (by polygon vertex) or triangles (by
    // polygon): each new corner takes its source corner's value, each triangle its polygon's,
    // and values outside the source array read as zero. The destination's modes choose the
    // arrays on both sides (the index array unless direct); other mappings are left alone.
    static void RemapElement(LayerElement* destination, const LayerElement* source,
                             const TriangleOrigins& origins);
    // The same for an element by polygon from count int values, one per source polygon.
    static void RemapPolygonValues(LayerElement* destination, const int32_t* values, int32_t count,
                                   const TriangleOrigins& origins);

    // --- Smoothing groups (SmoothingGroups.cpp) ---
    // The smoothing element of the layerOrdinal-th layer having one, when it maps by edge and
    // is direct, becomes one mask of smoothing groups per polygon: polygons smooth across an
    // edge share a bit. False, nothing changed, without such an element or when 32 groups do
    // not suffice.
    bool DeriveSmoothingGroups(FbxMesh* mesh, int32_t layerOrdinal);

private:
    // A source array whose values remapping writes anew, moved aside while the source is
    // copied so that the copy does not duplicate them, and where they wait meanwhile.
    struct SetAsideArray
    {
        LayerDataArray* array;
        LayerElementBuffer* values;
    };
    // Moves aside the values of every plain, unlocked array that RemapLayerElements fills
    // (LayerRemapping.cpp); RestoreSetAside moves them back.
    static void SetAsideRemappedValues(const FbxMesh& source, KitArray<SetAsideArray>& arrays);
    static void RestoreSetAside(KitArray<SetAsideArray>& arrays);

    // The conversion of one attribute; complete is cleared when a mesh had polygons of fewer
    // than three corners or with a corner of -1, which give no triangle.
    // A mesh whose polygons are already cut (by CutPolygons into cut) is built from the cut.
    // Its arrays made ahead with the cut (ready), they are moved into the new mesh.
    FbxNodeAttribute* Convert(FbxNodeAttribute* attribute, bool replace, bool legacy,
                              bool& complete, const TriangleOrigins* cut = nullptr,
                              PreparedTriangleMesh* prepared = nullptr);
    // The mesh Convert cuts for the attribute; null when it cuts none.
    static FbxMesh* MeshToCut(FbxNodeAttribute* attribute);
    // The worker threads for cutting that many meshes of that many polygons in all; 1 or
    // less for none.
    int32_t CutWorkers(int32_t meshes, int64_t polygons) const;
    // MeshToTriangles or its legacy variant; complete as for Convert.
    FbxMesh* Triangulate(FbxMesh* source, bool legacy, bool& complete);
    // The triangle mesh of a source whose polygons CutPolygons has cut into the origins. The
    // object, its properties and links are made here; its arrays are moved in from prepared
    // when that is ready, else built here.
    FbxMesh* MakeTriangleMesh(FbxMesh* source, bool legacy, const TriangleOrigins& origins,
                              PreparedTriangleMesh* prepared = nullptr);
    // Gives the cut's and the prepared arrays blocks of their own, sized for the usual cut (n - 2
    // triangles a polygon), on the thread that will free the source, shortly before a worker
    // takes the mesh: the arrays then draw on the heap of that thread, where the replaced
    // meshes' memory returns, and the worker, finding them sized, takes no lock of that heap.
    static void SeedTriangleMesh(const FbxMesh& source, TriangleOrigins& origins,
                                 PreparedTriangleMesh& prepared);
    // Makes the arrays of the source's triangle mesh (not legacy) from its cut, taking the new
    // corners from the origins, on any thread: reads the source alone, writes only prepared.
    // Leaves prepared not ready for a source whose arrays depend on more than that.
    static void PrepareTriangleMesh(const FbxMesh& source, TriangleOrigins& origins,
                                    PreparedTriangleMesh& prepared);
    // Cuts every polygon of the source; complete as above.
    void CutPolygons(const FbxMesh& source, bool legacy, TriangleOrigins& origins, bool& complete);
    // Local corner triples of one polygon of n >= 4 corners, cut in its plane, into
    // localTriangles_; the corners' control points are in cornerPoints_.
    void CutInPlane(const FbxMesh& source, int32_t n);

    FbxObjectManager* manager_;
    int32_t cutWorkers_ = 0;
    PolygonCutter cutter_;
    // Scratch of one polygon.
    DescribedArrayOf<int32_t> cornerPoints_;
    DescribedArrayOf<Vec4d> cornerPositions_;
    DescribedArrayOf<Vec2d> planePoints_;
    DescribedArrayOf<int32_t> localTriangles_;
};

} // namespace kit
