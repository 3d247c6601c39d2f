/*
 * Builds the criteria that select links of the object graph, caches them and adapts them to
 * connection views. Class, property, combined and negated criteria each answer Test for a (page,
 * id) pair and Equals for comparing criteria. ObjectFilterFactory makes each distinct criterion
 * once and keeps it in maps keyed by address, with small recent-slot arrays in front of those
 * maps. ObjectFilter handles get criteria through the static makers and own one reference each.
 * Views reach a criterion through its ViewAdapter, which tests through the criterion's Tester, and
 * a class criterion at the tester gets a list-wide copy path.
 */
#include "objects/ObjectFilter.h"

#include "objects/ConnectionHolder.h"
#include "objects/FbxObject.h"
#include "objects/ObjectFilterFactory.h"
#include "objects/PropertyRef.h"

#include <typeinfo>

namespace kit
{

namespace
{

// The root property of an object: the property through which the object itself is linked.
FbxObject* LinkedObject(PropertyStore* page, int32_t id)
{
    // Only the root property (id 0) stands for an object, so a link to any other property never
    // yields an object and every class criterion refuses it.
    if (!page || id != 0)
        return nullptr;
    return PropertyRef(page, id).OwnerObject();
}

class ClassCriterion final : public FilterCriterion
{
public:
    ClassCriterion(ClassRef classRef, bool exact) : class_(classRef), exact_(exact) {}
    ClassRef Class() const { return class_; }

    // The two kinds keep is-a and exact criteria of the same class unequal in Equals and apart in
    // Implies.
    int KindId() const override { return exact_ ? kExactClassKind : kClassKind; }
    bool Test(PropertyStore* page, int32_t id, int32_t) const override
    {
        // A null class (none registered, or no object class yet) takes nothing.
        return !class_.IsNull() && TakesObject(LinkedObject(page, id));
    }
    // Test over a whole list, the object of each link found from its end directly. A scene
    // lists its objects a class at a time, so the answer for the last class seen is kept.
    bool CopyTaken(const ConnectionLinkList& from, ConnectionLinkList& into) const
    {
        // With no class to match, nothing is appended and the copy reports true.
        if (class_.IsNull())
            return true;
        ClassRef lastClass;
        bool lastTaken = false;
        return from.ForEach(
            [this, &into, &lastClass, &lastTaken](const ConnectionLink& link)
            {
                const FbxObject* object = ObjectOfEnd(link.end);
                if (!object)
                    return true;
                const ClassRef runtime = object->RuntimeClass();
                // For a list of fifty objects of one class followed by ten of another, TakesClass
                // runs twice: once at the first object of each run.
                if (runtime.Differs(lastClass))
                {
                    lastClass = runtime;
                    lastTaken = TakesClass(runtime);
                }
                // A link of a refused class is skipped with true; a taken link is appended, and a
                // failed Append makes the lambda return false.
                return !lastTaken || into.Append(link);
            });
    }
    bool Equals(const FilterCriterion* other) const override
    {
        // Kind is compared first, so the cast only ever sees a ClassCriterion of the same
        // exactness.
        return other->KindId() == KindId() &&
               static_cast<const ClassCriterion*>(other)->class_.SameAs(class_);
    }

private:
    bool TakesObject(const FbxObject* object) const
    {
        return object && TakesClass(object->RuntimeClass());
    }
    bool TakesClass(ClassRef runtime) const
    {
        // Exact mode takes class X only for objects whose run-time class is X itself; the default
        // mode also takes classes derived from X.
        return exact_ ? runtime.SameAs(class_) : runtime.IsA(class_);
    }

