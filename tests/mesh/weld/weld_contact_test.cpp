// Welding by rules (windowed and quadratic welds), the spatial hash of vertices,
// collinear edges and the contact test between objects.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace {

using Corners = std::array<int, 3>;

// An object released at the end of the scope (null allowed).
struct Owned {
  CObject3D* o;
  explicit Owned(CObject3D* p) : o(p) {}
  ~Owned() { DeleteObject(o); }
  CObject3D* operator->() const { return o; }
};

// A triangle soup: every face gets three vertices of its own at the given points.
CObject3D* Soup(const std::vector<CVector>& p, const std::vector<Corners>& tris) {
  CObject3D* o = new CObject3D;
  o->Init(3 * (int)tris.size(), (int)tris.size());
  for (size_t f = 0; f < tris.size(); ++f) {
    for (int c = 0; c < 3; ++c) o->Vertices[3 * f + c].Stok = p[tris[f][c]];
    o->Faces[f].Init(3 * (int)f, 3 * (int)f + 1, 3 * (int)f + 2);
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// The closed box [-1, 1]^3 as 12 triangles with one winding direction.
CObject3D* BoxSoup() {
  std::vector<CVector> p(8);
  for (int i = 0; i < 8; ++i) p[i].Init(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f);
  const int quads[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  std::vector<Corners> tris;
  for (const auto& q : quads) {
    Corners a{q[0], q[1], q[2]}, b{q[0], q[2], q[3]};
    CVector n;
    n.cross(p[a[2]] - p[a[0]], p[a[1]] - p[a[0]]);
    const CVector centre = (p[q[0]] + p[q[2]]) * 0.5f;
    if (n.dot(centre) < 0) std::swap(a[1], a[2]), std::swap(b[1], b[2]);
    tris.push_back(a);
    tris.push_back(b);
  }
  return Soup(p, tris);
}

// Every directed edge appears once and its reverse once: a closed surface whose
// faces agree in winding.
void ExpectClosedAndConsistent(const CObject3D& o) {
  std::map<std::pair<int, int>, int> edges;
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int i = 0; i < 3; ++i) ++edges[{c[i], c[(i + 1) % 3]}];
  }
  for (const auto& e : edges) {
    EXPECT_EQ(e.second, 1) << e.first.first << "-" << e.first.second;
    const auto back = edges.find({e.first.second, e.first.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1) << e.first.first << "-" << e.first.second;
  }
}

struct Welder {
  const char* name;
  std::function<CObject3D*(CObject3D*)> weld;
};

const Welder kWelders[] = {
    {"ConvertLinearSimple", [](CObject3D* o) { return o->ConvertLinearSimple(1); }},
    {"ConvertLinearSimple_m", [](CObject3D* o) { return o->ConvertLinearSimple_m(0.001f, 0.001f); }},
    {"ConvertLinearNTLV", [](CObject3D* o) { return o->ConvertLinearNTLV(1); }},
    {"ConvertLinearMap2", [](CObject3D* o) { return o->ConvertLinearMap2(1); }},
    {"_ConvertLinear", [](CObject3D* o) { return _ConvertLinear(o); }},
    {"ConvertConnerie", [](CObject3D* o) { return ConvertConnerie(o); }},
};

TEST(WeldContact, BoxSoupWeldsToEightCornersWithConsistentNeighbours) {
  for (const Welder& w : kWelders) {
    SCOPED_TRACE(w.name);
    Owned box(BoxSoup());
    ASSERT_EQ(box->nVertices, 36);
    const double volume = Volume(*box.o);
    ASSERT_NEAR(f_abs((float)volume), 8.0, 1e-5);
    Owned r(w.weld(box.o));
    ASSERT_NE(r.o, nullptr);
    EXPECT_EQ(r->nVertices, 8);
    EXPECT_EQ(r->nFaces, 12);
    ExpectFacesWellFormed(*r.o, r->Faces[0].tag);
    ExpectClosedAndConsistent(*r.o);
    EXPECT_NEAR(Volume(*r.o), volume, 1e-5);
    r->SetF012();
    for (int f = 0; f < r->nFaces; ++f) {
      const CFace& t = r->Faces[f];
      EXPECT_TRUE(t.f01 >= 0 && t.f12 >= 0 && t.f20 >= 0) << "face " << f;
    }
    for (int i = 0; i < r->nVertices; ++i) EXPECT_NEAR(r->Vertices[i].Norm.Norme(), 1.0f, 1e-4) << i;
  }
}

// Two triangles (0 1 2) and (2 1 3) as a soup of six vertices: corners 2 and 1
// of the first face reappear as vertices 3 and 4 in the second. Point 1 is the
// origin, and mapping follows x and y.
struct Pair {
  CObject3D* o;
  Pair() {
    const CVector p[4] = {{-1, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {0, 1, 0}};
    o = Soup({p[0], p[1], p[2], p[3]}, {{0, 1, 2}, {2, 1, 3}});
    for (int i = 0; i < 6; ++i) o->Vertices[i].Map.Init(o->Vertices[i].Stok.x, o->Vertices[i].Stok.y);
  }
  ~Pair() { DeleteObject(o); }
  // Moves vertex 4 (the second copy of the origin) by (dx, 0, 0) and its mapping
  // by (du, 0): exact offsets from the first copy.
  Pair& Shift(float dx, float du) {
    o->Vertices[4].Stok.x += dx;
    o->Vertices[4].Map.x += du;
    return *this;
  }
};

TEST(WeldContact, TolerancesAtTheirBoundaries) {
  auto below = [](float v) { return nextafterf(v, 0.0f); };
  struct Case {
    const char* name;
    float dx, du;
    std::function<void(CObject3D*)> prepare;
    std::function<CObject3D*(CObject3D*)> weld;
    int vertices;
  };
  auto none = [](CObject3D*) {};
  const float s = 0.00001f;  // SMALLF at low precision
  const std::vector<Case> cases = {
      {"Simple: distance just below c x SMALLF", below(s), 0, none, [](CObject3D* o) { return o->ConvertLinearSimple(1); }, 4},
      {"Simple: distance equal to c x SMALLF", s, 0, none, [](CObject3D* o) { return o->ConvertLinearSimple(1); }, 5},
      {"Simple: mapping apart by 0.1 still merges", 0, 0.1f, none, [](CObject3D* o) { return o->ConvertLinearSimple(1); }, 4},
      {"Simple_m: distance just below c", below(0.01f), 0, none, [](CObject3D* o) { return o->ConvertLinearSimple_m(0.01f, 0.01f); }, 4},
      {"Simple_m: distance equal to c", 0.01f, 0, none, [](CObject3D* o) { return o->ConvertLinearSimple_m(0.01f, 0.01f); }, 5},
      {"Simple_m: mapping apart by 0.1, d = 0.01", 0, 0.1f, none, [](CObject3D* o) { return o->ConvertLinearSimple_m(0.01f, 0.01f); }, 5},
      {"Simple_m: mapping just below d", 0, below(0.01f), none, [](CObject3D* o) { return o->ConvertLinearSimple_m(0.01f, 0.01f); }, 4},
      {"NTLV: distance just below c x SMALLF", below(s), 0, none, [](CObject3D* o) { return o->ConvertLinearNTLV(1); }, 4},
      {"NTLV: distance equal to c x SMALLF", s, 0, none, [](CObject3D* o) { return o->ConvertLinearNTLV(1); }, 5},
      {"NTLV: faces of different nL never merge", 0, 0, [](CObject3D* o) { o->Faces[1].nL = 3; },
       [](CObject3D* o) { return o->ConvertLinearNTLV(1000); }, 6},
      {"NTLV: light-map coordinates apart", 0, 0, [](CObject3D* o) { o->Vertices[3].Map2.Init(0.1f, 0); o->Vertices[4].Map2.Init(0.1f, 0); },
       [](CObject3D* o) { return o->ConvertLinearNTLV(1); }, 6},
      {"Map2: squared distance just below c x SMALLF", sqrtf(100 * s) * 0.999f, 0, none, [](CObject3D* o) { return o->ConvertLinearMap2(100); }, 4},
      {"Map2: squared distance above c x SMALLF", sqrtf(100 * s) * 1.001f, 0, none, [](CObject3D* o) { return o->ConvertLinearMap2(100); }, 5},
      {"Map2: faces of different tags never merge", 0, 0, [](CObject3D* o) { o->Faces[1].tag = 1; }, [](CObject3D* o) { return o->ConvertLinearMap2(1); }, 6},
      {"FullNorm: any mapping with d < 0", 0.05f, 5.0f, none, [](CObject3D* o) { return o->ConvertLinearFullNorm(0.1f, -1); }, 4},
      {"FullNorm: mapping beyond d", 0, 0.2f, none, [](CObject3D* o) { return o->ConvertLinearFullNorm(0.1f, 0.1f); }, 5},
      {"FullNorm: normals at 0.7 never merge", 0, 0,
       [](CObject3D* o) {
         o->Vertices[4].Norm.Init(sqrtf(1 - 0.49f), 0, 0.7f);
         o->Vertices[1].Norm.Init(0, 0, 1);
       },
       [](CObject3D* o) { return o->ConvertLinearFullNorm(0.1f, -1); }, 5},
      {"FullNorm: only corners of tagged faces move", 0, 0, [](CObject3D* o) { o->Faces[0].tag = 1; },
       [](CObject3D* o) { return o->ConvertLinearFullNorm(0.1f, -1); }, 6},
      {"FullNorm: corners of the tagged second face move to any earlier vertex", 0, 0, [](CObject3D* o) { o->Faces[1].tag = 1; },
       [](CObject3D* o) { return o->ConvertLinearFullNorm(0.1f, -1); }, 4},
      {"_ConvertLinear: distance just below c (not squared)", below(0.01f), 0, none, [](CObject3D* o) { return _ConvertLinear(o, 0.01f, 0.001f); }, 4},
      {"_ConvertLinear: distance equal to c", 0.01f, 0, none, [](CObject3D* o) { return _ConvertLinear(o, 0.01f, 0.001f); }, 5},
      {"_ConvertLinear: squared mapping 0.01 below d = 0.011", 0, 0.1f, none, [](CObject3D* o) { return _ConvertLinear(o, 0.01f, 0.011f); }, 4},
      {"_ConvertLinear: squared mapping 0.01 above d = 0.009", 0, 0.1f, none, [](CObject3D* o) { return _ConvertLinear(o, 0.01f, 0.009f); }, 5},
      {"Connerie: distance 0.00009", 0.00009f, 0, none, [](CObject3D* o) { return ConvertConnerie(o); }, 4},
      {"Connerie: distance 0.00011", 0.00011f, 0, none, [](CObject3D* o) { return ConvertConnerie(o); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.Shift(c.dx, c.du);
    c.prepare(p.o);
    Owned r(c.weld(p.o));
    ASSERT_NE(r.o, nullptr);
    EXPECT_EQ(r->nVertices, c.vertices);
    ASSERT_EQ(r->nFaces, 2);
    for (int f = 0; f < 2; ++f) r->Faces[f].tag = 0;  // the cases tag faces of their own
    ExpectFacesWellFormed(*r.o, 0);
  }
}

TEST(WeldContact, PrecisionSettingChangesTheDefaultQuadraticWeld) {
  const float saved = SMALLF;
  for (float smallf : {0.00001f, 0.000001f}) {
    SMALLF = smallf;
    Pair p;
    p.Shift(0.000005f, 0.0009f);  // inside 0.00001 only; mapping inside 0.001 squared
    Owned r(_ConvertLinear(p.o));
    EXPECT_EQ(r->nVertices, smallf > 0.000005f ? 4 : 5) << smallf;
  }
  SMALLF = saved;
}

TEST(WeldContact, CollapsedFacesAndEmptySources) {
  // Face 1's corners lie within the tolerance of one point.
  const CVector p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {5, 5, 5.000001f}};
  for (const Welder& w : kWelders) {
    SCOPED_TRACE(w.name);
    Owned o(Soup({p[0], p[1], p[2], p[3], p[4]}, {{0, 1, 2}, {3, 4, 3}}));
    Owned r(w.weld(o.o));
    const bool keepsAll = strcmp(w.name, "ConvertConnerie") == 0;
    EXPECT_EQ(r->nFaces, keepsAll ? 2 : 1);
    EXPECT_EQ(r->nVertices, 4);
    Owned empty(new CObject3D);
    Owned e(w.weld(empty.o));
    ASSERT_NE(e.o, nullptr);
    EXPECT_EQ(e->nVertices, 0);
    EXPECT_EQ(e->nFaces, 0);
  }
  // FullNorm keeps the collapsed face with three equal indices; without faces it gives null.
  Owned o(Soup({p[0], p[1], p[2], p[3], p[4]}, {{0, 1, 2}, {3, 4, 3}}));
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Norm.Init(0, 0, 1);
  Owned r(o->ConvertLinearFullNorm(0.001f, -1));
  ASSERT_EQ(r->nFaces, 2);
  const CFace& f = r->Faces[0].v0 == r->Faces[0].v1 ? r->Faces[0] : r->Faces[1];
  EXPECT_TRUE(f.v0 == f.v1 && f.v1 == f.v2);
  Owned empty(new CObject3D);
  empty->Init(3, 0);
  EXPECT_EQ(empty->ConvertLinearFullNorm(1, 1), nullptr);
}

TEST(WeldContact, CarriedValuesNamesAndKeyFrames) {
  Pair p;
  CObject3D* o = p.o;
  memset(o->Name, 'x', sizeof o->Name);  // no terminator: the copy becomes "OBJ"
  o->Coo.Init(1, 2, 3);
  o->Rot.Init(4, 5, 6);
  o->Layer = 7;
  o->Status2 = 99;
  o->Properties[3] = 11;
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[6]();
    for (int i = 0; i < 6; ++i) o->Keys[k][i].Stok = o->Vertices[i].Stok * (float)(k + 2);
  }
  o->AnimString = static_cast<char*>(calloc(8, 1));
  memcpy(o->AnimString, "a\0b", 4);
  char* names = o->AnimString;

  Owned r(o->ConvertLinearSimple(1));
  EXPECT_STREQ(r->Name, "OBJ");
  EXPECT_EQ(r->Coo.z, 3.0f);
  EXPECT_EQ(r->Rot.x, 4.0f);
  EXPECT_EQ(r->Layer, 7);
  EXPECT_EQ(r->Properties[3], 11);
  EXPECT_EQ(r->Status2, 2);  // kept from construction
  EXPECT_EQ(r->AnimString, names);
  EXPECT_EQ(o->AnimString, nullptr);
  ASSERT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nKeys, 2);
  // Each key record follows its result vertex: the positions are those of key 0.
  for (int j = 0; j < 4; ++j) {
    const CVector base = r->Vertices[j].Stok * 0.5f;
    for (int k = 0; k < 2; ++k) {
      const CVector want = base * (float)(k + 2);
      EXPECT_EQ(r->Keys[k][j].Stok.x, want.x);
      EXPECT_EQ(r->Keys[k][j].Stok.y, want.y);
      EXPECT_NEAR(f_abs(r->Keys[k][j].Norm.z), 1.0f, 1e-5);
    }
  }
  ExpectFacesWellFormed(*r.o, 0);

  // The light-map variant has no name and no key frames.
  Pair q;
  strcpy(q.o->Name, "named");
  Owned n(q.o->ConvertLinearNTLV(1));
  EXPECT_STREQ(n->Name, "");
  EXPECT_EQ(n->nKeys, 0);
}

// Independent windowed weld: the plain scan over the same ordering, for the
// variants whose representative must still be one (repsOnly) or may be any
// earlier vertex.
struct Reference {
  std::vector<int> reps;
  std::vector<Corners> faces;
};

Reference ScanWeld(CObject3D* o, bool repsOnly, const std::function<bool(const CVertex&, const CVertex&)>& test) {
  const int w = o->ReorderY();
  const int n = o->nVertices;
  std::vector<int> target(n, -1), index(n, -1);
  for (int i = 0; i < n; ++i) {
    for (int k = i - 2 * w < 0 ? 0 : i - 2 * w; k < i; ++k) {
      if (repsOnly && target[k] >= 0) continue;
      if (test(o->Vertices[i], o->Vertices[k])) {
        target[i] = target[k] < 0 ? k : target[k];
        break;
      }
    }
  }
  Reference r;
  for (int i = 0; i < n; ++i)
    if (target[i] < 0) index[i] = (int)r.reps.size(), r.reps.push_back(i);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& t = o->Faces[f];
    auto at = [&](int v) { return index[target[v] < 0 ? v : target[v]]; };
    const Corners c{at(t.v0), at(t.v1), at(t.v2)};
    if (c[0] != c[1] && c[1] != c[2] && c[0] != c[2]) r.faces.push_back(c);
  }
  return r;
}

TEST(WeldContact, WindowedWeldMatchesThePlainScan) {
  // A long strip of points, some closer than the tolerance, and a soup of faces
  // over them whose corner copies are jittered to around the tolerance.
  const float t = 0.001f;
  Rng rng{17};
  std::vector<CVector> base;
  float x = 0;
  for (int i = 0; i < 700; ++i) {
    const float steps[3] = {0.4f * t, 3 * t, 0.01f};
    x += steps[rng.Below(3)];
    base.push_back(CVector{x, 0.002f * (float)rng.Below(3), 0.0f});
  }
  std::vector<Corners> tris;
  for (int f = 0; f < 900; ++f) {
    const int a = (int)rng.Below(698);
    tris.push_back({a, a + 1, a + 2});
  }
  const float jitter[5] = {0, 0.3f * t, 0.6f * t, 0.99f * t, 1.5f * t};
  auto jittered = [&]() {
    CObject3D* o = Soup(base, tris);
    Rng r{5};
    for (int i = 0; i < o->nVertices; ++i) {
      CVertex& v = o->Vertices[i];
      (r.Below(2) ? v.Stok.y : v.Stok.z) += jitter[r.Below(5)];
      v.Map.Init(jitter[r.Below(5)], 0);
      v.Norm.Init(0, r.Below(4) == 0 ? 1.0f : 0.0f, r.Below(4) == 0 ? 0.0f : 1.0f);
    }
    return o;
  };
  struct Variant {
    const char* name;
    bool repsOnly;
    std::function<CObject3D*(CObject3D*)> weld;
    std::function<bool(const CVertex&, const CVertex&)> test;
  };
  auto d2 = [](const CVector& a, const CVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
  };
  auto m2 = [](const CVector2& a, const CVector2& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
  const Variant variants[] = {
      {"Simple_m", true, [&](CObject3D* o) { return o->ConvertLinearSimple_m(t, 0.0008f); },
       [&](const CVertex& i, const CVertex& k) { return d2(i.Stok, k.Stok) < t * t && m2(i.Map, k.Map) < 0.0008f * 0.0008f; }},
      {"FullNorm", false, [&](CObject3D* o) { return o->ConvertLinearFullNorm(t, 0.0008f); },
       [&](const CVertex& i, const CVertex& k) {
         return d2(i.Stok, k.Stok) < t * t && i.Norm.dot(k.Norm) > 0.7f && m2(i.Map, k.Map) < 0.0008f * 0.0008f;
       }},
  };
  // Far: the strip moved a hundred million units along x (beyond the search's
  // cell range), with one vertex not a number; the scan still decides.
  auto far = [&]() {
    CObject3D* o = jittered();
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.x += 1e8f;
    o->Vertices[o->nVertices / 2].Stok.y = NAN;
    return o;
  };
  for (bool farAway : {false, true}) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(v.name);
      SCOPED_TRACE(farAway ? "far" : "near");
      Owned a(farAway ? far() : jittered()), b(farAway ? far() : jittered());
      const Reference ref = ScanWeld(b.o, v.repsOnly, v.test);
      Owned r(v.weld(a.o));
      ASSERT_LT(ref.reps.size(), (size_t)a->nVertices * 3 / 4);  // plenty welded
      if (!farAway) { ASSERT_GT(ref.reps.size(), base.size()); }  // and plenty kept apart
      ASSERT_GT(ref.reps.size(), 10u);
      ASSERT_EQ(r->nVertices, (int)ref.reps.size());
      for (int j = 0; j < r->nVertices; ++j)  // bit for bit: one y is not a number
        EXPECT_EQ(memcmp(&r->Vertices[j].Stok, &b->Vertices[ref.reps[j]].Stok, sizeof(CVector)), 0) << j;
      // FullNorm keeps every face; the reference lists the non-degenerate ones.
      int n = 0;
      for (int f = 0; f < r->nFaces; ++f) {
        const CFace& t3 = r->Faces[f];
        if (t3.v0 == t3.v1 || t3.v1 == t3.v2 || t3.v0 == t3.v2) continue;
        ASSERT_LT(n, (int)ref.faces.size());
        ExpectFace(t3, ref.faces[n][0], ref.faces[n][1], ref.faces[n][2]);
        ++n;
      }
      EXPECT_EQ(n, (int)ref.faces.size());
    }
  }
}

