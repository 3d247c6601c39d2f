#pragma once
// The (object type name, count) pairs that a file reader collects from a file's definitions
// and hands to the importer. The base class refuses AddPair; the statistics made by Create
// append each pair. Copies are deep.

#include "foundation/KitArray.h"
#include "foundation/KitString.h"
#include "foundation/KitStringList.h"

#include <cstdint>

namespace kit
{

class ObjectTypeStatistics
{
public:
    // Statistics whose AddPair appends; released with KitDelete.
    static ObjectTypeStatistics* Create();

    ObjectTypeStatistics() = default;
    ObjectTypeStatistics(const ObjectTypeStatistics&) = delete;
    ObjectTypeStatistics& operator=(const ObjectTypeStatistics& other);
    virtual ~ObjectTypeStatistics() { RemoveAll(); }

    // False here: the base class collects nothing.
    virtual bool AddPair(const char* typeName, int32_t count);

    void RemoveAll();
    int PairCount() const { return names_.Count(); }
    // False for an index outside [0, PairCount); name and count are then left alone.
    bool PairAt(int index, KitString& name, int32_t& count) const;

protected:
    bool AppendPair(const char* typeName, int32_t count);

private:
    KitStringPtrArray names_;
    KitArray<int32_t> counts_;
};

} // namespace kit
