#pragma once
// What a file says about one take (an animation stack): names, comments, time spans and
// layers_. The layer entries are owned by the take; copies are deep. The select flag decides
// whether a read stores the take on the scene.

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/TimeSpan.h"

#include <cstdint>

namespace kit
{

struct TakeLayerRecord
{
    KitString name;
    int64_t value = 0;
};

class TakeRecord
{
public:
    TakeRecord() = default;
    TakeRecord(const TakeRecord& other);
    TakeRecord& operator=(const TakeRecord& other);
    virtual ~TakeRecord();

    // Appends a layer entry; its index, or -1 when memory runs out.
    int AppendLayer(const char* layerName, int64_t layerValue);
    int LayerCount() const { return layers_.Count(); }
    const TakeLayerRecord* LayerAt(int index) const { return layers_[index]; }

    KitString name;
    KitString importName;
    KitString comments;
    int32_t selectFlag = 1;
    TimeSpan localSpan;
    TimeSpan referenceSpan;
    int64_t offset = 0;
    int32_t secondFlag = 1;
    int32_t currentLayer = -1;

private:
    void RemoveLayers();

    PointerArray<TakeLayerRecord> layers_;
};

} // namespace kit
