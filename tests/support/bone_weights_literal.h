// The automatic weights as their steps read: every nearest-node search scans
// the node table in slot order with a strict comparison from its start value,
// and the growth recurses face by face. The reference that the grid searches
// and the work-list walk of modelling/bones/autoweights are compared with
// (step 8 takes the nearest node at any distance, as the library does).
#pragma once

#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace literal {

// Squared distances below start; -1 for none.
inline int NearestNodeLiteral(CNode** nodes, int count, const CVector& p, float start) {
  int best = -1;
  float d = start;
  for (int s = 0; s < count; ++s) {
    const float e = (nodes[s]->Pivot - p).Norme2();
    if (e < d) d = e, best = s;
  }
  return best;
}

// Plain distances below 10000: the nearest and the nearest other node.
inline void NearestTwoLiteral(CNode** nodes, int count, const CVector& p, int* a, int* b) {
  *a = *b = -1;
  float d = 10000.0f;
  for (int s = 0; s < count; ++s) {
    const float e = (nodes[s]->Pivot - p).Norme();
    if (e < d) d = e, *a = s;
  }
  d = 10000.0f;
  for (int s = 0; s < count; ++s) {
    if (s == *a) continue;
    const float e = (nodes[s]->Pivot - p).Norme();
    if (e < d) d = e, *b = s;
  }
}

inline void APPROXBONESLiteral(CObject3D* obj, CNode** nodes, int count) {
  for (int i = 0; i < obj->nVertices; ++i) {
    int a = -1, b = -1;
    NearestTwoLiteral(nodes, count, obj->Vertices[i].Stok, &a, &b);
    const unsigned short id[4] = {(unsigned short)(a < 0 ? 65535 : a), (unsigned short)(b < 0 ? 65535 : b), 0, 0};
    SetBoneIndices(obj->Vertices[i], id);
    obj->Vertices[i].Diffuse.Init(0.9f, 0.1f, 0, 0);
  }
}

struct WeightsLiteral {
  CObject3D* obj;
  CNode** nodes;
  int count;
  std::vector<unsigned char> attributed;

  CVector Centre(int f) const {
    const CFace& t = obj->Faces[f];
    return (obj->Vertices[t.v0].Stok + obj->Vertices[t.v1].Stok + obj->Vertices[t.v2].Stok) / 3.0f;
  }
  static CVector Unit(const CVector& from, const CVector& to) {
    CVector u = to - from;
    u.Normalise();
    return u;
  }
  void Bind(int f, unsigned short i0, unsigned short i1, float w0, float w1) {
    const CFace& t = obj->Faces[f];
    for (int v : {t.v0, t.v1, t.v2}) {
      SetBoneIndex(obj->Vertices[v], 0, i0);
      SetBoneIndex(obj->Vertices[v], 1, i1);
      SetBoneWeight(obj->Vertices[v], 0, w0);
      SetBoneWeight(obj->Vertices[v], 1, w1);
    }
  }

  void recursnodeaffectweights(int f, int depth, CNode* B) {
    if (attributed[f]) return;
    const CVector C = Centre(f);
    const CFace& face = obj->Faces[f];
    float best = 0, h = 0;
    CNode* chosen = nullptr;
    for (int k = 0; k < B->NbChilds; ++k) {
      CNode* X = B->Childs[k];
      const CVector u = Unit(B->Pivot, X->Pivot);
      const float L = (X->Pivot - B->Pivot).Norme();
      const CVector J = (X->Pivot * 4.0f + B->Pivot) / 5.0f;
      CVector N = u;
      const bool bend = B->NbChilds > 1 && X->NbChilds == 1;
      if (bend) {
        const CVector v = Unit(X->Pivot, X->Childs[0]->Pivot);
        CVector across;
        across.cross(u, v);
        if (fabsf(across.dot(face.Norm)) < 0.3f) N = u + v;
      }
      N.Normalise();
      if (!((C - J).dot(N) > 0)) continue;
      CVector K = N;
      if (bend) {
        K = N + Unit(B->Pivot, X->Childs[0]->Pivot) * 0.5f;
        K.Normalise();
      }
      const float s = Unit(B->Pivot, C).dot(u);
      if ((C - X->Pivot).dot(K) > -0.01f * L) {
        if (s > best) chosen = X, h = 1, best = s;
      } else if (s > best) {
        const int near = count > 0 ? NearestNodeLiteral(nodes, count, C, 10000.0f) : -1;
        if (near >= 0 && nodes[near] == X) continue;
        chosen = X;
        h = 1 - (C - X->Pivot).Norme() / (J - X->Pivot).Norme();
        best = s;
      }
    }
    attributed[f] = 1;
    CNode* next = B;
    if (chosen) {
      Bind(f, (unsigned short)chosen->Id, (unsigned short)B->Id, h, 1 - h);
      next = chosen;
    } else {
      CNode* P = B->Prev;
      const unsigned short b = (unsigned short)B->Id;
      if (P && !((C - B->Pivot).dot(Unit(P->Pivot, B->Pivot)) > 0)) {
        const float D = (C - B->Pivot).Norme();
        const float E = ((B->Pivot * 4.0f + P->Pivot) / 5.0f - B->Pivot).Norme();
        const float v = D / E, w = 1 - v;
        if (w > 0.5f)
          Bind(f, b, b, w, v);
        else
          Bind(f, b, b, v, w);
      } else {
        Bind(f, b, b, 1, 0);
      }
    }
    for (int g : {face.f01, face.f12, face.f20})
      if (g != -1 && obj->Faces[g].tag > depth) recursnodeaffectweights(g, depth + 1, next);
  }

