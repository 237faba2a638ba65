// Weight smoothing: the linked-vertex table, the mesh-neighbourhood smoothing on
// a welded copy, and the joint falloffs around bone pivots.
#include "modelling/bones/smoothweights.h"

#include <stdlib.h>  // Required for: malloc(), free()

#include <unordered_map>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/tempnodes.h"
#include "modelling/weld/weld.h"

int* arraylinkedvertices = nullptr;
int* arraylinkedvertices_nb = nullptr;
int* arraylinkedvertices_first = nullptr;
int arraylinkedvertices_count = 0;

namespace {

int SmoothChildCount(const CNode* n) {
  if (!n || n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

// Calls emit(vertex, linked) for every entry of the table in the order they
// are added: per face, its own corners, then the far corners across its edges.
template <typename Emit>
void SmoothLinkedWalk(const CObject3D* o, Emit emit) {
  const CFace* F = o->Faces;
  const int nf = o->nFaces;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = F[i];
    const int a = f.v0, b = f.v1, c = f.v2;
    emit(a, b), emit(b, c), emit(c, a);
    emit(a, c), emit(b, a), emit(c, b);
    const int edge[3][3] = {{a, b, f.f01}, {b, c, f.f12}, {c, a, f.f20}};
    for (const auto& e : edge) {
      const int p = e[0], q = e[1], n = e[2];
      if (n < 0 || n >= nf) continue;
      const CFace& g = F[n];
      if (g.v1 == p && g.v0 == q) emit(p, g.v2), emit(q, g.v2);
      if (g.v2 == p && g.v1 == q) emit(p, g.v0), emit(q, g.v0);
      if (g.v0 == p && g.v2 == q) emit(p, g.v1), emit(q, g.v1);
    }
  }
}

// Faces and vertices lose their selection and work tags.
void SmoothClearTags(CObject3D* o) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 0, o->Faces[i].tag = 0;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = 0, o->Vertices[i].tag = 0;
}

// Steps shared by both mesh smoothings on the welded copy W: the binding is
// reset to the main bone, seeded across region borders and spread through the
// linked vertices. Null masks mean every vertex and face.
void SmoothAcrossBorders(CObject3D* W, const std::vector<char>* vmask, const std::vector<char>* fmask) {
  CVertex* V = W->Vertices;
  for (int i = 0; i < W->nVertices; ++i) {
    if (vmask && !(*vmask)[i]) continue;
    if (!vmask) V[i].tag = 1;
    SetBoneIndex(V[i], 1, BoneIndex(V[i], 0));
    SetBoneWeight(V[i], 0, 1.0f);
    SetBoneWeight(V[i], 1, 0.0f);
  }
  for (int i = 0; i < W->nFaces; ++i) {
    if (fmask && !(*fmask)[i]) continue;
    const CFace& f = W->Faces[i];
    CVertex &a = V[f.v0], &b = V[f.v1], &c = V[f.v2];
    const unsigned short ia = BoneIndex(a, 0), ib = BoneIndex(b, 0), ic = BoneIndex(c, 0);
    auto border = [](CVertex& p, CVertex& q, unsigned short ip, unsigned short iq) {
      SetBoneWeight(p, 0, 0.5f), SetBoneWeight(p, 1, 0.5f);
      SetBoneWeight(q, 0, 0.5f), SetBoneWeight(q, 1, 0.5f);
      SetBoneIndex(p, 1, iq);
      SetBoneIndex(q, 1, ip);
    };
    if (ia != ib) border(a, b, ia, ib);
    if (ia != ic) border(a, c, ia, ic);
    if (ic != ib) border(c, b, ic, ib);
  }
  InitLinkedVertices(W);
  V = W->Vertices;
  for (int pass = 0; pass < 4; ++pass)
    for (int v = 0; v < W->nVertices && v < arraylinkedvertices_count; ++v) {
      if (vmask && !(*vmask)[v]) continue;
      const int n = arraylinkedvertices_nb[v];
      const int* entry = arraylinkedvertices + arraylinkedvertices_first[v];
      for (int k = 0; k < n; ++k) {
        const CVertex& u = V[entry[k]];
        if (BoneIndex(u, 0) == BoneIndex(V[v], 0)) continue;
        SetBoneIndex(V[v], 1, BoneIndex(u, 0));
        SetBoneWeight(V[v], 1, (BoneWeight(V[v], 0) + BoneWeight(u, 1)) * 0.5f);
      }
    }
  FreeLinkedVertices();
  W->SetMappingVerticesFromFaces();
}

// obj takes W's arrays and key frames; W goes.
void SmoothTakeArrays(CObject3D* obj, CObject3D* W) {
  ReplaceArrays(obj, W->Vertices, W->nVertices, W->Faces, W->nFaces);
  W->Vertices = nullptr;
  W->Faces = nullptr;
  W->nVertices = W->nFaces = 0;
  DropKeys(obj);
  const int nk = KeyCount(W);
  for (int k = 0; k < nk; ++k) {
    obj->Keys[k] = W->Keys[k];
    W->Keys[k] = nullptr;
  }
  obj->nKeys = nk;
  W->nKeys = 0;
  DeleteObject(W);
  obj->SetFaces();
  obj->Modified = 1;
}

// The vertex tags of the bone-based tools; the face selection ends.
void SmoothBoneTags(CObject3D* obj, int mode) {
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0, obj->Faces[i].tag = 0;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (mode == 1)
      v.tag = 1, v.tag2 = 0;
    else
      v.tag = v.tag2;
  }
}

