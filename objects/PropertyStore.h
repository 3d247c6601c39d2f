// A property page: the properties of one object, data type or class, as a tree of ids below the
// root id 0, each with a definition, a value, flags and possibly a connection holder.
//
// Chain rules (read these before touching a page):
// - A page may instance one other page; "the chain" is the page, its instanced page, that page's
//   instanced page, and so on. An object's page instances its class root page (or the page of the
//   object it was made as an instance of). Ids are shared along a chain: all pages of a chain
//   draw ids from one IdFamily counter, never reused.
// - Reads fall through: the definition, the value and the connection holder of an id are each
//   taken part by part from the first page along the chain whose entry holds that part. An
//   object therefore holds entries only for what differs from its class.
// - Writes copy on first write: writing an inherited value first gives the page its own entry
//   with a clone of the inherited box. With compare-first, writing the inherited value stores
//   nothing (false), and writing it over an own value drops the own value again (true).
// - Flags: an entry's record states the bits of its set mask; every other bit is inherited.
//   Setting a bit back to the inherited state folds it out of the mask again.
// - An entry that holds nothing (no definition, value, holder, set mask 0) is removed.
// - Definitions are shared and never copied on write: label, bounds and enum labels changed
//   through an object change them for its class and every other object of it.
// - Destroying a page that others instance first makes each of them self-contained (own values,
//   flags and reduced definitions); removing a property through a page that only inherits it is
//   refused, so one object cannot take a property away from its whole class.
// Layout: a page keeps its own entries in an id-sorted table (binary search, ordered walks) whose
// entries live in blocks of the page, so entry pointers stay valid until that entry is removed.
// Pages are made by the Make functions and freed only by Remove(page, 0). Connection holders are
// the connection layer's, reached through the hooks of PropertyEntry.h.
// Ids are signed 32-bit, -1 meaning "none"; an id absent from the chain gives neutral results
// (null, 0, -1, "" or false) and changes nothing. Single-threaded; nothing is locked.
#pragma once

#include "foundation/KitArray.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyNameIndex.h"
#include "objects/PropertyTypeCode.h"

#include <cstdint>
#include <string_view>

namespace kit
{

class ClassBuildSession;
class FbxObject;
class KitStringList;
class ValueBox;
struct PropertyDefinition;

// The id counter shared by a page and every page that instances it, directly or not.
struct IdFamily
{
    int32_t pageCount;
    int32_t nextId;
};

class PropertyStore
{
public:
    // Making pages; each returns the new page (its root is id 0), null when memory runs out.
    // Pages live in the object arena, which goes whole with the last object manager: a page
    // kept outside a manager must be removed before the last manager is disposed.
    // An empty page: root named "" with no value code.
    static PropertyStore* MakeEmpty();
    // A page holding nothing that instances another; it joins the other's id family.
    static PropertyStore* MakeInstanceOf(PropertyStore* instanced);
    // A data-type or class root page: root of that name and base code.
    static PropertyStore* MakeTyped(const char* name, PropertyTypeCode code);
    // A data type derived from another: root refers to typePage and copies its root's children.
    static PropertyStore* MakeDerivedType(const char* name, PropertyStore* typePage);

    // Removes one property, or destroys and frees the whole page for id 0. Children are not
    // removed. Refused (false) when the page only inherits the id. Leaves the name index
    // without the removed id.
    static bool Remove(PropertyStore* page, int32_t id);
    // Destroys and frees a whole page, as Remove(page, 0). While the object arena is discarded
    // (the last manager going), a page that no other page instances and whose tables live in
    // that arena is left to go with it: only the parts of its entries that hold memory outside
    // are released (link holders, texts and blobs, and definitions while some hold bounds or
    // labels), its list of instances is freed, and its slot in the instanced page's list is
    // left empty, so a class page may count and return null instances while the arena is
    // discarded.
    static void RemovePage(PropertyStore* page);
    // Notes the parts of an own entry that hold memory outside the object arena: the entries of
    // a page holding none but its root's holder are not visited when the page is left to the
    // discarded arena. Every change that gives an entry a part calls it.
    void NoteOutsideParts(const PropertyEntry& entry);

    PropertyStore(const PropertyStore&) = delete;
    PropertyStore& operator=(const PropertyStore&) = delete;

