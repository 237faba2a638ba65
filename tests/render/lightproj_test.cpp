// Light projections: shadows on planes, on objects and on collision meshes,
// shadows into light-map cells and projected textures, checked against geometry
// computed here (similar triangles of a point light over a floor).
#include <math.h>

#include <algorithm>
#include <vector>

#include "interface_fixture.h"
#include "mesh/booleans/orthobsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"

namespace {

struct Tri {
  int a, b, c;
};

// An object from positions and triangles; face normals (C - A) x (B - A), the
// vertex normal the last face's, mapping (x, z), light-map coordinates (x, z).
CObject3D* MakeObject(const std::vector<CVector>& p, const std::vector<Tri>& t, short nT = 0) {
  CObject3D* o = new CObject3D;
  o->Init(int(p.size()), int(t.size()));
  for (size_t i = 0; i < p.size(); ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = v.Calc = p[i];
    v.Map = CVector2{{p[i].x}, {p[i].z}};
    v.Map2 = v.Map;
    v.tag = v.tag2 = 0;
  }
  for (size_t i = 0; i < t.size(); ++i) {
    CFace& f = o->Faces[i];
    f.Init(t[i].a, t[i].b, t[i].c);
    CVector n;
    n.cross(p[size_t(t[i].c)] - p[size_t(t[i].a)], p[size_t(t[i].b)] - p[size_t(t[i].a)]);
    n.Normalise();
    f.Norm = f.NormCalc = n;
    f.nT = nT;
    f.tag = f.tag2 = 0;
    f.nL = f.nLV = 0;
    f.shadow = f.shadow2 = 0;
    o->Vertices[t[i].a].Norm = o->Vertices[t[i].b].Norm = o->Vertices[t[i].c].Norm = n;
  }
  o->SetFaces();
  return o;
}

// Horizontal square [x0, x1] x [z0, z1] at height y, facing up (or down).
void Square(std::vector<CVector>* p, std::vector<Tri>* t, float x0, float z0, float x1, float z1, float y, bool up) {
  const int b = int(p->size());
  p->push_back({x0, y, z0});
  p->push_back({x1, y, z0});
  p->push_back({x1, y, z1});
  p->push_back({x0, y, z1});
  // (C - A) x (B - A) is +y for the order a, b, c below.
  if (up) {
    t->push_back({b, b + 1, b + 2});
    t->push_back({b, b + 2, b + 3});
  } else {
    t->push_back({b, b + 2, b + 1});
    t->push_back({b, b + 3, b + 2});
  }
}

CObject3D* Floor(float s, float y = 0, short nT = 0) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, -s, -s, s, s, y, true);
  return MakeObject(p, t, nT);
}

// A unit square at height h facing down (turned away from a light above).
CObject3D* Occluder(float h, float x0 = 0, float z0 = 0, float side = 1) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, x0, z0, x0 + side, z0 + side, h, false);
  return MakeObject(p, t);
}

void Delete(CObject3D* o) {
  if (!o) return;
  o->Free();
  delete o;
}

CVector Pos(const CVertexBuffer& vb, int n) {
  return CVector{vb.positions[3 * n], vb.positions[3 * n + 1], vb.positions[3 * n + 2]};
}

// Total area of the buffer's triangles from first to end (triangle numbers).
float Area(const CVertexBuffer& vb, int first = 0, int end = -1) {
  if (end < 0) end = vb.index_count / 3;
  float a = 0;
  for (int t = first; t < end; ++t) {
    const int* i = vb.indices + 3 * t;
    const CVector A = Pos(vb, i[0]), B = Pos(vb, i[1]), C = Pos(vb, i[2]);
    CVector n;
    n.cross(B - A, C - A);
    a += 0.5f * n.Norme();
  }
  return a;
}

// Every index of the buffer names a written vertex.
void ExpectIndicesInside(const CVertexBuffer& vb) {
  ASSERT_LE(vb.vertex_count, vb.vertex_capacity);
  ASSERT_LE(vb.index_count, vb.index_capacity);
  for (int i = 0; i < vb.index_count; ++i) {
    ASSERT_GE(vb.indices[i], 0);
    ASSERT_LT(vb.indices[i], vb.vertex_count);
  }
}

std::vector<CIndicesSE> Ranges(CVertexBuffer* vb) {
  std::vector<CIndicesSE> out;
  for (CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next) out.push_back(e->data);
  return out;
}

// Light 0 at (0.5, H, 0.5) above a unit occluder [0, 1]^2 at height h: the
// shadow on y = 0 is a square of side H / (H - h).
const float kH = 4.0f, kh = 1.0f;
float ShadowSide() { return kH / (kH - kh); }

class LightProjTest : public InterfaceTest {
 protected:
  void SetUp() override {
    MakeWithVideo();
    api->SetLightPoint(0, CVector{0.5f, kH, 0.5f}, 1, 1, 1, 1, 100);
    api->SetAmbient(0.25f, 0.5f, 0.75f);
  }
  void TearDown() override {
    if (api) api->shadowMappedBuffer = &api->shadowMapped;
    lent.Release();
    for (CCollisionMesh* m : meshes) delete m;
    for (CObject3D* o : objects) Delete(o);
    if (api) api->ReleaseLightmaps();
    Drop();
  }
  CObject3D* Keep(CObject3D* o) {
    objects.push_back(o);
    return o;
  }
  // A collision mesh over coplanar face groups.
  CCollisionMesh* Mesh(CObject3D* o) {
    Keep(o);
    CCollisionMesh* m = new CCollisionMesh;
    m->Init2(o, 0, 0, 8);
    meshes.push_back(m);
    return m;
  }
  CVertexBuffer* Mapped() { return api->shadowMappedBuffer; }
  // A buffer of the caller's with three coordinate sets, as the baking lends.
  void Lend() {
    lent.format = 135 | VB_TEX1 | VB_TEX2;
    lent.Init(20000, 20000);
    api->shadowMappedBuffer = &lent;
  }
  CVertexBuffer lent;
  std::vector<CObject3D*> objects;
  std::vector<CCollisionMesh*> meshes;
};

// ---- Shared rules --------------------------------------------------------------------

TEST(LightProjGeometry, RayFormulaAndShadowMatrixAgree) {
  const CVector L{0.3f, 5, -0.2f};
  const CVector n{0.2f, 0.9f, 0.1f};
  const CVector A{0, -1, 0};
  CPlane plane{n.x, n.y, n.z, -n.dot(A)};
  CMatrix S;
  S.ShadowProjection(CVector4{L.x, L.y, L.z, 1}, plane);
  for (const CVector& P : {CVector{0, 1, 0}, CVector{1, 2, 3}, CVector{-2, 0.5f, 1}}) {
    const float t = (n.dot(A) - n.dot(L)) / (n.dot(P) - n.dot(L));
    const CVector ray = L + (P - L) * t;
    const CVector4 X = CVector4{P.x, P.y, P.z, 1} * S;
    EXPECT_NEAR(ray.x, X.x / X.w, 1e-4);
    EXPECT_NEAR(ray.y, X.y / X.w, 1e-4);
    EXPECT_NEAR(ray.z, X.z / X.w, 1e-4);
  }
}

