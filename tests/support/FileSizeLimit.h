#pragma once
// Makes writes fail for want of room, deterministically and without privileges: while it lives,
// this process may not make a file larger than the given size (RLIMIT_FSIZE), so a write past
// it fails with EFBIG as one to a full disk fails with ENOSPC (SIGXFSZ, which would end the
// process, is ignored meanwhile). Programs started while it lives inherit both. Files written
// before (the input under test) are read as usual.

#include <csignal>
#include <sys/resource.h>

namespace kit_test
{

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldAction_);
        getrlimit(RLIMIT_FSIZE, &oldLimit_);
        struct rlimit lowered = oldLimit_;
        lowered.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &oldLimit_);
        sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit took effect (a test that relies on it checks this).
    bool IsSet() const { return set_; }

private:
    struct sigaction oldAction_ = {};
    struct rlimit oldLimit_ = {};
    bool set_ = false;
};

} // namespace kit_test
