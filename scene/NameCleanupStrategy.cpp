/*
 * Renames object records so their names fit another format's rules. NameCleanupStrategy keeps each
 * first-seen name in an owned sorted map and gives each repeat that name plus a running count.
 * NameCleanupStrategyEx encodes or decodes one record per call, by a direction fixed at
 * construction. Encoding converts separators, cleans characters, tags case or exact clashes
 * against two maps that share their entries, and remembers the result. Decoding cuts clash tags,
 * applies case tags and puts back the name-space text that CleanText split off into nameSpace_.
 * Its tree functions count the name-space parts inherited along a walk, tag a part already met
 * elsewhere with "_NSclash" and a count, remember met parts in parts_ until a reset or a mode
 * change, and can take such tags out again.
 */
#include "scene/NameCleanupStrategy.h"

#include "foundation/KitFormat.h"
#include "scene/NameRenaming.h"
#include "scene/NodeTreeWalk.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace kit
{

namespace
{

// Put after a clashing name-space part together with its count: part "ns" met again for the first
// time becomes "ns_NSclash1".
constexpr const char kNameSpaceTag[] = "_NSclash";

// Takes the byte as unsigned and tests ASCII ranges only, so bytes of UTF-8 sequences (0x80 and
// above) never count as letters or digits, whatever the locale.
bool IsAsciiAlnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Builds name + tag + count through a fixed buffer: WithCount("ns", kNameSpaceTag, 2) gives
// "ns_NSclash2". The eight-character tag and any int32 count fit in 32 bytes.
KitString WithCount(const KitString& name, const char* tag, int32_t count)
{
    char tail[32];
    KitFormatText(tail, sizeof tail, "%s%d", tag, count);
    KitString text = name;
    text += tail;
    return text;
}

// The parts of a name-space text, first to last.
void SplitParts(const KitString& text, char separator, KitStringPtrArray& parts)
{
    const char* start = text.ConstChars();
    // Parts are appended to whatever the array already holds. Empty text gives none, and "a:b"
    // gives "a" and "b". A trailing separator adds no empty part, but a leading or doubled one
    // does: ":a" gives "" and "a".
    while (*start)
    {
        const char* end = std::strchr(start, separator);
        const size_t length = end ? size_t(end - start) : std::strlen(start);
        parts.Append(KitString(start, length).ConstChars());
        if (!end)
            return;
        start = end + 1;
    }
}

// Adds step to the count of the part; a part whose count falls to 0 leaves.
void CountPart(TextKeyMap<int>& counts, const KitString& part, int step)
{
    // A missing key is created at 0 before stepping, so a -1 on a part never counted creates it
    // and erases it at once. The map thus only holds parts with a positive count, and count() != 0
    // means at least one carrier.
    const std::string_view text(part.ConstChars());
    auto found = counts.find(text);
    if (found == counts.end())
        found = counts.emplace(TextKey(text), 0).first;
    found->second += step;
    if (found->second <= 0)
        counts.erase(found);
}

} // namespace

// --- Numbering repeats ---

void NameCleanupStrategy::ForgetNames()
{
    // The map holds owning pointers, so each entry is freed before the map is emptied.
    for (int i = 0; i < names_.Count(); ++i)
        KitDelete(names_.EntryAt(i));
    names_.RemoveAll();
}

// With a map holding "Box", the first "Box" stays and the next two become "Box1" and "Box2".
// Renamed names are not inserted, so the count keeps growing from the first spelling.
bool NameCleanupStrategy::RenameRecord(ObjectNameRecord& record)
{
    if (SeenName* seen = names_.Lookup(record.currentName))
    {
        char count[16];
        // Sixteen bytes hold any int32 in decimal.
        KitFormatText(count, sizeof count, "%d", ++seen->count);
        record.currentName = seen->name;
        record.currentName += count;
        return true;
    }
    if (SeenName* seen = KitNew<SeenName>())
    {
        seen->name = record.currentName;
        // When the map refuses the entry, it is freed here, since nothing else owns it.
        if (!names_.Insert(seen->name, seen))
            KitDelete(seen);
    }
    return false;
}

// A fresh strategy with an empty name map; the caller owns and frees it.
NameCleanupBase* NameCleanupStrategy::NewInstance() const
{
    return KitNew<NameCleanupStrategy>();
}

// --- Tags with switches ---

NameCleanupStrategyEx::NameCleanupStrategyEx(Direction direction, bool) : direction_(direction) {}

void NameCleanupStrategyEx::ForgetRemembered()
{
    // Only exact_ owns the entries. folded_ holds the same pointers, so it is just emptied;
    // deleting through both maps would free each entry twice.
    for (int i = 0; i < exact_.Count(); ++i)
        KitDelete(exact_.EntryAt(i));
    exact_.RemoveAll();
    folded_.RemoveAll();
    ForgetParts();
}

void NameCleanupStrategyEx::ForgetParts()
{
    // parts_ owns the part entries and partIndex_ only points into them, so the index is cleared
    // right after they are freed.
    parts_.DeleteAllAndFree();
    partIndex_.clear();
}

void NameCleanupStrategyEx::SetMode(Mode mode)
{
    // Setting the same mode keeps all remembered names. Any change forgets names and parts, so
    // counts made under one mode never carry into another.
    if (mode == mode_)
        return;
    ForgetRemembered();
    mode_ = mode;
}

void NameCleanupStrategyEx::Remember(const KitString& name)
{
    // A failed allocation leaves the name unremembered and reports nothing.
    Remembered* entry = KitNew<Remembered>();
    if (!entry)
        return;
    entry->name = name;
    // exact_ decides ownership. If it refuses the entry, the entry is freed and folded_ is not
    // touched, so folded_ never holds a pointer that exact_ does not own.
    if (!exact_.Insert(entry->name, entry))
    {
        KitDelete(entry);
        return;
    }
    folded_.Insert(entry->name, entry);
}

bool NameCleanupStrategyEx::RenameRecord(ObjectNameRecord& record)
{
    // The direction is set once by the constructor, and an instance never switches it.
    return direction_ == kEncode ? EncodeRecord(record) : DecodeRecord(record);
}

void NameCleanupStrategyEx::ConvertSeparators(KitString& name) const
{
    // Skipped when both separators match or the source is empty. With source "." and target ":",
    // "a.b" becomes "a:b".
    if (sourceSeparator_ != targetSeparator_ && !sourceSeparator_.IsEmptyText())
        name.ReplaceEvery(sourceSeparator_, targetSeparator_);
}

bool NameCleanupStrategyEx::EncodeRecord(ObjectNameRecord& record)
{
    // Separators are converted before cleaning so that CleanText, which keeps the target
    // separator, leaves them in place. With keepWhole set, cleaning leaves nameSpace_ alone.
    KitString name = record.currentName;
    ConvertSeparators(name);
    if (cleanCharacters_)
        CleanText(name, "_", true);
    // A leading digit gets an underscore in front: "1box" becomes "_1box".
    if (digitPrefix_ && name.CharAt(0) >= '0' && name.CharAt(0) <= '9')
        name = KitString("_") + name;
    record.currentName = name;

    bool changed = false;
    Remembered* exact = exact_.Lookup(name);
    // The case check runs only when there is no exact match, case clashes are enabled and the mode
    // allows them. With "Box" remembered and "BOX" incoming, the folded lookup finds "Box", and
    // MakeCaseTags turns the name into "Box_ncl2_lu6" (bits 1 and 2 are upper-cased on decoding).
    if (!exact && !noCaseClash_ && mode_ != kExactClashesOnly)
    {
        if (Remembered* folded = folded_.Lookup(name))
        {
            // The remembered spelling, tagged with the letters whose case differs.
            KitString tagged = name;
            if (NameRenaming::MakeCaseTags(tagged, folded->name))
            {
                record.currentName = tagged;
                changed = true;
            }
        }
    }
    // A name remembered exactly becomes its remembered spelling with the next clash count: a
    // second "Box" gives "Box_ncl1_1". In kCaseClashesOnly mode the repeat stays unchanged.
    if (exact && mode_ != kCaseClashesOnly)
    {
        record.currentName = exact->name;
        NameRenaming::AppendClashCount(record.currentName, ++exact->count);
        changed = true;
    }
    // The name-space is the text before the last target separator, so "a:b:Box" gives "a:b". With
    // an empty target separator no name-space is set. Without a separator, record.nameSpace keeps
    // what it held.
    const int separator = record.currentName.LastIndexOf(targetSeparator_.CharAt(0));
    if (separator >= 0 && !targetSeparator_.IsEmptyText())
        record.nameSpace = record.currentName.Prefix(size_t(separator));
    // The result, tagged or not, is remembered too, so a later record with that same spelling
    // clashes with it.
    Remember(record.currentName);
    return changed;
}

bool NameCleanupStrategyEx::DecodeRecord(ObjectNameRecord& record)
{
    KitString name = record.currentName;
    ConvertSeparators(name);
    bool changed = false;
    // The cut starts at "_ncl1_" but moves to the last '(' whenever the name holds one, and
    // everything from the cut on is dropped. "Box_ncl1_2" gives "Box".
    int cut = name.IndexOf(NameRenaming::kClashTag);
    if (cut >= 0)
    {
        const int open = name.LastIndexOf('(');
        const int close = name.LastIndexOf(')');
        if (open >= 0)
            cut = open;
        bool digitsOnly = true;
        // Only a '(' that comes before a ')' has its enclosed text checked for digits; otherwise
        // digitsOnly stays true. The cut >= 1 test keeps at least one character of the name.
        if (open >= 0 && close >= 0 && open < close)
            for (int i = open + 1; i < close; ++i)
                digitsOnly = digitsOnly && name.CharAt(i) >= '0' && name.CharAt(i) <= '9';
        if (digitsOnly && cut >= 1)
        {
            name = name.Prefix(size_t(cut));
            changed = true;
        }
    }
    if (name.IndexOf(NameRenaming::kCaseTag) >= 0)
        changed = NameRenaming::ApplyCaseTags(name) || changed;
    // Without keepWhole, CleanText splits the text before the last target separator off into
    // nameSpace_, so "a:b:Box" leaves "Box" here and "a:b" in nameSpace_.
    if (cleanCharacters_)
        CleanText(name, "_", false);
    // nameSpace_ holds what the last splitting CleanText left in it; with cleanCharacters_ off, no
    // split happens in this call. The name-space is joined back in front with the target
    // separator, giving "a:b:Box" again.
    if (!nameSpace_.IsEmptyText())
    {
        record.currentName = nameSpace_ + targetSeparator_ + name;
        record.nameSpace = nameSpace_;
    }
    else
    {
        record.currentName = name;
    }
    return changed;
}

void NameCleanupStrategyEx::CleanText(KitString& text, const char* replacement, bool keepWhole)
{
    // An empty target separator reads as character 0. Then no split is made, and the separator
    // test below never matches a character of the text.
    const char separator = targetSeparator_.CharAt(0);
    if (!keepWhole)
    {
        const int split = separator ? text.LastIndexOf(separator) : -1;
        if (split >= 0)
        {
            KitString nameSpace = text.Prefix(size_t(split));
            // The name-space part is cleaned with keepWhole, which never reaches this branch. The
            // recursion is therefore one level deep and leaves nameSpace_ to this call.
            CleanText(nameSpace, replacement, true);
            nameSpace_ = nameSpace;
            text = text.SubstringToEnd(size_t(split) + 1);
        }
        else
        {
            nameSpace_ = "";
        }
    }
    // A null replacement falls back to '_'. Each byte is judged alone, so a two-byte UTF-8 letter
    // such as "é" becomes "__".
    const char with = replacement ? replacement[0] : '_';
    char* chars = text.Chars();
    for (size_t i = 0; chars[i]; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        if (!IsAsciiAlnum(c) && chars[i] != separator)
            chars[i] = with;
    }
}

// --- Name-space clashes along a tree ---

NameCleanupStrategyEx::Remembered* NameCleanupStrategyEx::FindPart(const KitString& part) const
{
    // The index lookup returns the first entry remembered for the text, or null when there is
    // none.
    const auto found = partIndex_.find(std::string_view(part.ConstChars()));
    return found == partIndex_.end() ? nullptr : found->second;
}

void NameCleanupStrategyEx::RememberPart(const KitString& part)
{
    Remembered* entry = KitNew<Remembered>();
    if (!entry)
        return;
    entry->name = part;
    // A negative index means the array did not take the entry, which is then freed here.
    if (parts_.Append(entry) < 0)
    {
        KitDelete(entry);
        return;
    }
    // A part remembered twice is found as its first entry.
    partIndex_.emplace(TextKey(part.ConstChars()), entry);
}

void NameCleanupStrategyEx::CollectParentNameSpaces(const FbxNode* node,
                                                    KitStringPtrArray& parts) const
{
    const char separator = targetSeparator_.CharAt(0);
    // Parts already in the array are marked as listed first, so only new parts are added: nearest
    // parent first, in their order within that parent's name-space text. The node's own name-space
    // is not read.
    TextKeySet listed;
    for (int i = 0; i < parts.Count(); ++i)
        if (parts.At(i))
            listed.emplace(parts.At(i)->ConstChars());
    // A file may link nodes into a loop: the chain ends at the first node met twice.
    std::unordered_set<const FbxNode*, std::hash<const FbxNode*>, std::equal_to<const FbxNode*>,
                       KitAllocator<const FbxNode*>>
        met;
    for (const FbxNode* parent = node ? node->ParentNode() : nullptr;
         parent && met.insert(parent).second; parent = parent->ParentNode())
    {
        KitStringPtrArray own;
        SplitParts(parent->NameSpaceText(), separator, own);
        for (int i = 0; i < own.Count(); ++i)
            if (own.At(i) && listed.emplace(own.At(i)->ConstChars()).second)
                parts.Append(own.At(i)->ConstChars());
    }
}

void NameCleanupStrategyEx::ReplaceInSubtree(FbxNode* node, const char* text,
                                             const char* replacement) const
{
    // Depth 0 is the start node itself and is skipped. Each descendant's name gets its first
    // occurrence replaced, searching from position 0. Only the name is assigned, not the
    // name-space.
    WalkNodeTree(node,
                 [&](const FbxNode* below, int depth)
                 {
                     if (depth == 0)
                         return true;
                     FbxNode* descendant = const_cast<FbxNode*>(below);
                     KitString name = descendant->NameCopy();
                     size_t position = 0;
                     if (name.ReplaceFirst(text, replacement, position))
                         descendant->AssignName(name);
                     return true;
                 });
}

bool NameCleanupStrategyEx::TagNodeParts(FbxNode* node, const PartCounts& inherited)
{
    const char separator = targetSeparator_.CharAt(0);
    KitStringPtrArray own;
    SplitParts(node->NameSpaceText(), separator, own);
    bool changed = false;
    // Parts that an ancestor carries are skipped without clearing first, so first marks the first
    // part that is not inherited. That part is never tagged, only remembered when new, while each
    // later known part is tagged. Take name-space "a:b" with nothing inherited and "b" already met
    // elsewhere: "a" is kept, "b" becomes "b_NSclash1", and "a:b:Box" becomes "a:b_NSclash1:Box".
    bool first = true;
    size_t offset = 0;
    for (int i = 0; i < own.Count(); ++i)
    {
        const KitString part = *own.At(i);
        if (inherited.count(std::string_view(part.ConstChars())) != 0)
            continue;
        Remembered* known = FindPart(part);
        if (known && !first)
        {
            const KitString tagged = WithCount(part, kNameSpaceTag, ++known->count);
            KitString name = node->NameCopy();
            // The search starts at offset, and the next part's search starts from the position
            // that ReplaceFirst leaves in it.
            size_t position = offset;
            if (name.ReplaceFirst(part, tagged, position))
            {
                node->AssignName(name);
                const int last = name.LastIndexOf(separator);
                // The name-space is recomputed from the new name, as the text before its last
                // separator. Descendants then get the same replacement in their names.
                node->AssignNameSpace(last >= 0 ? name.Prefix(size_t(last)).ConstChars() : "");
                ReplaceInSubtree(node, part, tagged);
                offset = position;
                changed = true;
            }
            // The tagged text is remembered whether or not the name held the part, so a later node
            // carrying the tagged text finds it as already met.
            RememberPart(tagged);
        }
        else if (!known)
        {
            RememberPart(part);
        }
        first = false;
    }
    return changed;
}

bool NameCleanupStrategyEx::TagNameSpaceClashes(FbxNode* node, bool resetParts)
{
    const char separator = targetSeparator_.CharAt(0);
    // What a node inherits is counted as the walk goes: the parts of the start's ancestors,
    // and those of the nodes on the walk's path down to it, each as its own visit left them.
    // Leaving a node takes its parts back, so no node's ancestors are read again. (In a tree,
    // the path is the chain of parents; for a node a file links under two parents, the path
    // the walk came along stands for it.)
    PartCounts inherited;
    {
        // The start node's ancestors are counted once, up front; the walk itself never reads
        // parents.
        KitStringPtrArray aboveStart;
        CollectParentNameSpaces(node, aboveStart);
        for (int i = 0; i < aboveStart.Count(); ++i)
            CountPart(inherited, *aboveStart.At(i), 1);
    }
    KitStringPtrArray pathParts;
    KitArray<int> partsPerPathNode;
    bool changed = false;
    WalkNodeTree(node,
                 [&](const FbxNode* below, int depth)
                 {
                     // partsPerPathNode holds one entry per node on the current path, so entries
                     // at index depth and beyond belong to nodes the walk has left, and their
                     // parts are popped and uncounted. After a root (depth 0) and a child (depth
                     // 1), a sibling at depth 1 pops the child's entry.
                     while (partsPerPathNode.Count() > depth)
                         for (int n = partsPerPathNode.TakeLast(); n > 0; --n)
                         {
                             const int last = pathParts.Count() - 1;
                             CountPart(inherited, *pathParts.At(last), -1);
                             pathParts.RemoveAt(last);
                         }
                     FbxNode* visited = const_cast<FbxNode*>(below);
                     // Each node, the start included, is tagged against what its path inherits,
                     // before its own parts are counted, so it never clashes with itself.
                     changed = TagNodeParts(visited, inherited) || changed;
                     const int before = pathParts.Count();
                     // The name-space is read after tagging. Descendants, which ReplaceInSubtree
                     // gave the same tagged spelling, therefore inherit that spelling and skip it.
                     SplitParts(visited->NameSpaceText(), separator, pathParts);
                     for (int i = before; i < pathParts.Count(); ++i)
                         CountPart(inherited, *pathParts.At(i), 1);
                     partsPerPathNode.Append(pathParts.Count() - before);
                     return true;
                 });
    // Without resetParts, the parts met here stay, and a later walk tags parts that clash with
    // them.
    if (resetParts)
        ForgetParts();
    return changed;
}

bool NameCleanupStrategyEx::UntagNameSpaceClashes(FbxNode* node)
{
    const char separator = targetSeparator_.CharAt(0);
    bool found = false;
    bool stopped = false;
    WalkNodeTree(
        node,
        [&](const FbxNode* below, int)
        {
            FbxNode* tagged = const_cast<FbxNode*>(below);
            KitString name = tagged->NameCopy();
            // Each tag is cut out together with everything up to the next separator, and the
            // name-space is reset from the new name: "a:b_NSclash1:Box" becomes "a:b:Box". The
            // search restarts after each cut until no tag is left.
            for (int at = name.IndexOf(kNameSpaceTag); at >= 0; at = name.IndexOf(kNameSpaceTag))
            {
                found = true;
                const int end = name.IndexOf(separator, size_t(at));
                // A tag with no separator after it stops the whole walk; names changed before that
                // stay changed.
                if (end < 0)
                {
                    stopped = true;
                    return false;
                }
                name = name.Prefix(size_t(at)) + name.SubstringToEnd(size_t(end));
                tagged->AssignName(name);
                const int last = name.LastIndexOf(separator);
                tagged->AssignNameSpace(last >= 0 ? name.Prefix(size_t(last)).ConstChars() : "");
            }
            return true;
        });
    // False when no tag was found at all, or when the walk stopped.
    return found && !stopped;
}

} // namespace kit
