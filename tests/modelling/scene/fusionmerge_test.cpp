// The fusion merge on the editor scene's world table: the index refusals, the
// merge of two overlapping objects into their outer parts and a junction, the
// trimmed form, and the failures that leave both operands as they were.
#include "modelling/scene/fusionmerge.h"

#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/hooks.h"
#include "modelling/junction/loops.h"  // Required for: JunctionWork
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene_tables.h"

namespace fusionmerge_test {

const char* const kInsufficient = "The association is insufficient. Maybe you must tesselate relative meshes.";
const char* const kTooNear = "The objects are too near. Fusion Merge is not managed as this.";
const char* const kJunctionFailed = "Junction function failed. Object can not fit this way.";
const char* const kTooLong = "The borders to join are too long. Fusion Merge is not managed as this.";

CObject3D* Named(CObject3D* o, const char* name, CVector at) {
  strcpy(o->Name, name);
  o->Coo = at;
  return o;
}

CObject3D* NewSphere(float r, CVector at, const char* name) {
  CObject3D* o = new CObject3D;
  o->Sphere(r, 12);
  return Named(o, name, at);
}

// A cube of half side h, faces outward, split levels times into four.
CObject3D* NewBox(float h, int levels, CVector at, const char* name) {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, -h, h);
  for (int i = 0; i < levels; ++i) {
    CObject3D* t = o->Tesselate2();
    DeleteObject(o);
    o = t;
  }
  o->CalculateNormals(-1);
  return Named(o, name, at);
}

// What an operand holds, to see that a failed merge left it alone.
struct Snapshot {
  const CObject3D* ptr;
  std::vector<float> values;

  explicit Snapshot(const CObject3D* o) : ptr(o) {
    for (int i = 0; i < o->nVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      values.insert(values.end(), {v.Stok.x, v.Stok.y, v.Stok.z, v.Map.x, v.Map.y});
    }
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      values.insert(values.end(), {(float)f.v0, (float)f.v1, (float)f.v2, f.mp0.x, f.mp1.y, f.mp2.x});
    }
  }
  bool Same(const CObject3D* o) const { return o == ptr && Snapshot(o).values == values; }
};

// The smallest distance of o's world vertices from centre.
float Nearest(const CObject3D* o, CVector centre) {
  float d = 1e9f;
  for (int i = 0; i < o->nVertices; ++i) {
    const float l = (o->Vertices[i].Stok + o->Coo - centre).Norme();
    if (l < d) d = l;
  }
  return d;
}

class FusionMergeScene : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    TOGGLE_ADDED = 0;
    ModellingMessageText[0] = 0;
    UndoRecordId = 0;
  }
  // B in slot 0 (the previous object), A in slot 1 (the current one).
  static void Operands(CObject3D* a, CObject3D* b) {
    AddWorld(b);
    AddWorld(a);
    Scene.Focus = 1;
    Scene.FocusOld = 0;
  }
};

TEST_F(FusionMergeScene, RefusesBadOperandsAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<void()> undo;
  } cases[] = {
      {"same object", [] { Scene.FocusOld = 1; }, [] { Scene.FocusOld = 0; }},
      {"current past the table", [] { Scene.Focus = 2; }, [] { Scene.Focus = 1; }},
      {"negative previous", [] { Scene.FocusOld = -1; }, [] { Scene.FocusOld = 0; }},
      {"previous far past the table", [] { Scene.FocusOld = 100000; }, [] { Scene.FocusOld = 0; }},
      {"added table active", [] { TOGGLE_ADDED = 1; }, [] { TOGGLE_ADDED = 0; }},
      {"table full", [] { Scene.nbWorld = SCENE_OBJECTS; }, [] { Scene.nbWorld = 2; }},
  };
  CObject3D* a = NewSphere(1, {0, 0, 0}, "A");
  CObject3D* b = NewSphere(1, {1.2f, 0, 0}, "B");
  Operands(a, b);
  const Snapshot sa(a), sb(b);
  for (const Case& c : cases) {
    c.set();
    EXPECT_FALSE(FusionMerge(&Scene, 0)) << c.name;
    c.undo();
    EXPECT_EQ(Scene.nbWorld, 2) << c.name;
    EXPECT_TRUE(sa.Same(Scene.World[1]) && sb.Same(Scene.World[0])) << c.name;
    EXPECT_STREQ(ModellingMessageText, "") << c.name;
    EXPECT_EQ(UndoRecordId, 0) << c.name;
  }
  EXPECT_FALSE(FusionMerge(nullptr, 0));

  // An empty slot is refused too.
  Scene.World[0] = nullptr;
  EXPECT_FALSE(FusionMerge(&Scene, 0));
  EXPECT_EQ(Scene.World[1], a);
  Scene.World[0] = b;
}

