// Bone-tree drawing: a world object skinned by the effect from its tree's palette
// (lit, for one light or as its stencil shadow volume), the pose of a tree for a
// clone, and the two CPU paths over the animated buffer (two-bone skinning and the
// rest pose).
#include <string.h>

#include "foundation/debuglog.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/bonetools.h"
#include "scene/effectslots.h"
#include "scene/addeddraw.h"
#include "scene/qel.h"

namespace {

const int kDayLight = -666;
const int kNoAmbientPass = 666;
// Palette elements the skinned effects declare.
const int kPaletteSize = 192;

CVertexBuffer* Choose(const CObject3D* o, AddedContext which, CVertexBuffer* scene) {
  CVertexBuffer* e = ObjectContext(o, which);
  return e ? e : scene;
}

int SlotOf(int light, int day) {
  if (light == kDayLight) return day;
  return light >= 0 && light < RENDER_LIGHTS ? light : -1;
}

int WorldCount(const QEL* q) { return q->nbWorld < SCENE_OBJECTS ? q->nbWorld : SCENE_OBJECTS; }

// Node matrix i of the tree; identity where the tree keeps none.
CMatrix NodeMatrix(const CTree* t, int i) {
  if (t->Matrices && i >= 0 && i < t->MatrixCount) return t->Matrices[i];
  CMatrix id;
  id.Id();
  return id;
}

// Unit length by the reciprocal square root with one refinement step; zero stays zero.
CVector Unit(const CVector& v) {
  const float s = v.x * v.x + v.y * v.y + v.z * v.z;
  if (!(s > 1.1754944e-38f)) return v;
  int i;
  memcpy(&i, &s, 4);
  i = 0x5f3759df - (i >> 1);
  float y;
  memcpy(&y, &i, 4);
  y = y * (1.5f - 0.5f * s * y * y);
  return v * y;
}

}  // namespace

int QEL::TreeNodeCount(CTree* tree) {
  if (!tree) return 0;
  if (tree->NbEntriesCache < 0) {
    int count = 0;
    tree->GetNbEntries(tree->Root, &count);
    tree->NbEntriesCache = count;
  }
  return tree->NbEntriesCache;
}

int QEL::WorldObjectTreeDrawing(int light, int n, int tag, CVector pos, int mode, int pose, QEL* lights) {
  C3DAPIBASE* api = Renderer;
  if (!api) return 0;
  QEL* L = lights ? lights : this;

  switch (cloneCulling) {
    case 3: api->SetParams(4, 0); break;
    case 2: api->SetParams(4, 1), api->SetParams(4, 5); break;
    case 1: api->SetParams(4, 1), api->SetParams(4, 4); break;
    default: api->SetParams(4, 1), api->SetParams(4, inverseCulling ? 5 : 4); break;
  }
  api->SetParams(1, 1);

  if (n < 0 || n >= WorldCount(this) || !World[n]) return 0;
  CObject3D* o = World[n];
  CTree* T = WorldTrees[n];
  if (!T || T->Applied != 1) return 0;
  const int N = TreeNodeCount(T);
  if (N > kPaletteSize) {
    // More bones than the effects' palette holds: not drawn skinned.
    if (treeRefused[n] != T) {
      treeRefused[n] = T;
      Log("WorldObjectTreeDrawing: a bone tree has more nodes than the skinned effects' palette (192)");
    }
    return 0;
  }

  CMatrix W;
  W.Id();
  if (pose == 2) {
    W = api->world;
  } else if (pose == 0 && T->FirstProp < 0 && T->Mapping < 0) {
    // A ragdoll's palette is mapped from its bodies in world space (or kept from them once deleted).
    T->MatrixPalette();
    W = api->world;
  }

  if (tag < 0 || tag >= WorldCount(L) || !L->World[tag]) tag = -1;
  const bool exterior = tag == -1 ? L->frameExterior != 0 : L->World[tag]->Status == 2;
  int L1 = -666, L2 = -1, L3 = -1;
  LightSort(nullptr, pos, tag, &L1, &L2, &L3, L);

  CVertexBuffer* const* fx = SceneEffects;
  CVertexBuffer* const slot = currentBump2Effect();
  const bool basic = slot && slot == fx[FX_BUMP2_BASIC];
  CVertexBuffer* E = slot;
  bool dayForm = false;
  if (basic) {
    dayForm = mode == 0 && L1 == kDayLight && L->lightPass != 0;
    E = Choose(o, dayForm && ObjectContext(o, CTX_DAYLIGHT) ? CTX_DAYLIGHT : CTX_LIGHT, slot);
  } else if (slot && (slot == fx[FX_BUMP2_SPOTM] || slot == fx[FX_BUMP2_SPOTM_SOFT])) {
    E = Choose(o, CTX_SHADOW_SPOT, slot);
  } else {
    E = Choose(o, CTX_SHADOW_SPOTLIGHT, slot);
  }
  if (mode == -1) {
    switch (singleLightKind) {
      case 2: E = Choose(o, basic ? CTX_LIGHT_SPOT_MAPPING : CTX_SHADOW_SPOT, slot); break;
      case 1: E = Choose(o, basic ? CTX_LIGHT : CTX_SHADOW_SPOTLIGHT, slot); break;
      case 0: E = Choose(o, basic ? CTX_LIGHT : CTX_SHADOW_FOURTY, slot); break;
      default: E = slot; break;
    }
  }
  auto lightParameters = [&](CVertexBuffer* e) {
    e->setVector("Camera", Camera);
    e->setFloat("Factor", static_cast<float>(o->Factor) / 255.0f);
    if (dayForm) {
      e->setVector("LightDir", L->DayLightVector);
      e->setRGB("Ambient", L->Ambient);
    }
  };

  if (honourShadowToggles && worldShadowToggle[n] == 1) return 0;

  CVertexBuffer* vb = WorldVB[n];
  // Every draw starts with the palette, the matrices and the vectors.
  auto prepare = [&](CVertexBuffer* e) {
    for (int i = 0; i < N; ++i) e->setMatrixArrayElement("PALETTE", i, NodeMatrix(T, i) * W);
    e->setMatrixViewProj("VIEWPROJ");
    e->setMatrix("WORLD", api->world);
    MorphTreeVectors(e, o);
  };
  auto draw = [&](CVertexBuffer* e) {
    api->SetEffect(e);
    api->SetVertexBuffer(vb);
    api->DrawVertexBuffer();
  };
  int day = -1;
  auto lit = [&](int s) {
    if (!E || !vb || s < 0) return;
    prepare(E);
    lightParameters(E);
    E->setMatrix("REFLEC", api->reflection);
    MorphTreeLightParameters(E, s);
    draw(E);
  };
  auto firstLight = [&]() {
    if (light == kDayLight) {
      if (day < 0) day = MorphTreeDayLight(pos, L);
      return day;
    }
    return SlotOf(L1, -1);
  };

  if (mode == 0) {
    const int pass = L->lightPass;
    if ((pass == 0 || pass == -1) && o->PassValues[0] != kNoAmbientPass && vb) {
      CVertexBuffer* ambient = Choose(o, CTX_AMBIENT, fx[FX_BUMP2_AMB]);
      if (ambient) {
        prepare(ambient);
        ambient->setRGB("Ambient", exterior ? L->Ambient : L->AmbientSecond);
        ambient->setMatrix("REFLEC", api->reflection);
        draw(ambient);
      }
    }
    if (pass == -1) {
      lit(firstLight());
      lit(SlotOf(L2, -1));
      lit(SlotOf(L3, -1));
    } else if (pass == 1) {
      lit(firstLight());
    } else if (pass == 2) {
      lit(SlotOf(L2, -1));
    } else if (pass == 3) {
      lit(SlotOf(L3, -1));
    }
  } else if (mode == -1) {
    lit(light == kDayLight ? firstLight() : SlotOf(light, -1));
  } else if (mode == 1) {
    const int s = light == kDayLight ? firstLight() : SlotOf(light, -1);
    CVertexBuffer* edges = WorldEdgesVB[n];
    if (s >= 0 && edges) {
      edges->light_index = s;
      const float* p = api->lights[s].pos;
      DrawObjTreeShadowVolume(n, pos, CVector{p[0], p[1], p[2]}, o->Radius + shadowVolumeLength);
    }
  }
  api->SetEffect(nullptr);
  return 1;
}