// The quadratic welds against their rule scanned pair by pair: each vertex goes
// to the first earlier one still its own representative within the distance
// and the mapping distance; no ordering first.
TEST(WeldContact, QuadraticWeldsMatchThePairScan) {
  Rng rng{23};
  std::vector<CVector> base;
  for (int i = 0; i < 400; ++i)
    base.push_back(CVector{0.001f * (float)rng.Below(60), 0.0f, 0.001f * (float)rng.Below(5)});
  std::vector<Corners> tris;
  for (int f = 0; f < 500; ++f) tris.push_back({(int)rng.Below(400), (int)rng.Below(400), (int)rng.Below(400)});
  struct Variant {
    const char* name;
    float c, d;  // distance, squared mapping distance
    bool keepsDegenerate;
    std::function<CObject3D*(CObject3D*)> weld;
  };
  const Variant variants[] = {
      {"_ConvertLinear", SMALLF, 0.001f, false, [](CObject3D* o) { return _ConvertLinear(o); }},
      {"_ConvertLinear wide", 0.0015f, 0.0004f, false,
       [](CObject3D* o) { return _ConvertLinear(o, 0.0015f, 0.0004f); }},
      {"ConvertConnerie", 0.0001f, 0.0001f, true, [](CObject3D* o) { return ConvertConnerie(o); }},
  };
  for (const Variant& v : variants) {
    for (bool farAway : {false, true}) {
      SCOPED_TRACE(v.name);
      SCOPED_TRACE(farAway ? "far" : "near");
      // Corner copies moved by steps around the variant's distance; mapping
      // steps around its mapping distance.
      auto make = [&]() {
        CObject3D* o = Soup(base, tris);
        Rng r{9};
        const float moves[4] = {0, 0.4f * v.c, 0.9f * v.c, 1.6f * v.c};
        const float maps[3] = {0, 0.5f * sqrtf(v.d), 1.5f * sqrtf(v.d)};
        for (int i = 0; i < o->nVertices; ++i) {
          CVertex& x = o->Vertices[i];
          x.Stok.y += moves[r.Below(4)];
          x.Map.Init(maps[r.Below(3)], 0);
          if (farAway) x.Stok.x += 1e8f;
        }
        if (farAway) o->Vertices[o->nVertices / 3].Stok.z = NAN;
        return o;
      };
      Owned a(make()), b(make());
      const int n = b->nVertices;
      std::vector<int> target(n, -1), index(n, -1);
      for (int j = 1; j < n; ++j)
        for (int k = 0; k < j; ++k) {
          const CVertex &p = b->Vertices[j], &q = b->Vertices[k];
          const float dx = p.Stok.x - q.Stok.x, dy = p.Stok.y - q.Stok.y, dz = p.Stok.z - q.Stok.z;
          const float mu = p.Map.x - q.Map.x, mv = p.Map.y - q.Map.y;
          if (target[k] < 0 && sqrtf(dx * dx + dy * dy + dz * dz) < v.c && mu * mu + mv * mv < v.d) {
            target[j] = k;
            break;
          }
        }
      std::vector<int> reps;
      for (int i = 0; i < n; ++i)
        if (target[i] < 0) index[i] = (int)reps.size(), reps.push_back(i);
      Owned r(v.weld(a.o));
      ASSERT_LT(reps.size(), (size_t)n * 9 / 10);  // plenty welded
      // and plenty kept apart (far away, the float steps put many together)
      if (!farAway) { ASSERT_GT(reps.size(), base.size() / 2); }
      ASSERT_GT(reps.size(), 10u);
      ASSERT_EQ(r->nVertices, (int)reps.size());
      for (int j = 0; j < r->nVertices; ++j)
        EXPECT_EQ(memcmp(&r->Vertices[j].Stok, &b->Vertices[reps[j]].Stok, sizeof(CVector)), 0) << j;
      int f = 0;
      for (int t = 0; t < b->nFaces; ++t) {
        const CFace& s3 = b->Faces[t];
        auto at = [&](int x) { return index[target[x] < 0 ? x : target[x]]; };
        const int c0 = at(s3.v0), c1 = at(s3.v1), c2 = at(s3.v2);
        if (!v.keepsDegenerate && (c0 == c1 || c1 == c2 || c0 == c2)) continue;
        ASSERT_LT(f, r->nFaces);
        ExpectFace(r->Faces[f], c0, c1, c2);
        ++f;
      }
      EXPECT_EQ(f, r->nFaces);
    }
  }
}

