// Property templates as a 7.x read applies them: the template of FbxNode holds its own value for
// every property (as the templates of "Definitions" do), a few of them other than the class's,
// and every node made afterwards takes it. The figures are per node, for making nodes alone and
// for making them with the template; their difference is the template's cost.
#include "fileio/PropertyTemplateMap.h"
#include "objects/FbxObjectManager.h"
#include "scene/FbxNode.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <vector>

namespace
{

using namespace kit;

// The heap keeps what is freed, so that page faults of fresh memory (as costly as the work
// itself on the machines the team measures on) stay out of the figures.
const bool kHeapKept = []
{ return mallopt(M_TRIM_THRESHOLD, 1 << 30) && mallopt(M_MMAP_THRESHOLD, 1 << 25); }();

constexpr int kNodes = 10000;

// Every property of the template holds a value of its own; every seventh differs from the
// class's.
void GiveOwnValues(FbxObject& templateObject)
{
    int index = 0;
    for (PropertyRef property = templateObject.PropertyWalkStart(); property.Exists();
         property = templateObject.PropertyWalkNext(property), ++index)
    {
        property.ForceValueInheritState(0);
        if (index % 7 == 0 && property.BaseTypeCode() == TypeCode::Double)
            property.AssignAsDouble(0.5);
        else if (index % 7 == 0 && property.BaseTypeCode() == TypeCode::Double3)
            property.AssignAsDouble3({1.0, 2.0, 3.0});
        else if (index % 7 == 0 && property.BaseTypeCode() == TypeCode::Bool)
            property.AssignAsBool(!property.ValueAsBool());
    }
}

void BM_MakeNodes(benchmark::State& state)
{
    const bool withTemplate = state.range(0) != 0;
    FbxObjectManager* manager = FbxObjectManager::MakeManager();
    PropertyTemplateMap templates;
    FbxObject* templateObject = PropertyTemplateMap::MakeTemplateObject(manager, FbxNode::ClassId);
    GiveOwnValues(*templateObject);
    templates.AddTemplate(FbxNode::ClassId, templateObject);
    std::vector<FbxObject*> nodes(kNodes);
    for (auto _ : state)
    {
        for (FbxObject*& node : nodes)
        {
            node = FbxNode::MakeInManager(manager, "Node");
            if (withTemplate)
                templates.ApplyTo(node);
        }
        state.PauseTiming();
        for (FbxObject* node : nodes)
            node->DropObject(false);
        state.ResumeTiming();
    }
    state.counters["per_node"] = benchmark::Counter(
        double(kNodes) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    templates.DestroyTemplates();
    manager->DisposeManager();
}
BENCHMARK(BM_MakeNodes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