// With the drawing switch off, a light outside the table or a null object,
// every member returns at once: no call reaches the back end, nothing is written.
TEST_F(LightProjTest, GatesWriteNothing) {
  CObject3D* occ = Keep(Occluder(kh));
  CObject3D* floor = Keep(Floor(3));
  CCollisionMesh* mesh = Mesh(Floor(3));
  struct Case {
    const char* name;
    bool drawing;
    int light;
    bool nulls;
  } cases[] = {{"drawing off", false, 0, false},
               {"negative light", true, -1, false},
               {"light past the table", true, RENDER_LIGHTS, false},
               {"null objects", true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api->drawOn = c.drawing ? 1 : 0;
    Mapped()->vertex_count = api->shadowFlat.vertex_count = 77;
    DuzodClearLog();
    CObject3D* o = c.nulls ? nullptr : occ;
    CObject3D* r = c.nulls ? nullptr : floor;
    CCollisionMesh* m = c.nulls ? nullptr : mesh;
    api->LightShadowsPlaneFlat(c.light, o, 0, 1, 0, 0);
    api->LightShadowsPlaneMapping(c.light, o, 0, 1, 0, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1);
    api->LightShadowsObjectMapping(c.light, o, r);
    api->LightShadowsObjectMapping_nT(c.light, o, r);
    api->LightShadowsMeshMapping(c.light, o, m);
    api->LightShadowsMeshMapping2(c.light, o, m);
    api->LightShadowsMeshMapping2b(c.light, o, m);
    api->LightShadowsMeshMappingBL(c.light, o, m, 16);
    api->LightProjectTexture(c.light, {0.5f, 2, 0.5f}, 0.5f, 0.5f, r, 4, 1);
    api->LightProjectObject(c.light, o, r);
    EXPECT_EQ(DuzodLogCount(), 0) << Calls();
    EXPECT_EQ(Mapped()->vertex_count, 77);
    EXPECT_EQ(api->shadowFlat.vertex_count, 77);
  }
  api->drawOn = 1;
}

// ---- Planes ----------------------------------------------------------------------------

TEST_F(LightProjTest, PlaneFlatShadowHasTheSimilarTrianglesArea) {
  CObject3D* occ = Keep(Occluder(kh));
  api->LightShadowsPlaneFlat(0, occ, 0, 1, 0, 0);
  const CVertexBuffer& vb = api->shadowFlat;
  ASSERT_EQ(vb.index_count, 6);
  EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-3);
  // Winding reversed: face (v0, v1, v2) is written (v0, v2, v1).
  const CFace& f = occ->Faces[0];
  EXPECT_EQ(vb.indices[0], f.v0);
  EXPECT_EQ(vb.indices[1], f.v2);
  EXPECT_EQ(vb.indices[2], f.v1);
  EXPECT_FLOAT_EQ(vb.colours[3], 0.6f);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1) << Calls();
}

// Scaling the plane equation changes nothing; a vertex on the plane stays.
TEST_F(LightProjTest, PlaneScaleInvariantAndFixedPoints) {
  CObject3D* occ = Keep(Occluder(kh));
  occ->Vertices[0].Stok.y = 0;  // on the plane
  std::vector<CVector> first;
  for (float k : {1.0f, 2.5f, -3.0f}) {
    api->LightShadowsPlaneFlat(0, occ, 0, k, 0, 0);
    const CVertexBuffer& vb = api->shadowFlat;
    for (int j = 0; j < 4; ++j) {
      if (first.size() < 4) {
        first.push_back(Pos(vb, j));
        continue;
      }
      EXPECT_NEAR(Pos(vb, j).x, first[size_t(j)].x, 1e-5) << k;
      EXPECT_NEAR(Pos(vb, j).z, first[size_t(j)].z, 1e-5) << k;
    }
  }
  EXPECT_NEAR(first[0].x, 0, 1e-6);
  EXPECT_NEAR(first[0].z, 0, 1e-6);
  EXPECT_EQ(occ->Vertices[0].tag, 0);
}

// A vertex above the light (k < 0) or level with it (ray parallel to the plane)
// fails and drops its faces; the flat member still draws its empty buffer.
TEST_F(LightProjTest, PlaneFailedVerticesDropTheirFaces) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, 0, 0, 1, 1, 5, true);  // above the light, turned away from it
  CObject3D* above = Keep(MakeObject(p, t));
  CObject3D* level = Keep(Occluder(kh));
  level->Vertices[1].Stok.y = kH;  // in the first face only
  struct Case {
    const char* name;
    CObject3D* occ;
    int triangles;
  } cases[] = {{"every vertex above the light", above, 0}, {"one vertex level with the light", level, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DuzodClearLog();
    api->LightShadowsPlaneFlat(0, c.occ, 0, 1, 0, 0);
    EXPECT_EQ(api->shadowFlat.index_count, 3 * c.triangles);
    EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), c.triangles ? 1 : 0) << Calls();
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(above->Vertices[i].tag, 1);
  EXPECT_EQ(above->Faces[0].tag, 1);
}

// Mapping member: u = x and v = z on the unit frame; positions y negated (on the
// plane y = -1 the written shadow lies at y = +1); state 69 at 0 only fills.
TEST_F(LightProjTest, PlaneMappingCoordinatesAndNegatedY) {
  CObject3D* occ = Keep(Occluder(kh));
  api->LightShadowsPlaneMapping(0, occ, 0, 1, 0, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1);
  const CVertexBuffer& vb = *Mapped();
  ASSERT_EQ(vb.vertex_count, 4);
  for (int j = 0; j < 4; ++j) {
    const Vertex v = At(vb, j);
    EXPECT_NEAR(v.y, 1.0f, 1e-5);
    EXPECT_NEAR(v.u, v.x, 1e-5);
    EXPECT_NEAR(v.v, v.z, 1e-5);
    EXPECT_FLOAT_EQ(v.g, 0.5f);
  }
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  api->SetParams(17, 66);
  DuzodClearLog();
  api->LightShadowsPlaneMapping(0, occ, 0, 1, 0, 1, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0) << Calls();
  EXPECT_EQ(vb.index_count, 6);
}

// ---- Objects ------------------------------------------------------------------------------

// The shadow on a floor of two triangles has the similar-triangles area, lies
// just above it (the lift) and carries the floor's mapping; _nT writes it flat.
TEST_F(LightProjTest, ObjectShadowAreaLiftAndMapping) {
  CObject3D* floor = Keep(Floor(3));
  CObject3D* occ = Keep(Occluder(kh));
  for (bool byTexture : {false, true}) {
    SCOPED_TRACE(byTexture ? "_nT" : "plain");
    DuzodClearLog();
    if (byTexture)
      api->LightShadowsObjectMapping_nT(0, occ, floor);
    else
      api->LightShadowsObjectMapping(0, occ, floor);
    const CVertexBuffer& vb = *Mapped();
    ExpectIndicesInside(vb);
    EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-3);
    const float lift = byTexture ? 0 : SMALLF2 * 0.2f;
    for (int j = 0; j < vb.vertex_count; ++j) {
      const Vertex v = At(vb, j);
      EXPECT_NEAR(v.y, lift, 1e-6);
      EXPECT_NEAR(v.u, v.x, 1e-4);
      EXPECT_NEAR(v.v, v.z, 1e-4);
      EXPECT_FLOAT_EQ(v.b, 0.75f);
    }
    EXPECT_GE(DuzodCountCalls("MTLDrawPrimitives") + DuzodCountCalls("MTLDrawPrimitivesRangePass"), 1) << Calls();
    // Occluder corner (0, 1, 0) lands on the floor's diagonal, shared by both of
    // its faces: one buffer vertex for each face.
    const float c = 0.5f - 0.5f * kH / (kH - kh);
    int copies = 0;
    for (int j = 0; j < vb.vertex_count; ++j)
      copies += fabsf(At(vb, j).x - c) < 1e-4f && fabsf(At(vb, j).z - c) < 1e-4f;
    EXPECT_EQ(copies, 2);
  }
}

