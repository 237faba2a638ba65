// The context menus: the tables of the view's modes, the strip and the text
// editors, the choice of table by type, and the right click that shows one.
#include "editor/menus/contextmenus.h"

#include <string.h>  // Required for: memcpy()

#include "editor/menus/menutable.h"
#include "editor/menus/objectmenu.h"
#include "foundation/globals.h"     // Required for: contextmenuvalue, theMenu
#include "platform/duzod/bridge.h"  // Required for: NSSTRINGS, nNSSTRINGS
#include "platform/duzod/input.h"   // Required for: MyUI
#include "platform/kit/app.h"       // Required for: EventViewHeight()
#include "platform/kit/controls.h"
#include "platform/kit/layout.h"  // Required for: OpenMenuAt()
#include "platform/kit/window.h"

namespace {

#include "editor/menus/data/context_editors.inc"
#include "editor/menus/data/context_strip.inc"
#include "editor/menus/data/context_view.inc"

#define ROWS(table) table, (int)(sizeof table / sizeof *table)
const struct {
  int type;
  const MenuRow* rows;
  int count;
} kContextTables[] = {
    {178, ROWS(kContext178)},     {311, ROWS(kContext311)},     {326, ROWS(kContext326)},
    {547, ROWS(kContext547)},     {551, ROWS(kContext551)},     {15750, ROWS(kContext15750)},
    {59000, ROWS(kContext59000)}, {59001, ROWS(kContext59001)}, {59002, ROWS(kContext59002)},
    {59003, ROWS(kContext59003)}, {59004, ROWS(kContext59004)}, {59005, ROWS(kContext59005)},
    {59006, ROWS(kContext59006)},
};
#undef ROWS

// The last context menu; it lives until the next one is built.
MenuTree contextTree;

void FillSpecial(MenuTree&, kit::Menu* menu, const MenuRow& row) {
  if (row.number == SPECIAL_ELEMENTS) AddElementItems(menu);
}

}  // namespace

const MenuRow* ContextMenuRows(int64_t type, int* count) {
  for (const auto& t : kContextTables)
    if (t.type == type) {
      if (count) *count = t.count;
      return t.rows;
    }
  if (count) *count = 0;
  return nullptr;
}

void AddElementItems(kit::Menu* menu) {
  const int n = nNSSTRINGS < CONTEXT_ELEMENTS ? nNSSTRINGS : (int)CONTEXT_ELEMENTS;
  for (int k = 0; k < n; k++) {
    char name[sizeof NSSTRINGS[0]];  // an entry may fill its buffer unterminated
    memcpy(name, NSSTRINGS[k], sizeof name - 1);
    name[sizeof name - 1] = 0;
    AddMenuCommand(menu, name, CONTEXT_FIRST_ELEMENT + k);
  }
}

kit::Menu* selectMenu(int64_t type) {
  // The compositor may still show the previous menu: close it before it goes.
  const kit::OpenMenuPlace* open = kit::OpenMenuAt(0);
  if (theMenu && open && open->menu == theMenu) kit::CloseMenus();
  contextTree.Clear();
  theMenu = nullptr;
  int count = 0;
  const MenuRow* rows = ContextMenuRows(type, &count);
  std::vector<MenuRow> objectRows;
  if (!rows && type >= INT32_MIN && type <= INT32_MAX) {
    objectRows = ObjectMenuRows((int)type);
    rows = objectRows.data();
    count = (int)objectRows.size();
  }
  kit::Menu* menu = BuildMenuRows(contextTree, "Contextual Menu", rows, count, FillSpecial);
  theMenu = menu;
  return menu;
}

void PopUpContextMenu(kit::Menu* menu) {
  kit::PopUpMenu(menu, MyUI.PointerX, kit::EventViewHeight() - 1 - MyUI.PointerY);
}

