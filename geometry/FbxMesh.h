// The polygon mesh: polygons over a corner array (each corner holds a control-point index,
// polygon after polygon; a corner's global index is its position there), an edge array (per
// edge, the global index of a corner where it starts; the edge runs to the next corner of that
// polygon, the last corner being followed by the first), the subdivision settings files carry,
// and on-demand look-ups for edge queries. The readers and the converter reach normals, UVs and
// materials per corner through the corner look-ups below.
//
// Building: a reader hands the whole "PolygonVertexIndex" array to AppendPolygonVertexIndices
// (one pass; the polygons and corners are sized once), and the "Edges" array to AssignEdges.
// By hand: StartPolygon, AppendPolygonCorner per corner, FinishPolygon; ReservePolygons first
// when the counts are known. Corners are stored as given: control-point indices come from
// files, so everything that indexes a per-control-point array treats an index outside
// [0, ControlPointCount) as unmapped, and a polygon side with such an end is no edge.
//
// Per-corner values computed here (normals, tangents, binormals) are always stored by polygon
// vertex, whatever the counts. Look-ups are mutable state: one thread at a time.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/Vec2d.h"
#include "foundation/Vec4d.h"
#include "geometry/FbxGeometry.h"
#include "geometry/MeshEdgeLookup.h"

#include <cstddef>
#include <cstdint>

