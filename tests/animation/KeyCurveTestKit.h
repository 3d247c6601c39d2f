// Small builders shared by the key storage tests: times in seconds, curves owned by a smart
// pointer, and keys described by interpolation, tangent mode and the two slope words.
#pragma once

#include "animation/AnimKeyCurve.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace keytest
{

struct CurveDeleter
{
    void operator()(kit::AnimKeyCurve* curve) const { kit::AnimKeyCurve::Destroy(curve); }
};
using CurvePtr = std::unique_ptr<kit::AnimKeyCurve, CurveDeleter>;

inline CurvePtr NewCurve()
{
    return CurvePtr(kit::AnimKeyCurve::Create());
}

inline kit::TimeValue Sec(double seconds)
{
    return kit::TimeValue::FromSeconds(seconds);
}

struct KeyFields
{
    double seconds;
    float value;
    uint32_t flags = kit::KeyFlags::kDefault;
    float word0 = 0.0f;
    float word1 = 0.0f;
};

inline kit::AnimKeyData MakeKey(const KeyFields& fields)
{
    kit::AnimKeyData key;
    key.time = Sec(fields.seconds);
    key.value = fields.value;
    key.flags = fields.flags;
    key.data.SetFloatAt(0, fields.word0);
    key.data.SetFloatAt(1, fields.word1);
    return key;
}

// Keys added one by one, each with a record of its own.
inline CurvePtr CurveOf(std::initializer_list<KeyFields> keys)
{
    CurvePtr curve = NewCurve();
    for (const KeyFields& fields : keys)
        curve->AddKey(Sec(fields.seconds), MakeKey(fields), nullptr);
    return curve;
}

// The curve's values at count + 1 evenly spaced times from `from` to `to` seconds.
inline std::vector<float> Samples(kit::AnimKeyCurve& curve, double from, double to, int count)
{
    std::vector<float> values;
    for (int i = 0; i <= count; ++i)
        values.push_back(curve.Evaluate(Sec(from + (to - from) * i / count), nullptr));
    return values;
}

inline void ExpectSameSamples(const std::vector<float>& a, const std::vector<float>& b,
                              float margin)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], margin) << i;
}

// Marks one key selected.
inline void Select(kit::AnimKeyCurve& curve, int index)
{
    const kit::AnimKeyData key = curve.KeyDataAt(index);
    curve.SetKeyAttr(index, key.flags | kit::KeyFlags::kSelected, key.data);
}

constexpr uint32_t kConstantKey = kit::KeyFlags::kConstant;
constexpr uint32_t kLinearKey = kit::KeyFlags::kLinear;
constexpr uint32_t kAutoKey = kit::KeyFlags::kCubic | kit::KeyFlags::kAuto;
constexpr uint32_t kUserKey = kit::KeyFlags::kCubic | kit::KeyFlags::kUser;
constexpr uint32_t kBreakKey = kit::KeyFlags::kCubic | kit::KeyFlags::kUserBreak;
constexpr uint32_t kTcbKey = kit::KeyFlags::kCubic | kit::KeyFlags::kTcb;

} // namespace keytest
