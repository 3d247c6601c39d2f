#include "converter/BackgroundSave.h"

#include "converter/FbxImporterException.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// The save's failure reaches Finish, on whatever thread the save ran; pinned to one processor,
// the save runs there, on the caller.
TEST(BackgroundSaveTest, FinishThrowsWhatTheSaveThrew)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    for (const bool pinned : {false, true})
    {
        if (pinned)
        {
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        }
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id savedOn;
        BackgroundSave save(
            [&]
            {
                savedOn = std::this_thread::get_id();
                throw FbxImporterException("Failed to write material m.xml");
            });
        try
        {
            save.Finish();
            ADD_FAILURE() << "no exception";
        }
        catch (const FbxImporterException& error)
        {
            EXPECT_EQ(error.Message(), "Failed to write material m.xml");
        }
        if (pinned)
        {
            EXPECT_EQ(savedOn, caller);
        }
        save.Finish();
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// A caller that fails before Finish still has the save done, and hears nothing of its failure.
TEST(BackgroundSaveTest, DestroyedUnfinishedWaitsForTheSave)
{
    std::atomic<bool> done{false};
    {
        BackgroundSave save(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                done = true;
                throw FbxImporterException("Failed to write material m.xml");
            });
    }
    EXPECT_TRUE(done.load());
}

} // namespace
