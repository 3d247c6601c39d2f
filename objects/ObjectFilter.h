// Criteria that select links of the object graph (links to objects of a class, to plain
// properties, and their and/or/not combinations), and the handle through which code holds one.
// Criteria are reference-counted and made only by the process-wide ObjectFilterFactory, which
// makes each distinct criterion once, so equal filters share the same criterion and the same
// connection view. A handle owns one reference; it gives it back on Release or destruction.
// Single-threaded: counts and the factory are unguarded.
#pragma once

#include "objects/ClassInfo.h"
#include "objects/ConnectionFilter.h"

#include <cstdint>

namespace kit
{

class PropertyStore;

class FilterCriterion
{
public:
    static constexpr int kAlwaysKind = 0x14000000;
    static constexpr int kCombinedKind = 0x14000001;
    static constexpr int kNegatedKind = 0x14000002;
    static constexpr int kClassKind = 0x14000003;
    static constexpr int kExactClassKind = 0x14000004;
    static constexpr int kPropertyKind = 0x14000005;

    FilterCriterion(const FilterCriterion&) = delete;
    FilterCriterion& operator=(const FilterCriterion&) = delete;
    // Only Release destroys a criterion.
    virtual ~FilterCriterion() = default;

    virtual int KindId() const = 0;
    // Whether a link to the property (page, id) belongs in the selection; id 0 is an object's
    // root property, which stands for the object. The link type is ignored.
    virtual bool Test(PropertyStore* page, int32_t id, int32_t linkType) const = 0;
    virtual bool Equals(const FilterCriterion* other) const = 0;
    // The criterion whose Test gives this one's answers: this one, or the operand that decides
    // a combination alone. Views filling from an end with many links test through it.
    const FilterCriterion* Tester() const { return tester_; }

    void Retain() { ++references_; }
    // Destroys the criterion (releasing its operands) at the last reference.
    void Release();
    int32_t ReferenceCount() const { return references_; }
    // What connection views keep: sharing and releasing it counts on this criterion.
    ConnectionFilter* Adapter() { return &adapter_; }

protected:
    FilterCriterion() : adapter_(this) {}
    // Set at construction only: an operand's tester lives as long as the combination holding it.
    void AnswerThrough(const FilterCriterion* tester) { tester_ = tester; }

private:
    class ViewAdapter final : public ConnectionFilter
    {
    public:
        explicit ViewAdapter(FilterCriterion* criterion) : criterion_(criterion) {}
        ConnectionFilter* Share() override;
        void Release() override;
        int KindId() const override;
        bool Accepts(const ConnectionEnd* end) const override;
        bool AcceptsLink(const ConnectionEnd* end, int32_t linkType) const override;
        bool SameAs(const ConnectionFilter* other) const override;
        bool CopyTaken(const ConnectionLinkList& from, ConnectionLinkList& into) const override;
        FilterCriterion* Criterion() const { return criterion_; }

    private:
        FilterCriterion* criterion_;
    };

    ViewAdapter adapter_;
    const FilterCriterion* tester_ = this;
    int32_t references_ = 1;
};

class ObjectFilter
{
public:
    // The empty handle.
    ObjectFilter() = default;
    // A copy holds one more reference.
    ObjectFilter(const ObjectFilter& other);
    ObjectFilter(ObjectFilter&& other) noexcept : criterion_(other.criterion_)
    {
        other.criterion_ = nullptr;
    }
    ObjectFilter& operator=(const ObjectFilter& other);
    ObjectFilter& operator=(ObjectFilter&& other) noexcept;
    ~ObjectFilter() { Release(); }

    // Links to objects whose run-time class is-a the class (derived classes pass).
    static ObjectFilter ForClass(ClassRef classRef);
    // Links to objects whose run-time class is exactly the class.
    static ObjectFilter ForClassSecondKind(ClassRef classRef);
    // Links to plain properties (not an object's root property).
    static ObjectFilter AllProperties();
    // An empty operand gives the empty handle. The right operand of Or is not tested when the
    // left one passes.
    static ObjectFilter And(const ObjectFilter& left, const ObjectFilter& right);
    static ObjectFilter Or(const ObjectFilter& left, const ObjectFilter& right);
    static ObjectFilter Not(const ObjectFilter& operand);
    // Wraps a criterion without taking a reference: the handle takes over one held by the caller.
    static ObjectFilter AdoptRaw(FilterCriterion* criterion);

    FilterCriterion* Criteria() const { return criterion_; }
    bool IsEmpty() const { return criterion_ == nullptr; }
    // Whether every link the filter takes is a link to an object whose class is-a the class: a
    // class filter of the class or a descendant, or a combination such a filter decides alone.
    bool TakesOnlyObjectsOf(ClassRef classRef) const;
    // The filter views are keyed by; null for the empty handle.
    ConnectionFilter* Connection() const { return criterion_ ? criterion_->Adapter() : nullptr; }
    // Takes a reference on the other's criterion, then drops its own.
    void Assign(const ObjectFilter& other);
    // Drops the reference and becomes empty; an empty handle is left alone.
    void Release();

private:
    FilterCriterion* criterion_ = nullptr;
};

// Destroys the process-wide factory (the last object manager does this); criteria still held by
// handles or views live on until they are released.
void ReleaseObjectFilterFactory();

} // namespace kit