// A floor facing down, or an occluder below the floor, gives no shadow.
TEST_F(LightProjTest, ObjectShadowSelection) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, -3, -3, 3, 3, 0, false);
  CObject3D* down = Keep(MakeObject(p, t));
  CObject3D* floor = Keep(Floor(3));
  struct Case {
    const char* name;
    CObject3D* receiver;
    float h;
  } cases[] = {{"receiver turned away", down, kh}, {"occluder behind the receiver", floor, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* occ = Keep(Occluder(c.h));
    Mapped()->index_count = 99;
    DuzodClearLog();
    api->LightShadowsObjectMapping(0, occ, c.receiver);
    EXPECT_EQ(Mapped()->index_count, 0);
    EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  }
}

// Faces of three textures give three ranges in the order the textures first
// occur; with state 69 at 0 they are recorded and nothing is drawn.
TEST_F(LightProjTest, ObjectShadowRangesPerTexture) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, -3, -3, 0.3f, 3, 0, true);
  Square(&p, &t, 0.3f, -3, 0.6f, 3, 0, true);
  Square(&p, &t, 0.6f, -3, 3, 3, 0, true);
  CObject3D* floor = Keep(MakeObject(p, t));
  const short textures[6] = {7, 7, 3, 3, 5, 5};
  for (int f = 0; f < 6; ++f) floor->Faces[f].nT = textures[f];
  CObject3D* occ = Keep(Occluder(kh));
  api->SetParams(17, 66);
  DuzodClearLog();
  api->LightShadowsObjectMapping_nT(0, occ, floor);
  const std::vector<CIndicesSE> r = Ranges(Mapped());
  ASSERT_EQ(r.size(), 3u);
  const short want[3] = {7, 3, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[size_t(i)].nT, want[i]);
    EXPECT_EQ(r[size_t(i)].id, -1);
    EXPECT_EQ(r[size_t(i)].nT2, 0);
  }
  EXPECT_EQ(r[0].IndexStart, 0);
  EXPECT_EQ(r[1].IndexStart, r[0].IndexEnd);
  EXPECT_EQ(r[2].IndexEnd, Mapped()->index_count);
  EXPECT_EQ(Mapped()->groups_used, 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 0);
  EXPECT_NEAR(Area(*Mapped()), ShadowSide() * ShadowSide(), 1e-3);
}

// ---- Collision meshes ----------------------------------------------------------------------

TEST_F(LightProjTest, MeshShadowAreasAndRanges) {
  CCollisionMesh* mesh = Mesh(Floor(3, 0, 6));
  CObject3D* occ = Keep(Occluder(kh));
  struct Case {
    const char* name;
    int member;  // 0 faces, 1 groups, 2 groups b
    size_t ranges;
    const char* bias;  // the draw's depth bias, then 0 again
  } cases[] = {{"faces", 0, 0, "ZBias 1"}, {"groups", 1, 1, "ZBias 4"}, {"groups b", 2, 1, "ZBias 4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DuzodClearLog();
    if (c.member == 0) api->LightShadowsMeshMapping(0, occ, mesh);
    if (c.member == 1) api->LightShadowsMeshMapping2(0, occ, mesh);
    if (c.member == 2) api->LightShadowsMeshMapping2b(0, occ, mesh);
    const CVertexBuffer& vb = *Mapped();
    ExpectIndicesInside(vb);
    // The face member spreads every piece by SMALLF2 / 2 along both plane axes.
    const float side = ShadowSide() + (c.ranges == 0 ? 2 * SMALLF2 * 0.5f : 0);
    float lo = 1e9f, hi = -1e9f;
    for (int j = 0; j < vb.vertex_count; ++j) lo = fminf(lo, At(vb, j).x), hi = fmaxf(hi, At(vb, j).x);
    EXPECT_NEAR(hi - lo, side, 2e-4);
    EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-2);
    const std::vector<CIndicesSE> r = Ranges(Mapped());
    ASSERT_EQ(r.size(), c.ranges);
    if (c.ranges) {
      EXPECT_EQ(r[0].nT, 6);
      EXPECT_EQ(r[0].nL, -1);  // faces without a light map
      EXPECT_EQ(r[0].IndexEnd, vb.index_count);
    }
    const std::string calls = Calls();
    const size_t bias = calls.find(c.bias), draw = calls.find("DrawPrimitives"), reset = calls.find("ZBias 0");
    EXPECT_TRUE(bias < draw && draw < reset && reset != std::string::npos) << calls;
  }
  // Recorded-range mode: the group member leaves its range and draws nothing.
  api->SetParams(17, 66);
  DuzodClearLog();
  api->LightShadowsMeshMapping2(0, occ, mesh);
  EXPECT_EQ(Ranges(Mapped()).size(), 1u);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 0) << Calls();
}

// The occluder's child casts, placed by the occluder; a set radius cache stays.
TEST_F(LightProjTest, MeshShadowThroughChildAndRadiusCache) {
  CCollisionMesh* mesh = Mesh(Floor(3));
  CObject3D* occ = Keep(Occluder(0));  // its own face would cast nothing at the floor
  occ->child = Occluder(0, 0, 0, 0.5f);
  occ->Coo = CVector{0, kh, 0};
  occ->child->Radius = 7.5f;
  api->LightShadowsMeshMapping2(0, occ, mesh);
  const float side = 0.5f * ShadowSide();
  EXPECT_NEAR(Area(*Mapped()), side * side, 1e-3);
  EXPECT_FLOAT_EQ(occ->child->Radius, 7.5f);
  EXPECT_GE(mesh->Object->Radius, 0);  // the receiver's cache was filled
}

// A piece reaching behind the receiver plane: dropped by 2, kept by 2b.
TEST_F(LightProjTest, MeshShadowPieceBehindThePlane) {
  CCollisionMesh* mesh = Mesh(Floor(3));
  CObject3D* occ = Keep(Occluder(kh));
  occ->Vertices[0].Stok.y = -0.5f;  // one corner below the floor
  api->LightShadowsMeshMapping2(0, occ, mesh);
  const int dropped = Mapped()->index_count;
  api->LightShadowsMeshMapping2b(0, occ, mesh);
  const int kept = Mapped()->index_count;
  EXPECT_GT(kept, dropped);
  EXPECT_GT(kept, 0);
}

