// Finds and loads the language files of one family: prefix + "-" + language + ".xlf" in one
// folder (the working folder when none is set). The folder is scanned on first use, tables
// are loaded on demand and kept until Reset or destruction; the table of "en" starts current.
// Language names compare without regard to case. Operations lock a reentrant mutex, except
// LanguageCount, LanguageAt and Reset, which belong to the owner's thread.
#pragma once

#include "foundation/KitMemory.h"
#include "foundation/KitString.h"
#include "foundation/Mutex.h"
#include "foundation/TranslationTable.h"

#include <atomic>
#include <map>

namespace kit
{

class Localizer
{
public:
    Localizer();
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;
    ~Localizer();

    // A heap localizer made with KitNew; null when memory runs out.
    static Localizer* Create();
    // Destroys the localizer with its tables and clears the holder.
    static void Destroy(Localizer*& holder);

    // A null or empty text changes nothing.
    void SetFolder(const char* folder);
    void SetPrefix(const char* prefix);
    const KitString& FolderText() const { return folder_; }
    const KitString& PrefixText() const { return prefix_; }
    // The path of a language's file under the folder; "" for a language name holding a
    // separator or "..", or a path that would leave the folder.
    KitString FileFor(const char* language) const;

    void ScanOnce();
    int LanguageCount();
    // In name order; "" outside [0, count).
    const char* LanguageAt(int index);
    // The loaded table of a language, loading it when needed; null for a null or empty
    // language or one without a readable file.
    TranslationTable* TableFor(const char* language);
    TranslationTable* CurrentTable();
    // False, and the current table kept, when the language has no table.
    bool SelectLanguage(const char* language);
    // Forgets every table, the current one and the scan.
    void Reset();

private:
    struct NoCaseLess
    {
        bool operator()(const KitString& a, const KitString& b) const
        {
            return a.CollateNoCase(b) < 0;
        }
    };
    using LanguageMap = std::map<KitString, TranslationTable*, NoCaseLess,
                                 KitAllocator<std::pair<const KitString, TranslationTable*>>>;

    void ScanFolder();
    void ClearLanguages();

    Mutex mutex_;
    KitString folder_;
    KitString prefix_;
    KitString extension_{"xlf"};
    std::atomic<bool> scanned_{false};
    LanguageMap languages_;
    TranslationTable* current_ = nullptr;
};

} // namespace kit
