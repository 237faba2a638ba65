// The tree generator: the recursion over the branches of a vegetal (tubes or
// metaball strands, leaf cards and card clusters), the level meshes, their
// buffers and bounds, sharing and release.
#include "world/vegetal.h"

#include <math.h>  // Required for: expf(), logf()

#include "foundation/matrix.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"
#include "render/vertexbuffer.h"

namespace {

// Branches and child candidates one generation makes at most: parameters that
// ask for more (a record from a hostile file) stop there instead of running
// for hours. A tree draws a few candidates a branch (more when its last level
// has no leaves): eight a branch of the budget is room for any tree it holds.
const int kBranchBudget = 1 << 18;
const int kCandidateBudget = 1 << 21;

struct Branch {
  CVector n;  // unit direction
  float r, rt;
  CVector M;  // midpoint
};

Branch Terms(const CVegetalParams& p, const CVector& P, CVector D, float L) {
  Branch b;
  D.Normalise();
  b.n = D;
  b.r = p.radiusRatio * L;
  b.rt = p.lengthRatio * b.r;
  b.M = P + b.n * (L / 2);
  return b;
}

// Room for obj in g, the arrays grown as needed up to the builder's caps.
void Room(CGenerator* g, const CObject3D* obj) {
  const int nv = g->nVertices + obj->nVertices, nf = g->nFaces + obj->nFaces;
  if (nv <= g->nVerticesMax && nf <= g->nFacesMax) return;
  auto grown = [](int need, int have, int cap) {
    if (need <= have) return have;
    int n = have * 2 > need ? have * 2 : need;
    return n < cap ? n : cap;
  };
  GrowGenerator(g, grown(nv, g->nVerticesMax, VEGETAL_BUILDER_VERTICES),
                grown(nf, g->nFacesMax, VEGETAL_BUILDER_FACES));
}

// Every piece's transformed vertices finite (a piece that overflows is left out).
bool Finite(const CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i)
    if (!o->Vertices[i].Calc.finite() || !o->Vertices[i].NormCalc.finite()) return false;
  return true;
}

void Place(CGenerator* g, CObject3D* obj, const CMatrix& m, const CMatrix& r) {
  if (!g || obj->nVertices <= 0) return;
  CMatrix a = m, b = r;
  obj->Calculate(&a, &b);
  if (!Finite(obj)) return;
  Room(g, obj);
  g->AddCalc(obj);
}

// A branch's tube of length L along its direction from its middle: the trunk a
// horn whose base is `flare` times the branch radius, the others cylinders.
void PlaceTube(CGenerator* g, const Branch& b, float L, bool trunk, float flare, int sides) {
  CObject3D tube;
  if (trunk)
    tube.CorDeChassevoid(L, b.rt, flare * b.r, sides);
  else
    tube.Cylindre3void(L, b.rt, b.r, sides);
  CMatrix m, r;
  m.Id();
  m.Orientation_z(b.M, b.n);
  r.Id();
  r.Orientation_z(CVector{0, 0, 0}, b.n);
  Place(g, &tube, m, r);
  tube.Free();
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

float Clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// A child count truncated toward zero; NaN gives none, and counts past the
// branch budget are as good as the budget.
int Count(float x) {
  if (!(x > -2.0f)) return -1;
  return x < (float)kBranchBudget ? (int)x : kBranchBudget;
}


// A random unit offset: three step-10 draws of spread B, normalised (all three 0
// stays the zero vector).
CVector Offset(CRandomManager* random, int B) {
  CVector u;
  u.x = (float)random->getRand(B);
  u.y = (float)random->getRand(B);
  u.z = (float)random->getRand(B);
  u.Normalise();
  return u;
}

// n turned by three step-10 draws of the given spread (degrees about x, y, z).
CVector Turned(CRandomManager* random, int spread, const CVector& n) {
  const float a = (float)random->getRand(spread);
  const float b = (float)random->getRand(spread);
  const float c = (float)random->getRand(spread);
  CMatrix R;
  R.Id();
  R.RotationDegre(a, b, c);
  return n * R;
}

// Sources that are not finite numbers are left out of the field.
void AddBall(CMetaballs* field, const CVector& c, float r) {
  if (field && c.finite() && __builtin_isfinite(r)) field->AddMetaball(c, r);
}
void AddTube(CMetaballs* field, const CVector& a, const CVector& b, float ra, float rb) {
  if (field && a.finite() && b.finite() && __builtin_isfinite(ra) && __builtin_isfinite(rb))
    field->AddMetaballTube(a, b, ra, rb);
}

// The root directions of a metaball trunk, in degrees.
const int kRootAngles[10] = {0, 67, 125, 245, 133, 14, 177, 329, 276, 89};

}  // namespace

