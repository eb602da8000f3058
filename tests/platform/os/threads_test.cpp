#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/os/threads.h"
#include "support/threadrights.h"

namespace {

using platform::tThreadPriority;
using testsupport::thisThread;
using testsupport::tThreadSchedule;

struct tRaise {
    int result = -1;
    tThreadSchedule before, after;
};

tRaise raiseOnAThread(tThreadPriority priority)
{
    tRaise r;
    std::thread([&] {
        r.before = thisThread();
        r.result = platform::raiseThreadPriority(priority);
        r.after = thisThread();
    }).join();
    return r;
}

// Where the system allows it the thread runs above the normal ones: the
// time-critical one round-robin (or at nice -10 where only nice may be
// lowered), the highest at nice -5. The thread that called is the only one
// raised.
TEST(ThreadPriority, RaisesTheCallingThreadWhereAllowed)
{
    for (tThreadPriority priority : {tThreadPriority::HIGHEST, tThreadPriority::TIME_CRITICAL}) {
        const bool critical = priority == tThreadPriority::TIME_CRITICAL;
        SCOPED_TRACE(critical ? "time-critical" : "highest");
        tRaise r = raiseOnAThread(priority);
        EXPECT_FALSE(r.before.raised());
        if (r.result != 0) {
            EXPECT_TRUE(r.result == EPERM || r.result == EACCES) << r.result;
            EXPECT_FALSE(r.after.raised());
            continue;
        }
        if (critical) {
            EXPECT_TRUE(r.after.policy == 2 || r.after.nice == -10) << r.after.policy << " " << r.after.nice;
        } else {
            EXPECT_EQ(r.after.nice, -5);
        }
        EXPECT_FALSE(thisThread().raised());
    }
}

// Without the right to raise it the thread is told why (EPERM or EACCES) and runs on as it was.
TEST(ThreadPriority, ARefusalLeavesTheThreadAsItWas)
{
    for (tThreadPriority priority : {tThreadPriority::HIGHEST, tThreadPriority::TIME_CRITICAL}) {
        tRaise r;
        testsupport::runWithoutPriorityRights([&] { r = raiseOnAThread(priority); });
        EXPECT_TRUE(r.result == EPERM || r.result == EACCES) << r.result;
        EXPECT_EQ(r.after.policy, r.before.policy);
        EXPECT_EQ(r.after.nice, r.before.nice);
    }
}

} // namespace
