/*
 * Builds an AnimationDesc from a settings entry. The name is taken as given, children is true
 * unless the attribute says otherwise, and from and to are read by ReadFrame. A bad frame or a
 * reversed range is thrown as FbxImporterException naming the node.
 */
#include "converter/AnimationDesc.h"

#include "converter/FbxImporterException.h"

#include <charconv>
#include <string>

using namespace Urho3D;

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The frame the attribute names, 0 when it is absent; false for any other text than an
// integer that fits.
bool ReadFrame(const XMLElement& entry, const char* attribute, int32_t& frame)
{
    frame = 0;
    if (!entry.HasAttribute(attribute))
        return true;
    const String text = entry.GetAttribute(attribute);
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && IsBlank(*first))
        ++first;
    while (first != last && IsBlank(last[-1]))
        --last;
    // std::from_chars takes no leading plus, so one is skipped only when a digit follows: "+12"
    // reads 12, while "+" and "+-3" still fail.
    if (last - first > 1 && *first == '+' && first[1] >= '0' && first[1] <= '9')
        ++first;
    // Text too large for int32_t, such as "3000000000", sets result_out_of_range, and end must
    // reach last, so "12x" fails too.
    const auto [end, error] = std::from_chars(first, last, frame);
    return error == std::errc() && end == last;
}

} // namespace

AnimationDesc::AnimationDesc(const XMLElement& entry, const String& nodeName)
    : name(entry.GetAttribute("name")), from(0), to(0),
      children(entry.HasAttribute("children") ? entry.GetBool("children") : true)
{
    const String which = "for node '" + nodeName + "', animation '" + name + "'";
    for (const auto& [attribute, frame] : {std::pair{"from", &from}, std::pair{"to", &to}})
        if (!ReadFrame(entry, attribute, *frame))
            throw FbxImporterException("Frame '" + String(attribute) +
                                       "' is not a 32-bit integer " + which);
    // Equal frames pass: from = to = 5 samples one frame.
    if (from > to)
        throw FbxImporterException("Frame range ends before it starts " + which + ": " +
                                   std::to_string(from) + " to " + std::to_string(to));
}
