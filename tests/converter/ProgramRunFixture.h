#pragma once
// A test that runs the converter program in a scratch working folder of its own, with the
// program's output streams kept in a second one.

#include "ProgramRun.h"

#include "foundation/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace converter_test
{

class ProgramRunFixture : public ::testing::Test
{
protected:
    // Runs the program in the working folder, with the "NAME=value" settings over the
    // test's environment.
    ProgramEnd Run(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& settings = {})
    {
        return RunProgram(arguments, work.Path(), capture.Path(), settings);
    }

    ScratchFolder work;
    ScratchFolder capture;
};

} // namespace converter_test
