#pragma once
#include <cstdint>

#include "base/config/xmlprocessor.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"

class ILevel;
class IObject;
class cText;

constexpr uint32_t NUM_DEFAULT_BUTTON_STATE = 2;

// The data of a page script: the page root and its labels (arrays owned by the menu).
struct tDefaultPageScriptRecord {
    IXmlProcessor::IXmlNode* node;
    int32_t nLabel;
    IXmlProcessor::IXmlNode** labelNodes;
    cText** labelTexts;
};

// The data of a button script: its object, the object shown while hovered,
// the label text and the item element.
struct tDefaultButtonScriptRecord {
    ILevel* level;
    IObject* object;
    IObject* objects[NUM_DEFAULT_BUTTON_STATE];
    cText* text;
    IXmlProcessor::IXmlNode* node;
    uint8_t enabled;
    char padding[3];
};

class cDefaultPageScriptNativeStruct : public INativeStruct {
public:
    cDefaultPageScriptNativeStruct();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(tDefaultPageScriptRecord); }
};

class cDefaultButtonScriptNativeStruct : public INativeStruct {
public:
    cDefaultButtonScriptNativeStruct();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(tDefaultButtonScriptRecord); }
};

// The three scripts share having no dependencies, never being disabled and
// doing nothing per pass or on exit.
class cDefaultMenuScriptBase : public IScript {
public:
    void print() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
};

// Answers nothing, so every message goes on to the game's menu script.
class cDefaultPageScript : public cDefaultMenuScriptBase {
public:
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }
};

class cDefaultButtonScript : public cDefaultMenuScriptBase {
public:
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;
};

// A decorative item: its UV animation runs while it is enabled and visible,
// and it never takes the mouse or the keyboard focus.
class cDefaultItemAnimatorScript : public cDefaultMenuScriptBase {
public:
    IScriptEnvironment* createEnvironment() override;
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;
};

// Registers the three script resources and the two descriptions with the
// script system and the native-struct container, where those exist and do
// not hold them already.
void registerDefaultMenuScripts();
