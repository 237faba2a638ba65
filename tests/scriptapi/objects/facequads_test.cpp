// Quads on object faces: the square on a face hit from above (status 0) and
// from below (status 1, turned the other way), the distance bound, a hit at the
// base, the quick rejection, the tagged and whole-table searches, the getters
// of the last quad and of the last collision result, tangents and binormals.
#include "objects_fixture.h"
#include "play_harness.h"
#include "play_scene.h"
#include "script/refuse.h"
#include "scriptapi/objects/facequads.h"
#include "scriptapi/script_anim.h"  // Required for: GFOBD_Pointer
#include "scriptapi/script_collision.h"

namespace objects_test {
namespace {

// A square of side 2 at y = 0 around the origin, facing +y, its radius 2.
CObject3D* Square(int status, CVector at = {0, 0, 0}) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const CVector p[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  for (int k = 0; k < 4; ++k) o->Vertices[k].Stok = p[k];
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->SetFaces();
  for (int f = 0; f < 2; ++f) o->Faces[f].Norm = CVector{0, 1, 0};
  o->Coo = at;
  o->Rot.Init(0, 0, 0);
  o->Status = status;
  o->Radius = 2;
  o->Calculate();
  o->Coo = at;
  return o;
}

// The call's arguments after the object number: R, ang, base, dir, A, B, C, D.
Args& Ray(Args& a, CVector base, CVector dir, float R = 1, float ang = 0) {
  a.F(R).F(ang).Vec(base.x, base.y, base.z).Vec(dir.x, dir.y, dir.z);
  for (int k = 0; k < 4; ++k) a.Vec(7, 7, 7);
  return a;
}

std::vector<float> V(const CVector& v) { return {v.x, v.y, v.z}; }

class FaceQuads : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    memset(Scene.WorldTags, 0, sizeof Scene.WorldTags);
    memset(Scene.AddedTags, 0, sizeof Scene.AddedTags);
  }
};

void ExpectNear(const float* got, std::vector<float> want, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[size_t(k)], 1e-5f) << what << " " << k;
}

TEST_F(FaceQuads, TheSquareOnTheFaceHitFirst) {
  AddWorld(Square(0));
  Args a;
  a.I(0);
  Ray(a, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d(a.get()), 25);
  ExpectNear(&GFOBD_NORM.x, {0, -1, 0}, "normal");
  // T and B from CVector::Base of the normal: (1, 0, 0) and (0, 0, 1).
  ExpectNear(a.Floats(5), {1, 0, -1}, "A");
  ExpectNear(a.Floats(6), {1, 0, 1}, "B");
  ExpectNear(a.Floats(7), {-1, 0, 1}, "C");
  ExpectNear(a.Floats(8), {-1, 0, -1}, "D");
  const struct {
    float y, want;
  } far[] = {{100, -666}, {99.9f, 99.9f * 99.9f}, {0, -666}};  // the bound, and a hit at the base
  for (const auto& r : far) {
    Args b;
    b.I(0);
    Ray(b, {0, r.y, 0}, {0, -1, 0});
    EXPECT_NEAR(script_calcworld_quad3d(b.get()), r.want, 0.01f) << r.y;
    if (r.want < 0) EXPECT_EQ(std::vector<float>(b.Floats(5), b.Floats(5) + 3), (std::vector<float>{7, 7, 7}));
  }
  // The getters keep the last counted hit.
  ExpectNear(&GFOBD_Pointer.x, {0, 0, 0}, "point");
  Args p;
  p.Vec();
  script_pointQuadPOINT(p.get());
  ExpectNear(p.Floats(0), {0, 0, 0}, "point3DQuadPoint");
  script_pointQuadNORM(p.get());
  ExpectNear(p.Floats(0), {0, -1, 0}, "point3DQuadNorm");
  script_pointQuadT(p.get());
  ExpectNear(p.Floats(0), {1, 0, 0}, "point3DQuadTangent");
  script_pointQuadB(p.get());
  ExpectNear(p.Floats(0), {0, 0, 1}, "point3DQuadCotangent");
  EXPECT_EQ(Error(), "");
}

TEST_F(FaceQuads, StatusOneHitsFacesTurnedAway) {
  AddWorld(Square(1));
  Args above;
  above.I(0);
  Ray(above, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d(above.get()), -666);
  Args below;
  below.I(0);
  Ray(below, {0, -5, 0}, {0, 1, 0}, 1, 30);
  EXPECT_FLOAT_EQ(script_calcworld_quad3d(below.get()), 25);
  ExpectNear(&GFOBD_NORM.x, {0, 1, 0}, "the face's own normal");
  // The axes turned by 30 degrees in the face's plane, still unit and across.
  CVector t0;
  t0.Base(CVector{0, 1, 0}, 0);
  EXPECT_NEAR(GFOBD_T.dot(t0), cosf(30 * 0.017453294f), 1e-5f);
  EXPECT_NEAR(GFOBD_T.y, 0, 1e-6f);
  EXPECT_NEAR(GFOBD_T.dot(GFOBD_B), 0, 1e-6f);
  EXPECT_NEAR(GFOBD_B.Norme(), 1, 1e-6f);
}