TEST_F(FusionMergeScene, OverlappingSpheresBecomeTheirOuterPartsAndAJunction) {
  const CVector ca{0, 0, 0}, cb{1.2f, 0, 0};
  Operands(NewSphere(1, ca, "A"), NewSphere(1, cb, "B"));
  CObject3D* bystander = NewSphere(0.5f, {20, 0, 0}, "C");
  AddWorld(bystander);

  ASSERT_TRUE(FusionMerge(&Scene, 0));
  EXPECT_STREQ(ModellingMessageText, "");
  EXPECT_EQ(UndoRecordId, 3666777);
  ASSERT_EQ(Scene.nbWorld, 4);
  EXPECT_EQ(Scene.World[2], bystander);
  CObject3D* P = Scene.World[0];
  CObject3D* Q = Scene.World[1];
  CObject3D* J = Scene.World[3];
  EXPECT_STREQ(P->Name, "B");
  EXPECT_STREQ(Q->Name, "A");
  EXPECT_GT(P->nFaces, 0);
  EXPECT_GT(Q->nFaces, 0);
  ASSERT_GT(J->nFaces, 0);
  // Each part lies outside the other sphere (whose flat faces come within
  // cos(15 degrees) of its centre).
  EXPECT_GE(Nearest(Q, cb), 0.96f);
  EXPECT_GE(Nearest(P, ca), 0.96f);
  // The band's corners are corners of the two parts, on both.
  int onP = 0, onQ = 0;
  for (int i = 0; i < J->nVertices; ++i) {
    const CVector p = J->Vertices[i].Stok + J->Coo;
    const bool p0 = Nearest(P, p) < 1e-4f, q0 = Nearest(Q, p) < 1e-4f;
    EXPECT_TRUE(p0 || q0) << i;
    onP += p0, onQ += q0;
  }
  EXPECT_GT(onP, 0);
  EXPECT_GT(onQ, 0);
  // Placed at its box centre.
  CVector lo, hi;
  Box(J, lo, hi);
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 0, 1e-4);
  EXPECT_NEAR((lo.y + hi.y) * 0.5f, 0, 1e-4);
  EXPECT_NEAR((lo.z + hi.z) * 0.5f, 0, 1e-4);
}

TEST_F(FusionMergeScene, TrimCleansTheBordersOfBothParts) {
  // The cleaning re-triangulates the flat sides of each part with fewer faces.
  int faces[2][2];
  for (int trim = 0; trim < 2; ++trim) {
    Reset();
    Operands(NewBox(1, 2, {0, 0, 0}, "A"), NewBox(1, 2, {1.2f, 0.3f, 0.2f}, "B"));
    ASSERT_TRUE(FusionMerge(&Scene, trim)) << trim;
    ASSERT_EQ(Scene.nbWorld, 3) << trim;
    faces[trim][0] = Scene.World[0]->nFaces;
    faces[trim][1] = Scene.World[1]->nFaces;
  }
  EXPECT_LT(faces[1][0], faces[0][0]);
  EXPECT_LT(faces[1][1], faces[0][1]);
}

