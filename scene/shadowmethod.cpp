// Shadow-method changes: the effects rebuilt for the new method and shared with the
// registered secondary scenes, the stencil method's edge buffers built and freed,
// and the bone drawing buffer of world objects on a bone tree.
#include <algorithm>
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

const unsigned kEdgesTree = 0x900D;
const unsigned kEdgesMorph = 0x128000D;
const unsigned kEdgesAdded = 0x300D;
const unsigned kBonesDrawing = 0x21808D;

int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS; }
int AddedCount(const QEL* q) { return q->nbAdded < 0 ? 0 : q->nbAdded < SCENE_OBJECTS ? q->nbAdded : SCENE_OBJECTS; }

QEL* SceneOf(const CElement<SecondaryScene*>* e) { return e && e->data ? e->data->scene : nullptr; }

void Drop(CVertexBuffer*& vb) {
  DELETEVERTEXBUFFER(vb);
  vb = nullptr;
}

// An edge buffer of the object in the given format, with the program of the given
// effect (none for null); null when the object gives no edges.
CVertexBuffer* EdgeBuffer(CObject3D* o, unsigned format, CVertexBuffer* program, bool inverted) {
  if (!o || o->nVertices <= 0 || o->nFaces <= 0 || !o->Vertices || !o->Faces) return nullptr;
  CVertexBuffer* vb = new CVertexBuffer;
  if (inverted) o->InverseOrientation();
  vb->CreateDegeneratedEdgesDynamicMerged(o, format);
  if (inverted) o->InverseOrientation();
  if (!vb->initialised || vb->vertex_count <= 0) {
    DELETEVERTEXBUFFER(vb);
    return nullptr;
  }
  if (program) vb->CloneVertexProgram(program);
  return vb;
}

// The added object whose geometry added object n takes, -1 for its own. A source
// outside the table, or n itself, means its own.
int KeySource(const QEL* q, int n) {
  const CObject3D* o = q->Added[n];
  if (!o) return -1;
  const int s = o->Impostor;
  return s >= 0 && s < AddedCount(q) && s != n && q->Added[s] ? s : -1;
}

// The added object that owns copy n's buffers: the end of its chain of sources,
// -1 for a chain that loops.
int BufferOwner(const QEL* q, int n) {
  int s = KeySource(q, n);
  for (int steps = 0; s >= 0 && steps < SCENE_OBJECTS; ++steps) {
    const int next = KeySource(q, s);
    if (next < 0) return s;
    s = next;
  }
  return -1;
}

// Positions that a secondary scene keeps as its own.
bool KeptBySecondary(int k) {
  return k == FX_FLAT || k == FX_FLAT_MORPH || k == FX_BUMP_ENVMAP_AMB || k == FX_BUMP_ENVMAP_MORPH_AMB;
}

// Positions that the full edge build does not share besides those: the spot-light
// families, the combined shadow-map effects, the day-mix selectors and the depth of
// field.
bool KeptByFullBuild(int k) {
  if (k >= FX_MORPH_EMPTY_SPOT && k <= FX_RESERVED_165) return true;
  switch (k) {
    case FX_SHADOWMAPPINGS:
    case FX_SHADOWMAPPINGS_MORPH:
    case FX_SHADOWMAPPINGS_TREE:
    case FX_SEL_BUMPWO_D_MIX:
    case FX_SEL_BUMPWO_D_MIX_MORPH:
    case FX_SHADER_DOF:
      return true;
    default:
      return KeptBySecondary(k);
  }
}

void CopyMethods(const QEL* from, QEL* to) {
  to->shadowsMethod = from->shadowsMethod;
  to->interiorShadowsMethod = from->interiorShadowsMethod;
  to->dynamicShadowsMethod = from->dynamicShadowsMethod;
}

void MarkBuilt(QEL* q, int m) {
  if (m >= 0 && m < 4) q->effectsBuiltFor[m] = 1;
}

// The effects of method m built with `which` set to it too, the frame's method kept.
void BuildFor(QEL* q, int m, int& which) {
  if (m == q->shadowsMethod) return;
  const int old = q->shadowsMethod;
  q->shadowsMethod = m;
  which = m;
  q->shaders_init();
  MarkBuilt(q, m);
  q->shadowsMethod = old;
}

void ShareWithSecondaries(QEL* q) {
  if (q->LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    QEL* other = SceneOf(e);
    if (!other || other == q) continue;
    if (q->SuperRendu == 1) CopyMethods(q, other);
    q->UpdateShadersOf(other);
  }
}

}  // namespace

