// A texture that stacks other textures: its layers are the textures linked to it as sources,
// in link order, and entry i (a blend mode and an alpha) belongs to the i-th of them. Linking
// a texture appends an entry (blend mode 5, alpha 1) while there are fewer entries than layers;
// unlinking one removes its entry. Readers size the entries with ResizeLayerInfo and then store
// the file's modes and alphas by index. Blend modes number 0 to 30 as in layer elements.
#pragma once

#include "foundation/KitArray.h"
#include "geometry/FbxTexture.h"
#include "objects/ObjectClass.h"

namespace kit
{

class FbxLayeredTexture : public ObjectClass<FbxLayeredTexture, FbxTexture>
{
public:
    struct LayerEntry
    {
        int32_t blendMode;
        double alpha;
    };

    // The texture part and the entries of another layered texture; not the layers' links.
    FbxObject* CopyFrom(const FbxObject& other) override;
    bool OnConnectionEvent(const ConnectionEvent& event) override;

    // False for an index outside the entries or a negative mode.
    bool StoreLayerBlendMode(int index, int mode);
    bool LayerBlendMode(int index, int& mode) const;
    // False for an index outside the entries or an alpha outside 0 to 1 (NaN included).
    bool StoreLayerAlpha(int index, double alpha);
    bool LayerAlpha(int index, double& alpha) const;
    // Exactly count entries; new ones are zero (mode 0, alpha 0). False for a negative count or
    // when memory runs out, with the entries unchanged.
    bool ResizeLayerInfo(int count);
    int LayerEntryCount() const { return entries_.Count(); }

    // The same layer objects in the same order with equal blend modes (alphas are not
    // compared), and FbxTexture::SameAs.
    bool SameAs(const FbxLayeredTexture& other) const;

    // Only for allocators.
    FbxLayeredTexture(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

private:
    bool ValidIndex(int index) const { return index >= 0 && index < entries_.Count(); }
    // The texture whose root property is the event's source, when it is a layer candidate.
    FbxTexture* LinkedTexture(const ConnectionEvent& event) const;

    KitArray<LayerEntry> entries_;
};

// The layered texture's hook only keeps its own layer entries in step.
template <>
struct ConnectionHookQuietInBulkTeardown<bool (FbxLayeredTexture::*)(const ConnectionEvent&)>
{
    static constexpr bool value = true;
};

} // namespace kit
