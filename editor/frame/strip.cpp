// The texture strip: its entry list, scroll clamp, drawing, hit test, selection
// by slot, mouse handling and the questions it asks of the scene's faces.
#include "editor/frame/strip.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/dialogs/bridges.h"     // Required for: TEXModifierC
#include "editor/menus/menus.h"         // Required for: GetPanelByName
#include "editor/state/extra_viewport.h" // Required for: DROP_TEXTURE
#include "editor/state/interface.h"     // Required for: the strip's list, scroll and selection
#include "editor/state/messages.h"      // Required for: WhereIsItTheMouse, TooltipMessageAct
#include "editor/tabs/modules.h"        // Required for: SELECTED_TEXTURE_MODULE
#include "editor/text/editinput.h"      // Required for: TabKeys, xMouse, RENDERX, RENDERY, SIZE_TRENDER_Y
#include "editor/toolkit/fonte.h"       // Required for: NotifyEditQuad
#include "editor/toolkit/panel.h"       // Required for: WPanel
#include "foundation/globals.h"         // Required for: FONT_SCALING_TEMP, Target
#include "mesh/object/object3d.h"
#include "modelling/scene/mappings.h"    // Required for: isThereAnObjectWithNT
#include "platform/duzod/input.h"       // Required for: mouseDown, mouseUp
#include "platform/duzod/startup.h"     // Required for: DARK_MODE
#include "render/api.h"                 // Required for: Render
#include "render/texturestrip.h"        // Required for: NBRE_TEXTURES_TRENDER
#include "scene/qel.h"                  // Required for: Scene
#include "scene/savestate.h"            // Required for: TOGGLE_ADDED

int TEXTURE_SELECTED_PREVIOUS_CLIK = 0;

