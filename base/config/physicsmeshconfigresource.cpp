/*
 * Assigns masses and materials to physics components by mesh name, one line of text per mesh.
 * addBaseNamed collects the components, then load reads the scrambled cache or else the plain
 * file, and applyLine matches each line against the collected entries; components added later are
 * missed by that load. After reading a plain file, load also writes a comment-free cache. A
 * material that is not yet configured gets its values from its own file, and the entry holds on to
 * that resource.
 */
#include "base/config/physicsmeshconfigresource.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/config/configfile.h"
#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/scrambledcache.h"
#include "implementation/physics/iphysics.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/physics/iphysicsmaterial.h"

namespace {

// The word that starts at `at`, ending at a blank; false when it is too long.
bool wordAt(const std::string& line, size_t at, std::string& word)
{
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end - at > cPhysicsMeshConfigResource::MAX_NAME) return false;
    word = line.substr(at, end - at);
    return true;
}

} // namespace

cPhysicsMeshConfigResource::~cPhysicsMeshConfigResource()
{
    // Only the material resources are owned; the components are not released.
    for (tEntry& entry : entries) releaseKernelObject(entry.materialResource);
}

void cPhysicsMeshConfigResource::setFilename(const char* name) { fileName = name ? name : ""; }

void cPhysicsMeshConfigResource::setBase(cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cPhysicsMeshConfigResource::setBase");
}

void cPhysicsMeshConfigResource::addBaseNamed(const char* meshName, cBase* component)
{
    auto* physics = dynamic_cast<IPhysicsComponent*>(component);
    if (!KCHECK(MODULE_BASE, "cPhysicsMeshConfigResource::addBaseNamed", meshName != NULL && physics != NULL)) return;
    entries.push_back(tEntry{meshName, physics, nullptr});
}

std::string cPhysicsMeshConfigResource::removeComments(std::string text)
{
    // Block comments go first, so marks inside them are gone before the line marks are searched.
    // An unclosed block removes everything to the end of the text.
    for (size_t at; (at = text.find("/*")) != std::string::npos;) {
        const size_t end = text.find("*/", at + 2);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    for (const char* mark : {"//", "#"}) {
        for (size_t at; (at = text.find(mark)) != std::string::npos;) {
            const size_t end = text.find('\n', at);
            text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        }
    }
    return text;
}

std::string cPhysicsMeshConfigResource::cacheName(const std::string& name, const char* folder)
{
    // Everything up to the first separator gives way to the folder: ini/car.ini with folder
    // ini_bin gives ini_bin\car.dat. The last three characters are cut as the extension without a
    // test of what they are.
    const size_t separator = name.find_first_of("/\\");
    std::string part = separator == std::string::npos ? name : name.substr(separator + 1);
    part.resize(part.size() > 3 ? part.size() - 3 : 0);
    return std::string(folder) + "\\" + part + "dat";
}

void cPhysicsMeshConfigResource::applyLine(const std::string& raw)
{
    static const char* method = "cPhysicsMeshConfigResource::load";
    if (raw.size() > MAX_LINE) {
        KLOG_ERR(MODULE_BASE, method, "Line of %zu characters in <%s> skipped", raw.size(), fileName.c_str());
        return;
    }
    std::string line = raw;
    // Hood=material:steel mass:12.5 thus splits into the mesh Hood, the material steel and the
    // mass 12.5.
    if (const size_t equals = line.find('='); equals != std::string::npos) line[equals] = ' ';
    size_t start = line.find_first_not_of(" \t\r");
    std::string mesh;
    if (start == std::string::npos || !wordAt(line, start, mesh) || mesh.empty()) return;

    std::string material;
    bool hasMaterial = false;
    // The name must follow the colon directly; a blank there gives an empty word, which counts as
    // no material.
    if (const size_t at = line.find("material:"); at != std::string::npos)
        hasMaterial = wordAt(line, at + 9, material) && !material.empty();
    bool hasMass = false;
    float mass = 0.0f;
    if (const size_t at = line.find("mass:"); at != std::string::npos) {
        char* end = nullptr;
        mass = std::strtof(line.c_str() + at + 5, &end);
        // strtof leaves end at the start when it finds no number, so a mass key without one does
        // not set a mass of 0.
        hasMass = end != line.c_str() + at + 5;
    }

    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    for (tEntry& entry : entries) {
        // There is no break after a match: several components can share a mesh name, and case is
        // ignored.
        if (strcasecmp(entry.meshName.c_str(), mesh.c_str()) != 0) continue;
        if (hasMass) entry.component->setMass(mass);
        if (!hasMaterial || !physics) continue;
        cNPhysicsMaterial* found = physics->getMaterial(material.c_str());
        if (!found) continue;
        IPhysicsMaterial* surface = physicsMaterialInterface(found);
        // An already configured material is used as it is, without loading its file again.
        if (!surface->isConfigured()) {
            auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
            if (!KCHECK(MODULE_BASE, method, loader != NULL)) continue;
            const std::string path = "ini\\physics_material\\" + material + ".ini";
            IConfigResource* resource = loader->load(path.c_str());
            if (resource) {
                // The new resource is at hand before the old one is released, and setBase must
                // precede load, which writes to that base.
                releaseKernelObject(entry.materialResource);
                entry.materialResource = resource;
                resource->setBase(surface);
                resource->load();
            }
        }
        entry.component->setMaterial(found);
    }
}

void cPhysicsMeshConfigResource::load()
{
    static const char* method = "cPhysicsMeshConfigResource::load";
    size_t size = 0;
    char* read = configfile::readWhole(cacheName(fileName, "ini").c_str(), &size);
    if (!read) read = configfile::readWhole(fileName.c_str(), &size);
    if (!read) return;
    const uint8_t* key = cConfigReader::getCacheKey();
    const bool cached = openScrambledCache(read, &size, key, cConfigReader::CACHE_KEY_LENGTH);
    std::string text(read, size);
    delete[] read;
    // What follows the zero byte is filler and must not be parsed.
    if (cached) {
        if (const size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
    }
    // Taken before comments are removed, because it sets the cache length: 100 plain bytes with 60
    // left become those 60, a zero and filler up to 101.
    const size_t plainSize = text.size();
    text = removeComments(text);

    if (!cached) {
        // The cache: magic, the comment-free text, a zero byte and filler up to
        // the plain file's length and one more, scrambled after the magic.
        std::string cache = text;
        cache.push_back('\0');
        if (cache.size() < plainSize + 1) cache.resize(plainSize + 1, '\0');
        cache = makeScrambledCache(cache.data(), cache.size(), key, cConfigReader::CACHE_KEY_LENGTH);
        const std::string target = cacheName(fileName, "ini_bin");
        // The write is tried only when the folders are in place. A failure costs only the cache;
        // the lines below are still applied.
        if (!configfile::makeParentFolders(target.c_str()) || !configfile::writeReplacing(target.c_str(), cache.data(), cache.size()))
            KLOG_WRN(MODULE_BASE, method, "Cannot write the cache <%s>", target.c_str());
    }

    // Only lines that end in a line feed count.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        applyLine(text.substr(at, end - at));
}

IConfigResource* makePhysicsMeshConfigResource()
{
    return new cPhysicsMeshConfigResource();
}
