// Tessellation by edge length: on every face with an edge longer than L the
// edges of length L or more are halved and the face is cut into three or four.
// Midpoints are shared through the per-vertex edge table.
#include <stdint.h>  // Required for: uint16_t
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "mesh/topology/quickedges.h"

namespace {

enum Mode {
  LENGTH,       // three- and four-way cuts, Diffuse and Map2 words on midpoints
  LENGTH_MAP2,  // the same with Map2 averaged as light-map coordinates
  SELECTED,     // the same on the faces of one tag
  BUDGET,       // four-way cuts only, when the face count is within a budget
  FOUR,         // four-way cuts on squared lengths, marks in the face tag
};

// Face marks.
enum { WHOLE = 0, THREE = 1, FOUR_WAY = 2 };

// First 16-bit word of a Map2 (its first two bytes).
inline uint16_t FirstWord(const CVector2& m) {
  uint16_t w;
  memcpy(&w, &m, sizeof w);
  return w;
}

// Marks one face by the length rule and enters the edges it cuts. A three-way
// mark carries the number of its last short edge (0 e01, 1 e12, 2 e20) in bits 2-3.
int MarkByLength(const CVector* P, const int* c, float L, QuickEdges& q) {
  const float len[3] = {(P[1] - P[0]).Norme(), (P[2] - P[1]).Norme(), (P[0] - P[2]).Norme()};
  if (!(len[0] > L || len[1] > L || len[2] > L)) return WHOLE;
  const bool shortEdge[3] = {len[0] < L, len[1] < L, len[2] < L};
  if (!shortEdge[0] && !shortEdge[1] && !shortEdge[2]) {
    q.Add(c[0], c[1]);
    q.Add(c[1], c[2]);
    q.Add(c[2], c[0]);
    return FOUR_WAY;
  }
  // A short edge enters the two edges after it, in face order.
  int last = 0;
  for (int k = 0; k < 3; ++k) {
    if (!shortEdge[k]) continue;
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    q.Add(c[a], c[(a + 1) % 3]);
    q.Add(c[b], c[(b + 1) % 3]);
    last = k;
  }
  return THREE | last << 2;
}

// The result face that starts from source face f: a whole copy, or in FOUR the
// listed fields only; with the marks the result clears already cleared.
inline CFace BaseFace(const CFace& f, Mode mode) {
  if (mode != FOUR) {
    CFace r = f;
    if (mode != SELECTED) r.tag2 = 0;
    if (mode == BUDGET) r.tag = 0;
    return r;
  }
  CFace r{};
  r.v0 = f.v0, r.v1 = f.v1, r.v2 = f.v2;
  r.Norm = f.Norm;
  r.tag = f.tag;
  r.nT = f.nT;
  r.nT2 = f.nT2;
  r.ref = f.ref;
  r.mp0 = f.mp0, r.mp1 = f.mp1, r.mp2 = f.mp2;
  r.tag = 0;
  return r;
}

// Corners, their coordinates and the vertex pointers into W.
inline void SetCorners(CFace& f, CVertex* W, int a, int b, int c, const CVector2& ma, const CVector2& mb,
                       const CVector2& mc) {
  f.v0 = a, f.v1 = b, f.v2 = c;
  f.v[0] = W + a, f.v[1] = W + b, f.v[2] = W + c;
  f.mp0 = ma, f.mp1 = mb, f.mp2 = mc;
}

CObject3D* LengthPass(CObject3D* src, Mode mode, float L, int tag, int budget) {
  if (!AllFaceCornersValid(*src)) return nullptr;
  const int nV = src->nVertices, nF = src->nFaces;
  CFace* F = src->Faces;
  const CVertex* V = src->Vertices;

  // Classification: marks into the source faces, edges into the table.
  unsigned char* marks = new unsigned char[nF > 0 ? nF : 1]();
  QuickEdges q;
  q.Init(nV);
  const bool classify = mode != BUDGET || nF <= budget;
  const float L2 = L * L;
  int three = 0, four = 0;
  for (int i = 0; classify && i < nF; ++i) {
    CFace& f = F[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    const CVector P[3] = {V[c[0]].Stok, V[c[1]].Stok, V[c[2]].Stok};
    int m = WHOLE;
    switch (mode) {
      case LENGTH:
      case LENGTH_MAP2:
        m = MarkByLength(P, c, L, q);
        break;
      case SELECTED:
        if (f.tag == tag) m = MarkByLength(P, c, L, q);
        break;
      case BUDGET:
        if ((P[1] - P[0]).Norme() > L || (P[2] - P[1]).Norme() > L || (P[0] - P[2]).Norme() > L) m = FOUR_WAY;
        break;
      case FOUR:
        if ((P[1] - P[0]).Norme2() > L2 || (P[2] - P[1]).Norme2() > L2 || (P[0] - P[2]).Norme2() > L2) m = FOUR_WAY;
        break;
    }
    if (m == FOUR_WAY && (mode == BUDGET || mode == FOUR)) {
      q.Add(c[0], c[1]);
      q.Add(c[1], c[2]);
      q.Add(c[2], c[0]);
    }
    if (mode == FOUR)
      f.tag = m == FOUR_WAY ? 1 : 0;
    else
      f.tag2 = (short)(m & 3);
    marks[i] = (unsigned char)m;
    three += (m & 3) == THREE;
    four += m == FOUR_WAY;
  }
  q.Fill();
  const int E = q.nEdges;

  CObject3D* r = new CObject3D;
  naming(r->Name, src->Name);
  r->Init(nV + E, nF + 2 * three + 3 * four);

  // Vertices: the source's, then one midpoint per edge.
  CVertex* W = r->Vertices;
  if (nV > 0) memcpy(static_cast<void*>(W), V, sizeof(CVertex) * nV);
  for (int e = 0; e < E; ++e) {
    const CVertex& a = V[q.EdgeA[e]];
    const CVertex& b = V[q.EdgeB[e]];
    CVertex& m = W[nV + e];
    m.Stok = (a.Stok + b.Stok) * 0.5f;
    m.Norm = (a.Norm + b.Norm) * 0.5f;
    m.Map = (a.Map + b.Map) * 0.5f;
    if (mode == LENGTH_MAP2) {
      m.Map2 = (a.Map2 + b.Map2) * 0.5f;
    } else {
      m.Diffuse.Init(0.8f, 0.2f, 0.0f, 0.0f);
      const uint16_t words[4] = {FirstWord(a.Map2), FirstWord(b.Map2), 0, 0};
      memcpy(&m.Map2, words, sizeof words);
    }
    m.tag = a.tag;
  }

  // Key frames: midpoints take endpoint A's record; a missing source array
  // gives every vertex its rest position.
  if (mode == LENGTH || mode == LENGTH_MAP2 || mode == SELECTED) {
    const int keys = KeyCount(src);
    r->nKeys = keys;
    for (int k = 0; k < keys; ++k) {
      CShortVertex* key = new CShortVertex[nV + E > 0 ? nV + E : 1]();
      const CShortVertex* old = src->Keys[k];
      for (int j = 0; j < nV; ++j) {
        if (old) {
          key[j] = old[j];
        } else {
          key[j].Stok = V[j].Stok;
          key[j].Norm = V[j].Norm;
        }
      }
      for (int e = 0; e < E; ++e) key[nV + e] = key[q.EdgeA[e]];
      r->Keys[k] = key;
    }
  }

  // Faces, in source order.
  CFace* out = r->Faces;
  for (int i = 0; i < nF; ++i) {
    const CFace& f = F[i];
    const CFace base = BaseFace(f, mode);
    if (marks[i] == WHOLE) {
      *out = base;
      out->v[0] = W + f.v0, out->v[1] = W + f.v1, out->v[2] = W + f.v2;
      ++out;
      continue;
    }
    const int c[3] = {f.v0, f.v1, f.v2};
    const CVector2 uv[3] = {f.mp0, f.mp1, f.mp2};
    if (marks[i] == FOUR_WAY) {
      const int m01 = nV + q.Find(c[0], c[1]), m12 = nV + q.Find(c[1], c[2]), m20 = nV + q.Find(c[2], c[0]);
      const CVector2 u01 = (uv[0] + uv[1]) * 0.5f, u12 = (uv[1] + uv[2]) * 0.5f, u20 = (uv[2] + uv[0]) * 0.5f;
      out[0] = out[1] = out[2] = out[3] = base;
      SetCorners(out[0], W, c[0], m01, m20, uv[0], u01, u20);
      SetCorners(out[1], W, m20, m01, m12, u20, u01, u12);
      SetCorners(out[2], W, c[1], m12, m01, uv[1], u12, u01);
      SetCorners(out[3], W, c[2], m20, m12, uv[2], u20, u12);
      out += 4;
      continue;
    }
    // Three-way: the last short edge p-q stays whole; the corner c is cut off
    // and the rest split along p to the midpoint of q-c.
    const int p = marks[i] >> 2, qq = (p + 1) % 3, cc = (p + 2) % 3;
    const int mcp = nV + q.Find(c[cc], c[p]), mqc = nV + q.Find(c[qq], c[cc]);
    const CVector2 ucp = (uv[cc] + uv[p]) * 0.5f, uqc = (uv[qq] + uv[cc]) * 0.5f;
    out[0] = out[1] = out[2] = base;
    SetCorners(out[0], W, c[qq], mqc, c[p], uv[qq], uqc, uv[p]);
    SetCorners(out[1], W, c[p], mqc, mcp, uv[p], uqc, ucp);
    SetCorners(out[2], W, mcp, mqc, c[cc], ucp, uqc, uv[cc]);
    out += 3;
  }
  delete[] marks;
  q.Free();

  CopyObjectValues(r, src);
  return r;
}

}  // namespace

CObject3D* CObject3D::TesselateLength2(float L) { return LengthPass(this, LENGTH, L, 0, 0); }

CObject3D* CObject3D::TesselateLength2Map2(float L) { return LengthPass(this, LENGTH_MAP2, L, 0, 0); }

CObject3D* CObject3D::TesselateLengthSelected2(int t, float L) { return LengthPass(this, SELECTED, L, t, 0); }

CObject3D* CObject3D::TesselateLengthNb2(float L, int budget) { return LengthPass(this, BUDGET, L, 0, budget); }

CObject3D* CObject3D::TesselateLength42(float L) { return LengthPass(this, FOUR, L, 0, 0); }

CObject3D CObject3D::TesselateLength(float L) { return TakeOver(TesselateLength2(L)); }

CObject3D CObject3D::TesselateLengthSelected(int t, float L) { return TakeOver(TesselateLengthSelected2(t, L)); }

CObject3D CObject3D::TesselateLengthNb(float L, int budget) { return TakeOver(TesselateLengthNb2(L, budget)); }

CObject3D CObject3D::TesselateLength4(float L) { return TakeOver(TesselateLength42(L)); }
