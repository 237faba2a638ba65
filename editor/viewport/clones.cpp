// Clones that move while the scene plays: world objects skinned on the graphics side by their
// bone tree, and morph-key world and added objects blended between two keys on the
// processor.
#include "editor/viewport/clones.h"

#include "editor/state/hooks_viewport.h"
#include "editor/viewport/skinning.h"
#include "foundation/debuglog.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

namespace {

// Matrices the skinning effect's palette holds.
constexpr int kPaletteSize = 256;
// Vertex format of the skinned buffers: positions, normals, four weights and bones, one uv.
constexpr unsigned kSkinnedFormat = 0x20808D;

// The tree last refused (and logged) per world object, so that a tree too large
// for the palette is reported once.
const CTree* refusedTree[SCENE_OBJECTS] = {};

// Writes the blend of keys k1 and k2 at t into o's vertices; false (nothing
// written) when o has no such keys. The blend is exact at t = 0 and t = 1.
bool BlendKeys(CObject3D* o, int k1, int k2, float t) {
  if (!o || o->nKeys <= 0 || !o->Vertices) return false;
  const int keys = o->nKeys < MAX_KEYS ? o->nKeys : MAX_KEYS;
  if (k1 < 0 || k1 >= keys || k2 < 0 || k2 >= keys) return false;
  const CShortVertex* A = o->Keys[k1];
  const CShortVertex* B = o->Keys[k2];
  if (!A || !B) return false;
  const float s = 1.0f - t;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = A[i].Stok * s + B[i].Stok * t;
    v.Norm = A[i].Norm * s + B[i].Norm * t;
    v.Norm.Normalise();
  }
  return true;
}

// Grey by the calculated normal, then the blended shape copied into the buffer's own
// vertices (no more than both counts); drawn with the caller's world matrix.
void DrawBlended(CObject3D* o, CVertexBuffer* vb, int culling) {
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    float g = v.NormCalc.x + 0.3f * v.NormCalc.y + 0.5f * v.NormCalc.z;
    g = g < 0.3f ? 0.3f : g > 0.8f ? 0.8f : g;
    v.Diffuse.Init(g, g, g, 1);
  }
  if (!vb) return;
  const int n = vb->vertex_count < o->nVertices ? vb->vertex_count : o->nVertices;
  vb->LockVertices();
  for (int j = 0; j < n; ++j) {
    const CVertex& v = o->Vertices[j];
    vb->SetColor(j, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b);
    vb->SetVertex(j, v.Stok);
  }
  vb->UnlockVertices();
  Render.SetParams(4, culling);
  Render.SetParams(21, 264);
  Render.SetParams(21, 16);
  Render.SetParams(21, 257);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetParams(21, 265);
}

}  // namespace

void do_aff_objtree2(int clone, CVector) {
  if (clone < 0 || clone >= SCENE_CLONES) return;
  const Clone& rec = Scene.Clones[clone];
  CVertexBuffer* fx = ShaderTree();
  Render.SetParams(4, 4);
  if (Scene.SuperRendu) return;
  const int c = rec.Source;
  if (c < 0 || c >= Scene.nbWorld || c >= SCENE_OBJECTS || !Scene.World[c]) return;
  CObject3D* o = Scene.World[c];
  CTree* T = Scene.WorldTrees[c];
  if (!T || !T->Root || T->Applied != 1) return;

  int count = 0;
  T->GetNbEntries(T->Root, &count);
  if (count > kPaletteSize) {
    if (refusedTree[c] != T) {
      refusedTree[c] = T;
      Logg("view", "clone of a bone tree with more node ids than the skinning palette (256): not drawn");
    }
    return;
  }

  if (!Scene.WorldVB[c]) {
    Scene.CalcApproxCubes(T, Mobj, o, 1.0f);
    T->MatrixPalette();
    Scene.WorldVB[c] = Render.CreateMultiGroupFrom(o, kSkinnedFormat);
  }

  Mobj.Id();
  if (rec.PivotsMode) {
    Render.LoadWorldMatrixId();
    // A clone's own pose comes from scripts and scene files: no more than its own
    // array holds, nor more than the tree's matrices.
    int n = count;
    if (n > Scene.clonePivotsLength[clone]) n = Scene.clonePivotsLength[clone];
    if (n > T->MatrixCount) n = T->MatrixCount;
    if (rec.Pivots && T->Matrices)
      for (int i = 0; i < n; ++i) T->Matrices[i] = rec.Pivots[i];
  } else {
    Mobj.RotationDegre(T->Rotation);
    Mobj.Translation(T->Position);
    T->MatrixPalette();
  }

  CVertexBuffer* vb = Scene.WorldVB[c];
  if (!vb || !fx) return;
  AltDOFrameThroughHook(c);
  const int held = count < T->MatrixCount ? count : T->MatrixCount;
  for (int i = 0; i < held; ++i) fx->setMatrixArrayElement("PALETTE", i, T->Matrices[i]);
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setVector("Light", Scene.DayLightVector);
  fx->setVector("Color", CVector{1, 1, 1});
  Render.SetEffect(fx);
  Render.SetParams(21, 264);
  Render.SetParams(21, 16);
  Render.SetParams(21, 257);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
  Render.SetParams(21, 265);
}

void DrawKeyMorphObject(int n, CVector, int key1, int key2, float t) {
  if (n < 0 || n >= Scene.nbWorld || n >= SCENE_OBJECTS) return;
  CObject3D* o = Scene.World[n];
  if (!BlendKeys(o, key1, key2, t)) return;
  DrawBlended(o, Scene.WorldVB[n], o->Status == 0 ? 5 : 4);
}

void DrawKeyMorphObjectAdded(int n, CVector, int key1, int key2, float t) {
  if (n < 0 || n >= Scene.nbAdded || n >= SCENE_OBJECTS) return;
  CObject3D* o = Scene.Added[n];
  if (!BlendKeys(o, key1, key2, t)) return;
  DrawBlended(o, Scene.AddedVB[n], 5);
}
