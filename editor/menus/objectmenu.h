// The object context menu: one row table whose rows carry the variants that
// show them, filtered by the context type into plain menu rows.
#pragma once

#include <vector>

#include "editor/menus/menutable.h"

// The variants of the object menu (types 330 and 331 share one).
enum ObjectMenuVariant : unsigned {
  OBJ_105 = 1u << 0,
  OBJ_312 = 1u << 1,
  OBJ_313 = 1u << 2,
  OBJ_328 = 1u << 3,
  OBJ_329 = 1u << 4,
  OBJ_330 = 1u << 5,
  OBJ_335 = 1u << 6,
  OBJ_3999 = 1u << 7,
  OBJ_WORLD = OBJ_105 | OBJ_313 | OBJ_328 | OBJ_329 | OBJ_330 | OBJ_3999,
  OBJ_ADDED = OBJ_312 | OBJ_335,
  OBJ_ALL = OBJ_WORLD | OBJ_ADDED,
};

struct ObjectMenuRow {
  MenuRow row;
  unsigned types;  // ObjectMenuVariant bits
};

// The whole marked table.
const ObjectMenuRow* ObjectMenuTable(int* count);

// The variant bit of a context type; 0 for the types that are no object menu.
unsigned ObjectMenuVariantOf(int type);

// The rows of the type's variant in order; a submenu the variant lacks goes
// with all it holds. Empty for the types that are no object menu.
std::vector<MenuRow> ObjectMenuRows(int type);
