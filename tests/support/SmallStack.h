#pragma once
// Runs work on a thread with a small stack and waits for it: a walk over deeply nested input
// that recurses once per level overflows there at a depth a test can build quickly.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <pthread.h>

inline void RunOnSmallStack(std::function<void()> work, size_t stackBytes = 256 * 1024)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void*
    {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