TEST_F(FusionMergeScene, FailuresShowTheirMessageAndKeepBothOperands) {
  struct Case {
    const char* name;
    std::function<CObject3D*()> a, b;
    int trim;
    const char* message;
  } cases[] = {
      {"first inside second", [] { return NewSphere(0.5f, {0, 0, 0}, "A"); },
       [] { return NewSphere(2, {0.2f, 0, 0}, "B"); }, 0, kInsufficient},
      {"second inside first", [] { return NewSphere(2, {0, 0, 0}, "A"); },
       [] { return NewSphere(0.5f, {0.2f, 0, 0}, "B"); }, 0, kInsufficient},
      // A part whose principal box is turned against the axes outgrows twice
      // the object's axis box.
      {"too near", [] { return NewBox(1, 1, {0, 0, 0}, "A"); }, [] { return NewBox(1, 1, {1.2f, 0.3f, 0.2f}, "B"); },
       0, kTooNear},
      {"junction fails", [] { return NewBox(1, 3, {0, 0, 0}, "A"); },
       [] { return NewBox(1, 3, {1.2f, 0.3f, 0.2f}, "B"); }, 1, kJunctionFailed},
      // Only A's flat top stays outside B, and the trim takes all of it.
      {"first part trimmed away", [] { return NewBox(1, 3, {0, 0, 0}, "A"); },
       [] { return NewBox(5, 0, {0, -4.1f, 0}, "B"); }, 1, kJunctionFailed},
  };
  for (const Case& c : cases) {
    Reset();
    Operands(c.a(), c.b());
    const Snapshot sa(Scene.World[1]), sb(Scene.World[0]);
    EXPECT_FALSE(FusionMerge(&Scene, c.trim)) << c.name;
    EXPECT_STREQ(ModellingMessageText, c.message) << c.name;
    EXPECT_EQ(Scene.nbWorld, 2) << c.name;
    EXPECT_TRUE(sa.Same(Scene.World[1])) << c.name;
    EXPECT_TRUE(sb.Same(Scene.World[0])) << c.name;
    EXPECT_NE(UndoRecordId, 3666777) << c.name;
  }
}

// The junction's build is bound: past its steps the merge is refused with a
// message of its own, and both operands stay as they were. The spheres'
// junction takes some hundred steps.
TEST_F(FusionMergeScene, AJunctionPastItsStepsIsRefusedWithAMessage) {
  const long long steps = JunctionWork;
  for (long long bound : {50LL, steps}) {
    SCOPED_TRACE(bound);
    Reset();
    Operands(NewSphere(1, {0, 0, 0}, "A"), NewSphere(1, {1.2f, 0, 0}, "B"));
    const Snapshot sa(Scene.World[1]), sb(Scene.World[0]);
    JunctionWork = bound;
    const bool merged = FusionMerge(&Scene, 0);
    JunctionWork = steps;
    if (bound == steps) {
      EXPECT_TRUE(merged);
      EXPECT_EQ(Scene.nbWorld, 3);
      continue;
    }
    EXPECT_FALSE(merged);
    EXPECT_STREQ(ModellingMessageText, kTooLong);
    EXPECT_EQ(Scene.nbWorld, 2);
    EXPECT_TRUE(sa.Same(Scene.World[1]));
    EXPECT_TRUE(sb.Same(Scene.World[0]));
  }
}

TEST_F(FusionMergeScene, TheSameMergeWithoutTrimJoinsWhatTheTrimLoses) {
  // The last failure above comes from the trim alone.
  Operands(NewBox(1, 3, {0, 0, 0}, "A"), NewBox(5, 0, {0, -4.1f, 0}, "B"));
  EXPECT_TRUE(FusionMerge(&Scene, 0));
  EXPECT_EQ(Scene.nbWorld, 3);
}

}  // namespace fusionmerge_test
