// The header facts of a 7.x open, with the "SceneInfo" block of the header extension, which
// the reader's state reads when the file accepts the extension (unless the open only probes
// the version).
#pragma once

#include "fileio/FileHeaderInfo.h"

namespace kit
{

class FbxDocumentInfo;
class Fbx7ReaderImpl;

class Fbx7HeaderInfo : public FileHeaderInfo
{
public:
    Fbx7HeaderInfo(Fbx7ReaderImpl* state, bool readSceneInfo)
        : state_(state), readSceneInfo_(readSceneInfo)
    {
    }
    ~Fbx7HeaderInfo() override { DropSceneInfo(); }

    void Reset() override;
    // Reads the "SceneInfo" block at the current level in place of the one held, when asked
    // to; true.
    bool Accept(FieldFile& file) override;

    // The scene information read, now the caller's; null when there was none.
    FbxDocumentInfo* TakeSceneInfo();

private:
    void DropSceneInfo();

    FbxDocumentInfo* sceneInfo_ = nullptr;
    Fbx7ReaderImpl* state_;
    bool readSceneInfo_;
};

} // namespace kit
