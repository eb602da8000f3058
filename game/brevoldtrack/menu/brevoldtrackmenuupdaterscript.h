#pragma once
#include "game/common/gamescript.h"
#include "implementation/script/inativestruct.h"

class cBrevoldTrackMenuScript;
class cDependencyGraph;
class IDependencyNode;
class IScriptComponent;
class ICameraMenu;
class IScriptEnvironment;

// The updater's record: the menu script it follows and the menu camera.
struct cBrevoldTrackMenuUpdaterScriptNativeStruct {
    cBrevoldTrackMenuScript* menuScript;
    IScriptEnvironment* menuScriptEnvironment; // the menu script's environment
    ICameraMenu* menuCamera;
};

class cBrevoldTrackMenuUpdaterScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* STRUCT_NAME = "cBrevoldTrackMenuUpdaterScriptNativeStruct";
    cBrevoldTrackMenuUpdaterScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cBrevoldTrackMenuUpdaterScriptNativeStruct); }
};

// Each frame keeps the active page's objects in front of the moving menu
// camera (for the pages that follow it), rebuilds the page's labels and lets
// the arrow icons follow the objects they mark.
class cBrevoldTrackMenuUpdaterScript : public cGameScript {
public:
    static constexpr const char* RECORD_NAME = cBrevoldTrackMenuUpdaterScriptNativeStructDescription::STRUCT_NAME;

    cBrevoldTrackMenuUpdaterScript() : cGameScript("cBrevoldTrackMenuUpdaterScript", {}, {}) {}

    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    static cBrevoldTrackMenuUpdaterScriptNativeStruct* getRecord(IScriptEnvironment* environment);
};

class cBrevoldTrackMenuUpdaterScriptResource : public tOwnedScriptResource<cBrevoldTrackMenuUpdaterScript> {};

// The updater's component "menuUpdaterScriptComponent" bound to the menu
// script's component, stepped after the timer; null (logged) when it cannot be made.
IScriptComponent* createMenuUpdaterComponent(IScriptComponent* menuComponent, cDependencyGraph* graph,
                                             IDependencyNode* timerNode);
void destroyMenuUpdaterComponent(IScriptComponent* component, cDependencyGraph* graph, IDependencyNode* timerNode);