int VegetalBuilderStart = 64;

CVegetal::CVegetal() {
  shared = 0;
  api = nullptr;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    objects[k] = nullptr;
    buffers[k] = nullptr;
    generators[k] = nullptr;
    tex[k] = 0;
    bump[k] = 0;
  }
  params = nullptr;
  nbFaces = nbVertices = 0;
  position.Init(0, 0, 0);
  mode = 0;
  distort[0] = distort[1] = distort[2] = 0;
  leavesMin.Init(100000, 100000, 100000);
  leavesMax.Init(-100000, -100000, -100000);
  boundsMin.Init(0, 0, 0);
  boundsMax.Init(0, 0, 0);
  leavesOnly = 0;
  metaballs = nullptr;
  useMetaballs = 1;
  seed = 0;
}

void CVegetal::LeafPair(int l, const CVector& M, const CVector& v) {
  CGenerator* g = l >= 0 && l < VEGETAL_LEVELS ? generators[l] : nullptr;
  if (!g) return;
  CObject3D card;
  card.Plane(work_.leafSize);
  card.ScaleMappingCoordinate(0.1f, 0.1f);
  const CVector origin = {0, 0, 0};
  for (int side = 0; side < 2; ++side) {
    const CVector d = side ? CVector{-v.x, -v.y, -v.z} : v;
    CMatrix m, r;
    m.Id();
    m.Orientation_y(M, d);
    r.Id();
    r.Orientation_y(origin, d);
    Place(g, &card, m, r);
  }
  card.Free();
}

void CVegetal::CardCluster(int l, const CVector& M, const CVector& n) {
  LeafPair(l, M, n);
  LeafPair(l, M, CVector{n.y, n.z, n.x});
  LeafPair(l, M, CVector{n.z, n.x, n.y});
}

// Children of a branch (step-1 draw for the start, three step-10 draws for the
// direction, for every candidate) and its tip (three step-10 draws of a fifth
// of the spread). skip: the candidates i with i mod skip = 0 are left out on the
// last branch level.
void CVegetal::Children(int l, const CVector& P, const CVector& n, float L, int skip,
                        void (CVegetal::*next)(int, CVector, CVector, float)) {
  const CVegetalParams& p = work_;
  CRandomManager* random = p.random;
  const bool last = l == p.levels - 1;
  const int count = Count(p.branchFactor * (last ? 2.0f : 5.0f));
  if (count >= 0) {
    // Once the budget is spent nothing more is built: the draws left matter to nobody.
    for (int i = 0; i <= count && budget_ > 0; ++i) {
      if (--draws_ < 0) budget_ = 0;  // candidates without end (a child count of billions)
      const unsigned int v = random->getRand();
      const float f = (float)(v % 100) * 0.01f;
      const CVector S = P + n * (((1.0f - f) * p.startRatio + f) * L);
      const CVector child = Turned(random, p.angle, n);
      if (l < p.levels - 1 || (last && i % skip != 0 && p.leafSize > 0))
        (this->*next)(l + 1, S, child, L * p.lengthRatio);
    }
  }
  if (budget_ <= 0) return;
  const CVector E = P + n * L;
  const CVector tip = Turned(random, p.angle / 5, n);
  if (last && p.leafSize > 0) (this->*next)(p.levels, E, tip, L * p.lengthRatio);
}

