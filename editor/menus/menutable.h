// Menus written as rows, built into kit menus. A table is a flat list: an
// OPEN row starts a submenu of that title (an item of the menu around it) and
// its CLOSE row ends it; HEADING rows are greyed captions; COMMAND rows queue
// their number into do_ID when chosen; SPECIAL rows are filled by the caller
// (modules, recent files, quit ...), their number says which.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace kit {
struct Control;
struct Menu;
struct MenuItem;
}  // namespace kit

enum MenuRowKind { MENU_OPEN, MENU_CLOSE, MENU_HEADING, MENU_COMMAND, MENU_SPECIAL };

struct MenuRow {
  int kind;
  const char* title;
  int number;  // the command number of a COMMAND row, the kind of a SPECIAL row
};

// The menus of one built tree; they go with it.
class MenuTree {
 public:
  kit::Menu* root = nullptr;
  // A new empty menu owned by the tree.
  kit::Menu* NewMenu(const char* title);
  void Clear();
  int MenuCount() const { return (int)menus.size(); }

 private:
  std::vector<std::unique_ptr<kit::Menu>> menus;
};

// Fills a SPECIAL row into the menu being built.
using MenuSpecialFill = std::function<void(MenuTree& tree, kit::Menu* menu, const MenuRow& row)>;

// Builds rows [0, count) into a new root menu of the tree titled title. Rows
// past a full menu are dropped; a CLOSE without its OPEN is ignored, and OPEN
// rows left unclosed end with the table. Returns the root, which becomes the
// tree's root when it has none.
kit::Menu* BuildMenuRows(MenuTree& tree, const char* title, const MenuRow* rows, int count,
                         const MenuSpecialFill& special = nullptr);

// Appends to menu: a command item whose choice queues number (its tag), a
// heading (no action, greyed), or a submenu item with a new menu of the tree.
kit::MenuItem* AddMenuCommand(kit::Menu* menu, const char* title, int number);
kit::MenuItem* AddMenuHeading(kit::Menu* menu, const char* title);
kit::Menu* AddSubmenu(MenuTree& tree, kit::Menu* menu, const char* title);

// The action of every command item: stores the item's tag in do_ID. The target
// is the item itself.
void QueueMenuCommand(void* item, kit::Control* sender);
