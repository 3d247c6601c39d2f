/*
 * Keeps a layer's element pointers in three arrays: plain kinds at kind minus one, and per-channel
 * UV and texture slots at channel kind minus the first channel. Access, creation, copying, release
 * and stream I/O all work over these arrays. The kind-6 slot and uvs_[0] are meant to hold one
 * element, so ClearElements and CopyFrom skip kind 6 in their plain loops and set it from the
 * channel side afterwards. CreateForSlot chooses the class for CreateElementOfKind, and so for
 * ReadFrom, and for CopyFrom's plain kinds.
 */
#include "geometry/MeshLayer.h"

#include "foundation/CallerStream.h"
#include "geometry/FbxLayerContainer.h"
#include "geometry/LayerElementMaterial.h"
#include "geometry/LayerElementTexture.h"
#include "geometry/LayerElementUserData.h"
#include "geometry/LayerStreamIO.h"
#include "objects/DataTypeRegistry.h"

namespace kit
{

namespace
{

int32_t ChannelIndex(int32_t channelKind)
{
    // The first channel kind (14) maps to index 0, and kind 30 maps to 16.
    return channelKind - LayerKind::FirstChannel;
}

// A new element of the slot's class for the owner. Kind 12 needs field types, so it is made
// only by LayerElementUserData::Create.
LayerElement* CreateForSlot(int32_t kind, bool uv, FbxLayerContainer* owner, const char* name)
{
    switch (kind)
    {
    case LayerKind::Normal:
        return LayerElementNormal::Create(owner, name);
    case LayerKind::Binormal:
        return LayerElementBinormal::Create(owner, name);
    case LayerKind::Tangent:
        return LayerElementTangent::Create(owner, name);
    case LayerKind::Material:
        return LayerElementMaterial::Create(owner, name);
    case LayerKind::PolygonGroup:
        return LayerElementPolygonGroup::Create(owner, name);
    case LayerKind::UV:
        return LayerElementUV::Create(owner, name);
    case LayerKind::VertexColor:
        return LayerElementVertexColor::Create(owner, name);
    case LayerKind::Smoothing:
        return LayerElementSmoothing::Create(owner, name);
    case LayerKind::VertexCrease:
    case LayerKind::EdgeCrease:
        return LayerElementCrease::Create(owner, name);
    case LayerKind::Hole:
        return LayerElementHole::Create(owner, name);
    case LayerKind::Visibility:
        return LayerElementVisibility::Create(owner, name);
    // Kind 12 (user data) also arrives here; it is not a channel, so it gets null, like any kind
    // outside the known ranges.
    default:
        if (!LayerKind::IsChannel(kind))
            return nullptr;
        if (uv)
            return LayerElementUV::Create(owner, name);
        return LayerElementTexture::Create(owner, name);
    }
}

} // namespace

LayerElementMaterial* MeshLayer::Materials() const
{
    return Slot<LayerElementMaterial>(LayerKind::Material);
}

LayerElementUserData* MeshLayer::UserData() const
{
    return Slot<LayerElementUserData>(LayerKind::UserData);
}

void MeshLayer::AssignMaterials(LayerElementMaterial* element)
{
    SetSlot(LayerKind::Material, element);
}

void MeshLayer::AssignUserData(LayerElementUserData* element)
{
    SetSlot(LayerKind::UserData, element);
}

LayerElementUV* MeshLayer::UVs(int32_t channelKind) const
{
    return LayerKind::IsChannel(channelKind)
               ? static_cast<LayerElementUV*>(uvs_[ChannelIndex(channelKind)])
               : nullptr;
}

LayerElementTexture* MeshLayer::Textures(int32_t channelKind) const
{
    return LayerKind::IsChannel(channelKind)
               ? static_cast<LayerElementTexture*>(textures_[ChannelIndex(channelKind)])
               : nullptr;
}

void MeshLayer::AssignUVs(LayerElementUV* element, int32_t channelKind)
{
    if (!LayerKind::IsChannel(channelKind))
        return;
    uvs_[ChannelIndex(channelKind)] = element;
    // This keeps kind 6 and the diffuse UV slot on one element; assigning null to channel 14
    // empties kind 6 as well.
    if (channelKind == LayerKind::FirstChannel)
        SetSlot(LayerKind::UV, element);
}

void MeshLayer::AssignTextures(int32_t channelKind, LayerElementTexture* element)
{
    if (!LayerKind::IsChannel(channelKind))
        return;
    textures_[ChannelIndex(channelKind)] = element;
    // A null element only empties the channel's slot; the element held before is not released.
    if (element)
    {
        element->AddReference();
        element->SetDataType(TextureChannelDataType(ChannelIndex(channelKind)));
    }
}

LayerElement** MeshLayer::SlotOf(int32_t kind, bool uv)
{
    // Kind 1 is index 0 and kind 13 is index 12.
    if (LayerKind::IsPlain(kind))
        return &kinds_[kind - 1];
    if (LayerKind::IsChannel(kind))
        return uv ? &uvs_[ChannelIndex(kind)] : &textures_[ChannelIndex(kind)];
    return nullptr;
}

LayerElement* MeshLayer::ElementOfKind(int32_t kind, bool uv) const
{
    LayerElement* const* slot = const_cast<MeshLayer*>(this)->SlotOf(kind, uv);
    return slot ? *slot : nullptr;
}

void MeshLayer::AssignElementOfKind(LayerElement* element, int32_t kind, bool uv)
{
    if (LayerElement** slot = SlotOf(kind, uv))
        *slot = element;
}

LayerElement* MeshLayer::CreateElementOfKind(int32_t kind, bool uv)
{
    // User data is never created here, because its field types are unknown; the slot's current
    // element, possibly null, is returned. ReadFrom makes an empty one itself.
    if (kind == LayerKind::UserData)
        return UserData();
    LayerElement* element = CreateForSlot(kind, uv, owner_, "");
    if (!element)
        return nullptr;
    // Kind 6 and channel UV elements go through AssignUVs so that kind 6 and the diffuse UV slot
    // stay one element; kind 6 lands on the diffuse channel.
    if (kind == LayerKind::UV)
        AssignUVs(static_cast<LayerElementUV*>(element), LayerKind::FirstChannel);
    else if (LayerKind::IsChannel(kind) && uv)
        AssignUVs(static_cast<LayerElementUV*>(element), kind);
    else
        AssignElementOfKind(element, kind, uv);
    return element;
}

int32_t MeshLayer::UVChannelCount() const
{
    int32_t count = 0;
    for (LayerElement* element : uvs_)
        count += element ? 1 : 0;
    return count;
}

KitArray<int32_t> MeshLayer::UVChannelKinds() const
{
    KitArray<int32_t> kinds;
    // Walking c upward gives ascending kinds; UVs on channels 0 and 2 give 14 and 16.
    for (int32_t c = 0; c < LayerKind::ChannelCount; ++c)
        if (uvs_[c])
            kinds.Append(LayerKind::FirstChannel + c);
    return kinds;
}

KitArray<LayerElementUV*> MeshLayer::UVElementList() const
{
    KitArray<LayerElementUV*> elements;
    for (LayerElement* element : uvs_)
        if (element)
            elements.Append(static_cast<LayerElementUV*>(element));
    return elements;
}

void MeshLayer::ClearElements()
{
    auto release = [this](LayerElement*& slot)
    {
        LayerElement* element = slot;
        if (!element)
            return;
        // The slot is emptied before the release, so even an element that other holders keep alive
        // no longer sits in this slot.
        slot = nullptr;
        element->ClearArrays();
        // An element this release destroys must leave every other slot of the layer too.
        if (element->ReferenceCount() <= 1)
            ForgetElement(element);
        element->Release();
    };
    // Kind 6 is skipped here, and the diffuse UV element it shares is released once, through the
    // channel loop.
    for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastPlain; ++kind)
        if (kind != LayerKind::UV)
            release(kinds_[kind - 1]);
    for (int32_t c = 0; c < LayerKind::ChannelCount; ++c)
    {
        release(uvs_[c]);
        release(textures_[c]);
    }
    // The kind-6 slot held the diffuse UV element, released with its channel.
    SetSlot(LayerKind::UV, nullptr);
}

