#include "objects/ClassBuildRecord.h"

#include "objects/PropertyDefinition.h"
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
    replaying_ = record_ && classPage_ && record_->classPage_ == classPage_ &&
                 record_->namesVersion_ == classPage_->NamesVersion();
}

bool ClassBuildSession::Replay(int32_t parentId, const char* name, int32_t* id)
{
    if (!replaying_)
        return false;
    if (cursor_ < record_->steps_.Count())
    {
        const ClassBuildRecord::Step& step = record_->steps_[cursor_];
        if (step.id >= 0 && step.parentId == parentId && std::strcmp(step.name, name) == 0)
        {
            ++cursor_;
            *id = step.id;
            return true;
        }
    }
    StopReplaying();
    return false;
}

void ClassBuildSession::Note(int32_t parentId, PooledName name, int32_t id)
{
    if (record_ && classPage_ && !replaying_)
        noted_.Append({parentId, name, id});
}

void ClassBuildSession::StopReplaying()
{
    replaying_ = false;
    for (int32_t i = 0; i < cursor_; ++i)
        noted_.Append(record_->steps_[i]);
}

void ClassBuildSession::Finish()
{
    if (!record_ || !classPage_)
        return;
    if (replaying_)
    {
        if (cursor_ == record_->steps_.Count())
            return;
        StopReplaying(); // the building looked up fewer properties than the record holds
    }
    // Later objects may take only what the class root page holds under that parent and name.
    for (ClassBuildRecord::Step& step : noted_)
    {
        const PropertyEntry* entry = classPage_->OwnEntry(step.id);
        if (!entry || entry->parentId != step.parentId || !entry->definition ||
            entry->definition->name != step.name)
            step.id = -1;
    }
    record_->steps_ = static_cast<KitArray<ClassBuildRecord::Step>&&>(noted_);
    record_->classPage_ = classPage_;
    record_->namesVersion_ = classPage_->NamesVersion();
}

} // namespace kit
