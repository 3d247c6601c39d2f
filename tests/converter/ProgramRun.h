#pragma once
// Runs the converter program in a folder and collects what it says and how it ends, and takes
// stock of a folder's tree to tell what a run changed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// The program with the arguments, started in the working folder with the test's environment
// and the given "NAME=value" settings over it; its output streams are kept in files of the
// capture folder (so that the working folder holds only what it writes).
inline ProgramRun RunProgram(const std::vector<std::string>& arguments,
                             const std::string& workingFolder, const std::string& captureFolder,
                             const std::vector<std::string>& settings = {})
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
    variables.insert(variables.end(), settings.begin(), settings.end());
    const std::size_t given = variables.size();
    for (char** variable = environ; *variable; ++variable)
    {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('=') + 1);
        if (std::none_of(variables.begin(), variables.begin() + given,
                         [&](const std::string& set) { return set.rfind(name, 0) == 0; }))
            variables.push_back(text);
    }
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

// Every entry below the folder (links not followed) with what it is and holds: "dir", the
// link's target or a hash of the file's bytes. Entries below the skipped folder (a name
// relative to the folder) are left out, that folder itself not.
inline std::map<std::string, std::string> TreeOf(const std::string& folder,
                                                 const std::string& skipped = "")
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto entry = fs::recursive_directory_iterator(folder);
         entry != fs::recursive_directory_iterator(); ++entry)
    {
        const std::string name = fs::relative(entry->path(), folder).string();
        if (entry->is_symlink())
            tree[name] = "link to " + fs::read_symlink(entry->path()).string();
        else if (entry->is_directory())
        {
            tree[name] = "dir";
            if (name == skipped)
                entry.disable_recursion_pending();
        }
        else
            tree[name] =
                "file " + std::to_string(std::hash<std::string>()(ReadWhole(entry->path())));
    }
    return tree;
}

} // namespace converter_test