    ClassRef class_;
    bool exact_;
};

class PropertyCriterion final : public FilterCriterion
{
public:
    int KindId() const override { return kPropertyKind; }
    // The page is not read: every link to a non-root property passes, and every link to an
    // object's root fails.
    bool Test(PropertyStore*, int32_t id, int32_t) const override { return id != 0; }
    bool Equals(const FilterCriterion* other) const override
    {
        // Property criteria carry no state, so any two are equal.
        return other->KindId() == kPropertyKind;
    }
};

// Whether every link the narrow criterion takes passes the broad one: a link to an object of
// class X is a link to an object of each ancestor of X.
bool Implies(const FilterCriterion* narrow, const FilterCriterion* broad)
{
    const int narrowKind = narrow->KindId();
    // Only class criteria can imply one another here. An is-a or exact criterion of X implies an
    // is-a criterion of Y when X is-a Y. A broad exact criterion, a property criterion or a
    // combination is never implied.
    if (broad->KindId() != FilterCriterion::kClassKind ||
        (narrowKind != FilterCriterion::kClassKind &&
         narrowKind != FilterCriterion::kExactClassKind))
        return false;
    return static_cast<const ClassCriterion*>(narrow)->Class().IsA(
        static_cast<const ClassCriterion*>(broad)->Class());
}

// Holds one reference on each operand.
class CombinedCriterion final : public FilterCriterion
{
public:
    CombinedCriterion(FilterCriterion* left, FilterCriterion* right, int mode)
        : left_(left), right_(right), mode_(mode)
    {
        left_->Retain();
        right_->Retain();
        // Views often ask for "class X and any object": the side that implies the other decides
        // alone, sparing every link a second test.
        if (mode_ == ObjectFilterFactory::kAndMode)
            decisive_ = Implies(left_, right_) ? left_ : Implies(right_, left_) ? right_ : nullptr;
        // The left side is tried first, so it decides when each side implies the other. Taking the
        // operand's own Tester follows a chain of decisive operands down to a leaf, which the
        // retained operands keep alive.
        if (decisive_)
            AnswerThrough(decisive_->Tester());
    }
    ~CombinedCriterion() override
    {
        left_->Release();
        right_->Release();
    }

    int KindId() const override { return kCombinedKind; }
    bool Test(PropertyStore* page, int32_t id, int32_t linkType) const override
    {
        if (decisive_)
            return decisive_->Test(page, id, linkType);
        if (mode_ == ObjectFilterFactory::kAndMode)
            return left_->Test(page, id, linkType) && right_->Test(page, id, linkType);
        // Or tests the right operand only when the left one fails.
        return left_->Test(page, id, linkType) || right_->Test(page, id, linkType);
    }
    bool Equals(const FilterCriterion* other) const override
    {
        if (other->KindId() != kCombinedKind)
            return false;
        auto* combined = static_cast<const CombinedCriterion*>(other);
        // Operands compare in order, so And(a, b) and And(b, a) are unequal even though they take
        // the same links.
        return combined->mode_ == mode_ && left_->Equals(combined->left_) &&
               right_->Equals(combined->right_);
    }

private:
    FilterCriterion* left_;
    FilterCriterion* right_;
    int mode_;
    // The operand whose answer is the combination's, when one is; null otherwise.
    const FilterCriterion* decisive_ = nullptr;
};

class NegatedCriterion final : public FilterCriterion
{
public:
    explicit NegatedCriterion(FilterCriterion* operand) : operand_(operand) { operand_->Retain(); }
    ~NegatedCriterion() override { operand_->Release(); }

