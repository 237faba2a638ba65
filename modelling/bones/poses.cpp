// Vertex pose generators: the common frame (refusals, key arrays, normals), the
// flat-piece hazard weights, the two height-weighted winds; the removal of
// vertex keys and the reversal of a range of bone keys.
#include "modelling/bones/poses.h"

#include <math.h>  // Required for: sinf()

#include <utility>  // Required for: std::swap
#include <vector>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

// Key pair and interpolant back to 0; true when the object may take new keys.
bool PosesBegin(CObject3D* obj, const CMatrix* m, int count) {
  if (!obj) return false;
  obj->Key1 = obj->Key2 = 0;
  obj->KeyRatio = 0;
  if (obj->nKeys != 0 || obj->Impostor >= 0) return false;
  if (!m || count < 1 || count > MAX_KEYS || obj->nVertices < 0 || !AllFaceCornersValid(*obj)) return false;
  obj->Calculate();
  obj->nKeys = count;
  for (int k = 0; k < count; ++k) obj->Keys[k] = new CShortVertex[obj->nVertices > 0 ? obj->nVertices : 1]();
  return true;
}

void PosesEnd(CObject3D* obj) {
  obj->CalculateNormals(-1);
  obj->Modified = 1;
}

// Height weight (low - y) / (high - low) + 1; a range of 0 gives 1.
float PosesHeightWeight(float low, float high, float y) {
  const float range = high - low;
  if (range == 0) return 1.0f;
  return (low - y) / range + 1.0f;
}

float PosesSnap(float u) {
  if (u < 0.5f) return SMALLF3;
  if (u > 0.5f) return 1.0f - SMALLF3;
  return u;
}

void PosesWind(CObject3D* obj, CMatrix* m, int count, bool vertexMode, bool varied) {
  if (!PosesBegin(obj, m, count)) return;
  CVertex* V = obj->Vertices;
  const int nv = obj->nVertices;
  for (int i = 0; i < nv; ++i) V[i].tag = vertexMode ? V[i].tag2 : 1;
  float low = 10000000.0f, high = -10000000.0f;
  for (int i = 0; i < nv; ++i)
    if (V[i].tag) {
      if (V[i].Stok.y < low) low = V[i].Stok.y;
      if (V[i].Stok.y > high) high = V[i].Stok.y;
    }
  for (int i = 0; i < nv; ++i) {
    float w = PosesHeightWeight(low, high, V[i].Stok.y);
    if (varied) w *= 0.5f + 0.5f * sinf(V[i].Stok.x) * sinf(3.1415927f * V[i].Stok.z);
    V[i].coef = w < 0 ? 0.0f : w > 1 ? 1.0f : w;
  }
  for (int k = 0; k < count; ++k) {
    CShortVertex* key = obj->Keys[k];
    for (int i = 0; i < nv; ++i) {
      const CVector& p = V[i].Stok;
      if (!V[i].tag) {
        key[i].Stok = p;
        continue;
      }
      const float w2 = V[i].coef * V[i].coef;
      key[i].Stok = w2 * (p * m[k]) + (1.0f - w2) * p;
    }
  }
  PosesEnd(obj);
}

}  // namespace

