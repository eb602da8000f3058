/*
 * Turns a text of LOD descriptions into levels and cut-off distances for the pooled models
 * registered under the described names. The file name, the level and the registrations come first;
 * load then reads the text, takes back the previous load's settings, reads the two modifiers,
 * parses the lines and applies the result. Descriptions and modifiers are kept between loads
 * because the next load needs them for undoing. The pool and the level are looked up on each pass,
 * and the steps that need an absent one are skipped.
 */
#include "base/config/lodconfigresource.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/configfile.h"
#include "base/config/configreader.h"
#include "base/config/numbertext.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/scrambledcache.h"

namespace {

// Null without a kernel context, with an empty slot, or when the service does not implement the
// interface; callers test for it.
ILodPoolTarget* instancePool()
{
    return kernelContext ? dynamic_cast<ILodPoolTarget*>(getKernelService(ClassID::INSTANCE_POOL)) : nullptr;
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The value of "<word>:" at the word's first occurrence in the line: after the
// colon blanks are skipped and the value runs to the next ',' or the line's end.
// Empty when the word is missing, not followed by a colon, or has no value.
std::string wordValue(const char* line, const char* word)
{
    // In "car 10,20 shadow:1,off:200" the word "shadow" gives "1" and "off" gives "200". Only
    // blanks before the value are dropped, not those after it.
    const char* p = std::strstr(line, word);
    if (!p) return {};
    p += std::strlen(word);
    if (*p != ':') return {};
    ++p;
    while (*p == ' ') ++p;
    const char* end = std::strchr(p, ',');
    if (!end) end = p + std::strlen(p);
    return std::string(p, size_t(end - p));
}

// The name of the level a "shadow" or "reflection" value k names: 0 the
// object itself, k the k-th level made before it.
bool levelNameFor(const cLodConfigResource::tDescription& desc, const std::string& value, char** name)
{
    *name = nullptr;
    // Success with a null name is a real result: the caller stores a nameless level, which apply
    // passes to the pool as switched off.
    if (value.find("none") != std::string::npos) return true;
    int32_t lodLevel = numbertext::parseInt(value.c_str());
    // The new level itself is counted; a k naming it, a later one or a
    // negative k names no level that exists.
    if (!logCheck(lodLevel < int32_t(desc.nLodLevel) + 1, MODULE_BASE, "cLodConfigResource::load",
                  "lodLevel < desc->nLodLevel", __FILE__, __LINE__))
        return false;
    if (lodLevel < 0) {
        KLOG_WRN(MODULE_BASE, "cLodConfigResource::load", "Negative level %d for <%s>", lodLevel, desc.name);
        return false;
    }
    // Level k sits at index k - 1. With two distances and a shadow level, a reflection value of 3
    // names the shadow level; if that one was "none", its null name is carried over and the
    // reflection is switched off as well.
    const char* source = lodLevel == 0 ? desc.name : desc.levels[lodLevel - 1].name;
    *name = source ? duplicateString(source) : nullptr;
    return true;
}

} // namespace

cLodConfigResource::~cLodConfigResource()
{
    clearDescriptions();
    for (uint32_t i = 0; i < registeredNames.count; ++i) delete[] registeredNames[i].fileName;
    delete[] fileName;
    delete[] modelFolder;
    delete[] fileText;
}

void cLodConfigResource::setFilename(const char* name)
{
    static const char* method = "cLodConfigResource::setFilename";
    if (!name) name = "";
    delete[] fileName;
    fileName = duplicateString(name);
    delete[] modelFolder;
    modelFolder = nullptr;
    // The folder is what lies between the first and the last slash: "models/cars/red/lod.ini"
    // gives "cars/red". With a single slash both pointers are equal and the folder is empty.
    const char* per = std::strchr(fileName, '/');
    const char* point = std::strrchr(fileName, '/');
    KASSERT(MODULE_BASE, method, per != NULL);
    KASSERT(MODULE_BASE, method, point != NULL);
    if (per && point && point > per)
        modelFolder = duplicateRange(per + 1, size_t(point - per - 1));
    else
        modelFolder = duplicateString("");
}

void cLodConfigResource::addBaseNamed(const char* name, cBase* object)
{
    (void)name;
    (void)object;
    KLOG_DBG(MODULE_BASE, "cLodConfigResource::addBaseNamed", DBG_1, "Pooled models register by id");
}

void cLodConfigResource::addBaseNamed(const char* name, uint32_t pooledId)
{
    if (!name) return;
    // Names are not checked for repeats, so several pooled ids can share one name and each of them
    // receives the levels.
    tRegisteredName entry = {duplicateString(name), pooledId};
    if (!registeredNames.append(entry)) {
        KLOG_ERR(MODULE_BASE, "cLodConfigResource::addBaseNamed", "Too many models for <%s>", fileName ? fileName : "");
        delete[] entry.fileName;
    }
}

// The caches are named from the file name after its first separator, without
// the "ini" of its extension.
char* cLodConfigResource::readText(bool* scrambled)
{
    *scrambled = false;
    // "ini\lodcar.ini" has the stem "lodcar.ini"; without its last three characters and with "dat"
    // added, the cache is "ini\lodcar.dat".
    const char* stem = fileName;
    const char* separator = std::strpbrk(fileName, "\\/");
    if (separator) stem = separator + 1;
    size_t stemLength = std::strlen(stem);
    // The length is unsigned, so a stem shorter than three characters has to be caught before the
    // subtraction wraps.
    stemLength = stemLength >= 3 ? stemLength - 3 : 0;
    std::string cacheName = "ini\\" + std::string(stem, stemLength) + "dat";

    size_t size = 0;
    char* data = configfile::readWhole(cacheName.c_str(), &size);
    // The cache is preferred; the file itself is read only when the cache cannot be.
    if (!data) data = configfile::readWhole(fileName, &size);
    if (!data) return nullptr;
    if (openScrambledCache(data, &size, cConfigReader::getCacheKey(), cConfigReader::CACHE_KEY_LENGTH))
        *scrambled = true;
    return data;
}

void cLodConfigResource::writeCache(const char* text)
{
    const char* stem = fileName;
    const char* separator = std::strpbrk(fileName, "\\/");
    if (separator) stem = separator + 1;
    size_t stemLength = std::strlen(stem);
    stemLength = stemLength >= 3 ? stemLength - 3 : 0;
    std::string cacheName = "ini_bin\\" + std::string(stem, stemLength) + "dat";

    // Magic, then the text and its terminator scrambled.
    const std::string bytes =
        makeScrambledCache(text, std::strlen(text) + 1, cConfigReader::getCacheKey(), cConfigReader::CACHE_KEY_LENGTH);
    // A failed write does not stop the load, since the text is already in memory.
    if (!configfile::writeReplacing(cacheName.c_str(), bytes.data(), bytes.size()))
        KLOG_DBG(MODULE_BASE, "cLodConfigResource::load", DBG_1, "Cache <%s> not written", cacheName.c_str());
}

float cLodConfigResource::readModifier(const char* key) const
{
    const char* p = std::strstr(fileText, key);
    // A missing key gives the neutral factor 1, as do the two syntax errors below.
    if (!p) return 1.0f;
    p += std::strlen(key);
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '=') {
        KLOG_WRN(MODULE_BASE, "cLodConfigResource::load", "Key syntax error <%s> in <%s>", key, fileName);
        return 1.0f;
    }
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    size_t length = 0;
    while (p[length] && !isWhitespace(p[length])) ++length;
    if (length == 0) {
        KLOG_WRN(MODULE_BASE, "cLodConfigResource::load", "Key syntax error <%s> in <%s>", key, fileName);
        return 1.0f;
    }
    if (length > MAX_KEY_VALUE) length = MAX_KEY_VALUE;
    std::string value(p, length);
    return float(numbertext::parseDouble(value.c_str()));
}