TEST(WeldContact, ConnerieTakesSourcesPastItsOldCapacity) {
  // 51,000 faces over three points: every corner welds, every face stays.
  std::vector<Corners> tris(51000, Corners{0, 1, 2});
  Owned o(Soup({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, tris));
  o->Faces[5].nL = 4;
  o->Faces[5].tag = 9;
  o->Faces[5].nT = 6;
  o->Faces[5].mp1.Init(0.5f, 0.5f);
  Owned r(ConvertConnerie(o.o));
  ASSERT_EQ(r->nVertices, 3);
  ASSERT_EQ(r->nFaces, 51000);
  ExpectFace(r->Faces[50999], 0, 1, 2);
  EXPECT_EQ(r->Faces[5].nT, 6);
  EXPECT_EQ(r->Faces[5].nL, 0);
  EXPECT_EQ(r->Faces[5].tag, 0);
  EXPECT_EQ(r->Faces[5].mp1.x, 0.0f);
  EXPECT_STREQ(r->Name, "");
}

TEST(WeldContact, SetTagTopoPacksThreeCells) {
  Obj o;
  o.Init(4, 0);
  o.Vertices[0].Stok.Init(1, 0, 0);
  o.Vertices[1].Stok.Init(-1, 0, 0);
  o.Vertices[2].Stok.Init(0, 0.5f, 0);
  o.Vertices[3].Stok.Init(0, 0, 0);
  o.SetTagTopo();
  // (iz * 512 + iy) * 512 + ix with each cell x * 256 + 256.
  EXPECT_EQ(o.Vertices[0].tag2, 67240448);  // ix 512 spills into the next field
  EXPECT_EQ(o.Vertices[1].tag2, 67239936);
  EXPECT_EQ(o.Vertices[2].tag2, 67305728);
  EXPECT_EQ(o.Vertices[3].tag2, 67240192);
  // Every vertex at the origin: the middle cell, no division by zero.
  for (int i = 0; i < 4; ++i) o.Vertices[i].Stok.Init(0, 0, 0);
  o.SetTagTopo();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(o.Vertices[i].tag2, 67240192);
}

TEST(WeldContact, EdgeConfondue) {
  const struct {
    CVector a, b, c, d;
    int expected;
    const char* name;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1, "identical"},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, "reversed"},
      {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 1, "one line, apart along it"},
      {{0, 0, 0}, {1, 0, 0}, {0, 0.2f, 0}, {1, 0.2f, 0}, 0, "parallel 0.2 apart"},
      {{0, 0, 0}, {1, 0, 0}, {0, 0.05f, 0}, {1, 0.05f, 0}, 1, "parallel 0.05 apart"},
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, "perpendicular through one point"},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, "first edge of length 0"},
  };
  Obj o;
  for (const auto& c : cases) EXPECT_EQ(o.EdgeConfondue(c.a, c.b, c.c, c.d), c.expected) << c.name;
}

