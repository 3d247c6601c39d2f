/*
 * Holds parallel name and count lists of type statistics. The base AddPair refuses every pair,
 * while the object made by Create accepts pairs through AppendPair.
 */
#include "foundation/ObjectTypeStatistics.h"

#include "foundation/KitMemory.h"

namespace kit
{

namespace
{
class CollectedTypeStatistics : public ObjectTypeStatistics
{
public:
    bool AddPair(const char* typeName, int32_t count) override
    {
        return AppendPair(typeName, count);
    }
};
} // namespace

ObjectTypeStatistics* ObjectTypeStatistics::Create()
{
    return KitNew<CollectedTypeStatistics>();
}

ObjectTypeStatistics& ObjectTypeStatistics::operator=(const ObjectTypeStatistics& other)
{
    if (this == &other)
        return *this;
    // Copies through AppendPair rather than AddPair, so even a base object accepts the copy; a
    // missing name becomes empty.
    RemoveAll();
    for (int i = 0; i < other.PairCount(); ++i)
    {
        const KitString* name = other.names_.At(i);
        AppendPair(name ? name->ConstChars() : "", other.counts_[i]);
    }
    return *this;
}

bool ObjectTypeStatistics::AddPair(const char*, int32_t)
{
    return false;
}

bool ObjectTypeStatistics::AppendPair(const char* typeName, int32_t count)
{
    int index = names_.Append(typeName);
    if (index < 0)
        return false;
    // Undoing the name keeps both lists the same length when the count cannot be stored.
    if (counts_.Append(count) < 0)
    {
        names_.RemoveAt(index);
        return false;
    }
    return true;
}

void ObjectTypeStatistics::RemoveAll()
{
    names_.Clear();
    counts_.Clear();
}

bool ObjectTypeStatistics::PairAt(int index, KitString& name, int32_t& count) const
{
    // Out of range leaves name and count untouched.
    if (index < 0 || index >= PairCount())
        return false;
    const KitString* stored = names_.At(index);
    name = stored ? *stored : KitString();
    count = counts_[index];
    return true;
}

} // namespace kit
