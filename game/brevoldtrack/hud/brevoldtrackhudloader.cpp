/*
 * Parses the HUD description line by line into tables, loads the levels they name and publishes
 * the tables to the script record. In load, readText fetches the text, parse runs readHeader and
 * readHud, and the element readers share one cursor and one line buffer, each leaving the last
 * line it read in place for its caller. Then loadScene and loadCharacterSet resolve names to
 * objects, and fillRecord comes last because the record receives raw pointers into the vectors.
 * The script environment must be set before load, or the parsed tables reach no record. After
 * unload those pointers no longer hold.
 */
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/config/cachedtext.h"
#include "base/config/configfile.h"
#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "base/text/fontmanager.h"
#include "game/brevoldtrack/text/brevoldtrackdescriptionline.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/scrambledcache.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptenvironment.h"
#include "platform/math/vectormath.h"

namespace {

constexpr const char* RECORD_NAME = cBrevoldTrackHudScriptNativeStructDescription::STRUCT_NAME;
constexpr const char* LINE_TOO_LONG = "Line %u of <%s> is longer than %u characters; skipped";
// Goes with the width 127 in the scan templates, which leaves one byte for the terminator. Change
// both together.
constexpr uint32_t TOKEN_SIZE = 128;

const uint8_t DEFAULT_CACHE_KEY[cBrevoldTrackHudLoader::CACHE_KEY_LENGTH] = {'K', 'r', 'v', 'H', 'u', 'd', 'C', 'a',
                                                                             'c', 'h', 'e', 'K', 'e', 'y', 0};
// The key in use, one for the whole process: setCacheKey changes it for every loader, and
// DEFAULT_CACHE_KEY stays untouched so that resetCacheKey can restore it.
uint8_t cacheKey[cBrevoldTrackHudLoader::CACHE_KEY_LENGTH] = {'K', 'r', 'v', 'H', 'u', 'd', 'C', 'a',
                                                              'c', 'h', 'e', 'K', 'e', 'y', 0};

// The groups the HUD level switches on, in the order the screens expect.
const char* const HUD_GROUPS[] = {
    "hud",         "achi",           "yes_no",          "air_lines",         "pause",
    "wrongway",    "summary_screen", "sumscr_contrest", "tutorial_finished", "tutorial_screen",
    "trophy",      "award_header",   "award_medal",     "award_achi",        "award_cars",
    "award_track", "award_buttons",  "leaderboard",     "nameenter",         nullptr};

// The values are indices into the word list in getTagKind, so both must keep the same order.
enum tTagKind : uint8_t {
    TAG_LOAD_SCENE,
    TAG_CAMERA,
    TAG_WIDE_SCREEN,
    TAG_CHARACTER_SET,
    TAG_LABEL,
    TAG_OBJECT,
    TAG_NONE = 255
};

// Strips at most one quote from each end, and the ends are tested separately: a lone quote gives
// an empty string, and a null token does too.
std::string unquote(const char* token)
{
    std::string s = token ? token : "";
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

bool startsWithNoCase(const char* line, const char* prefix)
{
    return strncasecmp(line, prefix, std::strlen(prefix)) == 0;
}

uint8_t getTagKind(const char* line)
{
    char word[TOKEN_SIZE];
    // The word ends at the first white space, so "<label name=..." gives "label", while a closing
    // line gives "/hud" and counts as TAG_NONE.
    if (std::sscanf(line, "<%127s", word) != 1) return TAG_NONE;
    static const char* const kinds[] = {"loadScene", "camera", "wideScreen", "characterset", "label", "object"};
    for (uint8_t i = 0; i < 6; ++i)
        if (strcasecmp(word, kinds[i]) == 0) return i;
    return TAG_NONE;
}

// The level instance of a HUD name: exact, else one whose part before "("
// equals it, else one whose name begins with it.
IObject* findInstance(ILevel* level, const char* name)
{
    auto* full = dynamic_cast<cLevel*>(level);
    // Without a cLevel to walk through, or with an empty name, the lookup is left to the level
    // itself.
    if (!full || !name || !*name) return level && name ? level->getInstanceByName(name) : nullptr;
    const size_t length = std::strlen(name);
    IObject* prefixed = nullptr;
    IObject* bracketed = nullptr;
    for (uint32_t i = 0; i < full->getNInstance(); ++i) {
        IObject* object = full->getInstance(i);
        const char* instanceName = object ? object->getObjectName() : nullptr;
        if (!instanceName) continue;
        if (std::strcmp(instanceName, name) == 0) return object;
        if (std::strncmp(instanceName, name, length) != 0) continue;
        // The strncmp above proves that instanceName has at least length characters, so this index
        // is at worst its terminator. For "lamp", the instances "lamps" and "lamp(2)" give
        // "lamp(2)", whatever their order.
        if (!bracketed && instanceName[length] == '(') bracketed = object;
        if (!prefixed) prefixed = object;
    }
    return bracketed ? bracketed : prefixed;
}

} // namespace

cBrevoldTrackHudLoader::cBrevoldTrackHudLoader()
{
    std::memset(lineBuffer, 0, sizeof(lineBuffer));
}

cBrevoldTrackHudLoader::~cBrevoldTrackHudLoader()
{
    // Releases the levels even when the owner did not call unload.
    unload();
}

void cBrevoldTrackHudLoader::setCacheKey(const uint8_t key[CACHE_KEY_LENGTH])
{
    // Reads exactly CACHE_KEY_LENGTH bytes from the caller. It affects later reads only, so a key
    // has to be set before load.
    std::memcpy(cacheKey, key, CACHE_KEY_LENGTH);
}

void cBrevoldTrackHudLoader::resetCacheKey()
{
    std::memcpy(cacheKey, DEFAULT_CACHE_KEY, CACHE_KEY_LENGTH);
}

void cBrevoldTrackHudLoader::scramble(uint8_t* bytes, size_t length)
{
    scrambleBytes(bytes, length, cacheKey, CACHE_KEY_LENGTH);
}

bool cBrevoldTrackHudLoader::preferCache(int64_t cacheTime, int64_t xmlTime)
{
    return cacheIsNewer(cacheTime, xmlTime);
}

bool cBrevoldTrackHudLoader::readText(bool ignoreCache)
{
    const tCachedTextSource source{FILE_NAME,
                                   cacheKey,
                                   CACHE_KEY_LENGTH,
                                   ignoreCache ? tCachedTextChoice::TEXT : tCachedTextChoice::NEWER,
                                   nullptr,
                                   MODULE_GAME,
                                   "cBrevoldTrackHudLoader::readText"};
    // Tells load whether the text came from the cache, which decides if a failed parse is worth a
    // second try.
    readFromCache = false;
    if (!readCachedText(source, &text, &readFromCache)) return false;
    textLength = text.size();
    position = 0;
    lineNumber = 0;
    return true;
}

void cBrevoldTrackHudLoader::releaseText()
{
    // The tables hold their own string copies, so the text can go once parsing is over.
    text.clear();
    text.shrink_to_fit();
    textLength = 0;
    position = 0;
}

bool cBrevoldTrackHudLoader::readLine()
{
    line = lineBuffer;
    return readBrevoldTrackDescriptionLine(std::string_view(text.data(), textLength), position, lineNumber, lineBuffer,
                                           LINE_BUFFER_SIZE, FILE_NAME, "cBrevoldTrackHudLoader::readLine");
}

bool cBrevoldTrackHudLoader::readNormalizedLine()
{
    static const char* method = "cBrevoldTrackHudLoader::readNormalizedLine";
    if (!readLine()) {
        // At the end of the text callers see an empty line, not the previous one again, so their
        // scans and prefix tests fail cleanly.
        lineBuffer[0] = '\0';
        line = lineBuffer;
        return false;
    }
    const char* in = lineBuffer;
    while (*in == ' ' || *in == '\t') ++in;
    // A second buffer is needed because the input still lies in lineBuffer. Both have the same
    // size, so the copy back fits.
    char out[LINE_BUFFER_SIZE];
    const bool fits = normaliseBrevoldTrackDescriptionLine(in, out, sizeof(out), eDescriptionClosing::BRACKETS);
    if (!fits) {
        KLOG_WRN(MODULE_GAME, method, LINE_TOO_LONG, unsigned(lineNumber), FILE_NAME, unsigned(LINE_BUFFER_SIZE - 1));
    }
    std::memcpy(lineBuffer, out, std::strlen(out) + 1);
    line = lineBuffer;
    return true;
}

void cBrevoldTrackHudLoader::readHeader()
{
    char value[TOKEN_SIZE];
    // Takes one line whether or not it is a header. In a description that starts directly with the
    // hud element, that line is used up here and readHud then fails on the next one.
    readNormalizedLine();
    if (std::sscanf(line, "<?xml version=%127s?>", value) == 1)
        xmlVersion = unquote(value);
    else
        KLOG_WRN(MODULE_GAME, "cBrevoldTrackHudLoader::readHeader", "Header not found in <%s>!", FILE_NAME);
}

bool cBrevoldTrackHudLoader::readHud()
{
    char value[TOKEN_SIZE];
    if (!readNormalizedLine() || std::sscanf(line, "<hud version=%127s>", value) != 1) return false;
    hudVersion = unquote(value);
    // Runs until the closing hud line. Reaching the end of the text first is a failure, even if
    // all elements before it were read.
    for (;;) {
        if (!readNormalizedLine()) return false;
        switch (getTagKind(line)) {
        case TAG_LOAD_SCENE:
            // A malformed scene, camera or wide-screen line fails the whole description, unlike a
            // malformed set, label or object.
            if (std::sscanf(line, "<loadScene name=%127s />", value) != 1) return false;
            sceneName = unquote(value);
            break;
        case TAG_CAMERA:
            if (std::sscanf(line, "<camera name=%127s />", value) != 1) return false;
            cameraName = unquote(value);
            break;
        case TAG_WIDE_SCREEN:
            if (std::sscanf(line, "<wideScreen displacementX=%f />", &wideScreenDisplacementX) != 1) return false;
            break;
        // The results of the three element readers are ignored, so a bad element is left out and
        // reading goes on. A set or object without its closing line reads on to the next one of
        // its kind, or to the end of the text, which makes this loop fail.
        case TAG_CHARACTER_SET: readCharacterSet(); break;
        case TAG_LABEL: readLabel(); break;
        case TAG_OBJECT: readObject(); break;
        // The inner lines of a rejected set or object also end up here and are passed over, since
        // "char" and "transform" are no known tags.
        default: break;
        }
        // The space before the bracket is part of the expected normalised form. Only the prefix is
        // compared, so anything after it is ignored.
        if (startsWithNoCase(line, "</hud >")) return true;
    }
}

bool cBrevoldTrackHudLoader::readCharacterSet()
{
    static const char* method = "cBrevoldTrackHudLoader::readCharacterSet";
    char name[TOKEN_SIZE], objectDir[TOKEN_SIZE];
    if (std::sscanf(line, "<characterSet name=%127s objectDir=%127s >", name, objectDir) != 2) return false;
    if (!KCHECK(MODULE_GAME, method, characterSets.size() < MAX_ENTRIES)) return false;
    characterSets.emplace_back();
    // The reference stays valid because no set is added before this method returns.
    tCharacterSet& set = characterSets.back();
    set.name = unquote(name);
    set.objectDir = unquote(objectDir);
    // Marks all codes as undefined first; codes without a usable model keep NO_CHARACTER to the
    // end.
    for (uint32_t c = 0; c < NUM_CODES; ++c) {
        set.characterObjectIDs[c] = NO_CHARACTER;
        set.characterWidths[c] = set.characterHeights[c] = set.characterOffsets[c] = 0.0f;
    }
    for (;;) {
        if (!readNormalizedLine()) return false;
        // The prefix also fits a "<characterSet" line, but neither template below matches one, so
        // code stays -1 and the line has no effect.
        if (startsWithNoCase(line, "<char")) {
            char model[TOKEN_SIZE];
            int code = -1;
            if (std::strstr(line, "ccode")) {
                int decimal = 0;
                // Wraps any decimal into 0 to 255, negative ones included: 321 gives 65, and -1
                // gives -1 + 256 = 255.
                if (std::sscanf(line, "<char ccode= \"%d\" objectname=%127s />", &decimal, model) == 2)
                    code = ((decimal % int(NUM_CODES)) + int(NUM_CODES)) % int(NUM_CODES);
            } else {
                char literal = 0;
                if (std::sscanf(line, "<char code= \"%c\" objectname=%127s />", &literal, model) == 2)
                    code = uint8_t(literal);
            }
            // A repeated code replaces the earlier model name.
            if (code >= 0) {
                set.characterObjectNames[code] = unquote(model);
                set.characterObjectIDs[code] = NO_CHARACTER;
                set.characterWidths[code] = set.characterHeights[code] = 0.0f;
            }
        }
        if (startsWithNoCase(line, "</characterSet >")) return true;
    }
}

// Adds one label from a single line. The label is built aside and appended only after all checks,
// so a rejected one leaves no trace in the table.
bool cBrevoldTrackHudLoader::readLabel()
{
    static const char* method = "cBrevoldTrackHudLoader::readLabel";
    char name[TOKEN_SIZE], dynamic[TOKEN_SIZE], align[TOKEN_SIZE], charset[TOKEN_SIZE], material[TOKEN_SIZE],
        value[TOKEN_SIZE];
    float fixSize = 0.0f;
    const bool reference = std::strstr(line, "refValue") != nullptr;
    const char* pattern =
        reference
            ? "<label name=%127s dynamic=%127s align=%127s fixSize=%f charset=%127s material=%127s refValue=%127s />"
            : "<label name=%127s dynamic=%127s align=%127s fixSize=%f charset=%127s material=%127s value=%127s />";
    // All seven values must be found in this order. Each text value ends at white space, so a name
    // such as "lap time" breaks the match at its second word and the label is rejected.
    if (std::sscanf(line, pattern, name, dynamic, align, &fixSize, charset, material, value) != 7) return false;
    int32_t alignment = -1;
    // The scanned token still has its quotes, so they are part of the comparison.
    if (std::strcmp(align, "\"left\"") == 0)
        alignment = ALIGN_LEFT;
    else if (std::strcmp(align, "\"right\"") == 0)
        alignment = ALIGN_RIGHT;
    else if (std::strcmp(align, "\"middle\"") == 0)
        alignment = ALIGN_MIDDLE;
    if (alignment < 0) {
        KLOG_WRN(MODULE_GAME, method, "Label alignment <%s> is not supported!", align);
        return false;
    }
    const std::string setName = unquote(charset);
    int32_t setIndex = -1;
    // The first set of that name wins. Only sets read so far are searched, so a set must stand
    // before the labels that use it.
    for (size_t i = 0; i < characterSets.size() && setIndex < 0; ++i)
        if (characterSets[i].name == setName) setIndex = int32_t(i);
    if (setIndex < 0) {
        KLOG_WRN(MODULE_GAME, method, "Invalid characterSet name: <%s>!", setName.c_str());
        return false;
    }
    if (!KCHECK(MODULE_GAME, method, labels.size() < MAX_ENTRIES)) return false;
    tLabel label;
    label.name = unquote(name);
    label.value = unquote(value);
    label.align = alignment;
    label.fixSize = fixSize;
    label.dynamic = std::strcmp(dynamic, "\"true\"") == 0 ? 1 : 0;
    label.refValueFromEnvironment = reference ? 1 : 0;
    // Fits in 8 bits because a table holds at most 255 sets, which makes 254 the highest index.
    label.characterSet = uint8_t(setIndex);
    // Only the diffuse colour is copied, so the material is released at once. Without the manager
    // or the material the label keeps its default white. A material "gold" is looked up as
    // "custom/gold".
    if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER)) {
        const std::string materialName = "custom/" + unquote(material);
        if (IMaterial* m = materials->getMaterial(materialName.c_str(), LOD_KEY_DEFAULT)) {
            label.color[0] = m->getDiffuseR();
            label.color[1] = m->getDiffuseG();
            label.color[2] = m->getDiffuseB();
            materials->releaseMaterial(m);
        }
    }
    labels.push_back(std::move(label));
    return true;
}

