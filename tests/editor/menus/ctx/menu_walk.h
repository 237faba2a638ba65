// Reading built kit menus in the context-menu tests: sizes over a whole tree,
// submenus by title path, items by title.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit/controls.h"

struct MenuSize {
  int commands = 0, headings = 0, submenus = 0;
  bool operator==(const MenuSize& o) const {
    return commands == o.commands && headings == o.headings && submenus == o.submenus;
  }
};

inline std::ostream& operator<<(std::ostream& out, const MenuSize& s) {
  return out << s.commands << "/" << s.headings << "/" << s.submenus;
}

// Commands, headings and submenus of menu and all it holds; the element items
// (1500 to 1531) are not counted.
inline MenuSize SizeOf(const kit::Menu* menu) {
  MenuSize s;
  if (!menu) return s;
  for (int i = 0; i < menu->count; i++) {
    const kit::MenuItem& item = menu->items[i];
    if (item.submenu) {
      s.submenus++;
      const MenuSize in = SizeOf(item.submenu);
      s.commands += in.commands, s.headings += in.headings, s.submenus += in.submenus;
    } else if (item.action) {
      if (item.tag < 1500 || item.tag > 1531) s.commands++;
    } else {
      s.headings++;
    }
  }
  return s;
}

// The n-th (from 0) submenu titled title directly in menu; null when none.
inline kit::Menu* Sub(const kit::Menu* menu, const char* title, int n = 0) {
  if (!menu) return nullptr;
  for (int i = 0; i < menu->count; i++)
    if (menu->items[i].submenu && std::string(menu->items[i].title) == title && n-- == 0)
      return menu->items[i].submenu;
  return nullptr;
}

// Submenus along a path of titles.
inline kit::Menu* Path(const kit::Menu* menu, std::initializer_list<const char*> titles) {
  kit::Menu* m = const_cast<kit::Menu*>(menu);
  for (const char* t : titles) m = Sub(m, t);
  return m;
}

// The titles of a menu's items, in order.
inline std::vector<std::string> Titles(const kit::Menu* menu) {
  std::vector<std::string> out;
  for (int i = 0; menu && i < menu->count; i++) out.push_back(menu->items[i].title);
  return out;
}

// The numbers of a menu's command items, in order.
inline std::vector<int> Numbers(const kit::Menu* menu) {
  std::vector<int> out;
  for (int i = 0; menu && i < menu->count; i++)
    if (menu->items[i].action) out.push_back(menu->items[i].tag);
  return out;
}

// The number of every command item titled title anywhere in the tree, in order.
inline void NumbersOf(const kit::Menu* menu, const char* title, std::vector<int>* out) {
  for (int i = 0; menu && i < menu->count; i++) {
    const kit::MenuItem& item = menu->items[i];
    if (item.submenu) NumbersOf(item.submenu, title, out);
    else if (item.action && std::string(item.title) == title) out->push_back(item.tag);
  }
}
