// Occlusion queries: a few world points, each drawn as one vertex of the
// shared query buffer inside its own query, counted once per presented frame.
#include <cstring>

#include "implementation/kernel/log.h"
#include "render/rendertarget.h"
#include "render/win32/dx9/win32dx9render.h"

uint8_t cWin32DX9Render::addVertexToQuery(const Vector3* position, IRenderTarget* target)
{
    const char* method = "cWin32DX9Render::addVertexToQuery";
    if (!KCHECK(MODULE_RENDER, method, position != NULL)) return NO_QUERY;
    uint8_t id = nQuery;
    for (uint8_t i = 0; i < nQuery; ++i) {
        if (!queryInUse[i]) {
            id = i;
            break;
        }
    }
    if (id == nQuery) {
        // The slot table has MAX_QUERY entries: a further point is refused.
        if (!KCHECK(MODULE_RENDER, method, nQuery < MAX_QUERY)) return NO_QUERY;
        ++nQuery;
    }
    queryInUse[id] = 1;
    queryPixels[id] = 0;
    if (device) {
        HRESULT hr = device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &queries[id]);
        KASSERT(MODULE_RENDER, method, SUCCEEDED(hr));
    }
    queryPositions[id][0] = position->x;
    queryPositions[id][1] = position->y;
    queryPositions[id][2] = position->z;
    if (target) static_cast<cRenderTarget*>(target)->addQueryId(id);
    queryPositionsChanged = 1;
    return id;
}

void cWin32DX9Render::removeQueryVertex(uint8_t queryID, IRenderTarget* target)
{
    const char* method = "cWin32DX9Render::removeQueryVertex";
    if (!KCHECK(MODULE_RENDER, method, queryID < nQuery)) return;
    if (queries[queryID]) queries[queryID]->Release();
    queries[queryID] = nullptr;
    queryInUse[queryID] = 0;
    queryPixels[queryID] = 0;
    if (!target) return;
    auto* rt = static_cast<cRenderTarget*>(target);
    logCheck(rt->removeQueryId(queryID), MODULE_RENDER, method, "i < rt->nQueryID", __FILE__, __LINE__);
}

void cWin32DX9Render::refreshQueryVertex(uint8_t queryID, const Vector3* position)
{
    const char* method = "cWin32DX9Render::refreshQueryVertex";
    if (!KCHECK(MODULE_RENDER, method, queryID < nQuery)) return;
    if (!position) return;
    queryPositions[queryID][0] = position->x;
    queryPositions[queryID][1] = position->y;
    queryPositions[queryID][2] = position->z;
    queryPositionsChanged = 1;
}

bool cWin32DX9Render::vertexIsVisible(uint8_t queryID)
{
    if (!KCHECK(MODULE_RENDER, "cWin32DX9Render::vertexIsVisible", queryID < nQuery)) return false;
    return queryPixels[queryID] != 0;
}

void cWin32DX9Render::doRenderQuery()
{
    const char* method = "cWin32DX9Render::doRenderQuery";
    const uint8_t activeQueryID = activeQuery;
    if (!KCHECK(MODULE_RENDER, method, activeQueryID < nQuery)) return;
    IDirect3DQuery9* query = queries[activeQueryID];
    // A removed point keeps its id in no target; one that is still drawn has nothing to count into.
    if (!device || !query) return;
    query->Issue(D3DISSUE_BEGIN);
    device->DrawPrimitive(D3DPT_POINTLIST, activeQueryID, 1);
    query->Issue(D3DISSUE_END);
}

void cWin32DX9Render::updateQueryResults()
{
    // Waits for the driver: every point's count of this frame is in before the next one begins.
    for (uint8_t i = 0; i < nQuery; ++i) {
        if (!queries[i]) continue;
        while (queries[i]->GetData(&queryPixels[i], sizeof(queryPixels[i]), D3DGETDATA_FLUSH) == S_FALSE) {
        }
    }
}
