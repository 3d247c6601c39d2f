#pragma once
// A manager and a scene for one test, with builders for stacks, layers, curve nodes and curves.

#include "animation/FbxAnimCurveKFCurve.h"
#include "animation/FbxAnimCurveNode.h"
#include "animation/FbxAnimLayer.h"
#include "animation/FbxAnimStack.h"
#include "objects/FbxDocument.h"
#include "objects/ObjectManagerFixture.h"
#include "scene/FbxNode.h"

#include <initializer_list>
#include <utility>

namespace animtest
{

inline kit::TimeValue Sec(double seconds)
{
    return kit::TimeValue::FromSeconds(seconds);
}

class AnimationTest : public ObjectManagerTest
{
protected:
    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        scene = Make(ClassNamed("FbxScene", kit::FbxDocument::ClassId), "scene");
        ASSERT_NE(scene, nullptr);
    }

    kit::FbxNode* Node(const char* name) { return kit::FbxNode::MakeInContainer(scene, name); }
    kit::FbxAnimStack* Stack(const char* name)
    {
        return kit::FbxAnimStack::MakeInContainer(scene, name);
    }
    // A layer inside the stack, so a source of it, and a member of the scene.
    kit::FbxAnimLayer* Layer(kit::FbxAnimStack* stack, const char* name)
    {
        kit::FbxAnimLayer* layer = kit::FbxAnimLayer::MakeInContainer(stack, name);
        scene->RootProperty().LinkSourceObject(layer, 0);
        return layer;
    }
    kit::FbxAnimCurve* Curve(const char* name = "")
    {
        return kit::FbxAnimCurve::CreateConnected(scene, name);
    }
    // A curve with keys at (seconds, value), linear between them.
    kit::FbxAnimCurve* CurveWithKeys(std::initializer_list<std::pair<double, float>> keys)
    {
        kit::FbxAnimCurve* curve = Curve();
        for (auto [seconds, value] : keys)
        {
            kit::KeyAttrSettings linear;
            linear.interpolation = kit::KeyFlags::kLinear;
            int index = curve->AddDefaultKeyAt(Sec(seconds), nullptr);
            curve->SetWholeKey(index, Sec(seconds), value, linear);
        }
        return curve;
    }

    kit::FbxObject* scene = nullptr;
};

} // namespace animtest
