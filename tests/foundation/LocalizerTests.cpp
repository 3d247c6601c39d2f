/*
 * Tests Localizer, which finds the language files named prefix-language.xlf in a folder and hands
 * out a TranslationTable for each language, and TranslationTable, which loads one XLIFF file's
 * trans-units for a single language and looks texts up by id. Cases run against a fixed family
 * under KESTROVA_TEST_DATA or against ScratchFolder files built with the Unit and Xliff helpers.
 * The localizer starts on the English table when one exists, switches tables with SelectLanguage,
 * and keeps the current table when a switch fails. The cases also pin down what loading turns
 * away: entity expansion, non-regular or malformed files, units and files for other languages, and
 * language names that would reach outside the folder.
 */
#include "ScratchFolder.h"
#include "foundation/KitPath.h"
#include "foundation/Localizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kit;

namespace
{

const std::string kFamily = std::string(KESTROVA_TEST_DATA) + "/localizer";

// Collects language names in index order; the expectations show that order is alphabetical.
std::vector<std::string> Languages(Localizer& localizer)
{
    std::vector<std::string> names;
    for (int i = 0; i < localizer.LanguageCount(); ++i)
        names.push_back(localizer.LanguageAt(i));
    return names;
}

std::string Translate(const TranslationTable* table, const char* text)
{
    return TranslationTable::Lookup(table, text, "<none>");
}

// The attributes are pasted straight after "<target", so a non-empty value must begin with a
// space; ids and texts go in unescaped.
std::string Unit(const char* id, const char* source, const char* target,
                 const char* targetAttributes = "")
{
    return std::string("<trans-unit id=\"") + id + "\"><source>" + source + "</source><target" +
           targetAttributes + ">" + target + "</target></trans-unit>";
}

// The doctype goes between the XML declaration and the root element, so a test can declare
// entities there.
std::string Xliff(const std::string& units, const char* fileAttributes = "source-language=\"en\"",
                  const char* doctype = "")
{
    return std::string("<?xml version=\"1.0\"?>\n") + doctype + "<xliff version=\"1.2\"><file " +
           fileAttributes + "><body>" + units + "</body></file></xliff>\n";
}

} // namespace

TEST(Localizer, ScansTheFamilyAndStartsWithEnglish)
{
    Localizer localizer;
    localizer.SetFolder(kFamily.c_str());
    localizer.SetPrefix("FBXLOG");
    // FBXLOG-it.XLF has the extension in other case and does not belong to the family.
    EXPECT_EQ(Languages(localizer), (std::vector<std::string>{"de", "en", "fr"}));
    // An index past the end or below zero gives empty text, not null.
    EXPECT_STREQ(localizer.LanguageAt(3), "");
    EXPECT_STREQ(localizer.LanguageAt(-1), "");

    TranslationTable* english = localizer.CurrentTable();
    ASSERT_NE(english, nullptr);
    EXPECT_STREQ(english->Language(), "en");
    EXPECT_EQ(Translate(english, "greeting"), "Hello there, {name}");
    EXPECT_EQ(Translate(english, "Disk full"), "The disk is full");
    EXPECT_EQ(Translate(english, "unknown"), "<none>");
    // With a null fallback, Lookup returns the looked-up text itself.
    EXPECT_STREQ(TranslationTable::Lookup(english, "unknown", nullptr), "unknown");
    // FileFor joins the folder, the prefix, a hyphen, the language and ".xlf".
    EXPECT_STREQ(localizer.FileFor("de"), (kFamily + "/FBXLOG-de.xlf").c_str());
}

TEST(Localizer, EmptyFolderMeansTheWorkingFolder)
{
    // The tests after this one find relative paths where they expect them.
    struct RestoreWorkingFolder
    {
        // The working folder is saved before the test changes it, and the destructor restores it
        // even when an assertion ends the test early.
        KitString saved = KitPath::WorkingFolder();
        ~RestoreWorkingFolder() { KitPath::ChangeWorkingFolder(saved.ConstChars()); }
    } restore;
    // No SetFolder call follows, so the scan uses the working folder.
    ASSERT_TRUE(KitPath::ChangeWorkingFolder(kFamily.c_str()));
    Localizer localizer;
    localizer.SetPrefix("FBXLOG");
    EXPECT_EQ(Languages(localizer), (std::vector<std::string>{"de", "en", "fr"}));
    ASSERT_NE(localizer.CurrentTable(), nullptr);
    EXPECT_STREQ(localizer.CurrentTable()->Language(), "en");

    ScratchFolder scratch;
    std::filesystem::copy_file(kFamily + "/FBXLOG-de.xlf", scratch / "FBXLOG-de.xlf");
    ASSERT_TRUE(KitPath::ChangeWorkingFolder(scratch.Path().c_str()));
    Localizer withoutEnglish;
    withoutEnglish.SetPrefix("FBXLOG");
    // Without an English file nothing is current; the only other language is not chosen in its
    // place.
    EXPECT_EQ(withoutEnglish.CurrentTable(), nullptr);
    EXPECT_EQ(Languages(withoutEnglish), std::vector<std::string>{"de"});
}

