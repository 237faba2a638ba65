// Added objects, clones, bone trees and secondary scenes in the unlit image, on the
// recording device: the draw order, the group walks in their draw variants and light
// slots, what the walks leave out, the daylight marks, the secondary scenes' placed
// matrices, zones, marks and sort list, and the order of trees and secondary scenes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;

// A chain of `nodes` bones whose palette is built from the rest pose at the first
// draw, so that the draw's "WORLD" is the renderer's world matrix.
CTree* NewTree(int nodes) {
  CTree* t = new CTree;
  CNode* parent = nullptr;
  for (int i = 0; i < nodes; ++i) {
    CNode* n = parent ? new CNode(parent, i) : new CNode;
    n->Id = i;
    if (parent)
      parent->Add(n);
    else
      t->Root = n;
    parent = n;
  }
  t->GrowMatrices(nodes);
  t->Applied = 1;
  t->FirstProp = -1;
  return t;
}

// identity, RotationDegre, Translation: the matrix an object or a placement builds.
CMatrix Turned(CVector rotation, CVector translation) {
  CMatrix m;
  m.Id();
  m.RotationDegre(rotation);
  m.Translation(translation);
  return m;
}

void ExpectMatrix(const CMatrix* got, const CMatrix& expected, const char* what) {
  ASSERT_TRUE(got) << what;
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(got->m[k], expected.m[k]) << what << ", element " << k;
}

class AmbientAdded : public RenderedSceneTest {
 protected:
  std::unique_ptr<QEL> other;            // the secondary scene, when a test makes one
  std::unique_ptr<SecondaryScene> slot;  // its record
  std::map<const CVertexBuffer*, std::string> names;
  CBSPLight* bsp = nullptr;
  unsigned char* cells = nullptr;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 0, -20};
    q->Target = CVector{0, 0, 0};
    CMatrix view;
    view.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(view);
    q->ViewMatrix = view;
    q->ZFar = 1000;
    q->shadowsMethod = 1;
    q->shaders_init();
    // One light at the origin: an object drawn with every light (light slot -1)
    // shows a second, lit draw.
    api->SetLightPoint(0, CVector{0, 0, 0}, 1, 1, 1, 1, 100);
    api->lightCount = 1;
    q->nbVisibleLights = 0;
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->SecondaryScenes.Free();
    if (other) {
      memset(other->SceneEffects, 0, sizeof other->SceneEffects);
      EmptyScene(other.get());
      other.reset();
    }
    slot.reset();
    q->BSPDayLight = nullptr;
    delete bsp;
    q->shadowingArray.Data = nullptr;
    free(cells);
    for (int a = 0; a < 3; ++a) q->shadowingCounts[a] = -1;
    q->shaders_kill();
    q->lightPass = -1;
    q->drawingStage = 0;
    q->inverseCulling = 0;
    q->ShadowPasses = 1;
    q->WaterLevel = -666;
    q->waterThresholdOffset = 0;
    q->exteriorLighting = q->dayLightOff = 0;
    q->LoadedAsSecondary = 0;
    q->decalTextureBase = 0;
    TAG_SMOOTH_DECALNT = 0;
    memset(q->addedLightLink, 0, sizeof q->addedLightLink);
    memset(q->AddedGround, 0, sizeof q->AddedGround);
    q->addedSortCount = q->secondarySortCount = 0;
    api->lightCount = 0;
    RenderedSceneTest::TearDown();
  }

  // A secondary scene registered with q, drawing with q's effects.
  QEL* Secondary() {
    other.reset(new QEL);
    QEL* s = other.get();
    s->Renderer = api;
    s->ZFar = 1000;
    s->shadowsMethod = 1;
    memcpy(s->SceneEffects, q->SceneEffects, sizeof s->SceneEffects);
    slot.reset(new SecondaryScene);
    slot->scene = s;
    q->registerSecondaryScene(slot.get());
    return s;
  }

  // A drawable added object of scene s at p: plain (never the exterior passes),
  // visible, shown, in no zone, lit by light 0 when drawn with every light. Its buffer
  // has an opaque group and a blended one, so each draw variant shows.
  int Added(QEL* s, CVector p, const char* prefix = "A") {
    CObject3D* o = PlacedCube("added", p, 1);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)(f % 2);
    o->Status2 = 1;
    o->Status5 = 1;
    o->Properties[16] = 0;
    const int n = s->nbAdded++;
    s->Added[n] = o;
    s->CreateVertexBufferAdded(n, 0);
    CVertexBuffer* vb = s->AddedVB[n];
    EXPECT_TRUE(vb);
    if (!vb) return n;
    for (CIndicesSE* g = vb->groups.GetFirst(); g; g = vb->groups.GetNext()) g->ref = g->nT == 1 ? 1 : 0;
    vb->blended_groups = 1;
    s->AddedVisible[n] = 1;
    s->AddedGround[n] = o->Status4 = -1;
    names[vb] = prefix + std::to_string(n);
    return n;
  }
  // A world object of q standing for a zone: kind, visibility, no buffer.
  int Zone(CVector p, float size, int kind, int visible) {
    CObject3D* o = PlacedCube("zone", p, size, kind);
    o->Status5 = visible;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    return n;
  }
  // A shown bone-tree world object of scene s at p standing in zone.
  int Tree(QEL* s, CVector p, int zone, const char* prefix = "T") {
    CObject3D* o = PlacedCube("tree", p, 1);
    o->Status5 = 1;
    o->Status4 = zone;
    const int n = s->nbWorld++;
    s->World[n] = o;
    s->WorldTrees[n] = NewTree(2);
    s->WorldVisible[n] = 1;
    s->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    names[s->WorldVB[n]] = prefix + std::to_string(n);
    return n;
  }

  // The draws since StartRecordingDraws: the object's name, "b" for its blended
  // group, "+" for a draw lit by light 0. A run of draws of one bone tree is one name.
  std::string Sequence() {
    std::string out, last;
    for (const SeenDraw& d : SeenDraws()) {
      auto it = names.find(d.geometry);
      std::string t = it == names.end() ? "?" : it->second;
      const bool tree = t[0] == 'T' || t[0] == 'U';
      if (!tree) {
        for (const CElement<CIndicesSE>* g = d.geometry->groups.First; g; g = g->next)
          if (d.call->int_count > 3 && g->data.IndexStart == d.call->ints[3] && g->data.ref) t += "b";
        if (EffectName(q, d.effect).find("BUMPWO_A") != std::string::npos) t += "+";
      } else if (t == last) {
        continue;
      }
      last = t;
      out += (out.empty() ? "" : " ") + t;
    }
    return out;
  }

  // A daylight test that answers from a shadowing array: lit below x = 10, in
  // shadow from there on.
  void DaylightBelowTen() {
    bsp = new CBSPLight;
    q->BSPDayLight = bsp;
    cells = (unsigned char*)malloc(2);
    cells[0] = 1, cells[1] = 0;
    q->shadowingArray.Data = cells;
    q->shadowingCounts[0] = 2, q->shadowingCounts[1] = q->shadowingCounts[2] = 1;
    q->shadowingMin = CVector{0, 0, 0};
    q->shadowingScale = CVector{0.1f, 1, 1};
  }
};

