// The bank browser's choices: bank moves and taking a bank object.
#include "editor/tabs/bankbrowser.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/menus/panelrows.h"  // Required for: ActivatePozAdded
#include "editor/state/banks.h"      // Required for: ReplicateAdded ... ReplicateAdded4
#include "editor/state/modes.h"      // Required for: TOGGLE_POZADDED
#include "editor/tabs/banks.h"
#include "editor/tabs/sceneonglet.h"  // Required for: ContextFilesbarON, ContextFilesbarOFF
#include "editor/text/editinput.h"   // Required for: Bouton, xMouse, yMouse, WHEEL, RENDERX, RENDERY
#include "editor/toolkit/fonte.h"    // Required for: Rfont
#include "mesh/object/object3d.h"
#include "render/api.h"              // Required for: Render
#include "scene/qel.h"               // Required for: Scene, SCENE_SLOTS

BANK* ShownBank() {
  if (BankFolderIndex < 0 || BankFolderIndex >= (int)BankFolder.size()) return nullptr;
  return BankFolder[BankFolderIndex];
}

int BankStep(int step) {
  BANK* b = ShownBank();
  if (!b) return -1;
  b->leaving = 1;
  const int n = (int)BankFolder.size();
  BankFolderIndex = ((BankFolderIndex + step) % n + n) % n;
  return BankFolderIndex;
}

int BankDecodeStep(BANK* b) {
  if (!b || !b->scene) return 0;
  if (!b->leaving && threadingtex.load() <= 3 && b->unpackNext < BANK_TEXTURE_SLOTS) {
    b->startUnpack(b->unpackNext);
    ++b->unpackNext;
  }
  const int handed = b->handOver();
  if (b->leaving && threadingtex.load() > 0) {
    b->leaving = 0;
    b->loaded = 0;
  }
  return handed;
}

namespace {

unsigned char* CopyBytes(const unsigned char* p, size_t size) {
  if (!p || size == 0) return nullptr;
  unsigned char* q = (unsigned char*)malloc(size);
  memcpy(q, p, size);
  return q;
}

// A copy of a slot owning its own buffers; the renderer's copies are not kept.
void CopySlot(TextureSlot& dst, const TextureSlot& src) {
  dst = src;
  const size_t pixels = src.Width > 0 && src.Height > 0 ? (size_t)src.Width * src.Height * 4 : 0;
  dst.Pixels = CopyBytes(src.Pixels, pixels);
  dst.Packed = CopyBytes(src.Packed, src.PackedSize > 0 ? (size_t)src.PackedSize : 0);
  dst.PackedJ2K = CopyBytes(src.PackedJ2K, src.PackedJ2KSize > 0 ? (size_t)src.PackedJ2KSize : 0);
  if (!dst.Packed) dst.PackedSize = 0;
  if (!dst.PackedJ2K) dst.PackedJ2KSize = 0;
  dst.Reduced = nullptr;
  dst.Glow = nullptr;
  dst.NormalMap = nullptr;
}

bool SlotUsable(const TextureSlot& t) { return t.Present && t.Pixels && t.Width > 0 && t.Height > 0; }

// The edited scene's slot for bank slot s: an identical one, else a copy in
// the first free slot; -1 when no slot is free.
int ImportSlot(QEL* bank, int s, std::vector<int>& made) {
  const TextureSlot& t = bank->Textures[s];
  if (!SlotUsable(t)) return -1;
  const int same = GetTextureIfExist((const char*)t.Pixels, t.Width, t.Height);
  if (same >= 0) return same;
  for (int d = 0; d < SCENE_SLOTS; ++d) {
    if (Scene.Textures[d].Present) continue;
    CopySlot(Scene.Textures[d], t);
    if (bank->BumpMaps[s].Present) CopySlot(Scene.BumpMaps[d], bank->BumpMaps[s]);
    made.push_back(d);
    return d;
  }
  return -1;
}

void FreeSlot(TextureSlot& t) {
  free(t.Pixels);
  free(t.Packed);
  free(t.PackedJ2K);
  t = TextureSlot{};
}

}  // namespace