// A single-vertex object at p with Calc and Bounds filled, as the caller keeps them.
void Point(CObject3D& o, CVector p) {
  o.Init(1, 0);
  o.Vertices[0].Stok = o.Vertices[0].Calc = p;
  const float b[6] = {p.x, p.x, p.y, p.y, p.z, p.z};
  memcpy(o.Bounds, b, sizeof b);
}

TEST(WeldContact, LinkedByNearestVertices) {
  const struct {
    CVector q;
    int expected;
    const char* name;
  } cases[] = {
      {{0.05f, 0, 0}, 1, "0.05 apart"},
      {{0.2f, 0, 0}, 0, "0.2 apart"},
      {{0.2f, 0.2f, 0.2f}, 0, "apart on every axis: box early-out"},
      {{0, 0.0999f, 0}, 1, "just inside 0.1"},
  };
  for (const auto& c : cases) {
    Obj a, b;
    Point(a, {0, 0, 0});
    Point(b, c.q);
    EXPECT_EQ(a.Linked(&b), c.expected) << c.name;
    EXPECT_EQ(b.Linked(&a), c.expected) << c.name;
  }
  Obj a, empty;
  Point(a, {0, 0, 0});
  EXPECT_EQ(a.Linked(&empty), 0);
  EXPECT_EQ(a.Linked(nullptr), 0);
}

