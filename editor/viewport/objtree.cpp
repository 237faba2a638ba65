// World objects shaped by animation: bone trees in the editing style, skinned on
// the graphics side with their nodes for the current objects, and the morph-key
// objects of the calculated view at their first key.
#include "editor/viewport/objtree.h"

#include <stdio.h>  // Required for: snprintf()

#include "editor/state/extra_objdraw.h"   // Required for: STATE_TOGGLE_ADDED
#include "editor/state/extra_vframe.h"    // Required for: SUPERRENDU, TMPSELWO
#include "editor/state/hooks_viewport.h"  // Required for: AltDOFrameThroughHook()
#include "editor/viewport/bonemarkers.h"  // Required for: DrawNodeOld()
#include "editor/viewport/bonetree.h"     // Required for: DrawNode()
#include "editor/viewport/objectdraw.h"   // Required for: do_aff_wo()
#include "editor/viewport/outline.h"      // Required for: DrawCircleTree()
#include "editor/viewport/project.h"      // Required for: ViewScreenPoint(), PulledDepthView()
#include "editor/viewport/skinning.h"     // Required for: ShaderTree(), Mobj
#include "foundation/debuglog.h"          // Required for: Logg()
#include "foundation/globals.h"           // Required for: ANIM
#include "mesh/object/object3d.h"         // Required for: CObject3D
#include "modelling/bones/bonetree.h"           // Required for: CTree
#include "render/api.h"                   // Required for: Render
#include "render/vertexbuffer.h"          // Required for: CVertexBuffer
#include "scene/qel.h"                    // Required for: Scene, ActualScene
#include "scene/savestate.h"              // Required for: TOGGLE_ADDED
#include "scene/selection.h"              // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// Matrices the skinning effect's "PALETTE" holds; a tree with more node ids
// would write past it.
const int kPaletteMatrices = 256;
// Vertex format of the skinned buffer (that of the skinning effect's input).
const unsigned kSkinnedFormat = 0x20808d;
const int kWhite = 1023;
const float kMarkerPull = 0.1f;

// The tree last refused per object and its count of node ids, so that a
// refusal is logged once: a new tree at a freed tree's address is told
// apart by its count, or else would log the same line.
struct Refusal {
  const CTree* tree;
  int count;
};
Refusal refused[SCENE_OBJECTS];

int WorldCount(const QEL& q) { return q.nbWorld < SCENE_OBJECTS ? (q.nbWorld > 0 ? q.nbWorld : 0) : SCENE_OBJECTS; }

void ReleaseSkinned(int i) {
  CVertexBuffer* vb = Scene.WorldVB[i];
  if (!vb) return;
  if (Scene.WorldEdgesVB[i] == vb) Scene.WorldEdgesVB[i] = nullptr;
  vb->Release();
  delete vb;
  Scene.WorldVB[i] = nullptr;
}

void AlphaTest(bool on) {
  if (on) {
    Render.SetParams(21, 264);
    Render.SetParams(21, 16);
  } else {
    Render.SetParams(21, 265);
  }
}

int NodeIds(CTree* T) {
  int count = 0;
  T->GetNbEntries(T->Root, &count);
  return count;
}

// The blue squares of the tagged vertices, at their calculated positions.
void VertexMarkers(const CObject3D* o) {
  if (!o->Vertices) return;
  Render.SetTexture(kWhite);
  Render.SetParams(4, 5);
  const float s = (float)Render.height / 180.0f;
  for (int v = 0; v < o->nVertices; ++v) {
    if (!o->Vertices[v].tag) continue;
    const CVector p = o->Vertices[v].Calc;
    float x, y;
    if (!ViewScreenPoint(p, &x, &y)) continue;
    Render.QuadZ(PulledDepthView(p, kMarkerPull), 0, x - s / 2, y - s / 2, s, s, 0, 0, 1, 1, 0, 0, 1);
  }
}

