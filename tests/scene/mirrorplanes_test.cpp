// Mirror planes: the table of distinct reflecting planes (without a device), and
// the reflections drawn from it on the recording device.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

struct Face {
  float a, b, c, d;
  int blurCount = 0;
  float blurParam = 0;
};

void SetPlanes(CObject3D* o, const std::vector<Face>& faces) {
  o->nPlanes = (int)faces.size();
  for (size_t n = 0; n < faces.size(); ++n) {
    const float p[4] = {faces[n].a, faces[n].b, faces[n].c, faces[n].d};
    for (int k = 0; k < 4; ++k) o->Params[4 * n + k] = p[k];
    o->ReflectionNb[n] = faces[n].blurCount;
    o->ReflectionStep[n] = faces[n].blurParam;
  }
}

std::vector<int> Objects(refl& r) {
  std::vector<int> out;
  for (CElement<int>* e = r.objects.First; e; e = e->next) out.push_back(e->data);
  return out;
}

class MirrorPlaneCollection : public SceneTest {
 protected:
  void SetUp() override {
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 10};  // looking along +z
  }
  void TearDown() override {
    q->ReleaseMirrorPlanes();
    SceneTest::TearDown();
  }
  int Mirror(const std::vector<Face>& faces, int kind = 0, int visible = 1) {
    CObject3D* o = PlacedCube("mirror", CVector{0, 0, 0}, 1, kind);
    SetPlanes(o, faces);
    o->Status5 = visible;
    return AddWorld(o);
  }
};

