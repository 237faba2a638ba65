// Menus, menu bars, the fonts menu and the context menu, for scene scripts.
#include "scriptapi/media/menus.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strdup()

#include <set>
#include <vector>

#include "editor/text/editinput.h"  // Required for: Bouton
#include "scriptapi/builtin.h"
#include "scriptapi/media/slots.h"

namespace {

enum { FONT_ID = 10000, FLAT_FONTS = 16, FONT_RANGES = 6 };

// The menu of a slot of table: null when empty (silently) or outside (refused).
bwMenu* MenuIn(bwMenu** table, int slot, const char* name) {
  return MediaSlotOk(slot, name) ? table[slot] : nullptr;
}

// A menu with room for one more entry; else -1 (refused when full).
bool Room(const bwMenu* m, const char* name) {
  if (m->count >= 0 && m->count < MENU_MAX_ITEMS) return true;
  ScriptRefuseOverbounds(name, m->count, MENU_MAX_ITEMS);
  return false;
}

// An entry appended without touching the others' enabled state.
int AppendEntry(bwMenu* m, int id, const char* text, bwMenu* sub) {
  char* copy = strdup(text);
  if (!copy) return -1;
  Item& it = m->items[m->count++];
  free(it.text);
  it.text = copy;
  it.id = id;
  it.submenu = sub;
  it.enabled = true;
  return 0;
}

// Entry text of sub's slot appended to m, unless sub leads back to m.
int AppendSub(Variable* args, bwMenu* m, const char* name) {
  const int sub_slot = ArgInt(args, 1);
  if (!MediaSlotOk(sub_slot, name) || !Room(m, name)) return -1;
  bwMenu* sub = windowing_menus[sub_slot];
  if (sub && MenuReaches(sub, m)) return -1;
  return AppendEntry(m, -1, ArgText(args, 2), sub);
}

int New(bwMenu** table, int kind) {
  int slot = -1;
  for (int i = 0; i < WINDOWING_SLOTS && slot < 0; ++i)
    if (!table[i]) slot = i;
  if (slot < 0) return -1;
  bwMenu* m = new bwMenu;
  m->kind = kind;
  table[slot] = m;
  return slot;
}

int Hide(bwMenu** table, Variable* args, const char* name) {
  const int slot = ArgInt(args, 0);
  bwMenu* m = MenuIn(table, slot, name);
  if (!m) return -1;
  GI.HideMenu(m);
  return slot;
}

int Free(bwMenu** table, Variable* args, const char* name) {
  const int slot = ArgInt(args, 0);
  if (!MediaSlotOk(slot, name)) return -1;
  ReleaseMenu(table[slot]);
  return 0;
}

void FreeAll(bwMenu** table) {
  for (int i = 0; i < WINDOWING_SLOTS; ++i) ReleaseMenu(table[i]);
}

// The range menus' captions and letters.
struct Range {
  const char* caption;
  char first, last;
};
const Range kRanges[FONT_RANGES] = {{"A to C          ", 'A', 'C'}, {"D to G          ", 'D', 'G'},
                                    {"H to M          ", 'H', 'M'}, {"N to P          ", 'N', 'P'},
                                    {"Q to T          ", 'Q', 'T'}, {"U to Z          ", 'U', 'Z'}};

int FontsIn(const Range& r) {
  int n = 0;
  for (int i = 0; i < nfontfiles; ++i) n += alphabet(fontfiles[i], r.first, r.last) ? 1 : 0;
  return n;
}

// Fills m with the fonts of r (every font when r is null).
void FillFonts(bwMenu* m, const Range* r) {
  for (int i = 0; i < nfontfiles; ++i)
    if (!r || alphabet(fontfiles[i], r->first, r->last)) AppendEntry(m, FONT_ID + i, fontfiles[i], nullptr);
}

int FontSelected(Variable* args, bool path, const char* name) {
  const int id = ArgInt(args, 0);
  if (id < FONT_ID || id >= FONT_ID + nfontfiles) return 0;
  char text[8192];
  if (path)
    snprintf(text, sizeof text, "%s/%s", dirfontfiles, fontfiles[id - FONT_ID]);
  else
    snprintf(text, sizeof text, "%s", fontfiles[id - FONT_ID]);
  ArgWriteText(args, 1, text, name);
  return 0;
}

}  // namespace

bool MenuReaches(const bwMenu* sub, const bwMenu* menu) {
  std::vector<const bwMenu*> stack = {sub};
  std::set<const bwMenu*> seen;
  while (!stack.empty()) {
    const bwMenu* m = stack.back();
    stack.pop_back();
    if (m == menu) return true;
    if (!seen.insert(m).second) continue;
    for (int i = 0; i < m->count; ++i)
      if (m->items[i].submenu) stack.push_back(m->items[i].submenu);
  }
  return false;
}

int script_newmenu(Variable*) { return New(windowing_menus, 0); }
int script_newmenubar(Variable*) { return New(windowing_menubars, 1); }