// The contact rule pair by pair, as the link pass applied it before the grid:
// the box early-out, then any pair whose float distance is below 0.1.
int PairwiseLinked(const CObject3D& a, const CObject3D& b) {
  if (a.nVertices <= 0 || b.nVertices <= 0) return 0;
  auto apart = [](float p, float lo, float hi) { return p <= lo - 0.1f || p >= hi + 0.1f; };
  bool far = true;
  for (int k = 0; k < 3 && far; ++k)
    far = apart(b.Bounds[2 * k], a.Bounds[2 * k], a.Bounds[2 * k + 1]) &&
          apart(a.Bounds[2 * k], b.Bounds[2 * k], b.Bounds[2 * k + 1]);
  if (far) return 0;
  for (int i = 0; i < a.nVertices; ++i)
    for (int j = 0; j < b.nVertices; ++j) {
      const CVector& p = a.Vertices[i].Calc;
      const CVector& q = b.Vertices[j].Calc;
      const float x = p.x - q.x, y = p.y - q.y, z = p.z - q.z;
      if (sqrtf(x * x + y * y + z * z) < 0.1f) return 1;
    }
  return 0;
}

// An object of the given positions (Stok and Calc) and faces over its first
// vertices, boxed as the link pass boxes world objects.
void Place(CObject3D& o, const std::vector<CVector>& points, int faces = 0) {
  o.Init((int)points.size(), faces);
  for (size_t i = 0; i < points.size(); ++i) o.Vertices[i].Stok = o.Vertices[i].Calc = points[i];
  for (int f = 0; f < faces; ++f) o.Faces[f].Init(f % o.nVertices, (f + 1) % o.nVertices, (f + 2) % o.nVertices);
  float* b = o.Bounds;
  b[0] = b[2] = b[4] = 10000000.0f;
  b[1] = b[3] = b[5] = -10000000.0f;
  for (const CVector& p : points) {
    const float c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      if (c[k] < b[2 * k]) b[2 * k] = c[k];
      if (c[k] > b[2 * k + 1]) b[2 * k + 1] = c[k];
    }
  }
}

