/*
 * Provides the one shared record that every set without its own answers with.
 */
#include "scene/NodePivotSet.h"

namespace kit
{

const NodePivotSet& NodePivotSet::Default()
{
    static const NodePivotSet record;
    return record;
}

} // namespace kit
