/*
 * Checks filtered queries on a property's links: class filters, their And, Or and Not
 * combinations, and counting and indexing sources and destinations through them. It also covers
 * name lookups and the per-filter views a link end keeps. The fixture builds a node object whose
 * root property has three member sources: a child of the node class, a mesh of a class derived
 * from the mesh class, and a material. Most tests compare counts and positions read through a
 * filter with what the unfiltered link list gives.
 */
#include "ObjectManagerFixture.h"

#include "objects/ConnectionEnd.h"
#include "objects/DataTypeRegistry.h"
#include "objects/ObjectFilter.h"

#include <iterator>
#include <string>
#include <vector>

using namespace kit;

namespace
{

class TypedQueryTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        // The skinned class derives from the mesh class. Mesh filters pass it, while second-kind
        // filters, which match only the exact class, tell the two apart.
        nodeClass = ClassNamed("QueryNode", FbxObject::ClassId);
        meshClass = ClassNamed("QueryMesh", FbxObject::ClassId);
        skinnedClass = ClassNamed("QuerySkinnedMesh", meshClass);
        materialClass = ClassNamed("QueryMaterial", FbxObject::ClassId);
        // Passing the node as container puts each object among the node root's sources in creation
        // order: child, mesh, material.
        node = Make(nodeClass, "node");
        child = Make(nodeClass, "child", node);
        mesh = Make(skinnedClass, "mesh", node);
        material = Make(materialClass, "material", node);
    }

    ClassRef nodeClass, meshClass, skinnedClass, materialClass;
    FbxObject* node = nullptr;
    FbxObject* child = nullptr;
    FbxObject* mesh = nullptr;
    FbxObject* material = nullptr;
};

} // namespace

TEST_F(TypedQueryTest, FiltersAreCachedPerClassAndCombination)
{
    ObjectFilter a = ObjectFilter::ForClass(nodeClass);
    ObjectFilter b = ObjectFilter::ForClass(nodeClass);
    // Filters for the same class share one criterion object, and combinations of equal operands
    // share one too, so the checks compare pointers.
    EXPECT_EQ(a.Criteria(), b.Criteria());
    EXPECT_NE(ObjectFilter::ForClassSecondKind(nodeClass).Criteria(), a.Criteria());
    ObjectFilter m = ObjectFilter::ForClass(meshClass);
    EXPECT_EQ(ObjectFilter::And(a, m).Criteria(), ObjectFilter::And(b, m).Criteria());
    EXPECT_EQ(ObjectFilter::Or(a, m).Criteria(), ObjectFilter::Or(a, m).Criteria());
    EXPECT_EQ(ObjectFilter::Not(a).Criteria(), ObjectFilter::Not(b).Criteria());
}

