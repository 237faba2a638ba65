// The texture table dialog and the texture slot operations.
#include "editor/dialogs/texturetable.h"

#include <stdint.h>  // Required for: int64_t
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memset(), strncmp()

#include "editor/state/editlog.h"      // Required for: ADDSCRIPT()
#include "editor/dialogs/bridges.h"        // Required for: LoadTEXC(), OpenBridgeWindow(), DialogWaitPass()
#include "editor/dialogs/commandbridges.h" // Required for: DumpBump3DC()
#include "editor/dialogs/controller.h"
#include "editor/dialogs/imagedialogs.h"   // Required for: AppLoadTEX, bumpload, texturemodifier
#include "editor/dialogs/preview.h"        // Required for: ALPHARESAMPLEIMG()
#include "editor/dialogs/registry.h"
#include "editor/dialogs/textentry.h"      // Required for: end_str
#include "editor/state/folders.h"          // Required for: TEXTURES_DIRECTORY, current_path_textures
#include "editor/state/interface.h"        // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/state/messages.h"         // Required for: POK_NOTHING(), POK_SAVED()
#include "editor/text/editinput.h"         // Required for: TOGGLE_SHOWTEXTURES
#include "foundation/hostwindows.h"        // Required for: tmp_current_path, POK_INFO()
#include "foundation/text.h"               // Required for: fexist()
#include "image/imagedata.h"               // Required for: IMAGE_DATAS, ImageBytes()
#include "image/png.h"                     // Required for: SAVE_PNG()
#include "mesh/object/object3d.h"
#include "modelling/scene/texturepacking.h"  // Required for: PackTexturePNG(), PackTextureJP2()
#include "platform/kit/uifile.h"
#include "render/textureslot.h"            // Required for: InitTextureZero(), GetTexture()...
#include "render/texturestrip.h"           // Required for: NBRE_TEXTURES_TRENDER, InitTRenderTextures()
#include "scene/qel.h"
#include "scene/savestate.h"               // Required for: TOGGLE_ADDED
#include "scene/selection.h"               // Required for: TOGGLE_SELECTION, WorldObjectSelected

int TEXTURE_NT = -1;
unsigned char TAG_ALL = 0;
unsigned char TAG_GROUND = 0;
unsigned char TAG_WHOLE_SCENE = 0;

