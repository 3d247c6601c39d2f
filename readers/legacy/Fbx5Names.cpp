// The name and mode conversions the 5.x readers share.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/FieldFile.h"
#include "foundation/KitFileUtil.h"
#include "readers/legacy/NamedCodes.h"
#include "readers/legacy/ProducerCameraNames.h"

namespace kit
{

// Each prefix in the list is handed to WithoutModelPrefix along with the name, and the name comes
// back without the prefix it starts with; these camera names are matched in place of the general
// model prefix.
KitString Fbx5Reader::StripProducerNamePrefix(const char* name)
{
    // "Producer Bottom" is not among them: such a name stays as it is.
    return WithoutModelPrefix(name, {"Producer Perspective", "Producer Top", "Producer Front",
                                     "Producer Back", "Producer Right", "Producer Left",
                                     "Camera Switcher"});
}

// Returns the first joined path that exists, the plain name before the relative one. If neither
// exists, it returns the joined plain name when one was given, else the joined relative name. For
// example, "a.avi" missing but "tex/a.avi" present gives the joined relative path.
KitString Fbx5Reader::ChooseMediaFile(const char* fileName, const char* relativeFileName)
{
    const KitString file(fileName);
    const KitString relative(relativeFileName);
    const KitString joinedFile =
        file.IsEmptyText() ? KitString() : KitString(file_->JoinFileFolder(file.ConstChars()));
    const KitString joinedRelative = relative.IsEmptyText()
                                         ? KitString()
                                         : KitString(file_->JoinFileFolder(relative.ConstChars()));
    if (!file.IsEmptyText() && KitFileUtil::PathExists(joinedFile.ConstChars()))
        return joinedFile;
    if (!relative.IsEmptyText() && KitFileUtil::PathExists(joinedRelative.ConstChars()))
        return joinedRelative;
    if (!file.IsEmptyText())
        return joinedFile;
    return joinedRelative;
}

int32_t Fbx5Reader::TextureBlendModeFromName(const char* name)
{
    // The numbers are codes, not positions in the table: "MaxBlend" gives 31. A name not in the
    // table gets whatever CodeOfName returns for it.
    static constexpr NamedCode kModes[] = {
        {"Add", 1}, {"Modulate", 2}, {"Modulate2", 3}, {"Over", 4}, {"MaxBlend", 31}};
    return CodeOfName(kModes, name);
}

int32_t Fbx5Reader::MappingModeFromName(const char* name)
{
    // There is no code 4: "AllSame" gives 5, the same code ReadMaterialAssignation passes for
    // "AllSame".
    static constexpr NamedCode kModes[] = {
        {"ByVertice", 1}, {"ByPolygonVertex", 2}, {"ByPolygon", 3}, {"AllSame", 5}};
    return CodeOfName(kModes, name);
}

} // namespace kit
