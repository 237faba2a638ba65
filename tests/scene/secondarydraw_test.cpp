// The registration list of secondary scenes and the snapshots that move a slot's
// placement and clone set between the slot and the scene object two slots share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

enum Op { RegA, RegB, UnregA, UnregB, CacheFirst, PopA, PushA, PopB, Edit };

struct Row {
  const char* name;
  bool duplicateA;
  std::vector<Op> ops;
  const char* list;  // the slots listed, in order
  int placement;     // tag of the placement the scene object ends with
  char clones;       // 'S' the starting set, 'E' the edited one
  const char* savedA;  // A's saved entries 0 to 4 ('x' record, '.' null); "" no set
};

// Tag 0 is the scene object's starting placement; 1 and 2 those of slots A and B;
// 5 the one the edit gives.
void Place(CVector& rotation, CVector& translation, CMatrix& matrix, float tag) {
  rotation.Init(tag, 0, 0);
  translation.Init(0, tag, 0);
  matrix.Id();
  matrix.m[14] = tag;
}

class SecondaryDraw : public SceneTest {
 protected:
  SecondaryScene* a = nullptr;
  SecondaryScene* b = nullptr;
  CMatrix* palette = nullptr;

  void SetUp() override {
    SceneTest::SetUp();
    Start();
  }
  void TearDown() override {
    Finish();
    SceneTest::TearDown();
  }

  void Start() {
    a = new SecondaryScene;
    b = new SecondaryScene;
    a->scene = b->scene = q;
    Place(a->savedRotation, a->savedTranslation, a->savedMatrix, 1);
    Place(b->savedRotation, b->savedTranslation, b->savedMatrix, 2);
    Place(q->placementRotation, q->placementTranslation, q->placementMatrix, 0);
    // The starting set: clones 0 and 2 in use, 1 free; clone 2 holds a palette.
    q->resetClones();
    q->nbClones = 3;
    q->Clones[0].Source = 2;
    q->Clones[0].Position.Init(1, 2, 3);
    q->Clones[0].ShaderIndex = 4;
    q->Clones[2].Source = 5;
    q->Clones[2].Position.Init(7, 8, 9);
    q->Clones[2].Pivots = palette = new CMatrix[2];
  }
  void Finish() {
    q->SecondaryScenes.Free();
    delete a;
    delete b;
    q->resetClones();  // releases the palette once
  }

  // Clone 0 changed, the free clone 1 and clone 4 taken, a new placement.
  void EditScene() {
    Place(q->placementRotation, q->placementTranslation, q->placementMatrix, 5);
    q->Clones[0].Source = 7;
    q->Clones[0].Position.Init(-1, -1, -1);
    q->Clones[1].Source = 3;
    q->Clones[4].Source = 1;
    q->nbClones = 5;
  }

  void Run(Op op) {
    switch (op) {
      case RegA: q->registerSecondaryScene(a); break;
      case RegB: q->registerSecondaryScene(b); break;
      case UnregA: q->deleteSecondaryScene(a); break;
      case UnregB: q->deleteSecondaryScene(b); break;
      case CacheFirst: ASSERT_NE(q->SecondaryScenes[0], nullptr); break;
      case PopA: popDataClones(a); break;
      case PushA: pushDataClones(a); break;
      case PopB: popDataClones(b); break;
      case Edit: EditScene(); break;
    }
  }

  std::string Listed() {
    std::string s;
    CElement<SecondaryScene*>* last = nullptr;
    for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
      EXPECT_EQ(e->prev, last);
      s += e->data == a ? 'A' : e->data == b ? 'B' : '?';
      last = e;
    }
    EXPECT_EQ(q->SecondaryScenes.Last, last);
    EXPECT_EQ(q->SecondaryScenes.Count(), static_cast<int>(s.size()));
    return s;
  }

  std::string SavedA() {
    if (!a->savedClones) return "";
    std::string s;
    for (int i = 0; i < 5; ++i) s += a->savedClones[i] ? 'x' : '.';
    for (int i = 5; i < SCENE_CLONES; ++i) {
      if (a->savedClones[i]) return s + "+";
    }
    return s;
  }
};