bool cBrevoldTrackHudLoader::readObject()
{
    static const char* method = "cBrevoldTrackHudLoader::readObject";
    char name[TOKEN_SIZE];
    if (std::sscanf(line, "<object name=%127s>", name) != 1) return false;
    if (!KCHECK(MODULE_GAME, method, objects.size() < MAX_ENTRIES)) return false;
    // Added before its modifiers are read, so an object whose reading breaks off stays in the
    // table with those read up to then.
    objects.emplace_back();
    objects.back().name = unquote(name);
    for (;;) {
        if (!readNormalizedLine()) return false;
        if (startsWithNoCase(line, "<transform")) {
            char refValue[TOKEN_SIZE], type[TOKEN_SIZE];
            tModifier modifier;
            // A malformed transform ends the object. readHud then passes over its remaining lines.
            if (std::sscanf(line, "<transform refValue=%127s type=%127s min=%f max=%f />", refValue, type,
                            &modifier.min, &modifier.max) != 4)
                return false;
            tObject& object = objects.back();
            if (!KCHECK(MODULE_GAME, method, object.modifiers.size() < MAX_ENTRIES)) return false;
            modifier.refValue = unquote(refValue);
            modifier.type = unquote(type);
            object.modifiers.push_back(std::move(modifier));
        }
        // This line is the only successful way out, so an object without modifiers needs a closing
        // line too.
        if (startsWithNoCase(line, "</object >")) return true;
    }
}

