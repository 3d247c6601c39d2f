/*
 * Holds Model's buffers and its geometry table, and writes them as a "UMD2" stream: each vertex
 * buffer with its element descriptors, morph range and bytes; each index buffer; each geometry's
 * LOD levels; then empty morph and bone counts, the bounding box and one zero centre per geometry.
 * A geometry names its buffers by their position in the model's lists, found by pointer. Save
 * keeps writing after a failed write and returns false if any write failed.
 */
#include "engine/Model.h"

namespace Urho3D
{

namespace
{

// Position of the buffer in the list, or 0 when it is not there.
template <class T> unsigned IndexOf(const Vector<SharedPtr<T>>& list, const T* buffer)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].Get() == buffer)
            return static_cast<unsigned>(i);
    }
    // A buffer that is not in the list is also written as 0, so the geometry then refers to the
    // first buffer.
    return 0;
}

bool WriteBytes(Serializer& dest, const unsigned char* data, std::size_t size)
{
    // A zero size skips the call, so an empty buffer's data pointer is never passed to Write.
    return size == 0 || dest.Write(data, size) == size;
}

} // namespace

Model::Model(Context* context) : Resource(context) {}

bool Model::SetVertexBuffers(const Vector<SharedPtr<VertexBuffer>>& buffers,
                             const PODVector<unsigned>& morphRangeStarts,
                             const PODVector<unsigned>& morphRangeCounts)
{
    // Every entry is checked before anything is assigned, so a rejected call leaves the old
    // buffers in place.
    for (const SharedPtr<VertexBuffer>& buffer : buffers)
    {
        if (!buffer)
            return false;
    }
    vertexBuffers_ = buffers;
    // The morph arrays are rebuilt to the buffer count so Save can index them by i. With 3 buffers
    // and starts {5}, the stored starts are {5, 0, 0}.
    morphRangeStarts_.assign(buffers.size(), 0);
    morphRangeCounts_.assign(buffers.size(), 0);
    for (std::size_t i = 0; i < buffers.size(); ++i)
    {
        if (i < morphRangeStarts.size())
            morphRangeStarts_[i] = morphRangeStarts[i];
        if (i < morphRangeCounts.size())
            morphRangeCounts_[i] = morphRangeCounts[i];
    }
    return true;
}

bool Model::SetIndexBuffers(const Vector<SharedPtr<IndexBuffer>>& buffers)
{
    for (const SharedPtr<IndexBuffer>& buffer : buffers)
    {
        if (!buffer)
            return false;
    }
    indexBuffers_ = buffers;
    return true;
}

void Model::SetNumGeometries(unsigned num)
{
    geometries_.resize(num);
    // Existing geometries keep their LOD levels; only new ones get a single empty slot.
    for (Vector<SharedPtr<Geometry>>& levels : geometries_)
    {
        if (levels.empty())
            levels.resize(1);
    }
}

bool Model::SetNumGeometryLodLevels(unsigned index, unsigned num)
{
    // A count of 0 is refused, so every geometry keeps at least one slot.
    if (index >= geometries_.size() || num == 0)
        return false;
    geometries_[index].resize(num);
    return true;
}

bool Model::SetGeometry(unsigned index, unsigned lodLevel, Geometry* geometry)
{
    if (index >= geometries_.size() || lodLevel >= geometries_[index].size())
        return false;
    geometries_[index][lodLevel] = geometry;
    return true;
}

unsigned Model::GetNumGeometryLodLevels(unsigned index) const
{
    return index < geometries_.size() ? static_cast<unsigned>(geometries_[index].size()) : 0;
}

Geometry* Model::GetGeometry(unsigned index, unsigned lodLevel) const
{
    if (index >= geometries_.size() || lodLevel >= geometries_[index].size())
        return nullptr;
    return geometries_[index][lodLevel];
}

bool Model::Save(Serializer& dest) const
{
    // Each write runs even after an earlier one failed; ok only records whether any of them
    // failed.
    bool ok = dest.WriteFileID("UMD2");

    ok &= dest.WriteUInt(static_cast<unsigned>(vertexBuffers_.size()));
    for (std::size_t i = 0; i < vertexBuffers_.size(); ++i)
    {
        // SetVertexBuffers rejects null entries, so every entry here is set.
        const VertexBuffer& buffer = *vertexBuffers_[i];
        ok &= dest.WriteUInt(buffer.GetVertexCount());
        ok &= dest.WriteUInt(static_cast<unsigned>(buffer.GetElements().size()));
        for (const VertexElement& element : buffer.GetElements())
            ok &= dest.WriteUInt(element.Descriptor());
        // The morph arrays always have the same length as vertexBuffers_, so index i is in range.
        ok &= dest.WriteUInt(morphRangeStarts_[i]);
        ok &= dest.WriteUInt(morphRangeCounts_[i]);
        // The byte count is vertex count × vertex size; for example, 100 vertices of 32 bytes give
        // 3200 bytes.
        ok &=
            WriteBytes(dest, buffer.GetShadowData(),
                       static_cast<std::size_t>(buffer.GetVertexCount()) * buffer.GetVertexSize());
    }

    ok &= dest.WriteUInt(static_cast<unsigned>(indexBuffers_.size()));
    for (const SharedPtr<IndexBuffer>& buffer : indexBuffers_)
    {
        ok &= dest.WriteUInt(buffer->GetIndexCount());
        ok &= dest.WriteUInt(buffer->GetIndexSize());
        ok &=
            WriteBytes(dest, buffer->GetShadowData(),
                       static_cast<std::size_t>(buffer->GetIndexCount()) * buffer->GetIndexSize());
    }

    ok &= dest.WriteUInt(static_cast<unsigned>(geometries_.size()));
    for (const Vector<SharedPtr<Geometry>>& levels : geometries_)
    {
        ok &= dest.WriteUInt(0); // bone mapping count
        ok &= dest.WriteUInt(static_cast<unsigned>(levels.size()));
        for (const SharedPtr<Geometry>& geometry : levels)
        {
            // An unset LOD slot is written as an empty range, so that the file still loads.
            ok &= dest.WriteFloat(0.0f); // LOD distance
            // An unset slot is written as a triangle list with buffers 0, start 0 and count 0.
            ok &= dest.WriteUInt(geometry ? geometry->GetPrimitiveType() : TRIANGLE_LIST);
            // Only the geometry's first vertex buffer is recorded.
            ok &= dest.WriteUInt(geometry ? IndexOf(vertexBuffers_, geometry->GetVertexBuffer(0))
                                          : 0);
            ok &= dest.WriteUInt(geometry ? IndexOf(indexBuffers_, geometry->GetIndexBuffer()) : 0);
            ok &= dest.WriteUInt(geometry ? geometry->GetIndexStart() : 0);
            ok &= dest.WriteUInt(geometry ? geometry->GetIndexCount() : 0);
        }
    }

    ok &= dest.WriteUInt(0); // morphs
    ok &= dest.WriteUInt(0); // bones
    ok &= dest.WriteBoundingBox(boundingBox_);
    // Geometry centres: never set by the converter, written as zero.
    for (std::size_t i = 0; i < geometries_.size(); ++i)
        ok &= dest.WriteVector3(Vector3());
    return ok;
}

} // namespace Urho3D