namespace {

enum {
  KEY_LEFT_SHIFT = 329,
  KEY_LEFT_CONTROL = 332,
  SLOT_STRIP_BACK = 2031,
  SLOT_STRIP_RED = 2032,
  SLOT_STRIP_WHITE = 2033,
  SLOT_WHITE = 1023,
  SLOT_CHECKER = 1025,
  MODES_NT_ITEM = 5,
};

int Clamped(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

int EntryCount() { return Clamped(NBRE_TEXTURES_TRENDER, STRIP_ENTRIES); }

const TextureSlot* TextureOf(int slot) {
  return slot >= 0 && slot < SCENE_SLOTS ? &Scene.Textures[slot] : nullptr;
}

// The entry list: every present texture slot, ascending.
int BuildList() {
  int n = 0;
  for (int slot = 0; slot < SCENE_SLOTS && n < STRIP_ENTRIES; ++slot)
    if (Scene.Textures[slot].Present) CORRESPONDACE_TEXTURE[n++] = slot;
  NBRE_TEXTURES_TRENDER = n;
  return n;
}

int EntryWidth(int j) {
  const TextureSlot* t = TextureOf(CORRESPONDACE_TEXTURE[j]);
  return t ? StripThumbnailWidth(t->Width, t->Height) : 0;
}

// One 2D quad over the whole current texture (or its repeat s2 x t2).
void Quad(float x, float y, float w, float h, float s2, float t2, float r, float g, float b, float a) {
  Render.Quad(x, y, w, h, 0, 0, s2, t2, r, g, b, a);
  NotifyEditQuad(x, y, w, h, Render.textures[0], r, g, b, a);
}

void Quad(float x, float y, float w, float h, float r, float g, float b, float a) {
  Quad(x, y, w, h, 1, 1, r, g, b, a);
}

void FrameColour(float* c) {
  static const float kFamilies[4][3] = {{1.0f, 0.4f, 0}, {0.4f, 0.8f, 0}, {0.8f, 0.4f, 0.8f}, {0.5f, 0.5f, 0.5f}};
  const int f = params_icons_family >= 0 && params_icons_family <= 2 ? params_icons_family : 3;
  for (int k = 0; k < 3; ++k) c[k] = kFamilies[f][k];
}

void DrawEntries() {
  const float s = FONT_SCALING_TEMP;
  const float X = TRENDER_POSX, top = (float)H_SIZE_TRENDER_Y;
  float frame[3];
  FrameColour(frame);
  int p = 0;
  for (int j = 0; j < EntryCount(); ++j) {
    const int slot = CORRESPONDACE_TEXTURE[j];
    const TextureSlot* t = TextureOf(slot);
    const int w = t ? t->Width : 0, h = t ? t->Height : 0;
    const int u = StripThumbnailWidth(w, h);
    offsettextures[j][0] = (int)(p + 8 * s);
    offsettextures[j][1] = (int)(p + u + 8 * s);
    Render.SetTexture(SLOT_WHITE);
    if (j == SELECTED_TEXTURE) Quad(X + p + 8 * s, top + 10 * s, u + 16 * s, 112 * s, frame[0], frame[1], frame[2], 1);
    Quad(X + p + 15 * s, top + 17 * s, u + 2 * s, 98 * s, 1, 1, 1, 1);
    int cs, ct;
    StripCheckerRepeat(w, h, &cs, &ct);
    Render.SetTexture(SLOT_CHECKER);
    Quad(X + p + 16 * s, top + 18 * s, (float)u, 96 * s, (float)cs, (float)ct, 1, 1, 1, 1);
    Render.SetParams(6, 1);
    Render.SetTexture(slot);
    Quad(X + p + 16 * s, top + 18 * s, (float)u, 96 * s, 1, 1, 1, 1);
    Render.SetParams(6, 0);
    p = (int)(p + u + 16 * s);
  }
}

// The Shift-press information on slot t.
void ShowTextureInfo(int t) {
  const TextureSlot* tex = TextureOf(t);
  const TextureSlot* bump = t >= 0 && t < SCENE_SLOTS ? &Scene.BumpMaps[t] : nullptr;
  const int w = tex ? tex->Width : 0, h = tex ? tex->Height : 0;
  const bool used = SceneTextureUsed(t);
  char text[128];
  if (bump && bump->Present)
    snprintf(text, sizeof text, used ? "TEXTURE %d:(%d,%d)\nBUMP:(%d,%d)\nUSED" : "TEXTURE %d:(%d,%d)\nBUMP:(%d,%d)",
             t, w, h, bump->Width, bump->Height);
  else
    snprintf(text, sizeof text, used ? "TEXTURE %d:(%d,%d)\nUSED" : "TEXTURE %d:(%d,%d)", t, w, h);
  TooltipMessageAct(text);
}

bool FacesUse(const CObject3D* o, int slot, bool environment) {
  if (!o || !o->Faces) return false;
  for (int f = 0; f < o->nFaces; ++f) {
    if (o->Faces[f].nT == slot) return true;
    if (environment && o->Faces[f].nT2 == slot) return true;
  }
  return false;
}

void OnPress() {
  if (WhereIsItTheMouse() != ZONE_STRIP || EntryCount() == 0) {
    TEXTURE_SELECTED_PREVIOUS_CLIK = 0;
    DROP_TEXTURE = 0;
    return;
  }
  const int previous = SELECTED_TEXTURE;
  const int hit = GetTextureNumPanel(xMouse);
  SELECTED_TEXTURE = hit;
  if (hit >= 0) RENDER_SELECTED_TEXTURE = CORRESPONDACE_TEXTURE[hit];
  if (TabKeys[KEY_LEFT_SHIFT]) {
    ShowTextureInfo(RENDER_SELECTED_TEXTURE);
  } else if (TabKeys[KEY_LEFT_CONTROL]) {
    SelectObjectwithTexture(RENDER_SELECTED_TEXTURE);
  } else if (TEXTURE_SELECTED_PREVIOUS_CLIK == 2) {
    TEXTURE_SELECTED_PREVIOUS_CLIK = 0;
    DROP_TEXTURE = 0;
    // A second click on the same thumbnail; two on the empty space open nothing.
    if (hit >= 0 && hit == previous) TEXModifierC(0);
  } else {
    TEXTURE_SELECTED_PREVIOUS_CLIK = 0;
    DROP_TEXTURE = 1;
  }
}

void OnRelease() {
  if (!DROP_TEXTURE) return;
  const bool overStrip = WhereIsItTheMouse() == ZONE_STRIP;
  DROP_TEXTURE = 0;
  TEXTURE_SELECTED_PREVIOUS_CLIK = overStrip ? 2 : 0;
}

}  // namespace

int StripThumbnailWidth(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  return (int)(w * 96 * FONT_SCALING_TEMP / h);
}

void StripCheckerRepeat(int w, int h, int* s, int* t) {
  *s = *t = 4;
  if (w <= 0 || h <= 0) return;
  if (w > h)
    *s = 4 * w / h;
  else
    *t = 4 * h / w;
}

int TRenderTexturesRebuild() {
  const int n = BuildList();
  MargeTexturePanel(n);
  return n;
}

int TextureStripShownSwitch() { return TOGGLE_SHOWTEXTURES; }

int InitTRenderTexturesStart() {
  const int n = TRenderTexturesRebuild();
  static const unsigned char kBack[2][4] = {{37, 37, 38, 255}, {41, 44, 45, 255}};
  static const unsigned char kRed[4] = {255, 0, 0, 255}, kWhite[4] = {255, 255, 255, 255};
  const unsigned char* colours[3] = {kBack[DARK_MODE ? 1 : 0], kRed, kWhite};
  const int slots[3] = {SLOT_STRIP_BACK, SLOT_STRIP_RED, SLOT_STRIP_WHITE};
  char pixels[16 * 16 * 4];
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 16 * 16; ++i)
      for (int c = 0; c < 4; ++c) pixels[4 * i + c] = (char)colours[k][c];
    Render.CreateTexture(slots[k], 16, pixels, 16, 0);
  }
  return n;
}

