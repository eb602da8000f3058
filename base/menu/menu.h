/*
 * Declares the menu object, the plain structs that its pages are made of, and the state that lets
 * a script command last longer than one pass. Script text becomes tBlock lists, kept per page and
 * for the whole menu. A sequence advances through runningSequence and statementIndex, while a
 * function runs to its end inside one call. Both hand their statements to runStatement, which
 * either carries out a built-in command or passes the name on to the scripts. Commands that take
 * time keep their progress in members such as fadeClock, waitClock, frameCounter and taskPending,
 * so two commands of the same kind cannot overlap.
 */
#pragma once
#include <cstdint>

#include "base/config/xmlprocessor.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"
#include "implementation/kernel/iinputcomponent.h"

class ICamera;
class ICursor;
class IGeometry;
class IIntermediateLineObject;
class IIntermediateRender;
class ILevel;
class ILodData;
class IMaterial;
class IObject;
class IRenderComponent;
class IRenderTarget;
class IScriptComponent;
class IScriptEnvironment;
class IView;
class cText;

using tMenuCheatCallback = void (*)(int32_t argument);

// The XML-driven menu: pages of level objects with items, labels and scripts,
// run by sequences and functions of its small command language. It is the
// active input component of its scope while a menu is shown, and once per
// pass runs the current sequence, refreshes the labels and recomputes the
// items' hit areas.
class cMenu : public tNodeState<IInputComponent> {
public:
    using tXmlNode = IXmlProcessor::IXmlNode;

    // Command and message results.
    enum : int32_t { RESULT_NOT_HANDLED = 0, RESULT_DONE = 1, RESULT_PENDING = 2, RESULT_FAILED = -1 };
    enum tNavigation : int32_t { NAV_UP = 0, NAV_LEFT, NAV_RIGHT, NAV_DOWN, NAV_SELECT, NAV_BACK, NAV_NONE };

    // The largest uint8_t value, kept apart from the real indices; inputComponentIndex starts with
    // it, so it has to be ruled out before that member is used as an index.
    static constexpr uint8_t NONE = 255;
    static constexpr uint16_t N_KEYMAP = 6;
    // Leaves room for the terminator in tCheat::word: 29 characters and the closing zero fill its
    // 30 bytes.
    static constexpr uint32_t MAX_CHEAT_WORD = 29;

    // A sequence or a function.
    struct tBlock {
        // The two string arrays run in parallel: statementNames[i] goes with
        // statementParameters[i] for i below nStatement. For "wait(2, true);" the pair is "wait"
        // and "2, true". The strings are separate heap copies, so the script text need not outlive
        // the block. Both arrays are allocated even when nStatement is 0.
        char* name;
        char** statementNames;
        char** statementParameters;
        uint32_t nStatement;
    };

    struct tLabel {
        tXmlNode* node;
        cText* text;
    };

    struct tItem {
        IScriptComponent* script;
        tXmlNode* node;
        tLabel* label;
        float offset[4];
        float normal[4][3];
        uint8_t tabPrev, tabNext;
        uint8_t dynamic;
        uint8_t hitAreaValid;
    };

    // The blocks in sequences and functions are searched before those of the whole menu, so a page
    // can replace a menu-wide block by using its name. nItem is the length of items. activeItem
    // may be null; while it is set, its script is the first to get the messages sent by a running
    // function.
    struct tPage {
        IScriptComponent* script;
        tXmlNode* node;
        const char* groupName;
        ILevel* level;
        tItem* initItem;
        tItem* backItem;
        tItem* activeItem;
        tItem* selectedItem;
        tCountedArray<tBlock*, uint8_t> sequences;
        tCountedArray<tBlock*, uint8_t> functions;
        uint8_t nItem, nLabel;
        tItem* items;
        tLabel* labels;
        // Handed to the page script; made with it and freed with it.
        tXmlNode** labelNodes;
        cText** labelTexts;
    };

    struct tCheat {
        char word[MAX_CHEAT_WORD + 1];
        uint8_t progress;
        uint8_t page;
        int32_t argument;
        tMenuCheatCallback callback;
    };

    cMenu();
    ~cMenu() override;
    // The menu holds raw pointers that it frees itself, such as taskText and the image objects. A
    // member-by-member copy would free them a second time.
    cMenu(const cMenu&) = delete;
    cMenu& operator=(const cMenu&) = delete;

    void print() override {}

