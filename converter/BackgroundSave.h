#pragma once
// One save of a run done on a thread of its own while the run's thread writes other folders:
// files made in one folder wait for each other on its lock, files in different folders do not.
// Finish waits for the save and throws what it threw. With one processor to run on, the save
// waits for Finish and runs there, on the caller. Destroyed unfinished (the caller failed
// meanwhile), it waits for the save and keeps what that threw to itself.

#include <exception>
#include <functional>
#include <thread>

class BackgroundSave
{
public:
    explicit BackgroundSave(std::function<void()> save);
    BackgroundSave(const BackgroundSave&) = delete;
    BackgroundSave& operator=(const BackgroundSave&) = delete;
    ~BackgroundSave();

    void Finish();

private:
    void Run();

    std::function<void()> save_;
    std::exception_ptr failure_;
    std::thread thread_;
    bool finished_ = false;
};