namespace {

enum { PREVIEW_SIDE = 512, DUMPS_MAX = 1000000 };

bool ValidSlot(int n) { return n >= 0 && n < SCENE_SLOTS; }

// Slot of row r (the r-th used texture slot), -1 for none.
int SlotOfRow(int r) {
  if (r < 0) return -1;
  for (int s = 0; s < SCENE_SLOTS; s++)
    if (Scene.Textures[s].Present && r-- == 0) return s;
  return -1;
}

const TextureSlot* TextureOfRow(int r) {
  const int s = SlotOfRow(r);
  return s < 0 ? nullptr : &Scene.Textures[s];
}
const TextureSlot* BumpOfRow(int r) {
  const int s = SlotOfRow(r);
  return s < 0 ? nullptr : &Scene.BumpMaps[s];
}

// "1.00 Mo" / "256.00 Ko" for 4 bytes a pixel.
void MemoryText(int width, int height, char* out, size_t size) {
  const double pixels = (double)width * (double)height;
  const double bytes = 4.0 * pixels;
  if (pixels >= 262144.0)
    snprintf(out, size, "%3.2f Mo", bytes / 1048576.0);
  else
    snprintf(out, size, "%3.2f Ko", bytes / 1024.0);
}

// ---- Faces ----

int FaceCount(const CObject3D* o) { return o && o->Faces ? o->nFaces : 0; }

void SetFace(CFace& f, int n, bool environment) { (environment ? f.nT2 : f.nT) = (short)n; }

void AllFaces(CObject3D* o, int n, bool environment) {
  for (int i = 0; i < FaceCount(o); i++) SetFace(o->Faces[i], n, environment);
}

void SelectedFaces(CObject3D* o, int n, bool environment) {
  for (int i = 0; i < FaceCount(o); i++)
    if (o->Faces[i].tag2 == 1) SetFace(o->Faces[i], n, environment);
}

// Faces turned downwards after the normals are refreshed.
void GroundFaces(CObject3D* o, int n, bool environment) {
  if (!FaceCount(o)) return;
  o->Calculate();
  for (int i = 0; i < o->nFaces; i++)
    if (o->Faces[i].NormCalc.z < -0.5f) SetFace(o->Faces[i], n, environment);
}

int TableCount(bool added) {
  const int n = added ? Scene.nbAdded : Scene.nbWorld;
  return n < 0 ? 0 : (n > SCENE_OBJECTS ? SCENE_OBJECTS : n);
}
CObject3D* TableObject(bool added, int i) {
  if (i < 0 || i >= TableCount(added)) return nullptr;
  return added ? Scene.Added[i] : Scene.World[i];
}

// Whole-scene assignment with the multiple selection on: the selected
// objects, else those named as the current one.
void WholeSceneSelection(int n, bool environment) {
  const bool added = TOGGLE_ADDED != 0;
  bool any = false;
  for (int i = 0; i < TableCount(added); i++)
    if (WorldObjectSelected[i]) {
      if (CObject3D* o = TableObject(added, i)) {
        AllFaces(o, n, environment);
        o->Modified = 1;
      }
      any = true;
    }
  if (any) return;
  const CObject3D* current = TableObject(added, Scene.Focus);
  if (!current) return;
  char name[OBJECT_NAME_SIZE];
  memcpy(name, current->Name, sizeof name);
  for (int i = 0; i < TableCount(added); i++) {
    CObject3D* o = TableObject(added, i);
    if (o && !strncmp(o->Name, name, sizeof name)) {
      AllFaces(o, n, environment);
      o->Modified = 1;
    }
  }
}

// ---- Resampling ----

// A w x h copy of an sw x sh picture of `bytes` bytes a pixel, nearest pixel.
unsigned char* Resample(const unsigned char* src, int sw, int sh, int w, int h, int bytes) {
  const size_t size = ImageBytes(w, h, bytes);
  if (!src || !size || sw < 1 || sh < 1) return nullptr;
  unsigned char* out = (unsigned char*)malloc(size);
  if (!out) return nullptr;
  for (int y = 0; y < h; y++) {
    const int sy = (int)((int64_t)y * sh / h);
    for (int x = 0; x < w; x++) {
      const int sx = (int)((int64_t)x * sw / w);
      memcpy(out + ((size_t)y * w + x) * bytes, src + ((size_t)sy * sw + sx) * bytes, (size_t)bytes);
    }
  }
  return out;
}

// The buffers a free record may still hold (raw pixels kept on freeing).
void ReleaseLeftovers(TextureSlot& s) {
  free(s.Pixels);
  free(s.Reduced);
  free(s.Packed);
  free(s.PackedJ2K);
  s.Pixels = s.Reduced = s.Packed = s.PackedJ2K = nullptr;
  s.PackedSize = s.PackedJ2KSize = 0;
}

void Dump(const char* prefix, IMAGE_DATAS* image) {
  char path[VELMORA_PATH_SIZE + 32];
  for (int i = 0; i < DUMPS_MAX; i++) {
    const int k = snprintf(path, sizeof path, "%s/%s%04d.png", TEXTURES_DIRECTORY, prefix, i);
    if (k < 0 || k >= (int)sizeof path) return;
    if (fexist(path)) continue;
    SAVE_PNG(path, image, 0);
    if (fexist(path))
      POK_SAVED();
    else
      POK_INFO("Problem accessing file.");
    return;
  }
}

}  // namespace

// ---- Slot queries ----

int getNBTextureList() {
  int n = 0;
  for (int s = 0; s < SCENE_SLOTS; s++)
    if (Scene.Textures[s].Present) n++;
  return n;
}

int getTextureIndexAt(int r) { return SlotOfRow(r); }

int getTextureX(int r) {
  const TextureSlot* t = TextureOfRow(r);
  return t ? t->Width : 0;
}
int getTextureY(int r) {
  const TextureSlot* t = TextureOfRow(r);
  return t ? t->Height : 0;
}
unsigned char* getTexturePtr(int r) {
  const TextureSlot* t = TextureOfRow(r);
  return t ? t->Pixels : nullptr;
}
int getBumpX(int r) {
  const TextureSlot* b = BumpOfRow(r);
  return b ? b->Width : 0;
}
int getBumpY(int r) {
  const TextureSlot* b = BumpOfRow(r);
  return b ? b->Height : 0;
}
unsigned char* getBumpPtr(int r) {
  const TextureSlot* b = BumpOfRow(r);
  return b ? b->Pixels : nullptr;
}
bool isBump(int r) {
  const TextureSlot* b = BumpOfRow(r);
  return b && b->Present == 1;
}