// v moved by `steps` floats (towards +inf when positive).
float Ulps(float v, int steps) {
  for (; steps > 0; --steps) v = nextafterf(v, INFINITY);
  for (; steps < 0; ++steps) v = nextafterf(v, -INFINITY);
  return v;
}

// The points and 64 more from 5 to 68 away along x (on the side of `side`),
// beyond the other object's reach: enough pairs for the grid.
std::vector<CVector> Padded(std::vector<CVector> points, int side) {
  const CVector p = points[0];
  for (int k = 0; k < 64; ++k) points.push_back({p.x + side * (5.0f + k), p.y, p.z});
  return points;
}

// Linked both ways agrees with the pairwise rule.
void ExpectPairwise(CObject3D& a, CObject3D& b, const std::string& what) {
  const int want = PairwiseLinked(a, b);
  EXPECT_EQ(a.Linked(&b), want) << what;
  EXPECT_EQ(b.Linked(&a), want) << what;
}

// Pairs at the distance bound: 0.1 and its neighbouring floats along an axis and
// across the diagonals, at bases on both sides of cell edges (multiples of 1/8)
// and where the float spacing is coarse.
TEST(WeldContact, LinkedTiesAtTheBoundMatchThePairwiseRule) {
  const float bases[] = {0, -0.0f, 0.125f, -0.125f, 0.0625f, 0.05f, -0.05f, 0.124999f, 100.0f, -1000.5f, 65536.0f,
                         1048576.0f, 3.0e7f};
  const float r2 = 0.0707106781f, r3 = 0.0577350269f;  // 0.1 / sqrt(2), 0.1 / sqrt(3)
  const CVector directions[] = {{0.1f, 0, 0}, {0, -0.1f, 0}, {0, 0, 0.1f}, {r2, r2, 0}, {0, -r2, r2}, {r3, r3, r3},
                                {-r3, r3, -r3}};
  int linked = 0, total = 0;
  for (float base : bases)
    for (const CVector& d : directions)
      for (int steps = -2; steps <= 2; ++steps) {
        const CVector p{base, base * 0.5f, -base};
        CVector q = p + d;
        q.x = d.x != 0 ? Ulps(q.x, d.x > 0 ? steps : -steps) : q.x;
        q.y = d.y != 0 ? Ulps(q.y, d.y > 0 ? steps : -steps) : q.y;
        q.z = d.z != 0 ? Ulps(q.z, d.z > 0 ? steps : -steps) : q.z;
        Obj a, b;
        Place(a, Padded({p}, -1));
        Place(b, Padded({q}, 1));
        ExpectPairwise(a, b, std::to_string(base) + " step " + std::to_string(steps));
        linked += PairwiseLinked(a, b);
        ++total;
      }
  // The bound falls inside the steps: both answers come up.
  EXPECT_GT(linked, total / 5);
  EXPECT_LT(linked, total * 4 / 5);
  // Offsets whose exact length passes 0.1 (squares 0.01000000006 and
  // 0.01000000007) while the float rule, its rounding down, takes them.
  const uint32_t past[][3] = {{0x3dca3a04, 0xbc7a1509, 0x3b861578}, {0xbd85140e, 0x3d9aba84, 0x3c08c409}};
  for (const auto& bits : past) {
    CVector q;
    memcpy(&q.x, &bits[0], 4);
    memcpy(&q.y, &bits[1], 4);
    memcpy(&q.z, &bits[2], 4);
    const double exact = (double)q.x * q.x + (double)q.y * q.y + (double)q.z * q.z;
    EXPECT_GE(exact, 0.01);
    Obj a, b;
    Place(a, Padded({{0, 0, 0}}, -1));
    Place(b, Padded({q}, 1));
    EXPECT_EQ(PairwiseLinked(a, b), 1);
    ExpectPairwise(a, b, "exactly past 0.1");
  }
}