cLodConfigResource::tDescription cLodConfigResource::parseDescription(const char* text)
{
    tDescription desc = {nullptr, nullptr, 0.0f, 0};
    std::string line = text ? text : "";
    // Only the first equals sign becomes a blank, so "car=10,20" reads like "car 10,20". A line
    // such as "lod_modifier = 1.5" also becomes a description, which has no effect unless a model
    // is registered under that name.
    size_t equals = line.find('=');
    if (equals != std::string::npos) line[equals] = ' ';

    const char* p = line.c_str();
    while (isWhitespace(*p)) ++p;
    const char* nameEnd = p;
    while (*nameEnd && !isWhitespace(*nameEnd)) ++nameEnd;
    // A blank line returns before any level is allocated; undoPrevious and apply pass over
    // descriptions without a name.
    if (nameEnd == p) return desc;
    std::string nameTmp(p, size_t(nameEnd - p));
    logCheck(std::strstr(nameTmp.c_str(), ".kmf") == nullptr, MODULE_BASE, "cLodConfigResource::load",
             "strstr(nameTmp, \".kmf\") == NULL", __FILE__, __LINE__);
    desc.name = duplicateString(nameTmp.c_str());

    // "<name> d1,d2,...": the distances up to the first that does not read.
    float distances[MAX_DISTANCES];
    uint32_t nDistance = 0;
    const char* q = nameEnd;
    while (nDistance < MAX_DISTANCES) {
        const char* end = nullptr;
        double value = numbertext::parseDouble(q, &end);
        // An unmoved end means that no number was read, as on a line that goes straight from the
        // name to "shadow:".
        if (!end || end == q) break;
        distances[nDistance++] = float(value);
        if (*end != ',') break;
        q = end + 1;
    }

    // The distance levels, then at most a shadow and a reflection level.
    desc.levels = new tLevel[MAX_DISTANCES + 2];
    // Suffixes count from 1, which matches the numbering in levelNameFor: "car 10,20" gives
    // "car_lod1" at 10 and "car_lod2" at 20.
    for (uint32_t i = 0; i < nDistance; ++i) {
        std::string levelName = nameTmp + "_lod" + std::to_string(i + 1);
        desc.levels[desc.nLodLevel++] = {duplicateString(levelName.c_str()), distances[i]};
    }
    std::string shadow = wordValue(line.c_str(), "shadow");
    if (!shadow.empty()) {
        char* name = nullptr;
        // The count still excludes the shadow level while its value is checked, so a shadow can
        // name only the object or a distance level.
        if (levelNameFor(desc, shadow, &name)) desc.levels[desc.nLodLevel++] = {name, LOD_KEY_SHADOW};
    }
    std::string reflection = wordValue(line.c_str(), "reflection");
    if (!reflection.empty()) {
        char* name = nullptr;
        if (levelNameFor(desc, reflection, &name)) desc.levels[desc.nLodLevel++] = {name, LOD_KEY_CUBE};
    }
    std::string off = wordValue(line.c_str(), "off");
    // "off:none" leaves the distance at 0, which apply takes as no cut-off.
    if (!off.empty() && off.find("none") == std::string::npos)
        desc.offDistance = float(numbertext::parseDouble(off.c_str()));
    return desc;
}

