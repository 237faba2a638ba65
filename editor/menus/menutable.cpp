// Building kit menus from row tables.
#include "editor/menus/menutable.h"

#include "editor/state/queues.h"  // Required for: do_ID
#include "platform/kit/controls.h"

kit::Menu* MenuTree::NewMenu(const char* title) {
  menus.push_back(std::make_unique<kit::Menu>());
  kit::Menu* m = menus.back().get();
  kit::CopyText(m->title, sizeof m->title, title ? title : "");
  return m;
}

void MenuTree::Clear() {
  menus.clear();
  root = nullptr;
}

void QueueMenuCommand(void* item, kit::Control*) {
  if (item) do_ID = static_cast<kit::MenuItem*>(item)->tag;
}

kit::MenuItem* AddMenuCommand(kit::Menu* menu, const char* title, int number) {
  kit::MenuItem* item = menu ? menu->AddItem(title, QueueMenuCommand, nullptr, number) : nullptr;
  if (item) item->target = item;
  return item;
}

kit::MenuItem* AddMenuHeading(kit::Menu* menu, const char* title) {
  return menu ? menu->AddItem(title, nullptr, nullptr) : nullptr;
}

kit::Menu* AddSubmenu(MenuTree& tree, kit::Menu* menu, const char* title) {
  kit::MenuItem* item = menu ? menu->AddItem(title, nullptr, nullptr) : nullptr;
  if (!item) return nullptr;
  item->submenu = tree.NewMenu(title);
  return item->submenu;
}

kit::Menu* BuildMenuRows(MenuTree& tree, const char* title, const MenuRow* rows, int count,
                         const MenuSpecialFill& special) {
  kit::Menu* root = tree.NewMenu(title);
  if (!tree.root) tree.root = root;
  std::vector<kit::Menu*> open{root};
  for (int i = 0; rows && i < count; i++) {
    const MenuRow& row = rows[i];
    kit::Menu* menu = open.back();  // null inside a submenu that found no room
    switch (row.kind) {
      case MENU_OPEN:
        open.push_back(menu ? AddSubmenu(tree, menu, row.title) : nullptr);
        break;
      case MENU_CLOSE:
        if (open.size() > 1) open.pop_back();
        break;
      case MENU_HEADING:
        AddMenuHeading(menu, row.title);
        break;
      case MENU_COMMAND:
        AddMenuCommand(menu, row.title, row.number);
        break;
      case MENU_SPECIAL:
        if (menu && special) special(tree, menu, row);
        break;
      default:
        break;
    }
  }
  return root;
}
