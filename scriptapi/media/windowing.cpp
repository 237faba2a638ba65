// The toolkit's set-up and frame, the event bindings and the dialogs' slots and
// geometry, for scene scripts.
#include "scriptapi/media/windowing.h"

#include <math.h>
#include <stdio.h>  // Required for: fclose()

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "editor/text/variant.h"    // Required for: EDIT_HOOKS
#include "foundation/debuglog.h"
#include "foundation/globals.h"      // Required for: SCENEMODULE
#include "foundation/regularfile.h"  // Required for: OpenUnderFolder()
#include "platform/duzod/startup.h"  // Required for: retina, WX, Inches_h, DesktopScale
#include "render/api.h"
#include "render/texture.h"  // Required for: TEXTURE_SLOTS
#include "scriptapi/builtin.h"
#include "scriptapi/media/messagebox.h"
#include "scriptapi/media/slots.h"

namespace {

// A skin's texture number: 998 for a negative one; false, refused, past the
// renderer's slots.
bool SkinTexture(int nt, const char* name, int* out) {
  if (nt >= TEXTURE_SLOTS) {
    ScriptRefuseOverbounds(name, nt, TEXTURE_SLOTS);
    return false;
  }
  *out = nt < 0 ? 998 : nt;
  return true;
}

// The font name names a regular file of the fonts folder, by the script files' rule.
bool FontFileOk(const char* font) {
  char folder[1024] = "";
  if (EDIT_HOOKS.GetDirectoryFonts) EDIT_HOOKS.GetDirectoryFonts(folder, sizeof folder);
  long long size = 0;
  FILE* f = folder[0] ? OpenUnderFolder(folder, font, &size) : nullptr;
  if (f) {
    fclose(f);
    return true;
  }
  char line[1200];
  snprintf(line, sizeof line, "initWindowing: refused file name \"%s\"", font);
  Logg("script", line);
  return false;
}

int SetEventIn(Variable* args, EventRecord* table, int* count, const char* name) {
  const int owner = ArgInt(args, 0);
  if (!MediaSlotOk(owner, name)) return -1;
  Fonction* fn = MediaCallback(ArgText(args, 2));
  if (!fn) return 0;
  return MediaAppendEvent(table, count, owner, ArgInt(args, 1), fn, name);
}

// The dialog's geometry value: which 0 x, 1 y, 2 w, 3 h.
int DialogValue(Variable* args, int which, const char* name) {
  const bwDialog* d = MediaDialog(ArgInt(args, 0), name);
  if (!d) return -1;
  const int32_t v[4] = {d->pos.x, d->pos.y, d->size.w, d->size.h};
  return v[which];
}

int ItemValue(Variable* args, int which, const char* name) {
  const DialogItem* e = MediaItem(ArgInt(args, 0), ArgInt(args, 1), name);
  if (!e) return -1;
  const int32_t v[4] = {e->pos.x, e->pos.y, e->size.w, e->size.h};
  return v[which];
}

void FreeDialogSlot(int slot) {
  MessageBoxForget(slot);
  CLEANTEXTUREBITMAP(windowing_dialogs[slot]);
  ReleaseDialog(slot);
}

}  // namespace

int MediaCoord(long long v) { return (int)(v < -MEDIA_COORD ? -MEDIA_COORD : v > MEDIA_COORD ? MEDIA_COORD : v); }

int ArgCoord(const Variable* args, int i) { return MediaCoord(ArgInt(args, i)); }

int32_t ScaledDesign(int32_t value, float s) {
  const double v = trunc((double)value * (double)s);
  if (!(v == v)) return 0;
  if (v >= MEDIA_COORD) return MEDIA_COORD;
  if (v <= -MEDIA_COORD) return -MEDIA_COORD;
  return (int32_t)v;
}

void ScaleDialog(bwDialog* d, float scale) {
  const float s = scale >= 0.1f ? scale : 0.1f;
  d->scale = s;
  for (int i = 0; d->item_list && i < d->item_list->child_count; ++i) {
    DialogItem* e = d->item_list->children[i];
    if (!e) continue;
    e->pos = {ScaledDesign(e->design_pos.x, s), ScaledDesign(e->design_pos.y, s)};
    e->size = {ScaledDesign(e->design_size.w, s), ScaledDesign(e->design_size.h, s)};
  }
  d->size = {ScaledDesign(d->design_size.w, s), ScaledDesign(d->design_size.h, s)};
}

