#include "converter/BackgroundSave.h"

#include "converter/FbxImporterException.h"
#include "foundation/PinnedToOneCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace
{

// The save's failure reaches Finish, on whatever thread the save ran; pinned to one processor,
// the save runs there, on the caller.
TEST(BackgroundSaveTest, FinishThrowsWhatTheSaveThrew)
{
    for (const bool pinned : {false, true})
    {
        std::optional<PinnedToOneCore> one;
        if (pinned)
        {
            one.emplace();
            ASSERT_TRUE(one->Pinned());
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