TEST_F(SecondaryDraw, RegistrationAndSnapshots) {
  const Row rows[] = {
      {"registered twice, unregistered once", false, {RegA, RegB, RegA, UnregA}, "BA", 0, 'S', ""},
      {"unregistering an absent slot", false, {UnregA, RegA, CacheFirst, UnregB}, "A", 0, 'S', ""},
      {"shared clones: only the placement moves", false, {PopA, Edit, PushA, PopB}, "", 2, 'E', ""},
      {"shared clones: a slot's own placement back", false, {PopA, Edit, PushA, PopB, PopA}, "", 5, 'E', ""},
      {"own clones: the first pop keeps the scene's", true, {PopA}, "", 1, 'S', "....."},
      {"own clones: pop, push, pop restores the pushed set", true, {PopA, PushA, Edit, PopA}, "", 1, 'S', "x.x.."},
      {"own clones: a push before any pop makes the set", true, {PushA, Edit, PopA}, "", 0, 'S', "x.x.."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Finish();
    Start();
    a->duplicateClones = row.duplicateA ? 1 : 0;
    for (Op op : row.ops) Run(op);

    EXPECT_EQ(Listed(), row.list);
    EXPECT_EQ(q->SecondaryScenes.CachedIndex, -1);
    EXPECT_EQ(q->SecondaryScenes.CachedElement, nullptr);

    float t = static_cast<float>(row.placement);
    EXPECT_EQ(q->placementRotation.x, t);
    EXPECT_EQ(q->placementTranslation.y, t);
    EXPECT_EQ(q->placementMatrix.m[14], t);
    EXPECT_EQ(q->placementMatrix.m[0], 1.0f);

    const Clone* c = q->Clones;
    if (row.clones == 'S') {
      EXPECT_EQ(q->nbClones, 3);
      EXPECT_EQ(c[0].Source, 2);
      EXPECT_EQ(c[0].Position.x, 1.0f);
      EXPECT_EQ(c[0].Position.z, 3.0f);
      EXPECT_EQ(c[0].ShaderIndex, 4);
      EXPECT_EQ(c[1].Source, -1);
      EXPECT_EQ(c[2].Source, 5);
      EXPECT_EQ(c[2].Position.y, 8.0f);
      EXPECT_EQ(c[2].Pivots, palette);
      EXPECT_EQ(c[3].Source, -1);
      EXPECT_EQ(c[4].Source, -1);  // taken after the push: not the slot's
    } else {
      EXPECT_EQ(q->nbClones, 5);
      EXPECT_EQ(c[0].Source, 7);
      EXPECT_EQ(c[0].Position.x, -1.0f);
      EXPECT_EQ(c[1].Source, 3);
      EXPECT_EQ(c[2].Source, 5);
      EXPECT_EQ(c[4].Source, 1);
    }

    EXPECT_EQ(SavedA(), row.savedA);
    EXPECT_EQ(b->savedClones, nullptr);
    if (a->savedClones && a->savedClones[2]) {
      // A copy of its own whose palette stays the scene object's.
      EXPECT_NE(a->savedClones[2], &q->Clones[2]);
      EXPECT_EQ(a->savedClones[2]->Pivots, palette);
      EXPECT_EQ(a->savedCloneCount, 3);
    }
  }
}

// A push records the clones below the scene's count afresh, freeing the records it
// replaces; entries above the count stay until the slot's destruction frees them
// (the leak checker counts them).
TEST_F(SecondaryDraw, PushesRecordAfreshBelowTheCount) {
  a->duplicateClones = 1;
  EditScene();
  pushDataClones(a);
  EXPECT_EQ(SavedA(), "xxx.x");
  q->Clones[0].Source = -1;
  q->Clones[1].Source = 9;
  q->nbClones = 2;
  pushDataClones(a);
  EXPECT_EQ(a->savedCloneCount, 2);
  EXPECT_EQ(SavedA(), ".xx.x");
  EXPECT_EQ(a->savedClones[1]->Source, 9);
  EXPECT_EQ(a->savedClones[2]->Source, 5);
  EXPECT_EQ(a->savedClones[4]->Source, 1);
}

}  // namespace