// ---- Slot operations ----

void DumpTexture(int n) {
  if (!ValidSlot(n)) return;
  TextureSlot& t = Scene.Textures[n];
  if (!t.Present || !t.Pixels || !ImageBytes(t.Width, t.Height, 4)) return;
  IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
  Dump("dumptex", &image);
}

void DumpBump(int n) {
  if (!ValidSlot(n)) return;
  TextureSlot& b = Scene.BumpMaps[n];
  if (!b.Present || !b.Pixels || !ImageBytes(b.Width, b.Height, 1)) return;
  IMAGE_DATAS image = {b.Pixels, b.Width, b.Height, 0, 0, 1};
  Dump("dumpbump", &image);
}

void FitTextureBump(int n) {
  if (!ValidSlot(n)) return;
  TextureSlot& t = Scene.Textures[n];
  TextureSlot& b = Scene.BumpMaps[n];
  if (!t.Present || !b.Present || !t.Pixels || !b.Pixels) return;
  if (t.Width == b.Width && t.Height == b.Height) return;
  WaitTextureCompression(n);
  if (b.Width == b.Height) {
    const int s = b.Width;
    unsigned char* p = Resample(t.Pixels, t.Width, t.Height, s, s, 4);
    if (!p) return;
    free(t.Pixels);
    t.Pixels = p;
    t.Width = t.Height = s;
  } else {
    unsigned char* p = Resample(b.Pixels, b.Width, b.Height, t.Width, t.Height, 1);
    if (!p) return;
    free(b.Pixels);
    b.Pixels = p;
    b.Width = t.Width;
    b.Height = t.Height;
  }
  UpdateTextureAfterPaintingOrPaste(n);
}

void CreateBumpFromObject(int n) {
  if (!ValidSlot(n)) return;
  const bool added = TOGGLE_ADDED != 0;
  if (!TableObject(added, Scene.Focus)) return;
  // The height map rendered from the object's shape is not available yet.
  POK_NOTHING();
}

void EraseTexture(int n) {
  if (!ValidSlot(n) || !Scene.Textures[n].Present) return;
  WaitTextureCompression(n);
  Scene.FreeTexture(n);
  if (TOGGLE_SHOWTEXTURES) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  POK_INFO("The selected texture has been deleted.");
}

void InsertTexture(int n) {
  if (!ValidSlot(n) || !Scene.Textures[n].Present) return;
  int f = -1;
  for (int s = n + 1; s < SCENE_SLOTS && f < 0; s++)
    if (!Scene.Textures[s].Present) f = s;
  if (f < 0) {
    POK_INFO("Can not insert a new texture.");
    return;
  }
  for (int s = n; s <= f; s++) WaitTextureCompression(s);
  // Slot f is free: whatever its records still hold goes before they are overwritten.
  if (Scene.BumpMaps[f].Present) Scene.FreeTexture(f);
  ReleaseLeftovers(Scene.Textures[f]);
  ReleaseLeftovers(Scene.BumpMaps[f]);
  for (int s = f - 1; s >= n; s--) {
    Scene.Textures[s + 1] = Scene.Textures[s];
    Scene.BumpMaps[s + 1] = Scene.BumpMaps[s];
    Scene.ReducedTextureSource[s + 1] = Scene.ReducedTextureSource[s];
    Scene.ReducedBumpSource[s + 1] = Scene.ReducedBumpSource[s];
  }
  memset(&Scene.Textures[n], 0, sizeof Scene.Textures[n]);
  memset(&Scene.BumpMaps[n], 0, sizeof Scene.BumpMaps[n]);
  Scene.ReducedTextureSource[n] = Scene.ReducedBumpSource[n] = nullptr;
  InitTextureZero(n, 128);
  for (int s = n; s <= f; s++) {
    Scene.FreeRenderSideTexture(s);
    Scene.ReloadTextureAndBumpMap(s);
  }
  for (int i = 0; i < TableCount(false); i++)
    if (CObject3D* o = Scene.World[i]) {
      for (int k = 0; k < FaceCount(o); k++)
        if (o->Faces[k].nT >= n && o->Faces[k].nT < f) o->Faces[k].nT++;
      o->Modified = 1;
    }
  for (int i = 0; i < TableCount(true); i++)
    if (CObject3D* o = Scene.Added[i]) {
      for (int k = 0; k < FaceCount(o); k++) {
        CFace& face = o->Faces[k];
        if (face.nT >= n && face.nT < f) face.nT++;
        if (face.nT2 >= n && face.nT2 < f) face.nT2++;
      }
      o->Modified = 1;
    }
  NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  POK_INFO("The new texture has been created.");
}