int TakeBankObject(BANK* bank) {
  if (!bank || !bank->scene || bank->selectedObject < 0 || bank->selectedObject >= bank->scene->nbAdded) return 0;
  CObject3D* src = bank->scene->Added[bank->selectedObject];
  if (!src || !src->Faces || src->nFaces <= 0) return 0;
  std::vector<int> used;
  for (int f = 0; f < src->nFaces; ++f) {
    const int t = src->Faces[f].nT;
    if (t < 0 || t >= SCENE_SLOTS) continue;
    bool seen = false;
    for (int u : used) seen = seen || u == t;
    if (!seen) used.push_back(t);
  }
  if (used.empty()) return 0;
  if (bank->selectedTexture < 0 || bank->selectedTexture >= bank->usedTextureCount) {
    bank->selectedTexture = -1;
    for (int i = 0; i < bank->usedTextureCount; ++i)
      if (bank->Parts().usedTextures[i] == src->Faces[0].nT) bank->selectedTexture = i;
  }
  const bool one = used.size() == 1;
  if (one && bank->selectedTexture < 0) return 0;
  // Bank slot -> edited-scene slot.
  std::vector<int> taken = one ? std::vector<int>{bank->Parts().usedTextures[bank->selectedTexture]} : used;
  std::vector<int> slots, made;
  for (int s : taken) {
    const int d = ImportSlot(bank->scene, s, made);
    if (d < 0) {  // no free slot: the take stops and undoes its copies
      for (int m : made) FreeSlot(Scene.Textures[m]), FreeSlot(Scene.BumpMaps[m]);
      return 0;
    }
    slots.push_back(d);
  }
  // The copies go to the renderer in the active tab's containers.
  ContextFilesbarON();
  for (int m : made) Scene.ReloadTextureAndBumpMap(m);
  ContextFilesbarOFF();
  CObject3D* copy = src->Duplicate2();
  if (!copy) return 0;
  for (int f = 0; f < copy->nFaces; ++f) {
    CFace& c = copy->Faces[f];
    c.tag = 0;
    c.nL &= ~0xFFFF;
    int slot = slots[0];
    if (!one)
      for (size_t i = 0; i < taken.size(); ++i)
        if (taken[i] == src->Faces[f].nT) slot = slots[i];
    c.nT = (short)slot;
    c.nT2 = (short)(one ? slot + SCENE_SLOTS : 1023);
  }
  if (ReplicateAdded4) DeleteObject(ReplicateAdded4);
  ReplicateAdded4 = ReplicateAdded3;
  ReplicateAdded3 = ReplicateAdded2;
  ReplicateAdded2 = ReplicateAdded;
  ReplicateAdded = copy;
  copy->Coo.Init(0, 0, 0);
  copy->Rot.Init(0, 0, 0);
  if (!TOGGLE_POZADDED) ActivatePozAdded();
  bank->selectedTexture = -1;
  return 1;
}

BankLayout BankBrowserLayout(int W, int R) {
  BankLayout l;
  const float H = (float)R;
  const int T = (int)(H * 9 / 7);
  if (W >= T) {
    l.u = H * 2 / 7;
    l.PW = (float)T;
    l.PH = H * 5 / 7;
  } else {
    l.u = H * 2 / 7 * (W - 20) / T;
    l.PW = l.u * 4.5f;
    l.PH = l.u * 2.75f;
  }
  l.x0 = (W - l.PW) / 2;
  l.y0 = (R - l.PH) / 2;
  l.mark = H / 36;
  l.bar = H / 24;
  l.objectsY = l.y0 + 30;
  l.texturesY = l.objectsY + l.u + 30;  // the swatches end above the buttons
  l.takeY = l.y0 + l.PH - 2.5f * l.bar;
  l.stepY = l.y0 + l.PH - 1.25f * l.bar;
  return l;
}

