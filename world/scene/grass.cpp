// The grass scatter: world boxes and the covered test, placements over the
// ground's faces, the crossed cards, and the quadrant split into "GRASS"
// added objects shared with the impostor scatter.
#include "world/scene/grass.h"

#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: ceilf()
#include <string.h>  // Required for: strncmp()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: initrandom(), staticrandom()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "world/scene/scatter.h"

namespace scatter {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

void Rewind(int random) {
  initrandom();
  // The table wraps after 65,536 draws: what is left of random draws then.
  for (int k = random > 0 ? random % 65536 : 0; k > 0; --k) staticrandom();
}

CObject3D* Ground() {
  const int i = Scene.Focus;
  if (i < 0 || i >= Count(Scene.nbWorld)) return nullptr;
  CObject3D* g = Scene.World[i];
  if (!g || !AllFaceCornersValid(*g)) return nullptr;
  return g;
}

GroundFace FaceAt(const CObject3D* ground, int f) {
  const CFace& face = ground->Faces[f];
  const int c[3] = {face.v0, face.v1, face.v2};
  GroundFace g;
  for (int k = 0; k < 3; ++k) g.p[k] = ground->Vertices[c[k]].Calc, g.m[k] = ground->Vertices[c[k]].NormCalc;
  return g;
}

CVector Across(const CVector* c, float a, float b) { return c[0] + (c[1] - c[0]) * a + (c[2] - c[0]) * b; }

Spot DrawSpot() {
  const int r1 = staticrandom(), r2 = staticrandom(), r3 = staticrandom();
  Spot s;
  s.a = (float)(r1 % 10000) * 0.0001f;
  s.b = (1 - s.a) * ((float)(r2 % 10000) * 0.0001f);
  s.r3 = r3;
  return s;
}

long long CountPlacements(CObject3D* ground, float perArea, bool* finite) {
  float acc = 0;
  long long total = 0;
  *finite = true;
  for (int f = 0; f < ground->nFaces; ++f) {
    GroundFace g = FaceAt(ground, f);
    acc += perArea * Area(g.p[0], g.p[1], g.p[2]);
    if (!__builtin_isfinite(acc) || acc >= 16777216.0f) {
      *finite = false;
      return total;
    }
    total += TakePlacements(&acc);
    if (total > SCATTER_MAX_PLACEMENTS) return total;
  }
  return total;
}

void GrassAttributes(CObject3D* o) {
  snprintf(o->Name, sizeof o->Name, "GRASS");
  o->Status = 2;
  o->Status2 = 10;
  o->Layer = Scene.CurrentType;
  o->Modified = 1;
  resetobjecttags(o);
  o->CalculateNormals(-1);
}

bool AppendAdded(CObject3D* o) {
  const int n = Count(Scene.nbAdded);
  if (n >= SCENE_OBJECTS) return false;
  Scene.Added[n] = o;
  Scene.nbAdded = n + 1;
  return true;
}

void Focused() {
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = Count(Scene.nbAdded);
  Scene.CamZoom = 10;
  TOGGLE_ADDED = 1;
}

namespace {

// One object of the split: its geometry and how deep it is.
struct Piece {
  CObject3D* object;
  int depth;
  bool owned;
};

bool PositiveX(float x) { return !(x < 0); }

}  // namespace

ScatterResult Split(int depth, int maxDepth, CObject3D* object, int block) {
  if (!object) return SCATTER_MADE;
  if (block < 1) block = 1;
  // Depth first in quadrant order, as a recursion would go, on a stack of its
  // own: a split may go as deep as there are blocks.
  std::vector<Piece> stack{{object, depth, false}};
  ScatterResult result = SCATTER_MADE;
  while (!stack.empty()) {
    Piece p = stack.back();
    stack.pop_back();
    CObject3D* o = p.object;
    const CVector shift = o->BoundingCentered();
    o->Coo = o->Coo + shift;
    o->Rot.Init(0, 0, 0);
    bool leaf = p.depth >= maxDepth;
    std::vector<CObject3D*> subs;
    if (!leaf) {
      for (int f = 0; f < o->nFaces; ++f) {
        CFace& face = o->Faces[f];
        const CVector c = (o->Vertices[face.v0].Stok + o->Vertices[face.v1].Stok + o->Vertices[face.v2].Stok) *
                          0.33333334f;
        // A centre on a dividing plane counts on its positive side.
        face.tag = PositiveX(c.z) ? (PositiveX(c.x) ? 4 : 3) : (PositiveX(c.x) ? 2 : 1);
      }
      for (int t = 1; t <= 4; ++t)
        for (int f = 0; f < o->nFaces;) {
          if (o->Faces[f].tag != t) {
            ++f;
            continue;
          }
          const int first = f / block * block;
          for (int k = first; k < first + block && k < o->nFaces; ++k) o->Faces[k].tag = t;
          f = first + block;
        }
      for (int t = 1; t <= 4; ++t)
        if (CObject3D* sub = o->DuplicateSelected2(t)) subs.push_back(sub);
      // Nothing divided: every deeper level would split it the same way again.
      if (subs.size() == 1 && subs[0]->nFaces == o->nFaces) {
        DeleteObject(subs[0]);
        subs.clear();
        leaf = true;
      }
    }
    if (leaf) {
      if (o->nFaces > 0 && result == SCATTER_MADE) {
        CObject3D* copy = o->Duplicate2();
        if (copy) {
          copy->Coo = o->Coo;
          copy->Rot = o->Rot;
          GrassAttributes(copy);
          if (!AppendAdded(copy)) {
            DeleteObject(copy);
            result = SCATTER_FULL;
          }
        }
      }
    } else {
      // The parts keep the parent's place (their copy carries its Coo).
      for (size_t k = subs.size(); k-- > 0;) stack.push_back({subs[k], p.depth + 1, true});
    }
    if (p.owned) DeleteObject(o);
  }
  return result;
}

}  // namespace scatter

