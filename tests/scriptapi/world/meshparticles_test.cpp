// Particles over meshes: the lattice of a face, the kinds of the modes, the
// degenerate faces, the row and add bounds, texture colours; the petalsGenerate
// walk over world objects, added objects and clones (generation and vertex
// functions) played in the three executors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "particles_fixture.h"
#include "scene_tables.h"
#include "scriptapi/script_anim.h"
#include "scriptapi/world/meshparticles.h"

namespace {

// A one-face object with Stok and Calc at a, b, c and texture slot nt.
CObject3D* Triangle(const char* name, CVector a, CVector b, CVector c, short nt = 0) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  const CVector p[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    o->Vertices[i].Stok = o->Vertices[i].Calc = p[i];
    o->Vertices[i].Map.x = o->Vertices[i].Map.y = 0;
  }
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].nT = nt;
  snprintf(o->Name, sizeof o->Name, "%s", name);
  o->Impostor = -1;
  return o;
}

void Dropped(CObject3D* o) {
  o->Free();
  delete o;
}

struct MeshEmission : ::testing::Test {
  void SetUp() override {
    GETMAP_PARTICLES = 0;
    NT_PARTICLES = 1022;
    COLOR_PARTICLES = CVector{1, 1, 1};
  }
  void TearDown() override { SetUp(); }
};

TEST_F(MeshEmission, LatticeOfATriangle) {
  CObject3D* o = Triangle("t", {0, 0, 0}, {10, 0, 0}, {0, 0, 10});
  struct Case {
    float density;
    int count;
  };
  for (const Case c : {Case{0, 0}, Case{1, 100}, Case{0.5f, 25}, Case{0.05f, 0}}) {
    SCOPED_TRACE(c.density);
    particules s(200);
    long long budget = PARTICLES_MAX_ADDS;
    EXPECT_TRUE(AddParticlesCalc(&s, o, c.density, &budget));
    EXPECT_EQ(s.count, c.count);
  }
  particules s(200);
  long long budget = PARTICLES_MAX_ADDS;
  AddParticlesCalc(&s, o, 1, &budget);
  // Row j at t = j / 10, its k-th point k (1 - t) / 10 along A-C.
  EXPECT_FLOAT_EQ(s.particles[9].pos.z, 9.0f);
  EXPECT_FLOAT_EQ(s.particles[90].pos.x, 9.0f);
  EXPECT_NEAR(s.particles[99].pos.z, 0.9f, 1e-6f);
  EXPECT_EQ(s.particles[0].kind, 1);
  EXPECT_EQ(s.particles[0].nt, 1022);
  Dropped(o);
}

