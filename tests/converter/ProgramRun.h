#pragma once
// Runs the converter program in a folder and collects what it says and how it ends.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace converter_test
{

struct ProgramRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program with the arguments, started in the working folder; its output streams are kept
// in files of the capture folder (so that the working folder holds only what it writes).
inline ProgramRun RunProgram(const std::vector<std::string>& arguments,
                             const std::string& workingFolder, const std::string& captureFolder)
{
    std::vector<std::string> words{KESTROVA_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string outPath = captureFolder + "/out.txt";
    const std::string errPath = captureFolder + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The program restarts itself once to set up its heap unless the environment already
    // chose: choosing here spares each run a second start of the instrumented program.
    std::vector<std::string> variables{"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"};
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("GLIBC_TUNABLES=", 0) != 0)
            variables.emplace_back(*variable);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    ProgramRun run;
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWhole(outPath);
    run.err = ReadWhole(errPath);
    return run;
}

} // namespace converter_test
