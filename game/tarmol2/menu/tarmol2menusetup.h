#pragma once

class cNativeStructContainer;
class cScriptSystem;

// The menu description of the castle game and the level its pages stand in.
constexpr const char* TARMOL2_MENU_FILE = "menu/tarmol2/menu.xml";
constexpr const char* TARMOL2_MENU_FONT = "Otari-Bold_menu";

// Registers the scripts and record descriptions of the castle game's menu
// pages, leaving names that are taken alone.
void registerTarmol2MenuPageScripts(cScriptSystem* scripts, cNativeStructContainer* structs);
