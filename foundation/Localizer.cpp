/*
 * Keeps a case-insensitive map from language name to translation table; an entry is null until its
 * table is loaded. ScanOnce fills the names from a folder listing on first use, guarded by an
 * atomic flag and the mutex. TableFor loads tables lazily. current_ points at a table in the map,
 * so any code that deletes tables clears current_ first. SelectLanguage and ScanOnce call TableFor
 * while holding the mutex, so the nested lock relies on the mutex being reentrant.
 */
#include "foundation/Localizer.h"

#include "foundation/FolderIterator.h"
#include "foundation/KitPath.h"

#include <string_view>

namespace kit
{

namespace
{

// Scoped lock, released on every return path.
class MutexHold
{
public:
    explicit MutexHold(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;
    ~MutexHold() { mutex_.Unlock(); }

private:
    Mutex& mutex_;
};

} // namespace

Localizer::Localizer() = default;

Localizer::~Localizer()
{
    ClearLanguages();
}

Localizer* Localizer::Create()
{
    return KitNew<Localizer>();
}

void Localizer::Destroy(Localizer*& holder)
{
    KitDelete(holder);
    holder = nullptr;
}

void Localizer::SetFolder(const char* folder)
{
    if (folder && *folder)
    {
        MutexHold hold(mutex_);
        folder_ = folder;
    }
}

void Localizer::SetPrefix(const char* prefix)
{
    if (prefix && *prefix)
    {
        MutexHold hold(mutex_);
        prefix_ = prefix;
    }
}

KitString Localizer::FileFor(const char* language) const
{
    // The language becomes part of a file name, so it may name nothing else.
    std::string_view text = language ? language : "";
    // Rejects names such as "../x" or "a/b"; "fr" with prefix "FBXLOG" becomes "FBXLOG-fr.xlf"
    // under the folder.
    if (text.find_first_of("/\\") != std::string_view::npos ||
        text.find("..") != std::string_view::npos)
        return KitString();
    KitString name = prefix_ + "-" + language + "." + extension_;
    KitString path;
    KitPath::JoinInsideFolder(folder_, name, path);
    return path;
}

void Localizer::ScanOnce()
{
    // Double-checked: the acquire load is the fast path, and the relaxed recheck is enough because
    // the mutex orders it against the store below.
    if (scanned_.load(std::memory_order_acquire))
        return;
    MutexHold hold(mutex_);
    if (scanned_.load(std::memory_order_relaxed))
        return;
    // A listing is read only when a prefix is set and the map holds at most one language.
    if (languages_.size() <= 1 && !prefix_.IsEmptyText())
        ScanFolder();
    // scanned_ is set before TableFor, whose own ScanOnce call then returns at once instead of
    // rescanning.
    scanned_.store(true, std::memory_order_release);
    if (!current_)
        current_ = TableFor("en");
}

void Localizer::ScanFolder()
{
    FolderIterator listing;
    if (!listing.Begin(folder_.IsEmptyText() ? "./" : folder_.ConstChars()))
        return;
    size_t prefixLength = prefix_.Length();
    size_t extensionLength = extension_.Length();
    do
    {
        KitString name = listing.EntryName();
        size_t length = name.Length();
        // prefix, one separating character, the language, "." and the extension
        if (length < prefixLength + 1 + 1 + extensionLength ||
            name.Prefix(prefixLength).CollateNoCase(prefix_) != 0 ||
            KitPath::ExtensionPart(name) != extension_)
            continue;
        KitString language =
            name.Substring(prefixLength + 1, length - prefixLength - 1 - 1 - extensionLength);
        // A name found again that already has a loaded table loses that table so it loads afresh;
        // current_ is cleared first so it never points at freed memory.
        auto [place, added] = languages_.try_emplace(language, nullptr);
        if (!added && place->second)
        {
            if (current_ == place->second)
                current_ = nullptr;
            KitDelete(place->second);
            place->second = nullptr;
        }
    } while (listing.Advance());
}

int Localizer::LanguageCount()
{
    ScanOnce();
    return int(languages_.size());
}

const char* Localizer::LanguageAt(int index)
{
    ScanOnce();
    if (index < 0 || size_t(index) >= languages_.size())
        return "";
    // The map is ordered by NoCaseLess, so the index follows name order; reaching it walks the map
    // linearly.
    auto place = languages_.begin();
    std::advance(place, index);
    return place->first;
}

TranslationTable* Localizer::TableFor(const char* language)
{
    ScanOnce();
    if (!language || !*language)
        return nullptr;
    MutexHold hold(mutex_);
    auto place = languages_.find(KitString(language));
    if (place != languages_.end())
    {
        // A null entry from the scan is loaded on first request; if the load fails it stays null
        // and the next call tries again.
        if (!place->second)
            place->second = TranslationTable::Load(place->first, FileFor(place->first));
        return place->second;
    }
    TranslationTable* table = TranslationTable::Load(language, FileFor(language));
    // A language missing from the scan is remembered only when its table loads.
    if (table)
        languages_.try_emplace(KitString(language), table);
    return table;
}

TranslationTable* Localizer::CurrentTable()
{
    ScanOnce();
    MutexHold hold(mutex_);
    return current_;
}

bool Localizer::SelectLanguage(const char* language)
{
    ScanOnce();
    MutexHold hold(mutex_);
    // Selecting the current language again, in any case, keeps the current table without a lookup.
    if (current_ && current_->Language().CollateNoCase(language) == 0)
        return true;
    TranslationTable* table = TableFor(language);
    if (!table)
        return false;
    current_ = table;
    return true;
}

void Localizer::Reset()
{
    ClearLanguages();
}

void Localizer::ClearLanguages()
{
    for (auto& [language, table] : languages_)
        KitDelete(table);
    languages_.clear();
    current_ = nullptr;
    // Clearing scanned_ makes the next use scan the folder again and reselect "en".
    scanned_.store(false, std::memory_order_release);
}

} // namespace kit
