/*
 * Walks the "Connections" section record by record and links each pair of ends. The caller's
 * readEnds decides what a record's values mean; this code links only the pairs where both ends
 * came back with an object. Each SelectField is matched by a ReleaseField and each EnterChildren
 * by a LeaveChildren, so the cursor ends at the level where it started.
 */
#include "readers/legacy/LegacyConnections.h"

#include "fileio/ConnectionRecords.h"
#include "fileio/FieldFile.h"

namespace kit
{

namespace LegacyConnections
{

void LinkConnectRecords(FieldFile& file,
                        const std::function<void(ConnectionRecordEnd& source,
                                                 ConnectionRecordEnd& destination)>& readEnds)
{
    if (!file.SelectField("Connections"))
        return;
    if (file.EnterChildren())
    {
        while (file.SelectField("Connect"))
        {
            ConnectionRecordEnd source;
            ConnectionRecordEnd destination;
            readEnds(source, destination);
            // If readEnds leaves either end without an object, the whole record is dropped;
            // nothing is ever linked by half.
            if (source.object && destination.object)
                LinkConnectionEnds(source, destination, nullptr);
            file.ReleaseField();
        }
        file.LeaveChildren();
    }
    file.ReleaseField();
}

} // namespace LegacyConnections

} // namespace kit
