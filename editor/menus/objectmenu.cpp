// The object context menu's table and its filtering by variant.
#include "editor/menus/objectmenu.h"

#include "editor/menus/contextmenus.h"  // Required for: SPECIAL_ELEMENTS

namespace {

#include "editor/menus/data/objectmenu.inc"

}  // namespace

const ObjectMenuRow* ObjectMenuTable(int* count) {
  if (count) *count = (int)(sizeof kObjectMenu / sizeof *kObjectMenu);
  return kObjectMenu;
}

unsigned ObjectMenuVariantOf(int type) {
  switch (type) {
    case 105: return OBJ_105;
    case 312: return OBJ_312;
    case 313: return OBJ_313;
    case 328: return OBJ_328;
    case 329: return OBJ_329;
    case 330:
    case 331: return OBJ_330;
    case 335: return OBJ_335;
    case 3999: return OBJ_3999;
    default: return 0;
  }
}

std::vector<MenuRow> ObjectMenuRows(int type) {
  std::vector<MenuRow> rows;
  const unsigned variant = ObjectMenuVariantOf(type);
  if (!variant) return rows;
  int count = 0;
  const ObjectMenuRow* table = ObjectMenuTable(&count);
  int skipped = 0;  // depth inside a submenu the variant lacks
  for (int i = 0; i < count; i++) {
    const MenuRow& row = table[i].row;
    if (skipped) {
      if (row.kind == MENU_OPEN) skipped++;
      if (row.kind == MENU_CLOSE) skipped--;
      continue;
    }
    if (!(table[i].types & variant)) {
      if (row.kind == MENU_OPEN) skipped = 1;
      continue;
    }
    rows.push_back(row);
  }
  return rows;
}