// A fine occluder over a comb-shaped face group: the group's many planes cut
// the pieces far past the room the scratch starts with, so the arrays grow
// while cutting; the shadow on each texture still has its exact area.
TEST_F(LightProjTest, MeshShadowGrowsTheScratchOverAComb) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  std::vector<short> nT;
  const int n = 16;
  const float cell = 0.125f, x0 = -0.5f, z0 = -0.5f;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back({x0 + i * cell, 0, z0 + j * cell});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = i + (n + 1) * j;
      t.push_back({a, a + 1, a + n + 2});  // facing up
      t.push_back({a, a + n + 2, a + n + 1});
      const short tex = short(j == 0 || i % 2 == 0 ? 1 : 2);
      nT.push_back(tex);
      nT.push_back(tex);
    }
  CObject3D* comb = MakeObject(p, t);
  for (int f = 0; f < comb->nFaces; ++f) comb->Faces[f].nT = nT[size_t(f)];
  CCollisionMesh* mesh = Mesh(comb);
  p.clear();
  t.clear();
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 20; ++i) p.push_back({i * 0.05f, kh, j * 0.05f});
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) {
      const int a = i + 21 * j;
      t.push_back({a, a + 22, a + 1});  // facing down
      t.push_back({a, a + 21, a + 22});
    }
  CObject3D* occ = Keep(MakeObject(p, t));
  api->LightShadowsMeshMapping2(0, occ, mesh);
  const CVertexBuffer& vb = *Mapped();
  ExpectIndicesInside(vb);
  // One group took more copies and pieces than the scratch started with.
  int most = 0;
  for (const CIndicesSE& r : Ranges(Mapped())) {
    std::vector<int> used(size_t(vb.vertex_count), 0);
    int distinct = 0;
    for (int i = r.IndexStart; i < r.IndexEnd; ++i) distinct += used[size_t(vb.indices[i])]++ == 0;
    most = distinct > most ? distinct : most;
  }
  EXPECT_GT(most, 2 * occ->nVertices);
  // The shadow square [lo, hi]^2 against the cells of texture 1.
  const float lo = 0.5f - 0.5f * ShadowSide(), hi = 0.5f + 0.5f * ShadowSide();
  float want = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (!(j == 0 || i % 2 == 0)) continue;
      const float w = fminf(hi, x0 + (i + 1) * cell) - fmaxf(lo, x0 + i * cell);
      const float h = fminf(hi, z0 + (j + 1) * cell) - fmaxf(lo, z0 + j * cell);
      if (w > 0 && h > 0) want += w * h;
    }
  float got = 0;
  for (const CIndicesSE& r : Ranges(Mapped()))
    if (r.nT == 1) got += Area(vb, r.IndexStart / 3, r.IndexEnd / 3);
  EXPECT_NEAR(got, want, 2e-3);
  EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 2e-3);
}

// ---- Light-map cells ----------------------------------------------------------------------------

class LightmapShadowTest : public LightProjTest {
 protected:
  void SetUp() override {
    LightProjTest::SetUp();
    Lend();
    api->lightmaps = new CList<CLightmap>;
    for (int i = 0; i < 3; ++i) {
      CLightmap* m = api->lightmaps->InsertLast();
      m->page = 10 + i;
      m->tileX = i;
      m->tileY = 2 * i;
      m->cellX = m->cellY = 1;
      m->cellsX = m->cellsY = 1;
    }
  }
  // Faces lit by light slot 0 = `light`, light map 1, cell size 2 quarters, pass 3.
  CCollisionMesh* LitFloor(float y, short nT, int light) {
    CObject3D* o = Floor(3, y, nT);
    for (int f = 0; f < o->nFaces; ++f) {
      CFace& c = o->Faces[f];
      c.tag = 1;
      c.nL = light | 0xFEFE00;  // slots 1 and 2 hold 254
      c.nLV = 1;
      c.shadow2 = 2;
      c.ref = 3;
    }
    CCollisionMesh* m = Mesh(o);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 1;  // the build may have used the tags
    return m;
  }
};

TEST_F(LightmapShadowTest, AreaCellsRangeAndVolumeCache) {
  CCollisionMesh* mesh = LitFloor(0, 9, 0);
  CObject3D* occ = Keep(Occluder(kh));
  api->SetLightPoint(1, CVector{0.5f, kH, 0.6f}, 1, 1, 1, 1, 100);
  api->LightShadowsMeshMappingBL(0, occ, mesh, 16);
  const CVertexBuffer& vb = *Mapped();
  ExpectIndicesInside(vb);
  EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-2);
  std::vector<CIndicesSE> r = Ranges(Mapped());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].nT, 9);
  EXPECT_EQ(r[0].nL, 10);   // shadow cell: the light's bit cleared leaves mask 0, record 0
  EXPECT_EQ(r[0].nLV, 11);  // record base + 1
  EXPECT_EQ(r[0].ref, 3);
  EXPECT_EQ(r[0].VertexMin, 0);
  EXPECT_EQ(r[0].VertexMax, vb.vertex_count);
  // Coordinate set 1 in cell 0 (column 0, row 0, quarter 1): (0.25 + x * 2 / 4) * k.
  const float k = SIZE_LIGHTMAPS / 256.0f;
  for (int j = 0; j < vb.vertex_count; ++j) {
    const Vertex v = At(vb, j);
    EXPECT_NEAR(vb.texcoords1[2 * j], (0.25f + v.x * 0.5f) * k, 1e-4);
    EXPECT_NEAR(vb.texcoords1[2 * j + 1], (0.25f + v.z * 0.5f) * k, 1e-4);
  }
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives") + DuzodCountCalls("MTLDrawPrimitivesRangePass"), 0);

  // Cached per light: the same light reuses its volume, another light adds one.
  CList<CFaceGROUP*>* groups = mesh->Tree.GroupList;  // the frustum's answer
  ASSERT_TRUE(groups);
  ASSERT_EQ(groups->Count(), 1);
  CFaceGROUP* g = groups->First->data;
  ASSERT_TRUE(g->Volumes);
  ASSERT_EQ(g->Volumes->Count(), 1);
  const CBSPNode* root = g->Volumes->First->data.Tree.Root;
  const int before = Mapped()->index_count;
  api->LightShadowsMeshMappingBL(0, occ, mesh, 0);  // appended after the first
  EXPECT_EQ(g->Volumes->Count(), 1);
  EXPECT_EQ(g->Volumes->First->data.Tree.Root, root);
  EXPECT_EQ(g->Volumes->First->data.Tree.Faces, nullptr);
  r = Ranges(Mapped());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].IndexStart, before);
  EXPECT_EQ(Mapped()->index_count, 2 * before);
  for (int f = 0; f < mesh->Object->nFaces; ++f) mesh->Object->Faces[f].nL = 1 | 0xFEFE00;
  api->LightShadowsMeshMappingBL(1, occ, mesh, 16);
  EXPECT_EQ(g->Volumes->Count(), 2);
}

