// Clothing animation: spheres on the bones, the freedom of the cloth vertices,
// the relaxation pass and the baking of the vertex keys.
#include "modelling/bones/clothanim.h"

#include <math.h>    // Required for: sinf(), sqrtf()
#include <string.h>  // Required for: strcpy()

#include <vector>

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/treeseparate.h"  // Required for: BallsTree, nBallsTree, AddSphere()

const char* ClothMessage(int code) {
  switch (code) {
    case CLOTH_RANGE: return "You must select an interval of keyframes inferior to 128 (x2).";
    case CLOTH_NO_KEYS: return "You must select an interval of keyframes.";
    case CLOTH_NO_TREE: return "You must select a *Tree* and another World object to convert.";
    case CLOTH_NO_WORLD: return "You must select a Tree and another *World* object to convert.";
    case CLOTH_NO_FIXED: return "You must select fixed vertices on second object.";
    case CLOTH_NO_BONE: return "You must select a node in Tree object.";
    default: return nullptr;
  }
}

namespace {

CNode* ClothBone(CTree* tree, int id) {
  if (!tree || !tree->Root || id < 0) return nullptr;
  CNode* n = nullptr;
  tree->ResetFlags();
  tree->GetNodeById(tree->Root, &n, id);
  return n;
}

bool ClothMeshValid(const CObject3D* o) {
  if (o->nVertices < 0 || o->nFaces < 0) return false;
  if (o->nVertices > 0 && !o->Vertices) return false;
  if (o->nFaces > 0 && !o->Faces) return false;
  return AllFaceCornersValid(*o);
}

CVector ClothTransform(const CVector& p, const CMatrix* m, int count, unsigned id) {
  return id < (unsigned)count ? p * m[id] : p;
}

}  // namespace

int ClothCheck(CObject3D* body, CTree* tree, CObject3D* cloth, int K, int steps, int pivot) {
  if (K * steps >= 256) return CLOTH_RANGE;
  if (K <= 0) return CLOTH_NO_KEYS;
  if (!body || !tree || !tree->Root) return CLOTH_NO_TREE;
  if (!cloth || cloth == body) return CLOTH_NO_WORLD;
  bool fixed = false;
  for (int i = 0; cloth->Vertices && i < cloth->nVertices && !fixed; ++i) fixed = cloth->Vertices[i].tag2 == 1;
  if (!fixed) return CLOTH_NO_FIXED;
  if (pivot < 0 || !ClothBone(tree, pivot)) return CLOTH_NO_BONE;
  if (!ClothMeshValid(body) || !ClothMeshValid(cloth)) return CLOTH_REFUSED;
  return CLOTH_OK;
}

void ClothSpheres(CObject3D* body, CTree* tree) {
  nBallsTree = 0;
  if (!body || !tree || !tree->Root || !ClothMeshValid(body)) return;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int entries = tree->Bones(table.data());
  CPOBGenerator gen;
  for (int id = 0; id < entries; ++id) {
    CNode* bone = table[(size_t)id];
    if (!bone) continue;
    int bound = 0;
    for (int i = 0; i < body->nVertices; ++i) bound += BoneIndex(body->Vertices[i], 0) == (unsigned)id;
    if (bound == 0) continue;
    if (bone->NbChilds == 1) {
      for (int i = 0; i < body->nVertices; ++i) body->Vertices[i].tag = BoneIndex(body->Vertices[i], 0) == (unsigned)id;
      int faces = 0;
      for (int f = 0; f < body->nFaces; ++f) {
        CFace& t = body->Faces[f];
        t.tag = body->Vertices[t.v0].tag || body->Vertices[t.v1].tag || body->Vertices[t.v2].tag;
        faces += t.tag;
      }
      if (faces == 0) continue;
      CPOB* box = gen.POBFrom2F(body, 1, 0);
      if (!box) continue;
      // Ties of the half sizes keep the first axis.
      int j = 0;
      for (int k = 1; k < 3; ++k)
        if (box->extentMax[k] > box->extentMax[j]) j = k;
      CVector a = box->axis[j];
      const float L = box->extentMax[j];
      const float h1 = box->extentMax[(j + 1) % 3], h2 = box->extentMax[(j + 2) % 3];
      const float r = sqrtf(h1 * h1 + h2 * h2);
      if (a.y < 0.0f) a = -a;
      const CVector s = box->centre - L * a;
      const float c[5] = {0.0f, 0.4f, 0.8f, 1.2f, 1.6f};
      for (float ci : c) AddSphere(s + (ci * L) * a, 0.5f * r, id);
      body->Physic.FreePob(box);
    } else {
      CVector lo{10000.0f, 10000.0f, 10000.0f}, hi{-10000.0f, -10000.0f, -10000.0f};
      for (int i = 0; i < body->nVertices; ++i) {
        const CVertex& v = body->Vertices[i];
        if (BoneIndex(v, 0) != (unsigned)id) continue;
        if (v.Stok.x < lo.x) lo.x = v.Stok.x;
        if (v.Stok.y < lo.y) lo.y = v.Stok.y;
        if (v.Stok.z < lo.z) lo.z = v.Stok.z;
        if (v.Stok.x > hi.x) hi.x = v.Stok.x;
        if (v.Stok.y > hi.y) hi.y = v.Stok.y;
        if (v.Stok.z > hi.z) hi.z = v.Stok.z;
      }
      const float diag = (hi - lo).Norme();
      AddSphere((lo + hi) * 0.5f, (bone->NbChilds > 0 ? 0.5f : 0.33333334f) * diag, id);
    }
  }
}

