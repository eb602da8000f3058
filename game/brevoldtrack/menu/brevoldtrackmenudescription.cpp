#include "game/brevoldtrack/menu/brevoldtrackmenudescription.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/config/cachedtext.h"
#include "base/config/configfile.h"
#include "game/brevoldtrack/text/brevoldtrackdescriptionline.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/scrambledcache.h"

namespace {

constexpr const char* LINE_TOO_LONG = "Line %u of <%s> is longer than %u characters; skipped";
constexpr uint32_t WORD_SIZE = cBrevoldTrackMenuDescription::LINE_BUFFER_SIZE;
// The loading-screen texts may fill a whole line; every other value is one short word.
constexpr uint32_t LONG_VALUE_LIMIT = cBrevoldTrackMenuDescription::LINE_BUFFER_SIZE - 1;

const uint8_t DEFAULT_CACHE_KEY[cBrevoldTrackMenuDescription::CACHE_KEY_LENGTH] = {
    'K', 'r', 'v', 'M', 'e', 'n', 'u', 'C', 'a', 'c', 'h', 'e', 'K', 'e', 'y', 0};
uint8_t cacheKey[cBrevoldTrackMenuDescription::CACHE_KEY_LENGTH] = {'K', 'r', 'v', 'M', 'e', 'n', 'u', 'C',
                                                                    'a', 'c', 'h', 'e', 'K', 'e', 'y', 0};

const char* const ELEMENT_NAMES[] = {
    "environment",       "level",           "characterSet",      "page",
    "init",              "label",           "point",             "action",
    "inputField",        "loadSequence",    "loadImage",         "deleteImage",
    "loadPage",          "killMenu",        "loadRace",          "killRace",
    "sleep",             "fadeOutNitroFlame", "fadeOut",         "fadeIn",
    "exit",              "restart",         "videoPlay",         "playMusic",
    "pauseGame",         "unpauseGame",     "createRaceLoaing",  "deleteRaceLoaing",
    "createGameLoading", "deleteGameLoading", "createMenuLoading", "deleteMenuLoading",
    "createSimulatorLoaing", "deleteSimulatorLoaing", "setRace"};
constexpr uint8_t NUM_ELEMENT_NAMES = uint8_t(sizeof(ELEMENT_NAMES) / sizeof(ELEMENT_NAMES[0]));

bool startsWithNoCase(const char* line, const char* prefix)
{
    return strncasecmp(line, prefix, std::strlen(prefix)) == 0;
}

bool startsWith(const char* line, const char* prefix)
{
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Scanned words live in line-sized buffers, so no word can overrun them; a
// word longer than its limit makes the whole line not match.
struct tWords {
    char w[8][WORD_SIZE];
    bool fit(int count, uint32_t limit = cBrevoldTrackMenuDescription::VALUE_LIMIT) const
    {
        for (int i = 0; i < count; ++i)
            if (std::strlen(w[i]) > limit) return false;
        return true;
    }
};

bool isTrue(const char* value)
{
    return std::strcmp(value, "\"true\"") == 0;
}

// A command element whose value is empty scans the closing element as its word.
bool isClosingWord(const char* word)
{
    return word[0] == '<' && word[1] == '/';
}

// The action commands that carry one word between their tags.
struct tActionRow {
    const char* beginning;
    const char* pattern;
    int32_t command; // -1 sound, -2 group to hide, -3 group to show
};

const tActionRow ACTION_ROWS[] = {
    {"<playSound", "<playSound >%s</playSound >", -1},
    {"<hideGroup", "<hideGroup >%s</hideGroup >", -2},
    {"<showGroup", "<showGroup >%s</showGroup >", -3},
    {"<nextPoint", "<nextPoint >%s</nextPoint >", MENU_ACTION_NEXT_POINT},
    {"<nextPage", "<nextPage >%s</nextPage >", MENU_ACTION_NEXT_PAGE},
    {"<nextLoadSequence", "<nextLoadSequence >%s</nextLoadSequence >", MENU_ACTION_NEXT_LOAD_SEQUENCE},
    {"<changeMap", "<changeMap >%s</changeMap >", MENU_ACTION_CHANGE_MAP},
    {"<changeRace", "<changeRace >%s</changeRace >", MENU_ACTION_CHANGE_RACE},
    {"<changeCar", "<changeCar >%s</changeCar >", MENU_ACTION_CHANGE_CAR},
    {"<changeType", "<changeType >%s</changeType >", MENU_ACTION_CHANGE_TYPE},
    {"<changeModel", "<changeModel >%s</changeModel >", MENU_ACTION_CHANGE_MODEL},
    {"<changePaint", "<changePaint >%s</changePaint >", MENU_ACTION_CHANGE_PAINT},
    {"<increase", nullptr, MENU_ACTION_INCREASE},
    {"<decrease", nullptr, MENU_ACTION_DECREASE},
    {"<selectProfile", "<selectProfile >%s</selectProfile >", MENU_ACTION_SELECT_PROFILE},
    {"<enterChatMessage", "", MENU_ACTION_ENTER_CHAT_MESSAGE},
    {"<kick", "<kick >%s</kick >", MENU_ACTION_KICK},
    {"<cancelChatMessage", "", MENU_ACTION_CANCEL_CHAT_MESSAGE},
    {"<sendChatMessage", "", MENU_ACTION_SEND_CHAT_MESSAGE},
    {"<selectMusicTrack", "<selectMusicTrack >%s</selectMusicTrack >", MENU_ACTION_SELECT_MUSIC_TRACK},
    {"<setReadyFlag", "<setReadyFlag >%s</setReadyFlag >", MENU_ACTION_SET_READY_FLAG},
    {"<defaultSettings", "<defaultSettings >%s</defaultSettings >", MENU_ACTION_DEFAULT_SETTINGS},
    {"<rebindControl", "<rebindControl >%s</rebindControl >", MENU_ACTION_REBIND_CONTROL},
    {"<changeInputDevice", "<changeInputDevice >%s</changeInputDevice >", MENU_ACTION_CHANGE_INPUT_DEVICE},
    {"<showAreYouSureBox", "<showAreYouSureBox >%s</showAreYouSureBox >", MENU_ACTION_SHOW_ARE_YOU_SURE_BOX},
    {"<showMessageBox", "<showMessageBox >%s</showMessageBox >", MENU_ACTION_SHOW_MESSAGE_BOX},
};

} // namespace

tMenuPoint* tMenuPage::findPoint(const char* id)
{
    if (!id) return nullptr;
    for (tMenuPoint& point : points)
        if (point.id == id) return &point;
    return nullptr;
}

tMenuLabel* tMenuPage::findLabel(const char* labelName)
{
    if (!labelName) return nullptr;
    for (tMenuLabel& label : labels)
        if (label.name == labelName) return &label;
    return nullptr;
}

void cBrevoldTrackMenuDescription::scramble(uint8_t* bytes, size_t length)
{
    scrambleBytes(bytes, length, cacheKey, CACHE_KEY_LENGTH);
}

void cBrevoldTrackMenuDescription::setCacheKey(const uint8_t key[CACHE_KEY_LENGTH])
{
    std::memcpy(cacheKey, key, CACHE_KEY_LENGTH);
}

void cBrevoldTrackMenuDescription::resetCacheKey()
{
    std::memcpy(cacheKey, DEFAULT_CACHE_KEY, CACHE_KEY_LENGTH);
}

uint16_t cBrevoldTrackMenuDescription::translateKey(const char* name)
{
    static const struct {
        const char* name;
        uint16_t code;
    } keys[] = {{"\"up\"", 200},     {"down", 208},     {"\"down\"", 208},   {"left", 203},
                {"\"left\"", 203},   {"right", 205},    {"\"right\"", 205},  {"enter", 28},
                {"\"enter\"", 28},   {"esc", 1},        {"\"esc\"", 1}};
    if (name)
        for (const auto& key : keys)
            if (strcasecmp(name, key.name) == 0) return key.code;
    KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuScript::translateKey", "Unsupported key name: %s", name ? name : "(null)");
    return 0;
}

uint8_t cBrevoldTrackMenuDescription::classifyElement(const char* line)
{
    char word[WORD_SIZE];
    if (!line || std::sscanf(line, "<%1023s", word) != 1) return MENU_ELEMENT_UNKNOWN;
    // The name ends before a slash ("<exit/>") or a bracket that a quoted value
    // follows directly ("<loadImage>\"logo\"").
    if (char* end = std::strpbrk(word + 1, "/>")) *end = '\0';
    for (uint8_t i = 0; i < NUM_ELEMENT_NAMES; ++i)
        if (strcasecmp(word, ELEMENT_NAMES[i]) == 0) return i;
    return MENU_ELEMENT_UNKNOWN;
}

std::string cBrevoldTrackMenuDescription::stripQuotes(const char* value)
{
    std::string s = value ? value : "";
    if (!s.empty() && s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

void cBrevoldTrackMenuDescription::clear()
{
    text.clear();
    cursor = 0;
    environmentName.clear();
    levelFileName.clear();
    characterSets.clear();
    pages.clear();
    loadSequences.clear();
}

tMenuPage* cBrevoldTrackMenuDescription::findPage(const char* name)
{
    if (!name) return nullptr;
    for (tMenuPage& page : pages)
        if (page.name == name) return &page;
    return nullptr;
}

tLoadSequence* cBrevoldTrackMenuDescription::findLoadSequence(const char* name)
{
    for (tLoadSequence& sequence : loadSequences) {
        if (!name && !sequence.hasName) return &sequence;
        if (name && sequence.hasName && sequence.name == name) return &sequence;
    }
    return nullptr;
}

int32_t cBrevoldTrackMenuDescription::findCharacterSet(const std::string& name) const
{
    for (size_t i = 0; i < characterSets.size(); ++i)
        if (characterSets[i].name == name) return int32_t(i);
    return -1;
}

void cBrevoldTrackMenuDescription::lookUpColour(const std::string& material, float colour[4]) const
{
    colour[0] = colour[1] = colour[2] = colour[3] = 1.0f;
    if (!colourLookup) return;
    const std::string name = "custom/" + material;
    float found[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (colourLookup(name.c_str(), found)) std::memcpy(colour, found, sizeof(found));
}

bool cBrevoldTrackMenuDescription::readText()
{
    const tCachedTextSource source{FILE_NAME,
                                   cacheKey,
                                   CACHE_KEY_LENGTH,
                                   tCachedTextChoice::NEWER,
                                   nullptr,
                                   MODULE_GAME,
                                   "cBrevoldTrackMenuDescription::readMenuDescription"};
    if (!readCachedText(source, &text)) return false;
    cursor = 0;
    lineNumber = 0;
    return true;
}

bool cBrevoldTrackMenuDescription::readNextLine()
{
    element = lineBuffer;
    return readBrevoldTrackDescriptionLine(text, cursor, lineNumber, lineBuffer, LINE_BUFFER_SIZE, FILE_NAME,
                                           "cBrevoldTrackMenuDescription::readNextLine");
}

bool cBrevoldTrackMenuDescription::readNextElement()
{
    static const char* method = "cBrevoldTrackMenuDescription::readNextElement";
    for (;;) {
        if (!readNextLine()) return false;
        const char* first = lineBuffer;
        while (*first == ' ' || *first == '\t') ++first;
        if (!*first) continue;
        char normalized[LINE_BUFFER_SIZE];
        if (!normaliseBrevoldTrackDescriptionLine(first, normalized, sizeof(normalized),
                                                  eDescriptionClosing::BRACKETS_AND_END_TAGS)) {
            KLOG_WRN(MODULE_GAME, method, LINE_TOO_LONG, unsigned(lineNumber), FILE_NAME,
                     unsigned(LINE_BUFFER_SIZE - 1));
            continue;
        }
        std::memcpy(lineBuffer, normalized, std::strlen(normalized) + 1);
        element = lineBuffer;
        return true;
    }
}

bool cBrevoldTrackMenuDescription::isClosing(const char* closing) const
{
    return startsWithNoCase(element, closing);
}

void cBrevoldTrackMenuDescription::readHeader()
{
    tWords v;
    if (!readNextElement() || std::sscanf(element, "<?xml version=%s?>", v.w[0]) != 1)
        KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuDescription::readHeader", "Header not found in <%s>!", FILE_NAME);
}

bool cBrevoldTrackMenuDescription::readMenu()
{
    tWords v;
    if (!readNextElement() || std::sscanf(element, "<menu version=%s>", v.w[0]) != 1) return false;
    for (;;) {
        if (!readNextElement()) return false;
        if (isClosing("</menu >")) return true;
        switch (classifyElement(element)) {
        case MENU_ELEMENT_ENVIRONMENT:
            if (std::sscanf(element, "<environment >%s</environment >", v.w[0]) != 1 || !v.fit(1)) return false;
            environmentName = v.w[0];
            break;
        case MENU_ELEMENT_LEVEL:
            if (std::sscanf(element, "<level filename=%s />", v.w[0]) != 1 || !v.fit(1)) return false;
            levelFileName = stripQuotes(v.w[0]);
            break;
        case MENU_ELEMENT_CHARACTER_SET: readCharacterSet(); break;
        case MENU_ELEMENT_PAGE: readPage(); break;
        case MENU_ELEMENT_LOAD_SEQUENCE: readLoadSequence(); break;
        default: break;
        }
    }
}

void cBrevoldTrackMenuDescription::readCharacterSet()
{
    static const char* method = "cBrevoldTrackMenuDescription::readCharacterSet";
    tWords v;
    tMenuCharacterSet* set = nullptr;
    if (std::sscanf(element, "<characterSet name=%s objectDir=%s >", v.w[0], v.w[1]) == 2 && v.fit(2) &&
        KCHECK(MODULE_GAME, method, characterSets.size() < MENU_MAX_ENTRIES)) {
        characterSets.emplace_back();
        set = &characterSets.back();
        set->name = stripQuotes(v.w[0]);
        set->objectDir = stripQuotes(v.w[1]);
        for (uint32_t c = 0; c < MENU_NUM_CODES; ++c) {
            set->characterObjectIDs[c] = MENU_NO_CHARACTER;
            set->advances[c] = set->heights[c] = set->shifts[c] = 0.0f;
        }
    }
    while (readNextElement() && !isClosing("</characterSet >")) {
        if (!set || !startsWithNoCase(element, "<char")) continue;
        int code = -1;
        if (std::strstr(element, "ccode")) {
            int number = 0;
            if (std::sscanf(element, "<char ccode= \"%d\" objectname=%s />", &number, v.w[0]) == 2) code = number & 0xFF;
        } else {
            char literal = 0;
            if (std::sscanf(element, "<char code= \"%c\" objectname=%s />", &literal, v.w[0]) == 2)
                code = uint8_t(literal);
        }
        if (code < 0 || !v.fit(1)) continue;
        set->objectNames[code] = stripQuotes(v.w[0]);
        set->characterObjectIDs[code] = MENU_NO_CHARACTER;
        set->advances[code] = set->heights[code] = 0.0f;
    }
}

void cBrevoldTrackMenuDescription::readPage()
{
    static const char* method = "cBrevoldTrackMenuDescription::readPage";
    tWords v;
    tMenuPage scratch; // a page that is not added still has its block read past
    tMenuPage* page = &scratch;
    if (std::sscanf(element, "<page name=%s groupName=%s>", v.w[0], v.w[1]) == 2 && v.fit(2) &&
        KCHECK(MODULE_GAME, method, pages.size() < MENU_MAX_ENTRIES)) {
        pages.emplace_back();
        page = &pages.back();
        page->name = stripQuotes(v.w[0]);
        page->groupName = stripQuotes(v.w[1]);
    }
    while (readNextElement() && !isClosing("</page >")) {
        switch (classifyElement(element)) {
        case MENU_ELEMENT_INIT: readInit(*page); break;
        case MENU_ELEMENT_LABEL: readLabel(*page); break;
        case MENU_ELEMENT_POINT: readPoint(*page); break;
        case MENU_ELEMENT_ACTION: readAction(*page); break;
        case MENU_ELEMENT_INPUT_FIELD: readInputField(*page); break;
        default: break;
        }
    }
}

void cBrevoldTrackMenuDescription::readInit(tMenuPage& page)
{
    tWords v;
    while (readNextElement() && !isClosing("</init >")) {
        if (!startsWithNoCase(element, "<setPoint")) continue;
        if (std::sscanf(element, "<setPoint >%s</setPoint >", v.w[0]) != 1 || !v.fit(1)) return;
        page.initialPoint = stripQuotes(v.w[0]);
    }
}

void cBrevoldTrackMenuDescription::readLabel(tMenuPage& page)
{
    static const char* method = "cBrevoldTrackMenuDescription::readLabel";
    tWords v;
    float fixSize = 0.0f;
    const bool reference = std::strstr(element, "refValue") != nullptr;
    const bool formatted = reference && std::strstr(element, "format") != nullptr;
    int wanted = 7;
    int got = 0;
    if (formatted) {
        wanted = 8;
        got = std::sscanf(element,
                          "<label name=%s dynamic=%s align=%s fixSize=%f charset=%s material=%s refValue=%s format=%s ",
                          v.w[0], v.w[1], v.w[2], &fixSize, v.w[3], v.w[4], v.w[5], v.w[6]);
    } else if (reference) {
        got = std::sscanf(element, "<label name=%s dynamic=%s align=%s fixSize=%f charset=%s material=%s refValue=%s ",
                          v.w[0], v.w[1], v.w[2], &fixSize, v.w[3], v.w[4], v.w[5]);
    } else {
        got = std::sscanf(element, "<label name=%s dynamic=%s align=%s fixSize=%f charset=%s material=%s value=%s ",
                          v.w[0], v.w[1], v.w[2], &fixSize, v.w[3], v.w[4], v.w[5]);
    }
    if (got != wanted || !v.fit(wanted - 1)) return;
    int32_t align = -1;
    if (std::strcmp(v.w[2], "\"left\"") == 0)
        align = MENU_ALIGN_LEFT;
    else if (std::strcmp(v.w[2], "\"right\"") == 0)
        align = MENU_ALIGN_RIGHT;
    else if (std::strcmp(v.w[2], "\"middle\"") == 0)
        align = MENU_ALIGN_MIDDLE;
    if (align < 0) {
        KLOG_WRN(MODULE_GAME, method, "Label alignment <%s> is not supported!", v.w[2]);
        return;
    }
    const int32_t set = findCharacterSet(stripQuotes(v.w[3]));
    if (set < 0) {
        KLOG_WRN(MODULE_GAME, method, "Invalid characterSet name: <%s>!", v.w[3]);
        return;
    }
    if (!KCHECK(MODULE_GAME, method, page.labels.size() < MENU_MAX_ENTRIES)) return;
    tMenuLabel label;
    label.name = stripQuotes(v.w[0]);
    label.dynamic = isTrue(v.w[1]) ? 1 : 0;
    label.align = align;
    label.fixSize = fixSize;
    label.characterSet = uint8_t(set);
    label.value = stripQuotes(v.w[5]);
    label.hasRefValue = reference ? 1 : 0;
    if (formatted) {
        label.format = stripQuotes(v.w[6]);
        label.hasFormat = true;
    }
    if (const char* width = std::strstr(element, "width=")) std::sscanf(width, "width=%f", &label.width);
    lookUpColour(stripQuotes(v.w[4]), label.colour);
    std::memcpy(label.baseColour, label.colour, sizeof(label.colour));
    page.labels.push_back(std::move(label));
}

void cBrevoldTrackMenuDescription::readPoint(tMenuPage& page)
{
    static const char* method = "cBrevoldTrackMenuDescription::readPoint";
    tWords v;
    tMenuPoint point;
    const bool named = std::sscanf(element, "<point id=%s objectName=%s>", v.w[0], v.w[1]) == 2 && v.fit(2);
    if (named) {
        point.id = stripQuotes(v.w[0]);
        point.objectName = stripQuotes(v.w[1]);
    }
    while (readNextElement() && !isClosing("</point >")) {
        if (startsWithNoCase(element, "<movecamera")) {
            if (std::sscanf(element, "<movecamera target=%s />", v.w[0]) == 1 && v.fit(1))
                point.moveCameraTarget = stripQuotes(v.w[0]);
        } else if (startsWithNoCase(element, "<changeMaterial")) {
            if (std::sscanf(element, "<changeMaterial name=%s type=%s newmaterial=%s />", v.w[0], v.w[1], v.w[2]) != 3 ||
                !v.fit(3) || point.materialChanges.size() >= MENU_MAX_ENTRIES)
                continue;
            tMenuMaterialChange change;
            change.targetName = stripQuotes(v.w[0]);
            if (std::strcmp(v.w[1], "\"label\"") == 0)
                change.kind = MENU_MATERIAL_LABEL;
            else if (std::strcmp(v.w[1], "\"object\"") == 0)
                change.kind = MENU_MATERIAL_OBJECT;
            else
                KASSERT_FAILED(MODULE_GAME, method);
            lookUpColour(stripQuotes(v.w[2]), change.colour);
            point.materialChanges.push_back(std::move(change));
        } else if (startsWithNoCase(element, "<setObjectVisible")) {
            if (std::sscanf(element, "<setObjectVisible name=%s visible=%s />", v.w[0], v.w[1]) != 2 || !v.fit(2) ||
                point.visibilityChanges.size() >= MENU_MAX_ENTRIES)
                continue;
            point.visibilityChanges.push_back({stripQuotes(v.w[0]), uint8_t(isTrue(v.w[1]) ? 1 : 0)});
        }
    }
    if (named && KCHECK(MODULE_GAME, method, page.points.size() < MENU_MAX_ENTRIES))
        page.points.push_back(std::move(point));
}

void cBrevoldTrackMenuDescription::readAction(tMenuPage& page)
{
    static const char* method = "cBrevoldTrackMenuDescription::readAction";
    tWords v;
    tMenuAction action;
    action.mouse = std::strstr(element, "mouse= \"false\"") ? 0 : 1;
    bool keep = std::sscanf(element, "<action key=%s pointId=%s>", v.w[0], v.w[1]) == 2 && v.fit(2);
    if (keep) {
        action.key = strcasecmp(v.w[0], "up") == 0 ? uint16_t(200) : translateKey(v.w[0]);
        action.pointId = stripQuotes(v.w[1]);
    }
    while (readNextElement() && !isClosing("</action >")) {
        const tActionRow* row = nullptr;
        for (const tActionRow& candidate : ACTION_ROWS)
            if (startsWith(element, candidate.beginning)) {
                row = &candidate;
                break;
            }
        if (!row) continue;
        const bool noArgument = row->pattern && row->pattern[0] == '\0';
        bool matched = noArgument;
        if (row->command == MENU_ACTION_INCREASE || row->command == MENU_ACTION_DECREASE) {
            const bool turnOver = std::strstr(element, "turnOverVal") != nullptr;
            const bool up = row->command == MENU_ACTION_INCREASE;
            int amount = 0, limit = 0, turnOverValue = 0;
            if (turnOver)
                matched = std::sscanf(element,
                                      up ? "<increase amount=%d limit=%d turnOverVal=%d >%s</increase >"
                                         : "<decrease amount=%d limit=%d turnOverVal=%d >%s</decrease >",
                                      &amount, &limit, &turnOverValue, v.w[0]) == 4;
            else
                matched = std::sscanf(element,
                                      up ? "<increase amount=%d limit=%d >%s</increase >"
                                         : "<decrease amount=%d limit=%d >%s</decrease >",
                                      &amount, &limit, v.w[0]) == 3;
            if (matched) {
                action.amount = amount;
                action.limit = limit;
                action.turnOverValue = turnOver ? turnOverValue : 0;
                action.hasTurnOver = turnOver ? 1 : 0;
            }
        } else if (!noArgument) {
            matched = std::sscanf(element, row->pattern, v.w[0]) == 1;
        }
        if (matched && !noArgument) matched = v.fit(1);
        const std::string argument = matched && !noArgument ? stripQuotes(v.w[0]) : std::string();
        if (!matched) return; // the action is dropped
        switch (row->command) {
        case -1: action.sound = argument; break;
        case -2: action.hideGroup = argument; break;
        case -3: action.showGroup = argument; break;
        default:
            action.command = row->command;
            action.hasArgument = !noArgument;
            action.argument = argument;
            break;
        }
    }
    if (keep && KCHECK(MODULE_GAME, method, page.actions.size() < MENU_MAX_ENTRIES))
        page.actions.push_back(std::move(action));
}

void cBrevoldTrackMenuDescription::readInputField(tMenuPage& page)
{
    static const char* method = "cBrevoldTrackMenuDescription::readInputField";
    tWords v;
    if (std::sscanf(element, "<inputField id=%s refValue=%s />", v.w[0], v.w[1]) != 2 || !v.fit(2)) return;
    if (!KCHECK(MODULE_GAME, method, page.inputFields.size() < MENU_MAX_ENTRIES)) return;
    tMenuInputField field;
    field.id = stripQuotes(v.w[0]);
    field.refValue = stripQuotes(v.w[1]);
    field.maxLength = field.refValue == "lobbyChatInputField" ? 27 : 10;
    page.inputFields.push_back(std::move(field));
}

void cBrevoldTrackMenuDescription::readLoadSequence()
{
    static const char* method = "cBrevoldTrackMenuDescription::readLoadSequence";
    tWords v;
    tLoadSequence scratch;
    tLoadSequence* sequence = &scratch;
    if (KCHECK(MODULE_GAME, method, loadSequences.size() < MENU_MAX_ENTRIES)) {
        loadSequences.emplace_back();
        sequence = &loadSequences.back();
        if (std::sscanf(element, "<loadSequence name=%s>", v.w[0]) == 1 && v.fit(1)) {
            sequence->name = stripQuotes(v.w[0]);
            sequence->hasName = true;
        }
    }
    while (readNextElement() && !isClosing("</loadSequence >")) {
        const uint8_t kind = classifyElement(element);
        if (kind >= MENU_ELEMENT_LOAD_IMAGE && kind <= MENU_ELEMENT_SET_RACE)
            readLoadSequenceCommand(*sequence, kind);
    }
}

void cBrevoldTrackMenuDescription::readLoadSequenceCommand(tLoadSequence& sequence, uint8_t kind)
{
    static const char* method = "cBrevoldTrackMenuDescription::readLoadSequenceCommand";
    tWords v;
    tLoadSequenceCommand command;
    float time = 0.0f;
    // A word between two tags, stripped of its quotes.
    auto word = [&](const char* pattern) {
        if (std::sscanf(element, pattern, v.w[0]) != 1 || !v.fit(1)) return false;
        command.text = stripQuotes(v.w[0]);
        command.hasText = true;
        return true;
    };
    // A loading-screen text, kept as written; an empty element gives none.
    auto longText = [&](const char* pattern) {
        if (std::sscanf(element, pattern, v.w[0]) != 1 || !v.fit(1, LONG_VALUE_LIMIT)) return false;
        if (!isClosingWord(v.w[0])) {
            command.text = v.w[0];
            command.hasText = true;
        }
        return true;
    };
    bool ok = true;
    switch (kind) {
    case MENU_ELEMENT_LOAD_IMAGE:
        command.type = EVENT_LOADIMAGE;
        ok = word("<loadImage >%s</loadImage >");
        break;
    case MENU_ELEMENT_DELETE_IMAGE: command.type = EVENT_DELETEIMAGE; break;
    case MENU_ELEMENT_LOAD_PAGE:
        command.type = EVENT_LOADPAGE;
        ok = word("<loadPage >%s</loadPage >");
        break;
    case MENU_ELEMENT_KILL_MENU: command.type = EVENT_KILLMENU; break;
    case MENU_ELEMENT_LOAD_RACE: command.type = EVENT_INITGAME; break;
    case MENU_ELEMENT_KILL_RACE: command.type = EVENT_KILLGAME; break;
    case MENU_ELEMENT_SLEEP:
        command.type = EVENT_SLEEP;
        ok = std::sscanf(element, "<sleep time=%f canSkip=%s />", &time, v.w[0]) == 2 && v.fit(1);
        command.timed = {time, uint8_t(isTrue(v.w[0]) ? 1 : 0)};
        break;
    case MENU_ELEMENT_FADE_OUT:
    case MENU_ELEMENT_FADE_IN:
        command.type = kind == MENU_ELEMENT_FADE_OUT ? EVENT_FADEOUT : EVENT_FADEIN;
        ok = std::sscanf(element, kind == MENU_ELEMENT_FADE_OUT ? "<fadeOut time=%f volumeChange=%s />"
                                                                : "<fadeIn time=%f volumeChange=%s />",
                         &time, v.w[0]) == 2 &&
             v.fit(1);
        // The written time covers the fade out and back in; one fade takes half of it.
        command.timed = {time * 0.5f, uint8_t(isTrue(v.w[0]) ? 1 : 0)};
        break;
    case MENU_ELEMENT_FADE_OUT_NITRO_FLAME: command.type = EVENT_FADEOUT_NITRO_FLAME; break;
    case MENU_ELEMENT_EXIT: command.type = EVENT_EXIT; break;
    case MENU_ELEMENT_RESTART: command.type = EVENT_RESTART; break;
    case MENU_ELEMENT_VIDEO_PLAY:
        command.type = EVENT_VIDEOPLAY;
        ok = std::sscanf(element, "<videoPlay filename=%s canSkip=%s>", v.w[0], v.w[1]) == 2 && v.fit(2);
        command.text = stripQuotes(v.w[0]);
        command.hasText = ok;
        command.timed.flag = uint8_t(ok && isTrue(v.w[1]) ? 1 : 0);
        break;
    case MENU_ELEMENT_PLAY_MUSIC:
        command.type = EVENT_PLAYMUSIC;
        ok = word("<playMusic >%s</playMusic >");
        break;
    case MENU_ELEMENT_PAUSE_GAME: command.type = EVENT_PAUSEGAME; break;
    case MENU_ELEMENT_SET_RACE:
        command.type = EVENT_SET_RACE;
        ok = word("<setRace >%s</setRace >");
        break;
    case MENU_ELEMENT_UNPAUSE_GAME: command.type = EVENT_UNPAUSEGAME; break;
    case MENU_ELEMENT_CREATE_RACE_LOADING:
        command.type = EVENT_CREATE_ANIMATED_RACE_LOADING_SCREEN;
        ok = longText("<createRaceLoaing >%s</createRaceLoaing >");
        break;
    case MENU_ELEMENT_DELETE_RACE_LOADING: command.type = EVENT_DELETE_ANIMATED_RACE_LOADING_SCREEN; break;
    case MENU_ELEMENT_CREATE_GAME_LOADING: command.type = EVENT_CREATE_ANIMATED_GAME_LOADING_SCREEN; break;
    case MENU_ELEMENT_DELETE_GAME_LOADING: command.type = EVENT_DELETE_ANIMATED_GAME_LOADING_SCREEN; break;
    case MENU_ELEMENT_CREATE_MENU_LOADING: command.type = EVENT_CREATE_ANIMATED_MENU_LOADING_SCREEN; break;
    case MENU_ELEMENT_DELETE_MENU_LOADING: command.type = EVENT_DELETE_ANIMATED_MENU_LOADING_SCREEN; break;
    case MENU_ELEMENT_CREATE_SIMULATOR_LOADING:
        command.type = EVENT_CREATE_ANIMATED_SIMULATOR_LOADING_SCREEN;
        ok = longText("<createSimulatorLoaing >%s</createSimulatorLoaing >");
        break;
    case MENU_ELEMENT_DELETE_SIMULATOR_LOADING: command.type = EVENT_DELETE_ANIMATED_SIMULATOR_LOADING_SCREEN; break;
    default: return;
    }
    if (!ok) return;
    if (!KCHECK(MODULE_GAME, method, sequence.commands.size() < MENU_MAX_ENTRIES)) return;
    sequence.commands.push_back(std::move(command));
}

bool cBrevoldTrackMenuDescription::parse(const char* source, size_t length)
{
    if (!source || source != text.data()) text.assign(source ? source : "", source ? length : 0);
    cursor = 0;
    lineNumber = 0;
    readHeader();
    const bool ok = readMenu();
    if (!ok) KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuScript::load", "Menu load failed from <%s>!", FILE_NAME);
    text.clear();
    text.shrink_to_fit();
    cursor = 0;
    return ok;
}

bool cBrevoldTrackMenuDescription::load()
{
    if (!readText()) {
        KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuScript::load", "Failed to open file <%s>!", FILE_NAME);
        return false;
    }
    return parse(text.data(), text.size());
}
