// The replicate tool: its keys, the snapped placement, the commits of a click
// (copy, gathered copy, impostor, cut, bone-bound copy), the full added table
// and the undo records of the commits.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/state/banks.h"
#include "editor/state/extra_create.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/queues.h"
#include "editor/tools/cut.h"
#include "editor/tools/placingtools.h"
#include "editor/tools/replicacommit.h"
#include "foundation/hostwindows.h"

namespace replicate_test {

const int kPageUp = 300, kPageDown = 301, kRight = 259, kl = 108, k2 = 50, k3 = 51, ky = 121, kShift = 329;
const char kFull[] = "Number of -Additionnals- is overpassed.";
const char kNotice[] = "The reference object to apply contains more than 6 quads, it's optimized.";

// A fan of n triangles around c at depth 3 facing the camera (radius 1).
CObject3D* Fan(int n, CVector c) {
  CObject3D* o = new CObject3D;
  o->Init(n + 1, n);
  o->Vertices[0].Stok = c;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * (float)i / (float)n;
    o->Vertices[i + 1].Stok = c + CVector{cosf(a), sinf(a), 0};
  }
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Norm = CVector{0, 0, -1};
  for (int f = 0; f < n; ++f) {
    o->Faces[f].Init(0, 1 + f, 1 + (f + 1) % n);
    o->Faces[f].Norm = CVector{0, 0, -1};
  }
  o->SetFaces();
  o->SetF012();
  o->Impostor = -1;
  o->Radius = o->RadiusCalc = o->CalculateRadius();
  return o;
}

// A floor facing the camera under the whole view, in two triangles.
CObject3D* Floor() { return PixelMesh({{0, 0}, {1024, 0}, {1024, 768}, {0, 768}}, {{0, 1, 2}, {0, 2, 3}}); }

CObject3D* Box(float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  o->Impostor = -1;
  return o;
}

float Top(const CObject3D* o) {
  float e = -100000;
  for (int i = 0; i < o->nVertices; ++i) e = fmaxf(e, o->Vertices[i].Stok.y);
  return e;
}

