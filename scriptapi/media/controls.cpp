// Script dialog controls: made, read and set by dialog slot and item number.
#include "scriptapi/media/controls.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: strlen()

#include <vector>

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse
#include "foundation/globals.h"     // Required for: current_path, ActualTextureScene
#include "foundation/runtime.h"     // Required for: ActualTextureScene
#include "image/imagedata.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scriptapi/builtin.h"
#include "scriptapi/media/windowing.h"  // Required for: ArgCoord()
#include "scriptapi/media/pictures.h"
#include "scriptapi/media/slots.h"

ScriptMediaHooks SCRIPT_MEDIA_HOOKS = {nullptr, nullptr, nullptr, nullptr};

namespace {

enum { SECONDARY_FIRST = 50038, SECONDARY_LAST = 50058, SECONDARY_BASE = 50037 };

// The dialog a constructor adds to: null, refused when the slot is outside or
// the dialog holds its 128 controls (silently when the slot is empty).
bwDialog* Host(Variable* args, const char* name) {
  bwDialog* d = MediaDialog(ArgInt(args, 0), name);
  if (!d || !d->item_list) return nullptr;
  if (d->item_list->child_count >= DIALOG_MAX_ITEMS) {
    ScriptRefuseOverbounds(name, d->item_list->child_count, DIALOG_MAX_ITEMS);
    return nullptr;
  }
  return d;
}

template <class T>
T* Of(Variable* args, int kind, const char* name) {
  return static_cast<T*>(MediaItemOfKind(ArgInt(args, 0), ArgInt(args, 1), kind, name));
}

bwBitmapButton* Bitmap(Variable* args, const char* name) { return Of<bwBitmapButton>(args, DLG_BITMAP, name); }
bwTextCtrl* TextCtrl(Variable* args, const char* name) { return Of<bwTextCtrl>(args, DLG_TEXT, name); }
bwListBox* List(Variable* args, const char* name) { return Of<bwListBox>(args, DLG_LIST, name); }
bwFileCtrl* FileCtrl(Variable* args, const char* name) { return Of<bwFileCtrl>(args, DLG_FILE, name); }
bwGauge* Gauge(Variable* args, const char* name) { return Of<bwGauge>(args, DLG_GAUGE, name); }

// Writes text into argument k: 0, or -1 when the argument cannot be written.
int Write(Variable* args, int k, const char* text, const char* name) {
  return ArgWriteText(args, k, text, name) ? 0 : -1;
}

// Appends text to the control's edit text, cut at its capacity.
void Append(bwTextCtrl* t, const char* text) {
  size_t n = strlen(t->buffer);
  for (; *text && n < TEXTCTRL_MAX_TEXT; ++text)
    if (*text != '\r') t->buffer[n++] = *text;
  t->buffer[n] = 0;
  t->cursor = (int32_t)n;
  t->changed = true;
}

// The mouse relative to the bitmap along x (axis 0) or y: its offset, or its
// share of the bitmap's size.
bool Relative(Variable* args, int axis, const char* name, int* offset, float* share) {
  const bwDialog* d = MediaDialog(ArgInt(args, 0), name);
  DialogItem* e = d ? MediaItem(ArgInt(args, 0), ArgInt(args, 1), name) : nullptr;
  if (!e) return false;
  *offset = axis == 0 ? xMouse - (e->pos.x + d->pos.x) : yMouse - (e->pos.y + d->pos.y);
  const int size = axis == 0 ? e->size.w : e->size.h;
  *share = size == 0 ? 0.0f : (float)*offset / (float)size;
  return true;
}

// Scene slot nt of the acting texture scene (a texture or a bump map), or null
// when empty; refused outside the table (*inside false).
const TextureSlot* SceneSlot(int nt, bool bump, const char* name, bool* inside) {
  *inside = nt >= 0 && nt < SCENE_SLOTS;
  if (!*inside) {
    ScriptRefuseOverbounds(name, nt, SCENE_SLOTS);
    return nullptr;
  }
  const QEL* q = ActualTextureScene ? ActualTextureScene : &Scene;
  const TextureSlot& s = bump ? q->BumpMaps[nt] : q->Textures[nt];
  return s.Present && s.Pixels && s.Width > 0 && s.Height > 0 ? &s : nullptr;
}

// A file control listed from a folder the script may not choose.
int ListFolder(Variable* args, const char* folder, const char* name) {
  bwFileCtrl* f = FileCtrl(args, name);
  if (!f) return -1;
  if (folder && folder[0]) f->SetDirectory(folder);
  return 0;
}

// The names of the selected files, in list order.
std::vector<const char*> Selected(const bwFileCtrl* f) {
  std::vector<const char*> names;
  for (int i = 0; i < f->file_count && i < FILECTRL_MAX_ENTRIES; ++i)
    if (f->file_selected[i] && f->files[i]) names.push_back(f->files[i]);
  return names;
}

// Line n of a list: null, refused, outside its lines.
bool LineOk(const bwListBox* l, int n, const char* name) {
  if (n >= 0 && n < l->entry_count) return true;
  ScriptRefuseOverbounds(name, n, l->entry_count);
  return false;
}

}  // namespace

