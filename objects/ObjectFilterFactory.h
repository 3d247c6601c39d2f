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

    KitMap<ClassInfo*, FilterCriterion*> classes_;
    KitMap<ClassInfo*, FilterCriterion*> exactClasses_;
    FilterCriterion* property_ = nullptr;
    KitMap<FilterCriterion*, CriterionMap*> and_;
    KitMap<FilterCriterion*, CriterionMap*> or_;
    CriterionMap not_;
};

} // namespace kit