// Random objects on a lattice of 0.025 with ties nudged by a float or two,
// duplicates, cell edges, and non-finite or huge coordinates: small ones (the
// rule itself) and ones past 4096 pairs (the grid), whose x ranges meet at 0.1
// so that the pairs across decide.
TEST(WeldContact, LinkedMatchesThePairwiseRuleOnRandomObjects) {
  Rng rng{20240611};
  const float specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0x1p58f, Ulps(0x1p58f, -1), -0x1p58f, 3.4e38f,
                            -0.0f};
  // base + 0.025 (from + 0 .. count - 1).
  auto coordinate = [&](float base, int from, int count) {
    const int kind = (int)rng.Below(40);
    if (kind == 0) return specials[rng.Below(sizeof specials / sizeof *specials)];
    float v = base + 0.025f * (from + (int)rng.Below((uint32_t)count));
    if (kind < 20) v = Ulps(v, (int)rng.Below(5) - 2);
    return v;
  };
  const float bases[] = {0, 0.125f, -3.0f, 1000.0f, 131072.0f};
  int linked[2] = {}, trials[2] = {};
  for (int t = 0; t < 3000; ++t) {
    const bool large = t % 2 != 0;
    const float base = bases[rng.Below(5)];
    std::vector<CVector> pa, pb;
    const int na = large ? 65 + (int)rng.Below(40) : 1 + (int)rng.Below(12);
    const int nb = large ? 65 + (int)rng.Below(40) : 1 + (int)rng.Below(12);
    for (int i = 0; i < na; ++i)
      pa.push_back({coordinate(base, -8, large ? 9 : 17), coordinate(base, -8, 17), coordinate(base, -8, 17)});
    for (int i = 0; i < nb; ++i) {
      if (i > 0 && rng.Below(large ? 64 : 8) == 0) {  // a copy of one of a's positions, moved on one axis
        CVector p = pa[rng.Below((uint32_t)na)];
        const float step = rng.Below(2) ? 0.1f : 0.0999999f;
        (rng.Below(2) ? p.x : p.z) += rng.Below(2) ? step : -step;
        pb.push_back(p);
      } else if (i > 0 && rng.Below(8) == 0) {
        pb.push_back(pb[rng.Below((uint32_t)i)]);  // a duplicate
      } else {
        pb.push_back({coordinate(base, large ? 4 : -8, large ? 9 : 17), coordinate(base, -8, 17), coordinate(base, -8, 17)});
      }
    }
    Obj a, b;
    Place(a, pa);
    Place(b, pb);
    ExpectPairwise(a, b, std::string(large ? "large" : "small") + " trial " + std::to_string(t));
    linked[large] += PairwiseLinked(a, b);
    ++trials[large];
  }
  for (int large = 0; large < 2; ++large) {
    EXPECT_GT(linked[large], trials[large] / 5) << large;
    EXPECT_LT(linked[large], trials[large] * 4 / 5) << large;
  }
}