// Before, middle, after: the first and last groups keep their index order, the
// middle one is sorted by (instance source or index) + 16, larger first, over its
// own entries only. The same step sets the decal base and clears the world marks.
TEST_F(AmbientAdded, SortListAndReset) {
  const struct {
    int order, source;
  } objects[] = {{-1, -1}, {0, -1}, {1, -1}, {0, 7}, {-1, -1}, {0, -1}, {1, -1}, {5, -1}};
  for (const auto& b : objects) {
    CObject3D* o = PlacedCube("added", CVector{0, 0, 0}, 1);
    o->DrawOrder = (short)b.order;
    o->Impostor = b.source;
    AddAdded(o);
  }
  q->Added[q->nbAdded++] = nullptr;
  const int w = Zone(CVector{0, 0, 0}, 1, 1, 1);
  q->World[w]->pvsDepth = 3;
  q->World[w]->Mark = 1;
  q->decalTextureBase = 5;

  q->AmbientResetAndSort();
  ASSERT_EQ(q->addedSortCount, 7);
  std::vector<int> order;
  std::vector<float> keys;
  for (int k = 0; k < q->addedSortCount; ++k) {
    order.push_back(q->addedSortList[k].index);
    keys.push_back(q->addedSortList[k].key);
  }
  EXPECT_EQ(order, (std::vector<int>{0, 4, 3, 5, 1, 2, 6}));
  EXPECT_EQ(keys, (std::vector<float>{0, 0, 23, 21, 17, 0, 0}));
  EXPECT_EQ(api->textureTranslate, 5);
  EXPECT_EQ(TAG_SMOOTH_DECALNT, 5);
  EXPECT_EQ(q->World[w]->pvsDepth, 0);
  EXPECT_EQ(q->World[w]->Mark, 0);
}

