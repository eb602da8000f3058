/*
 * Maps class ids to factories and services through one slot array, and fills and empties it from
 * registration tables. createKernelContext has to run first: without a context, slot reads give
 * null and writes do nothing. Registration walks a table forwards and creates its services on the
 * way, while teardown walks it backwards. All functions work on the one global context and take no
 * lock.
 */
#include "implementation/kernel/kernelcontext.h"

#include <cstdio>
#include <cstring>

tKernelContext* kernelContext = nullptr;

namespace {

char userFolder[1024] = "";

bool factoryIdValid(int32_t id)
{
    return id >= 0 && id < toInt(ClassID::SINGLETON_MAX);
}

bool serviceIdValid(int32_t id)
{
    // Both bounds are exclusive. Services 110 to 168 use slots 1 to 59 and factories 0 to 168 use
    // slots 60 to 228, so the two never overlap.
    return id > toInt(ClassID::DYNAMIC_MAX) && id < toInt(ClassID::SINGLETON_MAX);
}

} // namespace

void clearKernelContext(tKernelContext* context)
{
    if (context) std::memset(context->slot, 0, sizeof(context->slot));
}

tKernelContext* createKernelContext()
{
    kernelContext = new tKernelContext;
    clearKernelContext(kernelContext);
    return kernelContext;
}

void destroyKernelContext()
{
    // This frees the slots only. Services still stored there are not deleted, so they must be
    // unregistered beforehand.
    delete kernelContext;
    kernelContext = nullptr;
}

cBase* getKernelService(int32_t id)
{
    if (!kernelContext || !serviceIdValid(id)) return nullptr;
    return reinterpret_cast<cBase*>(kernelContext->slot[id - tKernelContext::SERVICE_OFFSET]);
}

void setKernelService(int32_t id, cBase* service)
{
    if (!kernelContext || !serviceIdValid(id)) return;
    // A service already in the slot is overwritten, not deleted.
    kernelContext->slot[id - tKernelContext::SERVICE_OFFSET] = reinterpret_cast<uintptr_t>(service);
}

tFactory getKernelFactory(int32_t id)
{
    if (!kernelContext || !factoryIdValid(id)) return nullptr;
    return reinterpret_cast<tFactory>(kernelContext->slot[id + tKernelContext::FACTORY_OFFSET]);
}

void setKernelFactory(int32_t id, tFactory factory)
{
    if (!kernelContext || !factoryIdValid(id)) return;
    kernelContext->slot[id + tKernelContext::FACTORY_OFFSET] = reinterpret_cast<uintptr_t>(factory);
}

cBase* getKernelObject(int32_t id)
{
    if (id > toInt(ClassID::DYNAMIC_MAX)) return getKernelService(id);
    if (id == toInt(ClassID::DYNAMIC_MAX)) return nullptr;
    tFactory factory = getKernelFactory(id);
    return factory ? factory() : nullptr;
}

void releaseKernelObject(cBase* object)
{
    if (!object) return;
    // The object's own classId decides, not what the slots hold.
    int32_t id = toInt(object->classId);
    if (id >= toInt(ClassID::DYNAMIC_MAX) && id <= toInt(ClassID::SINGLETON_MAX)) return;
    delete object;
}

void unregisterKernelClass(int32_t id)
{
    if (!factoryIdValid(id)) return;
    setKernelFactory(id, nullptr);
    if (id > toInt(ClassID::DYNAMIC_MAX)) {
        cBase* service = getKernelService(id);
        // The slot is emptied before the delete, so a destructor that looks this service up finds
        // null instead of an object being destroyed.
        setKernelService(id, nullptr);
        delete service;
    }
}

void registerKernelClasses(const tKernelClassRow* rows, int32_t nRow)
{
    // Table order matters: a service's factory runs at its row and can find only the services
    // stored before it.
    for (int32_t i = 0; i < nRow; ++i) {
        const tKernelClassRow& row = rows[i];
        if (row.teardown == tTeardown::TEARDOWN_ONLY) continue;
        setKernelFactory(row.id, row.factory);
        // A service is stored as made, null included: a missing service reads as null.
        if (row.kind == tRegistration::SERVICE) setKernelService(row.id, row.factory ? row.factory() : nullptr);
    }
}

void unregisterKernelClasses(const tKernelShutdownRow* rows, int32_t nRow)
{
    for (int32_t i = 0; i < nRow; ++i) {
        if (rows[i].kind == tRegistration::SERVICE)
            unregisterKernelClass(rows[i].id);
        else
            setKernelFactory(rows[i].id, nullptr);
    }
}

std::vector<tKernelShutdownRow> kernelTeardownOrder(const tKernelClassRow* rows, int32_t nRow)
{
    std::vector<tKernelShutdownRow> order;
    // Rows A, B, C come out as C, B, A. The test precedes the decrement, so the index runs from
    // nRow - 1 to 0 and an empty table yields nothing.
    for (int32_t i = nRow; i-- > 0;)
        if (rows[i].teardown != tTeardown::KEEP_AFTER_SHUTDOWN) order.push_back({rows[i].id, rows[i].kind});
    return order;
}

void unregisterKernelClasses(const tKernelClassRow* rows, int32_t nRow)
{
    const std::vector<tKernelShutdownRow> order = kernelTeardownOrder(rows, nRow);
    unregisterKernelClasses(order.data(), int32_t(order.size()));
}

const char* getUserFolder()
{
    return userFolder;
}

void setUserFolder(const char* path)
{
    // A path over 1023 characters is cut to fit, and null stores an empty text.
    std::snprintf(userFolder, sizeof(userFolder), "%s", path ? path : "");
}
