#pragma once
// The keys the scene conversion tests animate with: two user-tangent keys of one value, at 1 s
// and 2 s, with slope 2 between them, so that conversions show on values and tangents.

#include "animation/FbxAnimCurve.h"
#include "animation/KeyAttr.h"

#include <gtest/gtest.h>

namespace kit_test
{

inline void AddUserKeys(kit::FbxAnimCurve* curve, float value)
{
    ASSERT_NE(curve, nullptr);
    kit::KeyAttrSettings settings;
    settings.tangentMode = kit::KeyFlags::kUser;
    settings.rightSlope = 2.0f;
    settings.nextLeftSlope = 2.0f;
    for (double seconds : {1.0, 2.0})
    {
        const kit::TimeValue time = kit::TimeValue::FromSeconds(seconds);
        const int index = curve->AddDefaultKeyAt(time, nullptr);
        curve->SetWholeKey(index, time, value, settings);
    }
    ASSERT_FLOAT_EQ(curve->RightDerivativeOfKey(0), 2.0f);
}

} // namespace kit_test
