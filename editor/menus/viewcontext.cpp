// The view's context menu: the script menu's builder, the pop-up's held loop
// and the entry the event pump calls on a right click.
#include "editor/menus/viewcontext.h"

#include <string.h>  // Required for: memcpy(), strnlen()

#include <vector>

#include "editor/menus/contextmenus.h"  // Required for: selectMenu(), PopUpContextMenu()
#include "editor/toolkit/toolkit.h"       // Required for: ContextMenuTmpItems, SCENEMODULEACT
#include "foundation/globals.h"      // Required for: contextmenuvalue, theMenu
#include "platform/duzod/input.h"    // Required for: MyUI, KEY_LEFT_COMMAND
#include "platform/duzod/startup.h"  // Required for: AppWnd, AppModalPass()
#include "platform/kit/controls.h"
#include "platform/kit/drive.h"
#include "platform/kit/window.h"

MenuTree viewContextMenus;

void id_scenemodule(void* item, kit::Control*) {
  if (item) SCENEMODULEACT = static_cast<kit::MenuItem*>(item)->tag;
}

kit::Menu* BuildScriptContextMenu(MenuTree& tree, const ContextMenuEntry* entries, int count) {
  tree.Clear();
  kit::Menu* root = tree.NewMenu("Contextual Menu");
  tree.root = root;
  // Open menus, the top one first; a null level is a submenu that found no room.
  std::vector<kit::Menu*> open{root};
  int beyond = 0;  // submenus opened past the last level, still open
  for (int i = 0; entries && i < count && entries[i].kind != 2; i++) {
    const ContextMenuEntry& e = entries[i];
    // The text may fill its field without a terminator.
    char text[sizeof e.text + 1];
    const size_t n = strnlen(e.text, sizeof e.text);
    memcpy(text, e.text, n);
    text[n] = 0;
    kit::Menu* menu = open.back();
    if (e.kind == 1) {
      if (beyond > 0)
        beyond--;
      else if (open.size() > 1)
        open.pop_back();
      continue;
    }
    if (e.kind != 0) continue;
    if (e.opens_submenu) {
      if (open.size() >= SCRIPT_MENU_LEVELS)
        beyond++;
      else
        open.push_back(AddSubmenu(tree, menu, text));
    } else if (e.grayed) {
      AddMenuHeading(menu, text);
    } else if (menu) {
      kit::MenuItem* item = menu->AddItem(text, id_scenemodule, nullptr, e.id);
      if (item) item->target = item;
    }
  }
  return root;
}

void ShowViewContextMenu(kit::Menu* menu) {
  if (!menu || !AppWnd) return;
  theMenu = menu;
  PopUpContextMenu(menu);
  // No frame runs until the menu closes; a drive file's lines still come.
  while (kit::OpenMenu()) {
    if (kit::DriveStepCount() && kit::DrivePumpedPass() >= kit::DriveLastPass()) {
      kit::CloseMenus();
      break;
    }
    AppModalPass();
  }
  MyUI.ButtonRight = 0;
  MyUI.KeyState[KEY_LEFT_COMMAND] = 0;  // left Ctrl
  MyUI.KeyState[KEY_LEFT_CONTROL] = 0;
}

void setContextMenu() {
  kit::Menu* menu = nullptr;
  if (contextmenuvalue == SCRIPT_CONTEXT_MENU) {
    // The frame hands the count back (0) once it asked for the menu; the entries
    // stay, ended by the flattening's end entry, within the array.
    const int count = nContextMenuTmpItems > 0 && nContextMenuTmpItems <= CONTEXT_MENU_MAX ? nContextMenuTmpItems
                                                                                           : CONTEXT_MENU_MAX;
    menu = BuildScriptContextMenu(viewContextMenus, ContextMenuTmpItems, count);
  } else if (contextmenuvalue >= 0) {
    menu = selectMenu(contextmenuvalue);
  }
  ShowViewContextMenu(menu);
}
