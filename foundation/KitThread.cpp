/*
 * Runs one routine on a std::thread behind a gate. ThreadState is built by placement new in a
 * KitMalloc block, so it must be released through Delete. The new thread enters Body, which waits
 * under gateMutex_ until released_ is set. Continue sets released_. End either joins a finished
 * thread or sets cancelled_ so that a never-released thread leaves without calling the routine.
 * released_, cancelled_ and finished_ are shared between the threads and read or written only
 * under gateMutex_. Pause and the priority calls change nothing.
 */
#include "foundation/KitThread.h"

#include "foundation/KitMemory.h"

#include <new>
#include <system_error>

namespace kit
{

ThreadState::ThreadState(ThreadRoutine routine, void* argument)
    : routine_(routine), argument_(argument)
{
}

ThreadState::~ThreadState()
{
    // A routine that is still running cannot be stopped safely: wait for it.
    if (!End() && thread_.joinable())
        thread_.join();
}

ThreadState* ThreadState::New(ThreadRoutine routine, void* argument, bool suspended)
{
    void* block = KitMalloc(sizeof(ThreadState));
    if (!block)
        return nullptr;
    // Placement new on a KitMalloc block; the ThreadState destructor is private, so Delete is the
    // only release path.
    auto* state = new (block) ThreadState(routine, argument);
    state->Start(suspended);
    return state;
}

ThreadState* ThreadState::NewWithPriority(ThreadRoutine routine, void* argument, int level,
                                          bool staySuspended)
{
    void* block = KitMalloc(sizeof(ThreadState));
    if (!block)
        return nullptr;
    auto* state = new (block) ThreadState(routine, argument);
    state->StartWithPriority(level, staySuspended);
    return state;
}

void ThreadState::Delete(ThreadState* state)
{
    if (!state)
        return;
    state->~ThreadState();
    KitFree(state);
}

void ThreadState::Body()
{
    {
        std::unique_lock<std::mutex> hold(gateMutex_);
        // The predicate covers spurious wakeups and a Continue that came before the wait began.
        gate_.wait(hold, [this] { return released_; });
        if (cancelled_)
        {
            finished_ = true;
            return;
        }
    }
    KitThread::StartTrampoline(routine_, argument_);
    // finished_ is written under the lock so End and RunState see a consistent value.
    std::lock_guard<std::mutex> hold(gateMutex_);
    finished_ = true;
}

bool ThreadState::Start(bool suspended)
{
    if (thread_.joinable() || !routine_)
        return false;
    // The flags are reset before the thread exists, so a record whose thread was joined can start
    // again with fresh state.
    released_ = !suspended;
    cancelled_ = false;
    finished_ = false;
    try
    {
        thread_ = std::thread(&ThreadState::Body, this);
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

bool ThreadState::StartWithPriority(int level, bool staySuspended)
{
    // The thread starts held so that the priority is set before the routine runs; SetPriorityLevel
    // always returns false, and its result is ignored.
    if (!Start(true))
        return false;
    SetPriorityLevel(level);
    if (!staySuspended)
        Continue();
    return true;
}

bool ThreadState::Pause()
{
    return false;
}

bool ThreadState::Continue()
{
    if (!thread_.joinable())
        return false;
    {
        std::lock_guard<std::mutex> hold(gateMutex_);
        released_ = true;
    }
    gate_.notify_all();
    return true;
}

bool ThreadState::WaitEnd()
{
    if (!thread_.joinable())
        return false;
    thread_.join();
    return true;
}

bool ThreadState::End()
{
    if (!thread_.joinable())
        return false;
    {
        std::lock_guard<std::mutex> hold(gateMutex_);
        // Finished means join; running means refuse without joining; never released means cancel,
        // wake and join.
        if (!finished_)
        {
            if (released_)
                return false;
            // Never released: let it leave without running the routine.
            released_ = true;
            cancelled_ = true;
        }
    }
    gate_.notify_all();
    thread_.join();
    return true;
}

int ThreadState::RunState() const
{
    // 2 when no thread was created or it has already been joined.
    if (!thread_.joinable())
        return 2;
    std::lock_guard<std::mutex> hold(gateMutex_);
    return finished_ ? 0 : 1;
}

int ThreadState::PriorityLevel() const
{
    return thread_.joinable() ? 4 : 0;
}

bool ThreadState::SetPriorityLevel(int)
{
    return false;
}

KitThread::KitThread(ThreadRoutine routine, void* argument, bool suspended)
    : state_(ThreadState::New(routine, argument, suspended))
{
}

KitThread::KitThread(ThreadRoutine routine, void* argument, int priorityLevel, bool staySuspended)
    : state_(ThreadState::NewWithPriority(routine, argument, priorityLevel, staySuspended))
{
}

KitThread::~KitThread()
{
    ThreadState::Delete(state_);
}

int KitThread::StartTrampoline(ThreadRoutine routine, void* argument)
{
    routine(argument);
    return 0;
}

bool KitThread::Pause()
{
    return state_ && state_->Pause();
}
bool KitThread::Continue()
{
    return state_ && state_->Continue();
}
bool KitThread::WaitEnd()
{
    return state_ && state_->WaitEnd();
}
bool KitThread::ForceEnd()
{
    return state_ && state_->End();
}
int KitThread::RunState() const
{
    return state_ ? state_->RunState() : 2;
}
int KitThread::PriorityLevel() const
{
    return state_ ? state_->PriorityLevel() : 0;
}
bool KitThread::SetPriorityLevel(int level)
{
    return state_ && state_->SetPriorityLevel(level);
}

} // namespace kit