// The group of an object: environment mapping 0 or 1, without or with keys (its own
// or its instance source's); other mappings (group 9 here), objects and groups
// are in none.
TEST_F(AmbientAdded, GroupOfAnObject) {
  CObject3D* source = PlacedCube("source", CVector{0, 0, 0}, 1);
  source->nKeys = 3;
  const int s = AddAdded(source);
  CObject3D* o = PlacedCube("added", CVector{0, 0, 0}, 1);
  const int n = AddAdded(o);
  const struct {
    const char* name;
    int env, keys, source, group;
  } rows[] = {
      {"plain", 0, 0, -1, 0},
      {"keys", 0, 2, -1, 1},
      {"environment mapped", 1, 0, -1, 2},
      {"environment mapped with keys", 1, 2, -1, 3},
      {"keys of its instance source", 0, 0, s, 1},
      {"environment mapping 2", 2, 0, -1, 9},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->Env = (unsigned char)row.env;
    o->nKeys = row.keys;
    o->Impostor = row.source;
    for (int g = -1; g <= 4; ++g) EXPECT_EQ(q->AddedInGroup(n, g), g == row.group) << g;
  }
  for (int g = 0; g < 4; ++g) {
    EXPECT_FALSE(q->AddedInGroup(-1, g));
    EXPECT_FALSE(q->AddedInGroup(q->nbAdded, g));
    EXPECT_FALSE(q->AddedInGroup(SCENE_OBJECTS + 3, g));
  }
}

// The four groups in list order, first in draw variant 0 (opaque groups), then in
// variant 2 (blended groups); an object without a light slot is drawn with every
// light, the others with the ambient alone. Variant 1 is in force afterwards.
TEST_F(AmbientAdded, GroupWalksInTwoVariants) {
  const int env = Added(q, CVector{-3, 0, 0});
  q->Added[env]->Env = 1;
  const int noSlot = Added(q, CVector{-1, 0, 0});
  q->addedLightLink[noSlot] = -1;
  const int keys = Added(q, CVector{1, 0, 0});
  q->Added[keys]->nKeys = 2;
  Added(q, CVector{3, 0, 0});
  q->AmbientResetAndSort();

  StartRecordingDraws();
  q->AmbientAddedObjects();
  EXPECT_EQ(Sequence(), "A3 A1 A1+ A2 A0 A3b A1b A1b+ A2b A0b");
  EXPECT_EQ(api->getState(100), 1);

  // Mirrored: one walk in variant 1, every object with every light.
  q->inverseCulling = 1;
  StartRecordingDraws();
  q->AmbientAddedObjects();
  EXPECT_EQ(Sequence(), "");
  q->AmbientMirroredAdded();
  EXPECT_EQ(Sequence(), "A3 A3b A3+ A3b+ A1 A1b A1+ A1b+ A2 A2b A2+ A2b+ A0 A0b");
  EXPECT_EQ(api->getState(100), 1);
}

// What the walks leave out, in the ambient pass and in the mirrored scene: glass,
// hidden and invisible objects, and those whose zone is invisible; in the ambient
// pass an invisible zone of kind 0 or 1 still lets its objects through.
TEST_F(AmbientAdded, WhatTheWalksLeaveOut) {
  const int zones[3] = {Zone(CVector{0, 0, 50}, 4, 0, 0), Zone(CVector{10, 0, 50}, 4, 1, 0),
                        Zone(CVector{20, 0, 50}, 4, 2, 0)};
  const int seenExterior = Zone(CVector{30, 0, 50}, 4, 2, 1);
  const struct {
    const char* name;
    int status, shown, visible, zone;
    bool ambient, mirrored;
  } rows[] = {
      {"plain, in no zone", 0, 1, 1, -1, true, true},
      {"glass", 4, 1, 1, -1, false, false},
      {"glass of kind 1", 5, 1, 1, -1, false, false},
      {"hidden", 0, 0, 1, -1, false, false},
      {"shown 2", 0, 2, 1, -1, false, false},
      {"out of view", 0, 1, 0, -1, false, false},
      {"in a visible exterior zone", 0, 1, 1, seenExterior, true, true},
      {"in an invisible zone of kind 0", 0, 1, 1, zones[0], true, false},
      {"in an invisible zone of kind 1", 0, 1, 1, zones[1], true, false},
      {"in an invisible exterior zone", 0, 1, 1, zones[2], false, false},
      {"in a zone that names no world object", 0, 1, 1, 40, false, false},
  };
  const int n = Added(q, CVector{0, 0, 0});
  CObject3D* o = q->Added[n];
  q->AmbientResetAndSort();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->Status = row.status;
    q->AddedVisible[n] = (unsigned char)row.shown;
    o->Status5 = row.visible;
    q->AddedGround[n] = o->Status4 = row.zone;
    q->inverseCulling = 0;
    StartRecordingDraws();
    q->AmbientAddedObjects();
    EXPECT_EQ(Sequence(), row.ambient ? "A0 A0b" : "");
    q->inverseCulling = 1;
    StartRecordingDraws();
    q->AmbientMirroredAdded();
    EXPECT_EQ(Sequence(), row.mirrored ? "A0 A0b A0+ A0b+" : "");
  }
}