TEST_F(TypedQueryTest, CountsAndIndicesByClass)
{
    PropertyRef root = node->RootProperty();
    struct Case
    {
        ObjectFilter filter;
        int count;
        FbxObject* first;
    };
    // Each row gives the expected count and first match, and reading at index count must give
    // null. The node is not a source of its own root, so the node-class filter finds only the
    // child.
    const Case cases[] = {
        {ObjectFilter::ForClass(nodeClass), 1, child},
        {ObjectFilter::ForClass(FbxObject::ClassId), 3, child},
        // A base class passes derived classes; the second kind only the class itself.
        {ObjectFilter::ForClass(meshClass), 1, mesh},
        {ObjectFilter::ForClassSecondKind(meshClass), 0, nullptr},
        {ObjectFilter::ForClassSecondKind(skinnedClass), 1, mesh},
        {ObjectFilter::Or(ObjectFilter::ForClass(meshClass), ObjectFilter::ForClass(materialClass)),
         2, mesh},
        {ObjectFilter::Not(ObjectFilter::ForClass(nodeClass)), 2, mesh},
        {ObjectFilter::And(ObjectFilter::ForClass(meshClass),
                           ObjectFilter::Not(ObjectFilter::ForClass(skinnedClass))),
         0, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(root.SourceObjectCountOf(c.filter), c.count);
        EXPECT_EQ(root.SourceObjectOfAt(c.filter, 0), c.first);
        EXPECT_EQ(root.SourceObjectOfAt(c.filter, c.count), nullptr);
    }
    EXPECT_EQ(root.SourceObjectCount(), 3);
    EXPECT_EQ(root.SourceObjectAt(2), material);
    EXPECT_EQ(root.SourceObjectAt(3), nullptr);
    EXPECT_EQ(child->RootProperty().DestinationObjectCountOf(ObjectFilter::ForClass(nodeClass)), 1);
    EXPECT_EQ(child->RootProperty().DestinationObjectAt(0), node);
}

TEST_F(TypedQueryTest, AndOfAClassAndItsAncestorAnswersAsBothOperands)
{
    PropertyRef root = node->RootProperty();
    PropertyRef value = PropertyRef::CreateOnObject(
        material, DataTypeRegistry::FindByName("Double"), "Value", "", false);
    // The material's plain Double property is linked as a fourth source, which the object filters
    // must skip.
    ASSERT_TRUE(root.LinkSourceProperty(value));
    const ObjectFilter any = ObjectFilter::ForClass(FbxObject::ClassId);
    const ObjectFilter meshes = ObjectFilter::ForClass(meshClass);
    const ObjectFilter nodes = ObjectFilter::ForClass(nodeClass);
    const ObjectFilter plain = ObjectFilter::AllProperties();
    struct Case
    {
        ObjectFilter filter;
        int count;
        FbxObject* first;
    };
    // An And of a class with its ancestor answers as the narrower operand, and nodes and meshes
    // never overlap. The plain-property filter paired with the object filter matches nothing,
    // while its negation leaves all three objects.
    const Case cases[] = {
        {ObjectFilter::And(meshes, any), 1, mesh},
        {ObjectFilter::And(any, meshes), 1, mesh},
        {ObjectFilter::And(any, any), 3, child},
        {ObjectFilter::And(ObjectFilter::ForClassSecondKind(skinnedClass), meshes), 1, mesh},
        {ObjectFilter::And(ObjectFilter::ForClassSecondKind(meshClass), any), 0, nullptr},
        {ObjectFilter::And(nodes, meshes), 0, nullptr},
        {ObjectFilter::And(plain, any), 0, nullptr},
        {ObjectFilter::And(ObjectFilter::Not(plain), any), 3, child},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(root.SourceCountWith(c.filter), c.count);
        EXPECT_EQ(root.SourceObjectOfAt(c.filter, 0), c.first);
    }
    // The combination stays a criterion of its own, apart from its operands.
    EXPECT_NE(ObjectFilter::And(meshes, any).Criteria(), meshes.Criteria());
    EXPECT_EQ(ObjectFilter::And(meshes, any).Criteria()->KindId(), FilterCriterion::kCombinedKind);
}

TEST_F(TypedQueryTest, PlainPropertiesAndObjectsApart)
{
    PropertyRef value = PropertyRef::CreateOnObject(
        material, DataTypeRegistry::FindByName("Double"), "Value", "", false);
    PropertyRef root = node->RootProperty();
    ASSERT_TRUE(root.LinkSourceProperty(value));
    // The property link counts among all sources but not among source objects, and no second plain
    // property sits at index 1.
    EXPECT_EQ(root.SourceCount(), 4);
    EXPECT_EQ(root.SourceObjectCount(), 3);
    EXPECT_EQ(root.SourcePropertyCount(), 1);
    EXPECT_TRUE(root.SourcePropertyOnlyAt(0).SameAs(value));
    EXPECT_FALSE(root.SourcePropertyOnlyAt(1).Exists());
    EXPECT_TRUE(root.SourcePropertyOnlyNamed("Value", 0).SameAs(value));
    EXPECT_EQ(value.DestinationObjectCount(), 1);
    EXPECT_EQ(value.DestinationObjectAt(0), node);
    // A property never linked counts nothing.
    PropertyRef lonely = PropertyRef::CreateOnObject(
        material, DataTypeRegistry::FindByName("Double"), "Lonely", "", false);
    EXPECT_EQ(lonely.SourceObjectCount(), 0);
    EXPECT_EQ(lonely.SourceObjectAt(0), nullptr);
}

TEST_F(TypedQueryTest, NamesStartIndicesRepeatsAndLaterLinks)
{
    PropertyRef root = node->RootProperty();
    FbxObject* second = Make(nodeClass, "child", node);
    ObjectFilter nodes = ObjectFilter::ForClass(nodeClass);
    // Equal names are told apart by the index of the match among same-named sources. Lookups are
    // case-sensitive, and an index past the matches gives null.
    EXPECT_EQ(root.SourceObjectNamed("child", 0), child);
    EXPECT_EQ(root.SourceObjectNamed("child", 1), second);
    EXPECT_EQ(root.SourceObjectOfNamed(nodes, "child", 1), second);
    EXPECT_EQ(root.SourceObjectOfNamed(nodes, "mesh", 0), nullptr);
    EXPECT_EQ(root.SourceObjectNamed("child", 5), nullptr);
    EXPECT_EQ(root.SourceObjectNamed("Child", 0), nullptr);

    // New links show in the next count; a repeated link counts twice.
    EXPECT_EQ(root.SourceObjectCountOf(nodes), 2);
    // Linking the child again adds a second entry, so the node-class count goes from 2 to 3 and
    // all object sources from 4 to 5.
    ASSERT_TRUE(root.LinkSourceObject(child, 0));
    EXPECT_EQ(root.SourceObjectCountOf(nodes), 3);
    EXPECT_EQ(root.SourceObjectCount(), 5);
    // Removing the second child leaves the two child entries, so the node-class count drops back
    // to 2.
    root.UnlinkSourceObject(second);
    EXPECT_EQ(root.SourceObjectCountOf(nodes), 2);
}

TEST_F(TypedQueryTest, ObjectShortcutsOnTheRootProperty)
{
    PropertyRef value = PropertyRef::CreateOnObject(
        material, DataTypeRegistry::FindByName("Double"), "Value", "", false);
    // The child now feeds both the node's root, as a member, and the material's Value property,
    // and DestinationPropertyAt counts only the latter.
    ASSERT_TRUE(value.LinkSourceObject(child, 0));
    // The node link of the child is an object link, so only the plain property counts.
    EXPECT_TRUE(child->DestinationPropertyAt(0).SameAs(value));
    EXPECT_FALSE(child->DestinationPropertyAt(1).Exists());

    // Animation layers and stacks are found once classes of those names exist.
    EXPECT_EQ(node->SourceAnimLayerAt(0), nullptr);
    FbxObject* layer = Make(ClassNamed("FbxAnimLayer", FbxObject::ClassId), "Layer0", node);
    FbxObject* stack = Make(ClassNamed("FbxAnimStack", FbxObject::ClassId), "Take", node);
    EXPECT_EQ(node->SourceAnimLayerAt(0), layer);
    EXPECT_EQ(node->SourceAnimLayerAt(1), nullptr);
    EXPECT_EQ(node->SourceAnimStackAt(0), stack);
}

// An end of a few links answers by testing them, a larger one through its kept view: both give
// the unfiltered list's matching links in its order, as links come and go across the two.
TEST_F(TypedQueryTest, EndsOfFewAndOfManyLinksAnswerAlike)
{
    FbxObject* holder = Make(nodeClass, "holder");
    PropertyRef root = holder->RootProperty();
    // Each filter takes the objects whose class is-a the class (or is not, when negated).
    struct Case
    {
        ObjectFilter filter;
        ClassRef classRef;
        bool negated;
    };
    const Case cases[] = {
        {ObjectFilter::ForClass(meshClass), meshClass, false},
        {ObjectFilter::ForClass(FbxObject::ClassId), FbxObject::ClassId, false},
        {ObjectFilter::Not(ObjectFilter::ForClass(nodeClass)), nodeClass, true},
    };
    // The expected list is rebuilt from the unfiltered sources each call. It keeps root-property
    // sources whose class test differs from the negation flag, then checks every filtered index
    // plus one past the end.
    auto expectAlike = [&](const char* when)
    {
        for (const Case& c : cases)
        {
            std::vector<FbxObject*> expected;
            for (int i = 0; i < root.SourceCount(); ++i)
                if (const PropertyRef source = root.SourcePropertyAt(i);
                    source.IsRoot() &&
                    source.OwnerObject()->RuntimeClassIsA(c.classRef) != c.negated)
                    expected.push_back(source.OwnerObject());
            ASSERT_EQ(root.SourceObjectCountOf(c.filter), int(expected.size())) << when;
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(root.SourceObjectOfAt(c.filter, int(i)), expected[i]) << when;
            EXPECT_EQ(root.SourceObjectOfAt(c.filter, int(expected.size())), nullptr) << when;
        }
    };
    std::vector<FbxObject*> linked;
    // Twelve objects alternate between the node and skinned classes, with a property link added
    // every third step. The end thus grows from few links to many with both kinds mixed in.
    for (int i = 0; i < 12; ++i)
    {
        FbxObject* source = Make(i % 2 ? skinnedClass : nodeClass, "source");
        ASSERT_TRUE(root.LinkSourceObject(source, 0));
        linked.push_back(source);
        if (i % 3 == 0)
        {
            ASSERT_TRUE(root.LinkSourceProperty(
                PropertyRef::CreateOnObject(material, DataTypeRegistry::FindByName("Double"),
                                            ("Value" + std::to_string(i)).c_str(), "", false)));
        }
        expectAlike("growing");
    }
    // Unlinking each odd entry removes the skinned sources one at a time, and the comparison is
    // rerun after each removal.
    for (size_t i = 1; i < linked.size(); i += 2)
    {
        ASSERT_TRUE(root.UnlinkSourceObject(linked[i]));
        expectAlike("shrinking");
    }
}

TEST_F(TypedQueryTest, ViewsFilledFromManyLinksTakeWhatEachLinkTestTakes)
{
    FbxObject* holder = Make(nodeClass, "holder");
    PropertyRef root = holder->RootProperty();
    const ClassRef classes[] = {nodeClass, meshClass, skinnedClass};
    for (int i = 0; i < 30; ++i)
    {
        // Thirty object links cycle through three classes and link types 0 to 3 from i % 4, with a
        // property link every fifth step.
        ASSERT_TRUE(root.LinkSourceObject(Make(classes[i % 3], "source"), i % 4));
        if (i % 5 == 0)
        {
            ASSERT_TRUE(root.LinkSourceProperty(
                PropertyRef::CreateOnObject(material, DataTypeRegistry::FindByName("Double"),
                                            ("Value" + std::to_string(i)).c_str(), "", false)));
        }
    }
    const ClassRef unused = ClassNamed("QueryUnused", FbxObject::ClassId);
    // Each view is made once every link is there, so that it is filled in one pass.
    const ObjectFilter filters[] = {
        ObjectFilter::ForClass(meshClass),
        ObjectFilter::ForClassSecondKind(meshClass),
        ObjectFilter::ForClassSecondKind(skinnedClass),
        ObjectFilter::ForClass(unused),
        ObjectFilter::ForClass(ClassRef()),
        ObjectFilter::And(ObjectFilter::ForClass(skinnedClass), ObjectFilter::ForClass(meshClass)),
        ObjectFilter::Not(ObjectFilter::ForClass(nodeClass)),
        ObjectFilter::AllProperties(),
    };
    // The end's raw sources are run one by one through each filter's link test. The view made for
    // that filter must hold the same links, with the same link types, in the same order.
    ConnectionEnd* end = root.End();
    ASSERT_NE(end, nullptr);
    for (size_t f = 0; f < std::size(filters); ++f)
    {
        ConnectionFilter* filter = filters[f].Connection();
        ASSERT_NE(filter, nullptr);
        std::vector<int> expected; // indices into the end's sources
        for (int i = 0; i < end->SourceCount(); ++i)
            if (filter->AcceptsLink(end->SourceAt(i), end->SourceTypeAt(i)))
                expected.push_back(i);
        const ConnectionEnd* view = end->ViewFor(filter);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->SourceCount(), int(expected.size())) << "filter " << f;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(view->SourceAt(int(i)), end->SourceAt(expected[i])) << "filter " << f;
            EXPECT_EQ(view->SourceTypeAt(int(i)), end->SourceTypeAt(expected[i])) << "filter " << f;
        }
    }
}
