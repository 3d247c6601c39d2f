// ASCII levels: the level's own text, scanned in place; nested blocks become the records' nested
// offsets, their closes found once for the whole text (AsciiScanner::BlockCloses).
#include "fileio/AsciiScanner.h"
#include "fileio/FieldBytes.h"
#include "fileio/FieldScope.h"
#include "fileio/FieldScopeNames.h"

#include <cstring>

namespace kit
{

// Every level that can be entered, and the blocks met while scanning it, lies within the
// recorded depth below the top level's blocks (one more when the top level was moved into its
// first record).
static_assert(AsciiScanner::BlockCloses::kRecordedDepth >= FieldScope::kMaxDepth + 2,
              "levels that can be entered find their blocks recorded");

namespace
{
// Builds the records of a level from the scan: a name starts a record; values and a block
// belong to the newest record (one with an empty name when none was named yet).
class LevelBuilder
{
public:
    LevelBuilder(FieldScope& scope, const char* text, uint64_t base)
        : scope_(scope), text_(text), base_(base)
    {
    }

    bool OnName(size_t begin, size_t length)
    {
        record_ = scope_.AddRecord(text_ + begin, length);
        return record_ >= 0;
    }
    bool OnValue(size_t begin, size_t length, uint8_t flags)
    {
        if (!EnsureRecord())
            return false;
        bool array = !(flags & FieldValue::kQuoted) && length > 0 && text_[begin] == '*';
        return scope_.AddValue(FieldValue{base_ + begin, uint32_t(length), array ? 'a' : 'S', flags});
    }
    bool OnBlock(size_t open, size_t close)
    {
        if (!EnsureRecord())
            return false;
        FieldRecord& record = scope_.RecordAt(record_);
        record.nestedOffset = base_ + open;
        record.nestedEnd = base_ + close;
        return true;
    }

private:
    bool EnsureRecord()
    {
        if (record_ < 0)
            record_ = scope_.AddRecord("", 0);
        return record_ >= 0;
    }

    FieldScope& scope_;
    const char* text_;
    uint64_t base_;
    int record_ = -1;
};

// Finds the level's first name and stops at the first block or the second name.
class TopRecordFinder
{
public:
    explicit TopRecordFinder(const char* text) : text_(text) {}

    bool OnName(size_t begin, size_t length)
    {
        if (named_)
            return false;
        named_ = true;
        name_ = begin;
        nameLength_ = length;
        return true;
    }
    bool OnValue(size_t, size_t, uint8_t) { return true; }
    bool OnBlock(size_t open, size_t close)
    {
        found_ = true;
        open_ = open;
        close_ = close;
        return false;
    }
    bool Matches(const char* name) const
    {
        return found_ && named_ && std::strlen(name) == nameLength_ &&
               std::memcmp(text_ + name_, name, nameLength_) == 0;
    }

    size_t open_ = 0;
    size_t close_ = 0;

private:
    const char* text_;
    bool named_ = false;
    bool found_ = false;
    size_t name_ = 0;
    size_t nameLength_ = 0;
};
} // namespace

AsciiScanner::BlockCloses& FieldScope::AsciiBlockCloses()
{
    FieldScope* top = this;
    while (top->parent_)
        top = top->parent_;
    return top->asciiCloses_;
}

bool FieldScope::ParseAscii()
{
    const FieldBytes& bytes = *bytes_;
    if (start_ > limit_ || !bytes.Holds(start_, limit_ - start_))
        return false;
    const char* text = reinterpret_cast<const char*>(bytes.At(bytes.Begin()));
    uint64_t base = bytes.Begin();
    LevelBuilder builder(*this, text, base);
    AsciiScanner::LevelEnd end =
        AsciiScanner::ScanLevel(text, size_t(start_ - base), size_t(limit_ - base), builder,
                                &AsciiBlockCloses());
    if (end == AsciiScanner::LevelEnd::Stopped)
        return false;
    // A nested level must end with its closing brace: text that stops inside a block is cut
    // short, and reading it as complete would hide the loss.
    bool inBlock = start_ > bytes.Begin() && *bytes.At(start_ - 1) == '{';
    if (inBlock && end == AsciiScanner::LevelEnd::EndOfText && limit_ >= bytes.End())
        return false;
    return GroupRecords();
}

bool FieldScope::FindAsciiTopRecord(const char* name)
{
    const FieldBytes& bytes = *bytes_;
    if (start_ > limit_ || !bytes.Holds(start_, limit_ - start_))
        return false;
    const char* text = reinterpret_cast<const char*>(bytes.At(bytes.Begin()));
    uint64_t base = bytes.Begin();
    TopRecordFinder finder(text);
    AsciiScanner::ScanLevel(text, size_t(start_ - base), size_t(limit_ - base), finder,
                            &AsciiBlockCloses());
    if (!finder.Matches(name))
        return false;
    start_ = base + finder.open_;
    limit_ = base + finder.close_;
    return true;
}

} // namespace kit