// Mirrored, a water level above 0 keeps only the objects whose bottom lies below
// -(level + offset); -666 (none) and 0 keep every one.
TEST_F(AmbientAdded, MirroredWaterLine) {
  const int deep = Added(q, CVector{0, -3, 0});  // bottom -3.5
  Added(q, CVector{2, 0, 0});                     // bottom -0.5
  q->Added[deep]->Impostor = 10;                   // drawn first
  q->AmbientResetAndSort();
  q->inverseCulling = 1;
  const struct {
    float level, offset;
    const char* drawn;
  } rows[] = {
      {-666, 0, "A0 A0b A0+ A0b+ A1 A1b A1+ A1b+"},
      {0, 5, "A0 A0b A0+ A0b+ A1 A1b A1+ A1b+"},
      {-5, 0, "A0 A0b A0+ A0b+ A1 A1b A1+ A1b+"},
      {2, 0.5f, "A0 A0b A0+ A0b+"},
      {3, 0.5f, ""},
      {0.5f, 0, "A0 A0b A0+ A0b+"},
      {0.25f, 0, "A0 A0b A0+ A0b+ A1 A1b A1+ A1b+"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.level);
    q->WaterLevel = row.level;
    q->waterThresholdOffset = row.offset;
    StartRecordingDraws();
    q->AmbientMirroredAdded();
    EXPECT_EQ(Sequence(), row.drawn);
  }
}

// With the added objects off only the flat ones are drawn (those that are not
// drawn after); the daylight flag is set all the same.
TEST_F(AmbientAdded, AddedObjectsOffLeavesTheFlatOnes) {
  const int flat = Added(q, CVector{0, 0, 0});
  q->Added[flat]->DrawFlat = 1;
  q->Added[flat]->Status5 = 0;  // the frame state keeps flat objects out of the walks
  const int after = Added(q, CVector{2, 0, 0});
  q->Added[after]->DrawFlat = 1;
  q->Added[after]->DrawOrder = 1;
  Added(q, CVector{-2, 0, 0});
  q->AmbientResetAndSort();
  q->ShadowPasses = 0;
  api->SetParams(18, 65);  // the flat draws take the variant in force: both groups
  for (int mirrored = 0; mirrored < 2; ++mirrored) {
    SCOPED_TRACE(mirrored);
    q->inverseCulling = mirrored;
    q->exteriorLighting = 0;
    StartRecordingDraws();
    q->AmbientFlatAdded();
    // States the walks start from are set whether or not they run.
    api->SetParams(4, 4);
    api->SetParams(11, 3);
    api->SetParams(18, 67);
    q->AmbientAddedObjects();
    q->AmbientMirroredAdded();
    EXPECT_EQ(Sequence(), "A0 A0b");
    EXPECT_EQ(q->exteriorLighting, 1);  // no world object
    EXPECT_EQ(api->getState(78), 0) << "blending off";
    EXPECT_EQ(api->getState(80), 1) << "counter-clockwise culling";
    EXPECT_EQ(api->zBias, 0);
    EXPECT_EQ(api->getState(100), 1) << "variant 1";
    api->SetParams(18, 65);
  }
}

