/*
 * Gives the math tests near-equality checks and a seeded random source. ExpectNear3 compares x, y
 * and z only, ExpectNear4 adds w, and ExpectNearQ compares all four quaternion components, each
 * failure carrying the caller's label.
 */
#pragma once

#include "foundation/Quaternion4d.h"
#include "foundation/Vec4d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

// Component checks with an explicit tolerance, for the math tests.

inline void ExpectNear3(const kit::Vec4d& expected, const kit::Vec4d& actual, double tol,
                        const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tol) << what;
    EXPECT_NEAR(expected.y, actual.y, tol) << what;
    EXPECT_NEAR(expected.z, actual.z, tol) << what;
}

inline void ExpectNear4(const kit::Vec4d& expected, const kit::Vec4d& actual, double tol,
                        const char* what = "")
{
    ExpectNear3(expected, actual, tol, what);
    EXPECT_NEAR(expected.w, actual.w, tol) << what;
}

inline void ExpectNearQ(const kit::Quaternion4d& expected, const kit::Quaternion4d& actual,
                        double tol, const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tol) << what;
    EXPECT_NEAR(expected.y, actual.y, tol) << what;
    EXPECT_NEAR(expected.z, actual.z, tol) << what;
    EXPECT_NEAR(expected.w, actual.w, tol) << what;
}

// Fixed-seed uniform doubles, so a failure reproduces.
class RandomAngles
{
public:
    explicit RandomAngles(uint32_t seed) : engine_(seed) {}
    // Builds a new distribution per call, so each call can use its own range while all draws come
    // from one engine; the values for a seed depend on the order of calls.
    double operator()(double lo, double hi)
    {
        return std::uniform_real_distribution<double>(lo, hi)(engine_);
    }

private:
    std::mt19937 engine_;
};