void ClothFreedom(CObject3D* cloth, CVector* c0out, float* dmaxout) {
  CVector c0{0.0f, 0.0f, 0.0f};
  float dmax = 0.0f;
  const int n = cloth && cloth->Vertices && cloth->nVertices > 0 ? cloth->nVertices : 0;
  int fixed = 0;
  for (int i = 0; i < n; ++i)
    if (cloth->Vertices[i].tag2 == 1) {
      c0 = c0 + cloth->Vertices[i].Stok;
      ++fixed;
    }
  if (fixed) c0 = c0 / (float)fixed;
  for (int i = 0; i < n; ++i)
    if (cloth->Vertices[i].tag2 != 1) {
      const float d = (c0 - cloth->Vertices[i].Stok).Norme();
      if (d > dmax) dmax = d;
    }
  for (int i = 0; i < n; ++i) {
    CVertex& v = cloth->Vertices[i];
    if (v.tag2 == 1) continue;
    float w = 1.0f;
    if (dmax > 0.0f) {
      w = (c0 - v.Stok).Norme() * 2.0f / dmax;
      w = w < 0.0f ? 0.0f : w > 1.0f ? 1.0f : w;
    }
    SetBoneWeight(v, 0, w);
  }
  if (c0out) *c0out = c0;
  if (dmaxout) *dmaxout = dmax;
}

namespace {

bool ClothFinite(float v) { return v - v == 0.0f; }

// Pushes p out of sphere b's reach at q; true when it moved.
inline bool ClothPush(CVector& p, int b, float q) {
  const BallTreeRecord& ball = BallsTree[b];
  const float reach = ball.radius * q;
  const CVector o = p - ball.posed;
  const float o2 = o.x * o.x + o.y * o.y + o.z * o.z;
  // Squared distances well outside the reach skip the square root.
  if (!(o2 < reach * reach * 1.0001f + 1e-30f)) return false;
  const float d = sqrtf(o2);
  if (!(d < reach && d > 0.0f)) return false;
  p = ball.posed + o * (reach / d);
  return true;
}

}  // namespace

int ClothSphereGrid::Axis(float v, int a) const {
  const float l = (&lo.x)[a];
  int i = (int)floorf((v - l) * (&inv.x)[a]);
  return i < 0 ? 0 : i >= n[a] ? n[a] - 1 : i;
}

int ClothSphereGrid::Cell(const CVector& p) const {
  if (!(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z)) return -1;
  return (Axis(p.z, 2) * n[1] + Axis(p.y, 1)) * n[0] + Axis(p.x, 0);
}

