/*
 * Exercises ObjectFilter handles and the factory that hands out their criteria. Equal requests
 * share one FilterCriterion, And, Or and Not are keyed by their operands in order, and criteria
 * compare equal through their ConnectionFilter adapters even when made by different factories.
 * Reference counts keep a criterion alive after ReleaseObjectFilterFactory for as long as a
 * handle, a combination or a shared view holds it. Every test releases the factory before it ends,
 * so the next one starts with a new factory; Ends supplies one root-property end and one
 * plain-property end for acceptance checks.
 */
#include "objects/ObjectFilter.h"

#include "objects/ConnectionEnd.h"
#include "objects/ConnectionHolder.h"
#include "objects/ObjectFilterFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{

// Ends of plain properties (ids above 0) and of root properties (id 0); pages are not needed
// by the property criterion.
struct Ends
{
    // The second argument is the property id: 0 gives the root-property end, 3 a plain one.
    ConnectionHolder* root = ConnectionHolder::Make(nullptr, 0);
    ConnectionHolder* plain = ConnectionHolder::Make(nullptr, 3);
    ~Ends()
    {
        ConnectionHolder::Release(plain);
        ConnectionHolder::Release(root);
    }
};

} // namespace

TEST(ObjectFilter, FactoryHandsOutOneCriterionPerDistinctFilter)
{
    ObjectFilter a = ObjectFilter::AllProperties();
    ObjectFilter b = ObjectFilter::AllProperties();
    ASSERT_FALSE(a.IsEmpty());
    // Two requests for the same filter return the same criterion pointer.
    EXPECT_EQ(a.Criteria(), b.Criteria());
    EXPECT_EQ(a.Criteria()->KindId(), FilterCriterion::kPropertyKind);

    ObjectFilter notA = ObjectFilter::Not(a);
    EXPECT_EQ(ObjectFilter::Not(b).Criteria(), notA.Criteria());
    ObjectFilter both = ObjectFilter::And(a, notA);
    EXPECT_EQ(ObjectFilter::And(a, notA).Criteria(), both.Criteria());
    // Operand order is part of the key: And(notA, a) is a different criterion from And(a, notA).
    EXPECT_NE(ObjectFilter::And(notA, a).Criteria(), both.Criteria());
    ObjectFilter either = ObjectFilter::Or(a, notA);
    EXPECT_NE(either.Criteria(), both.Criteria());
    EXPECT_EQ(either.Criteria()->KindId(), FilterCriterion::kCombinedKind);
    EXPECT_EQ(notA.Criteria()->KindId(), FilterCriterion::kNegatedKind);

    // Equal criteria made apart compare equal through their view adapters.
    EXPECT_TRUE(both.Connection()->SameAs(ObjectFilter::And(b, notA).Connection()));
    EXPECT_FALSE(both.Connection()->SameAs(either.Connection()));

    // Combining with an empty filter gives an empty filter.
    EXPECT_TRUE(ObjectFilter::And(a, ObjectFilter()).IsEmpty());
    // The factory goes away while a, notA, both and either still hold their criteria.
    ReleaseObjectFilterFactory();

    // A new factory makes new criteria: equal ones still compare equal, other kinds and other
    // filters do not.
    ObjectFilter remade = ObjectFilter::And(ObjectFilter::AllProperties(),
                                            ObjectFilter::Not(ObjectFilter::AllProperties()));
    // The new factory made a new criterion, yet SameAs holds in both directions against the old
    // one.
    ASSERT_NE(remade.Criteria(), both.Criteria());
    EXPECT_TRUE(both.Connection()->SameAs(remade.Connection()));
    EXPECT_TRUE(remade.Connection()->SameAs(both.Connection()));
    EXPECT_FALSE(a.Connection()->SameAs(notA.Connection()));
    ConnectionFilter foreign;
    // A ConnectionFilter that does not come from an ObjectFilter never equals one, and neither
    // does null.
    EXPECT_FALSE(a.Connection()->SameAs(&foreign));
    EXPECT_FALSE(a.Connection()->SameAs(nullptr));
    ReleaseObjectFilterFactory();
}

