/*
 * Checks the progress reporter: updates add to a running percentage clamped to 0 to 100, the
 * listener is called only when the gain since its last call passes the threshold, Finish reports
 * 100, and a false answer from the listener cancels further updates until Restart. Concurrent
 * updates without a listener must all count.
 */
#include "foundation/ProgressReport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kit;

namespace
{
struct Listener
{
    std::vector<float> heard;
    std::string lastStatus;
    bool answer = true;

    // Fits the callback form SetListener takes: user data is the Listener, and the returned answer
    // decides whether the report continues.
    static bool Hear(void* userData, float percent, const char* status)
    {
        auto* self = static_cast<Listener*>(userData);
        self->heard.push_back(percent);
        self->lastStatus = status;
        return self->answer;
    }
};
} // namespace

TEST(ProgressReport, NotifiesOncePastTheThreshold)
{
    ProgressReport report;
    Listener listener;
    report.SetListener(&Listener::Hear, &listener);
    report.Update(1.0f, "reading");
    EXPECT_TRUE(listener.heard.empty()); // 1.0 is not more than 0.01 x 100
    report.Update(0.5f, "objects");
    ASSERT_EQ(listener.heard.size(), 1u);
    // 1.0 then 0.5 makes 1.5, past the threshold, so the listener hears the total 1.5.
    EXPECT_FLOAT_EQ(listener.heard[0], 1.5f);
    EXPECT_EQ(listener.lastStatus, "objects");
    report.Update(0.9f, "more");
    EXPECT_EQ(listener.heard.size(), 1u);
    // 0.9 more made 2.4, only 0.9 past the last report; 0.2 more makes 2.6, 1.1 past it, which is
    // reported.
    report.Update(0.2f, "more");
    EXPECT_EQ(listener.heard.size(), 2u);

    report.SetThreshold(50.0f);
    report.Update(40.0f, "big");
    EXPECT_EQ(listener.heard.size(), 2u);
    // Finish reports 100 although the threshold of 50 held back the update to 42.6.
    EXPECT_TRUE(report.Finish("done"));
    ASSERT_EQ(listener.heard.size(), 3u);
    EXPECT_FLOAT_EQ(listener.heard.back(), 100.0f);
}

TEST(ProgressReport, ClampsAndHandlesAnEmptyRange)
{
    ProgressReport report;
    report.Update(250.0f, "over");
    EXPECT_FLOAT_EQ(report.Percent(), 100.0f);
    report.Update(-400.0f, "under");
    KitString status;
    EXPECT_FLOAT_EQ(report.Percent(&status), 0.0f);
    EXPECT_STREQ(status.ConstChars(), "under");
    report.SetRange(-5.0f);
    // A range of -5 makes the percentage read 100.
    EXPECT_FLOAT_EQ(report.Percent(), 100.0f);
    EXPECT_TRUE(report.Finish("done"));
}

TEST(ProgressReport, AFalseAnswerCancelsUntilRestart)
{
    ProgressReport report;
    Listener listener;
    listener.answer = false;
    report.SetListener(&Listener::Hear, &listener);
    report.Update(30.0f, "a");
    EXPECT_TRUE(report.IsCancelled());
    report.Update(30.0f, "b");
    // Once cancelled, updates are dropped: the second 30 is not added and the listener is not
    // called.
    EXPECT_FLOAT_EQ(report.PercentUnlocked(), 30.0f);
    EXPECT_EQ(listener.heard.size(), 1u);
    report.Restart();
    EXPECT_FALSE(report.IsCancelled());
    EXPECT_FLOAT_EQ(report.PercentUnlocked(), 0.0f);
    listener.answer = true;
    report.Update(5.0f, "c");
    EXPECT_EQ(listener.heard.size(), 2u);
}

TEST(ProgressReport, ThreadsAddProgressWithoutAListener)
{
    ProgressReport report;
    // With range 100000, 4 x 5000 steps of 1 give 20000, that is 20 percent; a lost update would
    // lower it.
    report.SetRange(100000.0f);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back(
            [&report]
            {
                for (int i = 0; i < 5000; ++i)
                    report.Update(1.0f, "step");
            });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_FLOAT_EQ(report.Percent(), 20.0f);
}
