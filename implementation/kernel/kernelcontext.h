#pragma once
#include <cstdint>
#include <vector>

#include "implementation/kernel/base.h"

// A factory makes one new object, or returns null when it cannot.
using tFactory = cBase* (*)();

// The one service registry: the slot 109 below a service's class ID holds that
// service (110..168); the slot 60 above a class ID holds its factory (0..168).
struct tKernelContext {
    static constexpr int32_t NUM_SLOTS = 229;
    static constexpr int32_t SERVICE_OFFSET = 109;
    static constexpr int32_t FACTORY_OFFSET = 60;
    uintptr_t slot[NUM_SLOTS];
};

// Null outside initKernel..shutdownKernel.
extern tKernelContext* kernelContext;

void clearKernelContext(tKernelContext* context);
tKernelContext* createKernelContext();   // allocated and zeroed; becomes kernelContext
void destroyKernelContext();

// Slot access. Ids outside 0..168 (factories) or 110..168 (services) read null
// and write nothing.
cBase* getKernelService(int32_t id);
void setKernelService(int32_t id, cBase* service);
tFactory getKernelFactory(int32_t id);
void setKernelFactory(int32_t id, tFactory factory);
inline cBase* getKernelService(ClassID id) { return getKernelService(toInt(id)); }
inline void setKernelService(ClassID id, cBase* service) { setKernelService(toInt(id), service); }
inline tFactory getKernelFactory(ClassID id) { return getKernelFactory(toInt(id)); }
inline void setKernelFactory(ClassID id, tFactory factory) { setKernelFactory(toInt(id), factory); }

// For an id above 109 the service; for 109 and below a new object from the
// factory, or null.
cBase* getKernelObject(int32_t id);
inline cBase* getKernelObject(ClassID id) { return getKernelObject(toInt(id)); }

// The typed forms most callers use.
template <typename T>
T* kernelService(ClassID id)
{
    return static_cast<T*>(getKernelService(id));
}
template <typename T>
T* createKernelObject(ClassID id)
{
    return static_cast<T*>(getKernelObject(id));
}

// Deletes the object unless its class ID lies in 109..169 (services are never
// deleted this way, so code may release whatever it obtained).
void releaseKernelObject(cBase* object);

// Clears the factory slot; for an id above 109 also deletes the service.
void unregisterKernelClass(int32_t id);
inline void unregisterKernelClass(ClassID id) { unregisterKernelClass(toInt(id)); }

// One row of a subsystem's registration table.
enum class tRegistration : uint8_t {
    FACTORY, // store the factory only
    SERVICE  // store the factory and create the service with it at once
};
// What shutdown does with a row. Teardown walks a subsystem's rows from the
// last to the first, so a row is cleared only after every row registered
// after it; a row that breaks the rule says why on the row.
enum class tTeardown : uint8_t {
    UNREGISTER,          // FACTORY: clear the factory slot; SERVICE: delete the service (if any), clear both slots
    KEEP_AFTER_SHUTDOWN, // registered, never cleared
    TEARDOWN_ONLY        // not registered here (another subsystem or a game may), cleared at this row's place
};
struct tKernelClassRow {
    ClassID id;
    tRegistration kind;
    tFactory factory;
    tTeardown teardown = tTeardown::UNREGISTER;
};
void registerKernelClasses(const tKernelClassRow* rows, int32_t nRow);
template <int32_t N>
void registerKernelClasses(const tKernelClassRow (&rows)[N])
{
    registerKernelClasses(rows, N);
}

// A subsystem's whole table, for code that checks it.
struct tKernelClassTable {
    const tKernelClassRow* rows;
    int32_t nRow;
};

// One step of a teardown: FACTORY clears the factory slot, SERVICE deletes
// the service (if any) and clears both of its slots.
struct tKernelShutdownRow {
    ClassID id;
    tRegistration kind;
    bool operator==(const tKernelShutdownRow&) const = default;
};
void unregisterKernelClasses(const tKernelShutdownRow* rows, int32_t nRow);
template <int32_t N>
void unregisterKernelClasses(const tKernelShutdownRow (&rows)[N])
{
    unregisterKernelClasses(rows, N);
}

// The teardown a registration table implies, in the order it runs.
std::vector<tKernelShutdownRow> kernelTeardownOrder(const tKernelClassRow* rows, int32_t nRow);
template <int32_t N>
std::vector<tKernelShutdownRow> kernelTeardownOrder(const tKernelClassRow (&rows)[N])
{
    return kernelTeardownOrder(rows, N);
}
// Runs that teardown: what a subsystem's shutdown calls with its own rows.
void unregisterKernelClasses(const tKernelClassRow* rows, int32_t nRow);
template <int32_t N>
void unregisterKernelClasses(const tKernelClassRow (&rows)[N])
{
    unregisterKernelClasses(rows, N);
}

// The user folder with its trailing separator, or "" when it could not be made.
const char* getUserFolder();
void setUserFolder(const char* path);
