// Iso-surfaces of script functions and outline objects of script bitmaps,
// called directly from a compiled scene program: the construction values, the
// box, the cell counts and evaluations, the closed sphere and its volume, the
// refusals; the basement and the bitmap checks.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/prog/translate.h"
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "meshes_fixture.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "script/execute.h"       // Required for: function_in_execution
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "scriptapi/meshes/outline.h"
#include "scriptapi/meshes/surfacesscript.h"

namespace meshes_test {
namespace {

const char kFunctions[] =
    "{\nint count;\nchar bitmap[64];\nint notbitmap;\n"
    "void ball()\n{\ncount = count + 1;\nNURB = X * X + Y * Y + Z * Z;\n}\n"
    "void below()\n{\ncount = count + 1;\nNURB = -1;\n}\n"
    "void plane()\n{\nNURB = X;\n}\n"
    "void broken()\n{\nNURB = getX(9999);\n}\n"
    "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";

class Surfaces : public MeshesTest {
 protected:
  void SetUp() override {
    MeshesTest::SetUp();
    VirtualTextFile file;
    file.Mem(kFunctions);
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    const bool read = program_.ReadProgramFromFile(&file);
    std::string messages;
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
    ASSERT_TRUE(read) << messages;
    ASSERT_TRUE(program_.Prepare(Translate, ClassPlayRender));
    file.Free();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    saved_ = function_in_execution;
    function_in_execution = program_.loop;
    CSS.Mini = CVector{-4, -4, -4};
    CSS.Maxi = CVector{4, 4, 4};
  }
  void TearDown() override {
    function_in_execution = saved_;
    program_.Release();
    CSS.Mini = CVector{-4, -4, -4};
    CSS.Maxi = CVector{4, 4, 4};
    TAG_MARCHING2D_BASEMENT = 0;
    POST_MARCHING = 0;
    MeshesTest::TearDown();
  }
  int Count() { return program_.globals[program_.FindGlobal("count")].ival; }
  void SetCount(int n) { program_.globals[program_.FindGlobal("count")].ival = n; }
  Program program_;
  Fonction* saved_ = nullptr;
};

TEST(SurfacesScriptObject, ANewObjectHoldsNothingAndSpansEightUnits) {
  CSurfacesScript* s = new CSurfacesScript;
  EXPECT_EQ(s->Mini.x, -4.0f);
  EXPECT_EQ(s->Maxi.z, 4.0f);
  EXPECT_EQ(s->Vertices, nullptr);
  EXPECT_EQ(s->Triangles, nullptr);
  EXPECT_EQ(s->Built, 0);
  EXPECT_EQ(s->Potential, nullptr);
  EXPECT_EQ(s->Orientation, 1);
  EXPECT_EQ(s->Window, 0);
  EXPECT_EQ(s->Result.Vertices, nullptr);
  delete s;  // releases nothing it does not own
}

TEST(SurfacesScriptObject, TabsTradeTheStateWithOneOwnerEach) {
  CSurfacesScript a, b;
  a.Vertices = new CVector[4];
  a.Mini = CVector{-1, -1, -1};
  a.Swap(b);
  EXPECT_EQ(a.Vertices, nullptr);
  EXPECT_NE(b.Vertices, nullptr);
  EXPECT_EQ(b.Mini.x, -1.0f);
  EXPECT_EQ(a.Mini.x, -4.0f);
}  // each destructor frees only its own arrays

TEST_F(Surfaces, TheBoxIsClamped) {
  Call(script_bornesup, Args().F(20).F(5).F(30));
  Call(script_borneinf, Args().F(-20).F(-5).F(-30));
  EXPECT_EQ(objects_test::Floats3(&CSS.Maxi.x), (std::vector<float>{16, 5, 16}));
  EXPECT_EQ(objects_test::Floats3(&CSS.Mini.x), (std::vector<float>{-16, -5, -16}));
}

TEST_F(Surfaces, AFunctionBelowTheLevelGivesAnEmptyObjectAfter4096Evaluations) {
  SetCount(0);
  EXPECT_EQ(Call(script_new_nurbs, Args().F(1.0f / 7).F(0).T("below")), 0);
  EXPECT_EQ(Count(), 4096);
  EXPECT_EQ(CSS.CellMin[0], -4);
  EXPECT_EQ(CSS.CellMax[0], 4);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_EQ(Scene.Added[0]->nVertices, 0);
  EXPECT_EQ(Scene.Added[0]->nFaces, 0);
  EXPECT_EQ(CSS.Built, 0);  // the result is emptied after the copy
  // div 0: the smallest cell.
  Call(script_bornesup, Args().F(0.2f).F(0.2f).F(0.2f));
  Call(script_borneinf, Args().F(-0.2f).F(-0.2f).F(-0.2f));
  Call(script_new_nurbs, Args().F(0).F(0).T("below"));
  EXPECT_FLOAT_EQ(CSS.CellSize, 0.1f);
}

TEST_F(Surfaces, TheSphereIsClosedCentredAndOfItsVolume) {
  Call(script_bornesup, Args().F(3.25f).F(3.25f).F(3.25f));
  Call(script_borneinf, Args().F(-3.25f).F(-3.25f).F(-3.25f));
  // Just above 9: at 9 itself 30 lattice corners (3, 0, 0), (2, 2, 1), ...
  // equal the level and, crossing nothing, leave holes.
  ASSERT_EQ(Call(script_new_nurbs, Args().F(0.25f / 7).F(9.01f).T("ball")), 0);
  CObject3D* o = Scene.Added[0];
  ASSERT_GT(o->nFaces, 100);
  EXPECT_NEAR(o->Coo.x, 0.0f, 0.05f);
  EXPECT_NEAR(o->Coo.y, 0.0f, 0.05f);
  // Welded, every edge is used once each way: closed, and wound alike.
  CObject3D* w = ConvertLinear(o, SMALLF, -1.0f);
  ASSERT_NE(w, nullptr);
  std::map<std::pair<int, int>, int> edges;
  for (int i = 0; i < w->nFaces; i++) {
    const int v[3] = {w->Faces[i].v0, w->Faces[i].v1, w->Faces[i].v2};
    for (int k = 0; k < 3; k++) edges[{v[k], v[(k + 1) % 3]}]++;
  }
  int bad = 0;
  for (const auto& e : edges) bad += e.second != 1 || edges.count({e.first.second, e.first.first}) != 1;
  int twice = 0, lonely = 0;
  for (const auto& e : edges) twice += e.second > 1, lonely += edges.count({e.first.second, e.first.first}) == 0;
  EXPECT_EQ(bad, 0) << twice << " used twice, " << lonely << " without reverse, " << w->nFaces << " faces";
  // The enclosed volume, from the faces' signed tetrahedra about the origin.
  double volume = 0;
  for (int i = 0; i < w->nFaces; i++) {
    const CVector& a = w->Vertices[w->Faces[i].v0].Stok;
    const CVector& b = w->Vertices[w->Faces[i].v1].Stok;
    const CVector& c = w->Vertices[w->Faces[i].v2].Stok;
    volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  DeleteObject(w);
  const double want = 4.0 / 3.0 * M_PI * 27.0;
  EXPECT_NEAR(fabs(volume), want, 0.03 * want);
  // The sign of the winding: the faces turn inward (the copy is inverted).
  EXPECT_LT(volume, 0.0);
}

TEST_F(Surfaces, SharedCrossingsAreOneVertexAndLevelCornersCrossNothing) {
  Call(script_bornesup, Args().F(2).F(2).F(2));
  Call(script_borneinf, Args().F(-2).F(-2).F(-2));
  ASSERT_EQ(Call(script_new_nurbs, Args().F(1.0f / 7).F(0.5f).T("plane")), 0);
  const CObject3D* o = Scene.Added[0];
  ASSERT_GT(o->nVertices, 0);
  for (int i = 0; i < o->nVertices; i++)
    for (int k = i + 1; k < o->nVertices; k++)
      EXPECT_GE((o->Vertices[i].Stok - o->Vertices[k].Stok).Norme2(), SMALLF) << i << " " << k;
  // The plane on the lattice: every corner there equals the level.
  ASSERT_EQ(Call(script_new_nurbs, Args().F(1.0f / 7).F(0).T("plane")), 1);
  EXPECT_EQ(Scene.Added[1]->nFaces, 0);
}

TEST_F(Surfaces, RefusalsAppendNothing) {
  EXPECT_EQ(Call(script_new_nurbs, Args().F(1.0f / 7).F(0).T("missing")), -1);
  EXPECT_EQ(Error(), "Function not referenced.");
  ClearErrors();
  function_in_execution = program_.loop;
  EXPECT_EQ(Call(script_new_nurbs, Args().F(1.0f / 7).F(0).T("broken")), -1);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");  // raised inside the function
  ClearErrors();
  EXPECT_EQ(Scene.nbAdded, 0);
  EXPECT_EQ(Call(script_modify_nurbs, Args().I(0).F(1.0f / 7).F(0).T("below")), -1);
  // The work arrays' bound.
  CSurfacesScript s;
  s.Vertices = new CVector[SURFACES_SCRIPT_VERTICES];
  s.nVertices = SURFACES_SCRIPT_VERTICES;
  s.UploadVertices(CVector{1, 2, 3});
  EXPECT_EQ(s.Failed, 2);
  EXPECT_EQ(s.nVertices, SURFACES_SCRIPT_VERTICES);
}

TEST_F(Surfaces, ModifyReplacesTheSlotAndTheCurrentObject) {
  AddAdded(objects_test::Cube());
  Call(script_select_object, Args().I(0));
  Call(script_bornesup, Args().F(3.25f).F(3.25f).F(3.25f));
  Call(script_borneinf, Args().F(-3.25f).F(-3.25f).F(-3.25f));
  EXPECT_EQ(Call(script_modify_nurbs, Args().I(0).F(0.5f / 7).F(9).T("ball")), 0);
  EXPECT_EQ(object_create, Scene.Added[0]);
  EXPECT_GT(object_create->nFaces, 12);
  EXPECT_EQ(Scene.nbAdded, 1);
}

TEST_F(Surfaces, OutlinesFromBitmaps) {
  Variable& bitmap = program_.globals[program_.FindGlobal("bitmap")];
  ASSERT_NE(bitmap.text, nullptr);
  ASSERT_GE(bitmap.size, 64);
  // A 2 x 2 square of light pixels in the middle of 4 x 4.
  for (int i = 0; i < 16; i++)
    bitmap.text[4 * i] = (char)((i % 4 == 1 || i % 4 == 2) && i / 4 > 0 && i / 4 < 3 ? 255 : 0);
  EXPECT_EQ(Call(script_set_marching, Args().F(0)), 0);
  EXPECT_EQ(Call(script_set_marching_option, Args().I(0)), 0);
  const int n = Call(script_new_marching, Args().T("bitmap").I(4).I(4).I(1).I(3).I(0));
  ASSERT_GE(n, 0);
  EXPECT_GT(Scene.Added[n]->nFaces, 0);
  // Bad bitmaps.
  const struct {
    const char* name;
    int w, h;
  } bad[] = {{"notbitmap", 4, 4}, {"missing", 4, 4}, {"bitmap", 0, 4}, {"bitmap", 4, -1}, {"bitmap", 5, 4},
             {"bitmap", 65536, 65536}};
  for (const auto& c : bad) {
    EXPECT_EQ(Call(script_new_marching, Args().T(c.name).I(c.w).I(c.h).I(1).I(3).I(0)), -1) << c.name << c.w;
    Call(script_select_object, Args().I(n));
    EXPECT_EQ(Call(script_update_marching, Args().T(c.name).I(c.w).I(c.h).I(1).I(3).I(0)), -1);
  }
  // On a world object: -666, left as it was.
  AddWorld(objects_test::Cube());
  Call(script_select_world, Args().I(0));
  EXPECT_EQ(Call(script_update_marching, Args().T("bitmap").I(4).I(4).I(1).I(3).I(0)), -666);
  EXPECT_EQ(Scene.World[0]->nFaces, 12);
  Call(script_select_object, Args().I(n));
  EXPECT_EQ(Call(script_update_marching, Args().T("bitmap").I(4).I(4).I(1).I(3).I(0)), n);
  EXPECT_EQ(object_create, Scene.Added[n]);
}

TEST(Basement, DepthsAndTheOppositeVertices) {
  // A band of two triangles: open outer edges.
  CObject3D o;
  o.Init(4, 2);
  const CVector p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  for (int i = 0; i < 4; i++) o.Vertices[i].Stok = p[i];
  o.Faces[0].Init(0, 1, 2);
  o.Faces[1].Init(0, 2, 3);
  o.SetFaces();
  o.CalculateNormals(-1);
  for (float depth : {0.0f, -1.0f, NAN}) {
    DoBasement(&o, depth);
    for (int i = 0; i < 4; i++) EXPECT_EQ((o.Vertices[i].Stok - p[i]).Norme(), 0.0f) << depth;
  }
  DoBasement(&o, 0.5f);
  // Edge 0-1 of face 0 is open: vertex 2 moves along face 0's normal; the
  // vertices of the open edges move only as opposite vertices of other edges.
  const CVector n = o.Faces[0].Norm;
  EXPECT_NEAR(o.Vertices[2].Stok.y, p[2].y - 0.5f * n.y, 1e-5f);
  o.Free();
}

}  // namespace
}  // namespace meshes_test