void CalculatePosesHazard(CObject3D* obj, CMatrix* m, int count) {
  if (!PosesBegin(obj, m, count)) return;
  CVertex* V = obj->Vertices;
  CFace* F = obj->Faces;
  const int nv = obj->nVertices, nf = obj->nFaces > 0 ? obj->nFaces : 0;
  for (int i = 0; i < nf; ++i) F[i].tag2 = 0;
  for (int i = 0; i < nv; ++i) V[i].tag = 0;

  // Flat pieces. Face tags are 16-bit: every 32767 pieces their numbers move
  // into piece[] and the faces hold -1 (taken) meanwhile, so numbering goes on.
  std::vector<int> piece(nf, 0);
  int base = 0, number = 1, from = 0;
  auto settle = [&]() {
    for (int i = 0; i < nf; ++i)
      if (F[i].tag2 > 0) piece[i] = base + F[i].tag2, F[i].tag2 = -1;
    base += number - 1;
    number = 1;
  };
  for (;;) {
    while (from < nf && F[from].tag2 != 0) ++from;
    if (from >= nf) break;
    obj->TagNearToNearFaces(from, from, number);
    if (F[from].tag2 == 0) F[from].tag2 = (short)number;  // a face the fill does not accept stands alone
    if (++number > 32767) settle();
  }
  settle();
  const int pieces = base;
  for (int i = 0; i < nf; ++i) F[i].tag2 = (short)piece[i];  // piece numbers stay in the face tags

  // Faces of each piece in face order.
  std::vector<int> first(pieces + 2, 0), order(nf);
  for (int i = 0; i < nf; ++i) ++first[piece[i] + 1];
  for (int p = 0; p <= pieces; ++p) first[p + 1] += first[p];
  {
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int i = 0; i < nf; ++i) order[fill[piece[i]]++] = i;
  }
  for (int p = 1; p <= pieces; ++p) {
    float low = 10000000.0f, high = -10000000.0f, sx = 0, sz = 0;
    int d = 0;
    for (int j = first[p]; j < first[p + 1]; ++j) {
      const CFace& f = F[order[j]];
      for (int c : {f.v0, f.v1, f.v2}) {
        const CVertex& v = V[c];
        if (v.Calc.y < low) low = v.Calc.y;
        if (v.Calc.y > high) high = v.Calc.y;
        sx += v.Stok.x;
        sz += v.Stok.z;
        ++d;
      }
    }
    if (d == 0) continue;
    const CVector centre{sx / (float)d, high, sz / (float)d};
    for (int j = first[p]; j < first[p + 1]; ++j) {
      const CFace& f = F[order[j]];
      for (int c : {f.v0, f.v1, f.v2}) {
        CVertex& v = V[c];
        if (v.tag != 0) continue;
        v.coef = PosesHeightWeight(low, high, v.Calc.y);
        v.tag = 1;
        v.Stok0 = centre;
      }
    }
  }

  for (int k = 0; k < count; ++k) {
    CShortVertex* key = obj->Keys[k];
    for (int i = 0; i < nv; ++i) {
      const CVertex& v = V[i];
      // A vertex of no face has no piece and stays at rest.
      if (!v.tag) {
        key[i].Stok = v.Stok;
        continue;
      }
      const CVector& p = v.Stok;
      const CVector& c = v.Stok0;
      const float w3 = v.coef * v.coef * v.coef;
      key[i].Stok = p + w3 * (c + (p - c) * m[k] - p);
    }
  }
  for (int i = 0; i < nv; ++i) {
    V[i].Map.x = PosesSnap(V[i].Map.x);
    V[i].Map.y = PosesSnap(V[i].Map.y);
  }
  PosesEnd(obj);
}

void CalculatePosesWind(CObject3D* obj, CMatrix* m, int count, bool vertexSelectionMode) {
  PosesWind(obj, m, count, vertexSelectionMode, false);
}

void CalculatePosesWind2(CObject3D* obj, CMatrix* m, int count, bool vertexSelectionMode) {
  PosesWind(obj, m, count, vertexSelectionMode, true);
}

void Unkeying(CObject3D* obj) {
  if (!obj || obj->nKeys <= 0) return;
  const int count = obj->nKeys < MAX_KEYS ? obj->nKeys : MAX_KEYS;
  if (obj->Keys[0])
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = obj->Keys[0][i].Stok;
  for (int k = 0; k < count; ++k) {
    delete[] obj->Keys[k];
    obj->Keys[k] = nullptr;
  }
  obj->nKeys = 0;
}

void InvertAnimBones(CTree* tree, int start, int end) {
  if (!tree || !tree->Root) return;
  if (start < 0) start = 0;
  if (end > NODE_KEYS) end = NODE_KEYS;
  if (start >= end) return;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int entries = tree->Bones(table.data());
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[id];
    if (!b) continue;
    for (int i = start, j = end - 1; i < j; ++i, --j) {
      std::swap(b->KeyQuaternion[i], b->KeyQuaternion[j]);
      std::swap(b->KeyEuler[i], b->KeyEuler[j]);
      std::swap(b->KeyTranslate[i], b->KeyTranslate[j]);
      std::swap(b->KeyScale[i], b->KeyScale[j]);
    }
  }
}
