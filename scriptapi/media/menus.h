// The script menus: pull-down and context menus and menu bars in their slots,
// their entries and submenus (a submenu is borrowed from its own slot, and no
// menu may lead back to itself), the fonts menu over the fonts folder, and the
// context menu opened at the pointer.
#pragma once

struct Variable;
struct bwMenu;

// True when menu sub leads to menu through its entries, or is it.
bool MenuReaches(const bwMenu* sub, const bwMenu* menu);

int script_newmenu(Variable* args);
int script_newmenubar(Variable* args);
int script_menu_append(Variable* args);
int script_menu_appendsubmenu(Variable* args);
int script_menubar_append(Variable* args);
int script_menubar_appendsubmenu(Variable* args);
int script_menu_appendfonts(Variable* args);
int script_fontmenus_handling(Variable* args);
int script_fontmenus_handlingname(Variable* args);
int script_hidemenu(Variable* args);
int script_hidemenubar(Variable* args);
int script_freemenu(Variable* args);
int script_freemenubar(Variable* args);
int script_freeallmenus(Variable* args);
int script_freeallmenubars(Variable* args);
int script_refreshwindowing(Variable* args);
int script_refreshcontextual(Variable* args);
int script_contextmenu(Variable* args);
