#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class cMenu;
class cText;
class ILevel;
class IObject;
class IScriptComponent;
class IScriptEnvironment;
class IView;
class ITarmol2Profile;

// What the castle game's menu page and item scripts share: reaching the menu,
// other items by menu id, level objects by name, and the looks they set.

// Text colours of the castle menus.
extern const float TARMOL2_GOLD[4];
extern const float TARMOL2_DARK[4];

cMenu* tarmol2Menu();
// The menu command, or -1 without a menu.
int32_t tarmol2MenuCommand(const char* command, const char* parameters);
IScriptComponent* tarmol2MenuComponent(const char* id);
IScriptEnvironment* tarmol2MenuEnvironment(const char* id);
// Calls the function on the item or page of that menu id; 0 when it has no script.
int32_t tarmol2CallMenuItem(const char* id, const char* function, const char* text);
int32_t tarmol2CallComponent(IScriptComponent* component, const char* function, const char* text);

void tarmol2ShowInstance(ILevel* level, const char* name, bool visible);
void tarmol2ShowObject(ILevel* level, IObject* object, bool visible);
void tarmol2SetFrame(IObject* object, uint16_t frame);
void tarmol2SetObjectAlpha(IObject* object, float alpha);
void tarmol2SetObjectColor(IObject* object, const float colour[4]);
// The world position of the object's render component (or its transform); false without either.
bool tarmol2ObjectPosition(IObject* object, float out[3]);
void tarmol2MoveObject(IObject* object, float x, float y, float z);
void tarmol2SetTextColor(cText* text, const float colour[4]);

const char* tarmol2LocText(const char* refname);
void tarmol2PlayCue(const char* cue);

// Reads "%u, %u" from a key text; false (with "result == 2" logged under
// `method`) for a text without two numbers.
bool tarmol2ReadKey(const char* text, uint32_t* key, uint32_t* state, const char* method);
int32_t tarmol2KeyControl(uint32_t key);

// Moves the mouse cursor to a point of the menu layout (pixels, y down).
void tarmol2MoveCursorToLayout(float x, float y);
// Moves the mouse cursor to the fraction (fx, fy) of the game's view.
void tarmol2MoveCursorToViewFraction(float fx, float fy);
// A mouse text "%f, %f" (0-1 screen coordinates) as a point of the layout.
bool tarmol2MouseToLayout(const char* text, float out[2]);

// A script whose environment holds plain parameters, added in table order
// with their first values; `recordName` stays null.
struct tTarmol2Parameter {
    int32_t type;
    const char* name;
    float initial; // int32 and float parameters; texts start empty, pointers null
};

class cTarmol2MenuParameterScript : public cTarmol2Script {
public:
    cTarmol2MenuParameterScript(const char* className, const tTarmol2Parameter* parameters, uint32_t nParameter)
        : cTarmol2Script(className, nullptr, 0), parameters(parameters), nParameter(nParameter)
    {
    }
    IScriptEnvironment* createEnvironment() override;

protected:
    const tTarmol2Parameter* parameters;
    uint32_t nParameter;
};

// Typed views of plain parameters: null when the environment lacks it.
int32_t* tarmol2Int(IScriptEnvironment* environment, const char* name);
float* tarmol2Float(IScriptEnvironment* environment, const char* name);
char* tarmol2Text(IScriptEnvironment* environment, const char* name);
template <typename T>
T* tarmol2Pointer(IScriptEnvironment* environment, const char* name);
void tarmol2SetPointer(IScriptEnvironment* environment, const char* name, const void* pointer);
void tarmol2SetText(IScriptEnvironment* environment, const char* name, const char* text);

void* tarmol2PointerParameter(IScriptEnvironment* environment, const char* name);
template <typename T>
T* tarmol2Pointer(IScriptEnvironment* environment, const char* name)
{
    return static_cast<T*>(tarmol2PointerParameter(environment, name));
}
