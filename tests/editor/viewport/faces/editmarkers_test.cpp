// The edit view's markers: the selected bone node's faces, the blue squares on
// the vertices picked for a new face (vertex 0 of the current object
// included), and the anchors of the physics joints.
#include "editor/state/extra_faces.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_vprims.h"
#include "editor/viewport/passes.h"
#include "faces_fixture.h"
#include "mesh/object/physicobject.h"
#include "physics/physic.h"

namespace {

// The square's side and half-side at a render height of 768.
const float kSide = 768 * 0.0055555557f, kHalf = 768 * 0.0027777778f;

struct Mark {
  int object;  // 0 the current object, 1 the second
  int vertex;
};

struct PickCase {
  const char* name;
  int focus, second;
  int added;
  int count;
  int picked[3];
  int hover;
  std::vector<Mark> marks;
};

const int kNone = 999;  // a vertex number no object has

const PickCase kPicks[] = {
    {"vertex 0 of the current object, picked", 0, 1, 0, 1, {0, 0, 0}, kNone, {{0, 0}}},
    {"vertex 0 of the current object under the mouse", 0, 1, 0, 0, {0, 0, 0}, 0, {{0, 0}}},
    {"a complement names the second object", 0, 1, 0, 1, {-1, 0, 0}, kNone, {{1, 0}}},
    {"entries past the count wait unseen", 0, 1, 0, 2, {1, -2, 3}, 2, {{0, 1}, {1, 1}, {0, 2}}},
    {"vertex numbers outside the objects", 0, 1, 0, 2, {4, -5, 0}, -5, {}},
    {"no second object", 0, -1, 0, 1, {-1, 0, 0}, -2, {}},
    {"no current object", -1, 1, 0, 2, {0, 1, 0}, 0, {}},
    {"current index past the table", 5, 1, 0, 1, {0, 0, 0}, 0, {}},
    {"added objects when they are current", 0, 1, 1, 1, {2, 0, 0}, kNone, {{0, 2}}},
    {"a count beyond three reads three entries", 0, 1, 0, 7, {0, 1, 2}, kNone, {{0, 0}, {0, 1}, {0, 2}}},
};

class EditMarkers : public FacesTest {
 protected:
  CPhysic* env = nullptr;
  CPhysicObject* body = nullptr;
  CPhysicJoint joints[3];

  void SetUp() override {
    FacesTest::SetUp();
    COMPTEUR_VERTEX = 0;
    TMP_SELECTED_VERTICES_TO_CREATE_FACE = 0;
    SELECTED_TEMP_NODE = -1;
    Scene.FaceCreationMode = 0;
  }
  void TearDown() override {
    COMPTEUR_VERTEX = 0;
    TMP_SELECTED_VERTICES_TO_CREATE_FACE = 0;
    SELECTED_TEMP_NODE = -1;
    Scene.FaceCreationMode = 0;
    for (short& n : Scene.WorldNodesCount) n = 0;
    Scene.PhysicEnvironments[0] = Scene.PhysicEnvironments[PHYSIC_ENVIRONMENTS - 1] = nullptr;
    delete env;
    delete body;
    FacesTest::TearDown();
  }
  // Two objects in each table; the second placed 10 farther than the first.
  static void TwoObjects() {
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 2; ++k) {
        CObject3D* o = TwoFaces();
        o->Coo = CVector{0, 0, 10.0f * (float)k};
        if (t == 0)
          AddWorld(o);
        else
          AddAdded(o);
      }
  }
  static Rect Expected(int object, int vertex) {
    const CVector p = Scene.World[0]->Vertices[vertex].Stok + CVector{0, 0, 10.0f * (float)object};
    float x, y;
    ::Expected(p.x, p.y, p.z, &x, &y);
    return {x - kHalf, y - kHalf, kSide, kSide, 0, 0, 1};
  }
};

void ExpectRect(const Rect& got, const Rect& want, const char* name) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << name;
  EXPECT_NEAR(got.y, want.y, 1e-3) << name;
  EXPECT_NEAR(got.w, want.w, 1e-4) << name;
  EXPECT_NEAR(got.h, want.h, 1e-4) << name;
  EXPECT_EQ(got.r, want.r) << name;
  EXPECT_EQ(got.g, want.g) << name;
  EXPECT_EQ(got.b, want.b) << name;
}

