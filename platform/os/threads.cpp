#include "platform/os/threads.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace platform {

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

std::vector<int> threadProcessors()
{
    std::vector<int> processors;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (pthread_getaffinity_np(pthread_self(), sizeof(mask), &mask) != 0) return processors;
    for (int n = 0; n < CPU_SETSIZE; ++n)
        if (CPU_ISSET(n, &mask)) processors.push_back(n);
    return processors;
}

} // namespace platform
