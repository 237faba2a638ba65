// Selection highlights of the edit view. The glow draws the object's silhouette
// into secondary target 8 and lays that target over the view through a blurring
// halo effect; the tint adds a translucent copy of the object after it is drawn.
#include "editor/viewport/highlights.h"

#include <math.h>  // Required for: sinf()

#include "editor/viewport/seleffects.h"  // Required for: eff_sel*, eff_dof, eff_dof2
#include "editor/state/extra_drawing.h"        // Required for: PRIMARY_RENDER, CARTOONTAG
#include "editor/state/extra_vframe.h"         // Required for: Ts
#include "editor/state/modes.h"                // Required for: SELECTSHAPE
#include "editor/text/editinput.h"             // Required for: RENDERX, RENDERY, LEVELEDIT_TIME_DT, params_icons_family
#include "editor/viewport/viewport.h"          // Required for: GroupShown()
#include "foundation/globals.h"                // Required for: ANIM, MVIEW
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { SECONDARY8 = 50045, SECONDARY8_TEXTURE = -8 };

void State(int kind, int value) { Render.SetParams(kind, value); }
void AlphaTestOn() {
  State(21, 264);
  State(21, 16);
}
void AlphaTestOff() { State(21, 265); }

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* Object(int n, bool added) {
  if (n < 0 || n >= Count(added ? Scene.nbAdded : Scene.nbWorld)) return nullptr;
  return added ? Scene.Added[n] : Scene.World[n];
}
CVertexBuffer* Buffer(int n, bool added) { return added ? Scene.AddedVB[n] : Scene.WorldVB[n]; }

bool Selected(int n) {
  return n == Scene.Focus || n == Scene.FocusOld || (TOGGLE_SELECTION && WorldObjectSelected[n]);
}
// The second current object when it is not also the current one.
bool SecondOnly(int n) { return n == Scene.FocusOld && Scene.FocusOld != Scene.Focus; }

bool GroupPasses(const CObject3D* o, bool added) {
  if (!added && (o->Status == 666 || o->Status == 667)) return true;
  return GroupShown(Scene, o->Layer);
}

// The guards after the group filter, in their order; silhouette: the glow and
// silhouette operations, which the frame step's glow pass turns off.
bool Highlighted(int n, bool added, bool silhouette) {
  if (silhouette && CARTOONTAG == 0) return false;
  if (!Selected(n)) return false;
  if (TOGGLE_ADDED != (added ? 1 : 0)) return false;
  return !ANIM;
}

// The object to highlight, or null when a guard ends the operation.
CObject3D* Guarded(int n, bool added, bool silhouette) {
  if (SELECTSHAPE > 0) return nullptr;
  CObject3D* o = Object(n, added);
  if (!o || !GroupPasses(o, added)) return nullptr;
  return Highlighted(n, added, silhouette) ? o : nullptr;
}

void LoadPlacement(const CObject3D* o) {
  CMatrix w;
  w.Id();
  w.RotationDegre(o->Rot);
  w.Translation(o->Coo);
  Render.LoadWorldMatrix(w);
}

void Facing(const CObject3D* o) { State(4, o->Status == 0 ? 5 : 4); }

// The effect with the placement and view just loaded, made current.
void UseEffect(CVertexBuffer* fx) {
  if (fx) {
    fx->setMatrixWorld("WORLD");
    fx->setMatrixViewProj("VIEWPROJ");
  }
  Render.SetEffect(fx);
}

// A buffer drawn with the current effect; nothing without a buffer or an effect.
void Draw(CVertexBuffer* vb, CVertexBuffer* fx) {
  if (!vb || !fx) return;
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
}

void IntoSecondary8() {
  State(9, SECONDARY8);
  State(8, 36);
}

CVertexBuffer* Halo(int n) { return n == Scene.Focus ? eff_dof : eff_dof2; }

CVertexBuffer* SilhouetteEffect(const CObject3D* o) { return MultiTextured(o) ? eff_sel_tsN : eff_sel_ts; }

// A valid impostor of added object o with a buffer, or -1.
int ImpostorOf(const CObject3D* o) {
  const int k = o->Impostor;
  if (k < 0 || k >= Count(Scene.nbAdded) || !Scene.Added[k] || !Scene.AddedVB[k]) return -1;
  return k;
}

// The silhouette alone into secondary target 8 (not cleared, no halo): the
// object's buffer vb under its placement with the silhouette effect fx.
void SilhouetteOnly(CObject3D* o, CVertexBuffer* vb, CVertexBuffer* fx) {
  IntoSecondary8();
  Render.LoadViewMatrix(MVIEW);
  LoadPlacement(o);
  State(1, 1);
  UseEffect(fx);
  AlphaTestOn();
  State(11, 4);
  Draw(vb, fx);
  AlphaTestOff();
  State(11, 0);
  Render.SetEffect(nullptr);
}

}  // namespace

bool MultiTextured(const CObject3D* o) {
  if (!o || !o->Faces) return false;
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].nT2 > 0) return true;
  return false;
}

