// Objects whose record holds a "Version" and a property block: documents and collections read
// as objects, and the small classes that carry nothing but properties.
#include "readers/fbx7/Fbx7ReaderImpl.h"

#include "fileio/FieldFile.h"
#include "objects/FbxCollection.h"
#include "geometry/FbxProceduralTexture.h"
#include "objects/FbxDocument.h"
#include "objects/PropertyOnlyObjects.h"
#include "scene/FbxGlobalSettings.h"

namespace kit
{

// The "Version" value is read and discarded, with 100 when the record has none; the result is only
// that of the property read.
bool Fbx7ReaderImpl::ReadVersionedProperties(FbxObject& object)
{
    file_->IntOf("Version", 100);
    return ReadPropertiesWithProgress(&object);
}

bool Fbx7ReaderImpl::ReadDocumentObject(FbxDocument& document)
{
    return ReadVersionedProperties(document);
}

bool Fbx7ReaderImpl::ReadCollection(FbxCollection& collection)
{
    return ReadVersionedProperties(collection);
}

// Unlike the versioned objects, the default version here is 1000, and a failed property read still
// returns true.
bool Fbx7ReaderImpl::ReadGlobalSettings(FbxGlobalSettings& settings)
{
    file_->IntOf("Version", 1000);
    ReadPropertiesWithProgress(&settings);
    return true;
}

// With fromOpen the method opens the first section itself and closes it again before returning, on
// failure as well; without it the caller's current scope must hold "GlobalSettings". The result is
// true only when that record's children were entered and read; it is false for a null target or a
// section that does not open.
bool Fbx7ReaderImpl::PreReadGlobalSettings(FbxGlobalSettings* target, bool fromOpen)
{
    FieldFile& file = *file_;
    if (!target)
        return false;
    bool inObjects = false;
    if (fromOpen)
    {
        if (!file.OpenFirstSection())
            return false;
        int32_t major = 0, minor = 0, revision = 0;
        SplitFormatVersion(file.CurrentSectionVersion(), major, minor, revision);
        // A 7.0 file keeps its settings inside "Objects".
        if (minor == 0)
        {
            inObjects = file.SelectField("Objects") && file.EnterChildren();
            if (!inObjects)
            {
                // The section is rewound and closed here just as on the normal exit at the end.
                file.RewindScope();
                file.CloseCurrentSection();
                return false;
            }
        }
    }
    bool read = false;
    if (file.SelectField("GlobalSettings"))
    {
        if (file.EnterChildren())
        {
            read = ReadGlobalSettings(*target);
            file.LeaveChildren();
        }
        file.ReleaseField();
    }
    if (fromOpen)
    {
        // Scopes are left in reverse order: first the children of "Objects", then its field, and
        // only then is the section rewound and closed.
        if (inObjects)
        {
            file.LeaveChildren();
            file.ReleaseField();
        }
        file.RewindScope();
        file.CloseCurrentSection();
    }
    return read;
}

// The property read's result is ignored, so a generic node always reports success.
bool Fbx7ReaderImpl::ReadGenericNode(FbxGenericNode& node)
{
    ReadVersionedProperties(node);
    return true;
}

bool Fbx7ReaderImpl::ReadImplementation(FbxImplementation& implementation)
{
    return ReadVersionedProperties(implementation);
}

// Neither this record nor the procedural texture's reads a "Version" field before its properties.
bool Fbx7ReaderImpl::ReadSceneReference(FbxSceneReference& reference)
{
    return ReadPropertiesWithProgress(&reference);
}

bool Fbx7ReaderImpl::ReadProceduralTexture(FbxProceduralTexture& texture)
{
    return ReadPropertiesWithProgress(&texture);
}

} // namespace kit
