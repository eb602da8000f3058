#pragma once
// Threads as an ordinary user's program has them: without the right to raise
// a thread's priority, and what the system shows of each thread's schedule.
#include <SDL2/SDL_thread.h>
#include <dirent.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Runs work on a thread of its own that may not raise priorities: it drops
// the capability to (which the threads it starts inherit), and the process's
// real-time and nice limits are 0 meanwhile.
inline void runWithoutPriorityRights(const std::function<void()>& work)
{
    rlimit rtprio{}, nice{};
    getrlimit(RLIMIT_RTPRIO, &rtprio);
    getrlimit(RLIMIT_NICE, &nice);
    const rlimit none{0, rtprio.rlim_max}, noNice{0, nice.rlim_max};
    setrlimit(RLIMIT_RTPRIO, &none);
    setrlimit(RLIMIT_NICE, &noNice);
    std::thread worker([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (syscall(SYS_capget, &header, data) == 0) {
            data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
            data[CAP_SYS_NICE / 32].permitted &= ~(1u << (CAP_SYS_NICE % 32));
            data[CAP_SYS_NICE / 32].inheritable &= ~(1u << (CAP_SYS_NICE % 32));
            syscall(SYS_capset, &header, data);
        }
        work();
    });
    worker.join();
    setrlimit(RLIMIT_RTPRIO, &rtprio);
    setrlimit(RLIMIT_NICE, &nice);
}

// Runs `start` (which answers whether the work started) as the test runs when
// `rights` is set, else on a thread without the right to raise priorities.
inline bool startWithPriorityRights(bool rights, const std::function<bool()>& start)
{
    if (rights) return start();
    bool started = false;
    runWithoutPriorityRights([&] {
        started = start();
        // The start called into SDL, which keeps per-thread state that only
        // its own threads free when they end.
        SDL_TLSCleanup();
    });
    return started;
}

// The processors the calling thread may run on, lowest first.
inline std::vector<int> threadProcessors()
{
    std::vector<int> processors;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (pthread_getaffinity_np(pthread_self(), sizeof(mask), &mask) != 0) return processors;
    for (int n = 0; n < CPU_SETSIZE; ++n)
        if (CPU_ISSET(n, &mask)) processors.push_back(n);
    return processors;
}

struct tThreadSchedule {
    int tid = 0;
    std::string name;
    int policy = 0; // SCHED_OTHER 0, SCHED_FIFO 1, SCHED_RR 2
    int nice = 0;
    bool raised() const { return policy == 1 || policy == 2 || nice < 0; }
};

// Every thread of this process, as /proc shows it.
inline std::vector<tThreadSchedule> processThreads()
{
    std::vector<tThreadSchedule> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t name = text.rfind(')');
        if (name == std::string::npos) continue;
        // Fields from the third (the state) on; nice is the 19th, the policy the 41st.
        std::istringstream fields(text.substr(name + 2));
        std::vector<std::string> values;
        for (std::string v; fields >> v;) values.push_back(v);
        if (values.size() < 39) continue;
        tThreadSchedule t;
        t.tid = std::atoi(entry->d_name);
        t.name = text.substr(text.find('(') + 1, name - text.find('(') - 1);
        t.nice = std::atoi(values[19 - 3].c_str());
        t.policy = std::atoi(values[41 - 3].c_str());
        threads.push_back(t);
    }
    closedir(tasks);
    return threads;
}

// The thread of that name, or one without a tid.
inline tThreadSchedule namedThread(const std::string& name)
{
    for (const tThreadSchedule& t : processThreads())
        if (t.name == name) return t;
    return {};
}

inline tThreadSchedule thisThread()
{
    const int tid = int(syscall(SYS_gettid));
    for (const tThreadSchedule& t : processThreads())
        if (t.tid == tid) return t;
    return {};
}

} // namespace testsupport