// A face whose light slots do not hold the light gets nothing; a source face
// wholly inside two groups is written for the first only.
TEST_F(LightmapShadowTest, LightAbsentAndWholeFacesOnce) {
  CObject3D* occ = Keep(Occluder(kh));
  CCollisionMesh* other = LitFloor(0, 9, 5);
  api->LightShadowsMeshMappingBL(0, occ, other, 16);
  EXPECT_EQ(Mapped()->index_count, 0);
  EXPECT_EQ(Ranges(Mapped()).size(), 0u);

  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, -3, -3, 3, 3, 0, true);
  Square(&p, &t, -3, -3, 3, 3, -1, true);
  CObject3D* two = MakeObject(p, t);
  for (int f = 0; f < 4; ++f) {
    CFace& c = two->Faces[f];
    c.nT = short(f < 2 ? 1 : 2);
    c.tag = 1;
    c.nL = 0xFEFE00;
    c.nLV = 1;
  }
  CCollisionMesh* mesh = Mesh(two);
  for (int f = 0; f < 4; ++f) two->Faces[f].tag = 1;
  api->LightShadowsMeshMappingBL(0, occ, mesh, 16);
  const std::vector<CIndicesSE> r = Ranges(Mapped());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Mapped()->index_count, 6);  // both occluder triangles, whole, once
}

// Pieces far outside a group, across its outline and inside it, cut by the
// volume cached for the light where it stood when the volume was built: the
// later call keeps that volume after the light has moved and projects from the
// new position. At height 1 under a light at height 4 the volume's section is
// the floor square shrunk to 3/4 about the light, the projection scales by 4/3.
TEST_F(LightmapShadowTest, CachedVolumeCutsFarNearAndInsidePieces) {
  CCollisionMesh* mesh = LitFloor(0, 9, 0);
  std::vector<CVector> p;
  std::vector<Tri> t;
  Square(&p, &t, 0, 0, 1, 1, kh, false);    // inside
  Square(&p, &t, 2, 0, 3, 1, kh, false);    // across the edge x = 3
  Square(&p, &t, 8, 0, 9, 1, kh, false);    // far outside
  Square(&p, &t, -9, -9, -8, -8, kh, false);
  CObject3D* occ = Keep(MakeObject(p, t));
  const float edge = 0.5f + (3 - 0.5f) * 0.75f;  // section of x = 3 at height 1
  const float want = (1 + (edge - 2)) * (4.0f / 3) * (4.0f / 3);
  api->LightShadowsMeshMappingBL(0, occ, mesh, 16);
  ExpectIndicesInside(*Mapped());
  EXPECT_NEAR(Area(*Mapped()), want, 2e-3);
  api->SetLightPoint(0, CVector{0.9f, kH, 0.2f}, 1, 1, 1, 1, 100);
  api->LightShadowsMeshMappingBL(0, occ, mesh, 16);
  ExpectIndicesInside(*Mapped());
  EXPECT_NEAR(Area(*Mapped()), want, 2e-3);
}

// A copy at the light itself projects with w = 0: it and its piece are dropped.
TEST_F(LightmapShadowTest, CopyWithoutProjectionDropsItsPieces) {
  CCollisionMesh* mesh = LitFloor(0, 9, 0);
  CObject3D* occ = Keep(Occluder(kh));
  occ->Vertices[1].Stok = CVector{0.5f, kH, 0.5f};  // in the first face only
  api->LightShadowsMeshMappingBL(0, occ, mesh, 16);
  ExpectIndicesInside(*Mapped());
  EXPECT_EQ(Mapped()->index_count, 3);
  EXPECT_NEAR(Area(*Mapped()), 0.5f * ShadowSide() * ShadowSide(), 1e-3);
}

// ---- Projected textures ---------------------------------------------------------------------------

// A 1 x 1 rectangle at height 2 under the light at 4 lands on the floor doubled.
TEST_F(LightProjTest, ProjectTextureGridAreaAndRanges) {
  CObject3D* floor = Keep(Floor(3, 0, 4));
  const CVector target{0.5f, 2, 0.5f};
  api->textures[0] = 12;
  Lend();
  api->LightProjectTexture(0, target, 0.5f, 0.5f, floor, 4, 3);
  const CVertexBuffer& vb = *Mapped();
  ExpectIndicesInside(vb);
  EXPECT_NEAR(Area(vb), 4.0f, 1e-3);
  for (int j = 0; j < vb.vertex_count; ++j) {
    EXPECT_GE(vb.texcoords1[2 * j], -1e-5);
    EXPECT_LE(vb.texcoords1[2 * j], 1 + 1e-5);
  }
  std::vector<CIndicesSE> r = Ranges(Mapped());
  ASSERT_EQ(r.size(), 2u);  // one per receiver face
  for (const CIndicesSE& g : r) {
    EXPECT_EQ(g.nT, 4);
    EXPECT_EQ(g.nT2, 12);
    EXPECT_EQ(g.nL, -1);
  }
  // Without flag 1 the next projection follows the first one.
  const int vertices = vb.vertex_count, indices = vb.index_count;
  api->LightProjectTexture(0, target, 0.5f, 0.5f, floor, 4, 2);
  EXPECT_EQ(vb.vertex_count, 2 * vertices);
  EXPECT_EQ(vb.index_count, 2 * indices);
  r = Ranges(Mapped());
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2].IndexStart, indices);

  // m = 0 writes nothing; m above 99 acts as 99.
  api->LightProjectTexture(0, target, 0.5f, 0.5f, floor, 0, 1);
  EXPECT_EQ(vb.vertex_count, 0);
  EXPECT_EQ(vb.index_count, 0);
  api->LightProjectTexture(0, target, 0.5f, 0.5f, floor, 99, 1);
  const int at99 = vb.vertex_count;
  api->LightProjectTexture(0, target, 0.5f, 0.5f, floor, 0, 1);
  api->LightProjectTexture(0, target, 0.5f, 0.5f, floor, 100000, 1);
  EXPECT_EQ(vb.vertex_count, at99);
  EXPECT_GT(at99, 0);
}

// Flags 1: one covering range (pass 1, current texture), recorded with state
// 69 at 0 and also before the immediate draw, which then reaches the triangles.
TEST_F(LightProjTest, ProjectTextureCoveringRange) {
  CObject3D* floor = Keep(Floor(3));
  api->textures[0] = 5;
  for (bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "state 69 at 0" : "drawing");
    api->SetParams(17, recorded ? 66 : 65);
    DuzodClearLog();
    api->LightProjectTexture(0, {0.5f, 2, 0.5f}, 0.5f, 0.5f, floor, 3);
    const std::vector<CIndicesSE> r = Ranges(Mapped());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].IndexStart, 0);
    EXPECT_EQ(r[0].IndexEnd, Mapped()->index_count);
    EXPECT_EQ(r[0].ref, 1);
    EXPECT_EQ(r[0].nT, 5);
    EXPECT_GT(Mapped()->index_count, 0);
    EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass") > 0, !recorded) << Calls();
  }
}