// Appends to the tables without clearing them, so a second pass over the same description needs
// them emptied first, as load does.
bool cBrevoldTrackHudLoader::parse(const char* source, size_t length)
{
    // load passes the loader's own buffer, which is already in place. Foreign text is copied, and
    // a null source counts as empty, which makes the parse fail.
    if (source != text.data()) {
        text.assign(source ? source : "", source ? length : 0);
        textLength = text.size();
    }
    position = 0;
    lineNumber = 0;
    readHeader();
    const bool ok = readHud();
    if (!ok) KLOG_WRN(MODULE_GAME, "cBrevoldTrackHudLoader::load", "Hud load failed from <%s>!", FILE_NAME);
    return ok;
}

bool cBrevoldTrackHudLoader::load()
{
    static const char* method = "cBrevoldTrackHudLoader::load";
    if (!readText(false)) {
        KLOG_WRN(MODULE_GAME, method, "Failed to open file <%s>!", FILE_NAME);
        return false;
    }
    bool ok = parse(text.data(), textLength);
    // A damaged cache must not hide a good description: read the file itself.
    int64_t xmlTime = -1;
    // The time itself is not used; the call only shows that the description exists before what the
    // cache gave is thrown away.
    if (!ok && readFromCache && configfile::getModificationTime(FILE_NAME, &xmlTime)) {
        KLOG_WRN(MODULE_GAME, method, "Broken cache file <%s.bin>, reading <%s>", FILE_NAME, FILE_NAME);
        // The failed pass may have filled part of the tables, and the second pass would add the
        // same entries again.
        characterSets.clear();
        labels.clear();
        objects.clear();
        sceneName.clear();
        cameraName.clear();
        wideScreenDisplacementX = 0.0f;
        ok = readText(true) && parse(text.data(), textLength);
    }
    releaseText();
    // A damaged description is logged by the parser; the race runs without a HUD.
    if (!ok) return true;
    if (!KCHECK(MODULE_GAME, method, hudScriptEnvironment != NULL)) return true;
    // Without a scene name neither the scene nor the character sets are loaded, but the record
    // still gets the parsed tables.
    if (!sceneName.empty()) {
        loadScene();
        for (tCharacterSet& set : characterSets) loadCharacterSet(set);
    }
    // Has to follow parsing, since a vector that grows afterwards could move its data away from
    // the record's pointers.
    fillRecord();
    return true;
}