void SetTextureParams(int n, int red, int green, int blue, int glow, int opacity) {
  if (!ValidSlot(n) || !Scene.Textures[n].Present) return;
  TextureSlot& t = Scene.Textures[n];
  const bool same = t.Opacity == (unsigned char)opacity;
  t.Opacity = (unsigned char)opacity;
  t.GlowMode = (unsigned char)glow;
  t.GlowColour = (unsigned short)(blue * 256 + green * 16 + red);
  if (same)
    GetTexture(n, opacity, glow, red, green, blue);
  else
    GetTextureAlpha(n, opacity, glow, red, green, blue);
  POK_INFO("Settings have been saved.");
}

int CreateNewTexture() {
  const int slot = Scene.GetIndexTextureNotUsed();
  if (!ValidSlot(slot)) {
    POK_NOTHING();
    return -1;
  }
  InitTextureZero(slot, 1024);
  return slot;
}

void ApplyTextureToScene(int n, bool environment) {
  if (!ValidSlot(n)) return;
  if (TAG_ALL)
    ADDSCRIPT(environment ? "TEXTUREENV" : "TEXTURE", n);
  else if (TAG_GROUND)
    ADDSCRIPT("FACES TEXTURE GROUND", n);
  else
    ADDSCRIPT("FACES TEXTURE", n);

  if (TAG_WHOLE_SCENE) {
    if (TOGGLE_SELECTION) {
      WholeSceneSelection(n, environment);
    } else {
      for (int i = 0; i < TableCount(false); i++)
        if (CObject3D* o = Scene.World[i]) {
          AllFaces(o, n, environment);
          o->Modified = 1;
        }
    }
    return;
  }

  if (TOGGLE_SELECTION) {
    const bool added = TOGGLE_ADDED == 1;
    for (int i = 0; i < TableCount(added); i++) {
      if (!WorldObjectSelected[i]) continue;
      CObject3D* o = TableObject(added, i);
      if (!o) continue;
      o->Modified = 1;
      if (TAG_ALL)
        AllFaces(o, n, environment);
      else if (TAG_GROUND)
        GroundFaces(o, n, true);
      else
        SelectedFaces(o, n, environment);
    }
    ADDSCRIPT("SELECTED", Scene.Focus);
    return;
  }

  if (TOGGLE_ADDED) {
    CObject3D* o = TableObject(true, Scene.Focus);
    if (!o) return;
    o->Modified = 1;
    if (TAG_ALL)
      AllFaces(o, n, environment);
    else
      SelectedFaces(o, n, environment);
    return;
  }
  CObject3D* o = TableObject(false, Scene.Focus);
  if (!o) return;
  o->Modified = 1;
  if (TAG_ALL) {
    AllFaces(o, n, environment);
    o->BonesTexture = n;
  } else if (TAG_GROUND) {
    GroundFaces(o, n, environment);
  } else {
    SelectedFaces(o, n, environment);
    if (environment) {
      o->BonesTexture = n;
      o->Factor = 255;
    }
  }
}

// ---- The dialog ----

namespace {

int TableRows(void*, const kit::TableView*) { return getNBTextureList(); }

const char* TableText(void*, const kit::TableView*, int row) {
  static char text[32];
  snprintf(text, sizeof text, "Texture n\xB0%d", getTextureIndexAt(row));
  return text;
}

void SetSlider(kit::Slider* s, double value) {
  if (s) s->value = value;
}
int SliderInt(const kit::Slider* s) { return s ? (int)s->value : 0; }

// How the dialog ends: the texture browser gives the focus back again.
void CloseTable(kit::DialogWindow* window) {
  texturemodifier = 0;
  dialogs::CloseDialog(window);
}

}  // namespace

