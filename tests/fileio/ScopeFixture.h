// Parsed levels over bytes made by the fixture writers, for the record-model tests: the top
// level of a binary file (its records from offset 27, with the width and byte order its header
// asks for) or of an ASCII text, and a depth-first walk over every level below it.
#pragma once

#include "fileio/ByteOrder.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldValues.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace kit_test
{

class ParsedLevels
{
public:
    // Binary bytes: swap and width follow the header (64-bit words from version 7500 on,
    // unless width says otherwise).
    static std::unique_ptr<ParsedLevels> Binary(std::string bytes, int width = -1)
    {
        auto levels = std::unique_ptr<ParsedLevels>(new ParsedLevels(std::move(bytes)));
        const auto* header = reinterpret_cast<const uint8_t*>(levels->bytes_.data());
        bool swap = header[22] != 0;
        uint32_t version = kit::ByteOrder::Load32(header + 23, swap);
        uint32_t recordWidth = width >= 0 ? uint32_t(width) : version >= 7500 ? 1 : 0;
        levels->top_ = std::make_unique<kit::FieldScope>(&levels->view_, 27, levels->view_.End(),
                                                         true, swap, recordWidth);
        return levels;
    }
    static std::unique_ptr<ParsedLevels> Ascii(std::string text)
    {
        auto levels = std::unique_ptr<ParsedLevels>(new ParsedLevels(std::move(text)));
        levels->top_ = std::make_unique<kit::FieldScope>(&levels->view_, 0, levels->view_.End(),
                                                         false, false, 0);
        return levels;
    }

    kit::FieldScope& Top() { return *top_; }
    std::string& Bytes() { return bytes_; }

private:
    explicit ParsedLevels(std::string bytes) : bytes_(std::move(bytes))
    {
        view_.View(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size(), 0);
    }

    std::string bytes_;
    kit::FieldBytes view_;
    std::unique_ptr<kit::FieldScope> top_;
};

// The first record of a name in a parsed level, or null.
inline kit::FieldRecord* FirstRecord(kit::FieldScope& scope, const char* name)
{
    kit::FieldEntry* entry = scope.FindEntry(name);
    return entry ? scope.RecordOf(*entry, 0) : nullptr;
}

// Enters the first record of a name and parses its level; null when that fails.
inline kit::FieldScope* EnterFirst(kit::FieldScope& scope, const char* name)
{
    kit::FieldRecord* record = FirstRecord(scope, name);
    if (!record || !record->nestedOffset)
        return nullptr;
    kit::FieldScope* child = scope.OpenChild(*record);
    return child && child->Parse() ? child : nullptr;
}

// Visits every record of a parsed level and, depth first, of every level below it. False as
// soon as a level does not parse.
inline bool WalkLevels(kit::FieldScope& scope,
                       const std::function<void(kit::FieldScope&, kit::FieldRecord&)>& visit)
{
    for (int e = 0; e < scope.EntryCount(); ++e)
    {
        kit::FieldEntry& entry = *scope.EntryAt(e);
        for (int r = 0; r < entry.recordCount; ++r)
        {
            kit::FieldRecord& record = *scope.RecordOf(entry, r);
            visit(scope, record);
            if (!record.nestedOffset)
                continue;
            kit::FieldScope* child = scope.OpenChild(record);
            if (!child || !child->Parse() || !WalkLevels(*child, visit))
                return false;
            scope.DropChild();
        }
    }
    return true;
}

} // namespace kit_test