TEST_F(EditMarkers, PickedVerticesOfANewFaceGetBlueSquares) {
  TwoObjects();
  Scene.FaceCreationMode = 1;
  for (const PickCase& c : kPicks) {
    Quads().clear();
    Seen().clear();
    Scene.Focus = c.focus;
    Scene.FocusOld = c.second;
    TOGGLE_ADDED = c.added;
    COMPTEUR_VERTEX = c.count;
    for (int k = 0; k < 3; ++k) SELECTED_VERTICES_TO_CREATE_FACE[k] = c.picked[k];
    TMP_SELECTED_VERTICES_TO_CREATE_FACE = c.hover;
    DrawNodeFacesAndFaceMarkers();
    EXPECT_EQ(Seen(), (States{{4, 5}, {4, 5}})) << c.name;
    const std::vector<Rect> quads = AllQuads();
    ASSERT_EQ(quads.size(), c.marks.size()) << c.name;
    for (size_t k = 0; k < quads.size(); ++k)
      ExpectRect(quads[k], Expected(c.marks[k].object, c.marks[k].vertex), c.name);
  }
  EXPECT_EQ(Render.textures[0], 1023);
}

TEST_F(EditMarkers, WithoutFaceCreationNoVertexIsMarked) {
  TwoObjects();
  COMPTEUR_VERTEX = 2;
  SELECTED_VERTICES_TO_CREATE_FACE[0] = 1;
  SELECTED_VERTICES_TO_CREATE_FACE[1] = 2;
  TMP_SELECTED_VERTICES_TO_CREATE_FACE = 3;
  DrawNodeFacesAndFaceMarkers();
  EXPECT_EQ(Seen(), (States{{4, 5}}));
  EXPECT_TRUE(AllQuads().empty());
}

// The current world object's node faces, whichever table is current, only
// while its tree has nodes.
TEST_F(EditMarkers, TheSelectedNodesFacesAreShownOnTheCurrentWorldObject) {
  TwoObjects();
  SELECTED_TEMP_NODE = 0;
  const struct {
    const char* name;
    int nodes, added;
    size_t overlays;
  } cases[] = {
      {"world objects current", 3, 0, 1},
      {"added objects current", 3, 1, 1},
      {"a tree without nodes", 0, 0, 0},
  };
  for (const auto& c : cases) {
    Overlays().clear();
    Scene.WorldNodesCount[0] = (short)c.nodes;
    TOGGLE_ADDED = c.added;
    DrawNodeFacesAndFaceMarkers();
    ASSERT_EQ(Overlays().size(), c.overlays) << c.name;
    if (c.overlays) EXPECT_FLOAT_EQ(Overlays()[0].colours[0].b, 1.0f) << c.name;
  }
}

TEST_F(EditMarkers, JointAnchorsAreBlueSquaresWhereTheirBodiesHoldThem) {
  env = new CPhysic;
  body = new CPhysicObject;
  body->position = CVector{0, 0, 10};
  joints[0].obj1 = body;
  joints[0].anchor1 = CVector{1, 0, 0};
  joints[0].next = &joints[1];
  joints[1].obj1 = body;
  joints[1].anchor1 = CVector{0, 2, 0};
  joints[1].next = &joints[2];
  joints[2].obj1 = nullptr;  // a joint without its body is passed over
  env->baseJoints[0] = nullptr;
  env->baseJoints[1] = &joints[0];
  env->nbBaseJoints = 2;
  Scene.PhysicEnvironments[PHYSIC_ENVIRONMENTS - 1] = env;

  DrawBoxPreviewsAndAnchors();
  EXPECT_TRUE(AllQuads().empty()) << "an environment without bodies draws no anchors";
  EXPECT_TRUE(Seen().empty());

  env->nObjects = 1;
  DrawBoxPreviewsAndAnchors();
  const std::vector<Rect> quads = AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  ExpectRect(quads[0], Rect{512 + 51.2f - 2.5f, 384 - 2.5f, 5, 5, 0, 0, 1}, "anchor (1, 0, 0) at (0, 0, 10)");
  ExpectRect(quads[1], Rect{512 - 2.5f, 384 + 76.8f - 2.5f, 5, 5, 0, 0, 1}, "anchor (0, 2, 0) at (0, 0, 10)");
  EXPECT_TRUE(Seen().empty()) << "only the texture changes";
  EXPECT_EQ(Render.textures[0], 1023);
}

// A group count past the table, as a damaged record could hold, reads the table only.
TEST_F(EditMarkers, AGroupCountPastTheTableStopsAtTheTable) {
  env = new CPhysic;
  body = new CPhysicObject;
  body->position = CVector{0, 0, 10};
  joints[0].obj1 = body;
  env->baseJoints[PHYSIC_BASE_JOINTS - 1] = &joints[0];
  env->nObjects = 1;
  env->nbBaseJoints = 1 << 30;
  Scene.PhysicEnvironments[0] = env;
  DrawBoxPreviewsAndAnchors();
  EXPECT_EQ(AllQuads().size(), 1u);
}

TEST_F(EditMarkers, NoEnvironmentsNoAnchors) {
  DrawBoxPreviewsAndAnchors();
  EXPECT_TRUE(AllQuads().empty());
  EXPECT_TRUE(Seen().empty());
}

}  // namespace
