#pragma once
// Runs of the converter program that a test can hold at a point, race, interrupt, kill or run
// short of disk space (a limit on the size of the files it writes).

#include "support/FileContents.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace converter_test
{

struct ProgramEnd
{
    // The exit code, or -1 when a signal ended it.
    int exitCode = -1;
    // The signal that ended it, or 0.
    int signal = 0;
    std::string out;
    std::string err;
};

struct ProgramStart
{
    // The environment settings ("NAME=value") over the test's own.
    std::vector<std::string> settings;
    // Writing a file beyond this many bytes fails with "File too large" (0: no limit), SIGXFSZ
    // left to the program.
    rlim_t fileSizeLimit = 0;
    // The point at which the program stops itself (the test builds' hook: "media" before an
    // embedded file takes its name, "built" after the scene build, "staged", "committing" and
    // "resources-in-place" in the commit): WaitUntilStopped returns then. Continued (SIGCONT),
    // it stays held until Resume, so that a signal sent meanwhile finds it there.
    std::string holdAt;
    // Where standard output goes instead of the capture folder: a file, FIFO or device opened
    // for writing as it is (never made nor cut). ProgramEnd::out is empty then.
    std::string standardOutput;
};

class ProgramProcess
{
public:
    // Starts the program with the arguments in the working folder; its output streams go to
    // files of the capture folder, which holds nothing else of it.
    ProgramProcess(const std::vector<std::string>& arguments, const std::string& workingFolder,
                   const std::string& captureFolder, const ProgramStart& start = {})
        : capture_(captureFolder), capturedOutput_(start.standardOutput.empty())
    {
        std::vector<std::string> words{KESTROVA_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The program restarts itself once to set up its heap unless the environment already
        // chose: choosing here spares each run a second start of the instrumented program.
        std::vector<std::string> variables{"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"};
        variables.insert(variables.end(), start.settings.begin(), start.settings.end());
        if (!start.holdAt.empty())
        {
            mkfifo((captureFolder + "/resume").c_str(), 0600);
            variables.push_back("KESTROVA_TEST_STOP=" + start.holdAt);
            variables.push_back("KESTROVA_TEST_RESUME=" + captureFolder + "/resume");
        }
        const std::size_t given = variables.size();
        for (char** variable = environ; *variable; ++variable)
        {
            const std::string text = *variable;
            const std::string name = text.substr(0, text.find('=') + 1);
            bool set = false;
            for (std::size_t i = 0; i < given; ++i)
                set |= variables[i].rfind(name, 0) == 0;
            if (!set)
                variables.push_back(text);
        }
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string outPath =
            capturedOutput_ ? captureFolder + "/out.txt" : start.standardOutput;
        const int outFlags = capturedOutput_ ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_NOCTTY;
        const std::string errPath = captureFolder + "/err.txt";

        pid_ = fork();
        if (pid_ != 0)
            return;
        // The child: only calls that are safe after a fork.
        const int out = open(outPath.c_str(), outFlags, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(workingFolder.c_str()) != 0)
            _exit(127);
        if (start.fileSizeLimit)
        {
            // As `ulimit -f` in a shell leaves it: SIGXFSZ would end the program, which has to
            // ignore it to fail a write past the limit with its reason.
            signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{start.fileSizeLimit, start.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ~ProgramProcess()
    {
        if (!ended_ && pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Waits until the program stops itself (true) or ends (false).
    bool WaitUntilStopped()
    {
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) != pid_)
            return false;
        if (WIFSTOPPED(status))
            return true;
        Ended(status);
        return false;
    }
    void Signal(int signal) { kill(pid_, signal); }
    // Lets a program held at a point go on (ProgramStart::holdAt).
    void Resume()
    {
        kill(pid_, SIGCONT);
        const int fifo = open((capture_ + "/resume").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fifo >= 0)
        {
            [[maybe_unused]] const ssize_t written = write(fifo, "", 1);
            close(fifo);
        }
    }

    // Waits until the program's standard output holds the text (true) or it ends (false).
    bool WaitForOutput(const std::string& text)
    {
        for (;;)
        {
            if (kit_test::FileContents(capture_ + "/out.txt").find(text) != std::string::npos)
                return true;
            int status = 0;
            const pid_t state = waitpid(pid_, &status, WNOHANG);
            if (state == pid_)
            {
                Ended(status);
                return false;
            }
            usleep(10000);
        }
    }

    // Waits for the end and collects what the program printed.
    const ProgramEnd& Finish()
    {
        if (!ended_)
        {
            int status = 0;
            while (waitpid(pid_, &status, 0) == pid_ && WIFSTOPPED(status))
            {
            }
            Ended(status);
        }
        return end_;
    }

private:
    void Ended(int status)
    {
        ended_ = true;
        end_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        end_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        end_.out = capturedOutput_ ? kit_test::FileContents(capture_ + "/out.txt") : "";
        end_.err = kit_test::FileContents(capture_ + "/err.txt");
    }

    std::string capture_;
    bool capturedOutput_;
    pid_t pid_ = -1;
    bool ended_ = false;
    ProgramEnd end_;
};

} // namespace converter_test
