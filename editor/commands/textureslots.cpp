// The texture slot and clipboard commands: the slot's undo, mirrors, quarter
// turns and 2 x 2 repeats, duplicating a slot, copy and paste through the
// texture clipboard, tiling, duplicate removal, scattering the mapping of a
// texture's faces and the impostor cube.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strdup()

#include "editor/commands/commands.h"
#include "editor/commands/textureundo.h"
#include "editor/selection/alphacut.h"  // Required for: ReloadTexture11(), ReloadTexture22()
#include "editor/text/editinput.h"      // Required for: TabKeys
#include "editor/textcommands/lines.h"  // Required for: AddedRoom(), SelectedObject()
#include "image/imagedata.h"            // Required for: ImageBytes()
#include "mesh/object/object3d.h"
#include "modelling/mapping/dispatch.h"  // Required for: DispatchMapCoord()
#include "modelling/scene/slotedits.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

typedef unsigned char Byte;

enum { KEY_LEFT_SHIFT = 329, IMPOSTOR_TEXTURE = 1023 };

bool HasTexels(const TextureSlot& t) { return t.Present && t.Pixels && ImageBytes(t.Width, t.Height, 1); }

// The picked slot when its texture is present; -1 otherwise.
int TexturedSlot() {
  const int nt = StripSlot();
  return nt >= 0 && Scene.Textures[nt].Present ? nt : -1;
}

// ---- Undo ----

// The picked slot's undo copy put back, once.
int Undo(int) {
  const int nt = StripSlot();
  if (nt >= 0 && RestoreTextureUndo(nt)) ReloadTexture22(nt);
  return COMMON_END;
}

// ---- Mirrors and the quarter turn ----

enum Turn { FLIP_X, FLIP_Y, ROTATE };

// The image moved through a full copy of it; a quarter turn swaps the sides.
void TurnImage(TextureSlot& t, int bytes, Turn turn) {
  const size_t n = ImageBytes(t.Width, t.Height, bytes);
  if (!t.Pixels || !n) return;
  Byte* old = (Byte*)malloc(n);
  if (!old) return;
  memcpy(old, t.Pixels, n);
  const int w = t.Width, h = t.Height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t to;
      if (turn == FLIP_X)
        to = (size_t)y * w + (w - 1 - x);
      else if (turn == FLIP_Y)
        to = (size_t)(h - 1 - y) * w + x;
      else
        to = (size_t)x * h + (h - 1 - y);
      memcpy(t.Pixels + to * bytes, old + ((size_t)y * w + x) * bytes, bytes);
    }
  free(old);
  if (turn == ROTATE) {
    t.Width = h;
    t.Height = w;
  }
}

int Mirror(int id) {
  const int nt = TexturedSlot();
  if (nt < 0) return COMMON_END;
  const Turn turn = id == 15757 ? FLIP_X : id == 15758 ? FLIP_Y : ROTATE;
  KeepTextureUndo(nt);
  WaitTextureCompression(nt);
  TurnImage(Scene.Textures[nt], 4, turn);
  if (Scene.BumpMaps[nt].Present) TurnImage(Scene.BumpMaps[nt], 1, turn);
  ReloadTexture22(nt);
  return CommandTooltip(turn == FLIP_X ? "FLIP HORIZONTAL" : turn == FLIP_Y ? "FLIP VERTICAL" : "ROTATE");
}

int Repeat(int id) {
  const int nt = StripSlot();
  if (nt < 0 || (!Scene.Textures[nt].Present && !Scene.BumpMaps[nt].Present)) return COMMON_END;
  KeepTextureUndo(nt);
  if (id == 16474)
    Repeat2XSingleTextureFlip(nt);
  else
    Repeat2XSingleTexture(nt);
  ReloadTexture22(nt);
  return CommandTooltip("UPSCALE TEXTURE AND BUMP 2X");
}

// ---- Duplicate ----

// A copy of the first size x bytes of `from` (null for none).
Byte* Copy(const TextureSlot& from, int bytes) {
  const size_t n = from.Pixels ? ImageBytes(from.Width, from.Height, bytes) : 0;
  Byte* p = n ? (Byte*)malloc(n) : nullptr;
  if (p) memcpy(p, from.Pixels, n);
  return p;
}

// Slot k takes the copy: its pixels, size and present flag; what an earlier
// image of the slot left is dropped.
void Take(TextureSlot& to, Byte* pixels, const TextureSlot& from) {
  free(to.Pixels);
  free(to.Reduced);
  free(to.Packed);
  free(to.PackedJ2K);
  free(to.NormalMap);
  to.Reduced = to.Packed = to.PackedJ2K = to.NormalMap = nullptr;
  to.PackedSize = to.PackedJ2KSize = 0;
  to.Pixels = pixels;
  to.Width = from.Width;
  to.Height = from.Height;
  to.Present = 1;
}

int Duplicate(int) {
  const int nt = StripSlot();
  if (nt < 0 || !HasTexels(Scene.Textures[nt])) return COMMON_END;
  int k = 0;
  while (k < SCENE_SLOTS && Scene.Textures[k].Present) ++k;
  if (k == SCENE_SLOTS) return COMMON_END;
  const TextureSlot& bump = Scene.BumpMaps[nt];
  const bool withBump = HasTexels(bump);
  Byte* pixels = Copy(Scene.Textures[nt], 4);
  Byte* heights = withBump ? Copy(bump, 1) : nullptr;
  if (!pixels || (withBump && !heights)) {
    free(pixels);
    free(heights);
    return COMMON_END;
  }
  WaitTextureCompression(k);
  Take(Scene.Textures[k], pixels, Scene.Textures[nt]);
  Scene.ReducedTextureSource[k] = nullptr;
  if (withBump) {
    Take(Scene.BumpMaps[k], heights, bump);
    Scene.ReducedBumpSource[k] = nullptr;
    ReloadTexture22(k);
  } else {
    ReloadTexture11(k);
  }
  return CommandTooltip("TEXTURE DUPLICATE");
}