void QEL::UpdateVertexBufferInChangeOfShadowsMethod(int m) {
  const int old = shadowsMethod;
  if (m != old) {
    shadowsMethod = interiorShadowsMethod = dynamicShadowsMethod = m;
    shaders_init();
    MarkBuilt(this, m);
    if (SuperRendu == 1) {
      if (old == 0) FreeEdgesVertexBuffers(this);
      if (m == 0) InitEdgesVertexBuffers(this);
      if (!LoadedAsSecondary) {
        for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
          QEL* other = SceneOf(e);
          if (!other || other == this) continue;
          CopyMethods(this, other);
          if (old == 0) FreeEdgesVertexBuffers(other);
          if (m == 0) other->InitEdgesVertexBuffers(this);
        }
      }
    }
  }
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    QEL* other = SceneOf(e);
    if (other && other != this) UpdateShadersOf(other);
  }
}

void QEL::UpdateVertexBufferInChangeOfShadowsMethodDynamic(int m) {
  BuildFor(this, m, dynamicShadowsMethod);
  ShareWithSecondaries(this);
}

void QEL::UpdateVertexBufferInChangeOfShadowsMethodInterior(int m) {
  BuildFor(this, m, interiorShadowsMethod);
  ShareWithSecondaries(this);
}

void QEL::UpdateShadersOf(QEL* other) {
  if (!other || other == this) return;
  for (int k = 0; k < SCENE_EFFECTS; ++k)
    if (!KeptBySecondary(k)) other->SceneEffects[k] = SceneEffects[k];
}

void QEL::InitEdgesVertexBuffers(QEL* governing) {
  if (!governing || governing->SuperRendu != 1) return;
  CVertexBuffer* morph = governing->SceneEffects[FX_SHADOW_MORPH];
  CVertexBuffer* tree = governing->SceneEffects[FX_SHADOWOBJTREE];
  for (int i = 0; i < WorldCount(this); ++i) {
    CObject3D* o = World[i];
    if (!o) continue;
    if (o->nKeys > 0 && !WorldEdgesVB[i]) WorldEdgesVB[i] = EdgeBuffer(o, kEdgesMorph, morph, true);
    if (WorldTrees[i] && !WorldEdgesVB[i]) WorldEdgesVB[i] = EdgeBuffer(o, kEdgesTree, tree, false);
  }
  if (TAG_VERTEXBUFFER_SHADOWS_MERGED != 1) return;
  const C3DAPIBASE* r = governing->Renderer ? governing->Renderer : Renderer;
  const bool stencil = r && r->stencilOn;
  // Buffers that objects give up (a shadow tag, a copy's own from before) are
  // released once nothing holds them any more.
  std::vector<CVertexBuffer*> dropped;
  const int na = AddedCount(this);
  for (int i = 0; i < na; ++i) {
    CObject3D* o = Added[i];
    if (!o || KeySource(this, i) >= 0) continue;
    if (o->Status2 & 8) {
      if (AddedEdgesVB[i]) dropped.push_back(AddedEdgesVB[i]);
      AddedEdgesVB[i] = nullptr;
      o->ExtP2 = nullptr;
      continue;
    }
    if (!stencil || AddedEdgesVB[i]) continue;
    AddedEdgesVB[i] = o->nKeys > 0 ? EdgeBuffer(o, kEdgesMorph, morph, true) : EdgeBuffer(o, kEdgesAdded, nullptr, true);
    if (AddedEdgesVB[i]) o->ExtP2 = o;
  }
  for (int i = 0; i < na; ++i) {
    if (!Added[i] || KeySource(this, i) < 0) continue;
    const int s = BufferOwner(this, i);
    CVertexBuffer* shared = s >= 0 ? AddedEdgesVB[s] : nullptr;
    if (AddedEdgesVB[i] && AddedEdgesVB[i] != shared) dropped.push_back(AddedEdgesVB[i]);
    AddedEdgesVB[i] = shared;
  }
  if (dropped.empty()) return;
  std::vector<CVertexBuffer*> held;
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    if (AddedVB[i]) held.push_back(AddedVB[i]);
    if (AddedEdgesVB[i]) held.push_back(AddedEdgesVB[i]);
  }
  std::sort(held.begin(), held.end());
  std::sort(dropped.begin(), dropped.end());
  dropped.erase(std::unique(dropped.begin(), dropped.end()), dropped.end());
  for (CVertexBuffer* vb : dropped)
    if (!std::binary_search(held.begin(), held.end(), vb)) DELETEVERTEXBUFFER(vb);
}