bool SmoothUsable(const CObject3D* obj) {
  return obj && obj->nVertices >= 0 && obj->nFaces >= 0 && (obj->nVertices == 0 || obj->Vertices) &&
         (obj->nFaces == 0 || obj->Faces);
}

// The falloff rule: a vertex at distance d from the joint of a bone of length L.
void SmoothFalloff(CVertex& v, float d, float L, unsigned short bone, unsigned short other) {
  if (!(d < L / 2)) return;
  const float t = 1.0f - 2.0f * d / L;
  const float f = 0.75f * t * t * t;
  if (BoneIndex(v, 0) == bone) {
    SetBoneIndex(v, 1, other);
    SetBoneWeight(v, 0, 1.0f - f);
    SetBoneWeight(v, 1, f);
  }
  if (BoneIndex(v, 0) == other) {
    SetBoneIndex(v, 1, bone);
    SetBoneWeight(v, 0, 1.0f - f);
    SetBoneWeight(v, 1, f);
  }
}

}  // namespace

int InitLinkedVertices(CObject3D* obj) {
  FreeLinkedVertices();
  if (!obj || !AllFaceCornersValid(*obj)) return 0;
  obj->SetF012Near();
  const int nv = obj->nVertices;
  // Counted first, then filled: a vertex keeps every entry its faces give it.
  arraylinkedvertices_nb = static_cast<int*>(calloc((size_t)nv + 1, sizeof(int)));
  arraylinkedvertices_first = static_cast<int*>(calloc((size_t)nv + 1, sizeof(int)));
  if (!arraylinkedvertices_nb || !arraylinkedvertices_first) {
    FreeLinkedVertices();
    return 0;
  }
  long long total = 0;
  SmoothLinkedWalk(obj, [](int v, int) { ++arraylinkedvertices_nb[v]; });
  for (int v = 0; v < nv; ++v) {
    arraylinkedvertices_first[v] = (int)total;
    total += arraylinkedvertices_nb[v];
  }
  if (total > 0x7fffffff) {
    FreeLinkedVertices();
    return 0;
  }
  arraylinkedvertices = static_cast<int*>(malloc(((size_t)total + 1) * sizeof(int)));
  if (!arraylinkedvertices) {
    FreeLinkedVertices();
    return 0;
  }
  for (int v = 0; v < nv; ++v) arraylinkedvertices_nb[v] = 0;
  SmoothLinkedWalk(obj, [](int v, int u) {
    arraylinkedvertices[arraylinkedvertices_first[v] + arraylinkedvertices_nb[v]++] = u;
  });
  arraylinkedvertices_count = nv;
  return 1;
}

int GetListLinkedVertices(CObject3D*, int v, int* out, int* count, int room) {
  int n = 0;
  if (v >= 0 && v < arraylinkedvertices_count && out && room > 0) {
    n = arraylinkedvertices_nb[v] < room ? arraylinkedvertices_nb[v] : room;
    const int* entry = arraylinkedvertices + arraylinkedvertices_first[v];
    for (int k = 0; k < n; ++k) out[k] = entry[k];
  }
  if (count) *count = n;
  return n;
}

int LinkedVerticesCount(int v) {
  return v >= 0 && v < arraylinkedvertices_count ? arraylinkedvertices_nb[v] : 0;
}

void FreeLinkedVertices() {
  free(arraylinkedvertices);
  free(arraylinkedvertices_nb);
  free(arraylinkedvertices_first);
  arraylinkedvertices = arraylinkedvertices_nb = arraylinkedvertices_first = nullptr;
  arraylinkedvertices_count = 0;
}

