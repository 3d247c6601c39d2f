// The property store at file scale: many object pages instancing one class root page, pages
// with many properties, copy-on-first-write, and look-up by name with and without the name
// index. Complexity fits over 1e3..1e5 show which operations stay linear in the page count
// or property count.
#include "objects/PropertyHandle.h"
#include "objects/PropertyNamePool.h"
#include "objects/PropertyStore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace kit;

// The name pool lives as long as one benchmark run, as it does with an object manager.
struct NamePool
{
    NamePool() { PropertyNamePool::Create(); }
    ~NamePool() { PropertyNamePool::Destroy(); }
};

std::vector<std::string> PropertyNames(int64_t n)
{
    std::vector<std::string> names(static_cast<size_t>(n));
    char text[32];
    for (int64_t i = 0; i < n; ++i)
    {
        std::snprintf(text, sizeof text, "Property%lld", static_cast<long long>(i));
        names[static_cast<size_t>(i)] = text;
    }
    return names;
}

// A class root page shaped like a model class: a few dozen typed properties and a compound.
struct ClassPage
{
    static constexpr int kExtraProperties = 40;

    ClassPage()
    {
        page = PropertyStore::MakeTyped("FbxNode", TypeCode::None);
        translation = page->AddChildOfCode(0, "Lcl Translation", TypeCode::Double3);
        rotation = page->AddChildOfCode(0, "Lcl Rotation", TypeCode::Double3);
        scaling = page->AddChildOfCode(0, "Lcl Scaling", TypeCode::Double3);
        visibility = page->AddChildOfCode(0, "Visibility", TypeCode::Double);
        double one[3] = {1, 1, 1};
        page->WriteValue(scaling, one, TypeCode::Double3, false);
        page->WriteValue(visibility, one, TypeCode::Double, false);
        char name[32];
        for (int i = 0; i < kExtraProperties; ++i)
        {
            std::snprintf(name, sizeof name, "Setting%d", i);
            page->AddChildOfCode(0, name, i % 2 ? TypeCode::Integer : TypeCode::Double);
        }
        int32_t compound = page->AddChildOfCode(0, "Compound", TypeCode::None);
        page->AddChildOfCode(compound, "A", TypeCode::Double);
        page->AddChildOfCode(compound, "B", TypeCode::Bool);
    }
    ~ClassPage() { PropertyStore::Remove(page, 0); }

    PropertyStore* page;
    int32_t translation, rotation, scaling, visibility;
};

void RemoveAll(std::vector<PropertyStore*>& pages)
{
    for (PropertyStore* page : pages)
        PropertyStore::Remove(page, 0);
    pages.clear();
}