// The skinned draw of world object n; false when its tree holds more node ids
// than the palette, the object then being left to the plain draw.
bool DrawSkinned(int n, CObject3D* O, CTree* T, bool marked) {
  Mobj.Id();
  Mobj.RotationDegre(T->Rotation);
  Mobj.Translation(T->Position);
  const int count = NodeIds(T);
  if (count > kPaletteMatrices) {
    if (refused[n].tree != T || refused[n].count != count) {
      refused[n] = Refusal{T, count};
      char line[160];
      snprintf(line, sizeof line, "world object %d: its bone tree has %d node ids, more than the %d of the palette",
               n, count, kPaletteMatrices);
      Logg("view", line);
    }
    return false;
  }
  refused[n] = Refusal{nullptr, 0};
  if (!Scene.WorldVB[n]) {
    Scene.CalcApproxCubes(T, Mobj, O, 1.0f);
    NodeIds(T);
    T->MatrixPalette();
    Scene.WorldVB[n] = Render.CreateMultiGroupFrom(O, kSkinnedFormat);
  }
  T->MatrixPalette();
  CVertexBuffer* vb = Scene.WorldVB[n];
  CVertexBuffer* fx = ShaderTree();
  if (!vb || !fx) return true;

  AltDOFrameThroughHook(n);
  CMatrix M;
  M.Id();
  M.RotationDegre(O->Rot);
  M.Translation(O->Coo);
  T->CalcMatrix(M, T->Root);
  for (int i = 0; i < count && i < T->MatrixCount && T->Matrices; ++i)
    fx->setMatrixArrayElement("PALETTE", i, T->Matrices[i]);
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setVector("Light", Scene.DayLightVector);
  if (marked)
    fx->setRGB("Color", 0.1f, 0.7f, 1.0f);
  else
    fx->setRGB("Color", 1, 1, 1);
  Render.SetEffect(fx);
  AlphaTest(true);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
  AlphaTest(false);
  return true;
}

void Nodes(CTree* T, float size, void (*draw)(CTree*, CNode*, float), bool show) {
  Render.SetTexture(kWhite);
  Render.SetParams(6, 0);
  Render.SetParams(10, 0);
  Render.SetParams(1, 0);
  T->MatrixPalette();
  if (show) draw(T, T->Root, size);
  Render.SetParams(1, 1);
}

}  // namespace

void do_aff_objtree(int n, float, float, float, float) {
  if (n < 0 || n >= WorldCount(Scene)) return;
  CObject3D* O = Scene.World[n];
  CTree* T = Scene.WorldTrees[n];
  if (!O || !T) return;
  ShaderTree();
  const bool marked = TOGGLE_SELECTION && WorldObjectSelected[n];
  const bool show = TOGGLE_ADDED || !marked;
  Render.SetParams(4, 4);

  if (SUPERRENDU != Scene.SuperRendu) {
    for (int i = 0; i < WorldCount(Scene); ++i)
      if (Scene.WorldTrees[i]) ReleaseSkinned(i);
    SUPERRENDU = Scene.SuperRendu;
  }
  if (SUPERRENDU) return;

  if (T->Applied == 1) {
    if (!DrawSkinned(n, O, T, marked)) do_aff_wo(n);
    if (show && STATE_TOGGLE_ADDED == 0 && TMPSELWO == n) DrawCircleTree(O, 0);
  }

  if (ANIM == 0) {
    if (n == Scene.Focus)
      Nodes(T, O->Radius, DrawNode, show);
    else if (n == Scene.FocusOld)
      Nodes(T, O->Radius, DrawNodeOld, show);
  }

  if (Scene.VertexTagsMode && TOGGLE_ADDED == 0) VertexMarkers(O);
}

void DrawUpdateFrameWorldKeyMorph() {
  QEL* q = ActualScene ? ActualScene : &Scene;
  for (int i = 0; i < WorldCount(*q); ++i) {
    CObject3D* O = q->World[i];
    if (!O || O->nKeys <= 0) continue;
    CMatrix W;
    W.Id();
    W.RotationDegre(O->Rot);
    W.Translation(O->Coo);
    Render.LoadWorldMatrix(W);
    Render.SetParams(4, O->Status == 0 ? 5 : 4);
    q->currentKeyMorphEffect() = q->currentMorphEffects(O->Status == 0 ? 0 : 1);
    q->lightPass = -1;
    q->DrawKeyMorph(-666, i, -1, O->Coo, 0, 0, 0.0f, 0, q->WorldVB[i], nullptr, O, &Scene);
  }
}