    // --- Page relations ---
    PropertyStore* InstancedPage() const { return instanced_; }
    int32_t InstanceCount() const { return Instances().Count(); }
    PropertyStore* InstanceAt(int32_t index) const;
    FbxObject* Owner() const { return owner_; }
    void SetOwner(FbxObject* owner) { owner_ = owner; }
    const IdFamily* Family() const { return family_; }

    // --- Entries ---
    // The first entry for the id along the chain, and its page.
    PropertyEntry* FindInChain(int32_t id, PropertyStore** outPage = nullptr) const;
    // This page's own entry, or null.
    PropertyEntry* OwnEntry(int32_t id) const { return entries_.Find(id); }
    int32_t OwnEntryCount() const { return entries_.Count(); }
    // This page's own entries in id order, 0 to OwnEntryCount() - 1.
    PropertyEntry* OwnEntryAt(int32_t index) const { return entries_.At(index); }
    // Whether an own entry below the root ever held a connection holder (kHolderBelowRoot,
    // never cleared): when not, only the root entry can hold links.
    bool HeldHolderBelowRoot() const { return (outsideParts_ & kHolderBelowRoot) != 0; }
    // Adds a property below parentId with a fresh id; references are taken on the non-null parts.
    // Its flags state all 23 bits, clear. With expand, a definition whose type page has children
    // gets copies of them below the new id. -1 when memory runs out.
    int32_t AddEntry(int32_t parentId, PropertyDefinition* definition, ValueBox* value,
                     ConnectionHolder* holder, bool expand);
    // AddEntry with a new definition and a value box holding the code's new value.
    int32_t AddChild(int32_t parentId, const char* name, PropertyStore* typePage);
    int32_t AddChildOfCode(int32_t parentId, const char* name, PropertyTypeCode code);
    // AddChild for a name already pooled, the flag bits given set on the new property at once,
    // as a ChangeFlag that sets them would.
    int32_t AddPooledChild(int32_t parentId, PooledName name, PropertyStore* typePage,
                           uint32_t flags);
    // Mode 0: this page's own entry, made empty (inherited parent id) when only the chain has the
    // id. Mode 1: releases and removes this page's own entry. Null when absent, and for mode 1.
    PropertyEntry* MakeLocalEntry(int32_t id, int mode);
    // Releases every entry of this page.
    void ClearEntries();

    // --- Parts along the chain ---
    PropertyDefinition* DefinitionOf(int32_t id) const;
    ValueBox* ValueOf(int32_t id, PropertyStore** outPage = nullptr) const;
    ConnectionHolder* HolderOf(int32_t id) const;

    // --- Values ---
    // Converts the first value along the chain into dst of the given code; false when there is
    // none or the conversion is not listed (dst then unchanged).
    bool ReadValue(int32_t id, void* dst, PropertyTypeCode dstCode) const;
    // True when stored, or (compare-first) when the page was set back to the inherited value.
    // A failed conversion leaves the own copy of the inherited value in place.
    bool WriteValue(int32_t id, const void* src, PropertyTypeCode srcCode, bool compareFirst);
    // Mode 0: this page's own box (cloning the inherited one first). Mode 1: drops the own value
    // when a later page of the chain holds one. Returns the own box for mode 0, else null.
    ValueBox* LocalizeValue(int32_t id, int mode);
    // State 0: own value; 1: inherited. True when the page is in that state afterwards.
    bool ForceValueInherit(int32_t id, int state);
    // Shallow: whether the value is not this page's own. Deep: whether it is inherited from the
    // last page of the chain that holds one (the class default).
    bool ValueSource(int32_t id, bool deep) const;
    PropertyStore* DeepestValuePage(int32_t id) const;
    bool ReadDeepestValue(int32_t id, void* dst, PropertyTypeCode dstCode) const;

    // --- Flags ---
    uint32_t FlagsWord(int32_t id) const;
    // Sets (on) or clears the bits of mask; with foldBack, bits that end equal to the inherited
    // state leave the set mask. False when the chain has no entry for the id.
    bool ChangeFlag(int32_t id, uint32_t mask, bool on, bool foldBack = true);
    // Shallow: true unless this page's own record states a bit of mask. Deep: true when the bits
    // are stated by no page or by exactly one page other than this one.
    bool FlagInheritState(int32_t id, uint32_t mask, bool deep) const;
    // Operation 0 pins the inherited bits of mask on this page; 1 releases them to inheritance.
    bool PinOrReleaseFlags(int32_t id, int operation, uint32_t mask);
    // Mode 0: this page's own record (made {0, 0} when inherited); mode 1: resets it and removes
    // an emptied entry, when a later page has an entry for the id. Null for mode 1.
    PropertyFlagsRecord* LocalizeFlags(int32_t id, int mode);