// Modes: -3 and 3 lapse fire (kind 6), -2 and 2 blend fire (kind 8, life 300);
// unknown modes add nothing.
TEST_F(MeshEmission, ModesTable) {
  CObject3D* o = Triangle("t", {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  static unsigned char pixels[4] = {255, 0, 0, 255};
  QEL* actual = ActualScene;
  ActualScene = &Scene;
  Scene.Textures[0].Pixels = pixels;
  Scene.Textures[0].Width = Scene.Textures[0].Height = 1;
  struct Case {
    int mode, kind;
    float life, lapse;
    int count;
  };
  const Case cases[] = {{0, 1, 200, 0, 1},   {-1, 1, 200, 0, 1}, {-2, 8, 300, 1.5f, 1}, {-3, 6, 300, 1.5f, 1},
                        {1, 1, 200, 0, 1},   {2, 8, 300, 1.5f, 1}, {3, 6, 300, 1.5f, 1},  {4, 0, 0, 0, 0},
                        {-4, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    GETMAP_PARTICLES = c.mode;
    particules s(4);
    long long budget = PARTICLES_MAX_ADDS;
    AddParticlesCalc(&s, o, 1, &budget);
    ASSERT_EQ(s.count, c.count);
    if (!c.count) continue;
    EXPECT_EQ(s.particles[0].kind, c.kind);
    EXPECT_EQ(s.particles[0].life, c.life);
    if (c.lapse) EXPECT_EQ(s.particles[0].lapse, c.lapse);
    if (c.mode >= 1) EXPECT_EQ(s.particles[0].g, 0.0f);  // the red texel
  }
  Scene.Textures[0].Pixels = nullptr;
  Scene.Textures[0].Width = Scene.Textures[0].Height = 0;
  GETMAP_PARTICLES = 1;  // a slot without pixels emits nothing
  particules s(4);
  long long budget = PARTICLES_MAX_ADDS;
  AddParticlesCalc(&s, o, 1, &budget);
  EXPECT_EQ(s.count, 0);
  ActualScene = actual;
  Dropped(o);
}

// A short A-C side (m = 0) gives the points along A-B only.
TEST_F(MeshEmission, ShortSideEmitsAlongTheFirstEdge) {
  CObject3D* o = Triangle("t", {0, 0, 0}, {4, 0, 0}, {0, 0, 0.5f});
  particules s(32);
  long long budget = PARTICLES_MAX_ADDS;
  AddParticlesCalc(&s, o, 1, &budget);
  ASSERT_EQ(s.count, 16);
  for (int i = 0; i < s.count; ++i) EXPECT_EQ(s.particles[i].pos.z, 0.0f) << i;
  Dropped(o);
}

// At most 4,096 rows a face; a walk stops once its adds are spent.
TEST_F(MeshEmission, RowsAndAddsAreBounded) {
  CObject3D* o = Triangle("t", {0, 0, 0}, {5000, 0, 0}, {0, 0, 5000});
  GETMAP_PARTICLES = -99;  // counted, nothing added
  particules s(4);
  long long budget = 4096LL * 4096 + 7;
  EXPECT_TRUE(AddParticlesCalc(&s, o, 1, &budget));
  EXPECT_EQ(budget, 7);
  GETMAP_PARTICLES = 0;
  budget = 10;
  EXPECT_FALSE(AddParticlesCalc(&s, o, 1, &budget));
  EXPECT_EQ(budget, 0);
  Dropped(o);
}

// Morph keys outside the object's keys play nothing; inside, the blend of two
// keys placed by the clone's matrix.
TEST_F(MeshEmission, MorphKeys) {
  CObject3D* o = Triangle("t", {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[3]();
    o->Keys[k][1].Stok = CVector{1.0f + k, 0, 0};
    o->Keys[k][2].Stok = CVector{0, 0, 1};
  }
  particules s(8);
  long long budget = PARTICLES_MAX_ADDS;
  AddParticlesMorph(&s, o, 1, 0, 2, 0.5f, {0, 0, 0}, {0, 0, 0}, &budget);
  EXPECT_EQ(s.count, 0);
  AddParticlesMorph(&s, o, 1, 0, 1, 0.5f, {0, 5, 0}, {0, 0, 0}, &budget);
  EXPECT_EQ(s.count, 1);
  EXPECT_EQ(s.particles[0].pos.y, 5.0f);
  MeshSamples m(o);
  m.work[0] = CVector{0, 0, 0}, m.work[1] = CVector{2, 0, 0}, m.work[2] = CVector{0, 0, 3};
  EXPECT_FLOAT_EQ(Area0(&o->Faces[0], m), 3.0f);
  m.work[2] = CVector{4, 0, 0};
  EXPECT_EQ(Area0(&o->Faces[0], m), 0.0f);
  Dropped(o);
}

// A world triangle, an added triangle, a navigation mesh and a clone of the
// added triangle.
void MeshScene() {
  world::EmptyParticleBanks();
  EmptyScene();
  ActualScene = &Scene;
  Scene.Renderer = &Render;
  const int w = AddWorld(Triangle("ground", {0, 0, 0}, {10, 0, 0}, {0, 0, 10}));
  Scene.WorldVisible[w] = 1;
  const int nav = AddWorld(Triangle("NAVMESH", {0, 0, 0}, {10, 0, 0}, {0, 0, 10}));
  Scene.WorldVisible[nav] = 1;
  const int a = AddAdded(Triangle("rock", {0, 0, 0}, {10, 0, 0}, {0, 0, 10}));
  Scene.AddedVisible[a] = 1;
  for (Clone& c : Scene.Clones) c.Source = -1;
  Clone& c = Scene.Clones[0];
  c.Source = (short)a;
  c.CloneKind = 2;
  c.Position = CVector{0, 3, 0};
  c.Rotation = CVector{0, 0, 0};
  c.GenerateFunction = nullptr;
}

Fonction* Named(Program* p, const char* name) {
  for (Fonction* f = p ? p->functions : nullptr; f; f = f->next)
    if (f->name && !strcmp(f->name, name)) return f;
  return nullptr;
}

// Each LOOP generates again: no generation function, one returning 0, one
// returning 1 with a vertex function keeping no vertex, then every vertex.
TEST(ScriptParticlePlay, TheMeshesScript) {
  int frame = 0;
  const play::FrameStep step = [&frame](Program* p) {
    ++frame;
    Scene.Clones[0].GenerateFunction = Named(p, frame == 1 ? "genNo" : "genYes");
    ASSERT_NE(Scene.Clones[0].GenerateFunction, nullptr);
  };
  std::string differences;
  const play::Run run = play::RunAllModes(world::ParticlesScript("meshes.qes"), MeshScene, 4, &differences,
                                          [&frame, &step](Program* p) {
                                            if (frame == 4) frame = 0;
                                            step(p);
                                          });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  std::vector<std::string> texts;
  for (const play::Emitted& e : run.All()) texts.push_back(play::Text(e));
  EXPECT_EQ(texts, (std::vector<std::string>{"300", "~3", "300", "200", "200", "300"}));
  EXPECT_EQ(run.phases.back().error, "Parameters not initialized.");
  EXPECT_EQ(run.phases.back().error_fn, "petalsGenerate");
  EXPECT_EQ(processs_vertices_function, nullptr);
  world::EmptyParticleBanks();
  EmptyScene();
}

}  // namespace
