#pragma once
// Index data of a model, kept in memory: index count, index size (2 bytes, or 4 for large
// indices) and the bytes in machine order (little-endian here, as ".mdl" files store them).

#include "engine/Object.h"

namespace Urho3D
{

class IndexBuffer : public Object
{
    URHO3D_OBJECT(IndexBuffer, Object)

public:
    explicit IndexBuffer(Context* context);

    // Buffers always keep their CPU copy, so this changes nothing.
    void SetShadowed(bool) {}
    // Makes room for the indices (zero-filled; the earlier bytes are let go); the dynamic flag
    // only matters to a device.
    bool SetSize(unsigned indexCount, bool largeIndices, bool dynamic = false);
    // Copies index count × index size bytes from data; false for null data.
    bool SetData(const void* data);

    bool IsShadowed() const { return true; }
    unsigned GetIndexCount() const { return indexCount_; }
    unsigned GetIndexSize() const { return indexSize_; }
    const unsigned char* GetShadowData() const { return data_.data(); }
    // The index at the position; the caller keeps the position below the index count.
    unsigned GetIndex(unsigned position) const;

private:
    unsigned indexCount_ = 0;
    unsigned indexSize_ = 0;
    PODVector<unsigned char> data_;
};

} // namespace Urho3D
