// The bank and replicate overlays: previews built once per opening, the panel
// with its title, "Clean" button and thumbnails, and the presses that close or
// clean it.
#include "editor/frame/bankoverlays.h"

#include <stdio.h>   // Required for: remove()

#include <string>

#include "editor/state/banks.h"     // Required for: Bank_Object, ReplicateAdded..., VIEW_BANK_OBJECTS
#include "editor/text/editinput.h"  // Required for: Bouton, xMouse, yMouse, RENDERX, RENDERY
#include "editor/toolkit/fonte.h"   // Required for: Rfont, NotifyEditQuad
#include "editor/tools/tools.h"     // Required for: QuickDrawSecondary
#include "foundation/globals.h"     // Required for: ExecutablePath
#include "foundation/hostwindows.h" // Required for: POK_INFO
#include "mesh/object/object3d.h"
#include "render/api.h"             // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"              // Required for: Scene

CVertexBuffer* vbsshow[4] = {nullptr, nullptr, nullptr, nullptr};
int wait_draw_rep_bank = 0;

namespace {

enum Overlay { NONE, REPLICATES, BANKS };

const int kObjects = 4;
const unsigned kPreviewFlags = 141;
const int kClickLock = 100;
const int kWhite = 1023;

// Which overlay the previews in vbsshow were built for.
Overlay previews = NONE;

CObject3D** Slot(Overlay o, int k) {
  static CObject3D** const kReplicates[kObjects] = {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3,
                                                    &ReplicateAdded4};
  return o == BANKS ? &Bank_Object[k] : kReplicates[k];
}

void ReleasePreviews() {
  for (CVertexBuffer*& vb : vbsshow) {
    if (!vb) continue;
    vb->Release();
    delete vb;
    vb = nullptr;
  }
  previews = NONE;
}

bool TexturesPresent(const CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) {
    const int t = o->Faces[f].nT;
    if (t < 0 || t >= SCENE_SLOTS || !Scene.Textures[t].Present) return false;
  }
  return true;
}

// A bank copy whose faces use a texture the scene lacks shows all white; the
// bank object keeps its slots.
CVertexBuffer* BankPreview(CObject3D* bank) {
  CObject3D* copy = bank->Duplicate2();
  if (!copy) return nullptr;
  if (copy->Faces && !TexturesPresent(copy))
    for (int f = 0; f < copy->nFaces; ++f) copy->Faces[f].nT = kWhite;
  CVertexBuffer* vb = Render.CreateMultiGroupFrom(copy, kPreviewFlags);
  DeleteObject(copy);
  return vb;
}

void BuildPreviews(Overlay o) {
  if (previews == o) return;
  ReleasePreviews();
  for (int k = 0; k < kObjects; ++k) {
    CObject3D* obj = *Slot(o, k);
    if (!obj) continue;
    vbsshow[k] = o == BANKS ? BankPreview(obj) : Render.CreateMultiGroupFrom(obj, kPreviewFlags);
    obj->Radius = obj->CalculateRadius();
  }
  previews = o;
  wait_draw_rep_bank = kClickLock;
}

void Quad(float x, float y, float w, float h, float r, float g, float b, float a) {
  Render.Quad(x, y, w, h, 0, 0, 1, 1, r, g, b, a);
  NotifyEditQuad(x, y, w, h, Render.textures[0], r, g, b, a);
}

void OverlayStates() {
  Render.SetParams(6, 1);
  Render.SetParams(1, 0);
  Render.SetParams(21, 264);
  Render.SetParams(4, 5);
}

void SceneStates() {
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  Render.SetParams(21, 265);
}

struct Layout {
  float W, u, P, L, B, G, t;
  int n, cx;
  float band;  // left edge of the thumbnails
  bool InClean(float x, float y) const { return cx - G - t < y && y < cx - G && L < x && x < L + B; }
  bool InBand(float x, float y) const { return cx - G < y && y < cx + G && band < x && x < band + P; }
};