    // Dependency node.
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    // Input component.
    void setObject(cObject*) override {}
    uint16_t getNKeymap() override { return N_KEYMAP; }
    uint16_t getKeymapCode(uint16_t index) override;
    uint8_t getControlState(uint16_t index) override;
    virtual uint8_t getControllerID() { return 0; }
    void handleKeyevent(uint16_t key, uint8_t state) override;
    void handleMouseevent(uint16_t entry, float value) override;
    void handleAxisevent(uint16_t code, float value) override { handleJoystickevent(code, value); }
    void handleJoystickevent(uint16_t code, float value);

    // Menu operations.
    virtual void loadXml(const char* fileName);
    virtual void setMenuScriptComponent(IScriptComponent* scriptComponent);
    virtual void setCursor(ICursor* newCursor) { cursor = newCursor; }
    virtual void setView(IView* newView) { view = newView; }
    virtual void setCamera(ICamera* newCamera) { camera = newCamera; }
    virtual void addRenderTarget(IRenderTarget* renderTarget);
    // Forgets a render target that goes away before the menu does.
    virtual void removeRenderTarget(IRenderTarget* renderTarget);
    virtual void addCommonScriptParameterVoid(const char* paramName, void* value);
    virtual IScriptComponent* findScriptComponentById(const char* id);
    virtual void load();
    virtual void unload();
    // Runs one statement once, outside the running sequence. Null parameters count as an empty
    // text. A command that needs several passes answers RESULT_PENDING, and the caller then has to
    // call again with the same arguments until the result changes.
    virtual int32_t runCommand(const char* name, const char* parameters);
    // Words longer than MAX_CHEAT_WORD characters are refused.
    virtual void addCheat(const char* word, const char* pageName, tMenuCheatCallback callback, int32_t argument);
    virtual int32_t classifyKey(uint16_t keyCode);

    // State, for the games' scripts and for tests.
    tPage* getCurrentPage() const { return currentPage; }
    uint8_t getNPage() const { return pages.count; }
    tPage* getPage(uint8_t index) const { return index < pages.count ? pages[index] : nullptr; }
    tPage* findPage(const char* id) const;
    const tBlock* getRunningSequence() const { return runningSequence; }
    uint32_t getStatementIndex() const { return statementIndex; }
    uint8_t getNLevel() const { return levels.count; }
    uint8_t getNDocument() const { return documents.count; }
    uint8_t getNCheat() const { return cheats.count; }
    const tCheat* getCheat(uint8_t index) const { return index < cheats.count ? &cheats[index] : nullptr; }
    // Looks through the current page first and then the menu-wide blocks, and returns null when
    // neither has the name. The block stays owned by the list it was found in, so the pointer must
    // not be freed or kept beyond the life of that list.
    const tBlock* findBlock(const char* name, bool sequence) const;
    uint8_t getInputComponentIndex() const { return inputComponentIndex; }
    bool getSkipFlag() const { return skip != 0; }
    float getWaitClock() const { return waitClock; }
    IObject* getImage() const { return image; }
    bool isOverItem(const tItem* item, float x, float y);

    // Parses script text into blocks (exposed for the games' own script text).
    static void parseScript(const char* text, tCountedArray<tBlock*, uint8_t>* sequences,
                            tCountedArray<tBlock*, uint8_t>* functions);
    // Blocks that parseScript appends belong to the owner of the array and are given back through
    // this call. parseScript uses it itself for a block that no longer fits into the array.
    static void freeBlock(tBlock* block);

private:
    struct tCommonParameter {
        char* name;
        int32_t type;
        void* value;
    };
    struct tLevelEntry {
        const char* source; // points into the page document
        ILevel* level;
    };
    struct tDocument {
        char* fileName;
        IXmlProcessor* document;
    };
    struct tKeymapEntry {
        uint16_t code;
        uint8_t state;
    };

    // Loading.
    bool loadPageXml(const char* fileName);
    IXmlProcessor* parseDocument(const char* fileName);
    bool hasDocument(const char* fileName) const;
    void createTextForLabel(tPage* page, tLabel* label);
    void createScriptForPage(tPage* page);
    void createScriptForItem(tPage* page, tItem* item);
    IScriptComponent* makeScriptComponent(const char* scriptName);
    void fillCommonParameters(IScriptEnvironment* environment);
    void destroyPageParts(tPage* page);
    void destroyScriptComponent(IScriptComponent* component);
    static void freePage(tPage* page);

    // Pages.
    void refreshLabelText(tPage* page, tLabel* label);
    void showPage(tPage* page, bool visible, bool events);
    void switchToPage(tPage* page, bool hidePrevious);

