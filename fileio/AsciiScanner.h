// The tokeniser of ASCII FBX text. It walks the text of one level in place and reports names
// (a token followed by ":"), values and nested "{" blocks to a sink, skipping each nested block
// whole; the block is scanned again when a reader enters it. Rules:
// - Separators are white space, ",", ":" and "@"; "{" opens a block and "}" closes the level.
// - A line whose first non-blank character is ";" is a comment.
// - A double quote opens a quoted value that runs to the next double quote on the same line;
//   characters before the opening quote and after the closing one, up to the next separator,
//   are ignored. Braces inside quotes, on the same line, open or close nothing.
// - A name may hold blanks: a word followed by white space is a name when a ":" follows later
//   on the line before any line end, quote, ",", "@" or brace.
// - "@" links nothing: offsets of nested blocks are found by the scan, never read from text.
// Offsets given to the sink are indices into the text.
#pragma once

#include "fileio/FieldRecord.h"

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

inline bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// White space inside a line (a NUL counts as one).
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\0' || c == '\v' || c == '\f';
}

// Characters that end an unquoted word.
inline bool EndsWord(char c)
{
    return IsBlank(c) || IsLineEnd(c) || c == ',' || c == ':' || c == '@' || c == '"' ||
           c == '{' || c == '}';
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

// Just past a quoted stretch whose opening quote is at position: after its closing quote, or at
// the line end when it has none.
inline size_t AfterQuote(const char* text, size_t position, size_t end)
{
    size_t close = QuoteEnd(text, position, end);
    return close < end && text[close] == '"' ? close + 1 : close;
}

// From just after a "{", the position of its matching "}", or end when the text ends first.
size_t SkipBlock(const char* text, size_t position, size_t end);

// Scans [position, end) of a level. lineStart tells whether position begins a line. The sink
// has bool OnName(size_t begin, size_t length), bool OnValue(size_t begin, size_t length,
// uint8_t flags) and bool OnBlock(size_t open, size_t close), where open is just after the "{"
// and close is its "}" (end when unclosed); a false answer stops the scan. closePosition
// receives the position of the level's closing brace.
template <class Sink>
LevelEnd ScanLevel(const char* text, size_t position, size_t end, bool lineStart, Sink& sink,
                   size_t* closePosition = nullptr)
{
    // Where the last multi-word look-ahead stopped without finding a ":": every later word
    // before it would stop there too, so a long line of blank-separated words is looked over
    // once rather than once per word.
    size_t nameSearchStop = 0;
    for (;;)
    {
        while (position < end && (IsBlank(text[position]) || IsLineEnd(text[position])))
        {
            if (IsLineEnd(text[position]))
                lineStart = true;
            ++position;
        }
        if (position >= end)
            return LevelEnd::EndOfText;
        char c = text[position];
        if (lineStart && c == ';')
        {
            position = LineEnd(text, position, end);
            continue;
        }
        lineStart = false;
        if (c == '{')
        {
            size_t close = SkipBlock(text, position + 1, end);
            if (!sink.OnBlock(position + 1, close))
                return LevelEnd::Stopped;
            position = close < end ? close + 1 : end;
            continue;
        }
        if (c == '}')
        {
            if (closePosition)
                *closePosition = position;
            return LevelEnd::ClosingBrace;
        }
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
            position = AfterQuote(text, wordEnd, end);
            // Up to the next separator everything is ignored, quoted stretches included.
            while (position < end && !IsBlank(text[position]) && !IsLineEnd(text[position]) &&
                   text[position] != ',' && text[position] != ':' && text[position] != '@' &&
                   text[position] != '{' && text[position] != '}')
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
