/*
 * Holds one take's fields and an owned list of heap-allocated layer entries. Copying goes through
 * assignment, which copies the plain fields and then rebuilds the layer list entry by entry, so no
 * two records share a layer.
 */
#include "foundation/TakeRecord.h"

#include "foundation/KitMemory.h"

namespace kit
{

TakeRecord::TakeRecord(const TakeRecord& other)
{
    *this = other;
}

TakeRecord& TakeRecord::operator=(const TakeRecord& other)
{
    // Without this, RemoveLayers would free the very layers that the loop below copies from.
    if (this == &other)
        return *this;
    name = other.name;
    importName = other.importName;
    comments = other.comments;
    selectFlag = other.selectFlag;
    localSpan = other.localSpan;
    referenceSpan = other.referenceSpan;
    offset = other.offset;
    secondFlag = other.secondFlag;
    currentLayer = other.currentLayer;
    RemoveLayers();
    for (const TakeLayerRecord* layer : other.layers_)
    {
        if (layer)
            AppendLayer(layer->name, layer->value);
    }
    return *this;
}

TakeRecord::~TakeRecord()
{
    RemoveLayers();
}

void TakeRecord::RemoveLayers()
{
    layers_.DeleteAllAndFree();
}

int TakeRecord::AppendLayer(const char* layerName, int64_t layerValue)
{
    TakeLayerRecord* layer = KitNew<TakeLayerRecord>();
    if (!layer)
        return -1;
    layer->name = layerName;
    layer->value = layerValue;
    int index = layers_.Append(layer);
    // A layer that the array refused is freed here, and the negative index is passed on.
    if (index < 0)
        KitDelete(layer);
    return index;
}

} // namespace kit