void ExpectNear(const CVector& a, const CVector& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

CVector Unit(CVector v) { return v * (1.0f / v.Norme()); }

CVector Snapped(CVector p) { return CVector{truncf(p.x * 10) / 10, p.y, truncf(p.z * 10) / 10}; }

class Replicate : public ViewTest {
 protected:
  CObject3D* slots[4] = {nullptr, nullptr, nullptr, nullptr};

  void SetUp() override {
    ViewTest::SetUp();
    ResetUndoAndEditLog();
    slots[0] = ReplicateAdded, slots[1] = ReplicateAdded2, slots[2] = ReplicateAdded3, slots[3] = ReplicateAdded4;
    ReplicateAdded = ReplicateAdded2 = ReplicateAdded3 = ReplicateAdded4 = nullptr;
    Defaults();
    TOGGLE_POZADDED = 1;
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    for (CObject3D** s : {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4})
      if (*s) DeleteObject(*s), *s = nullptr;
    ReplicateAdded = slots[0], ReplicateAdded2 = slots[1], ReplicateAdded3 = slots[2], ReplicateAdded4 = slots[3];
    if (vb_poseadded) FreeVB(vb_poseadded);
    vb_poseadded = nullptr;
    replicate_used = nullptr;
    NFACESREP = NTREP = -1;
    if (SPOUZE_OBJECT_REWORKED) DeleteObject(SPOUZE_OBJECT_REWORKED);
    SPOUZE_OBJECT_REWORKED = nullptr;
    Defaults();
    ResetUndoAndEditLog();
    ViewTest::TearDown();
  }
  static void Defaults() {
    RADIUS_IMPOSTORS_PATCHSILLY = 1;
    COUNT_RADIUS_IMPOSTORS_PATCHSILLY = 0;
    ANGLE_IMPOSTORS_PATCH = ANGLE_IMPOSTORS_PATCH2 = 0;
    DECALAGE_IMPOSTORS_PATCHSILLY_X = DECALAGE_IMPOSTORS_PATCHSILLY_Z = 0;
    LOCK_POINTER_PATCHSILLY = 0;
    MODECUT = SPOUZE_FORMS = POZADDED_SINGLE = 0;
    POZADDED_SINGLE_START = -666;
    TAGERR = SPOUZE_SELECTED = -1;
    FLAG_NEWOBJECT = 0;
  }

  // The floor as world object 0, current, and slot 1 a box of side s.
  CObject3D* Stage(float s = 1) {
    CObject3D* floor = Floor();
    AddWorld(floor);
    Scene.Focus = 0;
    ReplicateAdded = Box(s);
    return floor;
  }
  static void Frame(bool click = false) {
    Bouton[0] = click ? 1 : 0;
    DrawSillyReplicate();
  }
  static void Press(int key) {
    TabKeys[key] = 1;
    Frame();
  }
  static CVector Normal() { return CVector{0, 0, -1}; }
  // Between the cases of a table: an empty scene and slot 1, the settings back.
  static void NextCase() {
    Scene.WorldNodesCount[0] = 0;
    EmptyEditorScene();
    Scene.Renderer = &Render;
    if (ReplicateAdded) DeleteObject(ReplicateAdded);
    ReplicateAdded = nullptr;
    if (SPOUZE_OBJECT_REWORKED) DeleteObject(SPOUZE_OBJECT_REWORKED);
    SPOUZE_OBJECT_REWORKED = nullptr;
    Defaults();
    memset(TabKeys, 0, sizeof TabKeys);
    POK_INFO_Text[0] = 0;
    ResetUndoAndEditLog();
  }
};

TEST_F(Replicate, ScaleKeysStepUpAfterSixFramesAndStayInRange) {
  for (int f = 0; f < 10; ++f) {
    TabKeys[kPageUp] = 1;
    Frame();
  }
  EXPECT_NEAR(RADIUS_IMPOSTORS_PATCHSILLY, 1.26f, 1e-5f);
  TabKeys[kPageUp] = 0;
  Frame();
  EXPECT_EQ(COUNT_RADIUS_IMPOSTORS_PATCHSILLY, 0);
  struct Case {
    float from;
    int key;
    float want;
  } cases[] = {{31.995f, kPageUp, 32}, {0.205f, kPageDown, 0.2f}, {NAN, kPageUp, 0.2f}};
  for (const Case& c : cases) {
    RADIUS_IMPOSTORS_PATCHSILLY = c.from;
    COUNT_RADIUS_IMPOSTORS_PATCHSILLY = 0;
    TabKeys[kPageUp] = TabKeys[kPageDown] = 0;
    TabKeys[c.key] = 1;
    Frame();
    EXPECT_FLOAT_EQ(RADIUS_IMPOSTORS_PATCHSILLY, c.want) << c.from;
  }
}

// The scale after each held frame and the angle after each press of y, as
// replicate_keys.py writes them.
TEST_F(Replicate, ScaleFramesAndQuarterTurnsMatchTheTranscription) {
  FILE* f = fopen(VELMORA_FIXTURES "/replicate/replicate_keys.txt", "r");
  ASSERT_NE(f, nullptr);
  Stage();
  char kind[16], key[8];
  float start;
  int rows = 0;
  while (fscanf(f, "%15s %f", kind, &start) == 2) {
    SCOPED_TRACE(std::string(kind) + " " + std::to_string(start));
    int n = 0;
    if (!strcmp(kind, "scale")) {
      ASSERT_EQ(fscanf(f, "%7s %d", key, &n), 2);
      RADIUS_IMPOSTORS_PATCHSILLY = start;
      COUNT_RADIUS_IMPOSTORS_PATCHSILLY = 0;
      const int k = strcmp(key, "up") ? kPageDown : kPageUp;
      for (int i = 0; i < n; ++i) {
        float want;
        ASSERT_EQ(fscanf(f, "%f", &want), 1);
        TabKeys[k] = 1;
        Frame();
        EXPECT_EQ(RADIUS_IMPOSTORS_PATCHSILLY, want) << i;
      }
      TabKeys[k] = 0;
    } else {
      ASSERT_EQ(fscanf(f, "%d", &n), 1);
      ANGLE_IMPOSTORS_PATCH = start;
      for (int i = 0; i < n; ++i) {
        float want;
        ASSERT_EQ(fscanf(f, "%f", &want), 1);
        Press(ky);
        EXPECT_EQ(ANGLE_IMPOSTORS_PATCH, want) << i;
        EXPECT_EQ(TabKeys[ky], 0);
      }
    }
    ++rows;
  }
  fclose(f);
  EXPECT_EQ(rows, 7);
}

TEST_F(Replicate, OffsetsFollowTheArrowsWhileLIsHeldAndResetWhenReleased) {
  Stage();
  TabKeys[kl] = 1;
  Frame();  // the lock is taken
  ASSERT_EQ(LOCK_POINTER_PATCHSILLY, 1);
  TabKeys[kRight] = 1;
  Frame();
  const float d = 0.05f * ReplicateAdded->Radius;
  EXPECT_GT(d, 0);
  EXPECT_FLOAT_EQ(DECALAGE_IMPOSTORS_PATCHSILLY_X, d);
  EXPECT_EQ(ANGLE_IMPOSTORS_PATCH, 0);
  TabKeys[kl] = TabKeys[kRight] = 0;
  Frame();
  EXPECT_EQ(LOCK_POINTER_PATCHSILLY, 0);
  EXPECT_EQ(DECALAGE_IMPOSTORS_PATCHSILLY_X, 0);
  EXPECT_EQ(DECALAGE_IMPOSTORS_PATCHSILLY_Z, 0);
  TabKeys[kRight] = 1;
  Frame();
  EXPECT_EQ(ANGLE_IMPOSTORS_PATCH, 5);
  EXPECT_EQ(DECALAGE_IMPOSTORS_PATCHSILLY_X, 0);
}

TEST_F(Replicate, SlotKeysSwapOnlyWithAFilledSlot) {
  Stage();
  CObject3D* first = ReplicateAdded;
  CObject3D* second = ReplicateAdded2 = Box(2);
  Press(k3);
  EXPECT_EQ(ReplicateAdded, first);
  EXPECT_EQ(ReplicateAdded3, nullptr);
  EXPECT_EQ(TabKeys[k3], 0);
  Press(k2);
  EXPECT_EQ(ReplicateAdded, second);
  EXPECT_EQ(ReplicateAdded2, first);
  EXPECT_EQ(TabKeys[k2], 0);
}

TEST_F(Replicate, WithoutTargetOrReferenceOnlyIconsAndCursorAreDrawn) {
  // Each filled slot's icon is one quad; over the target the cursor adds one.
  struct Case {
    bool floor;
    int slots;
    int quads;
  } cases[] = {{false, 1, 1}, {false, 3, 3}, {true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    if (c.floor) {
      AddWorld(Floor());
      Scene.Focus = 0;
    }
    CObject3D** slot[4] = {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4};
    for (int k = 0; k < c.slots; ++k) *slot[k] = Box(1);
    Bouton[0] = 1;
    EXPECT_EQ(Queued([] { DrawSillyReplicate(); }).first, c.quads);
    EXPECT_EQ(Bouton[0], 1);  // nothing to commit: the click is left
    EXPECT_EQ(Scene.nbAdded, 0);
    for (CObject3D** s : slot)
      if (*s) DeleteObject(*s), *s = nullptr;
    EmptyEditorScene();
    Scene.Renderer = &Render;
  }
}

TEST_F(Replicate, SuperDRunsTheAutomaticReplicationAndLeavesTheClick) {
  CObject3D* floor = Stage();
  TabKeys[332] = TabKeys['d'] = 1;
  Frame(true);
  EXPECT_EQ(Bouton[0], 1);
  // The region is tagged on the working copy only.
  for (int f = 0; f < floor->nFaces; ++f) EXPECT_EQ(floor->Faces[f].tag, 0);
}

TEST_F(Replicate, CachesAreKeptUntilTheirSourceChanges) {
  CObject3D* floor = Stage();
  SPOUZE_FORMS = 1;
  Frame();
  CObject3D* cache = SPOUZE_OBJECT_REWORKED;
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(SPOUZE_SELECTED, 0);
  EXPECT_EQ(SPOUZE_OBJECT_REWORKED_nv, floor->nVertices);
  ASSERT_NE(vb_poseadded, nullptr);
  EXPECT_EQ(replicate_used, ReplicateAdded);
  EXPECT_EQ(NFACESREP, ReplicateAdded->nFaces);
  Frame();
  EXPECT_EQ(SPOUZE_OBJECT_REWORKED, cache);
  EXPECT_EQ(NTREP, ReplicateAdded->Faces[0].nT);
  // A new first-face texture remakes the preview; a vertex more the cache.
  ReplicateAdded->Faces[0].nT = (short)(NTREP + 1);
  CObject3D* more = new CObject3D;
  more->Init(1, 0);
  const int nv = floor->nVertices;
  floor->Add(more);
  DeleteObject(more);
  ASSERT_EQ(floor->nVertices, nv + 1);
  Frame();
  EXPECT_EQ(NTREP, ReplicateAdded->Faces[0].nT);
  EXPECT_EQ(SPOUZE_OBJECT_REWORKED_nv, floor->nVertices);
  SPOUZE_FORMS = 0;
  Frame();
  EXPECT_EQ(SPOUZE_OBJECT_REWORKED, nullptr);
  EXPECT_EQ(SPOUZE_SELECTED, -1);
}

TEST_F(Replicate, CopyCommitStoresASingleObjectOnTheSnappedPoint) {
  struct Case {
    float x, R;
  } cases[] = {{-1.27f, 1}, {1.27f, 1}, {-1.27f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Stage();
    RADIUS_IMPOSTORS_PATCHSILLY = c.R;
    xMouse = (int)lroundf(512 + 512 * c.x / 3);
    const float e = Top(ReplicateAdded);
    Frame(true);
    EXPECT_EQ(Bouton[0], 0);
    ASSERT_EQ(Scene.nbAdded, 1);
    CObject3D* o = Scene.Added[0];
    EXPECT_STREQ(o->Name, "SINGLE");
    EXPECT_EQ(o->nFaces, ReplicateAdded->nFaces);
    const CVector P0 = Snapped(Pointer);
    EXPECT_NEAR(P0.x, c.x < 0 ? -1.2f : 1.2f, 1e-5f);
    ExpectNear(o->Coo, P0 + Normal() * (c.R * e));
    EXPECT_EQ(POZADDED_SINGLE_START, 0);
    EXPECT_EQ(FLAG_NEWOBJECT, 999);
    NextCase();
  }
}

TEST_F(Replicate, PlainCommitsStandTheCopyAtTheirHeights) {
  // The copy commit stands R e above P0 like the preview, the others e.
  struct Case {
    int modecut;
    bool impostor;
    float lift;  // in units of e, with R = 2
  } cases[] = {{0, false, 2}, {0, true, 1}, {1, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modecut * 10 + c.impostor);
    Stage();
    RADIUS_IMPOSTORS_PATCHSILLY = 2;
    MODECUT = c.modecut;
    int source = -1;
    if (c.impostor) {
      CObject3D* src = Box(1);
      strcpy(src->Name, "TREE");
      source = AddAdded(src);
      ReplicateAdded->Impostor = source;
    }
    const int before = Scene.nbAdded;
    const float e = Top(ReplicateAdded);
    Frame(true);
    ASSERT_EQ(Scene.nbAdded, before + 1);
    CObject3D* o = Scene.Added[before];
    const CVector P0 = Snapped(Pointer);
    ExpectNear(o->Coo, P0 + Normal() * (c.lift * e));
    if (c.impostor) {
      ASSERT_NE(o->AnimString, nullptr);
      EXPECT_STREQ(o->AnimString, "IMPOSTORNAME \"TREE\"");
      for (int f = 0; f < o->nFaces; ++f) EXPECT_EQ(o->Faces[f].nT, 1023);
    } else {
      EXPECT_STREQ(o->Name, "SINGLE");
    }
    NextCase();
  }
}

TEST_F(Replicate, InstanceSourcesOutsideTheTableAreOwnGeometry) {
  for (int source : {5000, 0}) {
    SCOPED_TRACE(source);
    Stage();
    if (source == 0) Scene.Added[0] = nullptr, Scene.nbAdded = 1;  // an empty slot
    ReplicateAdded->Impostor = source;
    const int before = Scene.nbAdded;
    Frame(true);
    ASSERT_EQ(Scene.nbAdded, before + 1);
    EXPECT_STREQ(Scene.Added[before]->Name, "SINGLE");
    EXPECT_EQ(Scene.Added[before]->AnimString, nullptr);
    NextCase();
  }
}

TEST_F(Replicate, GatheredCopiesMergeInTheReceiversFrame) {
  Stage();
  POZADDED_SINGLE = 1;
  Frame(true);
  ASSERT_EQ(Scene.nbAdded, 1);
  ASSERT_EQ(POZADDED_SINGLE_START, 0);
  CObject3D* receiver = Scene.Added[0];
  receiver->Rot = CVector{0, 30, 0};  // turned after it was stored
  const int nv = receiver->nVertices;
  xMouse += 100;
  Frame(true);
  ASSERT_EQ(Scene.nbAdded, 1);
  ASSERT_EQ(receiver->nVertices, 2 * nv);
  EXPECT_EQ(nb_Undo, 2);  // the new object, then the merge
  CMatrix K;
  K.Id();
  K.RotationDegre(receiver->Rot.x, receiver->Rot.y, receiver->Rot.z);
  K.Translation(receiver->Coo);
  CVector mean{0, 0, 0};
  for (int i = nv; i < 2 * nv; ++i) mean = mean + receiver->Vertices[i].Stok * K;
  mean = mean * (1.0f / nv);
  ExpectNear(mean, Snapped(Pointer) + Normal() * Top(ReplicateAdded));
  // A deleted receiver starts a new object.
  Scene.Added[0] = nullptr;
  DeleteObject(receiver);
  Frame(true);
  EXPECT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(POZADDED_SINGLE_START, 1);
}

TEST_F(Replicate, HeldWBlendsTheNormalTowardTheCreaseOrTheCorner) {
  // Face 0 spans pixels (0, 0), (1024, 0), (1024, 768); face 1 across its
  // diagonal leans back. Its other edges have no neighbour: never the nearest.
  struct Case {
    int x, y;
    bool wrapMode;
    float edge, toCorner;  // expected blend factors
  } cases[] = {
      {524, 368, true, 0.5f - 20.0f / 84, 0},
      {600, 300, true, 0, 0},
      {1014, 758, true, 0.5f - 2.0f / 84, 1 - sqrtf(200) / 21},
      {524, 368, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 10 + c.wrapMode);
    CObject3D* floor = Stage();
    floor->Vertices[3].Stok.z = 5;
    SPOUZE_FORMS = c.wrapMode;
    TabKeys['w'] = 1;
    xMouse = c.x, yMouse = c.y;
    const float e = Top(ReplicateAdded);
    Frame(true);
    ASSERT_EQ(Scene.nbAdded, 1);
    const CVector n0{0, 0, -1};
    CVector n = n0;
    if (CObject3D* w = SPOUZE_OBJECT_REWORKED) {
      // The wrap of the commit left the cache's world normals turned; the tool
      // computes them again every frame before it blends.
      w->Calculate();
      ASSERT_TRUE(FACE >= 0 && FACE < w->nFaces);
      const CFace& f = w->Faces[FACE];
      ASSERT_TRUE(f.f20 >= 0 && f.f20 < w->nFaces);
      const CVector lean = w->Faces[f.f20].NormCalc, corner = w->Vertices[f.v2].NormCalc;
      EXPECT_LT(lean.z, -0.5f);
      EXPECT_GT((lean - n0).Norme(), 0.1f);
      n = Unit(n0 + (lean - n0) * c.edge);
      n = Unit(n + (corner - n) * c.toCorner);
    }
    ExpectNear(Scene.Added[0]->Coo - Snapped(Pointer), n * e, 2e-3f);
    NextCase();
  }
}

TEST_F(Replicate, FullAddedTableRefusesWithTheMessage) {
  for (int modecut : {0, 1, -1}) {  // copy, cut, impostor
    SCOPED_TRACE(modecut);
    Stage();
    if (modecut < 0) {
      AddAdded(Box(1));
      ReplicateAdded->Impostor = 0;
    }
    MODECUT = modecut < 0 ? 0 : modecut;
    const int nv = Scene.World[0]->nVertices;
    Scene.nbAdded = SCENE_OBJECTS;
    Frame(true);
    EXPECT_STREQ(POK_INFO_Text, kFull);
    EXPECT_EQ(Scene.nbAdded, SCENE_OBJECTS);
    EXPECT_EQ(Scene.World[0]->nVertices, nv);
    EXPECT_EQ(nb_Undo, 0);
    EXPECT_EQ(FLAG_NEWOBJECT, 0);
    Scene.nbAdded = modecut < 0 ? 1 : 0;
    NextCase();
  }
}

TEST_F(Replicate, SkinnedTargetGetsTheCopyBoundToThePickedBone) {
  for (int status : {0, 1}) {
    SCOPED_TRACE(status);
    CObject3D* floor = Floor();
    if (status) {
      // Seen from behind: the working copy is turned toward the camera.
      for (int f = 0; f < floor->nFaces; ++f) {
        std::swap(floor->Faces[f].v1, floor->Faces[f].v2);
        floor->Faces[f].Norm = CVector{0, 0, 1};
      }
      floor->SetFaces();
      floor->SetF012();
    }
    floor->Status = status;
    floor->Coo = CVector{0.5f, 0, 0};
    const unsigned short bone[4] = {3, 0, 0, 0};
    for (int i = 0; i < floor->nVertices; ++i) memcpy(&floor->Vertices[i].Map2, bone, sizeof bone);
    AddWorld(floor);
    Scene.Focus = 0;
    Scene.WorldNodesCount[0] = 1;
    ReplicateAdded = Box(1);
    const int nv = floor->nVertices, nf = floor->nFaces;
    Frame(true);
    ASSERT_EQ(nb_Undo, 1);
    EXPECT_EQ(Undo[0].kind, 40222);
    EXPECT_EQ(Scene.nbAdded, 0);
    CObject3D* w = Scene.World[0];
    ASSERT_EQ(w->nVertices, nv + ReplicateAdded->nVertices);
    ASSERT_EQ(w->nFaces, nf + ReplicateAdded->nFaces);
    EXPECT_EQ(w->Modified, 1);
    CVector mean{0, 0, 0};
    for (int i = nv; i < w->nVertices; ++i) {
      unsigned short b[4];
      memcpy(b, &w->Vertices[i].Map2, sizeof b);
      EXPECT_EQ(b[0], 3);
      EXPECT_EQ(b[1] + b[2] + b[3], 0);
      EXPECT_EQ(w->Vertices[i].Diffuse.r, 1);
      mean = mean + w->Vertices[i].Stok;
    }
    mean = mean * (1.0f / (w->nVertices - nv));
    ExpectNear(mean + w->Coo, Snapped(Pointer) + Normal() * Top(ReplicateAdded));
    // The first added face keeps the reference's winding, or turns it over.
    const CFace& a = w->Faces[nf];
    const CFace& r = ReplicateAdded->Faces[0];
    EXPECT_EQ(a.v1 - nv, status ? r.v2 : r.v1);
    NextCase();
  }
}

TEST_F(Replicate, CutCommitSimplifiesFromThirteenTaggedFacesAndSaysSoOnce) {
  for (int faces : {12, 13}) {
    SCOPED_TRACE(faces);
    AddWorld(Fan(faces, CVector{0.05f, 0.03f, 3}));
    Scene.Focus = 0;
    ReplicateAdded = Box(0.5f);
    MODECUT = 1;
    const int before = Scene.World[0]->nFaces;
    for (int click = 0; click < 2; ++click) {
      POK_INFO_Text[0] = 0;
      Frame(true);
      EXPECT_STREQ(POK_INFO_Text, faces == 13 && click == 0 ? kNotice : "") << click;
    }
    EXPECT_EQ(Scene.nbAdded, 2);
    EXPECT_EQ(TAGERR, faces == 13 ? 0 : -1);
    // The target is simplified in a copy: the world object keeps its faces.
    EXPECT_EQ(Scene.World[0]->nFaces, before);
    NextCase();
  }
}

TEST_F(Replicate, WrapCommitFoldsTheCopyIntoOneSingleObject) {
  CObject3D* probe = Box(1);
  CObject3D* cut = CutByPlaneSelectedFaces(probe, 0, 1, 0, 0);
  DeleteObject(probe);
  ASSERT_NE(cut, nullptr) << "the plane cut gives nothing";
  DeleteObject(cut);
  Stage();
  TabKeys[332] = 1;
  Frame(true);
  EXPECT_EQ(Bouton[0], 0);
  ASSERT_EQ(Scene.nbAdded, 1);
  EXPECT_STREQ(Scene.Added[0]->Name, "SINGLE");
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
}

TEST_F(Replicate, CommitsUndoByteForByte) {
  enum { COPY, GATHERED, IMPOSTOR, CUT, CUT_GATHERED, BONE };
  for (int act : {COPY, GATHERED, IMPOSTOR, CUT, CUT_GATHERED, BONE}) {
    SCOPED_TRACE(act);
    Stage();
    if (act == GATHERED || act == CUT_GATHERED) {
      CObject3D* g = Box(1);
      strcpy(g->Name, "SINGLE");
      g->Coo = CVector{0.3f, 0.2f, 2};
      POZADDED_SINGLE_START = AddAdded(g);
      POZADDED_SINGLE = 1;
    }
    if (act == IMPOSTOR) {
      CObject3D* src = Box(1);
      strcpy(src->Name, "ROCK");
      ReplicateAdded->Impostor = AddAdded(src);
    }
    if (act == CUT || act == CUT_GATHERED) MODECUT = 1;
    if (act == BONE) Scene.WorldNodesCount[0] = 1;
    Frame();  // the preview shades the instance source
    TempDir dir;
    const std::vector<unsigned char> s0 = SavedScene(dir, "s0.qel");
    TabKeys[kShift] = act == CUT;
    Frame(true);
    TabKeys[kShift] = 0;
    EXPECT_NE(SavedScene(dir, "s1.qel"), s0);
    ASSERT_EQ(nb_Undo, 1);
    execute_undo();
    EXPECT_EQ(SavedScene(dir, "s2.qel"), s0);
    NextCase();
  }
}

}  // namespace replicate_test
