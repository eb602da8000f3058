#pragma once
#include <cstdint>
#include <vector>

#include "application/tool.h"

class cButton;
class cGame;
class cKernelTimerNode;
class cPausableKernelTimerNode;
class IDependencyNode;
class cEditorCamera;
class cInputField;
class ICursor;
class ILevel;
class ITransform;
class IMaterial;
class IRenderTarget;
class IScriptComponent;

// The level editor (init commands "initEditor" and "editor"): opens a level
// from "-loadLevel <path>" or an open-file dialog, shows it through the
// editor camera and hands the mouse and keys to the editor script. There is
// one editor at a time; the static operations work on it.
class cEditor : public cTool {
public:
    static constexpr uint32_t MAX_NAME = 256;

    cEditor();
    ~cEditor() override;
    cEditor(const cEditor&) = delete;
    cEditor& operator=(const cEditor&) = delete;

    void init(const char* commandLine, cPerspective* perspective, IView* view) override;

    // Edit mode: the editor camera and the editor's input scope.
    static void pauseGame();
    // Play mode; refused on a level without a game.
    static void unpauseGame();
    // Restarts every script of the level.
    static void resetGame();
    // The open dialog and reload, at the start of a later scheduler pass.
    static void scheduleOpenLevel();
    static void openLevel();
    static cEditor* getInstance() { return instance; }
    // Makes the game class whose rules script a level's "script" property
    // names, or null for a script no game plays. The program installs it;
    // without one every level opens bare.
    using tGameMaker = cGame* (*)(const char* levelScript);
    static void setGameMaker(tGameMaker maker) { gameMaker = maker; }
    // The level's "script" property (the first one), or "" when it has none.
    static bool readLevelScript(const char* levelFile, char* out, uint32_t outSize);
    // The game timer: disabled in edit mode, so the level's scripts,
    // animations and cameras stand still.
    static void setGameTimerEnabled(bool enabled);
    // Whether one of the right panel's fields takes the typed keys: they are
    // the field's then, not the editor's.
    static bool isTypingInField();

    // The part of a "-loadLevel" value to load ("levels/..."), with the data
    // root before it; false when the value names no file under a levels folder.
    static bool splitLevelPath(const char* commandLine, char* root, uint32_t rootSize, char* name, uint32_t nameSize);

    ILevel* getLevel() const { return level; }
    IScriptComponent* getEditorScriptComponent() const { return editorScriptComponent; }
    cEditorCamera* getCamera() const { return camera; }
    bool isEditorActive() const { return editorIsActive; }
    cGame* getGame() const { return game; }

private:
    bool setRootDirectoryFromLevelFile(const char* path);
    bool getLevelFileName(char* out);
    void loadLevelAndInitGame(const char* name);
    void releaseLevel();
    void initCamera();
    void destroyCamera();
    // Turns the camera to a top view that frames the level's instances.
    void lookDownOnLevel();
    static constexpr float LOOK_DOWN_CLEARANCE = 50.0f;
    void createEditorScript();
    void initEditorScript(const char* levelFileName);
    void destroyEditorScript();
    void registerHotkeys(bool on);
    IRenderTarget* renderTarget() const;
    // The toolbar and the right panel: two small levels whose objects are
    // the buttons and input fields, each shown in its own 2D view.
    // The game timer becomes a pausable node under an always-valid editor
    // timer, the graph's new root; removal puts the tool's timer back.
    void installTimers();
    void removeTimers();
    void initUI();
    void destroyUI();
    ILevel* loadPanelLevel(const char* fileName, IView* view);
    // What play moves of the level is put back for editing: the placement of
    // every instance as it was when play began.
    void keepPlacements();
    void restorePlacements();
    void dropPlacements();

    static cEditor* instance;
    static tGameMaker gameMaker;

    cEditorCamera* camera = nullptr;
    ICursor* cursor = nullptr;
    IMaterial* cursorMaterial = nullptr;
    IView* mainView = nullptr;
    IView* gameView3d = nullptr;
    cKernelTimerNode* editorTimerNode = nullptr;
    cPausableKernelTimerNode* gameTimerNode = nullptr;
    IDependencyNode* toolTimer = nullptr;
    IView* toolbarView = nullptr;
    IView* rightPanelView = nullptr;
    ILevel* toolbarLevel = nullptr;
    ILevel* rightPanelLevel = nullptr;
    std::vector<cButton*> buttons;
    std::vector<cInputField*> inputFields;
    cPerspective* perspective = nullptr;
    cGame* game = nullptr;
    IScriptComponent* editorScriptComponent = nullptr;
    IMaterial* editorLineMaterial = nullptr;
    ILevel* level = nullptr;
    uint32_t* savedSelection = nullptr;
    uint16_t nSavedSelection = 0;
    struct tPlacement {
        uint32_t instanceId;
        ITransform* local;
    };
    std::vector<tPlacement> placements;
    bool editorIsActive = false;
    bool scriptInitialised = false;
};
