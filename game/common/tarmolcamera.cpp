/*
 * Centres an orthographic camera on a pixel-sized field, and holds the memory of a fixed-size
 * pixel texture.
 */
#include "game/common/tarmolcamera.h"

#include <cstdlib>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {
// How far the eye stands back for each unit of zoom.
constexpr float EYE_DISTANCE = 10.0f;
} // namespace

cTarmolCamera::cTarmolCamera(uint16_t w, uint16_t h)
    : cOrthographicCamera(w, h, {false, 0.0f, EYE_DISTANCE}, MODULE_GAME, "cTarmolCamera")
{
    // A size of 1280 by 800 puts the eye at (640, 400).
    setEye(Vector3(float(width) / 2.0f, float(height) / 2.0f, 0.0f));
}

void cTarmolCamera::setSize(uint16_t w, uint16_t h)
{
    width = w;
    height = h;
    setEye(Vector3(float(width) / 2.0f, float(height) / 2.0f, 0.0f));
    setVisibleArea(float(width), float(height));
}

cTarmolPixelTexture::cTarmolPixelTexture()
{
    // Zeroed, 2048 * 1024 * 4 = 8388608 bytes. If this fails, the texture lives on with null data
    // and a reported size of 0.
    pixels = static_cast<uint8_t*>(std::calloc(DATA_SIZE, 1));
    if (!pixels) KLOG_ERR(MODULE_GAME, "cTarmolPixelTexture::cTarmolPixelTexture", "out of memory");
}

cTarmolPixelTexture::~cTarmolPixelTexture()
{
    std::free(pixels);
}