TEST(ObjectFilter, RepeatedRequestsAmongManyKeysKeepTheirCriteria)
{
    // More classes and pairs than the factory remembers lately, asked in turn and again.
    constexpr int kClasses = 40;
    std::vector<ClassRef> classes;
    for (int i = 0; i < kClasses; ++i)
        classes.push_back(ClassInfo::Create(("Kind" + std::to_string(i)).c_str(), ClassRef(),
                                            nullptr, "", ""));
    std::vector<ObjectFilter> first;
    std::vector<ObjectFilter> exact;
    std::vector<ObjectFilter> paired;
    for (int i = 0; i < kClasses; ++i)
    {
        first.push_back(ObjectFilter::ForClass(classes[i]));
        exact.push_back(ObjectFilter::ForClassSecondKind(classes[i]));
        // Class i combined with class 0; for i = 0 this is And of class 0 with itself.
        paired.push_back(ObjectFilter::And(first[i], ObjectFilter::ForClass(classes[0])));
    }
    // Two rounds ask every key again after the 39 others, so a criterion must be kept even after
    // many newer requests.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kClasses; ++i)
        {
            EXPECT_EQ(ObjectFilter::ForClass(classes[i]).Criteria(), first[i].Criteria()) << i;
            EXPECT_EQ(ObjectFilter::ForClassSecondKind(classes[i]).Criteria(),
                      exact[i].Criteria())
                << i;
            // ForClass and ForClassSecondKind of the same class give different criteria.
            EXPECT_NE(first[i].Criteria(), exact[i].Criteria()) << i;
            EXPECT_EQ(ObjectFilter::And(first[i], first[0]).Criteria(), paired[i].Criteria())
                << i;
            EXPECT_NE(ObjectFilter::Or(first[i], first[0]).Criteria(), paired[i].Criteria())
                << i;
            if (i > 0)
            {
                EXPECT_NE(first[i].Criteria(), first[i - 1].Criteria()) << i;
            }
        }
    // The handles go first, then the factory, and only then the classes that the criteria refer
    // to.
    first.clear();
    exact.clear();
    paired.clear();
    ReleaseObjectFilterFactory();
    for (ClassRef& classRef : classes)
        ClassInfo::Destroy(classRef);
}

TEST(ObjectFilter, CombinationsTestTheirOperands)
{
    Ends ends;
    ObjectFilter property = ObjectFilter::AllProperties();
    ObjectFilter object = ObjectFilter::Not(property);
    struct Case
    {
        ObjectFilter filter;
        bool root;
        bool plain;
    };
    // AllProperties takes only plain ends (id above 0) and its negation only root ends; Not of
    // Or(object, object) therefore behaves like AllProperties.
    const Case cases[] = {
        {property, false, true},
        {object, true, false},
        {ObjectFilter::And(property, object), false, false},
        {ObjectFilter::Or(property, object), true, true},
        {ObjectFilter::Not(ObjectFilter::Or(object, object)), false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.filter.Connection()->Accepts(&ends.root->End()), c.root);
        EXPECT_EQ(c.filter.Connection()->Accepts(&ends.plain->End()), c.plain);
    }
    // An end without a holder (a view) is never accepted.
    ConnectionEnd loose(nullptr);
    EXPECT_FALSE(object.Connection()->Accepts(&loose));
    ReleaseObjectFilterFactory();
}