    // --- Definition ---
    const char* NameOf(int32_t id) const;
    PropertyTypeCode TypeCodeOf(int32_t id) const;
    PropertyStore* TypePageOf(int32_t id) const;
    // Mode 1: drops this page's own definition when an instanced page has one.
    void LocalizeDefinition(int32_t id, int mode);

    // --- Definition attributes (shared by every page taking the definition) ---
    const char* LabelOf(int32_t id) const;
    // A null label removes it.
    bool SetLabel(int32_t id, const char* label);
    int32_t UserIntOf(int32_t id) const;
    bool SetUserInt(int32_t id, int32_t value);
    void* UserPointerOf(int32_t id) const;
    bool SetUserPointer(int32_t id, void* pointer);
    // Bound slots 0 to 3, raw values of the property's base code.
    bool HasBound(int32_t id, int slot) const;
    bool ReadBound(int32_t id, int slot, void* dst, PropertyTypeCode dstCode) const;
    bool StoreBound(int32_t id, int slot, const void* src, PropertyTypeCode srcCode);
    // Enum labels, for codes 17 (labels unique) and -17 (duplicates allowed) only.
    int32_t AddEnumLabel(int32_t id, const char* text);
    // AddEnumLabel for each text in order, in time linear in the labels; the count added.
    int32_t AddEnumLabels(int32_t id, const KitStringList& texts);
    int32_t InsertEnumLabel(int32_t id, int32_t index, const char* text);
    int32_t ReplaceEnumLabel(int32_t id, int32_t index, const char* text);
    void RemoveEnumLabelAt(int32_t id, int32_t index);
    int32_t EnumLabelCount(int32_t id) const;
    // Null for other codes or an index outside the list; "" when the id has no definition.
    const char* EnumLabelAt(int32_t id, int32_t index) const;
    // Moves with every edit that may change any enum's labels, so that a reader that found an
    // enum's labels as it wants them knows they still are with one comparison.
    static uint64_t EnumLabelEditCount();

    // --- The tree, in id order across the chain ---
    // The smallest id above the given one (-1 taken as 0) held along the chain; with the entry
    // of the deepest page holding it.
    int32_t NextId(int32_t id, PropertyEntry** outEntry = nullptr) const;
    int32_t IdBound() const;
    // Moves whenever any page gains or loses a property, so that a reader keeping what it found
    // in many pages (a curve node's channels) checks it all with one comparison.
    static uint64_t ShapeChangeCount();
    int32_t ParentId(int32_t id) const;
    int32_t FirstChildId(int32_t id) const;
    int32_t NextSiblingId(int32_t id) const;
    // FirstChildId and NextSiblingId of every id of the subtree below id, found in one walk
    // over the chain and indexed by id up to IdBound(), -1 for none (ids outside the subtree
    // hold -1 too). For walks over a whole tree, where asking FirstChildId of each leaf would
    // scan on to the end of the page. False when memory runs out.
    bool ChildLinks(int32_t id, KitArray<int32_t>& firstChild,
                    KitArray<int32_t>& nextSibling) const;
    int32_t FirstDescendantId(int32_t id) const;
    int32_t NextDescendantId(int32_t ancestorId, int32_t currentId) const;
    // True when ancestorId is below 1 or lies on id's parent line.
    bool IsDescendant(int32_t id, int32_t ancestorId) const;