void AppTEXModifier::reloadTable() {
  if (!table) return;
  table->dataSource = this;
  table->rowCount = TableRows;
  table->rowText = TableText;
  table->ReloadData();
}

void AppTEXModifier::setSliders(int slot) {
  if (!ValidSlot(slot)) return;
  const TextureSlot& t = Scene.Textures[slot];
  SetSlider(sliderR, t.GlowColour & 15);
  SetSlider(sliderG, (t.GlowColour >> 4) & 15);
  SetSlider(sliderB, (t.GlowColour >> 8) & 15);
  SetSlider(sliderOpacity, t.Opacity);
  SetSlider(sliderOverGlow, t.GlowMode);
}

void AppTEXModifier::awakeFromNib() {
  SetSliderRange(sliderR, 0, 15, 0);
  SetSliderRange(sliderG, 0, 15, 0);
  SetSliderRange(sliderB, 0, 15, 0);
  SetSliderRange(sliderOpacity, 0, 100, 100);
  SetSliderRange(sliderOverGlow, 0, 3, 0);
  togglebumpshow = 0;
  tablerow = -1;
  if (desc) desc->editable = false;  // shown on several lines
  if (table) {
    table->columns = 1;
    table->headerView = false;
    table->columnEditable = false;
  }
  reloadTable();
}

void AppTEXModifier::reloadInfos() {
  texturemodifier = 1;
  reloadTable();
  if (okset) snprintf(okset->title, sizeof okset->title, "%s", settexturefrommodifier ? "Set" : "Ok");
  if (SELECTED_TEXTURE >= 0 && SELECTED_TEXTURE < getNBTextureList()) {
    if (table) table->SelectRow(SELECTED_TEXTURE);
    if (SELECTED_TEXTURE < STRIP_ENTRIES) setSliders(CORRESPONDACE_TEXTURE[SELECTED_TEXTURE]);
  }
  imageTexture();
}

void AppTEXModifier::selectnull() {
  texturemodifier = 1;
  reloadTable();
  if (table) table->SelectRow(-1);
  tablerow = -1;
}

void AppTEXModifier::tableViewSelectionDidChange() {
  tablerow = table ? table->selectedRow : -1;
  if (tablerow == -1) return;
  TEXTURE_NT = getTextureIndexAt(tablerow);
  setSliders(TEXTURE_NT);
  imageTexture();
}

void AppTEXModifier::imageTexture() {
  if (tablerow < 0) return;
  const int slot = getTextureIndexAt(tablerow);
  if (slot < 0) return;
  char head[192], memory[32];
  char text[512];
  const TextureSlot& b = Scene.BumpMaps[slot];
  const TextureSlot& t = Scene.Textures[slot];
  if (togglebumpshow) {
    const size_t pixels = ImageBytes(b.Width, b.Height, 4);
    if (!b.Pixels || !pixels) return;
    unsigned char* rgba = (unsigned char*)malloc(pixels);
    if (!rgba) return;
    const size_t count = pixels / 4;
    for (size_t i = 0; i < count; i++) {
      const unsigned char h = b.Pixels[i];
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = h;
      rgba[4 * i + 3] = 255;
    }
    if (image) {
      image->imageScaling = 1;
      image->SetImage(rgba, b.Width, b.Height);
    }
    free(rgba);
    MemoryText(b.Width, b.Height, memory, sizeof memory);
    snprintf(head, sizeof head, "%d%c%cWidth:%d%c%cHeight:%d%c%cMem:%s%c%c", slot, 13, 10, b.Width, 13, 10,
             b.Height, 13, 10, memory, 13, 10);
    snprintf(text, sizeof text, "Texture n\xB0%s", head);
    if (desc) desc->SetString(text);
    return;
  }
  const size_t bytes = ImageBytes(t.Width, t.Height, 4);
  if (!t.Pixels || !bytes) return;
  IMAGE_DATAS copy = {(unsigned char*)malloc(bytes), t.Width, t.Height, 0, 1, 0};
  if (!copy.data) return;
  memcpy(copy.data, t.Pixels, bytes);
  if (!ALPHARESAMPLEIMG(&copy)) {
    free(copy.data);
    return;
  }
  unsigned char* p = copy.data;  // 512 x 512 now
  for (int i = 0; i < PREVIEW_SIDE * PREVIEW_SIDE; i++) p[4 * i + 3] = 255;
  if (image) {
    image->imageScaling = 1;
    image->SetImage(p, PREVIEW_SIDE, PREVIEW_SIDE);
  }
  free(p);
  MemoryText(t.Width, t.Height, memory, sizeof memory);
  if (isBump(tablerow))
    snprintf(head, sizeof head, "%d%c%cWidth:%d%c%cHeight:%d%c%cMem:%s%c%c(Has Bump Map)%c%c", slot, 13, 10,
             t.Width, 13, 10, t.Height, 13, 10, memory, 13, 10, 13, 10);
  else
    snprintf(head, sizeof head, "%d%c%cWidth:%d%c%cHeight:%d%c%cMem:%s%c%c", slot, 13, 10, t.Width, 13, 10,
             t.Height, 13, 10, memory, 13, 10);
  char packed[64];
  if (t.PackedJ2K)
    snprintf(packed, sizeof packed, "JP2 size=%5.1f Ko", (double)t.PackedJ2KSize / 1024.0);
  else
    snprintf(packed, sizeof packed, "PNG size=%5.1f Ko", (double)t.PackedSize / 1024.0);
  snprintf(text, sizeof text, "Texture n\xB0%s%s", head, packed);
  if (desc) desc->SetString(text);
}