// The projected object lands with its own mapping; behind the receiver nothing.
TEST_F(LightProjTest, ProjectObject) {
  CObject3D* floor = Keep(Floor(3));
  CObject3D* slide = Keep(Occluder(kh));
  api->LightProjectObject(0, slide, floor);
  const CVertexBuffer& vb = *Mapped();
  EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-3);
  for (int j = 0; j < vb.vertex_count; ++j) EXPECT_FLOAT_EQ(At(vb, j).a, 1.0f);
  CObject3D* below = Keep(Occluder(-1));
  api->LightProjectObject(0, below, floor);
  EXPECT_EQ(vb.index_count, 0);
  // With state 69 at 0 the projection is only filled in: no draw, no range.
  api->SetParams(17, 66);
  DuzodClearLog();
  api->LightProjectObject(0, slide, floor);
  EXPECT_GT(vb.index_count, 0);
  EXPECT_EQ(Ranges(Mapped()).size(), 0u);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
}

// ---- Buffer room -------------------------------------------------------------------------------------

// The unit occluder cut into n x n cells (2 n^2 faces), facing down at height h.
CObject3D* FineOccluder(float h, int n) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) p.push_back({float(i) / n, h, float(j) / n});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = i + j * (n + 1), b = a + 1, c = a + n + 2, d = a + n + 1;
      t.push_back({a, c, b});
      t.push_back({a, d, c});
    }
  return MakeObject(p, t);
}

// Every member's shadow of a 30,000-face occluder covers what that of the same
// square in two faces covers: the interface's buffers take the whole shadow.
TEST_F(LightProjTest, LargeOccluderCastsTheWholeShadow) {
  CObject3D* floor = Keep(Floor(3));
  CCollisionMesh* mesh = Mesh(Floor(3));
  CObject3D* small = Keep(Occluder(kh));
  CObject3D* large = Keep(FineOccluder(kh, 123));
  ASSERT_GE(large->nFaces, 30000);
  struct Case {
    const char* name;
    void (*cast)(C3DAPI* api, CObject3D* occ, CObject3D* floor, CCollisionMesh* mesh);
    bool flat;
  } cases[] = {
      {"plane flat", [](C3DAPI* a, CObject3D* o, CObject3D*, CCollisionMesh*) { a->LightShadowsPlaneFlat(0, o, 0, 1, 0, 0); },
       true},
      {"plane mapping",
       [](C3DAPI* a, CObject3D* o, CObject3D*, CCollisionMesh*) {
         a->LightShadowsPlaneMapping(0, o, 0, 1, 0, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 1);
       },
       false},
      {"object", [](C3DAPI* a, CObject3D* o, CObject3D* f, CCollisionMesh*) { a->LightShadowsObjectMapping(0, o, f); },
       false},
      {"object by texture",
       [](C3DAPI* a, CObject3D* o, CObject3D* f, CCollisionMesh*) { a->LightShadowsObjectMapping_nT(0, o, f); }, false},
      {"mesh faces", [](C3DAPI* a, CObject3D* o, CObject3D*, CCollisionMesh* m) { a->LightShadowsMeshMapping(0, o, m); },
       false},
      {"mesh groups",
       [](C3DAPI* a, CObject3D* o, CObject3D*, CCollisionMesh* m) { a->LightShadowsMeshMapping2(0, o, m); }, false},
      {"mesh groups b",
       [](C3DAPI* a, CObject3D* o, CObject3D*, CCollisionMesh* m) { a->LightShadowsMeshMapping2b(0, o, m); }, false},
      {"projected object", [](C3DAPI* a, CObject3D* o, CObject3D* f, CCollisionMesh*) { a->LightProjectObject(0, o, f); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CVertexBuffer& vb = c.flat ? api->shadowFlat : *Mapped();
    c.cast(api, small, floor, mesh);
    const float want = Area(vb);
    ASSERT_GT(want, 1.0f);
    c.cast(api, large, floor, mesh);
    ExpectIndicesInside(vb);
    EXPECT_NEAR(Area(vb), want, 1e-2 * want);
    // Grown with what was written: never past twice that (or the starting room).
    EXPECT_LE(vb.vertex_capacity, std::max(20000, 2 * vb.vertex_count));
    EXPECT_LE(vb.index_capacity, std::max(20000, 2 * vb.index_count));
  }
}

// A lent buffer too small for the shadow: what does not fit is skipped and every
// written triangle names written vertices.
TEST_F(LightProjTest, SmallBufferSkipsWhatDoesNotFit) {
  CVertexBuffer small;
  small.format = 135;
  small.Init(5, 7);
  CVertexBuffer* own = api->shadowMappedBuffer;
  api->shadowMappedBuffer = &small;
  CObject3D* floor = Keep(Floor(3));
  CObject3D* occ = Keep(Occluder(kh));
  CCollisionMesh* mesh = Mesh(Floor(3));
  LOGING = 1;
  testing::internal::CaptureStdout();
  api->LightShadowsObjectMapping(0, occ, floor);
  const std::string log = testing::internal::GetCapturedStdout();
  LOGING = 0;
  ExpectIndicesInside(small);
  EXPECT_EQ(small.vertex_count, 5);
  int lines = 0;
  for (size_t at = log.find("buffer full"); at != std::string::npos; at = log.find("buffer full", at + 1)) ++lines;
  EXPECT_EQ(lines, 1) << log;
  api->LightShadowsMeshMapping2(0, occ, mesh);
  ExpectIndicesInside(small);
  api->LightProjectTexture(0, {0.5f, 2, 0.5f}, 0.5f, 0.5f, floor, 6, 3);
  ExpectIndicesInside(small);
  api->shadowMappedBuffer = own;
  small.Release();
}

// ---- Textures cast onto collision meshes ---------------------------------------------------------

CVector2 Tex2(const CVertexBuffer& vb, int n) { return CVector2{{vb.texcoords1[2 * n]}, {vb.texcoords1[2 * n + 1]}}; }

// A quad of two faces (p0, p1, p2) and (p0, p2, p3) on texture nT.
CObject3D* Quad4(const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3, short nT = 0) {
  return MakeObject({p0, p1, p2, p3}, {{0, 1, 2}, {0, 2, 3}}, nT);
}

// The plane y = k + m x over [-s, s]^2, facing up.
CObject3D* Slope(float m, float k, float s, short nT = 0) {
  return Quad4({-s, k - m * s, -s}, {s, k + m * s, -s}, {s, k + m * s, s}, {-s, k - m * s, s}, nT);
}

// Written triangles' normals (P2 - P0) x (P1 - P0) all point along `side`.
void ExpectWindingAlong(const CVertexBuffer& vb, const CVector& side) {
  for (int t = 0; t < vb.index_count / 3; ++t) {
    const int* i = vb.indices + 3 * t;
    CVector n;
    n.cross(Pos(vb, i[2]) - Pos(vb, i[0]), Pos(vb, i[1]) - Pos(vb, i[0]));
    if (n.Norme() < 1e-6f) continue;
    EXPECT_GT(n.dot(side), 0) << "triangle " << t;
  }
}

class LightProjectMeshTest : public LightProjTest {
 protected:
  // A buffer of the caller's: positions, colour, two coordinate pairs.
  CVertexBuffer* LendRoom(int vertices, int indices) {
    lent.Release();
    lent.format = 135 | VB_TEX1;
    lent.Init(vertices, indices);
    api->shadowMappedBuffer = &lent;
    return &lent;
  }
  // The unit occluder as a projector placed at `at` (same world square).
  CObject3D* PlacedSlide(const CVector& at) {
    CObject3D* o = Keep(Occluder(kh));
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok = o->Vertices[i].Stok - at;
    o->Coo = at;
    return o;
  }
};

// The unit slide under light 0 over a floor: every point on the floor plane,
// carrying the coordinates of the slide point on its ray; the first pair with
// bit 1 is the floor's leading face's mapping over the whole group (the odd
// mapping of the other face's own corner is not used).
TEST_F(LightProjectMeshTest, SlideOnTheFloor) {
  CCollisionMesh* mesh = Mesh(Floor(3));
  mesh->Object->Vertices[3].Map = CVector2{{100}, {100}};
  CObject3D* slide = Keep(Occluder(kh));
  api->SetTexture(7);
  for (int flags : {1, 3}) {
    SCOPED_TRACE(flags);
    const CVertexBuffer& vb = *LendRoom(2000, 6000);
    api->LightProjectMesh(0, slide, mesh, flags);
    ASSERT_GT(vb.index_count, 0);
    ExpectIndicesInside(vb);
    EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-3);
    const CVector L{0.5f, kH, 0.5f};
    for (int j = 0; j < vb.vertex_count; ++j) {
      const Vertex v = At(vb, j);
      const CVector p{v.x, v.y, v.z};
      EXPECT_LT(fabsf(p.y), 1e-4);
      const CVector q = L + (p - L) * ((kH - kh) / kH);
      EXPECT_TRUE(q.x > -1e-4 && q.x < 1 + 1e-4 && q.z > -1e-4 && q.z < 1 + 1e-4) << q.x << " " << q.z;
      const CVector2 slideMap = flags & 2 ? Tex2(vb, j) : CVector2{{v.u}, {v.v}};
      EXPECT_NEAR(slideMap.x, q.x, 1e-4);
      EXPECT_NEAR(slideMap.y, q.z, 1e-4);
      if (flags & 2) {
        EXPECT_NEAR(v.u, p.x, 1e-4);
        EXPECT_NEAR(v.v, p.z, 1e-4);
      }
      EXPECT_EQ(v.r + v.g + v.b + v.a, 4.0f);
    }
    // The slide faces down; its projections are written the other way round.
    ExpectWindingAlong(vb, {0, 1, 0});
    const std::vector<CIndicesSE> r = Ranges(&lent);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].IndexStart, 0);
    EXPECT_EQ(r[0].IndexEnd, vb.index_count);
    EXPECT_EQ(r[0].VertexMax, vb.vertex_count);
    EXPECT_EQ(r[0].nT, 7);
    EXPECT_EQ(r[0].nT2, 7);
  }
}