namespace {

constexpr int kChecker = 1089;
constexpr int kWhite = 1023;
constexpr int kThumbnail = -2;  // off-screen surface 1, where BANK::draw renders
constexpr float kArrow = 20;

bool Inside(float x, float y, float w, float h) {
  return xMouse >= x && xMouse < x + w && yMouse >= y && yMouse < y + h;
}

bool Click() {
  if (!Bouton[0]) return false;
  Bouton[0] = 0;
  return true;
}

void Flat(float x, float y, float w, float h, float r, float g, float b, float a) {
  Render.SetTexture(kWhite);
  Render.Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
}

// The window's 2D states: blending on, no depth test against the view.
void OverlayStates() {
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
}

// A flat triangle over what the batch holds so far.
void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, float grey) {
  Render.Flush();
  CRGBA c;
  c.Init(grey, grey, grey);
  Render.Tri_Gouraud2D(x0, y0, x1, y1, x2, y2, c, c, c);
}

// The arrows of a strip from y to y + h, drawn while hovered.
void Arrows(const BankLayout& l, float y, float h, bool left, bool right) {
  const float m = y + h / 2, s = kArrow / 2;
  if (left) Triangle(l.x0 + s + 4, m - s, l.x0 + s + 4, m + s, l.x0 + 4, m, 1);
  if (right) Triangle(l.x0 + l.PW - s - 4, m - s, l.x0 + l.PW - 4, m, l.x0 + l.PW - s - 4, m + s, 1);
}

void MakeChecker() {
  std::vector<unsigned char> p(128 * 128 * 4);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      unsigned char* q = &p[(y * 128 + x) * 4];
      q[0] = q[1] = q[2] = ((x / 16 + y / 16) & 1) ? 175 : 220;
      q[3] = 255;
    }
  Render.CreateTexture(kChecker, 128, 128, (char*)p.data(), 128, 128, 1);
  texdam = 1;
}

// Scroll, speed and the strip's end: scroll += speed x dt, speed x= 0.9, held
// in [0, largest]; at the end the speed stops.
void Scroll(float& scroll, float& speed, float largest, bool hold) {
  scroll += speed * LEVELEDIT_TIME_DT;
  speed *= 0.9f;
  if (scroll < 0) scroll = 0;
  if (hold && scroll > largest) scroll = largest, speed = 0;
}

}  // namespace

