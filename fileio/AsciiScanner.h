// The tokeniser of ASCII FBX text. It walks the text of one level in place and reports names
// (a token followed by ":"), values and nested "{" blocks to a sink, skipping each nested block
// whole. Levels of one text share a BlockCloses, which keeps the closes of the blocks that the
// first skip passed over, so that entering a block does not scan its nested blocks again. Rules:
// - Separators are white space, ",", ":" and "@"; "{" opens a block and "}" closes the level.
// - A ";" outside quotes starts a comment that runs to the end of its line; braces in it open
//   or close nothing.
// - A double quote opens a quoted value that runs to the next double quote on the same line;
//   characters before the opening quote and after the closing one, up to the next separator,
//   are ignored. Braces and ";" inside quotes, on the same line, are text.
// - A name may hold blanks: a word followed by white space is a name when a ":" follows later
//   on the line before any line end, quote, ",", "@", ";" or brace.
// - "@" links nothing: offsets of nested blocks are found by the scan, never read from text.
// Offsets given to the sink are indices into the text.
#pragma once

#include "fileio/FieldRecord.h"
#include "foundation/KitArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kit::AsciiScanner
{

enum class LevelEnd : uint8_t
{
    EndOfText,
    ClosingBrace,
    // The sink asked to stop.
    Stopped,
};

// What a character is to the scanner, one bit per class; the scans test a class with one look-up.
enum CharClass : uint8_t
{
    kLineEnd = 1,
    // White space inside a line (a NUL counts as one).
    kBlank = 2,
    // Ends an unquoted word: white space, line ends, ",", ":", "@", ";", a quote and braces.
    kWordEnd = 4,
    // Where a skip must look closer: comments, quotes and braces.
    kSkipStop = 8,
};

struct CharClasses
{
    uint8_t of[256];
};

constexpr CharClasses MakeCharClasses()
{
    CharClasses classes{};
    for (unsigned char c : {'\n', '\r'})
        classes.of[c] |= kLineEnd | kWordEnd;
    for (unsigned char c : {' ', '\t', '\0', '\v', '\f'})
        classes.of[c] |= kBlank | kWordEnd;
    for (unsigned char c : {',', ':', '@'})
        classes.of[c] |= kWordEnd;
    for (unsigned char c : {';', '"', '{', '}'})
        classes.of[c] |= kWordEnd | kSkipStop;
    return classes;
}

inline constexpr CharClasses kCharClasses = MakeCharClasses();

inline bool IsClass(char c, uint8_t classes)
{
    return (kCharClasses.of[uint8_t(c)] & classes) != 0;
}

inline bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

inline bool IsBlank(char c)
{
    return IsClass(c, kBlank);
}

inline bool EndsWord(char c)
{
    return IsClass(c, kWordEnd);
}

// The end of the line at position (the line-end character itself, or end).
inline size_t LineEnd(const char* text, size_t position, size_t end)
{
    while (position < end && !IsLineEnd(text[position]))
        ++position;
    return position;
}

// The closing quote of a quoted stretch whose opening quote is at position, or the line end.
inline size_t QuoteEnd(const char* text, size_t position, size_t end)
{
    ++position;
    while (position < end && text[position] != '"' && !IsLineEnd(text[position]))
        ++position;
    return position;
}

// Just past a quoted stretch that QuoteEnd ended at close: after its closing quote, or at the
// line end when it has none.
inline size_t PastQuote(const char* text, size_t close, size_t end)
{
    return close < end && text[close] == '"' ? close + 1 : close;
}

// Just past a quoted stretch whose opening quote is at position.
inline size_t AfterQuote(const char* text, size_t position, size_t end)
{
    return PastQuote(text, QuoteEnd(text, position, end), end);
}

// From just after a "{", the position of its matching "}", or end when the text ends first.
size_t SkipBlock(const char* text, size_t position, size_t end);

// The closes of the blocks of one text, found once. The first skip of a block records the close
// of every block nested in it (down to kRecordedDepth levels, deeper than any level that can be
// entered), so that entering those blocks later looks their closes up instead of scanning them
// again: every byte is scanned a bounded number of times whatever its depth. Memory grows with
// the blocks of the text, at most one span per "{"; when it runs out, blocks are skipped as
// SkipBlock skips them.
class BlockCloses
{
public:
    // Blocks nested this deep below the one skipped are recorded.
    static constexpr int kRecordedDepth = 72;

    // What SkipBlock(text, open, end) answers, for the one text of this table.
    size_t CloseOf(const char* text, size_t open, size_t end);

private:
    struct Span
    {
        size_t open;
        size_t close;
    };

    // The span that opens at open, or -1.
    int Find(size_t open);
    // Skips the block at open, recording it and its nested blocks.
    size_t Record(const char* text, size_t open, size_t end);

    // Sorted by open; each close is SkipBlock's answer up to end_, so it holds for every end
    // up to end_ once cut at that end.
    KitArray<Span> spans_;
    size_t end_ = 0;
    // Where the last look-up left off: the next block of a level mostly follows it.
    int next_ = 0;
    bool failed_ = false;
};

// Scans [position, end) of a level. The sink has bool OnName(size_t begin, size_t length), bool OnValue(size_t begin, size_t length,
// uint8_t flags) and bool OnBlock(size_t open, size_t close), where open is just after the "{"
// and close is its "}" (end when unclosed); a false answer stops the scan. Nested blocks are
// skipped through closes when given (a scan over text whose levels are entered), else scanned.
template <class Sink>
LevelEnd ScanLevel(const char* text, size_t position, size_t end, Sink& sink,
                   BlockCloses* closes)
{
    // Where the last multi-word look-ahead stopped without finding a ":": every later word
    // before it would stop there too, so a long line of blank-separated words is looked over
    // once rather than once per word.
    size_t nameSearchStop = 0;
    for (;;)
    {
        while (position < end && IsClass(text[position], kBlank | kLineEnd))
            ++position;
        if (position >= end)
            return LevelEnd::EndOfText;
        char c = text[position];
        if (c == ';')
        {
            position = LineEnd(text, position, end);
            continue;
        }
        if (c == '{')
        {
            size_t close = closes ? closes->CloseOf(text, position + 1, end)
                                  : SkipBlock(text, position + 1, end);
            if (!sink.OnBlock(position + 1, close))
                return LevelEnd::Stopped;
            position = close < end ? close + 1 : end;
            continue;
        }
        if (c == '}')
            return LevelEnd::ClosingBrace;
        if (c == ',' || c == ':' || c == '@')
        {
            ++position;
            continue;
        }

        size_t begin = position;
        size_t wordEnd = position;
        while (wordEnd < end && !EndsWord(text[wordEnd]))
            ++wordEnd;
        size_t tokenEnd = wordEnd;
        uint8_t flags = 0;
        if (wordEnd < end && text[wordEnd] == '"')
        {
            // A quoted value; what stands before its opening quote is ignored.
            size_t close = QuoteEnd(text, wordEnd, end);
            begin = wordEnd + 1;
            tokenEnd = close;
            flags = FieldValue::kQuoted;
            position = PastQuote(text, close, end);
            // Up to the next separator everything is ignored, quoted stretches included.
            while (position < end && (!EndsWord(text[position]) || text[position] == '"'))
                position = text[position] == '"' ? AfterQuote(text, position, end) : position + 1;
        }
        else
        {
            position = wordEnd;
        }

        bool isName = position < end && text[position] == ':';
        if (isName)
        {
            ++position;
        }
        else if (!flags && position < end && IsBlank(text[position]))
        {
            // A name of several words: a ":" later on the line, before anything that ends it.
            size_t look = std::max(position, nameSearchStop);
            while (look < end && (!EndsWord(text[look]) || IsBlank(text[look])))
                ++look;
            nameSearchStop = look;
            if (look < end && text[look] == ':')
            {
                tokenEnd = look;
                while (tokenEnd > begin && IsBlank(text[tokenEnd - 1]))
                    --tokenEnd;
                isName = true;
                position = look + 1;
            }
        }

        bool carriesText = tokenEnd > begin;
        if (isName)
        {
            if (!sink.OnName(begin, tokenEnd - begin))
                return LevelEnd::Stopped;
        }
        else if (carriesText || flags)
        {
            for (size_t i = begin; i < tokenEnd && !(flags & FieldValue::kMayHoldEscapes); ++i)
                if (text[i] == '&')
                    flags |= FieldValue::kMayHoldEscapes;
            if (!sink.OnValue(begin, tokenEnd - begin, flags))
                return LevelEnd::Stopped;
        }
    }
}

} // namespace kit::AsciiScanner