// The daylight flag of the scene, and which objects stand in daylight: an object
// above radius 32 always; another when visible, outside or in an exterior zone, in
// daylight there, and exterior or an instance.
TEST_F(AmbientAdded, DaylightMarks) {
  const struct {
    const char* name;
    std::vector<int> worldKinds;
    float radius;
    int flag;
  } scenes[] = {
      {"no world object", {}, 1, 1},
      {"plain world objects", {0, 1}, 1, 0},
      {"an exterior world object", {1, 2}, 1, 1},
      {"an added object of radius 33", {1}, 33, 1},
      {"an added object of radius 32", {1}, 32, 0},
  };
  for (const auto& s : scenes) {
    SCOPED_TRACE(s.name);
    EmptyScene(q);
    q->Renderer = api;
    for (int kind : s.worldKinds) Zone(CVector{0, 0, 0}, 1, kind, 1);
    CObject3D* o = PlacedCube("added", CVector{0, 0, 0}, 1);
    o->Radius = s.radius;
    AddAdded(o);
    q->AmbientAddedObjects();
    EXPECT_EQ(q->exteriorLighting, s.flag);
  }

  EmptyScene(q);
  q->Renderer = api;
  const int exterior = Zone(CVector{5, 0, 0}, 4, 2, 0);
  const int plain = Zone(CVector{15, 0, 0}, 4, 1, 1);
  DaylightBelowTen();
  const struct {
    const char* name;
    float radius, x;
    int visible, kind, source, zone, drawn;
  } rows[] = {
      {"radius 40, out of view", 40, 15, 0, 1, -1, plain, 1},
      {"exterior, outside, in daylight", 1, 5, 1, 2, -1, -1, 1},
      {"in an exterior zone", 1, 5, 1, 2, -1, exterior, 1},
      {"in a plain zone", 1, 5, 1, 2, -1, plain, 0},
      {"in a zone that names no world object", 1, 5, 1, 2, -1, 30, 0},
      {"plain kind", 1, 5, 1, 1, -1, -1, 0},
      {"plain kind, an instance", 1, 5, 1, 1, 0, -1, 1},
      {"out of view", 1, 5, 0, 2, -1, -1, 0},
      {"in shadow", 1, 15, 1, 2, -1, -1, 0},
      {"radius 32, in shadow", 32, 15, 1, 2, -1, -1, 0},
  };
  CObject3D* o = PlacedCube("added", CVector{0, 0, 0}, 1);
  const int n = AddAdded(o);  // not shown: no walk draws it
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    o->Radius = row.radius;
    o->M.Id();
    o->M.Translation(CVector{row.x, 0.25f, 0});  // the test point is 0.5 lower
    o->Status5 = row.visible;
    o->Status2 = row.kind;
    o->Impostor = row.source;
    q->AddedGround[n] = o->Status4 = row.zone;
    o->Drawn = 7;
    q->AmbientAddedObjects();
    EXPECT_EQ(o->Drawn, row.drawn);
  }

  // Without the daylight flag only the large objects are marked.
  q->World[exterior]->Status = 1;
  o->Radius = 1;
  o->M.Id();
  o->M.Translation(CVector{5, 0.25f, 0});
  o->Status5 = 1, o->Status2 = 2, o->Impostor = -1;
  q->AddedGround[n] = o->Status4 = -1;
  q->AmbientAddedObjects();
  EXPECT_EQ(q->exteriorLighting, 0);
  EXPECT_EQ(o->Drawn, 0);
}