int script_newstatictext(Variable* args) {
  bwDialog* d = Host(args, "newStaticText");
  return d ? DialogAddStaticText(d, ArgText(args, 1), ArgCoord(args, 2), ArgCoord(args, 3), ArgCoord(args, 4),
                                 ArgCoord(args, 5))
           : -1;
}

int script_newstaticbox(Variable* args) {
  bwDialog* d = Host(args, "newStaticBox");
  return d ? DialogAddStaticBox(d, ArgText(args, 1), ArgCoord(args, 2), ArgCoord(args, 3), ArgCoord(args, 4),
                                ArgCoord(args, 5))
           : -1;
}

int script_newbutton(Variable* args) {
  bwDialog* d = Host(args, "newButton");
  return d ? DialogAddButton(d, ArgInt(args, 1), ArgText(args, 2), ArgCoord(args, 3), ArgCoord(args, 4),
                             ArgCoord(args, 5), ArgCoord(args, 6))
           : -1;
}

int script_newedit(Variable* args) {
  bwDialog* d = Host(args, "newTextCtrl");
  return d ? DialogAddEdit(d, ArgInt(args, 1), ArgText(args, 2), ArgInt(args, 3) != 0, ArgCoord(args, 4),
                           ArgCoord(args, 5), ArgCoord(args, 6), ArgCoord(args, 7))
           : -1;
}

int script_newcheck(Variable* args) {
  bwDialog* d = Host(args, "newCheckBox");
  return d ? DialogAddCheck(d, ArgInt(args, 1), ArgText(args, 2), ArgCoord(args, 3), ArgCoord(args, 4),
                            ArgCoord(args, 5), ArgCoord(args, 6))
           : -1;
}

int script_newbitmap(Variable* args) {
  bwDialog* d = Host(args, "newBitmap");
  if (!d) return -1;
  const int texture = GETBITMAPTEXTURE();
  const int item =
      DialogAddBitmap(d, ArgCoord(args, 1), ArgCoord(args, 2), ArgCoord(args, 3), ArgCoord(args, 4), texture);
  if (item < 0 && texture >= 1800 && texture <= 1849) BITMAP_VIEWER_TEXTURE_NT[texture] = 0;
  return item;
}

int script_newslider(Variable* args) {
  bwDialog* d = Host(args, "newSlider");
  return d ? DialogAddSlider(d, ArgInt(args, 1), ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4), ArgCoord(args, 5),
                             ArgCoord(args, 6), ArgCoord(args, 7), ArgCoord(args, 8))
           : -1;
}

int script_newgauge(Variable* args) {
  bwDialog* d = Host(args, "newGauge");
  return d ? DialogAddGauge(d, ArgInt(args, 1), ArgInt(args, 2), ArgCoord(args, 3), ArgCoord(args, 4),
                            ArgCoord(args, 5), ArgCoord(args, 6))
           : -1;
}

