// The textures of one material channel of a layer: a direct array of FbxTexture references, an
// index array, a blend mode (the readers' number, stored as given) and an alpha. A texture
// element starts in IndexToDirect mode; a layer that takes it into a channel gives it that
// channel's data type ("Diffuse" ... "VectorDisplacement") and one reference.
#pragma once

#include "geometry/LayerElement.h"

namespace kit
{

class LayerElementTexture final
    : public LayerElementOf<LayerElementTexture, StandardDataType::LayerElementTexture>
{
public:
    LayerElementTexture() { SetReferenceMode(LayerReferenceMode::IndexToDirect); }

    int32_t BlendMode() const { return blendMode_; }
    void SetBlendMode(int32_t mode) { blendMode_ = mode; }
    double Alpha() const { return alpha_; }
    void SetAlpha(double alpha) { alpha_ = alpha; }

    // The values, plus 12 for the blend mode and alpha.
    int64_t MemorySize() const override { return LayerElement::MemorySize() + 12; }

private:
    int32_t blendMode_ = 0;
    double alpha_ = 1.0;
};

} // namespace kit