    int KindId() const override { return kNegatedKind; }
    bool Test(PropertyStore* page, int32_t id, int32_t linkType) const override
    {
        return !operand_->Test(page, id, linkType);
    }
    bool Equals(const FilterCriterion* other) const override
    {
        return other->KindId() == kNegatedKind &&
               operand_->Equals(static_cast<const NegatedCriterion*>(other)->operand_);
    }

private:
    FilterCriterion* operand_;
};

// Made by Instance and cleared by ReleaseObjectFilterFactory.
ObjectFilterFactory* gFactory = nullptr;

// Hands out a cached criterion with a new reference for the caller.
FilterCriterion* Shared(FilterCriterion* criterion)
{
    if (criterion)
        criterion->Retain();
    return criterion;
}

// Caches a new criterion under an entry: the entry keeps the making reference and the caller
// gets one more.
FilterCriterion* Cached(FilterCriterion*& entry, FilterCriterion* made)
{
    entry = made;
    return Shared(made);
}

void ReleaseCombinationMap(
    KitMap<FilterCriterion*, KitMap<FilterCriterion*, FilterCriterion*>*>& map)
{
    // Each outer key holds a reference on its left operand, each inner key one on its right
    // operand and each inner value one on the combination. All three are given back before the
    // inner map is deleted.
    for (auto& [left, inner] : map)
    {
        for (auto& [right, combined] : *inner)
        {
            combined->Release();
            right->Release();
        }
        KitDelete(inner);
        left->Release();
    }
    map.Clear();
}

} // namespace

void FilterCriterion::Release()
{
    // The count starts at 1, the maker's reference.
    if (--references_ == 0)
        KitDelete(this);
}

ConnectionFilter* FilterCriterion::ViewAdapter::Share()
{
    // The adapter lives inside the criterion, so sharing it counts on the criterion: a view
    // keeping the adapter keeps the criterion alive.
    criterion_->Retain();
    return this;
}

void FilterCriterion::ViewAdapter::Release()
{
    criterion_->Release();
}

int FilterCriterion::ViewAdapter::KindId() const
{
    return criterion_->KindId();
}

bool FilterCriterion::ViewAdapter::Accepts(const ConnectionEnd* end) const
{
    // An end queried without a link type is tested as link type 0.
    return AcceptsLink(end, 0);
}

bool FilterCriterion::ViewAdapter::AcceptsLink(const ConnectionEnd* end, int32_t linkType) const
{
    ConnectionHolder* holder = ConnectionHolder::Of(end);
    // An end with no holder has no page or id to test, so it is refused.
    if (!holder)
        return false;
    return criterion_->Tester()->Test(holder->Page(), holder->Id(), linkType);
}

bool FilterCriterion::ViewAdapter::CopyTaken(const ConnectionLinkList& from,
                                             ConnectionLinkList& into) const
{
    const FilterCriterion* tester = criterion_->Tester();
    const int kind = tester->KindId();
    // Only a class criterion at the tester has a list-wide test; any other kind is left to
    // ConnectionFilter's CopyTaken, link by link.
    if (kind == kClassKind || kind == kExactClassKind)
        return static_cast<const ClassCriterion*>(tester)->CopyTaken(from, into);
    return ConnectionFilter::CopyTaken(from, into);
}

bool FilterCriterion::ViewAdapter::SameAs(const ConnectionFilter* other) const
{
    // Every query of an end with views passes each view here: the factory shares equal
    // criteria, so the match is most often the very adapter, and the type test of a final
    // class is a comparison where a cast would be a library call.
    if (other == this)
        return true;
    if (!other || typeid(*other) != typeid(ViewAdapter))
        return false;
    const FilterCriterion* theirs = static_cast<const ViewAdapter*>(other)->criterion_;
    return theirs->KindId() == criterion_->KindId() && criterion_->Equals(theirs);
}

// --- Factory ---

ObjectFilterFactory* ObjectFilterFactory::Instance()
{
    // Made lazily; when KitNew fails the global stays null and the next call tries again.
    if (!gFactory)
        gFactory = KitNew<ObjectFilterFactory>();
    return gFactory;
}

ObjectFilterFactory* ObjectFilterFactory::Existing()
{
    return gFactory;
}

ObjectFilterFactory::~ObjectFilterFactory()
{
    // Each Release here only drops the factory's reference, so criteria still held by handles or
    // views outlive the factory.
    ReleaseCombinationMap(and_);
    ReleaseCombinationMap(or_);
    for (auto& [operand, negated] : not_)
    {
        negated->Release();
        operand->Release();
    }
    not_.Clear();
    if (property_)
        property_->Release();
    for (auto* map : {&exactClasses_, &classes_})
    {
        for (auto& [info, criterion] : *map)
            criterion->Release();
        map->Clear();
    }
}

int ObjectFilterFactory::RecentSlotOf(const void* first, const void* second)
{
    // Shifting the second pointer keeps (a, b) and (b, a) apart, and the null second key used for
    // classes leaves the first pointer's bits as they are.
    const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(first)) ^
                         (uint64_t(reinterpret_cast<uintptr_t>(second)) << 1);
    // The multiply spreads the key's bits into the high ones, and the top four bits pick a slot
    // from 0 to 15.
    return int((key * 0x9E3779B97F4A7C15ull) >> 60);
}

