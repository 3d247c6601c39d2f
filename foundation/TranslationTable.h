// The translations of one language, read from an XLIFF 1.2 language file: each unit is kept
// under its id, or under its source text when it has none, with its target text. The first
// unit stored under a key wins. Tables are made with KitNew and released with KitDelete.
#pragma once

#include "foundation/KitString.h"
#include "foundation/KitStringMap.h"

namespace kit
{

class TranslationTable
{
public:
    explicit TranslationTable(const char* language) : language_(language) {}
    TranslationTable(const TranslationTable&) = delete;
    TranslationTable& operator=(const TranslationTable&) = delete;

    // A new table filled from the file at path; null when the path is not a readable regular
    // file holding XML. The parser fetches nothing from the network and expands no entities:
    // a reference to one of the file's own entities stays in the text as written ("&name;").
    static TranslationTable* Load(const char* language, const char* path);

    // The target of the unit stored under a non-empty text; otherwise the default, or the text
    // itself when the default is null. A null table translates nothing.
    static const char* Lookup(const TranslationTable* table, const char* text,
                              const char* defaultText);
    static bool Holds(const TranslationTable* table, const char* text);

    const KitString& Language() const { return language_; }
    int UnitCount() const { return units_.Count(); }
    // Stores the target under the id, or under the source when the id is empty.
    void AddUnit(const char* id, const char* source, const char* target);

private:
    KitString language_;
    KitStringMap<KitString> units_;
};

} // namespace kit