namespace kit
{

struct PolygonRecord
{
    int32_t start; // global index of the first corner
    int32_t size;  // number of corners
    int32_t group; // free polygon group number, -1 for none
};

// A sum of normals and how many were added.
struct NormalAccumulator
{
    Vec4d sum;
    int32_t count;
};

// A compressed list of lists: list i holds items[offsets[i]] .. items[offsets[i + 1] - 1].
struct CompressedIndexLists
{
    KitArray<int32_t> items;
    KitArray<int32_t> offsets;
};

class FbxMesh : public ObjectClass<FbxMesh, FbxGeometry>
{
public:
    // Only for allocators.
    FbxMesh(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

    // The object itself when it is a mesh, else null.
    static FbxMesh* AsMesh(FbxObject* object);
    static const FbxMesh* AsMesh(const FbxObject* object);

    NodeAttributeKind AttributeKind() const override { return kMeshAttribute; }

    // --- Building ---
    // Appends a polygon record {corner count, 0, group} and makes layer 0 when missing. With a
    // by-polygon indexed material element in layer 0 (one is made, without mapping, for the
    // first polygon when the index is not -1), its indices become one per polygon, the new
    // one taking the material index; the legacy flag does the same for the diffuse channel's
    // texture element with the texture index.
    void StartPolygon(int32_t material, int32_t texture, int32_t group, bool legacyTexture);
    // The same with one texture index per channel: textures[kind] for kinds 14 to 30 (the
    // array holds at least 31 entries).
    void StartPolygonWithTextures(int32_t material, const int32_t* textures);
    // Appends a corner to the last polygon (there must be one). A UV index other than -1 goes
    // to layer 0's diffuse UV element (made when missing) when that is by polygon vertex with
    // IndexToDirect.
    void AppendPolygonCorner(int32_t controlPoint, int32_t uvIndex);
    // Nothing to do: a polygon is complete once its corners are in.
    void FinishPolygon() {}
    // Room for that many more polygons and corners, so that building by hand grows nothing.
    bool ReservePolygons(int32_t polygonCount, int32_t cornerCount);
    // Appends the polygons of a "PolygonVertexIndex" array: v >= 0 is a corner; a negative v
    // is the corner ~v (that is -v - 1) and ends its polygon; corners after the last negative
    // value make a last, open polygon. Equal to StartPolygon (-1, -1, -1, true) and
    // AppendPolygonCorner (c, -1) per corner; false, changing nothing, when the counts would
    // pass INT32_MAX or memory runs out.
    bool AppendPolygonVertexIndices(const int32_t* values, size_t count);
    // Appends count polygons of size corners each, as StartPolygon (-1, -1, -1, true) would,
    // and returns their count x size corners for the caller to fill with control points (the
    // pointer lasts until the next change of the polygons); null, changing nothing, when the
    // counts would pass INT32_MAX or memory runs out.
    int32_t* AppendUniformPolygons(int32_t count, int32_t size);

    // --- Polygons and corners ---
    int32_t PolygonCount() const override { return polygons_.Count(); }
    // -1 outside the polygons.
    int32_t PolygonSizeAt(int32_t polygon) const override;
    int32_t CornerCount() const { return corners_.Count(); }
    // The control point of a corner of a polygon; -1 when either is out of range.
    int32_t PolygonVertexAt(int32_t polygon, int32_t corner) const;
    int32_t PolygonFirstCorner(int32_t polygon) const;
    int32_t GroupOfPolygon(int32_t polygon) const;
    // Polygon i takes groups[i] (one value per polygon), or every polygon the fill value when
    // groups is null.
    void AssignPolygonGroups(const int32_t* groups, int32_t fill);
    // The polygon holding the global corner; -1 when none does.
    int32_t PolygonOfCorner(int32_t corner) const;
    // The corner array (null when empty) and the polygon records.
    int32_t* CornerControlPoints() { return corners_.Items(); }
    const int32_t* CornerControlPoints() const { return corners_.Items(); }
    const PolygonRecord* PolygonArray() const { return polygons_.Items(); }
    bool AllTriangles() const;
    // Same control-point count, polygon sizes and corner control points.
    bool SameTopologyAs(const FbxMesh* other) const;

    // --- Corner look-ups (element of this mesh; see the .cpp for the rule) ---
    // The value index of the corner by the element's mapping and reference; -1 (true) for an
    // unmapped corner. False for bad indices, a mapping other than by control point, polygon
    // vertex or polygon, or an index outside the index array.
    bool CornerValueIndex(const LayerElement* element, int32_t polygon, int32_t corner,
                          int32_t& index) const;
    // The corner's value when the value index lies in the direct array (true); an unmapped
    // corner gives true only with allowUnmapped, leaving the value alone; else false.
    bool CornerUV(const LayerElement* element, int32_t polygon, int32_t corner, Vec2d& uv,
                  bool allowUnmapped) const;
    bool CornerNormal(const LayerElement* element, int32_t polygon, int32_t corner, Vec4d& value,
                      bool allowUnmapped) const;
    // By the first normal element over the layers; unmapped counts as failure.
    bool CornerNormalOfLayer0(int32_t polygon, int32_t corner, Vec4d& normal) const;
    // Every corner's normal at its global index; false (and the array emptied) at the first
    // corner without one.
    bool AllCornerNormals(KitArray<Vec4d>& normals) const;
    // The UV set of that name; unmapped is true with the flag set.
    bool CornerUVByName(int32_t polygon, int32_t corner, const char* uvSetName, Vec2d& uv,
                        bool& unmapped) const;
    // Every corner's UV; unmapped corners get (0, 0) and are listed when a list is given.
    bool AllCornerUVsByName(const char* uvSetName, KitArray<Vec2d>& uvs,
                            KitArray<int32_t>* unmappedCorners) const;

    // --- UV, material and texture set-up in layer 0 (channel kinds 14 to 30) ---
    // The channel's UV element (made when missing) gets n zero values.
    void PrepareUVs(int32_t n, int32_t channelKind);
    // Mode 1: by control point, direct; 2: by polygon vertex, IndexToDirect; 5: all same,
    // direct; others: no mapping, direct. The arrays are emptied.
    void PrepareUVMapping(int32_t mode, int32_t channelKind);
    // Appends to the channel's UV element; nothing when there is none.
    void AppendUV(const Vec2d& uv, int32_t channelKind);
    int32_t UVCount(int32_t channelKind) const;
    // For a by-polygon-vertex IndexToDirect UV element: the corner's UV index, -1 otherwise.
    int32_t CornerUVIndex(int32_t polygon, int32_t corner, int32_t channelKind) const;
    void StoreCornerUVIndex(int32_t polygon, int32_t corner, int32_t uvIndex, int32_t channelKind);
    // The material element becomes IndexToDirect with zero indices: mode 1 one per control
    // point (none without control points), 3 one per polygon, others one for all.
    void PrepareMaterialIndices(int32_t mode);
    // The same on the channel's texture element (modes 3 and others).
    void PrepareTextureIndices(int32_t mode, int32_t channelKind);
    void PrepareIndicesOf(LayerElement* element, int32_t mode);
    bool LayerTextureUVs(LayerDataArray*& uvs, int32_t channelKind) const;
    // The index array of an indexed material (texture) element of layer 0.
    bool LayerMaterialIndices(LayerDataArray*& indices) const;
    bool LayerTextureIndices(LayerDataArray*& indices, int32_t channelKind) const;
    // The channel kinds with a UV element in the layer (which must exist).
    void LayerUVSetChannels(KitArray<int32_t>& channels, int32_t layer) const;
    int32_t LayersWithUVCount() const;

    // --- Deletion ---
    // Removes the polygon with its corners and its entries in every layer; edges it alone
    // used go, edges shared with other polygons move there. The index, or -1.
    int32_t DeletePolygon(int32_t polygon);
    // The same for an ascending list of distinct polygons, in one pass (as if deleted one by
    // one from the last); the number deleted, or -1 for a bad list (nothing changes).
    int32_t DeletePolygons(const int32_t* polygons, int32_t count);
    // An ascending list of distinct edges, with layer 0's per-edge entries; the number
    // removed, or -1 (nothing changes) for a bad list or a mesh without layer 0.
    int32_t DeleteEdges(const int32_t* edges, int32_t count);
    // Frees polygons, corners, edges, look-ups and control points, deletes every layer and
    // zeroes the subdivision settings.
    void Reset();
    // Frees the polygons and corners alone: edges, layers and control points stay.
    void ClearPolygons();

    // --- Edges ---
    // Refills the edge array: per distinct pair of control points joined by a polygon side,
    // the first corner (in corner order) where a side joins them.
    void BuildEdges();
    int32_t EdgeCount() const { return edges_.Count(); }
    // Exactly n entries (new ones 0), for a reader to fill through EdgeArray.
    bool SetEdgeCount(int32_t n);
    bool AssignEdges(const int32_t* edges, int32_t count);
    // The edge array BuildEdges makes for these polygons and corners over pointCount control
    // points, built apart from any mesh (on another thread); empty when memory runs out.
    static void BuildEdgeArray(const KitArray<PolygonRecord>& polygons,
                               const KitArray<int32_t>& corners, int32_t pointCount,
                               KitArray<int32_t>& edges);
    // Exchanges the polygons, corners and edges with the arrays given, dropping the look-ups:
    // arrays prepared apart take their place, or the mesh's are kept out of a copy. The caller
    // vouches that records, corners and edges fit together.
    void SwapTopology(KitArray<PolygonRecord>& polygons, KitArray<int32_t>& corners,
                      KitArray<int32_t>& edges);
    int32_t* EdgeArray() { return edges_.Items(); }
    const int32_t* EdgeArray() const { return edges_.Items(); }
    // The edge's two control points (as the corners hold them); both -1 when the edge or its
    // corner is out of range.
    void EdgeVertices(int32_t edge, int32_t& start, int32_t& end) const;
    // The first edge among 0 .. limit - 1 (-1: all) joining a and b, reversed when it runs
    // from b to a; -1 when none, for points outside the control points or a limit above the
    // edge count.
    int32_t FindEdge(int32_t a, int32_t b, bool& reversed, int32_t limit = -1) const;
    // The edge of the side from that corner to the next one; -1 when none.
    int32_t EdgeOfCorner(int32_t polygon, int32_t corner) const;
    int32_t PolygonOfEdge(int32_t edge) const;
    // Appends an edge joining a and b (with the flag, -1 when one exists); the new edge's index
    // or StoreEdge's negative result.
    int32_t AddEdge(int32_t a, int32_t b, bool onlyIfAbsent);
    // Points edge e at the first side joining a and b; -2 when the check finds such an edge
    // already (among 0 .. limit - 1), -1 for bad arguments or no such side. The edge, or that.
    int32_t StoreEdge(int32_t edge, int32_t a, int32_t b, bool checkDuplicate, int32_t limit);
    int32_t AddEdgeOfCorner(int32_t polygon, int32_t corner);
    // Points the edge at the corner when no edge joins that side's points yet.
    bool SetEdgeFromCorner(int32_t edge, int32_t polygon, int32_t corner);
    void BuildEdgeLookup();
    void ReleaseEdgeLookup();
    // The look-up plus every corner's edge.
    void BuildCornerEdgeIndex();
    void ReleaseCornerEdgeIndex();
    // Every corner's following control point, kept.
    void BuildCornerSuccessorCache();
    void ReleaseCornerSuccessorCache();
    // Per edge its polygons (ascending), per polygon its edges (ascending, room for one per
    // corner). An edge whose ordered pair an earlier edge has already gets none.
    bool BuildEdgePolygonAdjacency(CompressedIndexLists& edgePolygons,
                                   CompressedIndexLists& polygonEdges);

    // --- Normals (written to layer 0) ---
    // False without layer 0. An existing normal element is kept (true) unless overwrite is
    // set. By control point: one normal per control point. Else one per corner, smoothed
    // across the sides and polygons the smoothing elements mark.
    bool ComputeNormals(bool overwrite, bool byControlPoint, bool clockwise);
    void ComputeNormalsByControlPoint(bool clockwise);
    // Unnormalised corner normals summed per control point.
    void ComputeControlPointNormals(KitArray<NormalAccumulator>& sums, bool clockwise) const;
    // One unit normal per corner.
    void ComputeCornerNormals(KitArray<NormalAccumulator>& sums, bool clockwise) const;
    // Whether some stored per-control-point normal agrees with the counter-clockwise winding.
    bool NormalsFollowWinding() const;
    // (0, 0, 0, 1) for an empty sum, else the mean with x, y, z unit length.
    static Vec4d FinishNormal(const NormalAccumulator& sum);

    // --- Checks ---
    // Polygons of fewer than 3 corners, with a control point twice, or with -1 before their
    // last corner. Detect-only ends at the first repeated control point.
    bool FindDegeneratePolygons(KitArray<int32_t>& polygons, bool detectOnly) const;
    bool HasDegeneratePolygons() const;
    // The number deleted.
    int32_t DeleteDegeneratePolygons();

    // --- Creases, holes, smoothing (first layer with the element; direct arrays only) ---
    double EdgeCreaseAt(int32_t edge) const;
    bool EdgeCreaseArray(LayerDataArray*& values) const;
    bool StoreEdgeCrease(int32_t edge, double value);
    // Copies as many values as the direct array holds.
    bool StoreAllEdgeCreases(const double* values);
    double VertexCreaseAt(int32_t controlPoint) const;
    bool VertexCreaseArray(LayerDataArray*& values) const;
    bool StoreVertexCrease(int32_t controlPoint, double value);
    bool StoreAllVertexCreases(const double* values);
    bool HoleAt(int32_t polygon) const;
    bool HoleArray(LayerDataArray*& values) const;
    bool StoreHole(int32_t polygon, bool value);
    bool StoreAllHoles(const bool* values);
    // Layer 0's smoothing element's index count; -1 without one.
    int32_t SmoothingIndexCount() const;

    // --- Subdivision settings (kept from the file; the levels are never negative) ---
    int32_t SubdivSmoothness() const { return smoothness_; }
    void StoreSubdivSmoothness(int32_t value) { smoothness_ = value; }
    int32_t SubdivPreviewLevels() const { return previewLevels_; }
    void StoreSubdivPreviewLevels(int32_t value) { previewLevels_ = value < 0 ? 0 : value; }
    int32_t SubdivRenderLevels() const { return renderLevels_; }
    void StoreSubdivRenderLevels(int32_t value) { renderLevels_ = value < 0 ? 0 : value; }
    bool SubdivDisplay() const { return displaySubdivisions_; }
    void StoreSubdivDisplay(bool value) { displaySubdivisions_ = value; }
    int32_t SubdivBoundaryRule() const { return boundaryRule_; }
    void StoreSubdivBoundaryRule(int32_t value) { boundaryRule_ = value; }
    bool SubdivPreserveBorders() const { return preserveBorders_; }
    void StoreSubdivPreserveBorders(bool value) { preserveBorders_ = value; }
    bool SubdivPreserveHardEdges() const { return preserveHardEdges_; }
    void StoreSubdivPreserveHardEdges(bool value) { preserveHardEdges_ = value; }
    bool SubdivPropagateHardness() const { return propagateHardness_; }
    void StoreSubdivPropagateHardness(bool value) { propagateHardness_ = value; }

    // --- Tangents and binormals (per corner, into layer L named after the UV set) ---
    // False without the UV element, layer 0 or layer 0's normals; an existing tangent element
    // in layer 0 is kept (true) unless overwrite is set.
    bool ComputeTangentsForUVSet(const LayerElementUV* uvs, int32_t layer, bool overwrite);
    bool ComputeTangentsByUVSetName(const char* uvSetName, bool overwrite);
    bool ComputeTangentsForLayer(int32_t layer, bool overwrite);
    bool ComputeTangentsAllUVSets(bool overwrite);

    // --- Normal sharing ---
    // For a mesh of the same topology and normal layout: wherever the other mesh shares one
    // normal among corners of a control point (used by more than two corners), this mesh's
    // normals there become their mean.
    bool MatchNormalSharing(const FbxMesh* other);

    // --- Control-point rewriting ---
    // map[j] names the point that stands for point j: itself, or the point of the last
    // earlier point closer than 1e-4 (whose own entry it takes, so close points chain). True
    // when any two coincide.
    bool FindCoincidentControlPoints(KitArray<int32_t>& map) const;
    // Corners and the first skin's clusters move to the points the map names (weights of one
    // cluster landing on one point keep the first); edges are built again. The points stay, so
    // per-point layer values stay valid. False for a map that is not such a map of this mesh.
    bool MergeCoincidentControlPoints(const KitArray<int32_t>& map);
    // Gives every distinct (normal, UV) pair met at a control point's corners a point of its
    // own (the first pair keeps the point, the others get copies appended), stores layer 0's
    // normals ("ByVertice" unless "ByPolygon") and the channel's UVs ("ByVertice", "Direct")
    // per point, and gives the first skin's clusters the new points with their origin's
    // weights. False without layer 0 or when memory runs out; else whether there were points.
    bool SplitPoints(int32_t channelKind);

    // --- Object slots ---
    FbxObject* CopyFrom(const FbxObject& other) override;
    void InitProperties(FbxObject* source) override;
    void TearDown(bool recursive) override;
    void TrimMemory() override;

private:
    // The control point when it lies in [0, ControlPointCount), else -1.
    int32_t ValidPoint(int32_t controlPoint) const
    {
        return controlPoint >= 0 && controlPoint < ControlPointCount() ? controlPoint : -1;
    }
    // The control point of the corner that follows a global corner in its polygon; -1 when
    // the corner is outside the polygons.
    int32_t SuccessorPoint(int32_t corner) const;
    // Calls visit (corner, its control point, the next corner's) for every corner in order.
    template <class Visit> void ForEachSide(Visit&& visit) const
    {
        for (const PolygonRecord& polygon : polygons_)
            for (int32_t k = 0; k < polygon.size; ++k)
                visit(polygon.start + k, corners_[polygon.start + k],
                      corners_[k + 1 < polygon.size ? polygon.start + k + 1 : polygon.start]);
    }
    // The global corner of a polygon's corner, or -1.
    int32_t GlobalCorner(int32_t polygon, int32_t corner) const;
    // The look-up's index of polygon sides, made on first need; false without a look-up or
    // memory.
    bool IndexSides();
    // Every corner's polygon.
    bool PolygonOfEachCorner(KitArray<int32_t>& polygons) const;
    // The look-ups no longer match the polygons or the edge array.
    void DropLookups();
    // The material and texture steps of StartPolygon for the n-th polygon.
    void MaterialStep(int32_t material);
    void TextureStep(int32_t channelKind, int32_t texture);
    // Per-corner vectors (normals, tangents, binormals) of layer, by polygon vertex, direct.
    LayerElement* PrepareCornerVectors(int32_t kind, int32_t layer, const char* name);
    // The channel's UV element of layer 0, made (with layer 0) when asked.
    LayerElementUV* Layer0UVs(int32_t channelKind, bool make);
    // The first layer's element of the kind with the mapping and a direct reference.
    LayerElement* DirectElement(int32_t kind, LayerMappingMode mapping) const;
    // Calls store (global corner, (Pnext - P) x (Pprev - P) with w 1, or the operands swapped
    // when clockwise) for every corner (FbxMeshNormals.cpp).
    template <class Store> void ForEachCornerCross(bool clockwise, Store&& store) const;
    // Replaces the normals of the corners the smoothing elements mark by their control
    // points' normals (see ComputeNormals).
    void SmoothCorners(Vec4d* corners, const KitArray<Vec4d>& points);
    // Removes the deleted polygons' entries from every element of every layer.
    void RemoveLayerEntries(const KitArray<int32_t>& polygons,
                            const KitArray<int32_t>& removedEdges);

    KitArray<PolygonRecord> polygons_;
    KitArray<int32_t> corners_;
    KitArray<int32_t> edges_;
    int32_t smoothness_ = 0;
    int32_t previewLevels_ = 0;
    int32_t renderLevels_ = 0;
    bool displaySubdivisions_ = false;
    int32_t boundaryRule_ = 0;
    bool preserveBorders_ = false;
    bool preserveHardEdges_ = false;
    bool propagateHardness_ = false;
    MeshEdgeLookup edgeLookup_;
    // Per corner, the control point of the next corner of its polygon.
    KitArray<int32_t> successors_;
    bool successorsBuilt_ = false;
};

} // namespace kit