bool ClothSphereGrid::Build(float qmax) {
  n[0] = n[1] = n[2] = 0;
  start.clear();
  items.clear();
  if (!ClothFinite(qmax)) return false;
  // Reach boxes, widened a little so that rounding keeps every reached point inside.
  std::vector<int> listed;
  CVector l{1e30f, 1e30f, 1e30f}, h{-1e30f, -1e30f, -1e30f};
  for (int b = 0; b < nBallsTree; ++b) {
    const BallTreeRecord& ball = BallsTree[b];
    const float r = ball.radius * qmax;
    if (!ClothFinite(r) || !ClothFinite(ball.posed.x) || !ClothFinite(ball.posed.y) || !ClothFinite(ball.posed.z))
      return false;
    if (!(r > 0.0f)) continue;
    listed.push_back(b);
    const float m = r * 1.001f + 1e-6f * (fabsf(ball.posed.x) + fabsf(ball.posed.y) + fabsf(ball.posed.z)) + 1e-30f;
    const float c[3] = {ball.posed.x, ball.posed.y, ball.posed.z};
    for (int a = 0; a < 3; ++a) {
      if (c[a] - m < (&l.x)[a]) (&l.x)[a] = c[a] - m;
      if (c[a] + m > (&h.x)[a]) (&h.x)[a] = c[a] + m;
    }
  }
  if (!ClothFinite(l.x) || !ClothFinite(l.y) || !ClothFinite(l.z) || !ClothFinite(h.x) || !ClothFinite(h.y) ||
      !ClothFinite(h.z))
    return false;
  lo = l, hi = h;
  // The finest of 12, 6, 3 and 1 cells an axis that keeps the lists short.
  for (int g : {12, 6, 3, 1}) {
    for (int a = 0; a < 3; ++a) {
      const float e = (&hi.x)[a] - (&lo.x)[a];
      n[a] = e > 0.0f ? g : 1;
      (&inv.x)[a] = e > 0.0f ? (float)g / e : 0.0f;
      if (!ClothFinite((&inv.x)[a])) return false;
    }
    long long total = 0;
    for (int b : listed) {
      const BallTreeRecord& ball = BallsTree[b];
      const float r = ball.radius * qmax;
      const float m = r * 1.001f + 1e-6f * (fabsf(ball.posed.x) + fabsf(ball.posed.y) + fabsf(ball.posed.z)) + 1e-30f;
      long long span = 1;
      for (int a = 0; a < 3; ++a)
        span *= Axis((&ball.posed.x)[a] + m, a) - Axis((&ball.posed.x)[a] - m, a) + 1;
      total += span;
    }
    if (total <= 32768 || g == 1) break;
  }
  const int cells = n[0] * n[1] * n[2];
  std::vector<int> count((size_t)cells + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      start.assign((size_t)cells + 1, 0);
      for (int c = 0; c < cells; ++c) start[(size_t)c + 1] = start[(size_t)c] + count[(size_t)c];
      items.assign((size_t)start[(size_t)cells], 0);
      for (int c = 0; c < cells; ++c) count[(size_t)c] = start[(size_t)c];
    }
    for (int b : listed) {
      const BallTreeRecord& ball = BallsTree[b];
      const float r = ball.radius * qmax;
      const float m = r * 1.001f + 1e-6f * (fabsf(ball.posed.x) + fabsf(ball.posed.y) + fabsf(ball.posed.z)) + 1e-30f;
      int i0[3], i1[3];
      for (int a = 0; a < 3; ++a) {
        i0[a] = Axis((&ball.posed.x)[a] - m, a);
        i1[a] = Axis((&ball.posed.x)[a] + m, a);
      }
      for (int z = i0[2]; z <= i1[2]; ++z)
        for (int y = i0[1]; y <= i1[1]; ++y)
          for (int x = i0[0]; x <= i1[0]; ++x) {
            const int c = (z * n[1] + y) * n[0] + x;
            if (pass == 0)
              ++count[(size_t)c];
            else
              items[(size_t)count[(size_t)c]++] = b;
          }
    }
  }
  return true;
}

void ClothStep(CObject3D* cloth, const float* w, const float* rest, ClothStepState* s) {
  const int n = cloth->nVertices;
  CVertex* vs = cloth->Vertices;
  const CVector push = s->W * (0.1f / s->steps);
  for (int i = 0; i < n; ++i) {
    CVertex& v = vs[i];
    if (v.tag2 == 1) {
      v.Stok = v.Stok0 + s->V;
      continue;
    }
    CVector p = v.Stok;
    p.y += s->g;
    const float q = 1.2f * w[i] + 0.8f;
    if (const ClothSphereGrid* g = s->grid) {
      // The spheres of p's cell in order; after a push, those after it in the new cell.
      int c = g->Cell(p), last = -1;
      while (c >= 0) {
        const int* it = g->items.data() + g->start[(size_t)c];
        const int* end = g->items.data() + g->start[(size_t)c + 1];
        while (it != end && *it <= last) ++it;
        int next = -1;
        for (; it != end; ++it)
          if (ClothPush(p, *it, q)) {
            last = *it;
            const int moved = g->Cell(p);
            if (moved != c) {
              next = moved;
              break;
            }
          }
        if (next < 0) break;
        c = next;
      }
    } else {
      for (int b = 0; b < nBallsTree; ++b) ClothPush(p, b, q);
    }
    p = p - push;
    if (p.y > s->floor) {
      const float h = p.y - s->floor;
      p.x += s->drift.x * h;
      p.z += s->drift.z * h;
      p.y = s->floor;
    }
    v.Stok = p;
  }
  s->W = s->W * 0.9f;
  const CFace* fs = cloth->Faces;
  for (int f = 0; f < cloth->nFaces; ++f) {
    const int c[3] = {fs[f].v0, fs[f].v1, fs[f].v2};
    for (int e = 0; e < 3; ++e) {
      CVector& a = vs[c[e]].Stok;
      CVector& b = vs[c[(e + 1) % 3]].Stok;
      const float r = rest[3 * f + e];
      const CVector ab = a - b;
      const float L = ab.Norme();
      if (!(L > r * 0.5f)) continue;
      const CVector u = ab / L;
      a = ((a + b) * 0.5f + a + (r * 0.5f) * u) * 0.5f;
      b = a - r * u;
    }
  }
}