using namespace scatter;

void ComputeWorldBoxes() {
  for (int i = 0; i < Count(Scene.nbAdded); ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o) continue;
    float* b = o->Bounds;
    b[0] = b[2] = b[4] = 10000000;
    b[1] = b[3] = b[5] = -10000000;
    auto grow = [b](const CVector& p) {
      if (p.x < b[0]) b[0] = p.x;
      if (p.x > b[1]) b[1] = p.x;
      if (p.y < b[2]) b[2] = p.y;
      if (p.y > b[3]) b[3] = p.y;
      if (p.z < b[4]) b[4] = p.z;
      if (p.z > b[5]) b[5] = p.z;
    };
    const int base = o->Impostor;
    if (base >= 0 && base < Count(Scene.nbAdded) && Scene.Added[base]) {
      CMatrix m;
      m.Id();
      m.RotationDegre(o->Rot);
      m.Translation(o->Coo);
      const CObject3D* s = Scene.Added[base];
      for (int v = 0; v < s->nVertices; ++v) grow(s->Vertices[v].Stok * m);
    } else if (base < 0) {
      o->Calculate();
      for (int v = 0; v < o->nVertices; ++v) grow(o->Vertices[v].Calc);
    }
  }
}

bool Starring(int, CVector& p) {
  for (int i = 0; i < Count(Scene.nbAdded); ++i) {
    const CObject3D* o = Scene.Added[i];
    if (!o || strncmp(o->Name, "NAV", 3) == 0 || strncmp(o->Name, "TAG", 3) == 0) continue;
    const float* b = o->Bounds;
    if (b[0] < p.x && p.x < b[1] && b[4] < p.z && p.z < b[5]) return true;
  }
  return false;
}

float Area(CVector& a, CVector& b, CVector& c) {
  CVector n;
  n.cross(b - a, c - a);
  const float l2 = n.Norme2();
  return l2 < 1.1754944e-38f ? 0.0f : 0.5f * _M_sqrtf(l2);
}

int TakePlacements(float* acc) {
  if (!(*acc > 1)) return 0;
  const int count = (int)ceilf(*acc) - 1;
  *acc -= (float)count;
  return count;
}

ScatterResult RecursGrass(int depth, int maxDepth, CObject3D* object) { return Split(depth, maxDepth, object, 4); }

ScatterResult RecursGrassImp(int depth, int maxDepth, CObject3D* object, CObject3D* model) {
  return Split(depth, maxDepth, object, model && model->nFaces > 0 ? model->nFaces : 1);
}

