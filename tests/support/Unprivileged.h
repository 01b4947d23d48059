#pragma once
// Runs as another user while it lives when the tests run as root, who may write anywhere, so
// that a folder without write permission refuses the test as it refuses a person.

#include <unistd.h>

namespace vorlix::test {

struct Unprivileged {
    bool switched = ::geteuid() == 0;
    Unprivileged()
    {
        if (switched && ::seteuid(65534) != 0)
            switched = false;
    }
    ~Unprivileged()
    {
        if (switched)
            (void)::seteuid(0);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
};

} // namespace vorlix::test
