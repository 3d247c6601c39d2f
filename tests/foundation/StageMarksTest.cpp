/*
 * Checks that stage-end marks reach a listener only between installing it and clearing it, in call
 * order, with the context pointer passed back to the callback.
 */
#include "foundation/StageMarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

void Note(void* context, const char* stage)
{
    static_cast<std::vector<std::string>*>(context)->push_back(stage);
}

TEST(StageMarks, OnlyAnInstalledListenerHearsTheMarksInOrder)
{
    std::vector<std::string> heard;
    kit::MarkStageEnd("before");
    kit::ListenToStages(&Note, &heard);
    kit::MarkStageEnd("open");
    kit::MarkStageEnd("objects");
    kit::ListenToStages(nullptr, nullptr);
    kit::MarkStageEnd("after");
    EXPECT_EQ(heard, (std::vector<std::string>{"open", "objects"}));
}

} // namespace