TEST(Localizer, LanguageFileRulesDecideWhichUnitsCount)
{
    Localizer localizer;
    localizer.SetFolder(kFamily.c_str());
    localizer.SetPrefix("FBXLOG");
    // Language names match without regard to case: "DE" and "de" give the same table, and it
    // reports "de".
    TranslationTable* german = localizer.TableFor("DE");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(localizer.TableFor("de"), german);
    EXPECT_STREQ(german->Language(), "de");

    EXPECT_EQ(Translate(german, "greeting"), "Hallo {name}");
    EXPECT_EQ(Translate(german, "Bob"), "Robert");
    EXPECT_EQ(Translate(german, "first-wins"), "Eins");
    // A source in another language clears the source text; with no id the unit is dropped.
    EXPECT_FALSE(TranslationTable::Holds(german, "Pomme"));
    EXPECT_FALSE(TranslationTable::Holds(german, ""));
    // A target in another language, a file from another source language and a file for
    // another target language add nothing.
    EXPECT_FALSE(TranslationTable::Holds(german, "wrong-language"));
    EXPECT_FALSE(TranslationTable::Holds(german, "from-french"));
    EXPECT_FALSE(TranslationTable::Holds(german, "for-italian"));
    EXPECT_EQ(german->UnitCount(), 3);

    // Unknown, empty and null language names all give no table.
    EXPECT_EQ(localizer.TableFor("zz"), nullptr);
    EXPECT_EQ(localizer.TableFor(""), nullptr);
    EXPECT_EQ(localizer.TableFor(nullptr), nullptr);
}

TEST(Localizer, SelectLanguageKeepsTheCurrentTableOnFailure)
{
    ScratchFolder scratch;
    std::filesystem::copy_file(kFamily + "/FBXLOG-de.xlf", scratch / "FBXLOG-de.xlf");
    std::filesystem::copy_file(kFamily + "/FBXLOG-en.xlf", scratch / "FBXLOG-en.xlf");
    Localizer localizer;
    localizer.SetFolder(scratch.Path().c_str());
    localizer.SetPrefix("FBXLOG");
    ASSERT_TRUE(localizer.SelectLanguage("de"));
    TranslationTable* german = localizer.CurrentTable();
    // Already current: nothing is loaded, so the file is no longer needed.
    std::filesystem::remove(scratch / "FBXLOG-de.xlf");
    EXPECT_TRUE(localizer.SelectLanguage("DE"));
    // A failed switch leaves the German table current.
    EXPECT_FALSE(localizer.SelectLanguage("xx"));
    EXPECT_EQ(localizer.CurrentTable(), german);
    EXPECT_TRUE(localizer.SelectLanguage("en"));
    EXPECT_STREQ(localizer.CurrentTable()->Language(), "en");

    // After Reset only "en" is listed and English is current.
    localizer.Reset();
    EXPECT_EQ(Languages(localizer), std::vector<std::string>{"en"});
    EXPECT_STREQ(localizer.CurrentTable()->Language(), "en");

    Localizer* owned = Localizer::Create();
    ASSERT_NE(owned, nullptr);
    owned->SetPrefix("");
    EXPECT_TRUE(owned->PrefixText().IsEmptyText());
    EXPECT_STREQ(owned->FolderText(), "");
    // Destroy takes the pointer by reference and sets it to null.
    Localizer::Destroy(owned);
    EXPECT_EQ(owned, nullptr);
}