void CVegetal::recurs(int l, CVector P, CVector D, float L) {
  if (--budget_ < 0) return;
  const CVegetalParams& p = work_;
  const Branch b = Terms(p, P, D, L);
  if (l >= p.levels) {
    LeafPair(l, b.M, b.n);
    return;
  }
  if (l < p.leafLevel) {
    int s = (p.sides - l) / 2;
    if (s < 4) s = 3;
    PlaceTube(generators[l], b, L, l == 0, 2, s);
  } else {
    CardCluster(l, b.M, b.n);
  }
  Children(l, P, b.n, L, 4, &CVegetal::recurs);
}

void CVegetal::recurs2(int l, CVector P, CVector D, float L) {
  if (--budget_ < 0) return;
  const CVegetalParams& p = work_;
  const Branch b = Terms(p, P, D, L);
  if (l >= p.levels) {
    LeafPair(l, b.M, b.n);
    return;
  }
  if (l != p.levels - 1) {
    if (l < p.leafLevel) {
      PlaceTube(generators[l], b, L, l == 0, 2.4f, 3);
    } else {
      CardCluster(l, b.M, b.n);
    }
  }
  Children(l, P, b.n, L, 6, &CVegetal::recurs2);
}

void CVegetal::recursMeta(int l, CVector P, CVector D, float L) {
  if (--budget_ < 0) return;
  const CVegetalParams& p = work_;
  const Branch b = Terms(p, P, D, L);
  if (l >= p.levels) {
    LeafPair(l, b.M, b.n);
    return;
  }
  if (l >= p.leafLevel) {
    CardCluster(l, b.M, b.n);
  } else {
    CRandomManager* random = p.random;
    const int mark = random->index;
    const int strands = 2 * p.levels + 1;
    const float k1 = l == 0 ? 0.5f : 0.7f, k2 = l == 0 ? 0.35f : 0.5f;
    const int B = p.angle / 5;
    const float depth = (float)(p.levels - l);
    const CVector& n = b.n;
    const float r = b.r, rt = b.rt;
    CMetaballs* field = metaballs;
    const float w = p.wave;
    if (l == 0 || w <= 0) {
      if (l == 0) {
        const float X = p.lengthRatio * 2 * (float)strands + 2;
        if (X > 0) {
          for (int i = 1;; ++i) {
            const CVector u = Offset(random, B);
            const unsigned int v = random->getRaw10();
            const float t = Clampf((float)(v % 100) * 0.01f, 0.2f, 1.0f);
            AddBall(field, P + u * (1.5f * r) + n * (t * L), 0.6f * k1 * r);
            // Past a full field the blobs add nothing (the draws are given back below).
            if (!((float)i < X) || i >= METABALLS_MAX_BALLS || (field && field->nBalls >= METABALLS_MAX_BALLS)) break;
          }
        }
        if (p.levels > 0) {
          for (int j = 0; j < 4 * p.levels; ++j) {
            const unsigned int q = random->getRaw10();
            const float a = (float)kRootAngles[(q % 20) % 10] * 0.017453294f;
            const unsigned int m = random->getRaw10();
            const float h = (float)((m % 200) + 20) * 0.02f * rt;
            const CVector dir = {cosf(a), h, sinf(a)};
            const CVector start = P + CVector{0, -2 * rt, 0};
            AddTube(field, start, start + dir * (12 * k1 * rt), 1.56f * k1 * rt, 1.04f * k1 * rt);
          }
        }
      }
      const float Lp = l == 0 ? L : 1.5f * L;
      const float r0 = l == 0 ? 0.416f * k1 * r : 0.13f * k1 * r;
      for (int s = 0; s < strands; ++s) {
        const CVector u1 = Offset(random, B);
        const CVector u2 = Offset(random, B);
        const CVector a = P + u1 * (depth * k2 * r * k1);
        const CVector e = P + n * Lp + u2 * (depth * 0.35f * rt * k1);
        AddTube(field, a, e, r0, 0.13f * k1 * rt);
      }
    } else {
      const float K = 10 * w + 1;
      const float kk = k1 / (3.5f * w + 0.35f);
      const float A = (float)(2 * l + 5) * r;
      CVector side;
      side.Base(n, 0);
      const CVector V = n * (1.5f * L);
      for (int c = 0;; ++c) {
        const float s0 = (float)c / K, s1 = (float)(c + 1) / K;
        const float a0 = A * sinf(3.1415927f * s0), a1 = A * sinf(3.1415927f * s1);
        for (int s = 0; s < strands; ++s) {
          const CVector u1 = Offset(random, B);
          const CVector u2 = Offset(random, B);
          const CVector from = P + V * s0 + side * a0 + u1 * (depth * k2 * r * kk);
          const CVector to = P + V * s1 + side * a1 + u2 * (depth * 0.35f * rt * kk);
          AddTube(field, from, to, 0.13f * kk * r, 0.13f * kk * rt);
        }
        if (!((float)(c + 1) < K) || c >= METABALLS_MAX_TUBES || (field && field->nTubes >= METABALLS_MAX_TUBES)) break;
      }
    }
    random->index = mark;
  }
  Children(l, P, b.n, L, 4, &CVegetal::recursMeta);
}

