#pragma once
// The "Definitions" section of a 6.x or 7.x test file, written through either fixture writer.

#include <string>
#include <vector>

namespace kit_test
{

// "Definitions" listing the types in order, each with a count of 1 and no template.
template <class Writer> void WriteDefinitions(Writer& writer, const std::vector<std::string>& types)
{
    writer.Begin("Definitions");
    writer.Begin("Version").Int(100).End();
    for (const std::string& type : types)
        writer.Begin("ObjectType").String(type).Begin("Count").Int(1).End().End();
    writer.End();
}

} // namespace kit_test