int script_menu_append(Variable* args) {
  static const char name[] = "menuAppend";
  bwMenu* m = MenuIn(windowing_menus, ArgInt(args, 0), name);
  if (!m || !Room(m, name)) return -1;
  return m->Append(ArgInt(args, 1), ArgText(args, 2), ArgInt(args, 3) == 1) >= 0 ? 0 : -1;
}

int script_menu_appendsubmenu(Variable* args) {
  static const char name[] = "menuAppendSubMenu";
  bwMenu* m = MenuIn(windowing_menus, ArgInt(args, 0), name);
  return m ? AppendSub(args, m, name) : -1;
}

int script_menubar_append(Variable* args) {
  static const char name[] = "menuBarAppend";
  bwMenu* m = MenuIn(windowing_menubars, ArgInt(args, 0), name);
  if (!m || !Room(m, name)) return -1;
  return AppendEntry(m, ArgInt(args, 1), ArgText(args, 2), nullptr);
}

int script_menubar_appendsubmenu(Variable* args) {
  static const char name[] = "menuBarAppendSubMenu";
  bwMenu* m = MenuIn(windowing_menubars, ArgInt(args, 0), name);
  return m ? AppendSub(args, m, name) : -1;
}

int script_menu_appendfonts(Variable* args) {
  static const char name[] = "menuAppendFonts";
  bwMenu* m = MenuIn(windowing_menus, ArgInt(args, 0), name);
  const int contextual = ArgInt(args, 1);
  if (!m || !MediaSlotOk(contextual, name) || !Room(m, name)) return -1;
  ReadFontsFiles();
  const int n = nfontfiles;
  Fonction* fn = MediaCallback(ArgText(args, 2));
  // Everything is checked before anything is taken: the slots, each menu's
  // entries and the events.
  const bool flat = n <= FLAT_FONTS;
  const int needed = flat ? 1 : 1 + FONT_RANGES;
  int free_slots = 0;
  for (int i = 0; i < WINDOWING_SLOTS; ++i) free_slots += windowing_menus[i] ? 0 : 1;
  if (free_slots < needed) {
    ScriptRefuseOverbounds(name, needed, free_slots);
    return -1;
  }
  for (int r = 0; r < FONT_RANGES && !flat; ++r)
    if (FontsIn(kRanges[r]) > MENU_MAX_ITEMS) {
      ScriptRefuseOverbounds(name, FontsIn(kRanges[r]), MENU_MAX_ITEMS);
      return -1;
    }
  if (fn && neventsmenusctxt + n > EVENT_TABLE_SIZE) {
    ScriptRefuseOverbounds(name, neventsmenusctxt + n, EVENT_TABLE_SIZE);
    return -1;
  }
  const int top = New(windowing_menus, 0);
  bwMenu* fonts = windowing_menus[top];
  if (flat) {
    FillFonts(fonts, nullptr);
  } else {
    for (const Range& r : kRanges) {
      bwMenu* sub = windowing_menus[New(windowing_menus, 0)];
      FillFonts(sub, &r);
      AppendEntry(fonts, -1, r.caption, sub);
    }
  }
  AppendEntry(m, -1, "Fonts", fonts);
  for (int i = 0; fn && i < n; ++i) {
    m->Enable(FONT_ID + i, true);
    EventAppend(eventsmenusctxt, &neventsmenusctxt, contextual, FONT_ID + i, fn);
  }
  return n;
}

int script_fontmenus_handling(Variable* args) { return FontSelected(args, true, "readPathFontSelected"); }
int script_fontmenus_handlingname(Variable* args) { return FontSelected(args, false, "readNameFontSelected"); }

int script_hidemenu(Variable* args) { return Hide(windowing_menus, args, "hideMenu"); }
int script_hidemenubar(Variable* args) { return Hide(windowing_menubars, args, "hideMenuBar"); }
int script_freemenu(Variable* args) { return Free(windowing_menus, args, "freeMenu"); }
int script_freemenubar(Variable* args) { return Free(windowing_menubars, args, "freeMenuBar"); }

int script_freeallmenus(Variable*) {
  FreeAll(windowing_menus);
  return 0;
}

int script_freeallmenubars(Variable*) {
  FreeAll(windowing_menubars);
  return 0;
}

int script_refreshwindowing(Variable*) {
  for (int i = 0; i < WINDOWING_SLOTS; ++i)
    if (windowing_menubars[i]) GI.InitMenu(windowing_menubars[i]);
  return 0;
}

int script_refreshcontextual(Variable* args) {
  static const char name[] = "refreshContextual";
  const int slot = ArgInt(args, 0);
  bwMenu* m = MenuIn(windowing_menus, slot, name);
  if (!m) return -1;
  CONTEXTUAL = slot;
  GI.InitMenuContextual(m);
  Bouton[0] = Bouton[1] = 0;
  return 0;
}

int script_contextmenu(Variable*) { return Bouton[1] == 1 ? 1 : 0; }