void MargeTexturePanel(int n) {
  const float s = FONT_SCALING_TEMP;
  n = Clamped(n, STRIP_ENTRIES);
  int total = 0;
  for (int j = 0; j < n; ++j) total = (int)(total + 16 * s + EntryWidth(j));
  if (TRENDER_POSX < -total) TRENDER_POSX = 0;
}

void RenderTextureMenu() {
  SELECTED_TEXTURE_MODULE = SELECTED_TEXTURE;
  BuildList();
  if (TOGGLE_SHOWTEXTURES) {
    const float s = FONT_SCALING_TEMP;
    SIZE_TRENDER_Y = (int)(140 * s);
    H_SIZE_TRENDER_Y = Render.GetHeight() - SIZE_TRENDER_Y;
    RENDERY = H_SIZE_TRENDER_Y;
    const int W = H_SIZE_RRENDER_X;
    const float top = (float)H_SIZE_TRENDER_Y;
    Render.SetViewport(0, 0, W, Render.GetHeight());
    Render.SetParams(1, 0);
    Render.SetParams(6, 1);
    Render.SetParams(4, 5);
    Render.SetTexture(SLOT_STRIP_BACK);
    Quad(0, top, (float)W, (float)SIZE_TRENDER_Y, 0.75f, 0.75f, 0.75f, 0.9f);
    Render.SetParams(6, 0);
    Render.SetTexture(SLOT_STRIP_WHITE);
    Quad(0, top, (float)W, 2, 0, 0, 0, 1);
    Render.Flush();
    DrawEntries();
    Render.SetParams(1, 1);
    Render.Flush();
  }
  Render.SetParams(6, 1);
}

int GetTextureNumPanel(int x) {
  for (int j = 0; j < EntryCount(); ++j) {
    const int left = (int)(offsettextures[j][0] + TRENDER_POSX);
    const int right = (int)(offsettextures[j][1] + TRENDER_POSX);
    if (left < x && x < right) {
      WPanel* modes = GetPanelByName("Modes");
      if (modes && modes->itemCount > MODES_NT_ITEM) modes->items[MODES_NT_ITEM].value = CORRESPONDACE_TEXTURE[j];
      return j;
    }
  }
  return -1;
}

void SetTextureNumPanel(int slot) {
  const int n = EntryCount();
  int shown = -1;
  for (int j = 0; j < n && shown < 0; ++j)
    if (CORRESPONDACE_TEXTURE[j] == slot) shown = j;
  if (shown >= 0) SELECTED_TEXTURE = shown;
  if (SELECTED_TEXTURE < 0 || SELECTED_TEXTURE >= n) SELECTED_TEXTURE = -1;
  if (shown < 0) return;
  RENDER_SELECTED_TEXTURE = CORRESPONDACE_TEXTURE[shown];
  const float to = (float)(RENDERX / 3 - offsettextures[shown][0]);
  TRENDER_POSX = to < 0 ? to : 0;
}

void InteractTexturesWindow() {
  if (mouseDown) {
    mouseDown = 0;
    OnPress();
  }
  if (mouseUp) {
    mouseUp = 0;
    OnRelease();
  }
}

bool SceneTextureUsed(int slot) { return isThereAnObjectWithNT(slot); }

void SelectObjectwithTexture(int slot) {
  int best = Scene.Focus, added = TOGGLE_ADDED;
  float bestDistance = 1000000.0f;
  const struct {
    CObject3D* const* table;
    int count;
    int added;
  } lists[2] = {{Scene.World, Scene.nbWorld, 0}, {Scene.Added, Scene.nbAdded, 1}};
  for (const auto& list : lists)
    for (int i = 0; i < Clamped(list.count, SCENE_OBJECTS); ++i) {
      const CObject3D* o = list.table[i];
      if (!FacesUse(o, slot, false)) continue;
      const float d = (o->Coo - Target).Norme();
      if (d < bestDistance) best = i, added = list.added, bestDistance = d;
    }
  Scene.Focus = best;
  TOGGLE_ADDED = added;
  // Shown whatever the keys: the plain tooltip keeps quiet while a key is held,
  // and Control is held when a press gets here.
  TooltipMessageAct("SELECT FROM TEXTURE");
}