int SmoothWeights(CObject3D* obj) {
  if (!obj || !AllFaceCornersValid(*obj)) return 0;
  SmoothClearTags(obj);
  obj->SetMappingFacesFromVertices();
  CObject3D* W = ConvertLinear(obj, SMALLF, 100.0f);
  if (!W) return 0;
  SmoothAcrossBorders(W, nullptr, nullptr);
  SmoothTakeArrays(obj, W);
  return 1;
}

int SmoothWeightsFromSelected(CObject3D* obj, int faceSelectionMode, int vertexSelectionMode) {
  if (!obj || !AllFaceCornersValid(*obj)) return 0;
  if (!faceSelectionMode && !vertexSelectionMode) return 0;
  obj->SetMappingFacesFromVertices();
  CObject3D* W = ConvertLinear(obj, SMALLF, 100.0f);
  if (!W) return 0;
  CVertex* V = W->Vertices;
  std::vector<char> vmask((size_t)W->nVertices), fmask((size_t)W->nFaces);
  if (faceSelectionMode == 1) {
    for (int i = 0; i < W->nVertices; ++i) V[i].tag = 0;
    for (int i = 0; i < W->nFaces; ++i) {
      CFace& f = W->Faces[i];
      f.tag = f.tag2;
      if (f.tag) V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 1;
    }
  } else {
    for (int i = 0; i < W->nVertices; ++i) V[i].tag = V[i].tag2;
    for (int i = 0; i < W->nFaces; ++i) {
      CFace& f = W->Faces[i];
      f.tag = V[f.v0].tag || V[f.v1].tag || V[f.v2].tag ? 1 : 0;
    }
  }
  // The marks are kept aside: the neighbour search rewrites the face tags.
  for (int i = 0; i < W->nVertices; ++i) vmask[i] = V[i].tag != 0;
  for (int i = 0; i < W->nFaces; ++i) fmask[i] = W->Faces[i].tag != 0;
  SmoothAcrossBorders(W, &vmask, &fmask);
  SmoothTakeArrays(obj, W);
  return 1;
}

float simpleadapt(float c) {
  const float t = 1.0f - c;
  return 1.0f - 0.75f * t * t * t;
}

void CalcWeights(CObject3D* obj, CNode* bone, CNode* other) {
  if (!SmoothUsable(obj) || !bone || !other || SmoothChildCount(bone) < 1 || !bone->Childs[0]) return;
  const float L = (bone->Pivot - bone->Childs[0]->Pivot).Norme();
  const unsigned short b = (unsigned short)bone->Id, o = (unsigned short)other->Id;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag == 0) continue;
    SmoothFalloff(v, (v.Stok - bone->Pivot).Norme(), L, b, o);
  }
}

void CalcWeightsMore(CObject3D* obj, CNode* bone, CNode* parent, CNode* child) {
  if (!SmoothUsable(obj) || !bone || (!parent && !child)) return;
  // A missing bone's sphere has radius -1: its term is always 0.
  float Lc = -1.0f, Lp = -1.0f;
  CVector Mc{0, 0, 0}, Mp{0, 0, 0};
  if (child) Lc = (bone->Pivot - child->Pivot).Norme() / 2, Mc = (bone->Pivot - child->Pivot) / 2;
  if (parent) Lp = (bone->Pivot - parent->Pivot).Norme() / 2, Mp = (bone->Pivot - parent->Pivot) / 2;
  const unsigned short b = (unsigned short)bone->Id;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.tag == 0 || BoneIndex(v, 0) != b) continue;
    const float dp = (v.Stok - Mp).Norme(), dc = (v.Stok - Mc).Norme();
    const float fp = dp < Lp ? 3 * dp / Lp : 0.0f;
    const float fc = dc < Lc ? dc / Lc : 0.0f;
    const float S = fp + 5 + fc;
    if (parent && child) {
      const unsigned short id[4] = {b, (unsigned short)parent->Id, (unsigned short)child->Id, 0};
      SetBoneIndices(v, id);
      SetBoneWeight(v, 0, 5 / S), SetBoneWeight(v, 1, fp / S), SetBoneWeight(v, 2, fc / S);
    } else {
      SetBoneIndex(v, 1, (unsigned short)(parent ? parent->Id : child->Id));
      SetBoneIndex(v, 2, 0);
      SetBoneIndex(v, 3, 0);
      SetBoneWeight(v, 0, 5 / S), SetBoneWeight(v, 1, (parent ? fp : fc) / S), SetBoneWeight(v, 2, 0.0f);
    }
    SetBoneWeight(v, 3, 0.0f);
  }
}