void cLodConfigResource::freeDescription(tDescription& desc)
{
    if (desc.levels)
        for (uint8_t i = 0; i < desc.nLodLevel; ++i) delete[] desc.levels[i].name;
    delete[] desc.levels;
    delete[] desc.name;
    // Clearing the fields makes a second call on the same description harmless.
    desc = {nullptr, nullptr, 0.0f, 0};
}

void cLodConfigResource::clearDescriptions()
{
    for (uint32_t i = 0; i < descriptions.count; ++i) freeDescription(descriptions[i]);
    descriptions.clear();
}

void cLodConfigResource::undoPrevious()
{
    ILodPoolTarget* pool = instancePool();
    for (uint32_t d = 0; pool && d < descriptions.count; ++d) {
        const tDescription& desc = descriptions[d];
        if (!desc.name) continue;
        for (uint32_t r = 0; r < registeredNames.count; ++r) {
            if (std::strcmp(registeredNames[r].fileName, desc.name) != 0) continue;
            uint32_t id = registeredNames[r].pooledId;
            // Lifts the cut-off for every registered model with this name, including those whose
            // description set none.
            pool->setMaxDistance(id, FLT_MAX);
            // The level is addressed by the distance it was given, so the old modifier has to be
            // still in place: a key of 20 applied with 1.5 sits at 30 and is switched off at 30.
            for (uint8_t l = 0; l < desc.nLodLevel; ++l)
                if (desc.levels[l].key > 0.0f) pool->setLodLevel(id, nullptr, lod_modifier * desc.levels[l].key);
        }
    }
    clearDescriptions();
}

