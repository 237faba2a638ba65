// Implicit surfaces: known shapes closed and wound, the sweep against the
// step-by-step eight-runs reference, the placement, the progress calls and
// the refusals.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "closed_surface.h"
#include "mesh/volumes/scene/surfaces.h"
#include "script/scriptlog.h"
#include "surfaces_literal.h"

namespace {

const char kSurfacesTorus[] = "(pow(x*x+z*z,0.5)-3)*(pow(x*x+z*z,0.5)-3)+y*y";

// The shared closed-surface check and the signed volume.
struct SurfacesClosed {
  bool closed = true;
  std::vector<int> euler;
  double volume = 0;
};

SurfacesClosed SurfacesCheckClosed(const CObject3D& o) {
  const IsoClosedCheck c = IsoCheckClosed(o);
  return SurfacesClosed{c.closed, c.euler, IsoSignedVolume(o)};
}

// A surface compiled, set to the level and cell size and polygonised.
struct SurfacesRun {
  CSurfaces s;
  int cells = -1;
  SurfacesRun(const char* formula, const char* declarations, float level, float cs, float scale = 0.0001f) {
    s.VertexBuffer = 0;
    EXPECT_TRUE(s.Init(formula, declarations)) << formula;
    s.SetEquipotentielle(level, scale);
    s.CellSize = cs;
  }
  ~SurfacesRun() { ActiveDebug(DEBUG_OFF); }
  void Calculate() { cells = s.Calculate(); }
};

int SurfacesGlobal(CSurfaces& s, const char* name) {
  const int i = s.program.loop->QuelleVariableGlobale(name);
  return i < 0 ? -1 : s.program.loop->globals[i].ival;
}

const char kSurfacesCounter[] = "int runs;\nfloat counted(float a)\n{\nruns=runs+1;\nreturn a;\n}\n";

std::vector<std::pair<float, int>> surfaces_progress_calls;
void SurfacesRecordProgress(float fraction, int columns) { surfaces_progress_calls.push_back({fraction, columns}); }

}  // namespace

TEST(Surfaces, KnownShapesAreClosedAndWound) {
  struct Row {
    const char* name;
    const char* formula;
    float level, cs;
    int euler;
    double volume;  // signed, within 5%; 0: not checked
  };
  const double ball4 = 4.0 / 3.0 * M_PI * 64;
  const Row rows[] = {
      {"radius-4 sphere, inside below the level", "x*x+y*y+z*z", 16, 0.5f, 2, ball4},
      {"radius-4 sphere, inside above the level", "16-(x*x+y*y+z*z)", 0, 0.5f, 2, -ball4},
      {"torus", kSurfacesTorus, 1, 0.25f, 0, 0},
      {"unit sphere through six grid points", "x*x+y*y+z*z", 1, 0.5f, 2, 0},
  };
  for (const Row& r : rows) {
    SurfacesRun run(r.formula, "", r.level, r.cs);
    run.Calculate();
    const CObject3D& o = run.s.Result;
    EXPECT_EQ(run.cells, 64 * 64 * 64 * int(0.125f / (r.cs * r.cs * r.cs))) << r.name;
    EXPECT_STREQ(o.Name, "Surfaces") << r.name;
    ASSERT_GT(o.nFaces, 0) << r.name;
    const SurfacesClosed c = SurfacesCheckClosed(o);
    EXPECT_TRUE(c.closed) << r.name;
    EXPECT_EQ(c.euler, std::vector<int>{r.euler}) << r.name;
    EXPECT_LT(sqrtf(o.Coo.x * o.Coo.x + o.Coo.y * o.Coo.y + o.Coo.z * o.Coo.z), 1e-2f) << r.name;
    if (r.volume != 0) {
      EXPECT_NEAR(c.volume, r.volume, 0.05 * fabs(r.volume)) << r.name;
    }
    // Mapping from the vertex normals.
    const CVertex& v = o.Vertices[0];
    EXPECT_EQ(v.Map.x, v.Norm.x / 2 + 0.5f) << r.name;
    EXPECT_EQ(v.Map.y, v.Norm.y / 2) << r.name;
  }
}