int script_newfilectrl(Variable* args) {
  bwDialog* d = Host(args, "newFileCtrl");
  return d ? DialogAddFileCtrl(d, ArgInt(args, 1), ArgInt(args, 2) & 0xFF, ArgCoord(args, 3), ArgCoord(args, 4),
                               ArgCoord(args, 5), ArgCoord(args, 6))
           : -1;
}

int script_newlistbox(Variable* args) {
  bwDialog* d = Host(args, "newListBox");
  return d ? DialogAddListBox(d, ArgInt(args, 1), ArgInt(args, 2) != 0, ArgCoord(args, 3), ArgCoord(args, 4),
                              ArgCoord(args, 5), ArgCoord(args, 6))
           : -1;
}

int script_setlabel(Variable* args) {
  DialogItem* e = MediaItem(ArgInt(args, 0), ArgInt(args, 1), "setLabel");
  if (!e) return -1;
  CopyCut(e->text, sizeof e->text, ArgText(args, 2));
  e->changed = true;
  return 0;
}

int script_gettextctrl(Variable* args) {
  static const char name[] = "getTextCtrlString";
  const bwTextCtrl* t = TextCtrl(args, name);
  return t ? Write(args, 2, t->buffer, name) : -1;
}

int script_settextctrl(Variable* args) {
  bwTextCtrl* t = TextCtrl(args, "setTextCtrlString");
  if (!t) return -1;
  t->buffer[0] = 0;
  Append(t, ArgText(args, 2));
  return 0;
}

int script_addtextctrl(Variable* args) {
  bwTextCtrl* t = TextCtrl(args, "addTextCtrlString");
  if (!t) return -1;
  Append(t, ArgText(args, 2));
  return 0;
}

int script_resettextctrl(Variable* args) {
  bwTextCtrl* t = TextCtrl(args, "resetTextCtrl");
  if (!t) return -1;
  t->buffer[0] = 0;
  t->cursor = 0;
  t->changed = true;
  return 0;
}

int script_setcheck(Variable* args) {
  DialogItem* e = MediaItemOfKind(ArgInt(args, 0), ArgInt(args, 1), DLG_CHECK, "setCheckBoxState");
  if (!e) return -1;
  e->value = ArgInt(args, 2) == 1 ? 1 : 0;
  e->changed = true;
  return 0;
}

int script_getcheck(Variable* args) {
  const DialogItem* e = MediaItemOfKind(ArgInt(args, 0), ArgInt(args, 1), DLG_CHECK, "getCheckBoxState");
  return e ? (e->value == 1 ? 1 : 0) : -1;
}

int script_getbitmapx(Variable* args) {
  int offset = -1;
  float share = 0;
  return Relative(args, 0, "getBitmapRelativeX", &offset, &share) ? offset : -1;
}

int script_getbitmapy(Variable* args) {
  int offset = -1;
  float share = 0;
  return Relative(args, 1, "getBitmapRelativeY", &offset, &share) ? offset : -1;
}

float script_getbitmapfx(Variable* args) {
  int offset = 0;
  float share = 0;
  return Relative(args, 0, "getBitmapRelativeFloatX", &offset, &share) ? share : -1.0f;
}

float script_getbitmapfy(Variable* args) {
  int offset = 0;
  float share = 0;
  return Relative(args, 1, "getBitmapRelativeFloatY", &offset, &share) ? share : -1.0f;
}

int script_setbitmapsecondary(Variable* args) {
  bwBitmapButton* b = Bitmap(args, "setBitmapSecondary");
  if (!b) return -1;
  const int nt = ArgInt(args, 2);
  b->texture = nt >= SECONDARY_FIRST && nt <= SECONDARY_LAST ? SECONDARY_BASE - nt : nt;
  return 0;
}