bool drawBankAdded() {
  if (!texdam) MakeChecker();
  if (!BankFolderList) {
    loadBankFolder();
    BankFolderList = 1;
  }
  BANK* b = ShownBank();
  if (!b) return true;
  if (!b->loaded) {
    if (!b->fresh) b->free();
    b->load();
    b->fresh = 0;
  }
  BankDecodeStep(b);
  const BankLayout l = BankBrowserLayout(RENDERX, RENDERY);
  const float ts = RENDERY * 0.0006365741f, bs = RENDERY * 0.00069444446f;
  const float line = Rfont.bitmapHeight * ts + 4;

  // The name list takes the click while open, and is drawn over the window.
  if (TAG_SELECT_BANKNAME) {
    int hovered = -1;
    float y = l.y0;
    for (int i = 0; i < (int)BankFolder.size(); ++i) {
      if (i == BankFolderIndex) continue;
      if (Inside(l.x0, y, l.PW, line)) hovered = i;
      y += line;
    }
    if (Click()) {
      TAG_SELECT_BANKNAME = 0;
      if (hovered >= 0) {
        b->leaving = 1;
        BankFolderIndex = hovered;
      }
    }
  }

  // Frame.
  OverlayStates();
  Flat(l.x0 - 8, l.y0 - line - 8, l.PW + 16, l.PH + line + 16, 0, 0, 0, 0.1f);
  Flat(l.x0, l.y0 - line, l.PW, l.PH + line, 0.1f, 0.1f, 0.1f, 0.8f);

  // Title and close mark.
  char title[BANK_TEXT_SIZE + 64];
  snprintf(title, sizeof title, "Bank Access Additionnals: \"%s\"", b->name);
  const float titleW = Rfont.LenString(title) * ts + 50;
  const bool overTitle = Inside(l.x0, l.y0 - line, titleW, line);
  Rfont.AffString_c2(l.x0 + 17, l.y0 - line, title, 1, overTitle ? 0.6f : 1, overTitle ? 0.2f : 1, ts);
  // Closed list: a triangle to the right; open: pointing down.
  const float gx = l.x0 + 17 + Rfont.LenString(title) * ts + 12, gy = l.y0 - line / 2, g = line / 4;
  if (TAG_SELECT_BANKNAME) Triangle(gx - g, gy - g, gx + g, gy - g, gx, gy + g, 0.8f);
  else Triangle(gx - g, gy - g, gx + g, gy, gx - g, gy + g, 0.8f);
  const float mx = l.x0 + l.PW - l.mark, my = l.y0 - l.mark;
  const bool overMark = Inside(mx, my, l.mark, l.mark);
  Flat(mx, my, l.mark, l.mark, overMark ? 0.0f : 1.0f, overMark ? 0.0f : 1.0f, overMark ? 0.0f : 1.0f, 1);
  Rfont.AffString_c2(mx + 2, my, "<", overMark ? 1.0f : 0.0f, overMark ? 1.0f : 0.0f, overMark ? 1.0f : 0.0f, ts);
  if (overMark && Click()) {
    b->selectedTexture = -1;
    return false;
  }
  if (overTitle && Click()) TAG_SELECT_BANKNAME = 1;

  const int objects = b->scene ? b->scene->nbAdded : 0;
  const float step = l.u + 8;
  const bool overLeftO = Inside(l.x0, l.objectsY, kArrow, l.u);
  const bool overRightO = Inside(l.x0 + l.PW - kArrow, l.objectsY, kArrow, l.u);
  Rfont.AffString_c2(l.x0 + 8, l.objectsY - line, "Objects:", 1, 1, 1, ts);
  for (int j = 0; j < objects; ++j) {
    const float x = l.x0 + 8 - b->objectScroll + j * step;
    if (x + l.u < l.x0 || x > l.x0 + l.PW) continue;
    if (b->draw(j)) OverlayStates();
    Flat(x - 2, l.objectsY - 2, l.u + 4, l.u + 4, 0.65f, 0.65f, 0.65f, 1);
    Render.SetTexture(kThumbnail);
    Render.Quad(x, l.objectsY, l.u, l.u, 0, 0, 1, 1, 1, 1, 1, 1);
    const bool over = !overLeftO && !overRightO && Inside(x, l.objectsY, l.u, l.u);
    if (j == b->selectedObject || over) Flat(x, l.objectsY, l.u, l.u, 1, 1, 1, 0.3f);
    if (over && Click()) b->selectedObject = j, b->selectedTexture = -1;
  }
  Arrows(l, l.objectsY, l.u, overLeftO, overRightO);
  const float swatch = l.u * 0.65f;
  const bool overLeftT = Inside(l.x0, l.texturesY, kArrow, swatch);
  const bool overRightT = Inside(l.x0 + l.PW - kArrow, l.texturesY, kArrow, swatch);
  Rfont.AffString_c2(l.x0 + 8, l.texturesY - line, "Textures:", 1, 1, 1, ts);
  for (int j = 0; j < b->usedTextureCount; ++j) {
    const float x = l.x0 + 8 - b->textureScroll + j * step;
    if (x + swatch < l.x0 || x > l.x0 + l.PW) continue;
    Flat(x - 2, l.texturesY - 2, swatch + 4, swatch + 4, 0.65f, 0.65f, 0.65f, 1);
    Render.SetTexture(kChecker);
    Render.Quad(x, l.texturesY, swatch, swatch, 0, 0, 1, 1, 1, 1, 1, 1);
    b->enter();
    Render.SetParams(6, 1);
    Render.SetTexture(b->Parts().usedTextures[j]);
    Render.Quad(x, l.texturesY, swatch, swatch, 0, 0, 1, 1, 1, 1, 1, 1);
    b->leave();
    const bool over = !overLeftT && !overRightT && Inside(x, l.texturesY, swatch, swatch);
    if (j == b->selectedTexture) Flat(x, l.texturesY, swatch, swatch, 1, 1, 1, 0.3f);
    if (over && Click()) b->selectedTexture = b->selectedTexture == j ? -1 : j;
  }

  Arrows(l, l.texturesY, swatch, overLeftT, overRightT);

  // Scrolling.
  const bool overObjects = Inside(l.x0, l.objectsY, l.PW, l.u);
  const bool overTextures = Inside(l.x0, l.texturesY, l.PW, swatch);
  if (overObjects) b->objectSpeed += 4 * WHEEL_VALUE;
  if (overTextures) b->textureSpeed += 2 * WHEEL_VALUE;
  if ((overLeftO || overRightO) && Click()) b->objectSpeed += overLeftO ? -5 : 5;
  if ((overLeftT || overRightT) && Click()) b->textureSpeed += overLeftT ? -5 : 5;
  const float objectsEnd = objects * step - (l.PW - 16);
  Scroll(b->objectScroll, b->objectSpeed, objectsEnd > 0 ? objectsEnd : 0, true);
  const float texturesEnd = (b->usedTextureCount - 1) * step;
  Scroll(b->textureScroll, b->textureSpeed, texturesEnd > 0 ? texturesEnd : 0, b->usedTextureCount > 3);
  WHEEL = 0;
  WHEEL_VALUE = 0;
  b->angle += 0.2f * LEVELEDIT_TIME_DT;

  // Buttons.
  const float bw = l.PW - 48;
  const bool overTake = Inside(l.x0 + 24, l.takeY, bw, l.bar);
  Flat(l.x0 + 24, l.takeY, bw, l.bar, 0.3f, overTake ? 0.6f : 0.3f, 0.3f, 0.9f);
  const char* take = "Add Bank Object to Replicate";
  Rfont.AffString_c2((RENDERX - Rfont.LenString(take) * bs) / 2, l.takeY, take, 1, 1, 1, bs);
  if (overTake && Click()) {
    if (b->selectedObject >= 0) TakeBankObject(b);
    return false;
  }
  const float half = bw / 2 - 4;
  const char* names[2] = {"Previous Bank", "Next Bank"};
  for (int k = 0; k < 2; ++k) {
    const float x = l.x0 + 24 + k * (half + 8);
    const bool over = Inside(x, l.stepY, half, l.bar);
    Flat(x, l.stepY, half, l.bar, 0.3f, over ? 0.6f : 0.3f, 0.3f, 0.9f);
    Rfont.AffString_c2(x + (half - Rfont.LenString(names[k]) * bs) / 2, l.stepY, names[k], 1, 1, 1, bs);
    if (over && Click()) BankStep(k ? +1 : -1);
  }

  if (TAG_SELECT_BANKNAME) {
    float y = l.y0;
    for (int i = 0; i < (int)BankFolder.size(); ++i) {
      if (i == BankFolderIndex) continue;
      const bool over = Inside(l.x0, y, l.PW, line);
      Flat(l.x0, y, l.PW, line, over ? 1.0f : 0.2f, over ? 0.6f : 0.2f, 0.2f, 0.9f);
      Rfont.AffString_c2(l.x0 + 17, y, BankFolder[i]->name, 1, 1, 1, ts);
      y += line;
    }
  }
  return true;
}
