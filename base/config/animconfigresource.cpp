/*
 * Reads numbered animation keys from an ini file and registers each range, converted from frames
 * to seconds, with the skin-animation component. setFilename and setBase have to come before load,
 * which opens a temporary config reader and walks the animation numbers. keepName sits between the
 * reader's short-lived strings and the component, which goes on using the names.
 */
#include "base/config/animconfigresource.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "base/scene/skinanim.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

const char* const DEFAULT_NAMES[cAnimConfigResource::NUM_DEFAULT_NAMES] = {"idle", "move-forward", "move-backward",
                                                                           "turn-left", "turn-right"};

} // namespace

cAnimConfigResource::~cAnimConfigResource()
{
    for (uint32_t i = 0; i < names.count; ++i) delete[] names[i];
    delete[] fileName;
}

void cAnimConfigResource::setFilename(const char* name)
{
    // The old name is freed first, so the argument must not be the pointer that getFilename
    // returned.
    delete[] fileName;
    fileName = duplicateString(name);
}

void cAnimConfigResource::addBaseNamed(const char*, cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cAnimConfigResource::addBaseNamed");
}

const char* cAnimConfigResource::keepName(const char* name)
{
    for (uint32_t i = 0; i < names.count; ++i)
        if (std::strcmp(names[i], name) == 0) return names[i];
    char* copy = duplicateString(name);
    // A copy the list did not take would have no owner, so it is freed and load skips that
    // animation.
    if (!names.append(copy)) {
        delete[] copy;
        return nullptr;
    }
    return copy;
}

void cAnimConfigResource::load()
{
    static const char* method = "cAnimConfigResource::load";
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    // A failed read does not stop the method: a reader without content answers each lookup with
    // the given default.
    configReader->load(fileName, false);
    cConfigReader* r = configReader;
    auto* component = dynamic_cast<cSkinAnimComponent*>(base);
    if (!component)
        KLOG_ERR(MODULE_BASE, method, "No skin animation to configure from <%s>", fileName ? fileName : "(null)");

    const int32_t nAnim = r->getInt("nanim", 5);
    const float fps = r->getFloat("fps", 30.0f);
    // A frame rate of 0 would put every range at infinity.
    const float secondsPerFrame = fps != 0.0f ? 1.0f / fps : 0.0f;
    if (fps == 0.0f) KLOG_WRN(MODULE_BASE, method, "fps of 0 in <%s>", fileName ? fileName : "");

    char key[32];
    char fallback[32];
    // A missing component skips the loop, so the reader is still released below.
    for (int32_t i = 0; component && i < nAnim && i < int32_t(cSkinAnimComponent::MAX_ANIMATIONS); ++i) {
        // Beyond the five named ones an animation is called by its index.
        if (i < int32_t(NUM_DEFAULT_NAMES))
            std::snprintf(fallback, sizeof(fallback), "%s", DEFAULT_NAMES[i]);
        else
            std::snprintf(fallback, sizeof(fallback), "anim_%d", int(i));
        std::snprintf(key, sizeof(key), "anim_%d_name", int(i));
        char* name = r->getString(key, fallback);
        std::snprintf(key, sizeof(key), "anim_%d_start", int(i));
        const int32_t start = r->getInt(key, i);
        std::snprintf(key, sizeof(key), "anim_%d_end", int(i));
        const int32_t end = r->getInt(key, i + 1);
        const char* kept = keepName(name);
        delete[] name;
        if (!kept) continue;
        // With no keys in the file, animation 1 runs from frame 1 to 2, at 30 fps from about 0.033
        // to 0.067 seconds, under the name move-forward.
        component->addAnimation(kept, float(start) * secondsPerFrame, float(end) * secondsPerFrame);
    }
    releaseKernelObject(configReader);
}

IConfigResource* makeAnimConfigResource()
{
    return new cAnimConfigResource();
}
