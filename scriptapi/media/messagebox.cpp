// Message boxes as script dialogs.
#include "scriptapi/media/messagebox.h"

#include <math.h>

#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: SCENEMODULE
#include "platform/duzod/startup.h"  // Required for: DesktopScale
#include "scriptapi/builtin.h"
#include "scriptapi/media/slots.h"
#include "scriptapi/media/windowing.h"

int DLG_MESSAGEBOX = -1;

namespace {

// The boxes open, oldest first.
std::vector<int>& Open() {
  static std::vector<int> open;
  return open;
}

void Track() { DLG_MESSAGEBOX = SCRIPT_BOX_SLOT = Open().empty() ? -1 : Open().back(); }

int Truncated(double v) {
  if (!(v == v) || v <= 0) return 0;
  return v >= 2147483647.0 ? 2147483647 : (int)trunc(v);
}

}  // namespace

void MessageBoxMeasure(const char* message, int* w, int* h) {
  char text[MESSAGEBOX_TEXT + 1];
  CopyCut(text, sizeof text, message ? message : "");
  const double s = GI.text_scale;
  *w = Truncated(GI.main_font.LenString(text) * 0.9 * s);
  *h = Truncated(GI.main_font.bitmapHeight * s);
  if (*w > RENDERX / 2) *h *= 2;
  if (*w < MESSAGEBOX_MIN_WIDTH) *w = MESSAGEBOX_MIN_WIDTH;
}

void MessageBoxForget(int slot) {
  std::vector<int>& open = Open();
  for (size_t i = open.size(); i-- > 0;)
    if (open[i] == slot) open.erase(open.begin() + (long)i);
  Track();
}

void MessageBoxReset() {
  Open().clear();
  Track();
}

int script_newmessagebox(Variable* args, Program* program) {
  static const char name[] = "newMessageBox";
  if (ScriptRefuseOnScriptThread(name)) return -1;
  Fonction* handler = MediaCallback("MessageBoxHandlingEvents", program);
  if (!handler) return -1;
  const int slot = GET_NEWDIALOG();
  if (slot < 0) return -1;
  if (nevents >= EVENT_TABLE_SIZE) {
    ScriptRefuseOverbounds(name, nevents, EVENT_TABLE_SIZE);
    return -1;
  }
  int w = 0, h = 0;
  MessageBoxMeasure(ArgText(args, 1), &w, &h);
  bwDialog* d = new bwDialog(ArgText(args, 0), 0, 0, w, h + 80);
  windowing_dialogs[slot] = d;
  char text[MESSAGEBOX_TEXT + 1];
  CopyCut(text, sizeof text, ArgText(args, 1));
  DialogAddStaticText(d, text, 20, 10, w - 40, h);
  DialogAddButton(d, MESSAGEBOX_OK, "Ok", 25, h + 40, w - 50, 20);
  ScaleDialog(d, DesktopScale * 1.2f);
  d->pos.x = d->design_pos.x = (RENDERX - d->size.w) / 2;
  d->pos.y = d->design_pos.y = (RENDERY - d->size.h) / 2;
  Open().push_back(slot);
  Track();
  EVENT_ID = -1;
  EventAppend(events, &nevents, slot, MESSAGEBOX_OK, handler);
  return slot;
}

int script_newmessagebox_handling(Variable*) {
  if (EVENT_ID != MESSAGEBOX_OK) return 0;
  const int slot = EVENT_SLOT;
  bool open = false;
  for (int s : Open()) open = open || s == slot;
  if (!open || slot < 0 || slot >= WINDOWING_SLOTS || !windowing_dialogs[slot]) return 0;
  int kept = 0;
  for (int k = 0; k < nevents; ++k)
    if (events[k].slot != slot) events[kept++] = events[k];
  nevents = kept;
  MessageBoxForget(slot);
  // A scene module's box is a native window whose wait loop is running: it
  // goes once that loop has ended, as freeDialog's would.
  if (SCENEMODULE) {
    windowing_dialogs[slot]->close_requested = true;
    killDialogVar = windowing_dialogs[slot];
    return 1;
  }
  CLEANTEXTUREBITMAP(windowing_dialogs[slot]);
  ReleaseDialog(slot);
  return 1;
}

int script_messagebox_status(Variable*) { return DLG_MESSAGEBOX >= 0 ? 1 : 0; }
