// The whole 6.x read over any bytes: the input is written as a file into a scratch folder and
// read by the 6.x reader into a scene, as an import reads it (read options and take list first,
// embedded media extracted beside the file, objects, connections, takes and the passes after
// them). Nothing may crash, read out of bounds, hang or allocate without bound, and a read that
// fails must say why in the status.

#include "LegacyReadInput.h"

#include "readers/legacy/Fbx6Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ScratchInputFile scratch("fbx6fuzz");
    ReadLegacyInput<kit::Fbx6Reader>(scratch, data, size);
    return 0;
}