void CVegetal::begin(CVegetalParams* p, int s) {
  params = p;
  if (!p) return;
  work_ = *p;
  if (!work_.random) work_.random = &hazard;
  work_.levels = Clamp(work_.levels, 0, VEGETAL_LEVELS - 1);
  work_.leafLevel = Clamp(work_.leafLevel, 0, VEGETAL_LEVELS - 1);
  if (work_.levels >= 1 && work_.angle < 5) work_.angle = 5;
  budget_ = kBranchBudget;
  draws_ = kCandidateBudget;
  work_.random->init(s);
}

void CVegetal::gen(CVegetalParams* p, float trunk, int s, int variant) {
  params = p;
  seed = s;
  nbFaces = nbVertices = 0;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) objects[k] = nullptr;
  boundsMin.Init(10000, 10000, 10000);
  boundsMax.Init(-10000, -10000, -10000);
  leavesMin = boundsMin;
  leavesMax = boundsMax;
  if (!p) return;
  begin(p, s);

  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    const int room = VegetalBuilderStart < 1 ? 1 : VegetalBuilderStart;
    generators[k] = NewGenerator(room < VEGETAL_BUILDER_VERTICES ? room : VEGETAL_BUILDER_VERTICES,
                                 room < VEGETAL_BUILDER_FACES ? room : VEGETAL_BUILDER_FACES);
  }
  const CVector D = [] {
    CVector d = {SMALLF, -1, 0};
    d.Normalise();
    return d;
  }();
  const CVector origin = {0, 0, 0};
  if (useMetaballs) {
    metaballs = new CMetaballs;
    metaballs->nBalls = metaballs->nTubes = 0;
    metaballs->Centring = 0;
    metaballs->VertexBuffer = 0;
    metaballs->Normals = 0;
    recursMeta(0, origin, D, trunk);
    metaballs->SetEquipotentielle(3.8f, 0.0001f);
    metaballs->Result.nVertices = metaballs->Result.nFaces = 0;
    metaballs->CellSize = variant == 0 ? 0.23f : 0.45f;
    metaballs->Calculate();
    CObject3D& mesh = metaballs->Result;
    if (mesh.nFaces > 0 && AllFaceCornersValid(mesh)) {
      for (int f = 0; f < mesh.nFaces; ++f) {
        CFace& face = mesh.Faces[f];
        const bool below = mesh.Vertices[face.v0].Stok.y < -SMALLF2 || mesh.Vertices[face.v1].Stok.y < -SMALLF2 ||
                           mesh.Vertices[face.v2].Stok.y < -SMALLF2;
        face.tag = below ? 1 : 0;
      }
      objects[0] = mesh.DuplicateSelected2(1);
    }
    metaballs->Free();
  } else if (variant == 0) {
    recurs(0, origin, D, trunk);
  } else {
    recurs2(0, origin, D, trunk);
  }

  if (api) CreateVegetalEffects(api);

  const int levels = work_.levels;
  for (int k = 0; k <= levels; ++k) {
    if (!objects[k]) objects[k] = generators[k] ? generators[k]->pResObjet() : new CObject3D;
    CObject3D* o = objects[k];
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Diffuse.Init(1, 1, 1, 1);
    nbVertices += o->nVertices;
    nbFaces += o->nFaces;
  }
  if (mode == 1) {
    float ymin = 100000, ymax = -100000;
    for (int k = 0; k <= levels; ++k)
      for (int i = 0; i < objects[k]->nVertices; ++i) {
        const float y = objects[k]->Vertices[i].Stok.y;
        if (y < ymin) ymin = y;
        if (y > ymax) ymax = y;
      }
    for (int k = 0; k <= levels; ++k)
      for (int i = 0; i < objects[k]->nVertices; ++i) {
        CVertex& v = objects[k]->Vertices[i];
        float t = ymax > ymin ? (v.Stok.y - ymin) / (ymax - ymin) : 0.5f;
        t = Clampf(t, SMALLF, 1 - SMALLF);
        const float w = Clampf(1.5f * expf(0.333f * logf(t)) - 0.5f, SMALLF, 1 - SMALLF);
        v.Diffuse.r = w;
        v.Diffuse.g = 1 - w;
      }
  }
  for (int k = 0; k <= levels; ++k) {
    CObject3D* o = objects[k];
    if (o->nFaces <= 0) continue;
    o->CalculateNormals(-1);
    if (!api) continue;
    CVertexBuffer* vb = new CVertexBuffer;
    vb->SetAPI(api);
    vb->CreateFrom2(o, mode == 1 ? VEGETAL_BUFFER_FORMAT : VEGETAL_BUFFER_FORMAT_PLAIN);
    buffers[k] = vb;
  }

  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    DeleteGenerator(generators[k]);
    generators[k] = nullptr;
  }
  delete metaballs;
  metaballs = nullptr;

  for (int k = 0; k <= levels; ++k) {
    const CObject3D* o = objects[k];
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& q = o->Vertices[i].Stok;
      GrowBox(&boundsMin, &boundsMax, q);
      if (k == levels) GrowBox(&leavesMin, &leavesMax, q);
    }
  }
}

