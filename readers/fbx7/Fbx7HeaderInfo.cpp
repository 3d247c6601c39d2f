#include "readers/fbx7/Fbx7HeaderInfo.h"

#include "objects/FbxDocumentInfo.h"
#include "readers/fbx7/Fbx7ReaderImpl.h"

namespace kit
{

void Fbx7HeaderInfo::Reset()
{
    FileHeaderInfo::Reset();
    DropSceneInfo();
}

bool Fbx7HeaderInfo::Accept(FieldFile& file)
{
    if (!readSceneInfo_)
        return true;
    // The state reads through its own file pointer, which is this file while it opens.
    FieldFile* own = state_->file_;
    state_->file_ = &file;
    FbxDocumentInfo* read = state_->ReadSceneInfo();
    state_->file_ = own;
    DropSceneInfo();
    sceneInfo_ = read;
    return true;
}

FbxDocumentInfo* Fbx7HeaderInfo::TakeSceneInfo()
{
    FbxDocumentInfo* taken = sceneInfo_;
    sceneInfo_ = nullptr;
    return taken;
}

void Fbx7HeaderInfo::DropSceneInfo()
{
    if (sceneInfo_)
        sceneInfo_->DropObject(false);
    sceneInfo_ = nullptr;
}

} // namespace kit
