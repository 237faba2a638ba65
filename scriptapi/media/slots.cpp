#include "scriptapi/media/slots.h"

#include "script/execute.h"  // Required for: ScriptCallee()
#include "scriptapi/builtin.h"

bool MediaSlotOk(int slot, const char* name) {
  if (slot >= 0 && slot < WINDOWING_SLOTS) return true;
  ScriptRefuseOverbounds(name, slot, WINDOWING_SLOTS);
  return false;
}

bwDialog* MediaDialog(int slot, const char* name) {
  return MediaSlotOk(slot, name) ? windowing_dialogs[slot] : nullptr;
}

DialogItem* MediaItem(int dlg, int item, const char* name) {
  bwDialog* d = MediaDialog(dlg, name);
  if (!d || !d->item_list) return nullptr;
  const int count = d->item_list->child_count;
  if (item < 0 || item >= count) {
    ScriptRefuseOverbounds(name, item, count);
    return nullptr;
  }
  return d->item_list->children[item];
}

DialogItem* MediaItemOfKind(int dlg, int item, int kind, const char* name) {
  DialogItem* e = MediaItem(dlg, item, name);
  return e && e->kind == kind ? e : nullptr;
}

Fonction* MediaCallback(const char* name) { return MediaCallback(name, nullptr); }

Fonction* MediaCallback(const char* name, Program* program) {
  Fonction* f = program ? ScriptCallingFunction(program) : ScriptCallingFunction();
  if (!f || !name) return nullptr;
  const int n = f->QuelleFonction(name);
  return n < 0 ? nullptr : ScriptCallee(f, n);
}

int MediaAppendEvent(EventRecord* table, int* count, int owner, int id, Fonction* fn, const char* name) {
  if (EventAppend(table, count, owner, id, fn) >= 0) return 0;
  ScriptRefuseOverbounds(name, *count, EVENT_TABLE_SIZE);
  return -1;
}

void MediaRunCallback(Fonction* fn, int id) {
  EVENT_ID = id;
  if (fn) fn->intExecute(nullptr, nullptr);
}

void MediaRunOwned(Fonction* fn, int id, int owner) {
  const int outer = EVENT_SLOT;
  EVENT_SLOT = owner;
  MediaRunCallback(fn, id);
  EVENT_SLOT = outer;
}

void MediaDispatch(const EventRecord* table, const int* count, int owner, int id) {
  for (int k = 0; k < *count; ++k)
    if (table[k].slot == owner && table[k].id == id) MediaRunOwned(table[k].fn, id, owner);
}
