/*
 * Lists the fields of tBrevoldTrackHelpScreenRecord by name and type text, in the order the record
 * declares them, once per constructed description. The record's full size closes the list, the
 * same value getStructSize answers.
 */
#include "game/brevoldtrack/records/brevoldtrackhelpscreendata.h"

cBrevoldTrackHelpScriptNativeStructDescription::cBrevoldTrackHelpScriptNativeStructDescription()
{
// Fixes the record type so that each entry gives just a field and its type. The type is plain
// text: when a field changes in the record, its text here has to be changed by hand.
#define HELP_MEMBER(field, type) NATIVE_STRUCT_MEMBER(tBrevoldTrackHelpScreenRecord, field, type)
    HELP_MEMBER(labelInputDevice, "void *");
    HELP_MEMBER(labelBackButton, "void *");
    HELP_MEMBER(labels, "void *[10]");
    HELP_MEMBER(labelControlBinds, "void *[10]");
    HELP_MEMBER(buttonBoundingBoxesCalculated, "int32");
    HELP_MEMBER(backButtonBorderPointDotNormal, "float[4]");
    HELP_MEMBER(backButtonBorderNormals, "float[4 * 3]");
    HELP_MEMBER(inputComponentIndex, "int32");
    HELP_MEMBER(inputComponent, "class cBrevoldTrackTutorialScriptInputComponent *");
    HELP_MEMBER(profile, "class cBrevoldTrackProfile *");
    HELP_MEMBER(renderTarget, "class IRenderTarget *");
    HELP_MEMBER(camera, "class ICamera *");
    HELP_MEMBER(hudScriptEnvironment, "class IScriptEnvironment *");
    HELP_MEMBER(keyReturn, "int32");
    HELP_MEMBER(keyEsc, "int32");
    HELP_MEMBER(visible, "int32");
    HELP_MEMBER(lastVisible, "int32");
    HELP_MEMBER(cursor, "class ICursor *");
    HELP_MEMBER(mouseX, "float");
    HELP_MEMBER(mouseY, "float");
    HELP_MEMBER(mouseButton0, "float");
    HELP_MEMBER(lastMouseButton0, "float");
    HELP_MEMBER(level, "ILevel *");
#undef HELP_MEMBER
    addTailPadding(sizeof(tBrevoldTrackHelpScreenRecord));
}
