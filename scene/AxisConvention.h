// Which scene axis points up, which to the front and which is the third (coord) axis, each
// with a sign; together they fix right- or left-handedness. Axis indices are 0 X, 1 Y, 2 Z;
// signs +1 or -1. The conversion matrix maps vectors of one convention onto another: row
// vectors, the right operand of a product applies first.
#pragma once

#include "foundation/AffineMatrix.h"
#include "foundation/Matrix4d.h"

#include <cstdint>

namespace kit
{

class FbxNode;
class FbxScene;

class AxisConvention
{
public:
    // Y up, front +Z, right-handed (the global settings' defaults).
    AxisConvention() : AxisConvention(2, 2, 0) {}
    // up: the up axis as a signed number (1 X, 2 Y, 3 Z); front: a signed parity choosing the
    // first (1) or second (2) of the two other axes in X, Y, Z order; handedness: 0 right,
    // anything else left. The magnitudes are not checked: |up| 1..3, |front| 1..2.
    AxisConvention(int32_t up, int32_t front, int32_t handedness);
    // From the six stored values as they are (global settings keep them so).
    static AxisConvention FromAxes(int32_t upAxis, int32_t upSign, int32_t frontAxis,
                                   int32_t frontSign, int32_t coordAxis, int32_t coordSign);

    // The predefined conventions 0 to 6; any other index gives the default.
    static AxisConvention FromPredefined(int index);
    // The convention the converter writes: Z up, front -Y, right-handed.
    static constexpr int kConverterPredefined = 2;

    bool Equals(const AxisConvention& other) const;
    bool Differs(const AxisConvention& other) const { return !Equals(other); }
    bool operator==(const AxisConvention& other) const { return Equals(other); }

    int32_t UpAxis() const { return upAxis_; }
    int32_t UpSign() const { return upSign_; }
    int32_t FrontAxis() const { return frontAxis_; }
    int32_t FrontSign() const { return frontSign_; }
    int32_t CoordAxis() const { return coordAxis_; }
    int32_t CoordSign() const { return coordSign_; }

    // The up axis as 1, 2 or 3, with its sign.
    int32_t UpVectorOf(int32_t& sign) const;
    // The front parity, with its sign: 1 for X, 2 for Z, and for Y 1 when up is X, else 2.
    int32_t FrontVectorOf(int32_t& sign) const;
    // 0 right-handed, 1 left-handed.
    int32_t CoordSystemOf() const;
    // Whether up, front and coord are three different axes, so that the matrix is a rotation
    // or a mirror and never singular.
    bool IsValid() const;

    // Rows 0, 1, 2 hold the coord, up and front directions; (c, u, f) transformed by it gives
    // the scene vector with those coord, up and front components. An invalid convention gives
    // the default's matrix.
    AffineMatrix ToMatrix() const;
    // The matrix that maps vectors of the source convention onto this one.
    Matrix4d ConversionMatrixFrom(const AxisConvention& source) const;

    // Rewrites the scene from the convention its settings hold into this one and stores this
    // one there; a scene already in this convention is left untouched. Units are not changed.
    void ApplyToScene(FbxScene* scene) const;
    // The node part of that rewrite, below the root, from the source convention: the root's
    // children take the change (translations and their animation, pre-rotations, rotation
    // offsets, translation limits) unless descendantsOnly is set; cameras and skin clusters
    // are rewritten wherever they are.
    void ConvertNodes(FbxNode* root, const AxisConvention& source, bool descendantsOnly) const;
    void ConvertNodesFrom(FbxNode* root, const AxisConvention& source) const
    {
        ConvertNodes(root, source, false);
    }
    // For an "Fbx_Root" node (scene/FbxRootNode.h) of a scene in another convention: the node
    // takes the conversion as its "Lcl Rotation", the cameras and skin clusters below it and
    // the poses are rewritten, and this becomes the scene's convention.
    void ApplyToFbxRootSubtree(FbxScene* scene, FbxNode* node) const;

private:
    int32_t upAxis_;
    int32_t upSign_;
    int32_t frontAxis_;
    int32_t frontSign_;
    int32_t coordAxis_;
    int32_t coordSign_;
};

} // namespace kit
