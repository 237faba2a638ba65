// Forms into world objects of the editor's scene: the sweep of the selected
// form along the previous one, the extrusion of the selected form and of every
// form, and the selected form as the editor's shaping path. Every count is
// computed before anything is built: past the builder's or the scratch
// arrays' capacities, into a full table, or for a degenerate path or section
// the result is -1 and nothing is built.
#include <math.h>  // Required for: isfinite()

#include <vector>

#include "mesh/builder/builder.h"  // Required for: CGenerator, NewGenerator(), DeleteGenerator()
#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"  // Required for: Triangularisation()
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/modelling/forms.h"
#include "scriptapi/modelling/modellinghooks.h"
#include "scriptapi/sceneobjects.h"

namespace {

enum {
  kBuilderVertices = 150000,
  kBuilderFaces = 50000,
  kSweepRing = 150000,
  kExtrudePoints = 10000,
  kExtrudeAllPoints = 100000,
};

CVector Ground(const CVector2& p) { return CVector{p.x, 0, p.y}; }

int Count(const CForm* f) { return f->count < 0 ? 0 : f->count > FORM_MAX_POINTS ? FORM_MAX_POINTS : f->count; }

// The builder at its full capacity; null without memory.
CGenerator* Builder() { return NewGenerator(kBuilderVertices, kBuilderFaces); }

void Vertex(CGenerator* g, const CVector& p) {
  CVertex& v = g->Vertices[g->nVertices++];
  v = CVertex();
  v.Stok = p;
}

void Face(CGenerator* g, int a, int b, int c) {
  CFace& f = g->Faces[g->nFaces];
  f = CFace();
  f.Init(a, b, c);
  g->nFaces++;
}

// A cap over the given points (world), triangulated as one polygon towards
// dir: its vertices copied into the builder, its triangles added with their
// corners in that order, or turned (t0, t2, t1).
bool Cap(CGenerator* g, const std::vector<CVector>& points, const CVector& dir, bool turn) {
  std::vector<CVertex> V(points.size());
  CList<CFigure> figures;
  CFigure* fig = figures.InsertLast();
  for (size_t i = 0; i < points.size(); i++) {
    V[i] = CVertex();
    V[i].Stok = points[i];
    fig->Add(int(i));
  }
  CTriangulationOutput out;
  Triangularisation(V.data(), &figures, dir, &out, 0, 0, 0, 0);
  bool ok = !out.Failed && g->nVertices + out.nVertices <= g->nVerticesMax && g->nFaces + out.nFaces <= g->nFacesMax;
  if (ok) {
    const int base = g->nVertices;
    for (int i = 0; i < out.nVertices; i++) Vertex(g, out.Vertices[i].Stok);
    for (int i = 0; i < out.nFaces; i++) {
      const CShortFace& t = out.Faces[i];
      if (turn) Face(g, base + t.n0, base + t.n2, base + t.n1);
      else Face(g, base + t.n0, base + t.n1, base + t.n2);
    }
  }
  out.Free();
  figures.Free();
  return ok;
}

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}

// The finishing steps and the append: the new index, or -1.
int Finish(CGenerator* g, const char* name) {
  CObject3D* o = g->nFaces > 0 ? g->pResObjet() : nullptr;
  DeleteGenerator(g);
  if (!o) return -1;
  o->SetFaces();
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nFaces; i++) {
    CFace& f = o->Faces[i];
    f.nT = 0, f.nT2 = 0, f.ref = 0, f.tag = 0, f.tag2 = 0;
  }
  o->PlanarMappingBound();
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->Status = 0;
  o->Status2 = 0;
  o->Env = 0;
  const int n = ScriptAppendObject(&Scene, SCRIPT_WORLD_TABLE, o, name);
  if (n < 0) DeleteObject(o);
  return n;
}

bool TableFull() { return Scene.nbWorld >= SCENE_OBJECTS; }

