/*
 * Converts one kmf model to a kbf file: the kmf loader reads the source, the kbf loader writes it,
 * and on request the result is loaded again as a check. Each failure is logged and ends in exit
 * code 1.
 */
#include "application/kmf2kbf/kmf2kbf.h"

#include <cstdio>
#include <cstring>

#include "base/level/kbfloader.h"
#include "base/level/kmfloader.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {
constexpr uint32_t TOOL_FORMAT_FLAGS = 130;
}

// For "kmf2kbf a.kmf b.kbf -verify" and "b.kbf" this returns "-verify". The one character after
// the destination is skipped as the separator; nothing after it gives an empty string.
std::string cKmf2kbf::optionsAfter(const char* commandLine, const char* destination)
{
    if (!commandLine || !destination || !*destination) return std::string();
    const char* found = std::strstr(commandLine, destination);
    if (!found) return std::string();
    const char* end = found + std::strlen(destination);
    if (!*end) return std::string();
    return std::string(end + 1);
}

void cKmf2kbf::init(const char* commandLine, cPerspective*, IView*)
{
    if (globalLog) globalLog->setFormatFlags(TOOL_FORMAT_FLAGS);

    char program[1024] = "", source[1024] = "", destination[1024] = "";
    // The widths leave room for the terminator in each buffer. Further words are not read here.
    if (!commandLine || std::sscanf(commandLine, "%1023s %1023s %1023s", program, source, destination) != 3) {
        KLOG_ERR(MODULE_BUILD_TOOL, "cKmf2kbf::init", "Usage: <program> <source kmf> <destination kbf> [-verify]");
        endProcess(1);
        return;
    }
    KLOG_MSG(MODULE_BUILD_TOOL, "cKmf2kbf::init", "SRC: %s", source);
    KLOG_MSG(MODULE_BUILD_TOOL, "cKmf2kbf::init", "DST: %s", destination);

    auto* kmfLoader = kernelService<cKmfLoader>(ClassID::KMF_LOADER);
    auto* kbfLoader = kernelService<cKbfLoader>(ClassID::KBF_LOADER);
    cKmfLoader::tObject* object = kmfLoader ? kmfLoader->load(source) : nullptr;
    if (!object) {
        KLOG_ERR(MODULE_BUILD_TOOL, "cKmf2kbf::init", "Failed to load object!");
        endProcess(1);
        return;
    }

    const std::string options = optionsAfter(commandLine, destination);
    bool ok = kbfLoader && kbfLoader->saveLoadedKmf(object, destination, options.c_str());
    // The loaded object belongs to this function: its contents are destroyed first, then the
    // object itself.
    destroyKmfObject(object);
    delete object;
    if (!ok) KLOG_ERR(MODULE_BUILD_TOOL, "cKmf2kbf::init", "Failed to write %s", destination);

    // The check proves only that the file loads again; it does not compare the contents with the
    // source.
    if (ok && options.find("-verify") != std::string::npos) {
        cKmfLoader::tObject* dstKmf = kbfLoader->load(destination);
        KASSERT(MODULE_BUILD_TOOL, "cKmf2kbf::init", dstKmf != NULL);
        ok = dstKmf != nullptr;
        if (dstKmf) {
            destroyKmfObject(dstKmf);
            delete dstKmf;
        }
    }
    endProcess(ok ? 0 : 1);
}
