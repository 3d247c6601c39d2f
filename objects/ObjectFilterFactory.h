// The process-wide cache of filter criteria: one criterion per class, per exact class, per
// (left, right) pair of each combination mode and per negated operand, plus the one property
// criterion. Maps are keyed by address; every entry holds one reference on its criterion and
// every operand key one on its key. Made on first request; destroyed by the last object manager.
#pragma once

#include "foundation/KitMap.h"
#include "objects/ObjectFilter.h"

namespace kit
{

class ObjectFilterFactory
{
public:
    static constexpr int kAndMode = 0;
    static constexpr int kOrMode = 1;

    // The factory, made when absent; null when memory runs out.
    static ObjectFilterFactory* Instance();
    // The factory when one exists, without making it.
    static ObjectFilterFactory* Existing();

    // Each returns the cached criterion with one new reference for the caller, making and
    // caching it first when absent; null when memory runs out.
    FilterCriterion* ClassCriterionFor(ClassRef classRef, bool exact);
    FilterCriterion* PropertyCriterionFor();
    FilterCriterion* CombinedCriterionFor(FilterCriterion* left, FilterCriterion* right, int mode);
    FilterCriterion* NegatedCriterionFor(FilterCriterion* operand);

    ObjectFilterFactory() = default;
    ObjectFilterFactory(const ObjectFilterFactory&) = delete;
    ObjectFilterFactory& operator=(const ObjectFilterFactory&) = delete;
    ~ObjectFilterFactory();

private:
    using CriterionMap = KitMap<FilterCriterion*, FilterCriterion*>;

    // The criteria handed out lately, by their keys: filtered walks ask for the same few once per
    // step, and a hit here costs a comparison instead of a search of the maps. The maps keep
    // every criterion, so an entry stays valid while the factory lives.
    static constexpr int kRecentSlots = 16;
    struct RecentClass
    {
        const ClassInfo* info = nullptr;
        FilterCriterion* criterion = nullptr;
    };
    struct RecentCombination
    {
        const FilterCriterion* left = nullptr;
        const FilterCriterion* right = nullptr;
        FilterCriterion* criterion = nullptr;
    };
    static int RecentSlotOf(const void* first, const void* second);
    RecentClass recentClasses_[2][kRecentSlots];       // by exactness
    RecentCombination recentCombined_[2][kRecentSlots]; // by mode

    KitMap<ClassInfo*, FilterCriterion*> classes_;
    KitMap<ClassInfo*, FilterCriterion*> exactClasses_;
    FilterCriterion* property_ = nullptr;
    KitMap<FilterCriterion*, CriterionMap*> and_;
    KitMap<FilterCriterion*, CriterionMap*> or_;
    CriterionMap not_;
};

} // namespace kit
