#include "fileio/AsciiScanner.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit::AsciiScanner
{

namespace
{
// The first position from position on whose character is a skip stop, or end. Most characters
// are none: they are passed sixteen at a time where the processor can.
[[gnu::always_inline]] inline size_t NextSkipStop(const char* text, size_t position, size_t end)
{
#if defined(__SSE2__)
    const __m128i comment = _mm_set1_epi8(';');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    for (; end - position >= 16; position += 16)
    {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + position));
        const __m128i texts =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, comment), _mm_cmpeq_epi8(chunk, quote));
        const __m128i braces =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, open), _mm_cmpeq_epi8(chunk, close));
        const __m128i stops = _mm_or_si128(texts, braces);
        if (const int found = _mm_movemask_epi8(stops))
            return position + size_t(__builtin_ctz(unsigned(found)));
    }
#endif
    while (position < end && !IsClass(text[position], kSkipStop))
        ++position;
    return position;
}

// Nested blocks go unrecorded.
struct NoRecord
{
    void Open(size_t, size_t) {}
    void Close(size_t, size_t) {}
};

// From just after a "{", the position of its matching "}", or end; nested tells the opening
// (just after the "{") and closing position of every block inside, with its depth (1 for the
// blocks directly inside).
template <class Nested>
size_t SkipBlockWith(const char* text, size_t position, size_t end, Nested& nested)
{
    // Agrees with ScanLevel on what is quoted and what is a comment, so that a block found here
    // ends where the scan of its own level ends.
    size_t depth = 0;
    while (position < end)
    {
        position = NextSkipStop(text, position, end);
        if (position == end)
            break;
        char c = text[position];
        if (c == ';')
        {
            position = LineEnd(text, position, end);
            continue;
        }
        if (c == '"')
        {
            position = AfterQuote(text, position, end);
            continue;
        }
        if (c == '{')
        {
            ++depth;
            nested.Open(position + 1, depth);
        }
        else if (c == '}')
        {
            if (depth == 0)
                return position;
            nested.Close(position, depth);
            --depth;
        }
        ++position;
    }
    return end;
}
} // namespace

size_t SkipBlock(const char* text, size_t position, size_t end)
{
    NoRecord nested;
    return SkipBlockWith(text, position, end, nested);
}

size_t BlockCloses::CloseOf(const char* text, size_t open, size_t end)
{
    if (!failed_ && end <= end_)
    {
        int found = Find(open);
        if (found >= 0)
            return std::min(spans_[found].close, end);
    }
    // Blocks are recorded in the order they open, against one end: a block opening before the
    // last one recorded lies beyond the recorded depth.
    if (failed_ || (!spans_.IsEmpty() && (end != end_ || open <= spans_.Last().open)))
        return SkipBlock(text, open, end);
    end_ = end;
    return Record(text, open, end);
}

int BlockCloses::Find(size_t open)
{
    const int count = spans_.Count();
    if (next_ < count && spans_[next_].open == open)
        return next_++;
    const Span* found =
        std::lower_bound(spans_.begin(), spans_.end(), open,
                         [](const Span& span, size_t at) { return span.open < at; });
    if (found == spans_.end() || found->open != open)
        return -1;
    next_ = int(found - spans_.begin()) + 1;
    return next_ - 1;
}

size_t BlockCloses::Record(const char* text, size_t open, size_t end)
{
    // Spans of the blocks still open, by depth; a block stays open (closed by end) unless its
    // "}" is met.
    struct Recorder
    {
        KitArray<Span>& spans;
        size_t end;
        int open[kRecordedDepth + 1];
        bool failed = false;

        void Open(size_t at, size_t depth)
        {
            if (depth > size_t(kRecordedDepth) || failed)
                return;
            open[depth] = spans.Append(Span{at, end});
            failed = open[depth] < 0;
        }
        void Close(size_t at, size_t depth)
        {
            if (depth <= size_t(kRecordedDepth) && !failed)
                spans[open[depth]].close = at;
        }
    };
    Recorder recorder{spans_, end, {}, false};
    recorder.Open(open, 0);
    const size_t close = SkipBlockWith(text, open, end, recorder);
    if (recorder.failed)
    {
        spans_.Clear();
        failed_ = true;
        return close;
    }
    spans_[recorder.open[0]].close = close;
    return close;
}

} // namespace kit::AsciiScanner
