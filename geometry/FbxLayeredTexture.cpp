#include "geometry/FbxLayeredTexture.h"

#include "geometry/MaterialLinks.h"
#include "objects/ConnectionEvent.h"
#include "objects/ObjectCast.h"

namespace kit
{

namespace
{
// What a newly linked layer starts with.
constexpr FbxLayeredTexture::LayerEntry kNewLayer = {5, 1.0};
} // namespace

FbxObject* FbxLayeredTexture::CopyFrom(const FbxObject& other)
{
    if (!IsSameClass(&other))
        return this;
    FbxTexture::CopyFrom(other);
    const auto& layered = static_cast<const FbxLayeredTexture&>(other);
    if (ResizeLayerInfo(layered.entries_.Count()))
        for (int i = 0; i < entries_.Count(); ++i)
            entries_[i] = layered.entries_[i];
    return this;
}

FbxTexture* FbxLayeredTexture::LinkedTexture(const ConnectionEvent& event) const
{
    // Only a texture linked to the layered texture itself is a layer; the layered texture
    // linked to something else, or a texture linked to one of its other properties, is not.
    if (event.side != ConnectionEvent::kAskedOnDestination || !event.source ||
        !event.source->IsRoot() || !event.destination || !event.destination->SameAs(RootProperty()))
        return nullptr;
    FbxTexture* texture = CastToTexture(event.source->OwnerObject());
    return texture != this ? texture : nullptr;
}

bool FbxLayeredTexture::OnConnectionEvent(const ConnectionEvent& event)
{
    const bool result = FbxTexture::OnConnectionEvent(event);
    FbxTexture* texture = LinkedTexture(event);
    if (!texture)
        return result;
    const int layers = TextureSourceCount(this);
    if (event.kind == ConnectionEvent::kLinkAttempted && entries_.Count() < layers)
    {
        // Entries a reader already made for the layers keep their values; only a new entry
        // that belongs to the new last layer starts as a full-strength layer.
        const LayerEntry empty = {0, 0.0};
        if (entries_.Append(empty) >= 0 && entries_.Count() == layers)
            entries_.Last() = kNewLayer;
    }
    else if (event.kind == ConnectionEvent::kUnlinking)
    {
        // The link is still there: the texture's last position among the layers is its entry.
        for (int i = layers - 1; i >= 0; --i)
            if (TextureSourceAt(this, i) == texture)
            {
                if (ValidIndex(i))
                    entries_.RemoveRange(i, 1);
                break;
            }
    }
    return result;
}

bool FbxLayeredTexture::StoreLayerBlendMode(int index, int mode)
{
    if (!ValidIndex(index) || mode < 0)
        return false;
    entries_[index].blendMode = mode;
    return true;
}

bool FbxLayeredTexture::LayerBlendMode(int index, int& mode) const
{
    if (!ValidIndex(index))
        return false;
    mode = entries_[index].blendMode;
    return true;
}

bool FbxLayeredTexture::StoreLayerAlpha(int index, double alpha)
{
    if (!ValidIndex(index) || !(alpha >= 0.0 && alpha <= 1.0))
        return false;
    entries_[index].alpha = alpha;
    return true;
}

bool FbxLayeredTexture::LayerAlpha(int index, double& alpha) const
{
    if (!ValidIndex(index))
        return false;
    alpha = entries_[index].alpha;
    return true;
}

bool FbxLayeredTexture::ResizeLayerInfo(int count)
{
    const int previous = entries_.Count();
    if (count < 0 || !entries_.SetSize(count))
        return false;
    // Room left by removed entries may hold old values.
    for (int i = previous; i < count; ++i)
        entries_[i] = LayerEntry{0, 0.0};
    return true;
}

bool FbxLayeredTexture::SameAs(const FbxLayeredTexture& other) const
{
    const int layers = TextureSourceCount(this);
    if (layers != TextureSourceCount(&other))
        return false;
    for (int i = 0; i < layers; ++i)
        if (TextureSourceAt(this, i) != TextureSourceAt(&other, i) || !ValidIndex(i) ||
            !other.ValidIndex(i) || entries_[i].blendMode != other.entries_[i].blendMode)
            return false;
    return FbxTexture::SameAs(other);
}

} // namespace kit