Layout Measure(int n) {
  Layout l;
  l.W = (float)RENDERX;
  l.n = n;
  l.cx = RENDERY / 2;
  l.u = 0.14666668f * l.W;
  l.P = (n + 1) * l.u;
  l.L = (RENDERX - l.P) / 2;
  l.B = 0.13333334f * l.W;
  l.G = 0.07333334f * l.W;
  l.t = 0.016666668f * l.W;
  l.band = (RENDERX - n * l.u) / 2;
  return l;
}

void Draw(Overlay o, const Layout& l, const char* title) {
  OverlayStates();
  Render.SetTexture(kWhite);
  const float bar = l.cx - 0.09f * l.W;
  Quad(l.L, bar, l.P, l.t, 1, 1, 1, 0.8f);
  const float ty = l.cx - 0.08166667f * l.W - 0.175f * Rfont.bitmapHeight;
  const float tx = (float)(((int)(l.L + l.B) + (int)(l.L + l.P)) / 2);
  Rfont.AffString_c2(tx, ty, title, 1, 1, 1, 0.35f);
  Render.SetTexture(kWhite);
  const bool over = l.InClean((float)xMouse, (float)yMouse);
  Quad(l.L, bar, l.B, l.t, 1, over ? 0.5f : 0, 0, 0.8f);
  Rfont.AffString_c2(l.L + 0.06666667f * l.W, ty, "Clean", 1, 1, 0, 0.35f);
  Render.SetTexture(kWhite);
  Quad(l.L, l.cx - l.G, l.P, l.B, 0, 0, 0, 0.8f);
  SceneStates();
  int j = 0;
  for (int k = 0; k < kObjects; ++k) {
    CObject3D* obj = *Slot(o, k);
    if (!obj) continue;
    if (vbsshow[k]) QuickDrawSecondary(obj, vbsshow[k]);
    OverlayStates();
    Render.SetTexture(-1);
    Quad(l.band + j * l.u, l.cx - l.G, l.B, l.B, 1, 1, 1, 1);
    SceneStates();
    ++j;
  }
}

// Deletes the overlay's four objects; a bank that held one loses its file too.
void Clean(Overlay o) {
  for (int k = 0; k < kObjects; ++k) {
    CObject3D*& obj = *Slot(o, k);
    if (!obj) continue;
    DeleteObject(obj);
    obj = nullptr;
    if (o == BANKS) remove((std::string(ExecutablePath) + "/bank" + std::to_string(k) + ".tmp").c_str());
  }
}

bool Close() {
  ReleasePreviews();
  Bouton[0] = 0;
  return true;
}

// One frame of an overlay whose n objects are present (n > 0).
bool Frame(Overlay o, int n, const char* title) {
  BuildPreviews(o);
  const Layout l = Measure(n);
  Draw(o, l, title);
  if (wait_draw_rep_bank > 0) --wait_draw_rep_bank;
  if (wait_draw_rep_bank > 0 || Bouton[0] == 0) return false;
  const float x = (float)xMouse, y = (float)yMouse;
  if (l.InBand(x, y)) return Close();
  if (l.InClean(x, y)) {
    Clean(o);
    return Close();
  }
  Bouton[0] = 0;
  return false;
}

int Present(Overlay o) {
  int n = 0;
  for (int k = 0; k < kObjects; ++k)
    if (*Slot(o, k)) ++n;
  return n;
}

}  // namespace

bool ViewReplicatesAdded() {
  if (VIEW_BANK_OBJECTS) return false;
  const int n = Present(REPLICATES);
  if (n == 0) {
    if (previews == REPLICATES) ReleasePreviews();
    return true;
  }
  return Frame(REPLICATES, n, "Replicates Added");
}

bool ViewBankObjects() {
  const int n = Present(BANKS);
  if (n == 0) {
    if (previews == BANKS) ReleasePreviews();
    VIEW_BANK_OBJECTS = 0;
    POK_INFO("No Bank Objects in memory.");
    return true;
  }
  return Frame(BANKS, n, "Bank Objects");
}