void cBrevoldTrackHudLoader::loadScene()
{
    static const char* method = "cBrevoldTrackHudLoader::load";
    auto* record = optionalField<cBrevoldTrackHudScriptNativeStruct>(hudScriptEnvironment, RECORD_NAME);
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    if (!record || !loader) return;
    char path[256];
    std::snprintf(path, sizeof(path), "levels\\%s", sceneName.c_str());
    level = loader->loadLevel(path, 0, 0, 0);
    if (!level) {
        KLOG_WRN(MODULE_GAME, method, "HUD level <%s> did not load", path);
        return;
    }
    if (auto* full = dynamic_cast<cLevel*>(level)) full->setCameraContainer(record->cameraContainer);
    // The null entry ends the list.
    IRenderTarget* targets[] = {record->renderTarget, nullptr};
    level->setRenderTargets(targets);
    // HUD_GROUPS also ends with a null entry, and the cast is there only because the parameter is
    // not const.
    level->setActiveGroups(const_cast<const char**>(HUD_GROUPS));
    level->loadAll();
    // The record borrows the level; this loader keeps it and releases it in unload.
    record->level = level;
    record->hudGroupId = level->getActiveGroupIndex("hud");
    // Done after loadAll, when the level has its instances. An object without a match gets a null
    // pointer.
    for (tObject& object : objects) object.object = findInstance(level, object.name.c_str());
}

