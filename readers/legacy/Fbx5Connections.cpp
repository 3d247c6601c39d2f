// The "Connections" section of a 5.8 or later file: each "Connect" record links an object, or a
// property of one, to another, the objects named as their records named them ("Model::Scene"
// being the root node). Only the kinds "OO", "PO" and "OP" exist in these files.
#include "readers/legacy/Fbx5Reader.h"

#include "fileio/ConnectionRecords.h"
#include "fileio/FieldFile.h"
#include "objects/FbxObject.h"
#include "readers/legacy/LegacyConnections.h"

#include <string_view>

namespace kit
{

bool Fbx5Reader::ReadConnections()
{
    FieldFile& file = *file_;
    auto named = [&] { return ObjectNamed(file.NextString()); };
    // The end's property of the name; without it the end is no end at all.
    auto property = [&](ConnectionRecordEnd& end)
    {
        const char* name = file.NextString();
        if (!end.object)
            return;
        end.property = end.object->LookupProperty(name, true);
        if (!end.property.Exists())
            end.object = nullptr;
    };
    LegacyConnections::LinkConnectRecords(
        file,
        [&](ConnectionRecordEnd& source, ConnectionRecordEnd& destination)
        {
            const std::string_view kind = file.NextStringView().substr(0, 31);
            if (kind == "OO")
            {
                source.object = named();
                destination.object = named();
            }
            else if (kind == "PO")
            {
                source.object = named();
                property(source);
                destination.object = named();
            }
            else if (kind == "OP")
            {
                source.object = named();
                destination.object = named();
                property(destination);
            }
        });
    return true;
}

} // namespace kit