TEST(Localizer, LanguageFilesExpandNoEntitiesAndMustBeRegularFiles)
{
    ScratchFolder scratch;
    // This text would appear in a translation if the external entity were resolved.
    scratch.Write("secret.txt", "TOPSECRET");
    scratch.Write("FBXLOG-en.xlf",
                  Xliff(Unit("outside", "a", "&outside;") + Unit("inside", "b", "&inside;") +
                            Unit("plain", "c", "ok"),
                        "source-language=\"en\"",
                        "<!DOCTYPE xliff [\n<!ENTITY outside SYSTEM \"secret.txt\">\n"
                        "<!ENTITY inside \"expanded\">\n]>\n"));
    // The elements are never closed, so the XML is malformed.
    scratch.Write("FBXLOG-xx.xlf", "<xliff><file source-language=\"en\"><body>");
    // A FIFO and a folder that carry language-file names.
    ASSERT_EQ(::mkfifo((scratch / "FBXLOG-ff.xlf").c_str(), 0600), 0);
    std::filesystem::create_directory(scratch / "FBXLOG-dd.xlf");

    Localizer localizer;
    localizer.SetFolder(scratch.Path().c_str());
    localizer.SetPrefix("FBXLOG");
    TranslationTable* english = localizer.CurrentTable();
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(Translate(english, "plain"), "ok");
    // References stay as written.
    EXPECT_EQ(Translate(english, "outside"), "&outside;");
    EXPECT_EQ(Translate(english, "inside"), "&inside;");
    // Malformed XML, a FIFO (which must not block the read) and a folder give no table.
    EXPECT_EQ(localizer.TableFor("xx"), nullptr);
    EXPECT_EQ(localizer.TableFor("ff"), nullptr);
    EXPECT_EQ(localizer.TableFor("dd"), nullptr);
}

TEST(Localizer, LanguageNamesCannotLeaveTheFolder)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "family");
    // e.xlf sits one level above the family folder, so a ".." in a language name could reach it.
    scratch.Write("e.xlf", Xliff(Unit("k", "s", "outside")));
    scratch.Write("FBXLOG-ok.xlf", Xliff(Unit("k", "s", "outside")));
    Localizer localizer;
    localizer.SetFolder((scratch / "family").c_str());
    localizer.SetPrefix("FBXLOG");
    // Each name contains a path separator or "..". Even "a..b", which would stay inside the
    // folder, is refused: FileFor gives empty text and TableFor gives no table.
    for (const char* language : {"x/../../e", "x\\..\\..\\e", "/../../e", "..", "a..b"})
    {
        EXPECT_STREQ(localizer.FileFor(language), "") << language;
        EXPECT_EQ(localizer.TableFor(language), nullptr) << language;
    }
    // A name that is allowed still gets a path even though no such file exists.
    EXPECT_STREQ(localizer.FileFor("de"), (scratch / "family/FBXLOG-de.xlf").c_str());
}

TEST(TranslationTable, EntityReferencesStayAsWritten)
{
    ScratchFolder scratch;
    const char* doctype = "<!DOCTYPE xliff [\n<!ENTITY en \"en\">\n<!ENTITY de \"de\">\n"
                          "<!ENTITY mid \"MIDDLE\">\n]>\n";
    // Attributes do not expand: "&en;" is no source language, "&de;" no target language.
    std::string refused = scratch.Write(
        "refused.xlf", Xliff(Unit("k", "s", "t"), "source-language=\"&en;\"", doctype));
    // The declared entity stays as "&mid;", the predefined "&amp;" becomes "&", and the CDATA
    // section adds " d": the expected result is "a &mid; b & c d".
    std::string units = Unit("split", "s", "a &mid; b &amp; c<![CDATA[ d]]>") +
                        Unit("lang", "s", "t", " xml:lang=\"&de;\"") +
                        Unit("first", "s", "&mid; tail");
    std::string accepted =
        scratch.Write("accepted.xlf", Xliff(units, "source-language=\"en\"", doctype));
    // A file with the wrong source language still gives a table, but one with no units.
    TranslationTable* none = TranslationTable::Load("de", refused.c_str());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->UnitCount(), 0);
    KitDelete(none);
    TranslationTable* table = TranslationTable::Load("de", accepted.c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Translate(table, "split"), "a &mid; b & c d");
    EXPECT_EQ(Translate(table, "lang"), "<none>");
    EXPECT_EQ(Translate(table, "first"), "&mid; tail");
    KitDelete(table);
}

TEST(TranslationTable, LoadsTargetsForItsLanguageOnly)
{
    ScratchFolder scratch;
    // The source language "En" matches despite its case, and an empty target-language does not
    // shut the German table out. Units tagged "fr" are skipped, and a unit with an empty id is
    // keyed by its source text ("free").
    std::string path =
        scratch.Write("t.xlf", Xliff(Unit("k", "src", "de-text", " xml:lang=\"de\"") +
                                         Unit("m", "src2", "other", " xml:lang=\"fr\"") +
                                         Unit("", "free", "frei"),
                                     "source-language=\"En\" target-language=\"\""));
    TranslationTable* table = TranslationTable::Load("DE", path.c_str());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Translate(table, "k"), "de-text");
    EXPECT_EQ(Translate(table, "m"), "<none>");
    EXPECT_EQ(Translate(table, "free"), "frei");
    KitDelete(table);
    // A missing file gives no table at all, unlike a rejected file, which gives an empty one.
    EXPECT_EQ(TranslationTable::Load("de", (scratch / "none.xlf").c_str()), nullptr);
}