  void CalculateWeightsTree() {
    for (int s = 0; s < count; ++s) nodes[s]->Prev = nullptr;
    for (int s = 0; s < count; ++s)
      for (int k = 0; k < nodes[s]->NbChilds; ++k) nodes[s]->Childs[k]->Prev = nodes[s];
    obj->SetF012Near();
    for (int i = 0; i < obj->nVertices; ++i) {
      const unsigned short id[4] = {6666, 0, 0, 0};
      SetBoneIndices(obj->Vertices[i], id);
      obj->Vertices[i].Diffuse.Init(1, 0, 0, 0);
    }
    const int nf = obj->nFaces;
    CFace* F = obj->Faces;
    attributed.assign((size_t)nf, 0);
    for (int i = 0; i < nf; ++i) {
      F[i].tag = F[i].tag2 ? 1 : 0;
      if (!F[i].tag) continue;
      attributed[i] = 1;
      for (int v : {F[i].v0, F[i].v1, F[i].v2}) SetBoneIndex(obj->Vertices[v], 0, 0);
    }
    for (int k = 1;; ++k) {
      bool reached = false;
      for (int i = 0; i < nf; ++i) {
        if (F[i].tag != k) continue;
        for (int g : {F[i].f01, F[i].f12, F[i].f20})
          if (g != -1 && F[g].tag == 0) F[g].tag = k + 1, reached = true;
      }
      if (!reached) break;
    }
    for (int s = 0; s < count; ++s) {
      CNode* L = nodes[s];
      if (L->NbChilds != 0 || !L->Prev) continue;
      const CVector D = Unit(L->Prev->Pivot, L->Pivot);
      for (int i = 0; i < nf; ++i) {
        if (attributed[i]) continue;
        const CVector C = Centre(i);
        if (!((C - L->Pivot).dot(D) > 0)) continue;
        const int near = NearestNodeLiteral(nodes, count, C, 10000.0f);
        if (near < 0 || nodes[near] != L) continue;
        attributed[i] = 1;
        for (int v : {F[i].v0, F[i].v1, F[i].v2}) SetBoneIndex(obj->Vertices[v], 0, (unsigned short)s);
      }
    }
    for (int i = 0; i < nf; ++i) {
      if (!F[i].tag2) continue;
      for (int g : {F[i].f01, F[i].f12, F[i].f20})
        if (g != -1 && !attributed[g]) recursnodeaffectweights(g, 2, nodes[0]);
    }
    for (int i = 0; i < nf; ++i) {
      if (attributed[i]) continue;
      const int s = NearestNodeLiteral(nodes, count, Centre(i), INFINITY);
      if (s >= 0) Bind(i, (unsigned short)nodes[s]->Id, 0, 1, 0);
    }
    obj->Modified = 1;
  }
};

inline void CalculateWeightsTreeLiteral(CObject3D* obj, CNode** nodes, int count) {
  WeightsLiteral w{obj, nodes, count, {}};
  w.CalculateWeightsTree();
}

}  // namespace literal