void QEL::PrecalcBonesTrees(int n) {
  if (n < 0 || n >= WorldCount(this)) return;
  CObject3D* o = World[n];
  CTree* T = WorldTrees[n];
  if (!o || !T || !o->Vertices) return;
  const int N = TreeNodeCount(T);
  const int usable = T->Matrices ? (N < T->MatrixCount ? N : T->MatrixCount) : 0;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    unsigned short bones[4];
    GetBoneIndices(v, bones);
    const int b1 = bones[0], b2 = bones[1];
    if (b1 >= usable || b2 >= usable) {
      // A bone outside the tree: the vertex stays where it is.
      v.Calc = v.Stok;
      v.NormCalc = v.Norm;
      continue;
    }
    const CMatrix& M1 = T->Matrices[b1];
    const CMatrix& M2 = T->Matrices[b2];
    const float w = v.Diffuse.r;
    const CVector p1 = v.Stok * M1, p2 = v.Stok * M2;
    v.Calc = (p1 - p2) * w + p2;
    const CVector n1 = v.Norm * M1.Transform(), n2 = v.Norm * M2.Transform();
    v.NormCalc = Unit((n1 - n2) * w + n2);
  }
  CVertexBuffer* vb = WorldVB[n];
  if (!vb) return;
  vb->LockVertices();
  for (int i = 0; i < o->nVertices; ++i) {
    vb->SetVertex(i, o->Vertices[i].Calc);
    vb->SetNormal(i, o->Vertices[i].NormCalc);
  }
  worldCPUSkinned[n] = 1;
  vb->UnlockVertices();
}

void QEL::ResetTreesVertexBuffer() {
  for (int n = 0; n < WorldCount(this); ++n) {
    CObject3D* o = World[n];
    CVertexBuffer* vb = WorldVB[n];
    if (!o || !WorldTrees[n] || !vb || !o->Vertices) continue;
    vb->LockVertices();
    for (int i = 0; i < o->nVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      vb->SetVertex(i, v.Stok);
      vb->SetNormal(i, v.Norm);
      CopyVertexSkin(vb, i, v);
    }
    worldCPUSkinned[n] = 0;
    vb->UnlockVertices();
  }
}

void QEL::CloneAnimWoInterpolateTree(int c, int n) {
  if (c < 0 || c >= SCENE_CLONES || n < 0 || n >= WorldCount(this)) return;
  CTree* T = WorldTrees[n];
  if (!T) return;
  const Clone& k = Clones[c];
  if (k.TwoAnimations)
    T->InterpolateKeysTwoAnim(k.Key1, k.Key2, k.FirstInterpolation, k.SecondKey1, k.SecondKey2, k.SecondInterpolation,
                              k.Interpolation);
  else
    T->InterpolateKeys(k.Key1, k.Key2, k.Interpolation);
}
