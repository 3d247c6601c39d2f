/*
 * FormatList owns its entries, and an entry's index is its id. Add walks an info function's
 * null-terminated extension list and places one entry per extension, appending it or replacing a
 * same-named one. Look-ups scan the entries in id order and ignore letter case. FormatRegistry is
 * made once per manager and stored in the manager's slot; it holds a reader list and a writer list
 * and marks as built-in the entries added while registeringBuiltIns_ is set. MakeReader turns an
 * id into a reader through its entry's create function.
 */
#include "fileio/FormatRegistry.h"

#include "foundation/KitMemory.h"

#include <cstring>
#include <strings.h>

namespace kit
{

// --- FormatList ---

FormatList::~FormatList()
{
    // The list owns every entry, replaced ones excepted, since Add deletes those itself.
    for (FormatEntry* entry : entries_)
        KitDelete(entry);
}

void FormatList::Add(ReaderCreateFn create, FormatInfoFn info, int& firstId, int& count,
                     FormatOptionsFn options, bool replace, bool builtIn)
{
    // Reset first, so that each early return reports -1 and 0.
    firstId = -1;
    count = 0;
    if (!info)
        return;
    const auto* extensions = static_cast<const char* const*>(info(0, 0));
    const auto* descriptions = static_cast<const char* const*>(info(1, 0));
    if (!extensions)
        return;
    // The list's size before this registration is stored in every entry it adds, as the base of
    // the sub-index MakeReader computes.
    const int registrationFirstId = entries_.Count();
    for (int i = 0; extensions[i]; ++i)
    {
        const auto* nativeFlag =
            static_cast<const uint8_t*>(info(FormatRegistry::kNativeFlagItem, i));
        FormatEntry* entry = KitNew<FormatEntry>(FormatEntry{
            extensions[i], descriptions && descriptions[i] ? descriptions[i] : "", create, options,
            registrationFirstId, nativeFlag && *nativeFlag != 0, builtIn});
        // Running out of memory stops the registration; entries already placed stay, and count
        // tells how many.
        if (!entry)
            return;
        // With replace, registering "FBX" while "fbx" holds id 0 deletes entry 0 and puts the new
        // one there; firstId becomes 0 and count 1.
        int place = replace ? IdByExtension(extensions[i]) : -1;
        if (place >= 0)
        {
            KitDelete(entries_[place]);
            entries_[place] = entry;
        }
        else if ((place = entries_.Append(entry)) < 0)
        {
            KitDelete(entry);
            return;
        }
        // The first placed entry's id, which after a replacement can be lower than the ids
        // appended later.
        if (firstId == -1)
            firstId = place;
        ++count;
    }
}

const FormatEntry* FormatList::At(int id) const
{
    return id >= 0 && id < entries_.Count() ? entries_[id] : nullptr;
}

const char* FormatList::Extension(int id) const
{
    const FormatEntry* entry = At(id);
    return entry ? entry->extension : nullptr;
}

const char* FormatList::Description(int id) const
{
    const FormatEntry* entry = At(id);
    return entry ? entry->description : nullptr;
}

bool FormatList::IsNative(int id) const
{
    const FormatEntry* entry = At(id);
    return entry && entry->native;
}

bool FormatList::IsBuiltIn(int id) const
{
    const FormatEntry* entry = At(id);
    return entry && entry->builtIn;
}

int FormatList::IdByExtension(const char* extension) const
{
    if (!extension)
        return -1;
    // The lowest matching id wins when several entries share an extension.
    for (int id = 0; id < entries_.Count(); ++id)
        if (strcasecmp(entries_[id]->extension, extension) == 0)
            return id;
    return -1;
}

int FormatList::IdByDescription(const char* description) const
{
    if (!description)
        return -1;
    for (int id = 0; id < entries_.Count(); ++id)
        if (strcasecmp(entries_[id]->description, description) == 0)
            return id;
    return -1;
}

bool FormatList::IdForPath(const char* path, int& id) const
{
    // Only the text after the last dot counts: "scene.backup.fbx" looks up "fbx", and
    // "dir.v2/file" looks up "v2/file", which matches no entry.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return false;
    // The look-up ignores letter case, so the extension needs no lower-cased copy.
    id = IdByExtension(dot + 1);
    return id != -1;
}

int FormatList::IdForFile(const char* path) const
{
    int id = -1;
    // A path without an extension and one whose extension no entry has both get the native id,
    // which is -1 until SetNativeId.
    return IdForPath(path, id) ? id : nativeId_;
}

void FormatList::FillOptions(FbxIOSettings* settings) const
{
    for (const FormatEntry* entry : entries_)
        if (entry->options)
            entry->options(settings);
}

// --- FormatRegistry ---

FormatRegistry* FormatRegistry::Of(FbxObjectManager* manager)
{
    if (!manager)
        return nullptr;
    // Later calls return the registry stored in the slot, so a manager has one registry.
    if (ManagerService* held = manager->FormatRegistrySlot())
        return static_cast<FormatRegistry*>(held);
    FormatRegistry* registry = KitNew<FormatRegistry>();
    manager->SetFormatRegistrySlot(registry);
    return registry;
}

FormatRegistry::FormatRegistry()
{
    // Registered in the constructor, so the first Of already returns the built-in formats.
    RegisterBuiltInFormats();
}

void FormatRegistry::AddReaderFormat(ReaderCreateFn create, FormatInfoFn info, int& firstId,
                                     int& count, FormatOptionsFn options, bool replace)
{
    // The entry's built-in flag follows registeringBuiltIns_ at the moment of the call.
    readers_.Add(create, info, firstId, count, options, replace, registeringBuiltIns_);
}

void FormatRegistry::AddWriterFormat(FormatInfoFn info, int& firstId, int& count,
                                     FormatOptionsFn options, bool replace)
{
    // Writer entries get no create function, so no writer can be made from them.
    writers_.Add(nullptr, info, firstId, count, options, replace, registeringBuiltIns_);
}

FileReader* FormatRegistry::MakeReader(FbxObjectManager* manager, FbxImporter* importer,
                                       int id) const
{
    const FormatEntry* entry = readers_.At(id);
    if (!entry || !entry->create)
        return nullptr;
    // For a registration whose first id is 3, id 4 reaches the create function as sub-index 1.
    return entry->create(manager, importer, id - entry->firstId, id);
}

} // namespace kit
