#pragma once
// Builders for channel trees in tests: nodes with key curves, rotation and translation trees.

#include "animation/AnimCurveChannelNode.h"
#include "animation/AnimKeyCurve.h"
#include "animation/AnimValueType.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace channeltest
{

inline kit::TimeValue Sec(double seconds)
{
    return kit::TimeValue::FromSeconds(seconds);
}

// Keys (seconds, value) with the interpolation given, and the tangent mode for cubic keys.
inline void AddKeys(kit::AnimKeyCurve& curve, std::initializer_list<std::pair<double, float>> keys,
                    uint32_t interpolation = kit::KeyFlags::kLinear,
                    uint32_t mode = kit::KeyFlags::kAuto)
{
    for (auto [seconds, value] : keys)
    {
        kit::AnimKeyData key;
        key.time = Sec(seconds);
        key.value = value;
        key.flags = interpolation | (interpolation == kit::KeyFlags::kCubic ? mode : 0u);
        curve.AddKey(key.time, key, nullptr);
    }
}

// A leaf with a key curve holding the keys.
inline kit::AnimCurveChannelNode* Leaf(const char* name,
                                       std::initializer_list<std::pair<double, float>> keys = {},
                                       uint32_t interpolation = kit::KeyFlags::kLinear)
{
    kit::AnimCurveChannelNode* leaf = kit::AnimCurveChannelNode::Create(
        name, name, kit::AnimValueTypeTable(kit::AnimValueType::kNumber));
    kit::AnimKeyCurve* curve = kit::AnimKeyCurve::Create();
    AddKeys(*curve, keys, interpolation);
    leaf->SetKeyCurve(curve, false);
    return leaf;
}

// A node of the type's layer type with leaves X, Y, Z (W too for a quaternion node).
inline kit::AnimCurveChannelNode* Vector(const char* name, int typePosition, int32_t layerType,
                                         std::initializer_list<std::pair<double, float>> x = {},
                                         std::initializer_list<std::pair<double, float>> y = {},
                                         std::initializer_list<std::pair<double, float>> z = {})
{
    kit::AnimCurveChannelNode* node = kit::AnimCurveChannelNode::Create(
        name, name, kit::AnimValueTypeTable(typePosition), layerType);
    node->AppendChild(Leaf("X", x));
    node->AppendChild(Leaf("Y", y));
    node->AppendChild(Leaf("Z", z));
    return node;
}

inline kit::AnimCurveChannelNode* Rotation(std::initializer_list<std::pair<double, float>> x = {},
                                           std::initializer_list<std::pair<double, float>> y = {},
                                           std::initializer_list<std::pair<double, float>> z = {})
{
    return Vector("R", kit::AnimValueType::kLclRotation,
                  kit::AnimCurveChannelNode::kEulerRotationLayer, x, y, z);
}

inline kit::AnimCurveChannelNode*
Translation(std::initializer_list<std::pair<double, float>> x = {},
            std::initializer_list<std::pair<double, float>> y = {},
            std::initializer_list<std::pair<double, float>> z = {})
{
    return Vector("T", kit::AnimValueType::kLclTranslation,
                  kit::AnimCurveChannelNode::kTranslationLayer, x, y, z);
}

// Deletes the tree when the test ends.
struct TreeOwner
{
    explicit TreeOwner(kit::AnimCurveChannelNode* node) : tree(node) {}
    ~TreeOwner() { kit::AnimCurveChannelNode::Delete(tree); }
    TreeOwner(const TreeOwner&) = delete;
    TreeOwner& operator=(const TreeOwner&) = delete;
    kit::AnimCurveChannelNode* operator->() const { return tree; }
    kit::AnimCurveChannelNode* tree;
};

} // namespace channeltest
