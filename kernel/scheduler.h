#pragma once
#include <atomic>
#include <cstdint>

#include "implementation/kernel/base.h"

class IDependencySolver;

// The main loop and its timed tasks: plain callbacks or calls of a script
// function by name, one-shot or periodic, delays in milliseconds.
class cScheduler : public cBase {
public:
    // A plain callback gets the task's remaining time when it fired and its user value.
    using tCallback = void (*)(uint32_t remaining, void* userValue);
    // How a script task reaches the script system: (component, function, text) -> result.
    using tScriptCaller = int32_t (*)(cBase* component, const char* function, const char* text);

    struct tTask;
    // Handles never alias: each names one task for the scheduler's whole life,
    // so a stale handle can never remove a newer task.
    using tTaskHandle = struct tTaskHandleTag*;

    struct tTask {
        int32_t kind; // 0 plain callback, 1 script call
        union {
            tCallback callback;
            cBase* component;
        } target;
        void* userValue; // kind 0: the callback's value; kind 1: the text argument
        const char* function;
        uint32_t remaining;
        int32_t period; // -1 one-shot
        tTask* next;
        uint64_t serial;
    };

    cScheduler();
    ~cScheduler() override;
    void print() override {}

    virtual tTaskHandle addScriptTask(uint32_t delayMs, cBase* scriptComponent, const char* function, const char* text,
                                 bool periodic);
    virtual tTaskHandle addTask(uint32_t delayMs, tCallback callback, void* userValue, bool periodic);
    virtual void removeTask(tTaskHandle task);
    virtual void setWaiter(IDependencySolver* waiter);
    virtual void run();
    virtual void reservedA() {}
    virtual void reservedB() {}
    virtual void stop();
    virtual void tick(std::atomic<uint8_t>* running);

    IDependencySolver* getWaiter() const { return waiter; }
    bool isRunning() const { return running.load() != 0; }
    uint32_t getTaskCount() const;

    // Installed by the script subsystem; without it script tasks do nothing.
    static void setScriptCaller(tScriptCaller caller);
    // Safe from a signal handler: the loop stops after the pass in progress.
    static void requestStop();
    // Installed by the window layer: dispatches the pending window messages.
    static void setMessagePump(void (*pump)());
    // Installed by the window layer: sleeps until a window message arrives or
    // the time runs out. The main loop calls it after every pass that showed
    // no frame (a present paces the others), so an idle loop does not spin.
    static void setIdleWait(void (*wait)(uint32_t ms));

private:
    tTaskHandle append(tTask* task);
    bool unlink(tTask* task);

    IDependencySolver* waiter = nullptr;
    tTask* head = nullptr;
    uint32_t lastNearest = 0; // the time to the next timed task after the last pass
    std::atomic<uint8_t> running{0};
    uint64_t nextSerial = 1;
    // The task being fired and the one to examine after it, so that a callback
    // may remove either (or add tasks) without the walk touching freed records.
    tTask* firing = nullptr;
    bool firingRemoved = false;
    tTask* followingFiring = nullptr;
};

cBase* createScheduler();