TEST(Surfaces, TheSweepGivesTheBytesOfTheEightRunsReference) {
  struct Row {
    const char* name;
    const char* formula;
    float level, cs;
    unsigned seed;  // srand before each run
  };
  const Row rows[] = {
      {"sphere", "x*x+y*y+z*z", 30, 1, 0},
      {"torus", kSurfacesTorus, 1, 0.5f, 0},
      {"periodic surface through the border", "cos(x/4)+cos(y/4)*sin(z/4)", 0.3f, 1, 0},
      {"rand at every corner", "x*x+y*y+z*z+rand(3)*4", 50, 2, 76},
  };
  for (const Row& r : rows) {
    SurfacesRun run(r.formula, "", r.level, r.cs);
    EXPECT_EQ(run.s.CallsRand(), r.seed != 0) << r.name;
    srand(r.seed);
    SurfacesLiteralSweep literal(run.s);
    const SurfacesLiteralResult want = literal.Run();
    ASSERT_GT(want.cells, 0) << r.name;
    srand(r.seed);
    run.Calculate();
    const CObject3D& o = run.s.Result;
    ASSERT_EQ(o.nVertices, (int)want.vertices.size()) << r.name;
    ASSERT_EQ(o.nFaces * 3, (int)want.faces.size()) << r.name;
    ASSERT_GT(o.nFaces, 0) << r.name;
    CVector sum = {0, 0, 0};
    for (const CVector& v : want.vertices) sum = sum + v;
    const float n = (float)want.vertices.size();
    const CVector centre = {sum.x / n, sum.y / n, sum.z / n};
    EXPECT_EQ(memcmp(&o.Coo, &centre, sizeof centre), 0) << r.name;
    int bad = 0;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector w = want.vertices[(size_t)i] - centre;
      bad += memcmp(&o.Vertices[i].Stok, &w, sizeof w) != 0;
    }
    for (int i = 0; i < o.nFaces; ++i)
      bad += o.Faces[i].v0 != want.faces[3 * (size_t)i] || o.Faces[i].v1 != want.faces[3 * (size_t)i + 1] ||
             o.Faces[i].v2 != want.faces[3 * (size_t)i + 2];
    EXPECT_EQ(bad, 0) << r.name;
  }
}

