// What the class property building of a class's objects finds by name, kept per class so that
// the building of later objects takes the same properties without looking each one up again.
// Every object of a class runs the same building code, which creates its properties with reuse:
// for every object after the first, each of those look-ups finds a property of the class root
// page. The record lists them, step by step (parent id, name, the id found), and is trusted
// only while the class root page's names are as they were when it was made; each step still
// compares its parent and name, so a building that goes another way looks up as usual from
// there on, and the record is made again from it.
#pragma once

#include "foundation/KitArray.h"
#include "objects/PropertyNamePool.h"

#include <cstdint>

namespace kit
{

class PropertyStore;
struct PropertyEntry;

class ClassBuildRecord
{
public:
    struct Step
    {
        int32_t parentId;
        int32_t id; // -1: the property is not one of the class root page's; look it up
        PooledName name;
        // The class root page's entry for the id, null with id -1. It is the entry that the
        // page's name index gives for the parent and name, so taking it out of the page changes
        // the names version, and with it ends the trust in the record.
        const PropertyEntry* classEntry;
        // Where a declared name that matched this step lies; null until one did.
        const char* declaredName;
        // The enum labels the class entry's enum was last found to begin with, in order, and the
        // enum label edit count then; null until found.
        const char* const* heldLabels = nullptr;
        uint64_t labelsCheckedAt = 0;
    };

    // Forgets the steps (the class root page is going).
    void Clear();

private:
    friend class ClassBuildSession;

    KitArray<Step> steps_;
    const PropertyStore* classPage_ = nullptr;
    uint32_t namesVersion_ = 0;
};

// The reuse look-ups of one object's class property building, on the object's page while the
// building runs (PropertyStore::BuildScope).
class ClassBuildSession
{
public:
    // The page must instance the class root page directly for the record to be used.
    ClassBuildSession(ClassBuildRecord* record, const PropertyStore* page);
    ClassBuildSession(const ClassBuildSession&) = delete;
    ClassBuildSession& operator=(const ClassBuildSession&) = delete;

    // The id that a reuse look-up of the child would find, when the record knows it.
    bool Replay(int32_t parentId, const char* name, int32_t* id);
    // Replay for a name the class declares: a text that never changes at its address (a
    // literal), so that a step is recognised by the address once its text matched. The class
    // root page's entry for the id found, or null.
    const PropertyEntry* ReplayDeclared(int32_t parentId, const char* name);
    // Whether the session replays a record that is still trusted: TakeKnown may be asked.
    bool ReplaysTrustedRecord() const;
    // The class root page's entry of the next step when the record knows the step by the
    // declared name's address, moving on; null, taking nothing, otherwise. For a run of steps
    // taking declared names one after the other, while ReplaysTrustedRecord() holds since the
    // last step that was not taken here.
    const PropertyEntry* TakeKnown(int32_t parentId, const char* name);
    // Whether the enum of the step taken last (by TakeKnown or ReplayDeclared) was found to begin
    // with the labels, in order, with no enum label edited anywhere since.
    bool KnowsLabelsHeld(const char* const* labels) const;
    // Notes that the enum of the step taken last begins with the labels, as of now.
    void NoteLabelsHeld(const char* const* labels);
    // The property that a reuse creation gave (found or made).
    void Note(int32_t parentId, PooledName name, int32_t id);
    // After the building (and the move of the first object's properties into the class root
    // page): keeps the steps in the record unless they all came from it.
    void Finish();

private:
    // The next step when it names the child by text and the class root page still holds it;
    // else stops replaying.
    ClassBuildRecord::Step* MatchByText(int32_t parentId, const char* name);
    // ReplayDeclared for a step not yet known by the name's address.
    [[gnu::noinline]] const PropertyEntry* ReplayDeclaredByText(int32_t parentId, const char* name);
    // From here on, the steps are looked up and noted.
    [[gnu::cold]] void StopReplaying();

    ClassBuildRecord* record_;
    const PropertyStore* classPage_;
    bool replaying_;
    int32_t cursor_ = 0;
    KitArray<ClassBuildRecord::Step> noted_;
};

} // namespace kit