// One face per object, in object order.
TEST_F(MirrorPlaneCollection, RecordsOfOneFacePerObject) {
  struct Case {
    const char* name;
    std::vector<Face> faces;
    std::vector<std::vector<int>> records;
  };
  const Case cases[] = {
      {"same plane", {{0, 1, 0, -1}, {0, 1, 0, -1}}, {{0, 1}}},
      {"opposite normals", {{0, 1, 0, -1}, {0, -1, 0, 1}}, {{0, 1}}},
      {"parallel, d apart", {{0, 1, 0, -1}, {0, 1, 0, -1.01f}}, {{0}, {1}}},
      {"normals apart", {{0, 1, 0, -1}, {0.1f, 0.995f, 0, -1}}, {{0}, {1}}},
      {"facing along the view", {{0, 1, 0, -1}, {0, 0.6f, 0.8f, 0}}, {{0}}},
      {"just below the view limit", {{0, 1, 0, -1}, {0, 0.76f, 0.65f, 0}}, {{0}, {1}}},
      {"two records match: the last", {{0, 1, 0, 0}, {0, 1, 0, 0.0015f}, {0, 1, 0, 0.0008f}}, {{0}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyScene(q);
    for (const Face& f : c.faces) Mirror({f});
    q->CollectMirrorPlanes();
    ASSERT_EQ(q->reflCount, (int)c.records.size());
    for (int k = 0; k < q->reflCount; ++k) EXPECT_EQ(Objects(q->reflTable[k]), c.records[k]);
    q->ReleaseMirrorPlanes();
  }
}

// Only visible empty objects take part; a record keeps the plane and blur of the
// face that opened it.
TEST_F(MirrorPlaneCollection, OpeningFaceAndSkippedObjects) {
  Mirror({{0, 1, 0, 0}}, 0, 0);    // hidden
  Mirror({{0, 1, 0, 0}}, 2, 1);    // exterior
  Mirror({{0, 1, 0, 0, 3, 0.5f}, {1, 0, 0, 2, 0, 0}});
  Mirror({{0, -1, 0, 0, 7, 0.9f}});
  q->CollectMirrorPlanes();
  ASSERT_EQ(q->reflCount, 2);
  EXPECT_EQ(Objects(q->reflTable[0]), (std::vector<int>{2, 3}));
  EXPECT_EQ(q->reflTable[0].plane.b, 1.0f);
  EXPECT_EQ(q->reflTable[0].blurCount, 3);
  EXPECT_EQ(q->reflTable[0].blurParam, 0.5f);
  EXPECT_EQ(Objects(q->reflTable[1]), (std::vector<int>{2}));
  EXPECT_EQ(q->reflTable[1].plane.d, 2.0f);

  // Released: the lists are empty, the planes stay until the next collection.
  q->ReleaseMirrorPlanes();
  EXPECT_EQ(q->reflTable[0].objects.Count(), 0);
  EXPECT_EQ(q->reflTable[0].objects.First, nullptr);
  EXPECT_EQ(q->reflTable[0].objects.CachedIndex, -1);
  EXPECT_EQ(q->reflTable[1].plane.d, 2.0f);
}

// Past 128 distinct planes the rest get no record; a plane already in the table
// still joins its record.
TEST_F(MirrorPlaneCollection, FullTable) {
  for (int i = 0; i < 22; ++i) {
    std::vector<Face> faces;
    for (int n = 0; n < 6; ++n) faces.push_back({0, 1, 0, (float)(6 * i + n)});
    Mirror(faces);
  }
  const int last = Mirror({{0, 1, 0, 5}, {0, 1, 0, 200}});
  q->CollectMirrorPlanes();
  ASSERT_EQ(q->reflCount, 128);
  EXPECT_EQ(q->reflTable[127].plane.d, 127.0f);
  EXPECT_EQ(Objects(q->reflTable[5]), (std::vector<int>{0, last}));
}

// The reflections on the recording device: two mirror cubes under the planes
// y = 0 and y = -0.5 (so that the mirrored scenes leave them out) and a room above
// both, which each mirrored scene draws.
class Reflections : public RenderedSceneTest {
 protected:
  int m[2] = {-1, -1};
  int room = -1;
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->setupRenderTexture(7, 32, 24);  // 50045, the reflection surface
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    CMatrix view;
    view.View(CVector{0, 5, -20}, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(view);
    q->ViewMatrix = view;
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 0, 0};
    q->shadowsMethod = 1;
    q->shaders_init();
    api->lightCount = 0;
    const Face faces[2] = {{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0.5f, 0, 0}};
    for (int k = 0; k < 2; ++k) {
      CObject3D* o = PlacedCube("mirror", CVector{4.0f * k, -3, 0}, 1);
      SetPlanes(o, {faces[k]});
      o->Status5 = 1;
      m[k] = AddWorld(o);
      CVertexBuffer* vb = api->CreateMultiGroupFrom(o, 0x900D);
      ASSERT_TRUE(vb);
      // Mirror faces are blended groups: the marks draw those.
      for (CIndicesSE* g = vb->groups.GetFirst(); g; g = vb->groups.GetNext()) g->ref = 1;
      q->WorldVB[m[k]] = vb;
      q->WorldLightingMode[m[k]] = 1;
    }
    CObject3D* o = PlacedCube("room", CVector{0, 3, 0}, 2);
    o->Status5 = 1;
    room = AddWorld(o);
    q->WorldVB[room] = api->CreateMultiGroupFrom(o, 0x900D);
    q->WorldLightingMode[room] = 1;
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->ReleaseMirrorPlanes();
    q->reflectionDetail = 1;
    q->shaders_kill();
    for (int i = 0; i < 3; ++i) q->WorldLightingMode[i] = 0;
    RenderedSceneTest::TearDown();
  }
  static std::vector<int> Targets() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLSetRenderTarget") == 0) out.push_back(DuzodLogAt(i)->ints[0]);
    return out;
  }
  // The draws as "m0", "m1" (the mirrors' marks), "room" (one run of its draws)
  // or "quad". Every mark draws with "REFLEC" identity, and every room draw with the
  // reflection through the plane of the mirror marked last.
  std::vector<std::string> Sequence(std::vector<SeenDraw>* quads) {
    static const float kReflections[2][16] = {  // numpy
        {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1}};
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::string> out;
    int marked = -1;
    for (const SeenDraw& d : SeenDraws()) {
      float r[16] = {};
      if (d.geometry == q->WorldVB[m[0]] || d.geometry == q->WorldVB[m[1]]) {
        marked = d.geometry == q->WorldVB[m[0]] ? 0 : 1;
        out.push_back(marked ? "m1" : "m0");
        EXPECT_EQ(EffectName(q, d.effect), "EFFECT_SCRIPT_AMBIENT");
        EXPECT_TRUE(DrawMatrix(d, "REFLEC", r));
        for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(r[k], kIdentity[k]);
      } else if (d.geometry == q->WorldVB[room]) {
        if (out.empty() || out.back() != "room") out.push_back("room");
        if (marked < 0 || !DrawMatrix(d, "REFLEC", r)) continue;
        for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(r[k], kReflections[marked][k]) << k;
      } else {
        out.push_back("quad");
        quads->push_back(d);
      }
    }
    return out;
  }
};

