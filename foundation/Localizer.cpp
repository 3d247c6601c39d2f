#include "foundation/Localizer.h"

#include "foundation/FolderIterator.h"
#include "foundation/KitPath.h"

namespace kit
{

namespace
{

class MutexHold
{
public:
    explicit MutexHold(Mutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;
    ~MutexHold() { mMutex.Unlock(); }

private:
    Mutex& mMutex;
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
        MutexHold hold(mMutex);
        mFolder = folder;
    }
}

void Localizer::SetPrefix(const char* prefix)
{
    if (prefix && *prefix)
    {
        MutexHold hold(mMutex);
        mPrefix = prefix;
    }
}

KitString Localizer::FileFor(const char* language) const
{
    KitString name = mPrefix + "-" + language + "." + mExtension;
    return KitPath::JoinFolderAndName(mFolder, name, true);
}

void Localizer::ScanOnce()
{
    if (mScanned.load(std::memory_order_acquire))
        return;
    MutexHold hold(mMutex);
    if (mScanned.load(std::memory_order_relaxed))
        return;
    if (mLanguages.size() <= 1 && !mPrefix.IsEmptyText())
        ScanFolder();
    mScanned.store(true, std::memory_order_release);
    if (!mCurrent)
        mCurrent = TableFor("en");
}

void Localizer::ScanFolder()
{
    FolderIterator listing;
    if (!listing.Begin(mFolder.IsEmptyText() ? "./" : mFolder.ConstChars()))
        return;
    size_t prefixLength = mPrefix.Length();
    size_t extensionLength = mExtension.Length();
    do
    {
        KitString name = listing.EntryName();
        size_t length = name.Length();
        // prefix, one separating character, the language, "." and the extension
        if (length < prefixLength + 1 + 1 + extensionLength ||
            name.Prefix(prefixLength).CollateNoCase(mPrefix) != 0 ||
            KitPath::ExtensionPart(name) != mExtension)
            continue;
        KitString language =
            name.Substring(prefixLength + 1, length - prefixLength - 1 - 1 - extensionLength);
        auto [place, added] = mLanguages.try_emplace(language, nullptr);
        if (!added && place->second)
        {
            if (mCurrent == place->second)
                mCurrent = nullptr;
            KitDelete(place->second);
            place->second = nullptr;
        }
    } while (listing.Advance());
}

int Localizer::LanguageCount()
{
    ScanOnce();
    return int(mLanguages.size());
}

const char* Localizer::LanguageAt(int index)
{
    ScanOnce();
    if (index < 0 || size_t(index) >= mLanguages.size())
        return "";
    auto place = mLanguages.begin();
    std::advance(place, index);
    return place->first;
}

TranslationTable* Localizer::TableFor(const char* language)
{
    ScanOnce();
    if (!language || !*language)
        return nullptr;
    MutexHold hold(mMutex);
    auto place = mLanguages.find(KitString(language));
    if (place != mLanguages.end())
    {
        if (!place->second)
            place->second = TranslationTable::Load(place->first, FileFor(place->first));
        return place->second;
    }
    TranslationTable* table = TranslationTable::Load(language, FileFor(language));
    if (table)
        mLanguages.try_emplace(KitString(language), table);
    return table;
}

TranslationTable* Localizer::CurrentTable()
{
    ScanOnce();
    MutexHold hold(mMutex);
    return mCurrent;
}

bool Localizer::SelectLanguage(const char* language)
{
    ScanOnce();
    MutexHold hold(mMutex);
    if (mCurrent && mCurrent->Language().CollateNoCase(language) == 0)
        return true;
    TranslationTable* table = TableFor(language);
    if (!table)
        return false;
    mCurrent = table;
    return true;
}

void Localizer::Reset()
{
    ClearLanguages();
}

void Localizer::ClearLanguages()
{
    for (auto& [language, table] : mLanguages)
        KitDelete(table);
    mLanguages.clear();
    mCurrent = nullptr;
    mScanned.store(false, std::memory_order_release);
}

} // namespace kit