// Objects at the link pass's limit of 511 faces: strips of 511 triangles (513
// vertices), and one face over thousands of vertices 0.2 apart as a hostile file
// holds them; the far vertex pair decides.
TEST(WeldContact, LinkedAtTheFaceLimitMatchesThePairwiseRule) {
  auto strip = [](CVector origin, float step) {
    std::vector<CVector> p;
    for (int i = 0; i < 513; ++i) p.push_back(origin + CVector{step * (i / 2), i % 2 ? step : 0.0f, 0});
    return p;
  };
  const struct {
    CVector offset;
    float step;
    int expected;
    const char* name;
  } strips[] = {
      {{0, 0, 0.05f}, 0.3f, 1, "a copy 0.05 above"},
      {{0, 0, 0.2f}, 0.3f, 0, "a copy 0.2 above"},
      {{0.15f, 0.15f, 0.1f}, 0.3f, 0, "shifted by half a step, 0.1 above"},
      {{0.05f, 0, 0.08f}, 0.3f, 1, "shifted along by 0.05, 0.08 above"},
      {{0, 0, 0.0999f}, 0.3f, 1, "a copy 0.0999 above"},
      {{76.8f, 0, 0}, 0.3f, 1, "end to end"},
      {{76.75f, 0, 0.05f}, 0.3f, 1, "one pair only: the last vertex and the first"},
  };
  for (const auto& c : strips) {
    Obj a, b;
    Place(a, strip({0, 0, 0}, c.step), 511);
    Place(b, strip(c.offset, c.step), 511);
    EXPECT_EQ(PairwiseLinked(a, b), c.expected) << c.name;
    ExpectPairwise(a, b, c.name);
  }
  // One face, 4096 vertices 0.2 apart on a line, and another line 0.15 beside it:
  // no pair within 0.1 until its last vertex comes within 0.09 of the first line's.
  std::vector<CVector> line, beside;
  for (int i = 0; i < 4096; ++i) {
    line.push_back({0.2f * i, 0, 0});
    beside.push_back({0.2f * i, 0.15f, 0});
  }
  Obj a, b;
  Place(a, line, 1);
  Place(b, beside, 1);
  EXPECT_EQ(a.Linked(&b), 0);
  EXPECT_EQ(b.Linked(&a), 0);
  beside.back().y = 0.09f;
  Obj c;
  Place(c, beside, 1);
  EXPECT_EQ(a.Linked(&c), 1);
  EXPECT_EQ(c.Linked(&a), 1);
}

}  // namespace

TEST(WeldContact, OptimizeWeldsAndMergesAndLeavesItsArgument) {
  Owned box(BoxSoup());
  const int vertices = box->nVertices;
  const CVector first = box->Vertices[0].Stok;
  Owned r(_Optimize(box.o));
  ASSERT_NE(r.o, nullptr);
  EXPECT_EQ(r->nFaces, 12);  // each flat side keeps vertices of its own after the merge
  EXPECT_EQ(r->nVertices, 24);
  ExpectClosedByPosition(*r.o);
  EXPECT_EQ(box->nVertices, vertices);
  EXPECT_EQ(box->Vertices[0].Stok.x, first.x);
  EXPECT_EQ(box->Vertices[0].Stok.y, first.y);

  // A flat 3 x 3 grid as a soup of 18 triangles merges into the square's two.
  std::vector<CVector> p;
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 3; ++x) p.push_back(CVector{(float)x, (float)y, 0});
  std::vector<Corners> tris;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const int a = y * 4 + x, b = a + 1, c = a + 5, d = a + 4;
      tris.push_back({a, c, b});
      tris.push_back({a, d, c});
    }
  Owned grid(Soup(p, tris));
  Owned flat(_Optimize(grid.o));
  ASSERT_NE(flat.o, nullptr);
  EXPECT_EQ(flat->nFaces, 2);
  double area = 0;
  for (int i = 0; i < flat->nFaces; ++i) area += Winding(*flat.o, flat->Faces[i]).Norme() / 2;
  EXPECT_NEAR(area, 9.0, 1e-4);
  EXPECT_EQ(_Optimize(nullptr), nullptr);
}
