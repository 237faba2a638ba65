// What the interface built-ins share: the checks of slot and item numbers with
// their refusals, the callbacks found by name, and the walks that run them.
#pragma once

#include "editor/toolkit/toolkit.h"

class Fonction;
class Program;

// A slot number outside 0 to 511: the Overbounds message under name and false.
bool MediaSlotOk(int slot, const char* name);
// The dialog of a slot: null when the slot is empty (silently) or outside the
// table (refused under name).
bwDialog* MediaDialog(int slot, const char* name);
// Item item of dialog slot dlg: null for an empty slot (silently), a slot or an
// item outside their tables (refused under name).
DialogItem* MediaItem(int dlg, int item, const char* name);
// The same, null (silently) when the item is not of kind.
DialogItem* MediaItemOfKind(int dlg, int item, int kind, const char* name);

// The calling function's function of that name, a built-in entry included;
// null when the name is unknown. The second form asks a program-slot call's
// program for the calling function.
Fonction* MediaCallback(const char* name);
Fonction* MediaCallback(const char* name, Program* program);

// Appends (owner, id, fn) to an event table: 0, or -1 with the Overbounds message
// of the capacity when the table is full.
int MediaAppendEvent(EventRecord* table, int* count, int owner, int id, Fonction* fn, const char* name);

// Runs fn with EVENT_ID := id, its result ignored.
void MediaRunCallback(Fonction* fn, int id);
// The same for an event of dialog slot owner (EVENT_SLOT while it runs).
void MediaRunOwned(Fonction* fn, int id, int owner);
// Runs every entry of table whose owner and id match, re-reading the count after
// each callback, so that entries appended meanwhile run in the same walk.
void MediaDispatch(const EventRecord* table, const int* count, int owner, int id);