    // --- Look-up by name ---
    // Exact names are found through the name indexes of the chain's pages; other letter cases
    // by a scan of the children in id order. While the name index is open (counted pushes)
    // look-ups are exact whatever caseSensitive says. typePage, when given, must match.
    int32_t FindChildId(int32_t parentId, const char* name, PropertyStore* typePage,
                        bool caseSensitive) const;
    // The smallest id under parentId with that exact name along the chain, or -1: the exact
    // look-up of FindChildId for a name already pooled, without pooling it again.
    int32_t FindIndexed(int32_t parentId, PooledName name) const;
    // A path of names cut at any character of separators ("|" for property paths).
    int32_t FindByPath(int32_t parentId, const char* path, PropertyStore* typePage,
                       bool caseSensitive, const char* separators) const;
    // The same for a path given by its bytes (a name read from a file), cut at one separator;
    // the path ends at its first NUL, as the same text would as a C string. With lastParent,
    // also the id the path's last name was looked up under (-1 when an earlier name was
    // missing): where a missing property of that path would go.
    int32_t FindByPath(int32_t parentId, std::string_view path, bool caseSensitive,
                       char separator, int32_t* lastParent = nullptr) const;
    // Counted opening and closing of the name index around a run of look-ups (class building,
    // a reader's property block). The index itself is always kept.
    void PushNameIndex();
    void PopNameIndex();
    int32_t NameIndexUsers() const { return nameIndexUsers_; }
    // Changes whenever a name is added to or removed from this page.
    uint32_t NamesVersion() const { return nameIndex_.Version(); }

    // The class property building running on this page, while it runs; null otherwise.
    ClassBuildSession* Build() const;
    // Marks the class property building running on a page for as long as the scope lives.
    // Scopes nest (an object made while another builds its properties); few pages are ever
    // being built at once, so the pages keep no field for it.
    class BuildScope
    {
    public:
        BuildScope(const PropertyStore* page, ClassBuildSession* build);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        friend class PropertyStore;
        const PropertyStore* page_;
        ClassBuildSession* build_;
        BuildScope* outer_;
    };

    // --- Whole pages ---
    // Moves the properties that a class's first object built on this page into the class root
    // page it instances; later objects take them from there. Holders stay with this page.
    void PromoteToClassRoot();

private:
    // What a page's entries hold outside the object arena (outsideParts_).
    enum OutsidePart : uint8_t
    {
        kValueWithMemory = 1, // a string or blob value
        kDefinition = 2,      // outside only while some definition holds bounds or labels
        kHolderBelowRoot = 4, // a property's link lists and views
    };

    PropertyStore() = default;
    // Makes the instancing pages self-contained first; see the chain rules.
    ~PropertyStore();
    static PropertyStore* Allocate(IdFamily* family);
    static PropertyStore* MakeWithRoot(PropertyDefinition* definition, PropertyTypeCode code);

    // Takes the definition, made for it and not yet retained; released again on failure.
    int32_t AddNewChild(int32_t parentId, PropertyDefinition* definition, uint32_t flags);
    bool EraseOwnEntry(int32_t id);
    void RemoveIfEmpty(PropertyEntry* entry);
    void CopyExpansion(int32_t newId, PropertyStore* typePage);
    // Drops the parts of an own entry that the instanced pages now give, as a class's first
    // object hands its properties to the class; the entry stays, even when left empty.
    void LeaveToInstanced(PropertyEntry& own);
    void DetachInstance(PropertyStore* instance);
    bool CanBeLeftToArena() const;
    // What RemovePage releases of a page it leaves to the discarded arena.
    void ReleaseOutsideParts();
    void MakeSelfContained(PropertyStore* instance);
    void ForgetInNameIndex(int32_t id, int32_t parentId, PooledName name);
    // Both FindByPath forms: a path of names cut at any character of separators.
    int32_t FindPathParts(int32_t parentId, std::string_view path, PropertyStore* typePage,
                          bool caseSensitive, std::string_view separators,
                          int32_t* lastParent = nullptr) const;
    int32_t ScanChildren(int32_t parentId, const char* name, PooledName pooled,
                         PropertyStore* typePage, bool caseSensitive) const;

    // The pages instancing this one; most pages have none, so the list is made on first need.
    const KitArray<PropertyStore*>& Instances() const;
    // Null when memory runs out.
    KitArray<PropertyStore*>* OwnInstances();

    // Every object has a page: the members are ordered to leave no padding, so that a page
    // fits a 112-byte pool block.
    PropertyEntryTable entries_;
    PropertyStore* instanced_ = nullptr;
    KitArray<PropertyStore*>* instances_ = nullptr;
    int32_t slotInInstanced_ = -1; // this page's index in instanced_->instances_
    int32_t nameIndexUsers_ = 0;
    FbxObject* owner_ = nullptr;
    IdFamily* family_ = nullptr;
    // The properties whose definition this page holds, by (parent id, name).
    [[no_unique_address]] PropertyNameIndex nameIndex_;
    uint8_t outsideParts_ = 0; // OutsidePart bits, never cleared
};

} // namespace kit