int script_isretina(Variable*) { return retina > 1.1f ? 1 : 0; }
int script_ishighres(Variable*) { return WX >= 2101 ? 1 : 0; }

int script_initwindowing(Variable* args) {
  static const char name[] = "initWindowing";
  if (ScriptRefuseOnScriptThread(name)) return -1;
  const float scale = ArgFloat(args, 1);
  const char* font = ArgText(args, 2);
  int nt = 0;
  if (!(scale > 0 && scale <= 8)) {
    char line[128];
    snprintf(line, sizeof line, "%s: refused scale %g", name, (double)scale);
    Logg("script", line);
    return -1;
  }
  if (!SkinTexture(ArgInt(args, 0), name, &nt) || !FontFileOk(font)) return -1;
  GI.background_texture = GI.secondary_texture = nt;
  GI.SetEnv(0);
  GI.Init(font, scale, (float)RENDERY / Inches_h, DesktopScale);
  return 0;
}

int script_texwindowing(Variable* args) {
  int nt = 0;
  if (!SkinTexture(ArgInt(args, 0), "textureWindowing", &nt)) return -1;
  GI.background_texture = nt;
  return 0;
}

int script_texwindowing2(Variable* args) {
  int nt = 0;
  if (!SkinTexture(ArgInt(args, 0), "textureWindowingButton", &nt)) return -1;
  GI.secondary_texture = nt;
  return 0;
}

int script_winquadline(Variable* args) {
  GI.frame_lines = ArgInt(args, 0) != 0;
  return 0;
}

int script_winquadlineblack(Variable* args) {
  GI.frame_black = ArgInt(args, 0) != 0;
  return 0;
}

int script_winquadlinerelief(Variable* args) {
  GI.frame_relief = ArgInt(args, 0);
  return 0;
}

int script_wincolor(Variable* args) {
  CRGBA* colours[4] = {&GI.menu_colour, &GI.highlight_colour, &GI.dialog_colour, &GI.accent_colour};
  const int tag = ArgInt(args, 0);
  if (tag < 0 || tag > 3) return 0;
  colours[tag]->r = ArgFloat(args, 1);
  colours[tag]->g = ArgFloat(args, 2);
  colours[tag]->b = ArgFloat(args, 3);
  return 0;
}

int script_killwindowing(Variable*) {
  if (ScriptRefuseOnScriptThread("killWindowing")) return -1;
  GI.Free();
  return 0;
}

int script_managewindowing(Variable*) {
  if (ScriptRefuseOnScriptThread("drawAndManageWindowing")) return -1;
  C3DAPIBASE* api = ToolkitApi();
  api->SetParams(1, 0);
  api->SetParams(4, 1);
  api->SetParams(4, 5);
  PROCESS_WINDOWING(0);
  api = ToolkitApi();
  api->Flush();
  api->SetParams(1, 1);
  return 0;
}

int script_drawsingledialog(Variable* args) {
  static const char name[] = "drawSingleDialog";
  if (ScriptRefuseOnScriptThread(name)) return -1;
  const int slot = ArgInt(args, 0);
  if (!MediaSlotOk(slot, name)) return -1;
  if (!windowing_dialogs[slot]) return 0;
  const QuickClickLoan click;
  const int id = DrawScriptDialog(windowing_dialogs[slot], ArgInt(args, 1) != 0);
  MediaDispatch(events, &nevents, slot, id);
  return 0;
}

int script_setevent(Variable* args) { return SetEventIn(args, events, &nevents, "setEvent"); }
int script_seteventmenu(Variable* args) { return SetEventIn(args, eventsmenus, &neventsmenus, "setEventMenu"); }
int script_seteventmenuctxt(Variable* args) {
  return SetEventIn(args, eventsmenusctxt, &neventsmenusctxt, "setEventMenuContextual");
}

int script_resetevent(Variable*) {
  nevents = 0;
  return 0;
}
int script_reseteventmenu(Variable*) {
  neventsmenus = 0;
  return 0;
}
int script_reseteventmenuctxt(Variable*) {
  neventsmenusctxt = 0;
  return 0;
}
int script_reseteventtoolbar(Variable*) {
  neventstoolbar = 0;
  return 0;
}

