/*
 * Runs timed tasks from a singly linked list, one pass per tick. A pass takes the elapsed time
 * from the kernel timer, counts each task down, fires those that are due, then hands the time to
 * the nearest task to the waiter and pumps messages. Callbacks may add or remove tasks during the
 * pass, so append, removeTask and tick share firing, firingRemoved and followingFiring to keep the
 * walk on live records. run repeats tick until stop clears running. The installed hooks and the
 * stop request are shared by all schedulers.
 */
#include "kernel/scheduler.h"

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencysolver.h"
#include "kernel/kerneltimer.h"
#include "platform/os/framepacer.h"

namespace {

cScheduler::tScriptCaller scriptCaller = nullptr;
void (*messagePump)() = nullptr;
void (*idleWait)(uint32_t ms) = nullptr;
// Set by requestStop and consumed at the end of tick, so the request needs no scheduler object.
std::atomic<bool> stopRequested{false};

constexpr uint32_t MAX_WAIT_MS = 1000;
// An idle pass waits at most about one frame at 60 Hz, so per-pass work
// (input, network, scripts) still runs while nothing is drawn.
constexpr uint32_t IDLE_WAIT_MS = 16;

} // namespace

cScheduler::cScheduler()
{
    classId = ClassID::SCHEDULER;
}

cScheduler::~cScheduler()
{
    while (head) {
        tTask* next = head->next;
        delete head;
        head = next;
    }
}

void cScheduler::setScriptCaller(tScriptCaller caller)
{
    scriptCaller = caller;
}

void cScheduler::requestStop()
{
    stopRequested.store(true);
}

void cScheduler::setMessagePump(void (*pump)())
{
    messagePump = pump;
}

void cScheduler::setIdleWait(void (*wait)(uint32_t ms))
{
    idleWait = wait;
}

// Adds at the tail, so tasks due in the same pass fire in the order they were added. Serials start
// at 1, which leaves the null handle free to mean no task.
cScheduler::tTaskHandle cScheduler::append(tTask* task)
{
    task->next = nullptr;
    task->serial = nextSerial++;
    tTask** link = &head;
    while (*link) link = &(*link)->next;
    *link = task;
    // A task added by a callback after the last task is still examined this pass.
    if (firing && !followingFiring && (firingRemoved || firing->next == task)) followingFiring = task;
    return reinterpret_cast<tTaskHandle>(uintptr_t(task->serial));
}

bool cScheduler::unlink(tTask* task)
{
    for (tTask** link = &head; *link; link = &(*link)->next) {
        if (*link == task) {
            *link = task->next;
            return true;
        }
    }
    return false;
}

// function and text are kept as pointers, not copied: they must stay valid until the task is
// removed or, for a one-shot, has fired.
cScheduler::tTaskHandle cScheduler::addScriptTask(uint32_t delayMs, cBase* scriptComponent, const char* function,
                                                  const char* text, bool periodic)
{
    tTask* task = new tTask{};
    task->kind = 1;
    task->target.component = scriptComponent;
    task->userValue = const_cast<char*>(text);
    task->function = function;
    task->remaining = delayMs;
    task->period = periodic ? int32_t(delayMs) : -1;
    return append(task);
}

cScheduler::tTaskHandle cScheduler::addTask(uint32_t delayMs, tCallback callback, void* userValue, bool periodic)
{
    tTask* task = new tTask{};
    task->kind = 0;
    task->target.callback = callback;
    task->userValue = userValue;
    task->function = nullptr;
    task->remaining = delayMs;
    task->period = periodic ? int32_t(delayMs) : -1;
    return append(task);
}

void cScheduler::removeTask(tTaskHandle handle)
{
    if (!handle) return;
    uint64_t serial = uint64_t(reinterpret_cast<uintptr_t>(handle));
    tTask* task = head;
    while (task && task->serial != serial) task = task->next;
    if (!task) {
        KLOG_ERR(MODULE_KERNEL, "cScheduler::removeTask", "Task not found in scheduler!");
        return;
    }
    // The walk would go on to this record after the callback returns, so it is moved one further
    // while task->next can still be read.
    if (task == followingFiring) followingFiring = task->next;
    // The firing task leaves the list at once too, so removing it a second time from its callback
    // logs the error instead of finding it.
    unlink(task);
    if (task == firing) {
        // Freed by the pass once its callback has returned.
        firingRemoved = true;
        return;
    }
    delete task;
}

void cScheduler::setWaiter(IDependencySolver* newWaiter)
{
    waiter = newWaiter;
}

void cScheduler::run()
{
    running.store(1);
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->update();
    while (running.load()) {
        const uint64_t shown = platform::presentedFrames();
        tick(&running);
        // Read before and after the pass, the frame count tells whether anything was shown. With
        // the nearest task 5 ms away the wait is 5 ms; with none it is 16.
        if (running.load() && idleWait && platform::presentedFrames() == shown)
            idleWait(lastNearest < IDLE_WAIT_MS ? lastNearest : IDLE_WAIT_MS);
    }
}

void cScheduler::stop()
{
    running.store(0);
}

uint32_t cScheduler::getTaskCount() const
{
    uint32_t n = 0;
    for (const tTask* task = head; task; task = task->next) ++n;
    return n;
}

// The argument is not used: a stop from a callback lets the rest of the pass finish, and run sees
// it afterwards.
void cScheduler::tick(std::atomic<uint8_t>*)
{
    uint32_t elapsed = 0;
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) {
        timer->update();
        elapsed = timer->getDeltaMs();
    }

    uint32_t nearest = MAX_WAIT_MS;
    tTask* task = head;
    while (task) {
        tTask* next = task->next;
        // A task fires at most once per pass, however late it is. With 10 ms remaining and 16
        // elapsed it fires and its callback receives 10.
        if (task->remaining > elapsed) {
            task->remaining -= elapsed;
        } else {
            firing = task;
            firingRemoved = false;
            followingFiring = next;
            if (task->kind == 0) {
                if (task->target.callback) task->target.callback(task->remaining, task->userValue);
            } else if (task->kind == 1) {
                if (scriptCaller)
                    scriptCaller(task->target.component, task->function, static_cast<const char*>(task->userValue));
            }
            // The next pointer saved before the call may be freed by now; followingFiring was kept
            // up to date by removeTask and append.
            next = followingFiring;
            firing = nullptr;
            followingFiring = nullptr;
            // removeTask has already unlinked it, so only the record is left to free.
            if (firingRemoved) {
                delete task;
                task = next;
                continue;
            }
            if (task->period < 0) {
                unlink(task);
                delete task;
                task = next;
                continue;
            }
            // The full period starts again and lateness is not carried over: a 100 ms task that
            // fires 6 ms late waits another 100, not 94.
            task->remaining = uint32_t(task->period);
            // Anything the callback appended after this task follows it now.
            next = task->next;
        }
        if (task->remaining < nearest) nearest = task->remaining;
        task = next;
    }

    // Starts from 1,000 ms and only takes in tasks that remain listed, so an empty list reports
    // 1,000.
    lastNearest = nearest;
    if (waiter) waiter->resolve(nearest, 0);
    if (messagePump) messagePump();
    // exchange clears the request as it reads it, so one request stops one run.
    if (stopRequested.exchange(false)) stop();
}

cBase* createScheduler()
{
    return new cScheduler();
}
