#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ILevel;
class IObject;

// What the racing menu's actions do (the command of a "menu.xml" action).
enum MENU_ACTION_COMMAND : int32_t {
    MENU_ACTION_NONE = 0,
    MENU_ACTION_NEXT_POINT = 1,
    MENU_ACTION_NEXT_PAGE = 2,
    MENU_ACTION_NEXT_LOAD_SEQUENCE = 3,
    MENU_ACTION_CHANGE_MAP = 4,
    MENU_ACTION_CHANGE_RACE = 5,
    MENU_ACTION_CHANGE_CAR = 6,
    MENU_ACTION_CHANGE_PAINT = 7,
    MENU_ACTION_CHANGE_TYPE = 8,
    MENU_ACTION_CHANGE_MODEL = 9,
    MENU_ACTION_INCREASE = 10,
    MENU_ACTION_DECREASE = 11,
    MENU_ACTION_SELECT_PROFILE = 12,
    MENU_ACTION_KICK = 13,
    MENU_ACTION_ENTER_CHAT_MESSAGE = 14,
    MENU_ACTION_CANCEL_CHAT_MESSAGE = 15,
    MENU_ACTION_SEND_CHAT_MESSAGE = 16,
    MENU_ACTION_SELECT_MUSIC_TRACK = 17,
    MENU_ACTION_SET_READY_FLAG = 18,
    MENU_ACTION_DEFAULT_SETTINGS = 19,
    MENU_ACTION_REBIND_CONTROL = 20,
    MENU_ACTION_CHANGE_INPUT_DEVICE = 21,
    MENU_ACTION_SHOW_ARE_YOU_SURE_BOX = 22,
    MENU_ACTION_SHOW_MESSAGE_BOX = 23,
    // Not in the description's files: the menu's own word to the lobby that a
    // box answered there ends the visit.
    MENU_ACTION_LEAVE_LOBBY = 1000,
};

// The commands of a load sequence; 17 is not used.
enum MENU_EVENT_TYPE : int32_t {
    EVENT_DO_NOTHING = 0,
    EVENT_LOADIMAGE = 1,
    EVENT_DELETEIMAGE = 2,
    EVENT_LOADPAGE = 3,
    EVENT_KILLMENU = 4,
    EVENT_INITGAME = 5,
    EVENT_KILLGAME = 6,
    EVENT_SLEEP = 7,
    EVENT_FADEOUT = 8,
    EVENT_FADEOUT_NITRO_FLAME = 9,
    EVENT_FADEIN = 10,
    EVENT_EXIT = 11,
    EVENT_RESTART = 12,
    EVENT_VIDEOPLAY = 13,
    EVENT_PLAYMUSIC = 14,
    EVENT_PAUSEGAME = 15,
    EVENT_SET_RACE = 16,
    EVENT_UNPAUSEGAME = 18,
    EVENT_CREATE_ANIMATED_RACE_LOADING_SCREEN = 19,
    EVENT_DELETE_ANIMATED_RACE_LOADING_SCREEN = 20,
    EVENT_CREATE_ANIMATED_GAME_LOADING_SCREEN = 21,
    EVENT_DELETE_ANIMATED_GAME_LOADING_SCREEN = 22,
    EVENT_CREATE_ANIMATED_MENU_LOADING_SCREEN = 23,
    EVENT_DELETE_ANIMATED_MENU_LOADING_SCREEN = 24,
    EVENT_CREATE_ANIMATED_SIMULATOR_LOADING_SCREEN = 25,
    EVENT_DELETE_ANIMATED_SIMULATOR_LOADING_SCREEN = 26,
};