int CreateClothAnimation(CObject3D* body, CTree* tree, CObject3D* cloth, int K, int steps, bool ripple,
                         int pivot, int layer, CObject3D** result) {
  if (result) *result = nullptr;
  if (steps < 1) steps = 1;
  const int check = ClothCheck(body, tree, cloth, K, steps, pivot);
  if (check != CLOTH_OK) return check;
  if (!result) return CLOTH_REFUSED;

  std::vector<CNode*> table(TREE_MAX_IDS);
  const int entries = tree->Bones(table.data());
  CNode* selected = ClothBone(tree, pivot);

  ClothSpheres(body, tree);
  CVector c0;
  float dmax;
  ClothFreedom(cloth, &c0, &dmax);

  // Key 255 becomes the neutral start pose for the run, then is given back.
  std::vector<CQuaternion> savedQ((size_t)entries);
  std::vector<CVector> savedE((size_t)entries);
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[(size_t)id];
    if (!b) continue;
    savedQ[(size_t)id] = b->KeyQuaternion[255];
    savedE[(size_t)id] = b->KeyEuler[255];
    b->KeyQuaternion[255].Id();
    b->KeyEuler[255].Init(0.0f, 0.0f, 0.0f);
  }

  // Drift: along the selected bone's parent bone, flattened; none without a parent.
  CVector drift{0.0f, 0.0f, 0.0f};
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[(size_t)id];
    if (!b || b == selected) continue;
    bool parent = false;
    const int nc = b->NbChilds < 0 ? 0 : b->NbChilds > NODE_CHILD_SLOTS ? NODE_CHILD_SLOTS : b->NbChilds;
    for (int c = 0; c < nc && !parent; ++c) parent = b->Childs[c] && b->Childs[c]->Id == pivot;
    if (!parent) continue;
    drift = selected->Pivot - b->Pivot;
    drift.y = 0.0f;
    drift.Normalise();
    break;
  }

  const int n = cloth->nVertices;
  const int nk = K * steps;
  CObject3D* A = cloth->Duplicate2();
  DropKeys(A);
  A->nKeys = nk;
  for (int j = 0; j < nk; ++j) A->Keys[j] = new CShortVertex[n > 0 ? n : 1]();
  std::vector<float> w((size_t)(n > 0 ? n : 1));
  for (int i = 0; i < n; ++i) {
    cloth->Vertices[i].Stok0 = cloth->Vertices[i].Stok;
    w[(size_t)i] = BoneWeight(cloth->Vertices[i], 0);
  }
  std::vector<float> rest((size_t)3 * (cloth->nFaces > 0 ? cloth->nFaces : 1));
  for (int f = 0; f < cloth->nFaces; ++f) {
    const CFace& t = cloth->Faces[f];
    const CVector& a = cloth->Vertices[t.v0].Stok0;
    const CVector& b = cloth->Vertices[t.v1].Stok0;
    const CVector& c = cloth->Vertices[t.v2].Stok0;
    rest[(size_t)3 * f] = (a - b).Norme();
    rest[(size_t)3 * f + 1] = (b - c).Norme();
    rest[(size_t)3 * f + 2] = (c - a).Norme();
  }

  // The largest reach factor of the free vertices, for the sphere grid.
  float qmax = 0.0f;
  bool finite = true;
  for (int i = 0; i < n; ++i)
    if (cloth->Vertices[i].tag2 != 1) {
      const float q = 1.2f * w[(size_t)i] + 0.8f;
      finite = finite && ClothFinite(q);
      if (q > qmax) qmax = q;
    }
  ClothSphereGrid grid;
  ClothStepState st;
  st.grid = nullptr;
  st.g = 0.004f / (float)steps;
  st.steps = (float)steps;
  st.drift = drift;
  for (int p = 0; p < steps; ++p)
    for (int k = 0; k < K; ++k) {
      tree->InterpolateKeys(255, k, 0.0f);
      tree->MatrixPalette();
      CVector mprev{-10000.0f, -10000.0f, -10000.0f};
      for (int i = 0; i < body->nVertices; ++i) {
        const CVector& s = body->Vertices[i].Stok;
        if (s.x > mprev.x) mprev.x = s.x;
        if (s.y > mprev.y) mprev.y = s.y;
        if (s.z > mprev.z) mprev.z = s.z;
      }
      for (int i = 0; i < n; ++i) cloth->Vertices[i].Stok = cloth->Vertices[i].Stok0;
      CVector P{0.0f, 0.0f, 0.0f};
      for (int s = 0; s <= 16; ++s) {
        tree->InterpolateKeys(255, k, (float)(16 * p + s) / (float)(16 * steps));
        tree->MatrixPalette();
        const CMatrix* m = tree->Matrices;
        const int count = m ? tree->MatrixCount : 0;
        CVector M{-10000.0f, -10000.0f, -10000.0f};
        for (int i = 0; i < body->nVertices; ++i) {
          CVertex& v = body->Vertices[i];
          v.Stok0 = ClothTransform(v.Stok, m, count, BoneIndex(v, 0));
          if (v.Stok0.x > M.x) M.x = v.Stok0.x;
          if (v.Stok0.y > M.y) M.y = v.Stok0.y;
          if (v.Stok0.z > M.z) M.z = v.Stok0.z;
        }
        for (int b = 0; b < nBallsTree; ++b)
          BallsTree[b].posed = ClothTransform(BallsTree[b].centre, m, count, (unsigned)BallsTree[b].kind);
        st.W = M - mprev;
        mprev = M;
        P = ClothTransform(selected->Pivot, m, count, (unsigned)pivot);
        st.V = P - c0;
        st.floor = M.y;
        st.grid = finite && grid.Build(qmax) ? &grid : nullptr;
        for (int r = 0; r < 8; ++r) ClothStep(cloth, w.data(), rest.data(), &st);
      }
      CShortVertex* key = A->Keys[steps * k + p];
      const CVector shift = c0 - P;
      for (int i = 0; i < n; ++i) key[i].Stok = cloth->Vertices[i].Stok + shift;
    }

  A->CalculateNormals(-1);

  if (ripple && n > 0) {
    float xlo = 1e30f, xhi = -1e30f, zlo = 1e30f, zhi = -1e30f;
    for (int i = 0; i < n; ++i) {
      const CVector& s = cloth->Vertices[i].Stok;
      if (s.x < xlo) xlo = s.x;
      if (s.x > xhi) xhi = s.x;
      if (s.z < zlo) zlo = s.z;
      if (s.z > zhi) zhi = s.z;
    }
    const CVector r = xhi - xlo > zhi - zlo ? CVector{0.0f, 0.0f, 1.0f} : CVector{1.0f, 0.0f, 0.0f};
    for (int j = 0; j < nk; ++j)
      for (int i = 0; i < n; ++i) {
        const float s = sinf(((float)i * 8.16814f / (float)n + (float)j * 0.06283186f) * 0.088495575f) * dmax *
                        0.005f * BoneWeight(cloth->Vertices[i], 0);
        A->Keys[j][i].Stok.x += r.x * s;
        A->Keys[j][i].Stok.z += r.z * s;
      }
  }

  for (int i = 0; i < n; ++i) {
    A->Vertices[i].tag2 = cloth->Vertices[i].tag2;
    cloth->Vertices[i].Stok = cloth->Vertices[i].Stok0;
  }
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[(size_t)id];
    if (!b) continue;
    b->KeyQuaternion[255] = savedQ[(size_t)id];
    b->KeyEuler[255] = savedE[(size_t)id];
  }
  A->SetRefTexture();
  A->Rot.Init(0.0f, 0.0f, 0.0f);
  A->Coo = body->Coo + selected->Pivot;
  A->Status = 1;
  A->Layer = layer;
  strcpy(A->Name, "MORPH");
  *result = A;
  return CLOTH_OK;
}
