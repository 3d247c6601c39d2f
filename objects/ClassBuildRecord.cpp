/*
 * A session walks a class's record step by step for as long as each look-up matches the next step
 * and the class root page's names version is unchanged. At the first miss it copies the steps
 * replayed so far into noted_ and from then on notes every look-up itself. Finish checks the noted
 * steps against the class root page and moves them into the record, stamping it with the page and
 * names version. Declared names are matched by text once, then by address.
 */
#include "objects/ClassBuildRecord.h"

#include "objects/PropertyDefinition.h"
#include "objects/PropertyEntry.h"
#include "objects/PropertyStore.h"

#include <cstring>

namespace kit
{

void ClassBuildRecord::Clear()
{
    steps_.Clear();
    classPage_ = nullptr;
}

ClassBuildSession::ClassBuildSession(ClassBuildRecord* record, const PropertyStore* page)
    : record_(record), classPage_(page ? page->InstancedPage() : nullptr)
{
    // A null record, or a page that instances nothing, replays nothing, and Note and Finish then
    // do nothing either.
    replaying_ = record_ && classPage_ && record_->classPage_ == classPage_ &&
                 record_->namesVersion_ == classPage_->NamesVersion();
}

ClassBuildRecord::Step* ClassBuildSession::MatchByText(int32_t parentId, const char* name)
{
    // The version is checked again on every step, so a change to the page's names during the
    // building ends replay at the next look-up.
    if (replaying_ && cursor_ < record_->steps_.Count() &&
        classPage_->NamesVersion() == record_->namesVersion_)
    {
        ClassBuildRecord::Step& step = record_->steps_[cursor_];
        // A step with id -1 never matches, so replay stops there and the look-ups run as usual
        // from that step on.
        if (step.id >= 0 && step.parentId == parentId && std::strcmp(step.name, name) == 0)
        {
            ++cursor_;
            return &step;
        }
    }
    // A miss ends replay for good; every later call returns null and the caller looks the property
    // up.
    if (replaying_)
        StopReplaying();
    return nullptr;
}

bool ClassBuildSession::Replay(int32_t parentId, const char* name, int32_t* id)
{
    const ClassBuildRecord::Step* step = MatchByText(parentId, name);
    if (!step)
        return false;
    *id = step->id;
    return true;
}

bool ClassBuildSession::ReplaysTrustedRecord() const
{
    return replaying_ && classPage_->NamesVersion() == record_->namesVersion_;
}

const PropertyEntry* ClassBuildSession::TakeKnown(int32_t parentId, const char* name)
{
    if (cursor_ >= record_->steps_.Count())
        return nullptr;
    const ClassBuildRecord::Step& step = record_->steps_[cursor_];
    // Only a step holding a class entry learns a declared name.
    if (!name || step.declaredName != name || step.parentId != parentId)
        return nullptr;
    ++cursor_;
    return step.classEntry;
}

const PropertyEntry* ClassBuildSession::ReplayDeclared(int32_t parentId, const char* name)
{
    // The pointer match is tried first; when it fails, text matching takes over and, on success,
    // stores the address so that later objects match this step by pointer.
    if (ReplaysTrustedRecord())
        if (const PropertyEntry* classEntry = TakeKnown(parentId, name))
            return classEntry;
    return ReplayDeclaredByText(parentId, name);
}

const PropertyEntry* ClassBuildSession::ReplayDeclaredByText(int32_t parentId, const char* name)
{
    ClassBuildRecord::Step* step = MatchByText(parentId, name);
    if (!step)
        return nullptr;
    // The address goes into the record's own step, so it is kept after a full replay, and
    // StopReplaying carries it into noted_ otherwise.
    step->declaredName = name;
    return step->classEntry;
}

bool ClassBuildSession::KnowsLabelsHeld(const char* const* labels) const
{
    // The step taken last is at cursor_ - 1; with cursor_ at 0 no step has been taken, so there is
    // nothing to answer.
    if (!record_ || cursor_ <= 0 || cursor_ > record_->steps_.Count())
        return false;
    const ClassBuildRecord::Step& step = record_->steps_[cursor_ - 1];
    // The edit count is global, so an edit of any enum label voids every stored check, not only
    // this entry's.
    return labels && step.heldLabels == labels &&
           step.labelsCheckedAt == PropertyStore::EnumLabelEditCount();
}

void ClassBuildSession::NoteLabelsHeld(const char* const* labels)
{
    if (!record_ || cursor_ <= 0 || cursor_ > record_->steps_.Count())
        return;
    ClassBuildRecord::Step& step = record_->steps_[cursor_ - 1];
    step.heldLabels = labels;
    step.labelsCheckedAt = PropertyStore::EnumLabelEditCount();
}

void ClassBuildSession::Note(int32_t parentId, PooledName name, int32_t id)
{
    // Only look-ups are noted; the steps that were replayed reach noted_ in bulk through
    // StopReplaying.
    if (record_ && classPage_ && !replaying_)
        noted_.Append({parentId, id, name, nullptr, nullptr});
}

void ClassBuildSession::StopReplaying()
{
    replaying_ = false;
    // The replayed steps are copied in order ahead of the ones noted later, so noted_ follows the
    // building's order.
    for (int32_t i = 0; i < cursor_; ++i)
        noted_.Append(record_->steps_[i]);
}

void ClassBuildSession::Finish()
{
    if (!record_ || !classPage_)
        return;
    if (replaying_)
    {
        // A full replay leaves the record as it is, with the addresses and label checks learned
        // during this run.
        if (cursor_ == record_->steps_.Count())
            return;
        StopReplaying(); // the building looked up fewer properties than the record holds
    }
    // Later objects may take only what the class root page holds under that parent and name,
    // as the property its name index gives.
    for (ClassBuildRecord::Step& step : noted_)
    {
        const PropertyEntry* entry = classPage_->OwnEntry(step.id);
        const bool held = entry && entry->parentId == step.parentId && entry->definition &&
                          step.name && entry->definition->name == step.name &&
                          classPage_->FindIndexed(step.parentId, step.name) == step.id;
        // A failing step keeps its parent and name with id -1, so the next replay stops at it
        // instead of taking a property the page no longer holds there.
        if (!held)
            step = {step.parentId, -1, step.name, nullptr, nullptr};
        else
            step.classEntry = entry;
    }
    // The stamp is taken after the first object's properties have moved into the page, so it
    // matches the names that later objects will find.
    record_->steps_ = static_cast<KitArray<ClassBuildRecord::Step>&&>(noted_);
    record_->classPage_ = classPage_;
    record_->namesVersion_ = classPage_->NamesVersion();
}

} // namespace kit
