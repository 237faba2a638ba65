// The main menu bar: thirteen menus built from the bar's rows, with the module
// items and the recent files, installed as the program's menu strip. It is
// never edited: every refresh builds a whole new bar.
#pragma once

#include "editor/menus/menutable.h"

// What a SPECIAL row of the bar stands for (the row's number).
enum MainMenuSpecial {
  MAINMENU_QUIT,       // "Quit"
  MAINMENU_MODULES,    // one item per listed module
  MAINMENU_RECENTS,    // one item per recent file that is not empty
  MAINMENU_TUTORIALS,  // "Tutorials"
  MAINMENU_ONLINE      // "Velmora Online"
};

enum { MAINMENU_MENUS = 13, RECENT_FILE_COMMAND = 1463 };

// The bar's rows: the thirteen menus in order, each an OPEN .. CLOSE pair.
const MenuRow* MainMenuRows();
int MainMenuRowCount();

// Builds a new bar "MainMenu" from the rows, RECENTFILES and the module list
// (MODULEFILES, NUMBER, nModulesApp), installs it (the delegate's theMenu and
// kit::SetMainMenu), then frees the previous bar. SetScriptMainMenuHook.
void setScriptMainMenu();
// The installed bar, null before the first build.
kit::Menu* CurrentMainMenu();
// Removes the bar from the strip and the delegate and frees it.
void ReleaseMainMenu();