void cBrevoldTrackHudLoader::loadCharacterSet(tCharacterSet& set)
{
    static const char* method = "cBrevoldTrackHudLoader::load";
    auto* record = optionalField<cBrevoldTrackHudScriptNativeStruct>(hudScriptEnvironment, RECORD_NAME);
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    if (!loader) return;
    // This one set has its level file directly under "levels" and its models are loaded without
    // looking for template instances. With the directory "digits" it reads "levels/digits.klf",
    // any other set "levels/digits/digits.klf".
    const bool direct = set.name == "lcdnumbers";
    char path[512];
    if (direct)
        std::snprintf(path, sizeof(path), "levels/%s.klf", set.objectDir.c_str());
    else
        std::snprintf(path, sizeof(path), "levels/%s/%s.klf", set.objectDir.c_str(), set.objectDir.c_str());
    set.level = loader->loadLevel(path, 0, 0, 0);
    if (!set.level) {
        KLOG_WRN(MODULE_GAME, method, "Character set level <%s> did not load", path);
        return;
    }
    IRenderTarget* targets[] = {record ? record->renderTarget : nullptr, nullptr};
    set.level->setRenderTargets(targets);
    set.level->loadAll();

    // Sets whose level places no template for a character take the glyph
    // quad of the font of the same name, when the font manager holds one.
    // Looked for at the first missing template only: a set whose level has
    // them all needs no font.
    const tFont* font = nullptr;
    bool fontLookedFor = false;
    auto fontOfSet = [&]() {
        auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER);
        // The flag records the search, not its success, so a font that is not found is not looked
        // for again with each missing template.
        if (!fontLookedFor && fonts) {
            if (!fonts->findFont(set.name.c_str())) fonts->loadFont(set.name.c_str());
            font = fonts->findFont(set.name.c_str());
        }
        fontLookedFor = true;
        return font;
    };
    for (uint32_t code = 0; code < NUM_CODES; ++code) {
        const std::string& model = set.characterObjectNames[code];
        if (model.empty()) continue;
        char modelPath[512];
        std::snprintf(modelPath, sizeof(modelPath), "/levels/%s/%s", set.objectDir.c_str(), model.c_str());
        if (direct) {
            set.characterObjectIDs[code] = set.level->loadObject(modelPath);
            KASSERT(MODULE_GAME, method, set.characterObjectIDs[code] != 0xffffffff);
            // Without a template there is nothing to measure, so the largest float stands for an
            // unknown size.
            set.characterWidths[code] = set.characterHeights[code] = UNMEASURED;
            continue;
        }
        char instanceName[640];
        // Template instances are found by directory, decimal code and model path: directory
        // "digits", code 65 and model "a" give "digits_65(/levels/digits/a)".
        std::snprintf(instanceName, sizeof(instanceName), "%s_%u(/levels/%s/%s)", set.objectDir.c_str(), code,
                      set.objectDir.c_str(), model.c_str());
        IObject* instance = findInstance(set.level, instanceName);
        if (!instance) {
            const tFont* fallback = fontOfSet();
            const tFontCharacter* glyph = fallback ? fallback->find(uint8_t(code)) : nullptr;
            // A negative objectID means the glyph has no object. The code then stays undefined, as
            // it does without a font.
            if (glyph && glyph->objectID >= 0) {
                set.characterObjectIDs[code] = uint32_t(glyph->objectID);
                set.characterWidths[code] = glyph->advanceX;
                set.characterHeights[code] = glyph->sizeY;
                set.characterOffsets[code] = glyph->offsetX;
            }
            continue;
        }
        set.characterObjectIDs[code] = set.level->loadObject(modelPath);
        KASSERT(MODULE_GAME, method, set.characterObjectIDs[code] != 0xffffffff);
        auto* render = dynamic_cast<IRenderComponent*>(instance->getComponent(OBJECT_RENDER_COMPONENT));
        // The instance serves only as a template to measure, so it is taken off the render target
        // and not drawn there itself.
        if (render && record && record->renderTarget) record->renderTarget->removeRenderComponent(render);
        Vector4 minimum(0, 0, 0, 0), maximum(0, 0, 0, 0);
        ILodData* lod = render ? render->getLodData() : nullptr;
        if (IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr)
            geometry->getMinMax(&minimum, &maximum);
        alignas(16) Vector4 world(0, 0, 0, 0);
        if (ITransform* transform = instance->getTransform()) {
            // Used as a single read: the code relies on registering to write the translation at
            // once. world is a local variable, so its address must be unregistered before it goes
            // out of scope.
            transform->registerUpdatePointer(&world, UPDATE_WORLD_TRANSLATION);
            transform->unRegisterUpdatePointer(&world);
        }
        // The template's position carries the metrics: x is the width and y the offset, while the
        // height comes from the geometry's bounds. A template at x 0.6, y 0.1 with bounds from
        // -0.2 to 0.8 gives width 0.6, height 1.0 and offset 0.1. Without transform or geometry
        // the values are 0.
        set.characterWidths[code] = world.x;
        set.characterHeights[code] = maximum.y - minimum.y;
        set.characterOffsets[code] = world.y;
    }
}