void AppTEXModifier::doOk() {
  if (settexturefrommodifier) ApplyTextureToScene(TEXTURE_NT, false);
  CloseTable(window);
}

void AppTEXModifier::doSetEnv() {
  if (settexturefrommodifier) ApplyTextureToScene(TEXTURE_NT, true);
  CloseTable(window);
}

void AppTEXModifier::doForget() {
  kit::CopyText(current_path_textures, sizeof current_path_textures, tmp_current_path);
  CloseTable(window);
}

void AppTEXModifier::doApply() {
  SetTextureParams(TEXTURE_NT, SliderInt(sliderR), SliderInt(sliderG), SliderInt(sliderB),
                   SliderInt(sliderOverGlow), SliderInt(sliderOpacity));
  imageTexture();
}

// The shown slot's stored copies (texture and bump map) packed again, as PNG
// or as JPEG 2000 at the button's percentage.
void AppTEXModifier::doPNG() {
  PackTexturePNG(TEXTURE_NT);
  imageTexture();
}
void AppTEXModifier::doJP2(int percent) {
  PackTextureJP2(TEXTURE_NT, percent);
  imageTexture();
}

void AppTEXModifier::reloadFile(unsigned char bump) {
  bumpload = bump;
  if (AppLoadTEX* c = (AppLoadTEX*)kit::InterfaceController(kit::MainInterfaceFile(), "loadtex")) c->set(TEXTURE_NT);
  LoadTEXC();
  imageTexture();
}
void AppTEXModifier::doReloadTexture() { reloadFile(0); }
void AppTEXModifier::doReloadBump() { reloadFile(1); }

void AppTEXModifier::doShow() {
  togglebumpshow = !togglebumpshow;
  imageTexture();
}

void AppTEXModifier::doDumpTexture() { DumpTexture(TEXTURE_NT); }
void AppTEXModifier::doDumpBump() { DumpBump(TEXTURE_NT); }
void AppTEXModifier::doFixTexture() { FitTextureBump(TEXTURE_NT); }
void AppTEXModifier::doBumpFromObject() { CreateBumpFromObject(TEXTURE_NT); }
void AppTEXModifier::doBumpToObject() { DumpBump3DC(); }

// The in-view bump-map and leaves tools are not available yet: the dialog
// stays open.
void AppTEXModifier::doEditBump() { POK_NOTHING(); }
void AppTEXModifier::doGenerateTrees() { POK_NOTHING(); }

void AppTEXModifier::doCreateNew() {
  CreateNewTexture();
  CloseTable(window);
}

void AppTEXModifier::doErase() {
  EraseTexture(TEXTURE_NT);
  reloadInfos();
}

void AppTEXModifier::doInsert() {
  InsertTexture(TEXTURE_NT);
  reloadInfos();
}

bool AppTEXModifier::openTextEntry(int mode) {
  BridgeOpening o;
  o.outlet = "str";
  o.message = "setParam:";
  o.argument.number = mode;
  o.nargs = 1;
  o.args[0] = mode;
  return OpenBridgeWindow(o);
}