// The floor receives when the direction from the light to the projector's
// position meets it at N . d below -0.1; side-on, grazing or away it does not.
TEST_F(LightProjectMeshTest, FacingOfTheReceivingGroup) {
  CCollisionMesh* mesh = Mesh(Floor(3));
  const CVector L{0.5f, kH, 0.5f};
  struct Case {
    float nd;
    bool receives;
  } cases[] = {{-0.98f, true}, {-0.2f, true}, {-0.05f, false}, {0.0f, false}, {0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nd);
    const CVertexBuffer& vb = *LendRoom(2000, 6000);
    CObject3D* slide = PlacedSlide(L + CVector{sqrtf(1 - c.nd * c.nd), c.nd, 0});
    api->LightProjectMesh(0, slide, mesh, 1);
    EXPECT_NEAR(Area(vb), c.receives ? ShadowSide() * ShadowSide() : 0.0f, 1e-3);
  }
}

// Flags 0 appends after what the buffer holds, in a range of its own; flags 1
// empties it first.
TEST_F(LightProjectMeshTest, ProjectionsAppendUnlessEmptied) {
  CCollisionMesh* mesh = Mesh(Floor(3));
  CObject3D* first = Keep(Occluder(kh));
  CObject3D* second = Keep(Occluder(kh, -1.5f, -1.5f));
  CVertexBuffer& vb = *LendRoom(2000, 6000);
  const float one = ShadowSide() * ShadowSide();
  api->SetTexture(7);
  api->LightProjectMesh(0, first, mesh, 1);
  const int vertices = vb.vertex_count, indices = vb.index_count;
  api->SetTexture(8);
  api->LightProjectMesh(0, second, mesh, 0);
  ExpectIndicesInside(vb);
  EXPECT_NEAR(Area(vb), 2 * one, 2e-3);
  EXPECT_EQ(vb.vertex_count, 2 * vertices);
  std::vector<CIndicesSE> r = Ranges(&vb);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].IndexStart, indices);
  EXPECT_EQ(r[1].VertexMin, vertices);
  EXPECT_EQ(r[1].nT, 8);
  api->LightProjectMesh(0, second, mesh, 1);
  EXPECT_NEAR(Area(vb), one, 1e-3);
  r = Ranges(&vb);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].IndexStart, 0);
}

// A projector beyond 5,000 vertices and 20,000 faces lands whole; a buffer too
// small keeps only triangles whose three corners were written.
TEST_F(LightProjectMeshTest, LargeProjectorAndFullBuffer) {
  CCollisionMesh* mesh = Mesh(Floor(3));
  CObject3D* large = Keep(FineOccluder(kh, 110));
  ASSERT_GT(large->nVertices, 5000);
  ASSERT_GT(large->nFaces, 20000);
  const CVertexBuffer& vb = *LendRoom(40000, 90000);
  api->LightProjectMesh(0, large, mesh, 1);
  EXPECT_EQ(vb.vertex_count, large->nVertices);
  EXPECT_EQ(vb.index_count, 3 * large->nFaces);
  EXPECT_NEAR(Area(vb), ShadowSide() * ShadowSide(), 1e-2);
  CObject3D* fine = Keep(FineOccluder(kh, 10));
  struct Room {
    int vertices, indices;
    bool some;  // room for a first triangle's corners
  } rooms[] = {{5, 3000, false}, {40, 3000, true}, {3000, 9, true}, {3000, 10, true}};
  for (const Room& room : rooms) {
    SCOPED_TRACE(room.vertices);
    const CVertexBuffer& small = *LendRoom(room.vertices, room.indices);
    api->LightProjectMesh(0, fine, mesh, 1);
    ExpectIndicesInside(small);
    EXPECT_EQ(small.index_count > 0, room.some);
  }
}

// A leaf quad (a = 1, b = 0.5) at C = (0, 5, 0) under light 1 at (0, 10, 0)
// over a terrain at y = 0: its image is the quad doubled, 4 x 2.
class LightProjectQuadTest : public LightProjectMeshTest {
 protected:
  void SetUp() override {
    LightProjectMeshTest::SetUp();
    api->SetLightPoint(1, L, 1, 1, 1, 1, 100);
  }
  const CVector L{0, 10, 0}, C{0, 5, 0};
};