// Creating and destroying n object pages of one class.
void BM_MakeObjectPages(benchmark::State& state)
{
    NamePool pool;
    ClassPage type;
    std::vector<PropertyStore*> objects;
    objects.reserve(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (int64_t i = 0; i < state.range(0); ++i)
            objects.push_back(PropertyStore::MakeInstanceOf(type.page));
        RemoveAll(objects);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MakeObjectPages)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Object pages torn down in reverse order, and the class page going before its objects (which
// makes each of them self-contained first).
void BM_ObjectPagesReverseRemoval(benchmark::State& state)
{
    NamePool pool;
    ClassPage type;
    std::vector<PropertyStore*> objects;
    for (auto _ : state)
    {
        for (int64_t i = 0; i < state.range(0); ++i)
            objects.push_back(PropertyStore::MakeInstanceOf(type.page));
        for (size_t i = objects.size(); i-- > 0;)
            PropertyStore::Remove(objects[i], 0);
        objects.clear();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectPagesReverseRemoval)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_ClassPageGoesFirst(benchmark::State& state)
{
    NamePool pool;
    std::vector<PropertyStore*> objects;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* type = new ClassPage;
        for (int64_t i = 0; i < state.range(0); ++i)
            objects.push_back(PropertyStore::MakeInstanceOf(type->page));
        state.ResumeTiming();
        delete type;
        state.PauseTiming();
        RemoveAll(objects);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ClassPageGoesFirst)->RangeMultiplier(10)->Range(1000, 10000)->Complexity();

// A reader's pattern: each of n objects gets three written values (copy on first write) and
// reads a fourth through its class.
void BM_ObjectWrites(benchmark::State& state)
{
    NamePool pool;
    ClassPage type;
    std::vector<PropertyStore*> objects;
    double xyz[3] = {1, 2, 3};
    for (auto _ : state)
    {
        for (int64_t i = 0; i < state.range(0); ++i)
        {
            PropertyStore* object = PropertyStore::MakeInstanceOf(type.page);
            xyz[0] = double(i);
            object->WriteValue(type.translation, xyz, TypeCode::Double3, true);
            object->WriteValue(type.rotation, xyz, TypeCode::Double3, true);
            object->WriteValue(type.scaling, xyz, TypeCode::Double3, true);
            double visibility = 0;
            object->ReadValue(type.visibility, &visibility, TypeCode::Double);
            benchmark::DoNotOptimize(visibility);
            objects.push_back(object);
        }
        // Tearing down is measured by the page benchmarks above.
        state.PauseTiming();
        RemoveAll(objects);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectWrites)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// n properties under the root of one page (a user-property-heavy object).
void BM_AddProperties(benchmark::State& state)
{
    NamePool pool;
    std::vector<std::string> names = PropertyNames(state.range(0));
    for (auto _ : state)
    {
        PropertyStore* page = PropertyStore::MakeEmpty();
        for (const std::string& name : names)
            page->AddChildOfCode(0, name.c_str(), TypeCode::Double);
        PropertyStore::Remove(page, 0);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddProperties)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// A class page with n properties and an object writing every one of them: the own entries are
// made one by one by copy on first write, then each written again in place.
void BM_CopyOnFirstWrite(benchmark::State& state)
{
    NamePool pool;
    std::vector<std::string> names = PropertyNames(state.range(0));
    PropertyStore* classPage = PropertyStore::MakeTyped("Thing", TypeCode::None);
    std::vector<int32_t> ids;
    for (const std::string& name : names)
        ids.push_back(classPage->AddChildOfCode(0, name.c_str(), TypeCode::Double));
    for (auto _ : state)
    {
        PropertyStore* object = PropertyStore::MakeInstanceOf(classPage);
        double value = 2;
        for (int32_t id : ids)
            object->WriteValue(id, &value, TypeCode::Double, true);
        value = 3;
        for (int32_t id : ids)
            object->WriteValue(id, &value, TypeCode::Double, false);
        PropertyStore::Remove(object, 0);
    }
    PropertyStore::Remove(classPage, 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopyOnFirstWrite)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Writes in descending id order: each new own entry goes to the front of the id table.
void BM_CopyOnFirstWriteDescending(benchmark::State& state)
{
    NamePool pool;
    std::vector<std::string> names = PropertyNames(state.range(0));
    PropertyStore* classPage = PropertyStore::MakeTyped("Thing", TypeCode::None);
    std::vector<int32_t> ids;
    for (const std::string& name : names)
        ids.push_back(classPage->AddChildOfCode(0, name.c_str(), TypeCode::Double));
    for (auto _ : state)
    {
        PropertyStore* object = PropertyStore::MakeInstanceOf(classPage);
        double value = 2;
        for (size_t i = ids.size(); i-- > 0;)
            object->WriteValue(ids[i], &value, TypeCode::Double, true);
        PropertyStore::Remove(object, 0);
    }
    PropertyStore::Remove(classPage, 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CopyOnFirstWriteDescending)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Every one of n children looked up by name, with the name index open or not.
void FindEachChild(benchmark::State& state, bool withIndex)
{
    NamePool pool;
    std::vector<std::string> names = PropertyNames(state.range(0));
    PropertyStore* page = PropertyStore::MakeEmpty();
    for (const std::string& name : names)
        page->AddChildOfCode(0, name.c_str(), TypeCode::Double);
    PropertyHandle root(page, 0);
    for (auto _ : state)
    {
        if (withIndex)
            root.PushNameIndex();
        int64_t found = 0;
        for (const std::string& name : names)
            found += root.FindChild(name.c_str(), true).Exists();
        benchmark::DoNotOptimize(found);
        if (withIndex)
            root.PopNameIndex();
    }
    PropertyStore::Remove(page, 0);
    state.SetComplexityN(state.range(0));
}

void BM_FindChildScan(benchmark::State& state)
{
    FindEachChild(state, false);
}
BENCHMARK(BM_FindChildScan)->RangeMultiplier(10)->Range(100, 10000)->Complexity();

void BM_FindChildIndexed(benchmark::State& state)
{
    FindEachChild(state, true);
}
BENCHMARK(BM_FindChildIndexed)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// A reader's pattern on n objects: a property block per object, with the name index open
// around it, looking up a few names that the class defines.
void BM_ObjectLookupsIndexed(benchmark::State& state)
{
    NamePool pool;
    ClassPage type;
    std::vector<PropertyStore*> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(PropertyStore::MakeInstanceOf(type.page));
    const char* wanted[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Setting7"};
    for (auto _ : state)
    {
        int64_t found = 0;
        for (PropertyStore* object : objects)
        {
            PropertyHandle root(object, 0);
            root.PushNameIndex();
            for (const char* name : wanted)
                found += root.FindChild(name, true).Exists();
            root.PopNameIndex();
        }
        benchmark::DoNotOptimize(found);
    }
    RemoveAll(objects);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectLookupsIndexed)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_ObjectLookupsScan(benchmark::State& state)
{
    NamePool pool;
    ClassPage type;
    std::vector<PropertyStore*> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(PropertyStore::MakeInstanceOf(type.page));
    const char* wanted[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Setting7"};
    for (auto _ : state)
    {
        int64_t found = 0;
        for (PropertyStore* object : objects)
            for (const char* name : wanted)
                found += PropertyHandle(object, 0).FindChild(name, true).Exists();
        benchmark::DoNotOptimize(found);
    }
    RemoveAll(objects);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ObjectLookupsScan)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

// Walking n children in id order on an object page whose class holds them.
void BM_WalkChildren(benchmark::State& state)
{
    NamePool pool;
    std::vector<std::string> names = PropertyNames(state.range(0));
    PropertyStore* classPage = PropertyStore::MakeTyped("Thing", TypeCode::None);
    for (const std::string& name : names)
        classPage->AddChildOfCode(0, name.c_str(), TypeCode::Double);
    PropertyStore* object = PropertyStore::MakeInstanceOf(classPage);
    for (auto _ : state)
    {
        int64_t seen = 0;
        for (PropertyHandle child = PropertyHandle(object, 0).FirstChild(); child.Exists();
             child = child.NextSibling())
            ++seen;
        benchmark::DoNotOptimize(seen);
    }
    PropertyStore::Remove(object, 0);
    PropertyStore::Remove(classPage, 0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkChildren)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

} // namespace
