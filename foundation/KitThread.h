#pragma once
// A worker thread that runs one routine with one argument. It may start held back and be
// released with Continue. Suspending a running thread, terminating it and changing its
// priority have no safe portable form: Pause and SetPriorityLevel report false, and
// ForceEnd reports false for a thread whose routine is still running. The destructor waits
// for a running routine to return; a held-back routine that was never released never runs.
// Run states: 1 running or held back, 0 ended, 2 no thread.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit
{

using ThreadRoutine = void* (*)(void* argument);

// The record behind a KitThread; the KitThread operations forward to it.
class ThreadState
{
public:
    // Null when the record cannot be allocated; a record whose thread could not be
    // created has no thread and reports run state 2.
    static ThreadState* New(ThreadRoutine routine, void* argument, bool suspended);
    static ThreadState* NewWithPriority(ThreadRoutine routine, void* argument, int level,
                                        bool staySuspended);
    // Ends the thread as the destructor of KitThread does and releases the record.
    static void Delete(ThreadState* state);

    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;

    bool Start(bool suspended);
    bool StartWithPriority(int level, bool staySuspended);
    bool Pause();
    bool Continue();
    bool WaitEnd();
    bool End();
    int RunState() const;
    // 4 (normal) for a thread, 0 without one: priorities are never changed.
    int PriorityLevel() const;
    bool SetPriorityLevel(int level);

private:
    ThreadState(ThreadRoutine routine, void* argument);
    ~ThreadState();
    void Body();

    ThreadRoutine routine_;
    void* argument_;
    std::thread thread_;
    mutable std::mutex gateMutex_;
    std::condition_variable gate_;
    bool released_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
};

class KitThread
{
public:
    KitThread(ThreadRoutine routine, void* argument, bool suspended = false);
    KitThread(ThreadRoutine routine, void* argument, int priorityLevel, bool staySuspended);
    KitThread(const KitThread&) = delete;
    KitThread& operator=(const KitThread&) = delete;
    virtual ~KitThread();

    // Entry of every thread: runs the routine and gives exit code 0.
    static int StartTrampoline(ThreadRoutine routine, void* argument);

    bool Pause();
    bool Continue();
    // Waits without limit for the routine to return, then ends the record.
    bool WaitEnd();
    bool ForceEnd();
    int RunState() const;
    int PriorityLevel() const;
    bool SetPriorityLevel(int level);

private:
    ThreadState* state_;
};

} // namespace kit
