// The whole 5.x read over any bytes: the input is written as a file into a scratch folder and
// read by the 5.x reader into a scene, as an import reads it (read options and take list first,
// embedded media extracted beside the file, both layouts, media block, takes and the passes
// after them). Nothing may crash, read out of bounds, hang or allocate without bound, and a
// read that fails must say why in the status.

#include "LegacyReadInput.h"

#include "readers/legacy/Fbx5Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchInputFile scratch("fbx5fuzz");
    ReadLegacyInput<kit::Fbx5Reader>(scratch, data, size);
    return 0;
}
