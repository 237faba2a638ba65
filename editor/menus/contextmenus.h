// The context menus of the view, the texture strip and the text editors, built
// for the type the frame chose (contextmenuvalue) and popped up at the pointer.
#pragma once

#include <stdint.h>

namespace kit {
struct Menu;
}  // namespace kit
struct MenuRow;

enum { CONTEXT_MENU_NONE = -1, CONTEXT_MENU_MODULE = 666666 };
// The SPECIAL row of the tables: the element names (NSSTRINGS).
enum { SPECIAL_ELEMENTS = 1 };
// At most this many element names are listed; element k queues 1500 + k.
enum { CONTEXT_ELEMENTS = 32, CONTEXT_FIRST_ELEMENT = 1500 };

// The rows of a type's menu (count in *count); null for the types without
// one (the object menu's types included: see ObjectMenuRows).
const MenuRow* ContextMenuRows(int64_t type, int* count);

// Releases the previous context menu and builds the menu of type, titled
// "Contextual Menu", into theMenu; a type without a tree (-1, 666666, any
// unknown number) gives it empty. Returns it.
kit::Menu* selectMenu(int64_t type);

// Appends the first nNSSTRINGS element names (at most 32) to menu.
void AddElementItems(kit::Menu* menu);

// Shows a built context menu at the pointer.
void PopUpContextMenu(kit::Menu* menu);
