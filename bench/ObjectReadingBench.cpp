// The object layer as a file reader drives it: per file record one object of a class with 20
// class properties, made in the scene document, 20 of its properties written by name, user
// properties added, two links; at the end the manager destroys everything. Each benchmark reports
// the time per object ("per_object") over 1e5 objects; the disposal over 1e4..1e6 objects shows
// whether tearing down stays linear.
#include "objects/ClassRegistry.h"
#include "objects/DataTypeRegistry.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectClass.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{

using namespace kit;
using S = StandardDataType;

// Memory touched for the first time costs a page fault, and on the virtual machines the team
// measures on a fault costs more than the object work itself (about 1 us per 150 bytes). So the
// heap is made to take everything from one block touched once (never trimmed: a scene of 1e6
// objects holds more than any finite threshold would keep, and giving its pages back is the
// system's work, not the kit's), and every benchmark runs its round once untimed before the
// timed ones: the figures show the kit's own work. Done at the first measurement, in the
// process the shared main has restarted in the huge-page heap.
void TouchHeapOnce()
{
    static const bool touched = []
    {
        constexpr size_t kBytes = size_t(1) << 30;
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
        void* block = std::malloc(kBytes);
        if (block)
        {
            // Not zero (the compiler would make the pair a calloc, which leaves fresh memory
            // untouched), and kept (else it drops the block and its filling as never read).
            std::memset(block, 1, kBytes);
            benchmark::DoNotOptimize(block);
            benchmark::ClobberMemory();
        }
        std::free(block);
        return block != nullptr;
    }();
    (void)touched;
}

// A class shaped like the scene classes ahead: 20 properties of the usual types, each made by
// the property-creation step (reuse, default and flags when new, class-defined flag always).
class BenchModel : public ObjectClass<BenchModel, FbxObject>
{
public:
    static constexpr int kClassProperties = 20;
    struct Row
    {
        const char* name;
        S type;
        PropertyTypeCode code;
        double value;
    };
    static constexpr Row kRows[kClassProperties] = {
        {"Lcl Translation", S::LclTranslation, TypeCode::Double3, 0},
        {"Lcl Rotation", S::LclRotation, TypeCode::Double3, 0},
        {"Lcl Scaling", S::LclScaling, TypeCode::Double3, 1},
        {"Visibility", S::Visibility, TypeCode::Double, 1},
        {"RotationOrder", S::Enum, TypeCode::Integer, 0},
        {"RotationActive", S::Bool, TypeCode::Bool, 0},
        {"ScalingMax", S::Vector, TypeCode::Double3, 0},
        {"GeometricTranslation", S::Vector, TypeCode::Double3, 0},
        {"GeometricRotation", S::Vector, TypeCode::Double3, 0},
        {"GeometricScaling", S::Vector, TypeCode::Double3, 1},
        {"PreRotation", S::Vector, TypeCode::Double3, 0},
        {"PostRotation", S::Vector, TypeCode::Double3, 0},
        {"RotationPivot", S::Vector, TypeCode::Double3, 0},
        {"ScalingPivot", S::Vector, TypeCode::Double3, 0},
        {"InheritType", S::Enum, TypeCode::Integer, 0},
        {"DefaultAttributeIndex", S::Integer, TypeCode::Integer, -1},
        {"Show", S::Bool, TypeCode::Bool, 1},
        {"Freeze", S::Bool, TypeCode::Bool, 0},
        {"LODBox", S::Bool, TypeCode::Bool, 0},
        {"Shading", S::Bool, TypeCode::Bool, 1},
    };

    // The value in the row's type, every component set to value.
    static bool Write(const PropertyRef& property, const Row& row, double value, bool compareFirst)
    {
        const double3 triple = {value, value, value};
        const int32_t integer = int32_t(value);
        const bool flag = value != 0;
        const void* data = row.code == TypeCode::Double3  ? static_cast<const void*>(&triple)
                           : row.code == TypeCode::Double ? static_cast<const void*>(&value)
                           : row.code == TypeCode::Bool   ? static_cast<const void*>(&flag)
                                                          : static_cast<const void*>(&integer);
        return property.WriteTyped(data, row.code, compareFirst);
    }

    BenchModel(FbxObjectManager* manager, const char* name) : ObjectClass(manager, name) {}

protected:
    void BuildClassProperties(bool firstObject) override
    {
        FbxObject::BuildClassProperties(firstObject);
        for (int i = 0; i < kClassProperties; ++i)
        {
            const Row& row = kRows[i];
            bool existed = false;
            properties_[i] = PropertyRef::CreateOnObject(this, DataTypeOf(row.type), row.name, "",
                                                         true, &existed);
            if (firstObject || !existed)
            {
                properties_[i].ChangeFlag(PropertyFlags::Animatable, true);
                Write(properties_[i], row, row.value, false);
            }
            properties_[i].ChangeFlag(PropertyFlags::ClassDefined, true);
        }
    }

private:
    PropertyRef properties_[kClassProperties];
};

const ClassTableRow kBenchClasses[] = {
    ClassRow<BenchModel>("BenchModel", "Model", "", "Model::"),
};

