// The castle game's mouse pointer: one cursor for the menu and the levels,
// made at start-up and handed to the perspective, which draws it.
#include "base/resource/materialmanager.h"
#include "game/tarmol2/tarmol2.h"
#include "implementation/base/icursor.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/kernelcontext.h"
#include "window/perspective.h"

namespace {
constexpr const char* CURSOR_MATERIAL = "/Common/cursor/cursor";
constexpr float CURSOR_SCALE = 0.8f;
} // namespace

void cTarmol2::initCursor()
{
    if (cursor) return;
    cursor = createKernelObject<ICursor>(ClassID::CURSOR);
    if (!cursor) return;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    cursorMaterial = materials ? materials->getMaterial(CURSOR_MATERIAL, LOD_KEY_DEFAULT) : nullptr;
    cursor->setMaterial(cursorMaterial);
    cursor->setScale(CURSOR_SCALE);
    cursor->setCursorState(1);
    if (perspective) perspective->setCursor(cursor);
}

void cTarmol2::killCursor()
{
    if (perspective) perspective->setCursor(nullptr);
    if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); materials && cursorMaterial)
        materials->releaseMaterial(cursorMaterial);
    cursorMaterial = nullptr;
    releaseKernelObject(cursor);
    cursor = nullptr;
}