float Profile(const float* T, float x) {
  if (!isfinite(x)) return T[0];
  x = f_mod(x);
  const int i = (int)x;
  const float f = x - (float)i;
  const float a = T[i % FORM_PROFILE], b = T[(i + 1) % FORM_PROFILE];
  return a + (b - a) * f;
}

// Appends form f's world points at height y (reversed on request), moved by its position when moved.
std::vector<CVector> Outline(const CForm* f, float y, bool reversed, bool moved) {
  const int n = Count(f);
  std::vector<CVector> p;
  for (int k = 0; k < n; k++) {
    const CVector2& q = f->points[reversed ? n - 1 - k : k];
    const float px = moved ? f->translation.x : 0, py = moved ? f->translation.y : 0;
    p.push_back(CVector{q.x + px, y, q.y + py});
  }
  return p;
}

// One prism of form f into g: caps then sides, as the extrusion lays them.
bool Prism(CGenerator* g, const CForm* f, bool moved, bool bottom_first) {
  const int n = Count(f);
  const std::vector<CVector> top = Outline(f, 1, false, moved), bottom = Outline(f, -1, true, moved);
  const std::vector<CVector> low = Outline(f, -1, false, moved);
  if (!bottom_first) {
    if (!Cap(g, top, CVector{0, 1, 0}, true) || !Cap(g, bottom, CVector{0, -1, 0}, true)) return false;
    const int L = g->nVertices;
    if (L + 2 * n > g->nVerticesMax || g->nFaces + 2 * n > g->nFacesMax) return false;
    for (int i = 0; i < n; i++) Vertex(g, low[size_t(i)]);
    for (int i = 0; i < n; i++) Vertex(g, top[size_t(i)]);
    for (int i = 0; i < n; i++) {
      const int j = (i + 1) % n;
      Face(g, L + i, L + n + j, L + j);
      Face(g, L + i, L + n + i, L + n + j);
    }
    return true;
  }
  if (!Cap(g, bottom, CVector{0, -1, 0}, true)) return false;
  const int B = g->nVertices;
  if (B + n > g->nVerticesMax) return false;
  for (int i = 0; i < n; i++) Vertex(g, low[size_t(i)]);
  if (!Cap(g, top, CVector{0, 1, 0}, true)) return false;
  const int T = g->nVertices;
  if (T + n > g->nVerticesMax || g->nFaces + 2 * n > g->nFacesMax) return false;
  for (int i = 0; i < n; i++) Vertex(g, top[size_t(i)]);
  for (int i = 0; i < n; i++) {
    const int j = (i + 1) % n;
    Face(g, B + i, T + j, B + j);
    Face(g, B + i, T + i, T + j);
  }
  return true;
}

}  // namespace

float f_mod(float x) {
  if (!isfinite(x)) return 0;
  while (x < 0) x += 64;
  while (x > 64) x -= 64;
  return x;
}

float getHeightValue(float t) { return Profile(HEIGHTS, 63 * t * PERIOD) * AMPLITUDE; }
float getHeightValue2(float t) { return Profile(HEIGHTS2, 63 * t * PERIOD2) * AMPLITUDE2 + BASE2; }

