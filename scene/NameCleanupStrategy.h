// Strategies that bring names into the naming rules of other file formats before such a
// format is written: NameCleanupStrategy numbers repeated names (Box, Box1, Box2);
// NameCleanupStrategyEx encodes or decodes clash and case tags with its own switches,
// separators and name-space handling, and tags name-space parts that clash along a node tree.
#pragma once

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/KitStringList.h"
#include "foundation/SortedStringMap.h"
#include "scene/NameRenamingStrategy.h"
#include "scene/TextKeys.h"

#include <cstdint>

namespace kit
{

class FbxNode;

class NameCleanupBase
{
public:
    virtual ~NameCleanupBase() = default;
    virtual void ForgetNames() = 0;
    // True when the record's name changed.
    virtual bool RenameRecord(ObjectNameRecord& record) = 0;
    // A new strategy of the same kind, owned by the caller; null when none is made.
    virtual NameCleanupBase* NewInstance() const = 0;
};

class NameCleanupStrategy : public NameCleanupBase
{
public:
    NameCleanupStrategy() = default;
    ~NameCleanupStrategy() override { ForgetNames(); }
    void ForgetNames() override;
    // A name met before becomes that name followed by its repeat count (not remembered);
    // a new name is remembered.
    bool RenameRecord(ObjectNameRecord& record) override;
    NameCleanupBase* NewInstance() const override;

private:
    struct SeenName
    {
        KitString name;
        int32_t count = 0;
    };
    SortedStringMap<SeenName*> names_{20, true};
};

class NameCleanupStrategyEx : public NameCleanupBase
{
public:
    enum Direction : int32_t
    {
        kEncode = 0,
        kDecode = 1,
    };
    // 0 both kinds of clash, 1 exact clashes only, 2 case clashes only.
    enum Mode : int32_t
    {
        kAllClashes = 0,
        kExactClashesOnly = 1,
        kCaseClashesOnly = 2,
    };

    // restoreUnderscores is kept for the interface's sake; it changes nothing.
    NameCleanupStrategyEx(Direction direction, bool restoreUnderscores);
    ~NameCleanupStrategyEx() override { ForgetRemembered(); }

    // Remembered names stay: only a change of mode forgets them.
    void ForgetNames() override {}
    bool RenameRecord(ObjectNameRecord& record) override;
    NameCleanupBase* NewInstance() const override { return nullptr; }

    void SetMode(Mode mode);
    // The name-space text the last cleaning split off.
    const KitString& NameSpacePrefix() const { return nameSpace_; }
    void SetSourceSeparator(const char* separator) { sourceSeparator_ = separator; }
    void SetTargetSeparator(const char* separator) { targetSeparator_ = separator; }
    void SetNoCaseClash(bool on) { noCaseClash_ = on; }
    void SetCleanCharacters(bool on) { cleanCharacters_ = on; }
    void SetDigitPrefix(bool on) { digitPrefix_ = on; }

    bool EncodeRecord(ObjectNameRecord& record);
    bool DecodeRecord(ObjectNameRecord& record);
    // Replaces every character that is not an ASCII letter or digit (nor the target
    // separator) by the replacement's first character. Without keepWhole, the text before the
    // last target separator is split off into the name-space text, cleaned on its own.
    void CleanText(KitString& text, const char* replacement, bool keepWhole);

    // Walks the tree below the node: a name-space part that clashes with a part met before,
    // and that the node's ancestors do not carry, becomes part + "_NSclash" + count, in the
    // node's name and in those of its descendants. With resetParts the parts are forgotten at
    // the end. True when a part was replaced.
    bool TagNameSpaceClashes(FbxNode* node, bool resetParts);
    // Takes the "_NSclash<n>" tags out of the names below the node; false, at once, for a tag
    // that no separator follows.
    bool UntagNameSpaceClashes(FbxNode* node);
    // The name-space parts of the node's ancestors, each once.
    void CollectParentNameSpaces(const FbxNode* node, KitStringPtrArray& parts) const;
    // Replaces the first occurrence of the text in the name of every node below the node.
    void ReplaceInSubtree(FbxNode* node, const char* text, const char* replacement) const;

private:
    struct Remembered
    {
        KitString name;
        int32_t count = 0;
    };
    // How many of a node's ancestors carry each name-space part.
    using PartCounts = TextKeyMap<int>;

    void ForgetRemembered();
    void ForgetParts();
    void Remember(const KitString& name);
    void ConvertSeparators(KitString& name) const;
    bool TagNodeParts(FbxNode* node, const PartCounts& inherited);
    Remembered* FindPart(const KitString& part) const;
    void RememberPart(const KitString& part);

    Direction direction_;
    Mode mode_ = kAllClashes;
    // Exact names and names without regard to letter case share their entries.
    SortedStringMap<Remembered*> exact_{20, true};
    SortedStringMap<Remembered*> folded_{20, false};
    // The name-space parts met along trees, in the order met, and each text's first entry.
    KitArray<Remembered*> parts_;
    TextKeyMap<Remembered*> partIndex_;
    bool noCaseClash_ = false;
    bool cleanCharacters_ = true;
    bool digitPrefix_ = false;
    KitString nameSpace_;
    KitString sourceSeparator_{":"};
    KitString targetSeparator_{":"};
};

} // namespace kit