int SmoothWeightsBones(CObject3D* obj, CTree* tree, int mode) {
  if (!SmoothUsable(obj)) return 0;
  SmoothBoneTags(obj, mode);
  if (tree) {
    std::vector<CNode*> table(TREE_MAX_IDS);
    const int n = tree->Bones(table.data());
    for (int id = 0; id < n; ++id) {
      CNode* b = table[id];
      if (b && SmoothChildCount(b) == 1 && b->Prev) CalcWeights(obj, b, b->Prev);
    }
  }
  obj->Modified = 1;
  return 1;
}

int SmoothWeightsBonesCalc(CObject3D* obj, CTree* tree, int mode) {
  if (!SmoothUsable(obj)) return 0;
  SmoothBoneTags(obj, mode);
  const int palette = tree && tree->Matrices && tree->MatrixCount > 0 ? tree->MatrixCount : 0;
  const CMatrix* M = palette ? tree->Matrices : nullptr;
  // Vertices naming a bone outside the palette keep their Calc and binding.
  std::vector<char> posed((size_t)obj->nVertices);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const int i0 = BoneIndex(v, 0), i1 = BoneIndex(v, 1);
    if (i0 >= palette || i1 >= palette) continue;
    posed[i] = 1;
    const float w = BoneWeight(v, 0);
    v.Calc = (v.Stok * M[i0]) * w + (v.Stok * M[i1]) * (1 - w);
  }
  if (tree && palette) {
    std::vector<CNode*> table(TREE_MAX_IDS);
    const int n = tree->Bones(table.data());
    for (int id = 0; id < n && id < palette; ++id)
      if (table[id]) table[id]->PosedPivot = table[id]->Pivot * M[id];
    for (int id = 0; id < n && id < palette; ++id) {
      CNode* b = table[id];
      if (!b || SmoothChildCount(b) != 1 || !b->Prev || !b->Childs[0]) continue;
      CNode* c = b->Childs[0];
      // Pivots posed through no matrix are not current: such a joint is skipped.
      if (c->Id < 0 || c->Id >= palette || c->Id >= n || table[c->Id] != c) continue;
      const float L = (b->PosedPivot - c->PosedPivot).Norme();
      const unsigned short bi = (unsigned short)b->Id, oi = (unsigned short)b->Prev->Id;
      for (int i = 0; i < obj->nVertices; ++i) {
        CVertex& v = obj->Vertices[i];
        if (v.tag == 0 || !posed[i]) continue;
        SmoothFalloff(v, (v.Calc - b->PosedPivot).Norme(), L, bi, oi);
      }
    }
  }
  obj->Modified = 1;
  return 1;
}

int SmoothWeightsBonesMore(CObject3D* obj, CTree* tree, int mode) {
  if (!SmoothUsable(obj)) return 0;
  SmoothBoneTags(obj, mode);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    for (int k = 1; k < 4; ++k) SetBoneIndex(v, k, 0);
    SetBoneWeight(v, 0, 1.0f);
    for (int k = 1; k < 4; ++k) SetBoneWeight(v, k, 0.0f);
  }
  if (tree) {
    std::vector<CNode*> table(TREE_MAX_IDS);
    const int n = tree->Bones(table.data());
    for (int id = 0; id < n; ++id) {
      CNode* b = table[id];
      if (b) CalcWeightsMore(obj, b, b->Prev, SmoothChildCount(b) == 1 ? b->Childs[0] : nullptr);
    }
  }
  obj->Modified = 1;
  return 1;
}

int SmoothWeightsNoding(CObject3D* obj, CNode** nodes, short count, int mode) {
  if (!SmoothUsable(obj)) return 0;
  SmoothBoneTags(obj, mode);
  const int n = nodes && count > 0 ? (count < TEMP_NODES_MAX ? (int)count : (int)TEMP_NODES_MAX) : 0;
  // The last node in slot order that lists each node.
  std::unordered_map<const CNode*, CNode*> parent;
  for (int p = 0; p < n; ++p) {
    if (!nodes[p]) continue;
    for (int k = 0; k < SmoothChildCount(nodes[p]); ++k)
      if (nodes[p]->Childs[k]) parent[nodes[p]->Childs[k]] = nodes[p];
  }
  for (int s = 0; s < n; ++s) {
    CNode* node = nodes[s];
    if (!node || SmoothChildCount(node) != 1) continue;
    const auto it = parent.find(node);
    if (it != parent.end()) CalcWeights(obj, node, it->second);
  }
  obj->Modified = 1;
  return 1;
}
