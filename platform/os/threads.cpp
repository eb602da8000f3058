#include "platform/os/threads.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// A time-critical thread runs round-robin just above the normal threads: it
// is meant for short regular work, and a low real-time priority leaves every
// other real-time thread (the audio server's) above it. Where real-time
// scheduling is refused, and for the highest priority, the thread's nice
// value is lowered instead.
constexpr int TIME_CRITICAL_RR_PRIORITY = 1;
constexpr int TIME_CRITICAL_NICE = -10;
constexpr int HIGHEST_NICE = -5;

int lowerNice(int nice)
{
    const pid_t thread = pid_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno != 0) return errno;
    if (current <= nice) return 0;
    return setpriority(PRIO_PROCESS, id_t(thread), nice) == 0 ? 0 : errno;
}

} // namespace

bool cThreadPin::pinToLowestProcessor()
{
    restore();
    cpu_set_t mask;
    CPU_ZERO(&mask);
    int result = pthread_getaffinity_np(pthread_self(), sizeof(mask), &mask);
    if (result != 0) {
        failure = result;
        return false;
    }
    int lowest = -1;
    for (int n = 0; n < CPU_SETSIZE && lowest < 0; ++n)
        if (CPU_ISSET(n, &mask)) lowest = n;
    if (lowest < 0) {
        failure = EINVAL;
        return false;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(lowest, &one);
    result = pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
    if (result != 0) {
        failure = result;
        return false;
    }
    earlier.assign(reinterpret_cast<const unsigned char*>(&mask),
                   reinterpret_cast<const unsigned char*>(&mask) + sizeof(mask));
    pinnedTo = lowest;
    failure = 0;
    return true;
}

void cThreadPin::restore()
{
    if (pinnedTo < 0) return;
    cpu_set_t mask;
    std::memcpy(&mask, earlier.data(), sizeof(mask));
    pthread_setaffinity_np(pthread_self(), sizeof(mask), &mask);
    earlier.clear();
    pinnedTo = -1;
}

void nameThread(const char* name)
{
    char kept[16] = {};
    std::strncpy(kept, name ? name : "", sizeof(kept) - 1);
    pthread_setname_np(pthread_self(), kept);
}

int raiseThreadPriority(tThreadPriority priority)
{
    if (priority == tThreadPriority::TIME_CRITICAL) {
        sched_param param{};
        param.sched_priority = TIME_CRITICAL_RR_PRIORITY;
        if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return 0;
        return lowerNice(TIME_CRITICAL_NICE);
    }
    return lowerNice(HIGHEST_NICE);
}

} // namespace platform
