// A bar rebuild for the harnesses whose input becomes menu titles (recent
// paths, module names): the menu strings refreshed and the bar built again,
// then every title must sit terminated in its field, each recent file that is
// set and each listed module must have its item, and the old bar is gone.
#pragma once

#include <string.h>

#include "editor/menus/mainmenu.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/startup.h"
#include "platform/kit/controls.h"
#include "platform/kit/window.h"

namespace menu_titles {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline const kit::Menu* Sub(const kit::Menu* m, const char* title) {
  for (int i = 0; m && i < m->count; i++)
    if (m->items[i].submenu && !strcmp(m->items[i].title, title)) return m->items[i].submenu;
  return nullptr;
}

inline void Terminated(const kit::Menu* m, int depth) {
  Check(depth < 8 && m->count >= 0 && m->count <= kit::MENU_ITEMS);
  Check(memchr(m->title, 0, sizeof m->title) != nullptr);
  for (int i = 0; i < m->count; i++) {
    Check(memchr(m->items[i].title, 0, sizeof m->items[i].title) != nullptr);
    Check(memchr(m->items[i].represented, 0, sizeof m->items[i].represented) != nullptr);
    if (m->items[i].submenu) Terminated(m->items[i].submenu, depth + 1);
  }
}

inline void CheckMainMenuRebuild() {
  SetScriptMainMenuHook = setScriptMainMenu;
  UpdateMainMenuC();
  const kit::Menu* bar = CurrentMainMenu();
  Check(bar && kit::MainMenu() == bar && bar->count == MAINMENU_MENUS);
  Terminated(bar, 0);
  const kit::Menu* recent = Sub(Sub(bar, "Files"), "Recent Files");
  Check(recent != nullptr);
  int set = 0;
  for (int n = 0; n < RECENT_ENTRIES; n++) set += RECENTFILES[n][0] != 0;
  Check(recent->count == 1 + set);
  for (int i = 1, n = 0; i < recent->count; i++, n++) {
    while (!RECENTFILES[n][0]) n++;
    const kit::MenuItem& item = recent->items[i];
    Check(item.tag == RECENT_FILE_COMMAND + n + 1);
    Check(!strncmp(item.title, RECENTFILES[n], sizeof item.title - 1));
  }
  const kit::Menu* modules = Sub(Sub(bar, "Velmora"), "Modules");
  Check(modules && modules->count == 1 + nModulesApp);
  for (int i = 1; i < modules->count; i++) Check(!strncmp(modules->items[i].title, MODULEFILES[i - 1], 127));
  ReleaseMainMenu();
  SetScriptMainMenuHook = nullptr;
}

}  // namespace menu_titles