TEST(Surfaces, EdgeCases) {
  struct Row {
    const char* name;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"syntax error in the declarations",
       [] {
         CSurfaces s;
         EXPECT_FALSE(s.Init("x*x+y*y+z*z", "float g(float a)\n{\nreturn (a;\n}\n"));
         EXPECT_EQ(s.program.loop, nullptr);
         EXPECT_EQ(s.program.functions, nullptr);
         EXPECT_EQ(s.program.nglobals, 0);
         EXPECT_EQ(list_debug_strings.First, nullptr);
         EXPECT_EQ(active_mode_debug, DEBUG_OFF);
         s.CellSize = 4;
         EXPECT_EQ(s.Calculate(), 0);
         EXPECT_EQ(s.Result.nVertices, 0);
       }},
      {"surface outside the cube",
       [] {
         SurfacesRun run("(x-40)*(x-40)+y*y+z*z", "", 1, 1);
         run.Calculate();
         EXPECT_EQ(run.cells, 32 * 32 * 32);
         EXPECT_EQ(run.s.Result.nVertices, 0);
         EXPECT_EQ(run.s.Result.nFaces, 0);
         EXPECT_EQ(run.s.Result.Coo.x, 0.0f);
         EXPECT_EQ(run.s.Result.Coo.y, 0.0f);
         EXPECT_EQ(run.s.Result.Coo.z, 0.0f);
       }},
      {"tolerance 0 runs 32 halvings",
       [] {
         // A step of values 0 and 1 never lies within any tolerance below 0.5 of 0.5.
         for (float scale : {0.0f, 80.0f}) {
           SurfacesRun run("counted(sup(x,0.3))", kSurfacesCounter, 0.5f, 1, scale);
           const CVector P = {0, 0, 0}, Q = {1, 0, 0};
           const CVector v = run.s.EquiPotentielle(P, 0, Q, 1);
           EXPECT_EQ(SurfacesGlobal(run.s, "runs"), scale == 0 ? 33 : 1);
           if (scale == 0) {
             EXPECT_NEAR(v.x, 0.3f, 1e-6f);
           }
         }
       }},
      {"rand is run afresh at each corner",
       [] {
         SurfacesRun run("counted(x*x+y*y+z*z)+rand(1)", kSurfacesCounter, 1000, 8);
         EXPECT_TRUE(run.s.CallsRand());
         run.Calculate();
         // No corner crosses: eight runs for each of the 4 x 4 x 4 cells and no placement.
         EXPECT_EQ(SurfacesGlobal(run.s, "runs"), 8 * 64);
         SurfacesRun kept("counted(x*x+y*y+z*z)", kSurfacesCounter, 1000, 8);
         EXPECT_FALSE(kept.s.CallsRand());
         kept.Calculate();
         EXPECT_EQ(SurfacesGlobal(kept.s, "runs"), 5 * 5 * 5);
       }},
      {"rand called from a declared function",
       [] {
         SurfacesRun run("g(x)", "float g(float a)\n{\nif (rand(2)>0)\n{\nreturn a;\n}\nreturn 0-a;\n}\n", 1, 8);
         EXPECT_TRUE(run.s.CallsRand());
         SurfacesRun named("randx*x", "float randx;\n", 1, 8);
         EXPECT_FALSE(named.s.CallsRand());
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.check();
  }
}

TEST(Surfaces, ProgressIsToldAtEachColumn) {
  SurfacesRun run("x*x+y*y+z*z", "", 16, 4);
  surfaces_progress_calls.clear();
  surface_fonction_progress_calculate = SurfacesRecordProgress;
  run.Calculate();
  surface_fonction_progress_calculate = nullptr;
  std::vector<std::pair<float, int>> want;
  for (int x = 0; x < 8; ++x) want.push_back({(float)x / 8.0f, 8});
  EXPECT_EQ(surfaces_progress_calls, want);
}

TEST(Surfaces, MendedFaults) {
  // The program text holds at most 65,535 characters.
  {
    CSurfaces s;
    const std::string head = "{\nfloat f;\nfloat x;\nfloat y;\nfloat z;\n\nvoid OPEN()\n{\n\n}\nvoid CLOSE()\n{\n\n}\nvoid LOOP()\n{\nf=;\n}\n}\n";
    std::string declarations(65535 - head.size() - 1, '\n');
    EXPECT_TRUE(s.Init("x", declarations.c_str()));
    EXPECT_EQ(active_mode_debug, DEBUG_LIST);  // left collecting after a success
    declarations += '\n';
    EXPECT_FALSE(s.Init("x", declarations.c_str()));
    EXPECT_EQ(s.program.loop, nullptr);
    ActiveDebug(DEBUG_OFF);
  }
  // A second Calculate without Free makes the new, larger mesh.
  {
    SurfacesRun run("x*x+y*y+z*z", "", 16, 2);
    run.Calculate();
    const int small = run.s.Result.nVertices;
    run.s.CellSize = 0.5f;
    run.Calculate();
    SurfacesRun fresh("x*x+y*y+z*z", "", 16, 0.5f);
    fresh.Calculate();
    EXPECT_GT(run.s.Result.nVertices, small);
    ASSERT_EQ(run.s.Result.nVertices, fresh.s.Result.nVertices);
    ASSERT_EQ(run.s.Result.nFaces, fresh.s.Result.nFaces);
    int differ = 0;
    for (int i = 0; i < fresh.s.Result.nFaces; ++i)
      differ += run.s.Result.Faces[i].v0 != fresh.s.Result.Faces[i].v0 || run.s.Result.Faces[i].v2 != fresh.s.Result.Faces[i].v2;
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(SurfacesCheckClosed(run.s.Result).closed);
  }
  // Grids past the sweep's cell limit, and cell sizes that are not positive.
  for (float cs : {0.01f, 0.0f, -1.0f, NAN}) {
    SurfacesRun run("x*x+y*y+z*z", "", 16, cs);
    run.Calculate();
    EXPECT_EQ(run.cells, 0) << cs;
    EXPECT_EQ(run.s.Result.nVertices, 0) << cs;
  }
  // Non-finite values count as below: the sphere of radius 4 is cut where
  // the logarithm's argument is not positive, and closed there.
  {
    SurfacesRun run("16-(x*x+y*y+z*z)+0*log(2.25-x)", "", 0, 0.5f);
    run.Calculate();
    const CObject3D& o = run.s.Result;
    const SurfacesClosed c = SurfacesCheckClosed(o);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.euler, std::vector<int>{2});
    float most = -100;
    for (int i = 0; i < o.nVertices; ++i) most = std::max(most, o.Vertices[i].Stok.x + o.Coo.x);
    EXPECT_LE(most, 2.25f);
    EXPECT_GT(most, 2.0f);
  }
  // The bisection stops on a value that is not a number: log(-0.5) halfway
  // between -3 and 2 gives the midpoint of -0.5 and 2.
  {
    SurfacesRun run("log(x)", "", 0, 1);
    const CVector P = {-3, 0, 0}, Q = {2, 0, 0};
    const CVector v = run.s.EquiPotentielle(P, NAN, Q, logf(2));
    EXPECT_EQ(v.x, 0.75f);
  }
}
