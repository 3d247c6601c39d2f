// Objects at file scale: a reader creates one object per file record, links most of them into
// the scene document, and the manager destroys them all at the end. Complexity fits over
// 1e3..1e5 objects show whether creation, linking and destruction stay linear.
#include "objects/FbxDocument.h"
#include "objects/FbxObjectManager.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace kit;

// Plain objects tracked by the manager, destroyed with it.
void ManagerCreateAndDispose(benchmark::State& state)
{
    for (auto _ : state)
    {
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        for (int64_t i = 0; i < state.range(0); ++i)
            manager->CreateObject(FbxObject::ClassId, "object");
        manager->DisposeManager();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ManagerCreateAndDispose)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Complexity();

// Objects made as members of one document, as the readers make them in the scene.
void DocumentMembersCreateAndDispose(benchmark::State& state)
{
    for (auto _ : state)
    {
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxDocument* document = FbxDocument::MakeInManager(manager, "Scene");
        for (int64_t i = 0; i < state.range(0); ++i)
            manager->CreateObject(FbxObject::ClassId, "object", document);
        manager->DisposeManager();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DocumentMembersCreateAndDispose)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 17)
    ->Complexity();

// Objects destroyed one by one by their users, newest first and oldest first.
void DropObjectsInOrder(benchmark::State& state)
{
    const bool oldestFirst = state.range(1) != 0;
    for (auto _ : state)
    {
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxDocument* document = FbxDocument::MakeInManager(manager, "Scene");
        const int count = int(state.range(0));
        KitArray<FbxObject*> objects;
        for (int i = 0; i < count; ++i)
            objects.Append(manager->CreateObject(FbxObject::ClassId, "object", document));
        for (int i = 0; i < count; ++i)
            objects[oldestFirst ? i : count - 1 - i]->DropObject(false);
        manager->DisposeManager();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DropObjectsInOrder)
    ->ArgsProduct({benchmark::CreateRange(1 << 10, 1 << 16, 4), {0, 1}})
    ->Complexity();

} // namespace

namespace
{

// Members leaving one document the way a scene's tear-down takes them: an owner from the front
// of the member list, then the object it owns from the middle, in turn (0, n/2, 1, n/2 + 1 ...);
// the manager goes afterwards. Only the drops and the disposal are timed.
void DocumentMembersDroppedOwnerThenOwned(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        FbxObjectManager* manager = FbxObjectManager::MakeManager();
        FbxDocument* document = FbxDocument::MakeInManager(manager, "Scene");
        KitArray<FbxObject*> objects;
        for (int i = 0; i < count; ++i)
            objects.Append(manager->CreateObject(FbxObject::ClassId, "object", document));
        state.ResumeTiming();
        for (int i = 0; i < count / 2; ++i)
        {
            objects[i]->DropObject(false);
            objects[count / 2 + i]->DropObject(false);
        }
        manager->DisposeManager();
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_object"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(DocumentMembersDroppedOwnerThenOwned)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
