/*
 * Describes the tutorial record to the script system, one entry of name and type text per field,
 * in the order the struct declares them. The constructor does the whole job, and the closing
 * padding call gets the full size of the struct.
 */
#include "game/tarmol2/tarmol2tutorialscript.h"

cTarmol2TutorialScriptNativeStructDescription::cTarmol2TutorialScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2TutorialScriptNativeStruct, field, type)
    M(gameScriptComponent, "IScriptComponent*");
    M(playerControlScriptComponent, "IScriptComponent*");
    M(gameScriptEnvironment, "IScriptEnvironment*");
    M(blinkingPathTimer, "float");
    M(blinkingPathNearData, "cNearData*");
    M(blinkingPathLineGeometry, "ILineGeometry*");
    M(blinkingPathLineObject, "IObject*");
    // The type text is a string literal, so it carries the constant's name as written and not the
    // number 19.
    M(messageObjects, "IObject*[NUM_TUTORIALS]");
    M(buttonOk, "IObject*");
    M(buttonOkHighlighted, "IObject*");
    M(pergamentTiny, "IObject*");
    M(pergamentSmall, "IObject*");
    M(pergamentLarge, "IObject*");
    M(pergamentWater, "IObject*");
    M(padreTuto, "IObject*");
    M(okBoundingBox, "float[4]");
    M(inputComponent, "IInputComponent*");
    M(cursor, "ICursor*");
    M(view, "IView *");
    // Eight one-byte fields stand in a row from here to isOverButton; one more among them would
    // move blackPlanes and what follows.
    M(inputComponentIndex, "uint8");
    M(currentTutorial, "uint8");
    M(nextTutorial, "uint8");
    M(waterExplained, "uint8");
    M(simultanTutorialId, "uint8");
    M(firstLandConquered, "uint8");
    M(conqueringExplained, "bool");
    M(isOverButton, "bool");
    M(blackPlanes, "IPlane*[NUM_BLACK_PLANES]");
    M(keyReturn, "float");
    M(mousePosX, "float");
    M(mousePosY, "float");
    M(mouseButton0, "float");
    M(lastMousePosX, "float");
    M(lastMousePosY, "float");
    M(lastMouseButton0, "float");
    M(level, "ILevel*");
#undef M
    addTailPadding(sizeof(cTarmol2TutorialScriptNativeStruct));
}
