// The block closes shared by the levels of one text answer exactly as scanning each block does,
// whatever the quoting, comments, unclosed blocks, stray closes and depth of the text.
#include "fileio/AsciiScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kit;

namespace
{
// The blocks a level scan reports.
struct BlockList
{
    std::vector<std::pair<size_t, size_t>> blocks;

    bool OnName(size_t, size_t) { return true; }
    bool OnValue(size_t, size_t, uint8_t) { return true; }
    bool OnBlock(size_t open, size_t close)
    {
        blocks.emplace_back(open, close);
        return true;
    }
};

// Every block of the text, level by level as readers enter them (a level's blocks, then each
// block's own level, depth first), as "open-close" items; closes, when given, are shared by all
// levels.
std::string WalkBlocks(const std::string& text, AsciiScanner::BlockCloses* closes)
{
    std::string out;
    struct Level
    {
        size_t begin;
        size_t end;
    };
    std::vector<Level> pending{{0, text.size()}};
    while (!pending.empty())
    {
        Level level = pending.back();
        pending.pop_back();
        BlockList list;
        AsciiScanner::ScanLevel(text.data(), level.begin, level.end, list, closes);
        for (auto it = list.blocks.rbegin(); it != list.blocks.rend(); ++it)
            pending.push_back({it->first, it->second});
        for (const auto& block : list.blocks)
            out += std::to_string(block.first) + "-" + std::to_string(block.second) + " ";
        out += "|";
    }
    return out;
}

void ExpectSameBlocks(const std::string& text)
{
    SCOPED_TRACE(text.size() < 200 ? text : text.substr(0, 200));
    AsciiScanner::BlockCloses closes;
    EXPECT_EQ(WalkBlocks(text, &closes), WalkBlocks(text, nullptr));
    // Asked with a nearer end, a block ends there when it is not closed before.
    const size_t step = text.size() / 16 + 1;
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1))
        for (size_t end = open + 1; end <= text.size(); end += step)
            EXPECT_EQ(closes.CloseOf(text.data(), open + 1, end),
                      AsciiScanner::SkipBlock(text.data(), open + 1, end));
}

// The skip's rules spelled out character by character: ";" comments out the rest of its line,
// a quote runs to the next quote or the line end, braces count.
size_t PlainSkip(const std::string& text, size_t position, size_t end)
{
    size_t depth = 0;
    for (; position < end; ++position)
    {
        char c = text[position];
        bool comment = c == ';';
        if (comment || c == '"')
        {
            size_t stop = position + 1;
            while (stop < end && text[stop] != '\n' && text[stop] != '\r' &&
                   (comment || text[stop] != '"'))
                ++stop;
            // At a line end the loop must see it; past a closing quote it goes on.
            position = stop < end && text[stop] == '"' && !comment ? stop : stop - 1;
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && depth-- == 0)
            return position;
    }
    return end;
}

std::string Nested(int depth, const std::string& inner)
{
    std::string text;
    for (int level = 0; level < depth; ++level)
        text += "N: \"{\" {\n ; }\n";
    text += inner;
    for (int level = 0; level < depth; ++level)
        text += "}\n";
    return text;
}
} // namespace

TEST(AsciiScanner, SharedClosesFindWhatScanningFinds)
{
    const std::string cases[] = {
        "A: {\n B: \"}\" {\n  C: 1\n }\n}\nD: {}\n",
        "A: {\n; }\n  ;{\n B: { x;} }\n}\n",
        "A: { \"unterminated {\n }\n B: ab\"}\"cd\"{\"{ }\n}\n",
        "A: {\n B: {\n C: {\n",
        "} A: { } } B: { {",
        "A: {\r\n\t; {\r\n}\r\n}{}{{}}\n",
        Nested(40, "V: *3 {\n a: 1,\"}\",3\n}\n"),
        // Deeper than any level that can be entered: the closes there are scanned, still the same.
        Nested(AsciiScanner::BlockCloses::kRecordedDepth + 30, "V: {}\n"),
        Nested(AsciiScanner::BlockCloses::kRecordedDepth + 30, "V: {") + "{",
    };
    for (const std::string& text : cases)
        ExpectSameBlocks(text);
}

TEST(AsciiScanner, ClosesFollowTheRulesInAnyMixOfThem)
{
    const char* pieces[] = {"{", "}", "\"", ";", "\n", "\r", " ", "\t", "a", "b:", ",", "@", "{}"};
    const size_t pieceCount = sizeof pieces / sizeof pieces[0];
    uint32_t state = 12345;
    for (int round = 0; round < 400; ++round)
    {
        std::string text;
        for (int piece = 0; piece < 120; ++piece)
        {
            state = state * 1664525u + 1013904223u;
            // Opening braces a little more often than closing ones, so that blocks nest.
            size_t pick = (state >> 8) % (pieceCount + 2);
            text += pick >= pieceCount ? "{" : pieces[pick];
        }
        ExpectSameBlocks(text);
        for (size_t open = text.find('{'); open != std::string::npos;
             open = text.find('{', open + 1))
            ASSERT_EQ(AsciiScanner::SkipBlock(text.data(), open + 1, text.size()),
                      PlainSkip(text, open + 1, text.size()))
                << text;
    }
}
