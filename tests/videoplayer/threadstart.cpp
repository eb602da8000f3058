#include "threadstart.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<bool> failNext{false};

}  // namespace

void failNextThreadStart()
{
    failNext.store(true);
}

// Stands in for the C library's thread start in front of the library under
// test, so a failed start can be provoked without exhausting the system.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept
{
    if (failNext.exchange(false)) {
        return EAGAIN;
    }
    using tThreadStart = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static tThreadStart next = reinterpret_cast<tThreadStart>(dlsym(RTLD_NEXT, "pthread_create"));
    return next(thread, attributes, routine, argument);
}