FilterCriterion* ObjectFilterFactory::ClassCriterionFor(ClassRef classRef, bool exact)
{
    static_assert(kRecentSlots == 16, "RecentSlotOf keeps the top four bits");
    // Slots can collide; the info comparison below keeps a colliding class from being served the
    // wrong criterion.
    RecentClass& recent = recentClasses_[exact][RecentSlotOf(classRef.Info(), nullptr)];
    if (recent.criterion && recent.info == classRef.Info())
        return Shared(recent.criterion);
    auto& map = exact ? exactClasses_ : classes_;
    // Inserting with a null value reserves the entry, so one search serves both the hit and the
    // miss.
    auto [entry, inserted] = map.Insert(classRef.Info(), nullptr);
    if (inserted)
    {
        FilterCriterion* made = KitNew<ClassCriterion>(classRef, exact);
        if (!made)
        {
            // The reserved entry is removed so that no null criterion stays in the map.
            map.Erase(classRef.Info());
            return nullptr;
        }
        entry->second = made;
    }
    // The slot points at the map's criterion, which the map keeps alive for the factory's
    // lifetime.
    recent = {classRef.Info(), entry->second};
    return Shared(entry->second);
}

FilterCriterion* ObjectFilterFactory::PropertyCriterionFor()
{
    if (property_)
        return Shared(property_);
    FilterCriterion* made = KitNew<PropertyCriterion>();
    // The cached pointer keeps the making reference and the caller gets one more.
    return made ? Cached(property_, made) : nullptr;
}

FilterCriterion* ObjectFilterFactory::CombinedCriterionFor(FilterCriterion* left,
                                                           FilterCriterion* right, int mode)
{
    RecentCombination& recent =
        recentCombined_[mode == kAndMode ? 0 : 1][RecentSlotOf(left, right)];
    // A hit needs both addresses to match, so operand order matters here too.
    if (recent.criterion && recent.left == left && recent.right == right)
        return Shared(recent.criterion);
    auto& outer = mode == kAndMode ? and_ : or_;
    CriterionMap* inner;
    if (auto* found = outer.Lookup(left))
    {
        inner = found->second;
        if (auto* cached = inner->Lookup(right))
        {
            recent = {left, right, cached->second};
            return Shared(cached->second);
        }
    }
    else
    {
        inner = KitNew<CriterionMap>();
        if (!inner)
            return nullptr;
        // The new outer key takes a reference on left, which ReleaseCombinationMap gives back.
        outer.Insert(left, inner);
        left->Retain();
    }
    FilterCriterion* made = KitNew<CombinedCriterion>(left, right, mode);
    if (!made)
        return nullptr;
    // The inner key holds its own reference on right, apart from the two the combination took in
    // its constructor.
    right->Retain();
    recent = {left, right, made};
    // The entry keeps the making reference and the caller gets another, so a fresh combination
    // leaves here with a count of 2.
    return Cached(inner->Insert(right, nullptr).first->second, made);
}

FilterCriterion* ObjectFilterFactory::NegatedCriterionFor(FilterCriterion* operand)
{
    if (auto* cached = not_.Lookup(operand))
        return Shared(cached->second);
    FilterCriterion* made = KitNew<NegatedCriterion>(operand);
    if (!made)
        return nullptr;
    // The not_ key holds its own reference on the operand, besides the one NegatedCriterion took.
    operand->Retain();
    return Cached(not_.Insert(operand, nullptr).first->second, made);
}

void ReleaseObjectFilterFactory()
{
    KitDelete(gFactory);
    // Cleared so that the next Instance call makes a fresh, empty factory.
    gFactory = nullptr;
}

// --- Handles ---