int script_forms_uploadobjectrev(Variable*) {
  const char* name = "formsUploadObjectRev";
  if (!SelectedCF || !OldCF) return -1;
  const CForm* path = OldCF;
  const CForm* section = SelectedCF;
  const int nP = Count(path), nS = Count(section);
  const bool closed = path->open == 0;
  if (nP < 2 || nS < 3 || TableFull()) return -1;
  const long long ring = (long long)nP * nS;
  const long long sides = 2LL * nS * (closed ? nP : nP - 1);
  // Each cap has at most nS vertices and nS - 2 triangles.
  const long long caps_v = closed ? 0 : 2LL * nS, caps_f = closed ? 0 : 2LL * (nS - 2);
  if (ring > kSweepRing || ring + caps_v > kBuilderVertices || sides + caps_f > kBuilderFaces) return -1;
  CGenerator* g = Builder();
  if (!g) return -1;
  auto p = [&](int k) { return Ground(path->points[k]); };
  for (int D = 0; D < nP; D++) {
    CVector T;
    if (closed) T = p((D + 1) % nP) - p((D - 1 + nP) % nP);
    else if (D == 0) T = p(1 % nP) - p(0);
    else if (D == nP - 1) T = p(nP - 1) - p(nP - 2);
    else T = p(D + 1) - p(D - 1);
    const CVector N = Unit(CVector{-T.z, 0, T.x}), U{0, 1, 0};
    const float h1 = Profile(HEIGHTS, PERIOD * 63 * (float)D / (float)nP) * AMPLITUDE;
    const CVector C{path->points[D].x, h1, path->points[D].y};
    const float h2 = Profile(HEIGHTS2, PERIOD2 * 63 * (float)D / (float)nP) * AMPLITUDE2 + BASE2;
    const float s = path->lengths[D] * h2;
    for (int i = 0; i < nS; i++) {
      const CVector2& q = section->points[i];
      Vertex(g, C + (N * q.x + U * q.y) * s);
    }
  }
  for (int G = 0; G < (closed ? nP : nP - 1); G++) {
    const int K = (G + 1) % nP;
    for (int j = 0; j < nS; j++) {
      const int j2 = (j + 1) % nS;
      const int a = G * nS + j, b = G * nS + j2, c = K * nS + j2, d = K * nS + j;
      Face(g, a, c, b);
      Face(g, a, d, c);
    }
  }
  if (!closed) {
    std::vector<CVector> start, end;
    for (int i = 0; i < nS; i++) start.push_back(g->Vertices[i].Stok);
    for (int i = 0; i < nS; i++) end.push_back(g->Vertices[nP * nS - 1 - i].Stok);
    if (!Cap(g, start, Unit(p(nP - 1) - p(0)), false) || !Cap(g, end, Unit(p(nP - 2) - p(nP - 1)), false)) {
      DeleteGenerator(g);
      return -1;
    }
  }
  return Finish(g, name);
}

int script_forms_uploadobjectextrude(Variable*) {
  const char* name = "formsUploadObjectExtrude";
  if (!SelectedCF) return -1;
  const int n = Count(SelectedCF);
  if (n < 3 || n > kExtrudePoints || TableFull()) return -1;
  CGenerator* g = Builder();
  if (!g) return -1;
  if (!Prism(g, SelectedCF, false, false)) {
    DeleteGenerator(g);
    return -1;
  }
  return Finish(g, name);
}

int script_forms_uploadobjectextrudeall(Variable*) {
  const char* name = "formsUploadObjectExtrudeAll";
  if (!Formes.First || TableFull()) return -1;
  long long points = 0;
  for (CElement<CLForm>* l = Formes.First; l; l = l->next)
    for (CElement<CForm>* e = l->data.First; e; e = e->next)
      if (Count(&e->data) >= 3) points += Count(&e->data);
  // Each point gives at most four vertices and four faces.
  if (points > kExtrudeAllPoints || 4 * points > kBuilderVertices || 4 * points > kBuilderFaces) return -1;
  CGenerator* g = Builder();
  if (!g) return -1;
  for (CElement<CLForm>* l = Formes.First; l; l = l->next)
    for (CElement<CForm>* e = l->data.First; e; e = e->next)
      if (Count(&e->data) >= 3 && !Prism(g, &e->data, true, true)) {
        DeleteGenerator(g);
        return -1;
      }
  return Finish(g, name);
}

int script_forms_uploadshape(Variable*) {
  CList<CVector>* path = ModellingShapingPath();
  if (!SelectedCF || !path) return 0;
  path->Free();
  const int n = Count(SelectedCF);
  for (int i = 0; i < n; i++) path->Add(Ground(SelectedCF->points[i]));
  if (SelectedCF->open == 0 && n > 0) path->Add(Ground(SelectedCF->points[0]));
  return 0;
}
