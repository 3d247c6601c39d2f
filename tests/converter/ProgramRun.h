#pragma once
// Runs the converter program in a folder to its end and collects what it says and how it ends,
// and reads back a file a run wrote.

#include "ProgramProcess.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace converter_test
{

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program with the arguments, started in the working folder with the test's environment
// and the given "NAME=value" settings over it; its output streams are kept in files of the
// capture folder (so that the working folder holds only what it writes).
inline ProgramEnd RunProgram(const std::vector<std::string>& arguments,
                             const std::string& workingFolder, const std::string& captureFolder,
                             const std::vector<std::string>& settings = {})
{
    ProgramStart start;
    start.settings = settings;
    return ProgramProcess(arguments, workingFolder, captureFolder, start).Finish();
}

} // namespace converter_test