int script_setbitmap(Variable* args) {
  static const char name[] = "setBitmapImage";
  bwBitmapButton* b = Bitmap(args, name);
  if (!b) return -1;
  const Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 2), VAR_STRING);
  if (!v || !v->text || v->size <= 0) return 0;
  const int w = ArgInt(args, 3), h = ArgInt(args, 4);
  if (w <= 0 || h <= 0) return 0;
  const long long bytes = (long long)w * h * 4;
  if (bytes > v->size) {
    ScriptRefuseOverbounds(name, bytes, v->size);
    return -1;
  }
  UpdateBitmap(b, (const unsigned char*)v->text, w, h);
  return 0;
}

int script_setbitmaptex(Variable* args) {
  static const char name[] = "setBitmapTexture";
  bwBitmapButton* b = Bitmap(args, name);
  if (!b) return -1;
  bool inside = true;
  if (const TextureSlot* s = SceneSlot(ArgInt(args, 2), false, name, &inside))
    UpdateBitmap(b, s->Pixels, s->Width, s->Height);
  return inside ? 0 : -1;
}

int script_setbitmapbump(Variable* args) {
  static const char name[] = "setBitmapBump";
  bwBitmapButton* b = Bitmap(args, name);
  if (!b) return -1;
  bool inside = true;
  const TextureSlot* s = SceneSlot(ArgInt(args, 2), true, name, &inside);
  if (!s) return inside ? 0 : -1;
  const size_t n = (size_t)s->Width * (size_t)s->Height;
  unsigned char* rgba = (unsigned char*)malloc(n * 4);
  if (!rgba) return -1;
  for (size_t i = 0; i < n; ++i) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = s->Pixels[i], rgba[4 * i + 3] = 255;
  UpdateBitmap(b, rgba, s->Width, s->Height);
  free(rgba);
  return 0;
}

int script_setbitmapfile(Variable* args) {
  static const char name[] = "setBitmapFile";
  bwBitmapButton* b = Bitmap(args, name);
  if (!b) return -1;
  if (ScriptRefuseOnScriptThread(name)) return -1;
  IMAGE_DATAS img = {};
  if (!MediaReadPicture(name, ArgText(args, 2), &img)) return -1;
  UpdateBitmap(b, img.data, img.width, img.height);
  free(img.data);
  return 0;
}

int script_setslider(Variable* args) {
  DialogItem* e = MediaItemOfKind(ArgInt(args, 0), ArgInt(args, 1), DLG_SLIDER, "setSliderValue");
  if (!e) return -1;
  e->value = ArgInt(args, 2);
  e->changed = true;
  return 0;
}

int script_getslider(Variable* args) {
  const DialogItem* e = MediaItemOfKind(ArgInt(args, 0), ArgInt(args, 1), DLG_SLIDER, "getSliderValue");
  return e ? e->value : -1;
}

int script_setgauge(Variable* args) {
  bwGauge* g = Gauge(args, "setGaugeValue");
  if (!g) return -1;
  g->progress = ArgInt(args, 2);
  return 0;
}

int script_getgauge(Variable* args) {
  const bwGauge* g = Gauge(args, "getGaugeValue");
  return g ? g->progress : -1;
}

int script_getgaugerange(Variable* args) {
  const bwGauge* g = Gauge(args, "getGaugeRange");
  return g ? g->range : -1;
}

int script_setwildcard(Variable* args) {
  bwFileCtrl* f = FileCtrl(args, "setWildCard");
  if (!f) return -1;
  f->SetWildcard(ArgText(args, 2));
  return 0;
}

int script_setdirectory(Variable* args) {
  static const char name[] = "setDirectory";
  bwFileCtrl* f = FileCtrl(args, name);
  if (!f) return -1;
  char path[4200];
  if (!MediaFolderPath(name, ArgText(args, 2), path, sizeof path)) return -1;
  f->SetDirectory(path);
  return 0;
}

int script_setdirectorymodels(Variable* args) { return ListFolder(args, current_path, "setDirectoryModels"); }