TEST_F(LightProjectQuadTest, LeafOnTheTerrain) {
  CCollisionMesh* mesh = Mesh(Floor(5, 0, 3));
  mesh->Object->Vertices[3].Map = CVector2{{100}, {100}};
  api->SetTexture(9);
  for (int flags : {3, 1, 7}) {
    SCOPED_TRACE(flags);
    const CVertexBuffer& vb = *LendRoom(2000, 6000);
    api->LightProjectTextureMesh(1, C, 1, 0.5f, mesh, 1, flags);
    ASSERT_EQ(vb.vertex_count, 4);
    ASSERT_EQ(vb.index_count, 6);
    EXPECT_NEAR(Area(vb), 8, 1e-3);
    CVector q[2][2];
    bool seen[2][2] = {};
    CVector centre{0, 0, 0};
    for (int j = 0; j < 4; ++j) {
      const Vertex v = At(vb, j);
      const CVector p{v.x, v.y, v.z};
      EXPECT_LT(fabsf(p.y), 1e-4);
      const CVector2 quad = flags & 2 ? Tex2(vb, j) : CVector2{{v.u}, {v.v}};
      const int u = quad.x > 0.5f, w = quad.y > 0.5f;
      EXPECT_NEAR(quad.x, u, 1e-6);
      EXPECT_NEAR(quad.y, w, 1e-6);
      seen[u][w] = true;
      q[u][w] = L + (p - L) * 0.5f;  // the quad point on the ray
      centre += q[u][w] * 0.25f;
      if (flags & 2) {
        EXPECT_NEAR(v.u, p.x, 1e-4);
        EXPECT_NEAR(v.v, p.z, 1e-4);
      } else {
        EXPECT_EQ(v.r + v.g + v.b + v.a, 4.0f);
      }
    }
    ASSERT_TRUE(seen[0][0] && seen[0][1] && seen[1][0] && seen[1][1]);
    // Centred on C (also with bit 2: the light is steep), sides 2a and 2b.
    EXPECT_LT((centre - C).Norme(), 1e-4);
    EXPECT_NEAR((q[1][0] - q[0][0]).Norme(), 2, 1e-4);
    EXPECT_NEAR((q[0][1] - q[0][0]).Norme(), 1, 1e-4);
    EXPECT_NEAR((q[1][1] - q[0][0]).Norme(), 2 * sqrtf(1.25f), 1e-4);
    // Cell triangles (00, 11, 10) and (00, 01, 11) written the other way round.
    const float want[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 3; ++k) {
        const int n = vb.indices[3 * t + k];
        const CVector2 quad = flags & 2 ? Tex2(vb, n) : CVector2{{At(vb, n).u}, {At(vb, n).v}};
        EXPECT_FLOAT_EQ(quad.x, want[t][k][0]) << t << " " << k;
        EXPECT_FLOAT_EQ(quad.y, want[t][k][1]) << t << " " << k;
      }
    const std::vector<CIndicesSE> r = Ranges(&lent);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].nT, 3);
    EXPECT_EQ(r[0].nT2, 9);
  }
}

// A light beside the quad (|d.y| <= 0.9) onto a wall at x = 10: the quad's image
// is centred on the ray through C, or with bit 2 moved along U by 2a.
TEST_F(LightProjectQuadTest, EdgeQuadUnderALowLight) {
  CCollisionMesh* mesh = Mesh(Quad4({10, -10, -10}, {10, 10, -10}, {10, 10, 10}, {10, -10, 10}));
  const CVector low{0, 1, 0};
  api->SetLightPoint(2, low, 1, 1, 1, 1, 100);
  for (int flags : {3, 7}) {
    SCOPED_TRACE(flags);
    const CVertexBuffer& vb = *LendRoom(2000, 6000);
    api->LightProjectTextureMesh(2, {5, 1, 0}, 1, 1, mesh, 1, flags);
    ASSERT_EQ(vb.vertex_count, 4);
    CVector centre{0, 0, 0};
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(At(vb, j).x, 10, 1e-4);
      centre += Pos(vb, j) * 0.25f;
    }
    EXPECT_NEAR((centre - CVector{10, 1, 0}).Norme(), flags & 4 ? 2.0f : 0.0f, 1e-4);
  }
}

// Receivers and calls that get nothing.
TEST_F(LightProjectQuadTest, NothingWritten) {
  struct Case {
    const char* name;
    CObject3D* (*receiver)();
    CVector centre;
    int n;
    bool untouched;  // the buffer is not even emptied
    bool receives;
  } cases[] = {
      {"terrain", [] { return Floor(5); }, {0, 5, 0}, 1, false, true},
      {"facing away", [] { return Occluder(0, -5, -5, 10); }, {0, 5, 0}, 1, false, false},
      {"centroid behind the light", [] { return Floor(5, 12); }, {0, 5, 0}, 1, false, false},
      {"centroid edge-on", [] { return Floor(5, 10); }, {0, 5, 0}, 1, false, false},
      {"plane crossing before nine tenths", [] { return Slope(2, 4, 6); }, {0, 5, 0}, 1, false, false},
      {"plane crossing beyond nine tenths", [] { return Slope(0.25f, 2, 6); }, {0, 5, 0}, 1, false, true},
      {"quad at the light", [] { return Floor(5); }, {0, 10, 0}, 1, true, false},
      {"no grid", [] { return Floor(5); }, {0, 5, 0}, 0, true, false},
      {"negative grid", [] { return Floor(5); }, {0, 5, 0}, -3, true, false},
      {"collinear face",
       [] {
         CObject3D* o = MakeObject({{-5, 0, 0}, {0, 0, 0}, {5, 0, 0}}, {{0, 1, 2}});
         o->Faces[0].Norm = o->Faces[0].NormCalc = CVector{0, 1, 0};
         return o;
       },
       {0, 5, 0}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCollisionMesh* mesh = Mesh(c.receiver());
    CVertexBuffer& vb = *LendRoom(2000, 6000);
    vb.vertex_count = 4;
    vb.index_count = 6;
    api->LightProjectTextureMesh(1, c.centre, 1, 0.5f, mesh, c.n, 3);
    if (c.untouched) {
      EXPECT_EQ(vb.vertex_count, 4);
      EXPECT_EQ(vb.index_count, 6);
    } else {
      EXPECT_EQ(vb.index_count > 0, c.receives);
      ExpectIndicesInside(vb);
    }
  }
}

// A full buffer keeps only triangles whose corners were written; a grid past 99
// counts as 99.
TEST_F(LightProjectQuadTest, FullBufferAndLargeGrid) {
  CCollisionMesh* mesh = Mesh(Floor(5));
  for (int room : {3, 7, 50}) {
    SCOPED_TRACE(room);
    const CVertexBuffer& vb = *LendRoom(room, 3000);
    api->LightProjectTextureMesh(1, C, 1, 0.5f, mesh, 6, 3);
    ExpectIndicesInside(vb);
    EXPECT_EQ(vb.index_count > 0, room > 8);
  }
  const CVertexBuffer& vb = *LendRoom(20000, 120000);
  api->LightProjectTextureMesh(1, C, 1, 0.5f, mesh, 1000, 3);
  EXPECT_EQ(vb.vertex_count, 100 * 100);
  EXPECT_NEAR(Area(vb), 8, 1e-2);
}

}  // namespace