void cLodConfigResource::apply()
{
    ILodPoolTarget* pool = instancePool();
    auto* level = dynamic_cast<ILodLevelLoader*>(base);
    for (uint32_t d = 0; d < descriptions.count; ++d) {
        const tDescription& desc = descriptions[d];
        if (!desc.name) continue;
        for (uint32_t r = 0; r < registeredNames.count; ++r) {
            if (std::strcmp(registeredNames[r].fileName, desc.name) != 0) continue;
            uint32_t id = registeredNames[r].pooledId;
            // A cut-off of 200 with an off_modifier of 0.5 becomes 100. Without a cut-off the
            // pool's value is left as it is.
            if (desc.offDistance > 0.0f && pool) pool->setMaxDistance(id, off_modifier * desc.offDistance);
            for (uint8_t l = 0; l < desc.nLodLevel; ++l) {
                float key = desc.levels[l].key;
                // Only keys above zero are scaled as distances; others are passed on unchanged.
                if (key > 0.0f) key *= lod_modifier;
                // Named levels go through the level, which loads the model; nameless ones go
                // straight to the pool to be switched off.
                if (desc.levels[l].name) {
                    if (level) level->loadLodLevel(modelFolder, desc.levels[l].name, id, key);
                } else if (pool) {
                    pool->setLodLevel(id, nullptr, key);
                }
            }
        }
    }
}

void cLodConfigResource::load()
{
    if (!fileName) return;
    bool scrambled = false;
    char* text = readText(&scrambled);
    // Returning here, before undoPrevious, keeps the settings of the last successful load when
    // nothing can be read.
    if (!text) return;
    cConfigReader::removeComments(text);
    // Comments are removed first, so the cache holds the stripped text. Text that came from a
    // scrambled cache is not written again.
    if (!scrambled) writeCache(text);
    delete[] fileText;
    fileText = text;

    // This runs before the modifiers are replaced, because it needs the values the old levels were
    // applied with.
    undoPrevious();
    // Both keys are searched for before the lines are cut: the search ends at the first terminator
    // and would otherwise see only the first line.
    lod_modifier = readModifier("lod_modifier");
    off_modifier = readModifier("off_modifier");

    // Lines end with a carriage return and a line feed: both are cut, and the
    // next line begins two characters after the end of the cut line.
    size_t length = std::strlen(fileText);
    for (size_t i = 0; i < length; ++i) {
        if (fileText[i] != '\n') continue;
        fileText[i] = '\0';
        // In "a 10", carriage return, line feed, "b 20", positions 4 and 5 become terminators; the
        // first line has length 4, so the next one starts at 6.
        if (i > 0) fileText[i - 1] = '\0';
    }
    size_t start = 0;
    while (start < length) {
        const char* line = fileText + start;
        tDescription desc = parseDescription(line);
        // A refused description is not held by the array, so it is freed here; those already
        // stored are still applied.
        if (!descriptions.append(desc)) {
            KLOG_ERR(MODULE_BASE, "cLodConfigResource::load", "Too many descriptions in <%s>", fileName);
            freeDescription(desc);
            break;
        }
        start += std::strlen(line) + 2;
    }
    apply();
    // Descriptions hold their own copies of the names, so the text can go once they are applied.
    delete[] fileText;
    fileText = nullptr;
}

IConfigResource* makeLodConfigResource()
{
    return new cLodConfigResource();
}