void CVegetal::clone(CVegetalParams* p, const CVegetal* source) {
  params = p;
  shared = 1;
  if (!source) return;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    objects[k] = source->objects[k];
    buffers[k] = source->buffers[k];
    tex[k] = source->tex[k];
    bump[k] = source->bump[k];
  }
  leavesMin = source->leavesMin;
  leavesMax = source->leavesMax;
  boundsMin = source->boundsMin;
  boundsMax = source->boundsMax;
}

bool CVegetal::isClone(const CVegetalParams* a, float trunkA, const CVegetalParams* b, float trunkB) {
  if (!a || !b) return false;
  return a->levels == b->levels && a->angle == b->angle && a->extraFactor == b->extraFactor &&
         a->branchFactor == b->branchFactor && a->sides == b->sides && a->startRatio == b->startRatio &&
         a->lengthRatio == b->lengthRatio && a->leafSize == b->leafSize && a->radiusRatio == b->radiusRatio &&
         trunkA == trunkB && a->leafLevel == b->leafLevel;
}

void CVegetal::setTex(int t0, int t1, int t2, int t3, int t4) {
  tex[0] = t0, tex[1] = t1, tex[2] = t2, tex[3] = t3, tex[4] = t4;
}

void CVegetal::setBump(int b0, int b1, int b2, int b3, int b4) {
  bump[0] = b0, bump[1] = b1, bump[2] = b2, bump[3] = b3, bump[4] = b4;
}

void CVegetal::setMode(int m) { mode = m; }

void CVegetal::setDistort(float x, float y, float z) {
  distort[0] = x, distort[1] = y, distort[2] = z;
}

void CVegetal::clean() {
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    if (!shared) {
      ReleaseVertexBuffer(buffers[k]);
      DeleteObject(objects[k]);
    }
    buffers[k] = nullptr;
    objects[k] = nullptr;
  }
  shared = 0;
}

void CVegetal::freeUnusefullStuffs() {
  const int levels = params ? Clamp(params->levels, 0, VEGETAL_LEVELS - 1) : VEGETAL_LEVELS - 1;
  for (int k = 0; k <= levels; ++k) {
    if (!shared) DeleteObject(objects[k]);
    objects[k] = nullptr;
  }
}
