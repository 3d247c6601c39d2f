// Makes and selects a numeric locale whose decimal point is a comma, so tests can show that the
// kit's number texts ignore the process locale; a NumericLocaleRestorer puts the old one back.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kit_test
{

// Puts the numeric locale of the process back when the test ends, for the tests after it.
struct NumericLocaleRestorer
{
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    NumericLocaleRestorer() = default;
    NumericLocaleRestorer(const NumericLocaleRestorer&) = delete;
    NumericLocaleRestorer& operator=(const NumericLocaleRestorer&) = delete;
    ~NumericLocaleRestorer() { std::setlocale(LC_NUMERIC, saved.c_str()); }
};

// Builds the locale with localedef in a fresh folder and sets LC_NUMERIC to it; false when the
// tools are missing (the caller then skips).
inline bool SelectCommaLocale()
{
    char folder[] = "/tmp/kit-locale-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    std::string source = std::string(folder) + "/comma.src";
    {
        std::ofstream out(source);
        out << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
        for (const char* category :
             {"LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME", "LC_MESSAGES"})
            out << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
    }
    std::string target = std::string(folder) + "/comma";
    const char* arguments[] = {"localedef",      "-c",           "-i",   source.c_str(), "-f",
                               "ANSI_X3.4-1968", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child;
    int status = 0; // localedef reports the categories it copies as warnings
    bool made = posix_spawnp(&child, "localedef", &actions, nullptr,
                             const_cast<char* const*>(arguments), environ) == 0 &&
                waitpid(child, &status, 0) == child;
    posix_spawn_file_actions_destroy(&actions);
    if (!made)
        return false;
    setenv("LOCPATH", folder, 1);
    // Once selected the locale is loaded: its files are no longer needed.
    bool selected = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return selected;
}

} // namespace kit_test
