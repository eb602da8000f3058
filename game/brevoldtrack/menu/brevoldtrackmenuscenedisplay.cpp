// The menu scene's picture: the menu level draws into the scene targets, and
// the colour display puts them through glow and colour correction into the
// view's target, under the menu's letters and overlay objects. The menu's
// environment file names the colour correction and the reflection cube map.
#include <cstdio>

#include "base/config/configreader.h"
#include "base/resource/materialmanager.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/base/itexture.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"

void cBrevoldTrack::initMenuColorDisplay(const char* environmentName)
{
    char file[160];
    cConfigReader* reader = nullptr;
    if (environmentName && *environmentName &&
        std::snprintf(file, sizeof(file), "ini\\environment\\%s.ini", environmentName) < int(sizeof(file)))
        if ((reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER))) reader->load(file, false);
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    // A reflection cube map only when the file names one: the cars' paints then reflect it.
    if (reader && materials) {
        char* cubeMap = reader->getString("reflection_cubemap_texture_filename", "");
        char name[160];
        if (cubeMap && *cubeMap && std::snprintf(name, sizeof(name), "/%s", cubeMap) < int(sizeof(name)))
            materials->setReflectionTextureName(name);
        delete[] cubeMap;
    }
    // With real reflections the paints read the live cube through the scene target's input.
    if (cubeRenderTarget) {
        if (materials) materials->setReflectionTexture(kernelService<ITexture>(ClassIDs::RENDER_TARGET_INPUT_TEXTURE));
        if (multiRenderTarget) multiRenderTarget->setInputTexture(cubeRenderTarget->getColorTexture());
    }
    ITexture* colorCorrection = loadColorCorrectionTexture(reader, "3d.ktf");
    releaseKernelObject(reader);
    buildColorDisplay(colorCorrection, render ? render->getDisplayOverlay() : nullptr, "cBrevoldTrack::initMenu",
                      false);
}

void cBrevoldTrack::killMenuColorDisplay()
{
    // The display's ledger takes back the quad and its links, and the
    // anti-aliasing pass goes with it.
    killAntiAliasingDisplay();
    killColorDisplay();
}