void QEL::FreeEdgesVertexBuffers(QEL* scene) {
  if (!scene || scene->SuperRendu != 1) return;
  for (int i = 0; i < WorldCount(scene); ++i) {
    CObject3D* o = scene->World[i];
    if (!o || (o->nKeys <= 0 && !scene->WorldTrees[i])) continue;
    if (scene->WorldEdgesVB[i] == scene->WorldVB[i])
      scene->WorldEdgesVB[i] = nullptr;
    else
      Drop(scene->WorldEdgesVB[i]);
  }
  // Copies only forget their source's buffer; every other buffer is released once,
  // a drawing buffer held as an edge buffer only forgotten.
  const int na = AddedCount(scene);
  std::vector<CVertexBuffer*> drawing, released;
  for (int i = 0; i < na; ++i)
    if (scene->AddedVB[i]) drawing.push_back(scene->AddedVB[i]);
  std::sort(drawing.begin(), drawing.end());
  for (int i = 0; i < na; ++i) {
    CObject3D* o = scene->Added[i];
    if (!o) continue;
    CVertexBuffer*& vb = scene->AddedEdgesVB[i];
    if (KeySource(scene, i) < 0) {
      if (vb && !std::binary_search(drawing.begin(), drawing.end(), vb)) released.push_back(vb);
      o->ExtP2 = nullptr;
    }
    vb = nullptr;
  }
  std::sort(released.begin(), released.end());
  released.erase(std::unique(released.begin(), released.end()), released.end());
  for (CVertexBuffer* vb : released) DELETEVERTEXBUFFER(vb);
}

void QEL::CreateFullEdgesBuffers() {
  if (SuperRendu == 1) {
    InitEdgesVertexBuffers(this);
    if (!LoadedAsSecondary)
      for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
        QEL* other = SceneOf(e);
        if (other && other != this) other->InitEdgesVertexBuffers(this);
      }
  }
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    QEL* other = SceneOf(e);
    if (!other || other == this) continue;
    for (int k = 0; k < SCENE_EFFECTS; ++k)
      if (!KeptByFullBuild(k)) other->SceneEffects[k] = SceneEffects[k];
  }
}

void QEL::DeleteFullEdgesBuffers() {
  if (SuperRendu != 1) return;
  FreeEdgesVertexBuffers(this);
  if (LoadedAsSecondary) return;
  for (CElement<SecondaryScene*>* e = SecondaryScenes.First; e; e = e->next) {
    QEL* other = SceneOf(e);
    if (other && other != this) FreeEdgesVertexBuffers(other);
  }
}

void QEL::CalculateBonesDrawingVertexBuffer(int n, CObject3D* posed) {
  if (n < 0 || n >= SCENE_OBJECTS || !World[n] || !posed || !Renderer) return;
  if (!posed->Faces || !posed->Vertices || posed->nFaces <= 0 || posed->nVertices <= 0) return;
  // Smoothing groups follow the faces' textures.
  if (World[n]->Smooth) {
    for (int f = 0; f < posed->nFaces; ++f) posed->Faces[f].tag = posed->Faces[f].nT;
    posed->CalculateNormalsSmoothingGroups2();
    for (int f = 0; f < posed->nFaces; ++f) posed->Faces[f].tag = 0;
  }
  for (int f = 0; f < posed->nFaces; ++f) {
    posed->Faces[f].nT = static_cast<short>(posed->BonesTexture);
    posed->Faces[f].tag = 0;
  }
  CVertexBuffer* vb = Renderer->CreateMultiGroupFrom(posed, kBonesDrawing);
  if (WorldVB[n]) {
    if (WorldEdgesVB[n] == WorldVB[n]) WorldEdgesVB[n] = nullptr;
    Drop(WorldVB[n]);
  }
  WorldVB[n] = vb;
  if (vb) {
    if (CVertexBuffer* bump2 = currentBump2Effect()) vb->CloneVertexProgram(bump2);
    vb->resetAssignation();
    vb->setTextureAssociation("Tex", 1);
    vb->setTextureAssociation("Bump", 5);
    vb->setTextureAssociation("Env", 2);
  }
  if (shadowsMethod == 0 && !WorldEdgesVB[n])
    WorldEdgesVB[n] = EdgeBuffer(posed, kEdgesTree, SceneEffects[FX_SHADOWOBJTREE], false);
}

void QEL::CalculateBonesDrawingVertexBuffer(int n) {
  if (n < 0 || n >= SCENE_OBJECTS || n >= nbWorld || !World[n] || !WorldTrees[n]) return;
  DOFrame(n);
  CObject3D* posed = World[n]->Duplicate2();
  if (!posed) return;
  // The copy leaves out the bones drawing's own values.
  posed->BonesTexture = World[n]->BonesTexture;
  posed->Smooth = World[n]->Smooth;
  CalculateBonesDrawingVertexBuffer(n, posed);
  DeleteObject(posed);
}