    // Commands.
    int32_t runStatement(const char* name, const char* parameters, tItem* item);
    // The item may be null, in which case the message starts at the script of the current page.
    int32_t sendMessage(const char* name, const char* parameters, tItem* item);
    void runSequencePass();
    int32_t commandFade(const char* parameters, bool fadeOut);
    int32_t commandWait(const char* parameters);
    int32_t commandWaitFrame(const char* parameters);
    int32_t commandGameTask(const char* name, const char* parameters);
    int32_t commandSetPage(const char* parameters);
    int32_t commandSetActiveItem(const char* parameters);
    int32_t commandShowObject(const char* parameters, bool visible);
    void loadImage(const char* materialName);
    void deleteImage();

    // Input.
    void sendItemEvent(const char* name);
    bool canHandleItemMouseEvent(tItem* item, const char* name, float x, float y);
    void activateItem(tPage* page, tItem* item);
    void navigate(int32_t action);
    void updateMouseOver(float x, float y);
    void matchCheats(uint16_t keyCode);
    void calculateBoundingBoxes();
    void makeActive();

    tPage* currentPage = nullptr;
    // Borrowed from the block list of a page or of the menu, and null when no sequence runs.
    // Whoever frees those lists must clear it first, or the next pass would read a freed block.
    const tBlock* runningSequence = nullptr;
    // Index of the statement to run next. It stays where it is while that statement reports
    // RESULT_PENDING.
    uint32_t statementIndex = 0;
    tCountedArray<tPage*, uint8_t> pages;
    uint8_t inputComponentIndex = NONE;
    tCountedArray<tBlock*, uint8_t> menuSequences;
    tCountedArray<tBlock*, uint8_t> menuFunctions;
    // The global volume noted when a fade-out with sound begins. Later fade steps scale this
    // value, and a fade-in returns to it; until a first fade-out it is 1.
    float savedVolume = 1.0f;
    // Seconds spent in the current fade, shared by fadeIn and fadeOut. Exactly 0 means that no
    // fade has begun, so each finished fade has to reset it.
    float fadeClock = 0.0f;
    float waitClock = 0.0f;
    IScriptComponent* menuScriptComponent = nullptr;
    ICursor* cursor = nullptr;
    IView* view = nullptr;
    ICamera* camera = nullptr;
    cDependencyGraph* dependencyGraph = nullptr;
    // Passed on with dependencyGraph when the full-view image is inserted, so both need to be set
    // before an image is loaded.
    int32_t graphValue = 0;
    float mouseX = 0.0f, mouseY = 0.0f, mouseLeft = 0.0f, mouseRight = 0.0f;
    float joystickRepeat[2] = {};
    uint8_t joystickActive[2] = {};
    tCountedArray<tCommonParameter, uint16_t> commonParameters;
    tCountedArray<tKeymapEntry, uint16_t> keymap;
    uint8_t inserted = 0;
    uint32_t frameCounter = 0;
    // This and the four pointers below are set together after a complete load and cleared
    // together. A non-null image means that the render, level-of-detail and geometry pointers are
    // valid too, while imageMaterial can still be null.
    IObject* image = nullptr;
    IRenderComponent* imageRender = nullptr;
    ILodData* imageLod = nullptr;
    IGeometry* imageGeometry = nullptr;
    IMaterial* imageMaterial = nullptr;
    tCountedArray<IRenderTarget*, uint8_t> renderTargets; // kept null-terminated
    tCountedArray<tLevelEntry, uint8_t> levels;
    tCountedArray<const char*, uint16_t> groupNames; // kept null-terminated while loaded
    tCountedArray<tDocument, uint8_t> documents;
    // A request to end a skippable wait. The wait that honours it sets it back to 0, so one
    // request ends one wait.
    uint8_t skip = 0;
    IIntermediateRender* outlineRender = nullptr;
    IIntermediateLineObject* outline = nullptr;
    tCountedArray<tCheat, uint8_t> cheats;
    // Set between the two calls that a game task command needs: the first queues the task, the
    // second finds the flag, clears it and reports the command as done.
    uint8_t taskPending = 0;
    // The scheduler keeps the text of a game task by pointer, so it lives here until the next task.
    char* taskText = nullptr;
    // Number of runFunction calls now on the stack. Each call that raises it must lower it again
    // before returning, or later functions would be refused as nested too deeply.
    uint8_t functionDepth = 0;
    // True while the running sequence's statement started a sequence.
    uint8_t sequenceRestarted = 0;
};

cBase* createMenu();