ScatterResult CreateGrass(int texture, int width, int height, int density, int depth, int first, int second,
                          int random, int free) {
  if (texture < 0 || texture >= SCENE_SLOTS) return SCATTER_NOTHING;
  CObject3D* ground = Ground();
  if (!ground) return SCATTER_NOTHING;
  if (width <= 0) return SCATTER_LIMIT;
  // An empty slot has no picture to take its proportions from: a square card.
  const TextureSlot& slot = Scene.Textures[texture];
  const float texW = slot.Width > 0 && slot.Height > 0 ? (float)slot.Width : 1.0f;
  const float texH = slot.Width > 0 && slot.Height > 0 ? (float)slot.Height : 1.0f;

  Rewind(random);
  ComputeWorldBoxes();
  ground->Calculate();
  const float perArea = (float)density * 0.15f * 0.40000004f * (1.0f / (float)width);
  bool finite = true;
  if (CountPlacements(ground, perArea, &finite) > SCATTER_MAX_PLACEMENTS || !finite) return SCATTER_LIMIT;

  std::vector<Placement> placements;
  float acc = 0;
  for (int f = 0; f < ground->nFaces; ++f) {
    GroundFace g = FaceAt(ground, f);
    acc += (float)density * 0.15f * Area(g.p[0], g.p[1], g.p[2]) * 0.40000004f * (1.0f / (float)width);
    const int count = TakePlacements(&acc);
    CVector centre = (g.p[0] + g.p[1] + g.p[2]) * 0.33333334f;
    const bool covered = free != 1 && Starring(0, centre);
    for (int k = 0; k < count; ++k) {
      const Spot s = DrawSpot();
      if (covered && !(s.r3 % 1000 > 1000 - random)) continue;
      Placement p;
      p.P = Across(g.p, s.a, s.b);
      p.N = Across(g.m, s.a, s.b);
      p.N.Normalise();
      if (ground->Status == 0) p.N = p.N * -1.0f;
      placements.push_back(p);
    }
  }

  const int cards = (first ? 1 : 0) + (second ? 1 : 0);
  const int k = (int)placements.size();
  if ((long long)8 * cards * k > SCATTER_MAX_VERTICES) return SCATTER_LIMIT;
  CObject3D* mesh = new CObject3D;
  mesh->Init(8 * cards * k, 4 * cards * k);
  for (int f = 0; f < mesh->nFaces; ++f) {
    mesh->Faces[f].nT = (short)texture;
    mesh->Faces[f].ref = 1;
  }
  int e = 0, fc = 0;
  const float hi = 1 - SMALLF3, lo = SMALLF3;
  const CVector2 maps[4] = {{hi, hi}, {lo, hi}, {lo, lo}, {hi, lo}};
  for (const Placement& p : placements) {
    const int r1 = staticrandom(), r2 = staticrandom(), r3 = staticrandom(), r4 = staticrandom();
    const float s = (float)(r1 % 10000) * 7.4999997e-7f + 0.017499998f;
    float w = s * (float)width;
    if (r2 % 1000 >= 998) w *= 1.7f;
    float h = s * (float)height;
    if (r3 % 1000 >= 998) h *= 1.7f;
    const float H = h * -texH * (1.0f / texW);
    const CVector U = p.N * H;
    CVector t[2];
    t[0].Base(p.N, 0);
    t[1].Base(p.N, 1);
    CMatrix R;
    R.Id();
    R.RotationAngleVecteur(p.N, (float)(r4 % 10000) * 0.00015707963f);
    t[0] = t[0] * R;
    t[1] = t[1] * R;
    for (int plane = 0; plane < 2; ++plane) {
      if (!(plane == 0 ? first : second)) continue;
      const CVector& d = t[plane];
      const float w2 = w + SMALLF3;
      const CVector corners[8] = {p.P + d * w,  p.P - d * w,  p.P - d * w + U,  p.P + d * w + U,
                                  p.P - d * w2, p.P + d * w2, p.P + d * w2 + U, p.P - d * w2 + U};
      for (int c = 0; c < 8; ++c) {
        mesh->Vertices[e + c].Stok = corners[c];
        mesh->Vertices[e + c].Map = maps[c % 4];
      }
      mesh->Carre(fc, e, e + 1, e + 2, e + 3);
      mesh->Carre(fc + 2, e + 4, e + 5, e + 6, e + 7);
      for (int q = 0; q < 4; ++q) mesh->Faces[fc + q].nT = (short)texture, mesh->Faces[fc + q].ref = 1;
      e += 8;
      fc += 4;
    }
  }
  mesh->SetFaces();
  mesh->CalculateNormals(-1);
  mesh->Coo = mesh->BoundingCentered();
  mesh->Rot.Init(0, 0, 0);
  snprintf(mesh->Name, sizeof mesh->Name, "GRASS");
  mesh->Modified = 1;
  Focused();
  ScatterResult result = SCATTER_MADE;
  if (depth != 0) {
    result = RecursGrass(0, depth, mesh);
  } else if (mesh->nFaces > 0) {
    CObject3D* copy = mesh->Duplicate2();
    copy->Coo = mesh->Coo;
    GrassAttributes(copy);
    if (!AppendAdded(copy)) {
      DeleteObject(copy);
      result = SCATTER_FULL;
    }
  }
  DeleteObject(mesh);
  return result;
}