void cBrevoldTrackHudLoader::fillRecord()
{
    auto* record = optionalField<cBrevoldTrackHudScriptNativeStruct>(hudScriptEnvironment, RECORD_NAME);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackHudLoader::load", record != NULL)) return;
    record->wideScreenDisplacementX = wideScreenDisplacementX;
    // An empty table is given as null with a count of 0, as data() of an empty vector need not be
    // null.
    record->characterSets = characterSets.empty() ? nullptr : characterSets.data();
    record->labels = labels.empty() ? nullptr : labels.data();
    record->objectsWithModifier = objects.empty() ? nullptr : objects.data();
    record->nCharacterSet = int32_t(characterSets.size());
    record->nLabel = int32_t(labels.size());
    record->nObjectWithModifier = int32_t(objects.size());
}

// Can be called repeatedly, and the destructor does so: the level pointers are reset and the
// tables emptied, so no level is released twice.
void cBrevoldTrackHudLoader::unload()
{
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    for (tCharacterSet& set : characterSets) {
        // Has to come before the tables are cleared, because the sets hold the only pointers to
        // their levels here.
        if (loader && set.level) loader->releaseLevel(set.level);
        set.level = nullptr;
    }
    characterSets.clear();
    labels.clear();
    objects.clear();
    if (loader && level) loader->releaseLevel(level);
    level = nullptr;
    xmlVersion.clear();
    hudVersion.clear();
    sceneName.clear();
    cameraName.clear();
}