// The element kinds of "menu.xml", classified from the word after '<'.
enum MENU_ELEMENT_KIND : uint8_t {
    MENU_ELEMENT_ENVIRONMENT = 0,
    MENU_ELEMENT_LEVEL,
    MENU_ELEMENT_CHARACTER_SET,
    MENU_ELEMENT_PAGE,
    MENU_ELEMENT_INIT,
    MENU_ELEMENT_LABEL,
    MENU_ELEMENT_POINT,
    MENU_ELEMENT_ACTION,
    MENU_ELEMENT_INPUT_FIELD,
    MENU_ELEMENT_LOAD_SEQUENCE,
    MENU_ELEMENT_LOAD_IMAGE, // 10: the first load-sequence command
    MENU_ELEMENT_DELETE_IMAGE,
    MENU_ELEMENT_LOAD_PAGE,
    MENU_ELEMENT_KILL_MENU,
    MENU_ELEMENT_LOAD_RACE,
    MENU_ELEMENT_KILL_RACE,
    MENU_ELEMENT_SLEEP,
    MENU_ELEMENT_FADE_OUT_NITRO_FLAME,
    MENU_ELEMENT_FADE_OUT,
    MENU_ELEMENT_FADE_IN,
    MENU_ELEMENT_EXIT,
    MENU_ELEMENT_RESTART,
    MENU_ELEMENT_VIDEO_PLAY,
    MENU_ELEMENT_PLAY_MUSIC,
    MENU_ELEMENT_PAUSE_GAME,
    MENU_ELEMENT_UNPAUSE_GAME,
    MENU_ELEMENT_CREATE_RACE_LOADING,
    MENU_ELEMENT_DELETE_RACE_LOADING,
    MENU_ELEMENT_CREATE_GAME_LOADING,
    MENU_ELEMENT_DELETE_GAME_LOADING,
    MENU_ELEMENT_CREATE_MENU_LOADING,
    MENU_ELEMENT_DELETE_MENU_LOADING,
    MENU_ELEMENT_CREATE_SIMULATOR_LOADING,
    MENU_ELEMENT_DELETE_SIMULATOR_LOADING,
    MENU_ELEMENT_SET_RACE, // 34
    MENU_ELEMENT_UNKNOWN = 255,
};

constexpr uint32_t MENU_NUM_CODES = 256;
constexpr uint32_t MENU_MAX_ENTRIES = 255; // every list of the description counts in 8 bits
constexpr uint32_t MENU_NO_CHARACTER = 0xFFFFFFFFu;
constexpr uint32_t MENU_LABEL_TEXT_SIZE = 128;
constexpr float MENU_LARGEST_FLOAT = 3.4028235e38f;

struct tMenuCharacterSet {
    std::string name;
    std::string objectDir;
    std::string objectNames[MENU_NUM_CODES]; // empty where the code has no letter
    uint32_t characterObjectIDs[MENU_NUM_CODES];
    float advances[MENU_NUM_CODES];
    float heights[MENU_NUM_CODES];
    float shifts[MENU_NUM_CODES];
    ILevel* level = nullptr;
};

enum tMenuAlign : int32_t { MENU_ALIGN_LEFT = 0, MENU_ALIGN_RIGHT = 1, MENU_ALIGN_MIDDLE = 2 };

// One pooled 3D letter of a label.
struct tMenuLetter {
    IObject* object = nullptr;
    uint8_t inUse = 0;
};

struct tMenuLabel {
    std::string name;
    std::string value; // the text, or the record member named by refValue
    std::string format;
    bool hasFormat = false;
    char shownText[MENU_LABEL_TEXT_SIZE] = {};
    std::vector<tMenuLetter> letters[MENU_NUM_CODES];
    int32_t align = MENU_ALIGN_LEFT;
    float fixSize = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float baseColour[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // the colour of its own material
    float width = 0.0f;
    uint8_t characterSet = 0;
    uint8_t hasRefValue = 0;
    uint8_t dynamic = 0;
    uint8_t needsRefresh = 0;
    uint8_t skipOnNavigation = 0;
    float scrollValue = MENU_LARGEST_FLOAT;
    float revealLimit = MENU_LARGEST_FLOAT;
    float hideLimit = 0.0f;
};

enum tMenuMaterialKind : int32_t { MENU_MATERIAL_LABEL = 0, MENU_MATERIAL_OBJECT = 1 };

struct tMenuMaterialChange {
    std::string targetName;
    int32_t kind = MENU_MATERIAL_LABEL;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

struct tMenuVisibilityChange {
    std::string objectName;
    uint8_t visible = 0;
};

struct tMenuPoint {
    std::string id;
    std::string objectName;
    float screenQuad[4][2] = {};
    std::string moveCameraTarget; // empty: the camera stays
    std::vector<tMenuMaterialChange> materialChanges;
    std::vector<tMenuVisibilityChange> visibilityChanges;
    uint8_t disabled = 0;
};

// The argument of the kick command that carries the yes of its question.
constexpr const char* KICK_ANSWER_YES = "yes";
// The page a page change names to go back where the page was opened from.
constexpr const char* PREVIOUS_PAGE = "_PREVPAGE_";

struct tMenuAction {
    std::string pointId;
    uint16_t key = 0;
    uint8_t hasTurnOver = 0;
    uint8_t mouse = 1;
    std::string argument;
    bool hasArgument = false;
    int32_t command = MENU_ACTION_NONE;
    int32_t amount = 0;
    int32_t limit = 0;
    int32_t turnOverValue = 0;
    std::string sound;     // empty: none
    std::string hideGroup; // empty: none
    std::string showGroup; // empty: none
};

struct tMenuInputField {
    std::string id;
    std::string refValue;
    uint32_t maxLength = 10;
    uint32_t cursor = 0;
};

struct tMenuPage {
    std::string name;
    std::string groupName;
    std::string initialPoint; // empty: the page selects no point when shown
    tMenuPoint* activePoint = nullptr;
    std::vector<tMenuLabel> labels;
    std::vector<tMenuPoint> points;
    std::vector<tMenuAction> actions;
    std::vector<tMenuInputField> inputFields;

