// The "Media" block of files before 5.8: the clips that textures, camera backgrounds and light
// files name by media name. Each clip gives a file (its embedded content extracted into the
// media folder, or a file beside the file read), and every texture, camera and light naming the
// clip is pointed at that file.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FbxIOSettings.h"
#include "fileio/FieldFile.h"
#include "foundation/KitFileUtil.h"
#include "foundation/KitPath.h"
#include "geometry/FbxFileTexture.h"
#include "scene/FbxCamera.h"
#include "scene/FbxLight.h"
#include "scene/FbxScene.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kit
{

void Fbx5Reader::ForEachMediaVideo(FieldFile& file, const std::function<void()>& visit)
{
    if (!file.SelectField("Media"))
        return;
    if (file.EnterChildren())
    {
        if (file.SelectField("Video"))
        {
            if (file.EnterChildren())
            {
                while (file.SelectField("Video"))
                {
                    visit();
                    file.ReleaseField();
                }
                file.LeaveChildren();
            }
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

bool Fbx5Reader::ReadMedia(FbxScene& scene, const char* folder)
{
    FieldFile& file = *file_;
    if (!IsOldLayout())
        return true;
    std::vector<KitString> mediaNames;
    std::vector<KitString> fileNames;
    // Media name -> its position in the lists, so that a file of many clips is read in one pass.
    std::unordered_map<std::string, size_t> positions;
    ForEachMediaVideo(file,
                      [&]
                      {
                          const KitString name = StripNamePrefix(file.NextString());
                          // The first clip of a name wins.
                          if (name.IsEmptyText() || positions.count(name.ConstChars()) ||
                              !file.EnterChildren())
                              return;
                          if (KitString(file.StringOf("Type", "")) == "Clip")
                          {
                              KitString clip = ReadVideoProperties(folder);
                              if (!clip.IsEmptyText())
                              {
                                  positions.emplace(name.ConstChars(), mediaNames.size());
                                  mediaNames.push_back(name);
                                  fileNames.push_back(KitPath::Normalize(clip.ConstChars()));
                              }
                          }
                          file.LeaveChildren();
                      });
    if (mediaNames.empty())
        return true;

    // The clip's file, normalised, of a media name; null when no clip has the name.
    auto clipFile = [&](const char* mediaName) -> const KitString*
    {
        auto found = positions.find(mediaName ? mediaName : "");
        return found == positions.end() ? nullptr : &fileNames[found->second];
    };
    const bool extract = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true);
    KitArray<FbxFileTexture*> textures;
    scene.CollectMembers(textures);
    for (FbxFileTexture* texture : textures)
    {
        const KitString* clip = clipFile(texture->MediaName());
        if (!clip)
            continue;
        texture->StoreFileName(clip->ConstChars());
        if (KitString(texture->RelativeFileName()).IsEmptyText())
            texture->StoreRelativeFileName(file.ResolveRelativePath(clip->ConstChars()));
        if (extract && !KitFileUtil::PathExists(texture->FileName()))
        {
            KitString candidate = KitPath::Normalize(file.JoinFileFolder(texture->RelativeFileName()));
            if (KitFileUtil::PathExists(candidate.ConstChars()) &&
                !KitPath::IsExistingFolder(candidate.ConstChars()))
                texture->StoreFileName(candidate.ConstChars());
        }
    }
    KitArray<FbxCamera*> cameras;
    scene.CollectMembers(cameras);
    for (FbxCamera* camera : cameras)
        if (const KitString* clip = clipFile(camera->BackgroundFileName()))
            camera->WriteBackgroundMediaName(clip->ConstChars());
    KitArray<FbxLight*> lights;
    scene.CollectMembers(lights);
    for (FbxLight* light : lights)
    {
        const KitString name = light->fileName.ValueAsString();
        if (const KitString* clip = clipFile(name.ConstChars()))
            light->fileName.AssignAsString(*clip);
    }
    return true;
}

KitString Fbx5Reader::ReadVideoProperties(const char* /*folder*/)
{
    FieldFile& file = *file_;
    KitString fileName(file.StringOf("Filename", ""));
    KitString relativeName(file.StringOf("RelativeFilename", ""));
    const bool extract = OptionBool("Import|AdvOptGrp|FileFormat|Fbx|ExtractEmbeddedData", true);
    if (file.SelectField("Content"))
    {
        // The content is written only into the media folder, never over a file; a failed
        // extraction falls back to the file names of the record.
        const bool extracted =
            !extract || file.ExtractEmbeddedMedia(fileName, relativeName, "", nullptr);
        file.ReleaseField();
        if (extracted)
            return fileName;
    }
    return ChooseMediaFile(fileName.ConstChars(), relativeName.ConstChars());
}

} // namespace kit