// ---- Clipboard ----

bool ClipboardHoldsTexture() { return temp_texture && temp_texture->Present == 1; }

int CopyToClipboard(int) {
  const int nt = PickedStripSlot();
  if (nt < 0) return COMMON_END;
  CopyTexture(nt);
  return CommandTooltip("COPY");
}

// Into the picked slot (its undo copy kept), or with no entry picked into the
// first free slot. Nothing, not even the tooltip, when the clipboard holds no
// texture or no slot is free.
int Paste(int) {
  const int nt = PickedStripSlot();
  if (!ClipboardHoldsTexture()) return COMMON_END;
  if (nt >= 0) KeepTextureUndo(nt);
  const int written = PasteTexture(nt);
  if (written < 0) return COMMON_END;
  ReloadTexture22(written);
  return nt >= 0 ? CommandTooltip("PASTE") : COMMON_END;
}

int PasteAlpha(int) {
  const int nt = PickedStripSlot();
  if (nt < 0) return NothingToDo();
  if (!ClipboardHoldsTexture()) return InformationMessage("Nothing to paste.");
  if (!HasTexels(Scene.Textures[nt])) return COMMON_END;
  KeepTextureUndo(nt);
  if (PasteTextureAlpha(nt) >= 0) ReloadTexture22(nt);
  return CommandTooltip("PASTE ALPHA");
}

// ---- Whole-slot operations ----

int Raccord(int) {
  const int nt = PickedStripSlot();
  if (nt < 0 || !Scene.Textures[nt].Present) return COMMON_END;
  KeepTextureUndo(nt);
  RaccordTexture(nt);
  ReloadTexture22(nt);
  return CommandTooltip("RACCORDABLE");
}

// Carried out by the next frame's texture update.
int DeleteDuplicatesLater(int) {
  if (Scene.SuperRendu) return InformationMessage("Optimizations of textures can not be run in Render mode");
  const int nt = StripSlot();
  if (nt >= 0) OP_TEXTURES = nt;
  return COMMON_END;
}

// Every added object with faces of the picked texture: those faces' groups
// moved by whole texture repeats, at random.
int DispatchMapping(int) {
  const int nt = StripSlot();
  const int count = Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded;
  if (nt < 0) return COMMON_END;
  const int c = TabKeys[KEY_LEFT_SHIFT] ? 750 : 500;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || o->nFaces <= 0 || !o->Faces) continue;
    bool uses = false;
    for (int f = 0; f < o->nFaces; ++f) {
      o->Faces[f].tag2 = o->Faces[f].nT == nt ? 1 : 0;
      uses = uses || o->Faces[f].tag2;
    }
    if (!uses) continue;
    CObject3D* made = DispatchMapCoord(o, c);
    if (!made) continue;  // the object stays as it is
    DeleteObject(o);
    Scene.Added[i] = made;
    made->Modified = 1;
  }
  return COMMON_END;
}

// A cube of side 0.5 at the current added object, named after it in its
// properties, which an impostor then stands for.
int Impostor(int) {
  if (!TOGGLE_ADDED) return NothingToDo();
  const CObject3D* source = SelectedObject(&Scene);
  if (!source) return NothingToDo();
  if (!AddedRoom(&Scene)) return COMMON_END;
  CommandTooltip("CREATE IMPOSTOR");
  const int n = Scene.nbAdded;
  CObject3D* o = new CObject3D;
  o->Cube(0.5f, 0.5f, 0.5f);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = IMPOSTOR_TEXTURE;
  snprintf(o->Name, sizeof o->Name, "IMP%d", Scene.Focus);
  o->nKeys = 0;
  o->Env = 0;
  o->Status = 0;
  o->Layer = Scene.CurrentGroup;
  o->Rot.Init(0, 0, 0);
  o->Coo = source->Coo;
  char line[OBJECT_NAME_SIZE + 32];
  snprintf(line, sizeof line, "IMPOSTORNAME \"%.*s\"", OBJECT_NAME_SIZE - 1, source->Name);
  free(o->AnimString);
  o->AnimString = strdup(line);
  Scene.Added[n] = o;
  Scene.nbAdded = n + 1;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = n;
  Scene.CamZoom = 8.0f;
  const int worlds = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
  for (int i = 0; i < worlds; ++i) Scene.WorldVisible[i] = 1;
  for (int i = 0; i <= n; ++i) Scene.AddedVisible[i] = 1;
  return COMMON_END;
}

}  // namespace

void RegisterTextureSlotCommands() {
  AddCommand(16087, Undo);
  AddCommand(15757, Mirror);
  AddCommand(15758, Mirror);
  AddCommand(15759, Mirror);
  AddCommand(16473, Repeat);
  AddCommand(16474, Repeat);
  AddCommand(16088, Duplicate);
  AddCommand(15776, CopyToClipboard);
  AddCommand(15777, Paste);
  AddCommand(15849, PasteAlpha);
  AddCommand(15788, Raccord);
  AddCommand(15889, DeleteDuplicatesLater);
  AddCommand(16095, DispatchMapping);
  AddCommand(15831, Impostor);
}