    tMenuPoint* findPoint(const char* id);
    tMenuLabel* findLabel(const char* name);
};

struct tTimedEventArgument {
    float time = 0.0f;
    uint8_t flag = 0; // canSkip for a sleep, volumeChange for a fade
};

struct tLoadSequenceCommand {
    int32_t type = EVENT_DO_NOTHING;
    std::string text; // image, page, music, race index, video file or loading-screen text
    bool hasText = false;
    tTimedEventArgument timed;
};

struct tLoadSequence {
    std::string name;
    bool hasName = false;
    std::vector<tLoadSequenceCommand> commands;
};

// The racing menu's description "menu.xml" (or its scrambled cache
// "menu.xml.bin"): read line by line against fixed scan templates, one
// element per line, never as a structured XML document.
class cBrevoldTrackMenuDescription {
public:
    static constexpr const char* FILE_NAME = "menu.xml";
    static constexpr uint32_t LINE_BUFFER_SIZE = 1024;
    static constexpr uint32_t VALUE_LIMIT = 127;
    static constexpr uint32_t CACHE_KEY_LENGTH = 16;

    // The colour of a named material ("custom/<name>"); false leaves white.
    using tColourLookup = bool (*)(const char* materialName, float colour[4]);

    cBrevoldTrackMenuDescription() = default;
    cBrevoldTrackMenuDescription(const cBrevoldTrackMenuDescription&) = delete;
    cBrevoldTrackMenuDescription& operator=(const cBrevoldTrackMenuDescription&) = delete;

    void setColourLookup(tColourLookup lookup) { colourLookup = lookup; }
    // Reads the file (or the newer cache), rewrites the cache and parses it.
    // False when nothing could be opened or the menu element was not read whole;
    // what was read before a failure stays.
    bool load();
    // Parses a text already in memory. True when the menu element was read whole.
    bool parse(const char* text, size_t length);
    void clear();

    const std::string& getEnvironmentName() const { return environmentName; }
    const std::string& getLevelFileName() const { return levelFileName; }
    std::vector<tMenuCharacterSet>& getCharacterSets() { return characterSets; }
    std::vector<tMenuPage>& getPages() { return pages; }
    std::vector<tLoadSequence>& getLoadSequences() { return loadSequences; }
    tMenuPage* findPage(const char* name);
    // Null finds the first sequence without a name.
    tLoadSequence* findLoadSequence(const char* name);
    int32_t findCharacterSet(const std::string& name) const;

    static uint16_t translateKey(const char* name);
    static uint8_t classifyElement(const char* element);
    // One leading and one trailing double quote removed.
    static std::string stripQuotes(const char* value);

    // XOR with the cache key, byte i with key byte i mod 16; undoes itself.
    static void scramble(uint8_t* bytes, size_t length);
    static void setCacheKey(const uint8_t key[CACHE_KEY_LENGTH]);
    static void resetCacheKey();

private:
    bool readText();
    bool readNextLine();
    bool readNextElement();
    void readHeader();
    bool readMenu();
    void readCharacterSet();
    void readPage();
    void readInit(tMenuPage& page);
    void readLabel(tMenuPage& page);
    void readPoint(tMenuPage& page);
    void readAction(tMenuPage& page);
    void readInputField(tMenuPage& page);
    void readLoadSequence();
    void readLoadSequenceCommand(tLoadSequence& sequence, uint8_t kind);
    void lookUpColour(const std::string& material, float colour[4]) const;
    bool atEnd() const { return cursor >= text.size(); }
    bool isClosing(const char* closing) const;

    std::string text;
    size_t cursor = 0;
    uint32_t lineNumber = 0;
    char lineBuffer[LINE_BUFFER_SIZE] = {};
    const char* element = lineBuffer;
    tColourLookup colourLookup = nullptr;

    std::string environmentName;
    std::string levelFileName;
    std::vector<tMenuCharacterSet> characterSets;
    std::vector<tMenuPage> pages;
    std::vector<tLoadSequence> loadSequences;
};