// In place: both marks and the black fill of the last one; then per mirror its
// mark, the depth rewrite inside it and its own mirrored scene.
TEST_F(Reflections, InPlaceFillsTheLastMarkFirst) {
  q->reflectionDetail = 0;
  q->CollectMirrorPlanes();
  ASSERT_EQ(q->reflCount, 2);
  StartRecordingDraws();
  q->DrawReflections(64, 48);
  std::vector<SeenDraw> quads;
  EXPECT_EQ(Sequence(&quads),
            (std::vector<std::string>{"m0", "m1", "quad", "m0", "quad", "room", "m1", "quad", "room"}));
  for (const SeenDraw& d : quads) EXPECT_EQ(EffectName(q, d.effect), "?");
  EXPECT_TRUE(Targets().empty());
  EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 5);  // one before the fill, one per mark
  EXPECT_EQ(api->getState(104), 20);
}

// Through the reflection surface: composited only at detail 1, through the blur
// effect when the plane has a blur count.
TEST_F(Reflections, ThroughTheSurface) {
  struct Case {
    int detail, blurCount;
    std::vector<std::string> sequence;
    const char* composite;
  };
  const Case cases[] = {
      {1, 0, {"m0", "room", "quad", "m1", "room", "quad"}, "?"},
      {1, 3, {"m0", "room", "quad", "m1", "room", "quad"}, "EFFECT_SCRIPT_SHADER_DOF"},
      {2, 3, {"m0", "room", "m1", "room"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail * 10 + c.blurCount);
    q->reflectionDetail = c.detail;
    for (int k = 0; k < 2; ++k) q->World[m[k]]->ReflectionNb[0] = c.blurCount, q->World[m[k]]->ReflectionStep[0] = 0.25f;
    q->CollectMirrorPlanes();
    StartRecordingDraws();
    q->DrawReflections(64, 48);
    std::vector<SeenDraw> quads;
    EXPECT_EQ(Sequence(&quads), c.sequence);
    for (const SeenDraw& d : quads) {
      EXPECT_EQ(EffectName(q, d.effect), c.composite);
      if (c.blurCount == 0) continue;
      float p[4] = {};
      ASSERT_TRUE(DrawVector(d, "PARAMS", p));
      EXPECT_FLOAT_EQ(p[0], 0.0f);
      EXPECT_FLOAT_EQ(p[1], 0.25f);
      EXPECT_FLOAT_EQ(p[2], 1.0f);
      EXPECT_FLOAT_EQ(p[3], 1.0f / 3.0f);
    }
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 1);  // the mirrors share the surface
    EXPECT_EQ(Targets(), (std::vector<int>{50045, RENDER_TARGET_WINDOW, 50045, RENDER_TARGET_WINDOW}));
    EXPECT_EQ(api->getState(104), 20);
    q->ReleaseMirrorPlanes();
  }
}

// No stencil buffer, or a mirrored drawing: nothing is drawn.
TEST_F(Reflections, NotWithoutStencilOrWhileMirrored) {
  q->CollectMirrorPlanes();
  for (int k = 0; k < 2; ++k) {
    api->stencilOn = k == 0 ? 0 : 1;
    q->inverseCulling = k;
    StartRecordingDraws();
    q->DrawReflections(64, 48);
    EXPECT_TRUE(SeenDraws().empty());
  }
  q->inverseCulling = 0;
}

}  // namespace