void MeshLayer::ForgetElement(const LayerElement* element)
{
    // Only pointers are compared, so every slot holding the element is emptied, both of a tied
    // kind-6 and diffuse pair included.
    for (LayerElement*& slot : kinds_)
        slot = slot == element ? nullptr : slot;
    for (LayerElement*& slot : uvs_)
        slot = slot == element ? nullptr : slot;
    for (LayerElement*& slot : textures_)
        slot = slot == element ? nullptr : slot;
}

void MeshLayer::CopyFrom(const MeshLayer& other)
{
    // Copying onto itself would clear the source before reading it.
    if (&other == this)
        return;
    ClearElements();
    for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastPlain; ++kind)
    {
        const LayerElement* source = other.kinds_[kind - 1];
        // Kind 6 is skipped here and set from the copied diffuse UV element at the end.
        if (kind == LayerKind::UV || !source)
            continue;
        LayerElement* copy;
        // CreateForSlot cannot make user data, so it is copied with CreateCopy and then given the
        // source's name, mapping mode and reference mode.
        if (kind == LayerKind::UserData)
        {
            copy = LayerElementUserData::CreateCopy(
                owner_, *static_cast<const LayerElementUserData*>(source));
            if (copy)
            {
                copy->SetName(source->Name());
                copy->SetMappingMode(source->MappingMode());
                copy->SetReferenceMode(source->ReferenceMode());
            }
        }
        else
        {
            copy = CreateForSlot(kind, false, owner_, source->Name());
            if (copy)
                copy->CopyValues(*source);
        }
        SetSlot(kind, copy);
    }
    for (int32_t c = 0; c < LayerKind::ChannelCount; ++c)
    {
        if (const auto* texture = static_cast<const LayerElementTexture*>(other.textures_[c]))
        {
            LayerElementTexture* copy = LayerElementTexture::Create(owner_, texture->Name());
            if (copy)
            {
                copy->CopyValues(*texture);
                copy->SetBlendMode(texture->BlendMode());
                copy->SetAlpha(texture->Alpha());
            }
            // The copy is stored directly, not through AssignTextures, so it gets no extra
            // reference and no channel data type.
            textures_[c] = copy;
        }
        if (const LayerElement* uv = other.uvs_[c])
        {
            LayerElementUV* copy = LayerElementUV::Create(owner_, uv->Name());
            if (copy)
                copy->CopyValues(*uv);
            uvs_[c] = copy;
        }
    }
    SetSlot(LayerKind::UV, uvs_[0]);
}