TEST_F(FaceQuads, WholeTablesTagsAndTheQuickRejection) {
  AddWorld(Square(0, {0, 0, 0}));
  CObject3D* lower = Square(0, {0, 0, 0});
  for (int k = 0; k < 4; ++k) lower->Vertices[k].Calc.y = -2;  // a face lower down
  AddWorld(lower);
  Args none;
  Ray(none, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d_tag(none.get()), -666);  // nothing tagged
  EXPECT_EQ(std::vector<float>(none.Floats(4), none.Floats(4) + 3), (std::vector<float>{7, 7, 7}));
  Scene.WorldTags[1] = 3;
  Args tagged;
  Ray(tagged, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d_tag(tagged.get()), 49);
  Args all;
  Ray(all, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d_all(all.get()), 25);  // the nearest
  // Added objects always use sign 1.
  AddAdded(Square(1));
  Args added;
  Ray(added, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcadded_quad3d_all(added.get()), 25);
  Args one;
  one.I(0);
  Ray(one, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcadded_quad3d(one.get()), 25);
  Scene.AddedTags[0] = 1;
  Args addedTag;
  Ray(addedTag, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcadded_quad3d_tag(addedTag.get()), 25);
  // An object farther from the line than its radius is not searched.
  Scene.World[0]->Coo = CVector{3, 0, 0};
  Args rejected;
  rejected.I(0);
  Ray(rejected, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d(rejected.get()), -666);
  EXPECT_EQ(Error(), "");
  Args past;
  past.I(2);
  Ray(past, {0, 5, 0}, {0, -1, 0});
  EXPECT_FLOAT_EQ(script_calcworld_quad3d(past.get()), 0);
  EXPECT_EQ(Error(), kScriptWorldOverpassed);
  EXPECT_EQ(ErrorFn(), "calcWorld3DQuad");
  ClearErrors();
  Args pastAdded;
  pastAdded.I(1);
  Ray(pastAdded, {0, 5, 0}, {0, -1, 0});
  script_calcadded_quad3d(pastAdded.get());
  EXPECT_EQ(ErrorFn(), "calcAdded3DQuad");
}

TEST_F(FaceQuads, TangentsAndTheCollisionRecord) {
  for (CVector n : {CVector{0, 1, 0}, CVector{1, 2, 3}, CVector{0, -1, 0}, CVector{-4, 0.5f, 2}}) {
    Args t, b;
    t.Vec(n.x, n.y, n.z).Vec();
    b.Vec(n.x, n.y, n.z).Vec();
    script_vector_tangent(t.get());
    script_vector_binormal(b.get());
    const CVector T = {t.Floats(1)[0], t.Floats(1)[1], t.Floats(1)[2]};
    const CVector B = {b.Floats(1)[0], b.Floats(1)[1], b.Floats(1)[2]};
    EXPECT_NEAR(T.Norme(), 1, 1e-5f);
    EXPECT_NEAR(B.Norme(), 1, 1e-5f);
    EXPECT_NEAR(T.dot(n), 0, 1e-5f);
    EXPECT_NEAR(B.dot(n), 0, 1e-5f);
    EXPECT_NEAR(T.dot(B), 0, 1e-5f);
  }
  // The record's start values, then what a collision query stores.
  EXPECT_EQ(script_faceI(Args().get()), -1);
  EXPECT_EQ(script_worldI(Args().get()), -1);
  EXPECT_EQ(script_addedI(Args().get()), -1);
  Args v;
  v.Vec(5, 5, 5);
  script_pointI(v.get());
  EXPECT_EQ(Floats3(v.Floats(0)), (std::vector<float>{0, 0, 0}));
  script_vpointI = {1, 2, 3};
  script_vnormalI = {0, 1, 0};
  script_vresultI = {4, 5, 6};
  script_vfaceI = 7;
  script_vworldI = 8;
  script_vaddedI = 9;
  script_pointI(v.get());
  EXPECT_EQ(Floats3(v.Floats(0)), (std::vector<float>{1, 2, 3}));
  script_normalI(v.get());
  EXPECT_EQ(Floats3(v.Floats(0)), (std::vector<float>{0, 1, 0}));
  script_resultI(v.get());
  EXPECT_EQ(Floats3(v.Floats(0)), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(script_faceI(Args().get()), 7);
  EXPECT_EQ(script_worldI(Args().get()), 8);
  EXPECT_EQ(script_addedI(Args().get()), 9);
  script_vpointI = script_vnormalI = script_vresultI = CVector{0, 0, 0};
  script_vfaceI = script_vworldI = script_vaddedI = -1;
}

// The family's play script on the play scene: only added object 1 (a cube of
// side 0.5 at (0, 1, 0)) lies under the ray, its top 3.75 below the base.
TEST(FaceQuadsPlay, TheFamilyScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(PlayScript("facequads.qes"), BuildPlayScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"~-666", "~-666", "~-666", "~14.0625", "~-666", "~-666", "~-1,~0,~0",
                                                  "~0,~0,~1", "-1", "-1", "-1", "~0,~0,~0", "~0,~0,~0"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptAddedOverpassed);
  EXPECT_EQ(run.phases[2].error_fn, "calcAdded3DQuad");
}

}  // namespace
}  // namespace objects_test
