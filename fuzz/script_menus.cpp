// Fuzzes the view's builder of a scene module's context menu: flat entries of
// any kind, flags, id, text (filling its field or not) and nesting, exactly as
// many as the input holds, built into kit menus. The menus must nest at most
// the deepest level allowed, hold no more than their room, carry terminated
// titles, make no more items than entries were read before the end entry, and
// every chosen item must answer with the id of an entry that asked for one.
//
// Input: records of kind (1 byte), flags (1: bit 0 opens a submenu, bit 1
// greyed), id (4, little-endian), text length L (1) and L text bytes; a record
// cut short ends the list.
#include <stddef.h>
#include <stdint.h>
#include <string.h>  // Required for: memchr(), memcpy()

#include <set>
#include <vector>

#include "editor/menus/viewcontext.h"
#include "editor/toolkit/toolkit.h"  // Required for: ContextMenuEntry, SCENEMODULEACT
#include "platform/kit/controls.h"
#include "platform/kit/window.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Walk {
  std::set<int> ids;  // ids of the entries that make choosable items
  int items = 0;
};

void CheckMenu(kit::Menu* menu, int level, Walk* walk) {
  Check(menu != nullptr);
  Check(level <= SCRIPT_MENU_LEVELS);
  Check(menu->count >= 0 && menu->count <= kit::MENU_ITEMS);
  Check(memchr(menu->title, 0, sizeof menu->title) != nullptr);
  for (int i = 0; i < menu->count; i++) {
    kit::MenuItem& item = menu->items[i];
    walk->items++;
    Check(memchr(item.title, 0, sizeof item.title) != nullptr);
    if (item.submenu) {
      Check(!item.action);
      CheckMenu(item.submenu, level + 1, walk);
    } else if (item.action) {
      Check(walk->ids.count(item.tag) == 1);
      SCENEMODULEACT = -1;
      Check(kit::PickMenuItem(menu, i));
      Check(SCENEMODULEACT == item.tag);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ContextMenuEntry> read;
  size_t at = 0;
  while (at + 7 <= size && read.size() < CONTEXT_MENU_MAX) {
    ContextMenuEntry e;
    memset(&e, 0x5a, sizeof e);  // texts need not be terminated
    e.kind = data[at];
    e.opens_submenu = data[at + 1] & 1;
    e.grayed = (data[at + 1] >> 1) & 1;
    uint32_t id = 0;
    for (int k = 0; k < 4; k++) id |= (uint32_t)data[at + 2 + k] << (8 * k);
    e.id = (int32_t)id;
    size_t length = data[at + 6];
    at += 7;
    if (at + length > size) break;
    const size_t kept = length < sizeof e.text ? length : sizeof e.text;
    memcpy(e.text, data + at, kept);
    if (kept < sizeof e.text) e.text[kept] = 0;
    at += length;
    read.push_back(e);
  }
  // Exactly the entries read, on the heap: a read past them is caught.
  const int count = (int)read.size();
  ContextMenuEntry* entries = count ? new ContextMenuEntry[count] : nullptr;
  if (count) memcpy(entries, read.data(), sizeof(ContextMenuEntry) * (size_t)count);

  Walk walk;
  int before_end = 0;
  for (int i = 0; i < count && entries[i].kind != 2; i++) {
    before_end++;
    if (entries[i].kind == 0 && !entries[i].opens_submenu && !entries[i].grayed) walk.ids.insert(entries[i].id);
  }
  MenuTree tree;
  kit::Menu* root = BuildScriptContextMenu(tree, entries, count);
  Check(root == tree.root);
  CheckMenu(root, 1, &walk);
  Check(walk.items <= before_end);
  SCENEMODULEACT = -1;
  kit::CloseMenus();
  delete[] entries;
  return 0;
}