void SelectionHaloComposite(CVertexBuffer* halo, bool flushTwice) {
  State(9, PRIMARY_RENDER);
  Render.SetTexture(SECONDARY8_TEXTURE);
  State(6, 1);
  State(1, 0);
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  AlphaTestOn();
  const float s = sinf(Ts);
  if (halo) halo->setFloat("BLEND", s > 0.3f ? s : 0.3f);
  Render.SetOverClassQuadEffect(halo);
  // Without its effect (not made) the raw mask would cover the view: no quad.
  // On the primary target the quad also covers the margins on both sides.
  if (halo) {
    const float m = Render.getState(74) == RENDER_TARGET_WINDOW ? Render.primaryMargin : 0;
    Render.Quad(-m, 0, (float)RENDERX + 2 * m, (float)RENDERY, 0, 0, 1, 1, 1, 1, 1, 1);
  }
  Render.Flush();
  Render.SetOverClassQuadEffect(nullptr);
  if (flushTwice) Render.Flush();
  AlphaTestOff();
  State(6, 0);
  State(1, 1);
}

void do_aff_sel_wo(int n, float, float, float, float) {
  CObject3D* o = Guarded(n, false, true);
  if (!o) return;
  Facing(o);
  IntoSecondary8();
  Render.ClearVideoAndZBuffer(0, 0, 0, 0);
  Render.LoadViewMatrix(MVIEW);
  LoadPlacement(o);
  State(1, 1);
  UseEffect(eff_sel_ts);
  AlphaTestOn();
  State(11, 4);
  Draw(Buffer(n, false), eff_sel_ts);
  State(11, 0);
  AlphaTestOff();
  Render.SetEffect(nullptr);
  State(4, 5);
  SelectionHaloComposite(Halo(n), false);
  Facing(o);
}

void do_aff_sel_wo_select(int n, float, float, float, float) {
  CObject3D* o = Guarded(n, false, true);
  if (!o) return;
  Facing(o);
  SilhouetteOnly(o, Buffer(n, false), eff_sel_ts);
}

void do_aff_sel_wo2(int n, float, float, float, float) {
  CObject3D* o = Guarded(n, false, false);
  if (!o) return;
  LoadPlacement(o);
  Facing(o);
  State(1, 1);
  State(1, 17);
  State(6, 104);
  CVertexBuffer* fx = SecondOnly(n) ? eff_sel2 : eff_sel;
  UseEffect(fx);
  AlphaTestOn();
  State(11, 4);
  Draw(Buffer(n, false), fx);
  AlphaTestOff();
  State(11, 0);
  Render.SetEffect(nullptr);
  State(6, 0);
  State(1, 1);
  Facing(o);
}

void do_aff_sel_woadded(int n, float, float, float, float) {
  CObject3D* o = Guarded(n, true, true);
  if (!o) return;
  IntoSecondary8();
  Render.ClearVideoAndZBuffer(0, 0, 0, 0);
  Render.LoadViewMatrix(MVIEW);
  LoadPlacement(o);
  State(1, 1);
  State(4, 5);
  CVertexBuffer* fx = SilhouetteEffect(o);
  UseEffect(fx);
  State(11, 4);
  // The impostor's silhouette under the object's placement, then the object's own.
  const int k = ImpostorOf(o);
  if (k >= 0) {
    AlphaTestOn();
    Draw(Scene.AddedVB[k], fx);
    AlphaTestOff();
  }
  AlphaTestOn();
  Draw(Buffer(n, true), fx);
  State(11, 0);
  AlphaTestOff();
  Render.SetEffect(nullptr);
  State(4, 5);
  SelectionHaloComposite(Halo(n), true);
  State(4, 5);
}

void do_aff_sel_woadded_select(int n, float, float, float, float) {
  CObject3D* o = Guarded(n, true, true);
  if (!o) return;
  State(4, 5);
  SilhouetteOnly(o, Buffer(n, true), SilhouetteEffect(o));
}

void do_aff_sel_woadded2(int n, float, float, float, float) {
  if (SELECTSHAPE > 0) return;
  CObject3D* o = Object(n, true);
  if (!o || !GroupPasses(o, true)) return;
  State(4, 5);  // set even when a later guard ends the tint
  if (!Highlighted(n, true, false)) return;
  LoadPlacement(o);
  State(1, 1);
  State(1, 17);
  State(4, 5);
  State(6, 104);
  AlphaTestOn();
  CVertexBuffer* fx;
  if (MultiTextured(o)) {
    if (WorldObjectSelected[n]) {
      fx = eff_sel2N;
    } else {
      fx = eff_selN;
      const float g = SecondOnly(n) ? 0.5f : 0.75f;
      if (fx) fx->setVector("Color", CVector{g, g, g});
    }
  } else {
    fx = SecondOnly(n) ? eff_sel2 : eff_sel;
  }
  UseEffect(fx);
  State(11, 4);
  Draw(Buffer(n, true), fx);
  AlphaTestOff();
  State(11, 0);
  Render.SetEffect(nullptr);
  State(1, 1);
  State(6, 0);
  State(4, 5);
}

void ANIM_SELECTION() {
  const CVector white{1, 1, 1};
  if (eff_sel_ts) eff_sel_ts->setVector("Color", white);
  if (eff_sel_tsN) eff_sel_tsN->setVector("Color", white);
  Ts += LEVELEDIT_TIME_DT * 0.05f;
  CVector tint;
  switch (params_icons_family) {
    case 0: tint = CVector{1, 0.4f, 0}; break;
    case 1: tint = CVector{0.3f, 0.8f, 0}; break;
    case 2: tint = CVector{0.8f, 0.4f, 0.8f}; break;
    default: tint = CVector{0.5f, 0.5f, 0.5f}; break;
  }
  if (eff_dof) eff_dof->setVector("TEINTE", tint);
  if (eff_dof2) eff_dof2->setVector("TEINTE", tint);
}
