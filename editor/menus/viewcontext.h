// The 3D view's context menu: the pop-up at the pointer, which holds the frames
// until it closes, and the menu a running scene module's script asked for,
// built from the toolkit's flat entries.
#pragma once

#include "editor/menus/menutable.h"

namespace kit {
struct Control;
struct Menu;
}  // namespace kit
struct ContextMenuEntry;

enum {
  SCRIPT_CONTEXT_MENU = 666666,  // contextmenuvalue of the script's menu
  SCRIPT_MENU_LEVELS = 16,       // the top menu and 15 nested submenus
};

// The menu the view showed last and the tree that holds it.
extern MenuTree viewContextMenus;

// Builds the script's flat menu into a new tree root titled "Contextual Menu":
// entries are read in order until the end entry (kind 2) or count of them.
// Kind 0 adds an item (a submenu when it opens one, greyed when grey, else an
// item whose tag is the entry's id and whose choice stores it in
// SCENEMODULEACT); kind 1 ends the submenu open (ignored at the top level).
// Submenus past SCRIPT_MENU_LEVELS levels are not made: what they hold goes
// into the deepest menu. Submenus left open end with the entries; items past a
// full menu are dropped. Texts are read within their field. The tree is
// cleared first.
kit::Menu* BuildScriptContextMenu(MenuTree& tree, const ContextMenuEntry* entries, int count);

// The action of a script entry: SCENEMODULEACT = the item's tag.
void id_scenemodule(void* item, kit::Control* sender);

// Pops the menu up with its top-left corner at the pointer and runs passes of
// the shell's held loop (events and the drive file's lines) until it closes;
// then the right button and left Ctrl (and the Control entry) of MyUI are
// released, so that the click that opened it is not seen again. Nothing for a
// null menu or without a main window. A drive-file run whose lines are over
// closes the menu.
void ShowViewContextMenu(kit::Menu* menu);

// The view's context-menu entry (ViewContextMenuHook): SCRIPT_CONTEXT_MENU
// shows the script's menu of ContextMenuTmpItems, 0 or more the editor's menu
// of that type (selectMenu), a negative value nothing.
void setContextMenu();