int script_setdirectorytextures(Variable* args) {
  char folder[4096] = "";
  if (SCRIPT_MEDIA_HOOKS.TexturesFolder) SCRIPT_MEDIA_HOOKS.TexturesFolder(folder, sizeof folder);
  return ListFolder(args, folder, "setDirectoryTextures");
}

int script_setdirectoryqel(Variable* args) { return ListFolder(args, str_directory_qel, "setDirectoryQEL"); }

int script_getdirectory(Variable* args) {
  static const char name[] = "getDirectory";
  const bwFileCtrl* f = FileCtrl(args, name);
  return f ? Write(args, 2, f->directory, name) : -1;
}

int script_getfilename(Variable* args) {
  static const char name[] = "getFilename";
  const bwFileCtrl* f = FileCtrl(args, name);
  return f ? Write(args, 2, f->typed_path, name) : -1;
}

int script_getfilenumber(Variable* args) {
  const bwFileCtrl* f = FileCtrl(args, "getFileCtrlNumber");
  return f ? (int)Selected(f).size() : -1;
}

int script_getfileitem(Variable* args) {
  static const char name[] = "getFileCtrlItem";
  const bwFileCtrl* f = FileCtrl(args, name);
  if (!f) return -1;
  const std::vector<const char*> names = Selected(f);
  const int n = ArgInt(args, 2);
  if (n < 0 || n >= (int)names.size()) {
    ScriptRefuseOverbounds(name, n, (long long)names.size());
    return -1;
  }
  char text[8300];
  snprintf(text, sizeof text, "%s/%s", f->directory, names[(size_t)n]);
  return Write(args, 3, text, name);
}

int script_clearlist(Variable* args) {
  bwListBox* l = List(args, "clearList");
  if (!l) return -1;
  ListBoxClear(l);
  return 0;
}

int script_setlistitem(Variable* args) {
  static const char name[] = "setListItem";
  bwListBox* l = List(args, name);
  if (!l) return -1;
  if (l->entry_count >= LISTBOX_MAX_ENTRIES) {
    ScriptRefuseOverbounds(name, l->entry_count, LISTBOX_MAX_ENTRIES);
    return -1;
  }
  return ListBoxAppend(l, ArgText(args, 2)) >= 0 ? 0 : -1;
}

int script_getlistitemnb(Variable* args) {
  const bwListBox* l = List(args, "getListItemNumber");
  return l ? l->entry_count : -1;
}

int script_getlistitem(Variable* args) {
  static const char name[] = "getListItem";
  const bwListBox* l = List(args, name);
  const int n = ArgInt(args, 2);
  if (!l || !LineOk(l, n, name)) return -1;
  return Write(args, 3, l->entries[n] ? l->entries[n] : "", name);
}

int script_getlistitemsel(Variable* args) {
  static const char name[] = "getListItemSel";
  const bwListBox* l = List(args, name);
  if (!l) return -1;
  const int n = l->selection;
  return Write(args, 2, n >= 0 && n < l->entry_count && l->entries[n] ? l->entries[n] : "", name);
}

int script_setlistsel(Variable* args) {
  static const char name[] = "setListSelection";
  bwListBox* l = List(args, name);
  const int n = ArgInt(args, 2);
  if (!l || !LineOk(l, n, name)) return -1;
  l->entry_selected[n] = (unsigned char)(ArgInt(args, 3) & 0xFF);
  return 0;
}

int script_getlistsel(Variable* args) {
  static const char name[] = "getListSelection";
  const bwListBox* l = List(args, name);
  const int n = ArgInt(args, 2);
  if (!l || !LineOk(l, n, name)) return -1;
  return l->entry_selected[n];
}

int script_setsel(Variable* args) {
  bwListBox* l = List(args, "setListItemSelected");
  if (!l) return -1;
  l->selection = ArgInt(args, 2);
  return 0;
}

int script_getsel(Variable* args) {
  const bwListBox* l = List(args, "getListItemSelected");
  return l ? l->selection : -1;
}