ObjectFilter::ObjectFilter(const ObjectFilter& other) : criterion_(Shared(other.criterion_)) {}

ObjectFilter& ObjectFilter::operator=(const ObjectFilter& other)
{
    Assign(other);
    return *this;
}

ObjectFilter& ObjectFilter::operator=(ObjectFilter&& other) noexcept
{
    // Guarded so that moving a handle into itself does not release its own criterion.
    if (this != &other)
    {
        Release();
        criterion_ = other.criterion_;
        other.criterion_ = nullptr;
    }
    return *this;
}

void ObjectFilter::Assign(const ObjectFilter& other)
{
    // Retaining before releasing keeps the criterion alive when both handles share it, as in
    // self-assignment.
    FilterCriterion* taken = Shared(other.criterion_);
    Release();
    criterion_ = taken;
}

void ObjectFilter::Release()
{
    if (criterion_)
        criterion_->Release();
    criterion_ = nullptr;
}

bool ObjectFilter::TakesOnlyObjectsOf(ClassRef classRef) const
{
    if (!criterion_)
        return false;
    // Going through the Tester lets a combination that a class criterion decides count. For
    // example, And(ForClass(X), ForClass(Y)) with X is-a Y tests through X's criterion, so it
    // passes for X and for every ancestor of X.
    const FilterCriterion* tester = criterion_->Tester();
    const int kind = tester->KindId();
    return (kind == FilterCriterion::kClassKind || kind == FilterCriterion::kExactClassKind) &&
           static_cast<const ClassCriterion*>(tester)->Class().IsA(classRef);
}

ObjectFilter ObjectFilter::AdoptRaw(FilterCriterion* criterion)
{
    ObjectFilter filter;
    // No Retain here: the handle takes over the caller's reference.
    filter.criterion_ = criterion;
    return filter;
}

ObjectFilter ObjectFilter::ForClass(ClassRef classRef)
{
    ObjectFilterFactory* factory = ObjectFilterFactory::Instance();
    // A missing factory or a failed make gives the empty handle.
    return AdoptRaw(factory ? factory->ClassCriterionFor(classRef, false) : nullptr);
}

ObjectFilter ObjectFilter::ForClassSecondKind(ClassRef classRef)
{
    ObjectFilterFactory* factory = ObjectFilterFactory::Instance();
    return AdoptRaw(factory ? factory->ClassCriterionFor(classRef, true) : nullptr);
}

ObjectFilter ObjectFilter::AllProperties()
{
    ObjectFilterFactory* factory = ObjectFilterFactory::Instance();
    return AdoptRaw(factory ? factory->PropertyCriterionFor() : nullptr);
}

ObjectFilter ObjectFilter::And(const ObjectFilter& left, const ObjectFilter& right)
{
    ObjectFilterFactory* factory = ObjectFilterFactory::Instance();
    // Combining with the empty handle yields the empty handle, not the other operand.
    if (!factory || left.IsEmpty() || right.IsEmpty())
        return ObjectFilter();
    return AdoptRaw(factory->CombinedCriterionFor(left.criterion_, right.criterion_,
                                                  ObjectFilterFactory::kAndMode));
}

ObjectFilter ObjectFilter::Or(const ObjectFilter& left, const ObjectFilter& right)
{
    ObjectFilterFactory* factory = ObjectFilterFactory::Instance();
    if (!factory || left.IsEmpty() || right.IsEmpty())
        return ObjectFilter();
    return AdoptRaw(factory->CombinedCriterionFor(left.criterion_, right.criterion_,
                                                  ObjectFilterFactory::kOrMode));
}

ObjectFilter ObjectFilter::Not(const ObjectFilter& operand)
{
    ObjectFilterFactory* factory = ObjectFilterFactory::Instance();
    if (!factory || operand.IsEmpty())
        return ObjectFilter();
    // The factory does not fold negations, so Not(Not(f)) gets its own cached criterion rather
    // than f's.
    return AdoptRaw(factory->NegatedCriterionFor(operand.criterion_));
}

} // namespace kit
