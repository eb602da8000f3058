#pragma once
#include <vector>

// Where and how urgently the calling thread runs.
namespace platform {

// Pins the calling thread to one processor and puts its earlier processors
// back when asked (or when the pin goes out of scope).
class cThreadPin {
public:
    cThreadPin() = default;
    ~cThreadPin() { restore(); }
    cThreadPin(const cThreadPin&) = delete;
    cThreadPin& operator=(const cThreadPin&) = delete;

    // Pins to the lowest-numbered processor the thread may run on. False, with
    // the refusal's errno in error(), when the mask cannot be read, is empty
    // or cannot be set: the thread then runs on where it did.
    bool pinToLowestProcessor();
    void restore();
    int processor() const { return pinnedTo; }
    int error() const { return failure; }

private:
    std::vector<unsigned char> earlier; // the cpu_set_t the pin replaced
    int pinnedTo = -1;
    int failure = 0;
};

// Names the calling thread as the system's tools show it (at most 15
// characters are kept).
void nameThread(const char* name);

enum class tThreadPriority {
    HIGHEST,      // above the normal threads: a decoder that keeps a buffer ahead
    TIME_CRITICAL // the most the system gives: a mixer's regular work
};

// Raises the calling thread's priority. 0 when raised, else the errno of the
// refusal (EPERM or EACCES without the right to raise it); the thread then
// runs on at the priority it had.
int raiseThreadPriority(tThreadPriority priority);

} // namespace platform