int script_newdialog(Variable* args) {
  const int slot = GET_NEWDIALOG();
  if (slot < 0) return -1;
  windowing_dialogs[slot] =
      new bwDialog(ArgText(args, 0), ArgCoord(args, 1), ArgCoord(args, 2), ArgCoord(args, 3), ArgCoord(args, 4));
  return slot;
}

int script_freedialog(Variable* args) {
  static const char name[] = "freeDialog";
  const int slot = ArgInt(args, 0);
  bwDialog* d = MediaDialog(slot, name);
  if (!d) return -1;
  int kept = 0;
  for (int k = 0; k < nevents; ++k)
    if (events[k].slot != slot) events[kept++] = events[k];
  nevents = kept;
  MessageBoxForget(slot);
  if (SCENEMODULE) {
    d->close_requested = true;
    killDialogVar = d;
    return 0;
  }
  FreeDialogSlot(slot);
  return 0;
}

int script_freealldialog(Variable*) {
  for (int i = 0; i < WINDOWING_SLOTS; ++i) {
    bwDialog* d = windowing_dialogs[i];
    if (!d) continue;
    // A scene module's shown dialog is a native window whose wait loop may be
    // running: marked, it goes once that loop has ended, as freeDialog's does.
    if (SCENEMODULE && d->native_slot >= 0) {
      MessageBoxForget(i);
      d->close_requested = true;
      killDialogVar = d;
      continue;
    }
    FreeDialogSlot(i);
  }
  return 0;
}

int script_dialogcenter(Variable* args) {
  bwDialog* d = MediaDialog(ArgInt(args, 0), "centerDialog");
  if (!d) return -1;
  d->pos.x = d->design_pos.x = (RENDERX - d->size.w) / 2;
  d->pos.y = d->design_pos.y = (RENDERY - d->size.h) / 2;
  return 0;
}

int script_dialogscale(Variable* args) {
  if (SCENEMODULE) return 0;
  bwDialog* d = MediaDialog(ArgInt(args, 0), "scaleDialog");
  if (!d) return -1;
  ScaleDialog(d, ArgFloat(args, 1));
  return 0;
}

int script_setdlgxy(Variable* args) {
  bwDialog* d = MediaDialog(ArgInt(args, 0), "setDialogXY");
  if (!d) return -1;
  d->pos = {ArgCoord(args, 1), ArgCoord(args, 2)};
  return 0;
}

int script_setdlgwh(Variable* args) {
  bwDialog* d = MediaDialog(ArgInt(args, 0), "setDialogWH");
  if (!d) return -1;
  d->size = {ArgCoord(args, 1), ArgCoord(args, 2)};
  return 0;
}

int script_getdlgx(Variable* args) { return DialogValue(args, 0, "getDialogX"); }
int script_getdlgy(Variable* args) { return DialogValue(args, 1, "getDialogY"); }
int script_getdlgw(Variable* args) { return DialogValue(args, 2, "getDialogW"); }
int script_getdlgh(Variable* args) { return DialogValue(args, 3, "getDialogH"); }

int script_setitemxy(Variable* args) {
  DialogItem* e = MediaItem(ArgInt(args, 0), ArgInt(args, 1), "setItemXY");
  if (!e) return -1;
  e->pos = {ArgCoord(args, 2), ArgCoord(args, 3)};
  return 0;
}

int script_setitemwh(Variable* args) {
  DialogItem* e = MediaItem(ArgInt(args, 0), ArgInt(args, 1), "setItemWH");
  if (!e) return -1;
  e->size = {ArgCoord(args, 2), ArgCoord(args, 3)};
  return 0;
}

int script_getitemx(Variable* args) { return ItemValue(args, 0, "getItemX"); }
int script_getitemy(Variable* args) { return ItemValue(args, 1, "getItemY"); }
int script_getitemw(Variable* args) { return ItemValue(args, 2, "getItemW"); }
int script_getitemh(Variable* args) { return ItemValue(args, 3, "getItemH"); }

int script_contextmenu_drawn(Variable*) { return script_contextmenu_drawn(); }
int script_a_dialog_drawn(Variable*) { return script_a_dialog_drawn(); }
int script_toggle_virtualkeyboard(Variable* args) { return script_toggle_virtualkeyboard(ArgInt(args, 0)); }
int script_virtualkeyboard(Variable* args) { return script_virtualkeyboard(ArgInt(args, 0)); }
