#include "objects/ClassTypeRegistry.h"

#include <algorithm>

namespace kit
{

namespace
{
// Most type names are short: one block holds those of the kit's whole class table.
constexpr size_t kTextBlockBytes = 4096;
} // namespace

const char* ClassTypeRegistry::KeepText(const char* text)
{
    if (!*text)
        return "";
    const size_t bytes = std::strlen(text) + 1;
    if (bytes > blockRoom_)
    {
        const size_t blockBytes = std::max(bytes, kTextBlockBytes);
        char* block = static_cast<char*>(KitMalloc(blockBytes));
        if (!block)
            return nullptr;
        if (textBlocks_.Append(block) < 0)
        {
            KitFree(block);
            return nullptr;
        }
        cursor_ = block;
        blockRoom_ = blockBytes;
    }
    char* copy = cursor_;
    std::memcpy(copy, text, bytes);
    cursor_ += bytes;
    blockRoom_ -= bytes;
    return copy;
}

void ClassTypeRegistry::Clear()
{
    classes_.clear();
    for (char* block : textBlocks_)
        KitFree(block);
    textBlocks_.Clear();
    cursor_ = nullptr;
    blockRoom_ = 0;
}

bool ClassTypeRegistry::Insert(ClassRef classRef)
{
    if (classRef.IsNull())
        return false;
    Probe probe(ClassInfo::FileTypeName(classRef, false), ClassInfo::SubTypeName(classRef));
    auto place = classes_.lower_bound(probe);
    if (place != classes_.end() && !Less()(probe, place->first))
        return false;
    const Key key(KeepText(probe.first), KeepText(probe.second));
    if (!key.first || !key.second)
        return false;
    classes_.emplace_hint(place, key, classRef.Info());
    return true;
}

ClassRef ClassTypeRegistry::Find(const char* fileTypeName, const char* subTypeName) const
{
    auto found =
        classes_.find(Probe(fileTypeName ? fileTypeName : "", subTypeName ? subTypeName : ""));
    return ClassRef(found == classes_.end() ? nullptr : found->second);
}

} // namespace kit
