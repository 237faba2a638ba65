// Building and installing the main menu bar.
#include "editor/menus/mainmenu.h"

#include <memory>  // Required for: unique_ptr

#include "editor/menus/actions.h"   // Required for: quit_app(), id_module(), id_tutos(), id_online()
#include "foundation/globals.h"     // Required for: nModulesApp
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"  // Required for: AppDelegate, RECENTFILES, MODULEFILES, NUMBER
#include "platform/kit/controls.h"
#include "platform/kit/window.h"  // Required for: SetMainMenu(), MainMenu()

namespace {

const MenuRow kMainMenu[] = {
#include "editor/menus/data/mainmenu.inc"
};

std::unique_ptr<MenuTree> current;

kit::MenuItem* AddSpecial(kit::Menu* menu, const char* title, kit::ActionFunction action) {
  kit::MenuItem* item = menu->AddItem(title, action, nullptr);
  if (item) item->target = item;
  return item;
}

void FillSpecial(MenuTree&, kit::Menu* menu, const MenuRow& row) {
  switch (row.number) {
    case MAINMENU_QUIT:
      AddSpecial(menu, row.title, quit_app);
      break;
    case MAINMENU_TUTORIALS:
      AddSpecial(menu, row.title, id_tutos);
      break;
    case MAINMENU_ONLINE:
      AddSpecial(menu, row.title, id_online);
      break;
    case MAINMENU_MODULES: {
      // The list may hold more than the records; the menu shows what they hold.
      const int n = nModulesApp < 0 ? 0 : nModulesApp > MODULE_ENTRIES ? MODULE_ENTRIES : nModulesApp;
      for (int i = 0; i < n; i++) {
        kit::MenuItem* item = AddSpecial(menu, MODULEFILES[i], id_module);
        if (item) kit::CopyText(item->represented, sizeof item->represented, NUMBER[i]);
      }
      break;
    }
    case MAINMENU_RECENTS:
      // An empty entry gets no item; the others keep their own numbers.
      for (int n = 1; n <= RECENT_ENTRIES; n++)
        if (RECENTFILES[n - 1][0]) AddMenuCommand(menu, RECENTFILES[n - 1], RECENT_FILE_COMMAND + n);
      break;
    default:
      break;
  }
}

}  // namespace

const MenuRow* MainMenuRows() { return kMainMenu; }
int MainMenuRowCount() { return (int)(sizeof kMainMenu / sizeof *kMainMenu); }

void setScriptMainMenu() {
  // The bar's items are the rows' thirteen top-level submenus.
  auto tree = std::make_unique<MenuTree>();
  kit::Menu* bar = BuildMenuRows(*tree, "MainMenu", kMainMenu, MainMenuRowCount(), FillSpecial);
  if (AppDelegate) AppDelegate->theMenu = bar;
  kit::SetMainMenu(bar);
  // Only now that nothing shows the previous bar does it go.
  current = std::move(tree);
}

kit::Menu* CurrentMainMenu() { return current ? current->root : nullptr; }

void ReleaseMainMenu() {
  if (kit::MainMenu() == CurrentMainMenu()) kit::SetMainMenu(nullptr);
  if (AppDelegate && AppDelegate->theMenu == CurrentMainMenu()) AppDelegate->theMenu = nullptr;
  current.reset();
}