// The placed matrices of a secondary scene are identity x RotationDegre x
// Translation of the object, then of the placement, then the placement's matrix; a
// given matrix is used as it is. The next frame writes the same tables again and
// forgets the slots it does not set.
TEST_F(AmbientAdded, PlacedMatricesTwoFrames) {
  QEL* s = Secondary();
  const int tree = Tree(s, CVector{0, 0, 0}, -1);
  s->World[tree]->Rot = CVector{10, 20, 30};
  s->World[tree]->Coo = CVector{1, 2, 3};
  const int a = Added(s, CVector{0, 0, 0}, "B");
  s->Added[a]->Rot = CVector{0, 90, 0};
  s->Added[a]->Coo = CVector{4, 5, 6};
  const int given = Added(s, CVector{0, 0, 0}, "B");
  s->Added[given]->Flags = 512;
  s->Added[given]->M = Turned(CVector{45, 0, 0}, CVector{-1, -2, -3});
  const CMatrix givenMatrix = s->Added[given]->M;
  slot->savedRotation = CVector{0, 0, 45};
  slot->savedTranslation = CVector{10, 0, 0};
  CMatrix doubled;
  doubled.Id();
  doubled.m[0] = doubled.m[5] = doubled.m[10] = 2;
  slot->savedMatrix = doubled;
  q->shadowVolumeLength = 21;

  const CMatrix placement = Turned(slot->savedRotation, slot->savedTranslation);
  q->AmbientSecondaryTransforms(CVector{1, 2, 3}, CVector{4, 5, 6});
  ExpectMatrix(slot->PlacedWorldMatrix(tree), Turned(CVector{10, 20, 30}, CVector{1, 2, 3}) * placement * doubled,
               "tree");
  ExpectMatrix(slot->PlacedAddedMatrix(a), Turned(CVector{0, 90, 0}, CVector{4, 5, 6}) * placement * doubled,
               "added");
  ExpectMatrix(slot->PlacedAddedMatrix(given), givenMatrix * placement * doubled, "given matrix");
  // The objects keep their own matrices; the scene takes the camera and placement.
  ExpectMatrix(&s->Added[a]->M, Turned(CVector{0, 90, 0}, CVector{4, 5, 6}), "own matrix");
  ExpectMatrix(&s->Added[given]->M, givenMatrix, "given matrix kept");
  EXPECT_EQ(s->Camera.z, 3.0f);
  EXPECT_EQ(s->Target.x, 4.0f);
  EXPECT_EQ(s->shadowVolumeLength, 21.0f);
  EXPECT_EQ(s->placementTranslation.x, 10.0f);
  EXPECT_EQ(s->placementMatrix.m[0], 2.0f);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(s->ViewMatrix.m[k], q->ViewMatrix.m[k]);
  EXPECT_EQ(slot->PlacedAddedMatrix(2), nullptr);
  EXPECT_EQ(slot->PlacedAddedMatrix(-1), nullptr);
  EXPECT_EQ(slot->PlacedWorldMatrix(SCENE_OBJECTS), nullptr);
  const CMatrix* table = slot->PlacedAddedMatrix(a);

  s->Added[a]->Coo = CVector{7, 8, 9};
  s->WorldVisible[tree] = 0;
  q->AmbientSecondaryTransforms(CVector{1, 2, 3}, CVector{4, 5, 6});
  EXPECT_EQ(slot->PlacedAddedMatrix(a), table);
  ExpectMatrix(slot->PlacedAddedMatrix(a), Turned(CVector{0, 90, 0}, CVector{7, 8, 9}) * placement * doubled,
               "second frame");
  EXPECT_EQ(slot->PlacedWorldMatrix(tree), nullptr) << "a hidden tree is not placed";
  // The drawing leaves the placed matrix on an object whose matrix is given: the next
  // frame places its own again, not the placed one twice; a new given matrix counts.
  s->Added[given]->M = *slot->PlacedAddedMatrix(given);
  q->AmbientSecondaryTransforms(CVector{1, 2, 3}, CVector{4, 5, 6});
  ExpectMatrix(slot->PlacedAddedMatrix(given), givenMatrix * placement * doubled, "given matrix, next frame");
  const CMatrix moved = Turned(CVector{0, 0, 0}, CVector{5, 5, 5});
  s->Added[given]->M = moved;
  q->AmbientSecondaryTransforms(CVector{1, 2, 3}, CVector{4, 5, 6});
  ExpectMatrix(slot->PlacedAddedMatrix(given), moved * placement * doubled, "a new given matrix");

  // A scene drawn as a secondary scene itself places nothing.
  q->LoadedAsSecondary = 1;
  s->Added[a]->Coo = CVector{0, 0, 0};
  q->AmbientSecondaryTransforms(CVector{0, 0, 0}, CVector{0, 0, 0});
  ExpectMatrix(slot->PlacedAddedMatrix(a), Turned(CVector{0, 90, 0}, CVector{7, 8, 9}) * placement * doubled,
               "untouched");
  EXPECT_EQ(s->Camera.z, 3.0f);
}

// Visibility and zone come from where the object is placed in the main scene; a
// scene without parent lookup puts every object in no zone.
TEST_F(AmbientAdded, PlacedZonesAndVisibility) {
  const int room = Zone(CVector{10, 0, 10}, 8, 1, 1);
  QEL* s = Secondary();
  const int inRoom = Added(s, CVector{0, 0, -40}, "B");  // behind the camera until placed
  const int outside = Added(s, CVector{-30, 0, -40}, "B");
  const int behind = Added(s, CVector{0, 0, -100}, "B");
  const int tree = Tree(s, CVector{0, 0, -40}, -1);
  slot->savedTranslation = CVector{10, 0, 50};
  for (int lookup = 0; lookup < 2; ++lookup) {
    SCOPED_TRACE(lookup ? "no parent lookup" : "parent lookup");
    s->noParentLookup = (unsigned char)lookup;
    q->AmbientSecondaryTransforms(q->Camera, q->Target);
    const int zone = lookup ? -1 : room;
    EXPECT_EQ(slot->addedZones[inRoom], zone);
    EXPECT_EQ(s->AddedGround[inRoom], zone);
    EXPECT_EQ(s->Added[inRoom]->Status4, zone);
    EXPECT_EQ(slot->addedZones[outside], -1);
    EXPECT_EQ(slot->worldZones[tree], zone);
    EXPECT_EQ(s->World[tree]->Status4, zone);
    EXPECT_EQ(slot->addedVisible[inRoom], 1);
    EXPECT_EQ(slot->addedVisible[behind], 0);
    EXPECT_EQ(s->Added[behind]->Status5, 0);
    EXPECT_EQ(slot->worldTreeMarks[tree], 1);
  }
}