void AppTEXModifier::doReplace() {
  if (TEXTURE_NT < 0) return;
  openTextEntry(0);
}

void AppTEXModifier::doRename() {
  if (TEXTURE_NT < 0) return;
  if (openTextEntry(17)) {
    // Until the text entry's OK, Cancel or close, its window gone, or quit.
    const kit::DialogWindow* entry = BridgeWindow("str");
    while (!end_str && entry && entry->visible && DialogWaitPass()) {
    }
  }
  SELECTED_TEXTURE = 0;
  reloadInfos();
}

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::NamedAction;

bool Outlet(void* p, const char* o, void* object) {
  AppTEXModifier* c = (AppTEXModifier*)p;
  return Connect(o, "window", &c->window, object) || Connect(o, "table", &c->table, object) ||
         Connect(o, "image", &c->image, object) || Connect(o, "desc", &c->desc, object) ||
         Connect(o, "sliderR", &c->sliderR, object) || Connect(o, "sliderG", &c->sliderG, object) ||
         Connect(o, "sliderB", &c->sliderB, object) || Connect(o, "sliderOpacity", &c->sliderOpacity, object) ||
         Connect(o, "sliderOverGlow", &c->sliderOverGlow, object) || Connect(o, "okset", &c->okset, object);
}

const NamedAction kActions[] = {
    DIALOG_CALL(AppTEXModifier, "reloadInfos", reloadInfos()),
    DIALOG_CALL(AppTEXModifier, "selectnull", selectnull()),
    DIALOG_CALL(AppTEXModifier, "tableViewSelectionDidChange:", tableViewSelectionDidChange()),
    DIALOG_CALL(AppTEXModifier, "imageTexture", imageTexture()),
    DIALOG_CALL(AppTEXModifier, "doOk:", doOk()),
    DIALOG_CALL(AppTEXModifier, "doSetEnv:", doSetEnv()),
    DIALOG_CALL(AppTEXModifier, "doForget:", doForget()),
    DIALOG_CALL(AppTEXModifier, "doApply:", doApply()),
    DIALOG_CALL(AppTEXModifier, "doPNG:", doPNG()),
    DIALOG_CALL(AppTEXModifier, "doJP2_50:", doJP2(20)),
    DIALOG_CALL(AppTEXModifier, "doJP2_10:", doJP2(10)),
    DIALOG_CALL(AppTEXModifier, "doJP2_7:", doJP2(7)),
    DIALOG_CALL(AppTEXModifier, "doJP2_5:", doJP2(5)),
    DIALOG_CALL(AppTEXModifier, "doReloadTexture:", doReloadTexture()),
    DIALOG_CALL(AppTEXModifier, "doReloadBump:", doReloadBump()),
    DIALOG_CALL(AppTEXModifier, "doShow:", doShow()),
    DIALOG_CALL(AppTEXModifier, "doDumpTexture:", doDumpTexture()),
    DIALOG_CALL(AppTEXModifier, "doDumpBump:", doDumpBump()),
    DIALOG_CALL(AppTEXModifier, "doFixTexture:", doFixTexture()),
    DIALOG_CALL(AppTEXModifier, "doBumpFromObject:", doBumpFromObject()),
    DIALOG_CALL(AppTEXModifier, "doBumpToObject:", doBumpToObject()),
    DIALOG_CALL(AppTEXModifier, "doEditBump:", doEditBump()),
    DIALOG_CALL(AppTEXModifier, "doGenerateTrees:", doGenerateTrees()),
    DIALOG_CALL(AppTEXModifier, "doCreateNew:", doCreateNew()),
    DIALOG_CALL(AppTEXModifier, "doErase:", doErase()),
    DIALOG_CALL(AppTEXModifier, "doInsert:", doInsert()),
    DIALOG_CALL(AppTEXModifier, "doReplace:", doReplace()),
    DIALOG_CALL(AppTEXModifier, "doRename:", doRename()),
};

}  // namespace

void RegisterTextureTableDialogs() {
  dialogs::Register<AppTEXModifier>(
      "AppTEXModifier", Outlet, [](const char* n) { return dialogs::FindAction(kActions, n); },
      [](void* t) { ((AppTEXModifier*)t)->awakeFromNib(); });
}
