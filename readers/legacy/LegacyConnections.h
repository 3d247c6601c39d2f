// The "Connections" section of 5.x and 6.x files: a "Connect" record per link, its ends named by
// the names the file gave the objects. What a record's values mean is each reader's own.
#pragma once

#include <functional>

namespace kit
{

class FieldFile;
struct ConnectionRecordEnd;

namespace LegacyConnections
{

// Each "Connect" record of the "Connections" record at the cursor: readEnds reads its values
// (kind first) into the two ends, which are linked when both have an object. Nothing without
// the section.
void LinkConnectRecords(FieldFile& file,
                        const std::function<void(ConnectionRecordEnd& source,
                                                 ConnectionRecordEnd& destination)>& readEnds);

} // namespace LegacyConnections

} // namespace kit