bool MeshLayer::WriteTo(CallerStream& stream)
{
    auto write = [&stream](int32_t kind, LayerElement* element)
    {
        // The && chain stops at the first failed write, and an absent element writes only its kind
        // and presence byte.
        const uint8_t present = element ? 1 : 0;
        return WriteStreamInt(stream, kind) && WriteStreamBytes(stream, &present, 1) &&
               (!element || element->WriteTo(stream));
    };
    // Kind 6 is written too, so the diffuse UV element appears under kind 6 and again under
    // channel 14's UV record.
    for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastPlain; ++kind)
        if (!write(kind, kinds_[kind - 1]))
            return false;
    for (int32_t c = 0; c < LayerKind::ChannelCount; ++c)
        if (!write(LayerKind::FirstChannel + c, textures_[c]) ||
            !write(LayerKind::FirstChannel + c, uvs_[c]))
            return false;
    return true;
}

bool MeshLayer::ReadFrom(CallerStream& stream)
{
    // A present record reads into the element in its slot, made first when the slot is empty.
    // A user-data element carries its own field types in its form, so an empty one can read.
    auto read = [this, &stream](int32_t kind, bool uv)
    {
        int32_t recordKind;
        uint8_t present;
        if (!ReadStreamInt(stream, recordKind) || !ReadStreamBytes(stream, &present, 1))
            return false;
        // A record whose presence byte is not 1 leaves the slot as it is and counts as success.
        if (present != 1 || recordKind != kind)
            return true;
        // The read goes into the element already in the slot, so the element that kind 6 filled is
        // read again by channel 14's UV record, and the later data wins.
        LayerElement* element = ElementOfKind(kind, uv);
        if (!element && kind == LayerKind::UserData)
        {
            LayerElementUserData* userData = LayerElementUserData::CreateEmpty(owner_);
            AssignUserData(userData);
            element = userData;
        }
        if (!element)
            element = CreateElementOfKind(kind, uv);
        // If no element can be made, the whole read fails.
        return element && element->ReadFrom(stream);
    };
    for (int32_t kind = LayerKind::Normal; kind <= LayerKind::LastPlain; ++kind)
        if (!read(kind, false))
            return false;
    for (int32_t kind = LayerKind::FirstChannel; kind <= LayerKind::LastChannel; ++kind)
        if (!read(kind, false) || !read(kind, true))
            return false;
    return true;
}

int64_t MeshLayer::MemorySize() const
{
    // Slots are summed without checking for shared pointers; one 100-byte element tied to kind 6
    // and channel 14 adds 200.
    int64_t size = sizeof(MeshLayer);
    for (const LayerElement* element : kinds_)
        size += element ? element->MemorySize() : 0;
    for (int32_t c = 0; c < LayerKind::ChannelCount; ++c)
    {
        size += textures_[c] ? textures_[c]->MemorySize() : 0;
        size += uvs_[c] ? uvs_[c]->MemorySize() : 0;
    }
    return size;
}

} // namespace kit
