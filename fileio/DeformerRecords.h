// The records of skins' clusters and blend shapes that 6.x and 7.x files write alike: a
// cluster's points and matrices, the "Link" records older files keep inside a geometry (one
// cluster each, on a skin made for the first), and the "Shape" records they keep there (a blend
// shape with one channel per shape). Index and weight arrays go into the cluster's buffers in
// one copy each; whether the indices lie inside the deformed geometry is checked once the
// connections say which geometry that is (CheckLinkedIndices).
//
// Each reads at the cursor's level and leaves the cursor where it found it.
#pragma once

#include <cstdint>
#include <functional>

namespace kit
{

class AffineMatrix;
class FbxCluster;
class FbxGeometry;
class FbxObject;
class FbxObjectManager;
class FbxShape;
class FieldFile;

namespace DeformerRecords
{
// The int array of the record of that name copied into the buffer resize makes for its count
// (null: nothing is copied); the count copied, 0 without the record.
int32_t ReadIndexArray(FieldFile& file, const char* name,
                       const std::function<int32_t*(int32_t count)>& resize);
// The selected record's next double array into the buffer: at most count values, the rest 0.
void ReadDoublesInto(FieldFile& file, int32_t count, double* buffer);
// The 16 values of the matrix record of that name, row by row (missing values 0); false, and
// the matrix unchanged, without the record.
bool ReadMatrixInto(FieldFile& file, const char* name, AffineMatrix& matrix);

// "Mode" (the link mode, 0 unless "Additive" or "Total1" in any case), "UserData", "Indexes"
// and "Weights" (no weight without indices).
void ReadClusterPoints(FieldFile& file, FbxCluster& cluster);
// A cluster object's matrices: the transform is "TransformLink" x "Transform", the associate
// model's "TransformLink" x its "Transform"; absent matrices are the identity.
void ReadClusterMatrices(FieldFile& file, FbxCluster& cluster);
// One "Link" record, selected: the link node's and associate model's names, the points, and
// the matrices by the older rule (through the cluster's stored form).
void ReadClusterLink(FieldFile& file, FbxCluster& cluster);
// Every "Link" record: a cluster each, attached to a skin the first one makes on a geometry
// without skin (a geometry that had one keeps the clusters unattached).
void ReadDeformerLinks(FieldFile& file, FbxGeometry& geometry, FbxObjectManager* manager);

// Reads one selected "Shape" record into the shape; false drops the shape.
using ShapeRecordReader = std::function<bool(FbxShape& shape)>;
// Every "Shape" record: a shape named after the record, a channel named after the text behind
// its last '.', and a blend shape named after the text before it in the first record. The
// objects are made in the container (the manager's top level when null). False when they
// cannot be made.
bool ReadShapeRecords(FieldFile& file, FbxGeometry& geometry, FbxObjectManager* manager,
                      FbxObject* container, const ShapeRecordReader& readShape);
} // namespace DeformerRecords

} // namespace kit