// The first slot mark of a secondary added object: lit by unshadowed daylight in
// the ambient pass. The other two marks are cleared.
TEST_F(AmbientAdded, SecondaryDaylightSlotMark) {
  const int plain = Zone(CVector{10, 0, 0}, 8, 1, 1);
  const int exterior = Zone(CVector{30, 0, 0}, 8, 2, 1);
  QEL* s = Secondary();
  const int n = Added(s, CVector{0, 0, 0}, "B");
  CObject3D* o = s->Added[n];
  const struct {
    const char* name;
    int dayLightOff;
    float x;
    int env, kind, ownLight, zoneLight, mark;
  } rows[] = {
      {"daylight in its own pass", 1, -20, 0, 1, -1, 0, 0},
      {"outside", 0, -20, 0, 1, -1, 0, 1},
      {"in an exterior zone", 0, 30, 0, 1, -1, 0, 1},
      {"in a plain zone", 0, 10, 0, 1, -1, 0, 0},
      {"mapped, exterior kind", 0, -20, 1, 2, -1, 0, 0},
      {"mapped, outside, no light", 0, -20, 1, 1, -1, 0, 1},
      {"mapped, outside, a light", 0, -20, 1, 1, 0, 0, 0},
      {"mapped, in a zone lit by the daylight", 0, 10, 1, 1, 0, kSun, 1},
      {"mapped, in a zone lit by a light", 0, 10, 1, 1, -1, 2, 0},
      {"mapped, daylight in its own pass", 1, -20, 1, 1, -1, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->dayLightOff = row.dayLightOff;
    o->Coo = CVector{row.x, 0, 0};
    o->Env = (unsigned char)row.env;
    o->Status2 = row.kind;
    o->Properties[16] = row.ownLight;
    q->World[plain]->Properties[0] = q->World[exterior]->Properties[0] = row.zoneLight;
    slot->addedSlotDone[0][n] = 9;
    slot->addedSlotDone[1][n] = slot->addedSlotDone[2][n] = 1;
    q->AmbientSecondaryTransforms(q->Camera, q->Target);
    EXPECT_EQ(slot->addedSlotDone[0][n], row.mark);
    EXPECT_EQ(slot->addedSlotDone[1][n], 0);
    EXPECT_EQ(slot->addedSlotDone[2][n], 0);
  }
}

// The secondary sort list: every added object restored from the record (zone,
// visibility, placed matrix), farthest from the camera first; lights from its zone,
// or the daylight alone without one.
TEST_F(AmbientAdded, SecondarySortList) {
  const int room = Zone(CVector{0, 0, 10}, 8, 1, 1);
  q->World[room]->Properties[0] = 3, q->World[room]->Properties[1] = 4, q->World[room]->Properties[2] = 5;
  QEL* s = Secondary();
  const int near = Added(s, CVector{0, 0, -20}, "B");  // at the camera once placed
  const int inRoom = Added(s, CVector{0, 0, 10}, "B");
  const int far = Added(s, CVector{0, 0, 60}, "B");
  q->AmbientSecondaryTransforms(q->Camera, q->Target);
  for (int n : {near, inRoom, far}) {
    s->Added[n]->M.Id();  // the drawing restores the placed matrix
    s->Added[n]->Status5 = 9;
    s->Added[n]->Drawn = 1;
    s->AddedGround[n] = 7;
  }
  q->BuildSecondarySortList(slot.get());
  ASSERT_EQ(q->secondarySortCount, 3);
  EXPECT_EQ(q->secondarySortList[0].index, far);
  EXPECT_FLOAT_EQ(q->secondarySortList[0].key, 80);
  EXPECT_EQ(q->secondarySortList[1].index, inRoom);
  EXPECT_FLOAT_EQ(q->secondarySortList[1].key, 30);
  EXPECT_EQ(q->secondarySortList[2].index, near);
  EXPECT_EQ(q->secondarySortList[2].key, 0);
  EXPECT_EQ(s->AddedGround[inRoom], room);
  EXPECT_EQ(s->AddedGround[far], -1);
  const int* l = s->Added[inRoom]->Properties;
  EXPECT_EQ(std::vector<int>(l, l + 3), (std::vector<int>{3, 4, 5}));
  l = s->Added[far]->Properties;
  EXPECT_EQ(std::vector<int>(l, l + 3), (std::vector<int>{kSun, -1, -1}));
  EXPECT_EQ(s->Added[far]->M.m[14], 60.0f);
  EXPECT_EQ(s->Added[far]->Status5, 1);
  EXPECT_EQ(s->Added[far]->Drawn, 0);

  q->BuildSecondarySortList(nullptr);
  EXPECT_EQ(q->secondarySortCount, 0);
}

// Normal drawing: the secondary scenes (added objects in two variants, then their
// trees), then the main scene's trees. Mirrored: the main trees first, then the
// secondary scenes in one variant with every light. Added objects off leave the
// secondary scenes' trees.
TEST_F(AmbientAdded, TreesAndSecondaryScenesInOrder) {
  const int mainTree = Tree(q, CVector{-2, 0, 0}, -1);
  QEL* s = Secondary();
  Added(s, CVector{0, 0, 0}, "B");
  const int tree = Tree(s, CVector{0, 0, 0}, -1, "U");
  slot->savedTranslation = CVector{2, 1, 0};

  const struct {
    int mirrored, addedOn;
    const char* drawn;
  } rows[] = {
      {0, 1, "B0 B0b U0 T0"},
      {1, 1, "T0 B0 B0b B0+ B0b+ U0"},
      {0, 0, "U0 T0"},
      {1, 0, "T0 U0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mirrored * 10 + row.addedOn);
    q->inverseCulling = row.mirrored;
    q->ShadowPasses = row.addedOn;
    q->AmbientSecondaryTransforms(q->Camera, q->Target);
    StartRecordingDraws();
    q->AmbientClonesTreesSecondaries();
    EXPECT_EQ(Sequence(), row.drawn);
    EXPECT_EQ(q->World[mainTree]->Drawn, 1);
    EXPECT_EQ(slot->worldTreeMarks[tree], 1);
    // The secondary tree is drawn at its placed matrix.
    ExpectMatrix(&s->World[tree]->M, *slot->PlacedWorldMatrix(tree), "restored");
    EXPECT_EQ(s->World[tree]->M.m[12], 2.0f);
  }
}

// A main-scene bone tree in an invisible zone of kind 0 or 1 is drawn in normal
// drawing but not mirrored; an invisible exterior zone keeps it out of both.
TEST_F(AmbientAdded, MainTreeZones) {
  const int zones[3] = {Zone(CVector{0, 0, 50}, 4, 0, 0), Zone(CVector{10, 0, 50}, 4, 1, 0),
                        Zone(CVector{20, 0, 50}, 4, 2, 0)};
  const int seen = Zone(CVector{30, 0, 50}, 4, 1, 1);
  const int t = Tree(q, CVector{0, 0, 0}, -1);
  const struct {
    const char* name;
    int zone, shown;
    bool normal, mirrored;
  } rows[] = {
      {"in no zone", -1, 1, true, true},
      {"in a visible zone", seen, 1, true, true},
      {"in an invisible zone of kind 0", zones[0], 1, true, false},
      {"in an invisible zone of kind 1", zones[1], 1, true, false},
      {"in an invisible exterior zone", zones[2], 1, false, false},
      {"hidden", -1, 0, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->World[t]->Status4 = row.zone;
    q->WorldVisible[t] = (unsigned char)row.shown;
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
      q->inverseCulling = mirrored;
      q->World[t]->Drawn = 7;
      StartRecordingDraws();
      q->AmbientClonesTreesSecondaries();
      const bool drawn = mirrored ? row.mirrored : row.normal;
      EXPECT_EQ(Sequence(), drawn ? "T4" : "") << mirrored;
      EXPECT_EQ(q->World[t]->Drawn, drawn ? 1 : 0) << mirrored;
    }
  }
}

// A secondary tree found visible but standing in an invisible main-scene zone is
// not drawn and loses its mark; in no zone it keeps it.
TEST_F(AmbientAdded, SecondaryTreeMarks) {
  const int dark = Zone(CVector{10, 0, 0}, 8, 1, 0);
  QEL* s = Secondary();
  const int inDark = Tree(s, CVector{10, 0, 0}, -1, "U");
  const int free = Tree(s, CVector{-10, 0, 0}, -1, "U");
  q->AmbientSecondaryTransforms(q->Camera, q->Target);
  ASSERT_EQ(slot->worldZones[inDark], dark);
  ASSERT_EQ(slot->worldTreeMarks[inDark], 1);
  StartRecordingDraws();
  q->AmbientClonesTreesSecondaries();
  EXPECT_EQ(Sequence(), "U1");
  EXPECT_EQ(slot->worldTreeMarks[inDark], 0);
  EXPECT_EQ(slot->worldTreeMarks[free], 1);

  // Drawn again without a new placement: nothing is placed, nothing is marked.
  slot->ClearPlacedMatrices();
  StartRecordingDraws();
  q->AmbientClonesTreesSecondaries();
  EXPECT_EQ(Sequence(), "");
  EXPECT_EQ(slot->worldTreeMarks[free], 0);
}

}  // namespace
