/*
 * Implements a library's settings, its localizer and its sub-library links. Both settings are
 * properties made on the document's information object. They are looked up by name on each read,
 * and a setter recreates one it finds missing. InitProperties creates them with false and empty
 * values. LibraryLocalizer creates the localizer on first use, registers it with the manager and
 * gives it the prefix and a folder resolved through external references; TearDown unregisters and
 * destroys it. Sub-libraries are sources of the root filtered to this class, and the parent is the
 * first such destination.
 */
#include "objects/FbxLibrary.h"

#include "foundation/KitPath.h"
#include "foundation/Localizer.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocumentInfo.h"
#include "objects/FbxObjectManager.h"
#include "objects/ObjectFilter.h"
#include "objects/XRefManager.h"

namespace kit
{

namespace
{

const char* const kSystemLibrary = "SystemLibrary";
const char* const kLocalizationPrefix = "LocalizationPrefix";
// Returned by LocalizationPrefix when the stored prefix is empty or missing.
const char* const kDefaultPrefix = "FBXASSET";

// A null info gives an empty reference, so callers test Exists instead of the pointer.
PropertyRef Setting(const FbxDocumentInfo* info, const char* name)
{
    return info ? info->LookupProperty(name, true) : PropertyRef();
}

PropertyRef MakeSetting(FbxDocumentInfo* info, const char* name, StandardDataType type)
{
    return PropertyRef::CreateOnObject(info, DataTypeOf(type), name, "", true);
}

} // namespace

void FbxLibrary::InitProperties(FbxObject* source)
{
    FbxDocument::InitProperties(source);
    // The localizer starts null here; LibraryLocalizer creates it when it is first needed.
    localizer_ = nullptr;
    FbxDocumentInfo* info = InfoObject();
    if (!info)
        return;
    bool no = false;
    MakeSetting(info, kSystemLibrary, StandardDataType::Bool).WriteTyped(&no, TypeCode::Bool, true);
    KitString empty;
    MakeSetting(info, kLocalizationPrefix, StandardDataType::KString)
        .WriteTyped(&empty, TypeCode::String, true);
}

void FbxLibrary::TearDown(bool recursive)
{
    if (localizer_)
    {
        // The localizer is unregistered before it is destroyed, so the manager is not left holding
        // it.
        if (OwnerManager())
            OwnerManager()->RemoveLocalizer(localizer_);
        Localizer::Destroy(localizer_);
    }
    FbxDocument::TearDown(recursive);
}

bool FbxLibrary::IsSystemLibrary() const
{
    PropertyRef setting = Setting(InfoObject(), kSystemLibrary);
    // A missing setting reads as false.
    return setting.Exists() && setting.ValueAsBool();
}

bool FbxLibrary::SetSystemLibrary(bool value)
{
    FbxDocumentInfo* info = InfoObject();
    if (!info)
        return false;
    PropertyRef setting = Setting(info, kSystemLibrary);
    // A missing setting is created before the write; the result is whatever WriteTyped reports.
    if (!setting.Exists())
        setting = MakeSetting(info, kSystemLibrary, StandardDataType::Bool);
    return setting.WriteTyped(&value, TypeCode::Bool, true);
}

KitString FbxLibrary::LocalizationPrefix() const
{
    FbxDocumentInfo* info = InfoObject();
    if (!info)
        return KitString();
    PropertyRef setting = Setting(info, kLocalizationPrefix);
    KitString prefix = setting.Exists() ? setting.ValueAsString() : KitString();
    // A stored "" or a missing setting gives "FBXASSET"; a stored "MyLib" is returned as it is.
    return prefix.IsEmptyText() ? KitString(kDefaultPrefix) : prefix;
}

void FbxLibrary::SetLocalizationPrefix(const char* prefix)
{
    FbxDocumentInfo* info = InfoObject();
    if (!info)
        return;
    PropertyRef setting = Setting(info, kLocalizationPrefix);
    if (!setting.Exists())
        setting = MakeSetting(info, kLocalizationPrefix, StandardDataType::KString);
    KitString text(prefix);
    setting.WriteTyped(&text, TypeCode::String, true);
}

Localizer* FbxLibrary::LibraryLocalizer()
{
    if (!localizer_)
    {
        localizer_ = Localizer::Create();
        if (!localizer_)
            return nullptr;
        if (OwnerManager())
            OwnerManager()->AddLocalizer(localizer_);
    }
    KitString prefix = LocalizationPrefix();
    // The prefix is applied only while the localizer has none, so a later SetLocalizationPrefix
    // does not reach an existing localizer. Without an information object the prefix is empty and
    // the localizer stays unconfigured.
    if (!prefix.IsEmptyText() && localizer_->PrefixText().IsEmptyText())
    {
        localizer_->SetPrefix(KitPath::NamePart(prefix, true));
        // Without a folder of its own the localizer would read the working folder: it then
        // stays without translations.
        KitString folder = LocalizationFolder(prefix);
        if (!folder.IsEmptyText())
        {
            localizer_->SetFolder(folder);
            localizer_->ScanOnce();
        }
    }
    return localizer_;
}

KitString FbxLibrary::LocalizationFolder(const char* prefix) const
{
    KitString name(prefix);
    // A dash is appended unless one is already there: "FBXASSET" becomes "FBXASSET-". That name is
    // resolved with the "xlf" extension against this document, and only the folder of the resolved
    // path is kept; a name that does not resolve gives "".
    if (!name.IsEmptyText() && name.CharAt(int(name.Length()) - 1) != '-')
        name += '-';
    FbxObjectManager* manager = OwnerManager();
    XRefManager* xrefs = manager ? manager->XRefs() : nullptr;
    KitString resolved;
    if (xrefs && xrefs->ResolvePath(name, "xlf", this, resolved))
        return KitPath::FolderPart(resolved);
    return KitString();
}

const char* FbxLibrary::TranslateText(const char* text, const char* defaultText)
{
    Localizer* localizer = LibraryLocalizer();
    // The library's own table is used only when the localizer has a folder. Otherwise the lookup
    // falls to the manager, then to defaultText, then to the text itself.
    TranslationTable* table =
        localizer && !localizer->FolderText().IsEmptyText() ? localizer->CurrentTable() : nullptr;
    if (TranslationTable::Holds(table, text))
        return TranslationTable::Lookup(table, text, defaultText);
    if (OwnerManager())
        return OwnerManager()->TranslateText(text, defaultText);
    return defaultText ? defaultText : text;
}

FbxLibrary* FbxLibrary::ParentLibrary() const
{
    // The class filter limits the destinations to libraries, and the cast depends on that.
    return static_cast<FbxLibrary*>(
        RootProperty().DestinationObjectOfAt(ObjectFilter::ForClass(ClassId), 0));
}

bool FbxLibrary::AddSubLibrary(FbxObject* library)
{
    // Sub-libraries are linked as ordinary sources of the root, the same list that holds assets;
    // only the class filter tells them apart when counting and indexing.
    return RootProperty().LinkSourceObject(library, 0);
}

bool FbxLibrary::RemoveSubLibrary(FbxObject* library)
{
    return RootProperty().UnlinkSourceObject(library);
}

int FbxLibrary::SubLibraryCount() const
{
    return RootProperty().SourceObjectCountOf(ObjectFilter::ForClass(ClassId));
}

FbxLibrary* FbxLibrary::SubLibraryAt(int index) const
{
    return static_cast<FbxLibrary*>(
        RootProperty().SourceObjectOfAt(ObjectFilter::ForClass(ClassId), index));
}

} // namespace kit
