// The readers the FBX reader factory makes for each major version. A null entry stands for a
// reader not built: files of that version are recognised and refused.
#include "fileio/FbxReaderFactory.h"
#include "readers/fbx7/Fbx7Reader.h"
#include "readers/legacy/Fbx5Reader.h"
#include "readers/legacy/Fbx6Reader.h"

namespace kit
{

const FbxVersionReaderMakers& FbxVersionReaders()
{
    static constexpr FbxVersionReaderMakers kMakers = {&Fbx5Reader::Make, &Fbx6Reader::Make,
                                                       &Fbx7Reader::Make};
    return kMakers;
}

} // namespace kit