TEST(ObjectFilter, TellsWhetherItTakesOnlyObjectsOfAClass)
{
    ClassRef base = ClassInfo::Create("Base", ClassRef(), nullptr, "", "");
    ClassRef derived = ClassInfo::Create("Derived", base, nullptr, "", "");
    ClassRef other = ClassInfo::Create("Other", ClassRef(), nullptr, "", "");
    {
        const ObjectFilter ofBase = ObjectFilter::ForClass(base);
        const ObjectFilter ofDerived = ObjectFilter::ForClass(derived);
        struct Case
        {
            ObjectFilter filter;
            bool takesOnlyBases;
        };
        // A class criterion takes only Base objects when its class is Base or derives from it; And
        // answers yes when one operand does, unless another operand's class lies outside Base; Or
        // answers no even though both operands here take only Base objects; negations, property
        // filters, null classes and the empty filter answer no.
        const Case cases[] = {
            {ofBase, true},
            {ofDerived, true},
            {ObjectFilter::ForClassSecondKind(derived), true},
            {ObjectFilter::ForClass(other), false},
            {ObjectFilter::ForClass(ClassRef()), false},
            {ObjectFilter::And(ofBase, ofDerived), true},
            {ObjectFilter::And(ofDerived, ObjectFilter::ForClass(other)), false},
            {ObjectFilter::Or(ofBase, ofDerived), false},
            {ObjectFilter::Not(ObjectFilter::AllProperties()), false},
            {ObjectFilter::AllProperties(), false},
            {ObjectFilter(), false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.filter.TakesOnlyObjectsOf(base), c.takesOnlyBases);
        // A Base filter can also take Base objects that are not Derived, so it does not take only
        // Derived objects.
        EXPECT_FALSE(ofBase.TakesOnlyObjectsOf(derived));
        EXPECT_FALSE(ofBase.TakesOnlyObjectsOf(ClassRef()));
    }
    ReleaseObjectFilterFactory();
    ClassInfo::Destroy(other);
    ClassInfo::Destroy(derived);
    ClassInfo::Destroy(base);
}

TEST(ObjectFilter, HandlesCountReferences)
{
    ObjectFilter a = ObjectFilter::AllProperties();
    FilterCriterion* criterion = a.Criteria();
    EXPECT_EQ(criterion->ReferenceCount(), 2); // the factory's and the handle's
    {
        ObjectFilter copy = a;
        EXPECT_EQ(criterion->ReferenceCount(), 3);
        // Assigning a handle to itself leaves the count unchanged.
        copy.Assign(copy);
        EXPECT_EQ(criterion->ReferenceCount(), 3);
        copy.Release();
        // Releasing an already empty handle has no effect on the count.
        copy.Release();
        EXPECT_TRUE(copy.IsEmpty());
        EXPECT_EQ(criterion->ReferenceCount(), 2);
    }
    ObjectFilter negated = ObjectFilter::Not(a);
    // The combination and the factory's operand key each hold the operand.
    EXPECT_EQ(criterion->ReferenceCount(), 4);

    // Criteria outlive the factory while a handle or a view holds them.
    ConnectionFilter* kept = negated.Connection()->Share();
    ReleaseObjectFilterFactory();
    negated.Release();
    // From 4, releasing the factory drops its own reference and the operand key's, leaving a's
    // handle and the negation; releasing negated leaves the negation held by kept, so the operand
    // still counts 2.
    EXPECT_EQ(criterion->ReferenceCount(), 2);
    kept->Release();
    // Releasing kept frees the negation and its hold on the operand, leaving only a's reference.
    EXPECT_EQ(criterion->ReferenceCount(), 1);

    // A new factory starts empty.
    ObjectFilter again = ObjectFilter::AllProperties();
    EXPECT_NE(again.Criteria(), nullptr);
    ReleaseObjectFilterFactory();
}

TEST(ObjectFilter, ViewsKeepTheirCriterionAndFollowNewLinks)
{
    Ends ends;
    ConnectionHolder* target = ConnectionHolder::Make(nullptr, 5);
    ConnectionEnd& end = target->End();
    // The plain end becomes a source of the target end.
    ASSERT_TRUE(end.LinkSourceEnd(&ends.plain->End(), 0));
    {
        ObjectFilter property = ObjectFilter::AllProperties();
        // The view shows only the sources the filter accepts; the one plain source passes.
        ConnectionEnd* view = end.ViewFor(property.Connection());
        EXPECT_EQ(view->SourceCount(), 1);
        // An equal filter finds the same view.
        EXPECT_EQ(end.ViewFor(ObjectFilter::AllProperties().Connection()), view);
    }
    // The factory is released while the end still keeps its view and that view's criterion.
    ReleaseObjectFilterFactory();
    ConnectionHolder* second = ConnectionHolder::Make(nullptr, 7);
    ASSERT_TRUE(end.LinkSourceEnd(&second->End(), 0));
    ASSERT_TRUE(end.LinkSourceEnd(&ends.root->End(), 0));
    EXPECT_EQ(end.SourceCount(), 3);
    // The view follows links made after it: of the three sources, the two plain ends (ids 3 and 7)
    // pass and the root end does not.
    EXPECT_EQ(end.ViewAt(0)->SourceCount(), 2);
    // The ends made here are released by hand; the Ends destructor releases its own two when the
    // test returns.
    ConnectionHolder::Release(target);
    ConnectionHolder::Release(second);
}
