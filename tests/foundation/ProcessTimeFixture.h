#pragma once
// For tests that read or change the process-wide time settings: each test starts from the
// state of a fresh process (30 fps current, frame counts as time text, the custom row at
// 12.5 fps) and leaves it so, whatever order the tests of the executable run in.

#include "foundation/TimeMode.h"

#include <gtest/gtest.h>

class ProcessTimeFixture : public ::testing::Test
{
protected:
    void SetUp() override { RestoreStartState(); }
    void TearDown() override { RestoreStartState(); }

    static void RestoreStartState()
    {
        kit::InitTimeModeTableStatic();
        kit::SetProcessTimeMode(kit::TimeModeFrames30, 0.0);
        kit::SetTimeTextProtocol(kit::TimeProtocolFrameCount);
    }
};
