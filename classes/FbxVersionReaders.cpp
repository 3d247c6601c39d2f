// The readers the FBX reader factory makes for each major version. A null entry stands for a
// reader not built yet: files of that version are recognised and refused.
#include "fileio/FbxReaderFactory.h"

namespace kit
{

const FbxVersionReaderMakers& FbxVersionReaders()
{
    static constexpr FbxVersionReaderMakers kMakers = {nullptr, nullptr, nullptr};
    return kMakers;
}

} // namespace kit
