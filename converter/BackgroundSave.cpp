/*
 * Runs one save function at most once. When at least two cores are usable it runs on a thread of
 * its own; otherwise it runs on the caller inside Finish. Run stores any exception so that Finish
 * can rethrow it.
 */
#include "converter/BackgroundSave.h"

#include "foundation/UsableCores.h"

#include <system_error>
#include <utility>

BackgroundSave::BackgroundSave(std::function<void()> save) : save_(std::move(save))
{
    if (kit::UsableCores() < 2)
        return;
    try
    {
        thread_ = std::thread([this] { Run(); });
    }
    catch (const std::system_error&)
    {
        // Finish saves on the caller.
    }
}

BackgroundSave::~BackgroundSave()
{
    if (thread_.joinable())
        thread_.join();
}

void BackgroundSave::Finish()
{
    if (finished_)
        return;
    // Set first, so a second call returns without running or rethrowing again.
    finished_ = true;
    if (thread_.joinable())
        thread_.join();
    else
        Run();
    if (failure_)
        std::rethrow_exception(failure_);
}

void BackgroundSave::Run()
{
    try
    {
        save_();
    }
    catch (...)
    {
        failure_ = std::current_exception();
    }
}