const char* const kUserProperties[] = {
    "UDP3DSMAX", "Tag",   "Mass",    "Friction", "Bounce", "Layer",   "Group",
    "Material",  "Sound", "Script",  "Speed",    "Health", "Damage",  "Range",
    "Cost",      "Level", "Faction", "Visible",  "Static", "Collide",
};

// A manager with the bench class and the scene document the objects are made in.
struct Scene
{
    Scene()
    {
        manager = FbxObjectManager::MakeManager();
        ClassRegistry::RegisterTable(kBenchClasses, nullptr);
        // The scene class of the scene layer, or a stand-in that owns its members as a scene does.
        ClassRef scene = manager->FindClassByName("FbxScene");
        if (scene.IsNull())
            scene = manager->RegisterRuntimeClass("FbxScene", FbxDocument::ClassId,
                                                  &FbxDocument::Allocate, nullptr, nullptr);
        document = manager->CreateObject(scene, "Scene");
    }
    ~Scene() { Dispose(); }
    void Dispose()
    {
        if (manager)
            manager->DisposeManager();
        manager = nullptr;
    }

    BenchModel* Make() { return BenchModel::MakeInContainer(document, "Model"); }
    void MakeObjects(int64_t count)
    {
        objects.reserve(size_t(count));
        for (int64_t i = 0; i < count; ++i)
            objects.push_back(Make());
    }

    FbxObjectManager* manager = nullptr;
    FbxObject* document = nullptr;
    std::vector<FbxObject*> objects;
};

void PerObject(benchmark::State& state)
{
    state.counters["per_object"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// 20 writes by name of existing class properties, each value differing from the class default.
void WriteByName(FbxObject* object, double value)
{
    for (const BenchModel::Row& row : BenchModel::kRows)
        BenchModel::Write(object->LookupProperty(row.name, true), row, row.value + value, true);
}

// Per iteration: prepare on a fresh scene untimed, then work timed; the scene goes untimed
// unless the work disposed of it. One untimed round first warms the heap.
template <class Prepare, class Work>
void Measure(benchmark::State& state, Prepare prepare, Work work)
{
    TouchHeapOnce();
    {
        Scene warm;
        prepare(warm);
        work(warm);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Scene> scene = std::make_unique<Scene>();
        prepare(*scene);
        state.ResumeTiming();
        work(*scene);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    PerObject(state);
}

void MakeObjects(Scene& scene, benchmark::State& state)
{
    scene.MakeObjects(state.range(0));
}

void CreateInDocument(benchmark::State& state)
{
    Measure(
        state, [](Scene&) {}, [&](Scene& scene) { MakeObjects(scene, state); });
}
BENCHMARK(CreateInDocument)->Arg(100000)->Unit(benchmark::kMillisecond);

void WritesByName(benchmark::State& state)
{
    Measure(
        state, [&](Scene& scene) { MakeObjects(scene, state); },
        [](Scene& scene)
        {
            double value = 0;
            for (FbxObject* object : scene.objects)
                WriteByName(object, ++value);
        });
}
BENCHMARK(WritesByName)->Arg(100000)->Unit(benchmark::kMillisecond);

// 20 user properties created and written on each object.
void UserProperties(benchmark::State& state)
{
    Measure(
        state, [&](Scene& scene) { MakeObjects(scene, state); },
        [](Scene& scene)
        {
            const DataTypeRef& number = DataTypeOf(S::Number);
            double value = 0;
            for (FbxObject* object : scene.objects)
                for (const char* name : kUserProperties)
                {
                    PropertyRef property =
                        PropertyRef::CreateOnObject(object, number, name, "", true);
                    property.ChangeFlag(PropertyFlags::UserDefined, true);
                    property.AssignAsDouble(++value);
                }
        });
}
BENCHMARK(UserProperties)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two links per object: under its parent object and onto a property of another object.
void Links(benchmark::State& state)
{
    Measure(
        state, [&](Scene& scene) { MakeObjects(scene, state); },
        [](Scene& scene)
        {
            const size_t count = scene.objects.size();
            for (size_t i = 1; i < count; ++i)
            {
                FbxObject* object = scene.objects[i];
                scene.objects[(i - 1) / 4]->RootProperty().LinkSourceObject(object, 0);
                scene.objects[i - 1]
                    ->LookupProperty("Visibility", true)
                    .LinkSourceObject(object, 0);
            }
        });
}
BENCHMARK(Links)->Arg(100000)->Unit(benchmark::kMillisecond);

// The manager's destruction of n objects read as above (written, with a user property, linked
// below each other).
void Disposal(benchmark::State& state)
{
    Measure(
        state,
        [&](Scene& scene)
        {
            MakeObjects(scene, state);
            const DataTypeRef& number = DataTypeOf(S::Number);
            for (size_t i = 0; i < scene.objects.size(); ++i)
            {
                FbxObject* object = scene.objects[i];
                WriteByName(object, double(i));
                PropertyRef::CreateOnObject(object, number, "UDP3DSMAX", "", true)
                    .AssignAsDouble(1);
                if (i > 0)
                    scene.objects[(i - 1) / 4]->RootProperty().LinkSourceObject(object, 0);
            }
        },
        [](Scene& scene) { scene.Dispose(); });
}
BENCHMARK(Disposal)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace
