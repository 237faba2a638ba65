// Shadow BSPs of the scene's lights built from its geometry: hosts, gathering,
// patches and their outlines, the day light's objects and vegetation, and the
// trees' answers against a double-precision segment test on the fixture scenes.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "../../support/light_scenes.h"
#include "../../support/lightbsp_segment.h"
#include "../scene_fixture.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/builder/builder.h"
#include "scene/lighting/lightbsp.h"
#include "world/vegetal.h"

namespace {

using lbsp_ref::V3;
namespace ls = lightscenes;

V3 D3(const CVector& v) { return V3{v.x, v.y, v.z}; }

// A flat strip of n x 1 squares (2n faces) at `at`, as status `status`, seen
// facing up, or down (away from a light above it) with seenDown.
CObject3D* Strip(const char* name, int status, CVector at, int n, float side = 1, bool seenDown = false) {
  return ls::Flat(name, status, at, side * n, side, n, 1, seenDown);
}

CObject3D* Cube(const char* name, int status, CVector at, float half) {
  return ls::Box(name, status, at, CVector{half, half, half}, 1, false);
}

// Faces of the scene's generator in the segment test's winding (its normal is
// the engine's), with the light-facing ones dropped for a point light at L.
std::vector<lbsp_ref::Face> Gathered(const QEL* q) {
  std::vector<lbsp_ref::Face> faces;
  const CGenerator* g = q->Generator;
  for (int i = 0; g && i < HeldFaces(*g); ++i) {
    const CFace& f = g->Faces[i];
    faces.push_back({D3(g->Vertices[f.v0].Stok), D3(g->Vertices[f.v2].Stok), D3(g->Vertices[f.v1].Stok)});
  }
  return faces;
}

double SegmentDistance(V3 p0, V3 p1, V3 q0, V3 q1) {
  using namespace lbsp_ref;
  const V3 u = Sub(p1, p0), v = Sub(q1, q0), w = Sub(p0, q0);
  const double a = Dot(u, u), b = Dot(u, v), c = Dot(v, v), d = Dot(u, w), e = Dot(v, w);
  const double den = a * c - b * b;
  double s = den > 1e-18 ? (b * e - c * d) / den : 0, t;
  s = fmin(1, fmax(0, s));
  t = c > 0 ? (b * s + e) / c : 0;
  if (t < 0 || t > 1) {
    t = fmin(1, fmax(0, t));
    s = a > 0 ? fmin(1, fmax(0, (b * t - d) / a)) : 0;
  }
  return Len(Sub(Add(p0, Mul(u, s)), Add(q0, Mul(v, t))));
}

// Whether the segment p-light passes within tol of an edge of a face that does
// not face the light.
bool NearOccluderEdge(const std::vector<lbsp_ref::Face>& faces, V3 light, V3 p, double tol) {
  for (const lbsp_ref::Face& f : faces) {
    if (lbsp_ref::FacesLight(f, light)) continue;
    for (size_t i = 0; i < f.size(); ++i)
      if (SegmentDistance(p, light, f[i], f[(i + 1) % f.size()]) <= tol) return true;
  }
  return false;
}

// Seeded points on the faces of o (world positions), uniform on each triangle and
// lifted 0.01 off it along its normal, as a light-map sample is: a point on an
// occluder's own plane counts as behind it.
std::vector<CVector> PointsOn(CObject3D* o, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<CVector> points;
  for (int k = 0; k < count; ++k) {
    const CFace& f = o->Faces[k % o->nFaces];
    float a = u(rng), b = u(rng);
    if (a + b > 1) a = 1 - a, b = 1 - b;
    const CVector& A = o->Vertices[f.v0].Calc;
    points.push_back(A + (o->Vertices[f.v1].Calc - A) * a + (o->Vertices[f.v2].Calc - A) * b + f.NormCalc * 0.01f);
  }
  return points;
}

// The distinct planes of a tree's inner nodes: {side planes, own planes}.
std::pair<int, int> Planes(const CBSPLightNode* root) {
  std::vector<const CBSPLightNode*> stack{root}, seen;
  while (!stack.empty()) {
    const CBSPLightNode* n = stack.back();
    stack.pop_back();
    if (!n || n->Type != 255) continue;
    bool known = false;
    for (const CBSPLightNode* s : seen)
      known = known || (s->SidePlane == n->SidePlane && fabsf(s->a - n->a) + fabsf(s->b - n->b) +
                                                            fabsf(s->c - n->c) + fabsf(s->d - n->d) < 1e-4f);
    if (!known) seen.push_back(n);
    stack.push_back(n->Child[0]);
    stack.push_back(n->Child[1]);
  }
  int sides = 0;
  for (const CBSPLightNode* s : seen) sides += s->SidePlane == 1;
  return {sides, (int)seen.size() - sides};
}

class LightBspScene : public RenderedSceneTest {
 protected:
  void TearDown() override {
    memset(q->worldAdjacencyCount, 0, sizeof q->worldAdjacencyCount);
    for (int i = 0; i < SCENE_OBJECTS; ++i) {
      q->WorldTrees[i] = nullptr;
      if (q->World[i] && i < q->nbWorld) q->World[i]->nKeys = 0;
    }
    q->VisibilityTable = nullptr;
    q->VisibilityTableSize = 0;
    q->VegetalFullShadowMaps = 0;
    RenderedSceneTest::TearDown();
  }

 public:
  using RenderedSceneTest::api;
  void Lamp(int i, CVector at) {
    api->SetLightPoint(i, at, 1, 1, 1, 1, 20);
    api->lightCount = q->nbLights = i + 1;
  }
  // Faces gathered for light 0 after its construction.
  int GatheredFaces() const { return q->Generator ? HeldFaces(*q->Generator) : -1; }
  int Trees(int light) const { return q->BSPLights[light] ? q->BSPLights[light]->Roots.Count() : -1; }
};

TEST_F(LightBspScene, FixtureScenesHoldWhatTheirHeaderSays) {
  ls::BuildRoomScene(q, api);
  EXPECT_GT(q->World[0]->Faces[0].Norm.y, 0.9f);   // the room's floor faces in
  EXPECT_LT(q->World[1]->Faces[2].Norm.y, -0.9f);  // the cube's top is stored inward
  EXPECT_EQ(q->worldAdjacencyCount[0], 1);
  EmptyScene(q);
  ls::BuildChainScene(q, api);
  EXPECT_EQ(q->worldAdjacencyCount[0], 1);
  EXPECT_EQ(q->worldAdjacencyCount[1], 2);
  EXPECT_EQ(q->worldAdjacencyCount[2], 1);
  EmptyScene(q);
  ls::BuildTerrainScene(q, api);
  EXPECT_LT(q->World[0]->Faces[0].Norm.y, -0.9f);  // the terrain is stored facing down
  EXPECT_EQ(q->worldAdjacencyCount[0], 2);
  EmptyScene(q);
  ls::BuildTownScene(q, api, 7, 0.1f);
  EXPECT_EQ(q->nbWorld, ls::kTownObjects);
  EXPECT_EQ(api->lightCount, ls::kTownLights);
}

// The edge cases: each row builds a small scene, runs the constructions and checks.
struct EdgeCase {
  const char* what;
  std::function<void(LightBspScene*, QEL*)> run;
};

TEST_F(LightBspScene, EdgeCases) {
  auto& self = *this;
  const EdgeCase cases[] = {
      {"an Empty box holding the light wins over an exterior one, lowest index first",
       [](LightBspScene* t, QEL* q) {
         q->World[q->nbWorld++] = ls::Box("out", 2, CVector{0, 0, 0}, CVector{50, 50, 50}, 1, false);
         q->World[q->nbWorld++] = ls::Box("a", 0, CVector{1, 0, 0}, CVector{3, 3, 3}, 1, true);
         q->World[q->nbWorld++] = ls::Box("b", 0, CVector{0, 0, 0}, CVector{3, 3, 3}, 1, true);
         q->CalcLinks();
         t->Lamp(0, CVector{0.5f, 0, 0});
         q->CalculeBSPLight(0, 1, 1);
         EXPECT_EQ(q->BSPLights[0]->LightObject, 1);
       }},
      {"an exterior box linked to an Empty object comes next",
       [](LightBspScene* t, QEL* q) {
         q->World[q->nbWorld++] = Cube("near", 1, CVector{0.2f, 0, 0}, 0.1f);
         q->World[q->nbWorld++] = ls::Box("out", 2, CVector{0, 0, 0}, CVector{50, 50, 50}, 1, false);
         q->World[q->nbWorld++] = ls::Box("room", 0, CVector{20, 0, 0}, CVector{3, 3, 3}, 1, true);
         q->CalcLinks();  // links the exterior box to both
         t->Lamp(0, CVector{0, 0, 0});
         q->CalculeBSPLight(0, 1, 1);
         EXPECT_EQ(q->BSPLights[0]->LightObject, 1);
       }},
      {"on every box's boundary: the nearest position, the lower index on a tie",
       [](LightBspScene* t, QEL* q) {
         q->World[q->nbWorld++] = Cube("a", 0, CVector{-1, 0, 0}, 1);
         q->World[q->nbWorld++] = Cube("b", 0, CVector{1, 0, 0}, 1);
         q->World[q->nbWorld++] = Cube("c", 0, CVector{0, 0.9f, 0}, 0.9f);
         q->CalcLinks();
         t->Lamp(0, CVector{0, 0, 0});
         q->CalculeBSPLight(0, 1, 1);
         EXPECT_EQ(q->BSPLights[0]->LightObject, 2);
         q->World[2]->Coo.y = 1.0f;  // now as far as the others
         q->World[2]->Calculate();
         q->CalcLinks();
         q->CalculeBSPLight(0, 1, 1);
         EXPECT_EQ(q->BSPLights[0]->LightObject, 0);
       }},
      {"a rebuild switch of 0 or below keeps the trees and the light's object",
       [](LightBspScene* t, QEL* q) {
         ls::BuildRoomScene(q, t->api);
         q->CalculeBSPLight(0, 1, 1);
         CBSPLight* bsp = q->BSPLights[0];
         // The cube's bottom and four sides face away from the light: one patch
         // of two faces each, the bottom first.
         ASSERT_EQ(bsp->Roots.Count(), 5);
         CBSPLightNode* tree = bsp->Roots.First->data;
         EXPECT_EQ(Planes(tree), std::make_pair(4, 1));  // one loop of four points and the bottom
         t->Lamp(0, CVector{30, 3, 0});  // outside: another host, other occluders
         for (float r : {0.0f, -1.0f}) {
           q->CalculeBSPLight(0, r, 1);
           EXPECT_EQ(bsp->Roots.Count(), 5);
           EXPECT_EQ(bsp->Roots.First->data, tree);
           EXPECT_EQ(bsp->LightObject, 0);
         }
       }},
      {"emitters, objects with keys or with a bone tree never enter a light's BSP",
       [](LightBspScene* t, QEL* q) {
         static int tree;
         q->World[q->nbWorld++] = ls::Box("room", 0, CVector{0, 3, 0}, CVector{5, 3, 5}, 1, true);
         q->World[q->nbWorld++] = Strip("plate", 1, CVector{0, 2, 0}, 1, 1, true);
         q->World[q->nbWorld++] = Strip("emitter", 55, CVector{2, 2, 0}, 4, 1, true);
         q->World[q->nbWorld++] = Strip("keyed", 1, CVector{-2, 2, 0}, 16, 1, true);
         q->World[q->nbWorld++] = Strip("boned", 1, CVector{0, 2, 2}, 64, 1, true);
         q->World[3]->nKeys = 1;
         q->WorldTrees[4] = reinterpret_cast<CTree*>(&tree);
         q->CalcLinks();
         t->Lamp(0, CVector{0, 4, 0});
         q->CalculeBSPLight(0, 1, 1);
         EXPECT_EQ(t->GatheredFaces(), 12 + 2);
         EXPECT_EQ(t->Trees(0), 1);
         EXPECT_FALSE(q->BSPLights[0]->Lighted(CVector{0.2f, 0.5f, 0.1f}));  // under the plate
         EXPECT_TRUE(q->BSPLights[0]->Lighted(CVector{2, 0.5f, 0}));         // under the emitter
         EXPECT_TRUE(q->BSPLights[0]->Lighted(CVector{-2, 0.5f, 0}));
         EXPECT_TRUE(q->BSPLights[0]->Lighted(CVector{0, 0.5f, 3.5f}));
         q->World[3]->nKeys = 0;
         q->WorldTrees[4] = nullptr;
       }},
      {"seven coplanar connected faces give two patches, of six faces and one",
       [](LightBspScene* t, QEL* q) {
         // Eight faces, two a square; the lower one of the last square goes, so
         // that all seven stay joined by edges.
         CObject3D* strip = Strip("strip", 1, CVector{0, 2, 0}, 4, 1, true);
         strip->Faces[6] = strip->Faces[7];
         strip->nFaces = 7;
         strip->SetFaces();
         q->World[q->nbWorld++] = strip;
         q->CalcLinks();
         t->Lamp(0, CVector{0.1f, 6, 0.05f});
         q->CalculeBSPLight(0, 1, 1);
         EXPECT_EQ(t->GatheredFaces(), 7);
         EXPECT_EQ(t->Trees(0), 2);
         // Seen at y 0 from the light at y 6 through the strip at y 2: faces 0-5
         // cover x -2..1, face 6 the half of x 1..2 where x - 1 <= z + 0.5.
         CBSPLight* bsp = q->BSPLights[0];
         const CVector L{0.1f, 6, 0.05f};
         auto below = [&](float x, float z) { return L + (CVector{x, 2, z} - L) * 1.5f; };
         EXPECT_FALSE(bsp->Lighted(below(-1.5f, 0)));
         EXPECT_FALSE(bsp->Lighted(below(0.5f, 0.3f)));
         EXPECT_FALSE(bsp->Lighted(below(1.2f, 0.4f)));
         EXPECT_TRUE(bsp->Lighted(below(1.7f, -0.3f)));  // where the dropped face was
         EXPECT_TRUE(bsp->Lighted(below(-2.3f, 0)));
       }},
      {"a face whose neighbours are all in its patch gives no outline edge",
       [](LightBspScene* t, QEL* q) {
         // A triangle cut into four: its middle face borders only the other three.
         CObject3D* o = new CObject3D;
         o->Init(6, 4);
         const CVector p[6] = {{-2, 2, -2}, {2, 2, -2}, {0, 2, 2}, {0, 2, -2}, {1, 2, 0}, {-1, 2, 0}};
         for (int i = 0; i < 6; ++i) o->Vertices[i].Stok = p[i];
         const int f[4][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}};
         // Seen facing down, away from the light above it.
         for (int i = 0; i < 4; ++i) ls::Orient(o, i, f[i][0], f[i][1], f[i][2], ls::Stored(1, CVector{0, -1, 0}));
         ls::Finish(o, "cut", 1, CVector{0, 0, 0});
         q->World[q->nbWorld++] = o;
         q->CalcLinks();
         t->Lamp(0, CVector{0, 6, -0.5f});
         q->CalculeBSPLight(0, 1, 1);
         ASSERT_EQ(t->Trees(0), 1);
         CBSPLight* bsp = q->BSPLights[0];
         // Six outline edges, two on each side of the big triangle: three planes.
         EXPECT_EQ(Planes(bsp->Roots.First->data), std::make_pair(3, 1));
         // Straight below at y 2 - 4 / 3 (a third nearer than the light is high):
         // the middle, the three corners' faces, then beyond each side.
         const float y = 2.0f - 4.0f / 3.0f, k = (6.0f - y) / 4.0f;
         auto below = [&](float x, float z) { return CVector{x * k, y, -0.5f + (z + 0.5f) * k}; };
         for (CVector in : {CVector{0, 0, -0.7f}, CVector{-1.5f, 0, -1.8f}, CVector{1.5f, 0, -1.8f},
                            CVector{0, 0, 1.6f}})
           EXPECT_FALSE(bsp->Lighted(below(in.x, in.z))) << in.x << " " << in.z;
         for (CVector out : {CVector{0, 0, -2.3f}, CVector{-1.4f, 0, 0.5f}, CVector{1.4f, 0, 0.5f}})
           EXPECT_TRUE(bsp->Lighted(below(out.x, out.z))) << out.x << " " << out.z;
       }},
      {"day light argument 1 or a tree-shadow setting other than 0: no vegetation",
       [](LightBspScene*, QEL* q) {
         q->World[q->nbWorld++] = Strip("ground", 2, CVector{0, 0, 0}, 1, 40);  // 2 faces
         q->CalcLinks();
         CVegetalParams* params = new CVegetalParams{};
         params->levels = 3;  // four meshes; the first two enter
         CVegetal* first = new CVegetal;
         CVegetal* second = new CVegetal;
         first->params = second->params = params;
         first->position = CVector{3, 0, 4};
         const int sizes[2][4] = {{1, 4, 16, 64}, {128, 256, 512, 1024}};
         for (int m = 0; m < 4; ++m) {
           first->objects[m] = Strip("near", 1, CVector{0, 9, 0}, sizes[0][m]);
           second->objects[m] = Strip("far", 1, CVector{0, 9, 0}, sizes[1][m]);
           first->objects[m]->Rot.Init(0, 30, 0);
         }
         q->Vegetals[0] = VegetalPair{first, second};
         q->nbVegetals = 1;
         struct Run {
           int argument, setting, converted, faces;
         };
         for (const Run& r : {Run{-2, 0, 0, 2 + 2 + 8}, Run{0, 0, 0, 2 + 256 + 512}, Run{7, 0, 0, 2 + 256 + 512},
                              Run{1, 0, 0, 2}, Run{-2, 666, 0, 2}, Run{0, 1332, 0, 2}, Run{-2, 0, 1, 2}}) {
           q->VegetalFullShadowMaps = r.setting;
           first->converted = r.converted;
           q->CalculeBSPDayLight(r.argument);
           EXPECT_EQ(HeldFaces(*q->Generator), r.faces) << r.argument << " " << r.setting << " " << r.converted;
         }
         // The gathered meshes are moved in place: rotation 0, at the first tree.
         EXPECT_EQ(first->objects[0]->Rot.y, 0.0f);
         EXPECT_EQ(first->objects[1]->Coo.x, 3.0f);
         EXPECT_EQ(second->objects[0]->Coo.z, 4.0f);
         EXPECT_EQ(first->objects[2]->Rot.y, 30.0f);
         first->converted = 0;
       }},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(&self, q);
    EmptyScene(q);
    q->Renderer = api;  // emptying unbinds it
    memset(q->worldAdjacencyCount, 0, sizeof q->worldAdjacencyCount);
    for (int i = 0; i < SCENE_LIGHTS; ++i) {
      delete q->BSPLights[i];
      q->BSPLights[i] = nullptr;
    }
  }
}

TEST_F(LightBspScene, OutlineWalkGivesOneSideGroupPerLoopEdge) {
  // A square of two faces, outline 0 -> 1 -> 2 -> 3 listed out of order, and a
  // dangling edge that closes nothing.
  const CVector P[4] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
  const int order[4] = {2, 0, 3, 1};
  for (int k : order) q->OutlineEdges.Add(OutlineEdge{P[k], P[(k + 1) % 4], -1, k, (k + 1) % 4, 0});
  q->OutlineEdges.Add(OutlineEdge{P[0], P[2], -1, 7, 8, 0});
  EXPECT_EQ(q->GetEdge(), &q->OutlineEdges.First->data);
  EXPECT_EQ(q->Suivante(0), &q->OutlineEdges.First->next->data);
  EXPECT_EQ(q->OutlineEdges.GetCurrent(), &q->OutlineEdges.First->next->data);
  EXPECT_EQ(q->Suivante(5), nullptr);

  // The square faces up (+y); the light below it, its shadow above.
  const CVector L{0.5f, -4, 0.7f};
  const CVector shadow{1 + (1 - L.x), 4, 1 + (1 - L.z)};  // beyond the square's middle
  CList<CTriangles> groups;
  q->AddPortion(&groups, L);
  ASSERT_EQ(groups.Count(), 4);
  // The loop starts at the first edge's start, vertex 2, and goes round.
  const int loop[4] = {2, 3, 0, 1};
  int j = 0;
  for (CTriangles* g = groups.GetFirst(); g; g = groups.GetNext(), ++j) {
    const CVector A = P[loop[j]], B = P[loop[(j + 1) % 4]];
    EXPECT_EQ(g->Flag, 1);
    EXPECT_EQ(g->Point.x, A.x);
    EXPECT_EQ(g->Point.z, A.z);
    ASSERT_EQ(g->List.Count(), 2);
    EXPECT_NEAR(g->Normal.Norme(), 1, 1e-5);
    EXPECT_NEAR(g->Normal.dot(L - A), 0, 1e-5);      // through the light
    EXPECT_NEAR(g->Normal.dot(B - A), 0, 1e-5);      // and the edge
    EXPECT_GT(g->Normal.dot(shadow - A), 0.1f);      // pointing into the shadow
    const CVector E = g->List.First->data.p[1];      // A one unit farther from the light
    EXPECT_NEAR((E - A).Norme(), 1, 1e-5);
    EXPECT_NEAR((E - A).dot(A - L), (A - L).Norme(), 1e-4);
  }
  for (CElement<OutlineEdge>* e = q->OutlineEdges.First; e; e = e->next) EXPECT_EQ(e->data.used, 1);
  groups.Free();

  // The day light's sides: extruded along D, normals (E_B - A) x D.
  for (CElement<OutlineEdge>* e = q->OutlineEdges.First; e; e = e->next) e->data.used = 0;
  q->DayLightVector = CVector{0, 1, 0};  // shining up at the square
  q->AddPortionDirectionnal(&groups);
  ASSERT_EQ(groups.Count(), 4);
  // The first side stands on edge 2 -> 3 (z 2), its normal towards the square (-z).
  const CVector first = groups.First->data.Normal;
  EXPECT_NEAR(first.x, 0, 1e-6);
  EXPECT_NEAR(first.y, 0, 1e-6);
  EXPECT_NEAR(first.z, -1, 1e-6);
  EXPECT_EQ(groups.First->data.List.First->data.p[1].y, 1.0f);
  groups.Free();
  q->OutlineEdges.Free();
}

TEST_F(LightBspScene, LightedAgreesWithSegmentTestOnRoomAndTerrain) {
  // A: the room's inside, lit by light 0 over the cube.
  ls::BuildRoomScene(q, api);
  q->CalculeBSPLight(0, 1, 1);
  const std::vector<lbsp_ref::Face> room = Gathered(q);
  EXPECT_EQ(room.size(), 24u);
  const V3 L = D3(ls::kRoomLight);
  int compared = 0, shadowed = 0;
  for (const CVector& p : PointsOn(q->World[0], 5000, 11)) {
    const V3 x = D3(p);
    if (NearOccluderEdge(room, L, x, 1e-3)) continue;
    const bool lit = !lbsp_ref::SegmentShadowed(room, L, x);
    EXPECT_EQ(q->BSPLights[0]->Lighted(p), lit) << p.x << " " << p.y << " " << p.z;
    ++compared;
    shadowed += !lit;
  }
  EXPECT_GT(compared, 4900);
  EXPECT_GT(shadowed, 50);
  EXPECT_FALSE(q->BSPLights[0]->Lighted(CVector{-1.5f, 0, 0.2f}));  // behind the cube's side x -1
  // The shadow's corner on the floor: (0.4, 0.3) + ((-1, -1) - (0.4, 0.3)) * 5 / 3.
  EXPECT_FALSE(q->BSPLights[0]->Lighted(CVector{-1.88f, 0, -1.82f}));
  EXPECT_TRUE(q->BSPLights[0]->Lighted(CVector{-1.98f, 0, -1.82f}));
  EXPECT_TRUE(q->BSPLights[0]->Lighted(CVector{-1.88f, 0, -1.92f}));
  EmptyScene(q);

  // B: the terrain under the day light, segments along -D.
  ls::BuildTerrainScene(q, api);
  q->CalculeBSPDayLight(0);
  const std::vector<lbsp_ref::Face> terrain = Gathered(q);
  const V3 D = D3(ls::kTerrainDayLight);
  compared = shadowed = 0;
  for (const CVector& p : PointsOn(q->World[0], 5000, 12)) {
    const V3 x = D3(p), sun = lbsp_ref::Sub(x, lbsp_ref::Mul(D, 1000));
    if (NearOccluderEdge(terrain, sun, x, 1e-3)) continue;
    const bool lit = !lbsp_ref::SegmentShadowed(terrain, sun, x);
    EXPECT_EQ(q->BSPDayLight->Lighted(p), lit) << p.x << " " << p.y << " " << p.z;
    ++compared;
    shadowed += !lit;
  }
  EXPECT_GT(compared, 4500);
  EXPECT_GT(shadowed, 20);
}

TEST_F(LightBspScene, LinkedRoomsShadeOneAnother) {
  // Each light lights its own room; the walls between keep it from the others.
  ls::BuildChainScene(q, api);
  struct Row {
    int light;
    CVector p;
    bool lit;
  };
  const Row rows[] = {{1, {10, 1, 3}, true},  {1, {0, 1, 0}, false}, {1, {20, 1, -2}, false},
                      {0, {-3, 5, 4}, true},  {0, {12, 1, 0}, false}, {0, {22, 3, 1}, false},
                      {2, {24, 0.5f, 0}, true}, {2, {8, 2, 2}, false}, {2, {-4, 2, 2}, false}};
  for (int l = 0; l < 3; ++l) {
    q->CalculeBSPLight(l, 1, 1);
    EXPECT_EQ(q->BSPLights[l]->LightObject, l);
    EXPECT_EQ(GatheredFaces(), 36) << l;  // all three rooms, linked within reach
  }
  for (const Row& r : rows) EXPECT_EQ(q->BSPLights[r.light]->Lighted(r.p), r.lit) << r.light << " " << r.p.x;
}

TEST_F(LightBspScene, VisibilityTableColumnChoosesTheObjects) {
  // Host 0 holds the light; objects 1 to 4 are strips of 2, 8, 32 and 128 faces,
  // 4 far away. Column 0 lists 0, 2, 3 and 4; 1 is near but not listed.
  q->World[q->nbWorld++] = ls::Box("room", 0, CVector{0, 3, 0}, CVector{5, 3, 5}, 1, true);
  q->World[q->nbWorld++] = Strip("s1", 1, CVector{1, 2, 0}, 1);
  q->World[q->nbWorld++] = Strip("s2", 1, CVector{-1, 2, 1}, 4, 0.2f);
  q->World[q->nbWorld++] = Strip("s3", 2, CVector{0, 1, -2}, 16, 0.1f);
  q->World[q->nbWorld++] = Strip("s4", 1, CVector{300, 2, 0}, 64, 0.1f);
  // Unlinked, beyond the table: over the room, and just inside and just outside
  // its x range grown by 0.3.
  q->World[q->nbWorld++] = Strip("s5", 1, CVector{0, 7, 0}, 128, 0.001f);
  q->World[q->nbWorld++] = Strip("s6", 1, CVector{5.25f, 3, 0}, 256, 0.001f);
  q->World[q->nbWorld++] = Strip("s7", 1, CVector{5.35f, 3, 0}, 512, 0.001f);
  const int side = 6;
  std::vector<unsigned char> table(side * side, 0);
  for (int j : {0, 2, 3, 4}) table[j * side + 0] = 1;
  table[1 * side + 1] = table[0 * side + 1] = 1;  // other columns do not count
  q->VisibilityTable = table.data();
  q->VisibilityTableSize = side;
  q->CalcLinks();
  Lamp(0, CVector{0, 4, 0});
  q->CalculeBSPLight(0, 1, 1);
  EXPECT_EQ(GatheredFaces(), 12 + 8 + 32);
  EXPECT_EQ(q->BSPLights[0]->LightObject, 0);
  // A host outside the table gathers nothing.
  q->VisibilityTableSize = 0;
  q->CalculeBSPLight(0, 1, 1);
  EXPECT_EQ(GatheredFaces(), 0);
  // Without the table the links, the room's x and z range grown by 0.3 and the
  // near test decide.
  q->VisibilityTable = nullptr;
  q->CalculeBSPLight(0, 1, 1);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(q->worldAdjacencyCount[i], 0) << i;
  EXPECT_EQ(GatheredFaces(), 12 + 2 + 8 + 32 + 256 + 512);
}

TEST_F(LightBspScene, LightsBeyondTheTableOfBspsAreLeftAlone) {
  ls::BuildRoomScene(q, api);
  for (int i : {(int)SCENE_LIGHTS, SCENE_LIGHTS + 44}) {
    api->SetLightPoint(i, ls::kRoomLight, 1, 1, 1, 1, 20);
    api->lightCount = i + 1;
    q->CalculeBSPLight(i, 1, 1);
    q->CalculeBSPLight(i, 1);
  }
  q->CalculeBSPLight(-1, 1, 1);
  api->lightCount = 1;
  q->CalculeBSPLight(1, 1, 1);  // not in the renderer's table
  for (int i = 0; i < SCENE_LIGHTS; ++i) EXPECT_EQ(q->BSPLights[i], nullptr) << i;
  q->CalculeBSPLight(0, 1);
  ASSERT_NE(q->BSPLights[0], nullptr);
  EXPECT_FALSE(q->BSPLights[0]->Lighted(CVector{0, 0, 0}));
}

TEST_F(LightBspScene, LightOnTheLineOfAnOutlineEdgeAddsNoTree) {
  // The strip at y 2 spans x -2..2 and z -0.5..0.5, seen facing down; the light
  // lies in its plane, on the line of its long edges' ends, or above it.
  q->World[q->nbWorld++] = Strip("strip", 1, CVector{0, 2, 0}, 4, 1, true);
  q->CalcLinks();
  struct Row {
    CVector light;
    int trees;
  };
  for (const Row& r : {Row{{-5, 2, -0.5f}, 0}, Row{{3, 2, 0.5f}, 0}, Row{{0, 2.5f, 0}, 2}}) {
    Lamp(0, r.light);
    q->CalculeBSPLight(0, 1, 1);
    EXPECT_EQ(Trees(0), r.trees) << r.light.x;
    CBSPLight* bsp = q->BSPLights[0];
    // Under the strip (dark only when it casts a shadow), above it, beside it.
    EXPECT_EQ(bsp->Lighted(CVector{0.3f, 1, 0.1f}), r.trees == 0) << r.light.x;
    EXPECT_TRUE(bsp->Lighted(CVector{-1, 3, 0})) << r.light.x;
    EXPECT_TRUE(bsp->Lighted(CVector{8, 2, 0})) << r.light.x;
  }
}

TEST_F(LightBspScene, GeneratorGrowsToHoldEveryGatheredFace) {
  // A plate of 60,000 faces (30,351 vertices) over the room's floor, seen facing
  // down: every face must be an occluder, the last ones too.
  ls::BuildRoomScene(q, api);
  q->CalculeBSPLight(0, 1, 1);
  EXPECT_EQ(q->Generator->nFacesMax, 50000);  // a small scene keeps the first room
  EXPECT_EQ(q->Generator->nVerticesMax, 150000);
  DeleteObject(q->World[1]);
  q->World[1] = ls::Flat("plate", 1, CVector{0, 3, 0}, 6, 8, 150, 200, true);
  q->World[1]->Calculate();
  q->CalcLinks();
  q->CalculeBSPLight(0, 1, 1);
  EXPECT_EQ(GatheredFaces(), 12 + 60000);
  EXPECT_EQ(q->Generator->nFacesMax, 60012);
  EXPECT_EQ(q->Generator->nVerticesMax, 150000);
  EXPECT_EQ(Trees(0), 10000);
  CBSPLight* bsp = q->BSPLights[0];
  // Under the plate's last row (z near 4) and first row, seen from the light at y 5.
  for (CVector p : {CVector{2.9f, 3, 3.95f}, CVector{-2.9f, 3, -3.95f}, CVector{0.05f, 3, 0.05f}}) {
    const CVector below = ls::kRoomLight + (p - ls::kRoomLight) * 1.5f;  // y 2
    EXPECT_FALSE(bsp->Lighted(below)) << p.x << " " << p.z;
  }
  EXPECT_TRUE(bsp->Lighted(CVector{4.5f, 1, 4.5f} + CVector{0, 3.5f, 0}));
}

}  // namespace
