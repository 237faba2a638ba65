// Clone drawing on the recording back end: which clones are drawn for each
// visibility mode, their matrices, the pre-shader's veto and redirection, tags,
// script shaders, the exterior day light, palette copies and the single-light,
// self-shadowing and stencil variants.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "physics/prop.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_fixture.h"

namespace {

// Script functions stand for themselves: the hook records each run and acts by its address.
char preShader, vetoer, redirector, dropper, shaderFunction;

struct ScriptRun {
  const void* function;
  int clone;
  int lightPass;
  CVector position;
  CVector4 vs;
};
std::vector<ScriptRun> runs;
QEL* hooked = nullptr;
int redirectTo = -1;

void RecordRun(void* f) {
  runs.push_back({f, hooked->actualCloneIndex, hooked->lightPass, hooked->actualClonePosition,
                  hooked->actualCloneVSParams});
  if (f == &vetoer) hooked->actualCloneDraw = 0;
  if (f == &redirector) hooked->actualCloneSource = redirectTo;
  if (f == &dropper) hooked->actualCloneSource = -5;
}

Fonction* Script(char& marker) { return reinterpret_cast<Fonction*>(&marker); }

const char kUserEffect[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR VSParams;\n"
    "PSVECTOR PSParams;\n[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\n"
    "oPos = p *4 VIEWPROJ;\n[SHADER]\nOut = PSParams;\n[END]\n";

class CloneDrawing : public RenderedSceneTest {
 protected:
  int cube = -1;

  // A 64 x 48 target, the eye at the origin looking along +z with a focal-1
  // perspective (screen x = x / z, y = y / z), far 100, effects for method 0, and
  // one added cube of radius 1 with its drawing buffer.
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    CMatrix view, proj;
    view.Id();
    memset(proj.m, 0, sizeof proj.m);
    const float zn = 0.1f, zf = 3000.0f;
    proj.m[0] = proj.m[5] = 1;
    proj.m[10] = zf / (zf - zn);
    proj.m[11] = 1;
    proj.m[14] = -zn * zf / (zf - zn);
    api->LoadViewMatrix(view);
    api->LoadProjMatrix(proj);
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 1};
    q->ZFar = 100;
    q->Clipping = 1;
    q->shadowsMethod = 0;
    q->glowPass = 0;
    q->lightPass = -1;
    q->clonesEnabled = 1;
    ActualScene = &Scene;  // a shadow pass leaves the scene it drew for
    q->placementRotation = CVector{0, 0, 0};
    q->placementTranslation = CVector{0, 0, 0};
    q->placementMatrix.Id();
    q->shaders_init();
    cube = AddCube();
    ASSERT_TRUE(api->BEGIN());
    hooked = q;
    runs.clear();
    SceneRunFunctionHook = RecordRun;
  }
  void TearDown() override {
    SceneRunFunctionHook = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->resetClones();
    for (CVertexBuffer*& s : q->ScriptShaders) {
      DELETEVERTEXBUFFER(s);
      s = nullptr;
    }
    q->shaders_kill();
    q->ZFar = 10000;
    RenderedSceneTest::TearDown();
  }

  int AddCube() {
    CObject3D* o = MakeCube("clone source", 1);
    o->Radius = 1;
    o->Status2 = 0;
    const int n = AddAdded(o);
    q->CreateVertexBufferAdded(n, 0);
    return n;
  }
  // Clone j of an added source at p, with a pre-shader that records it.
  Clone& Put(int j, CVector p, int forceDraw = 0, int source = -2) {
    q->resetClone(j);
    Clone& c = q->Clones[j];
    c.Source = static_cast<short>(source == -2 ? cube : source);
    c.CloneKind = 2;
    c.Position = p;
    c.ForceDraw = forceDraw;
    c.PreShader = Script(preShader);
    if (q->nbClones < j + 1) q->nbClones = j + 1;
    return c;
  }
  // The clones whose pre-shader ran, in order.
  static std::vector<int> Reached() {
    std::vector<int> out;
    for (const ScriptRun& r : runs)
      if (r.function == &preShader || r.function == &vetoer || r.function == &redirector || r.function == &dropper)
        out.push_back(r.clone);
    return out;
  }
  // The translations of the device draws of buffer vb ("WORLD" as drawn).
  std::vector<CVector> DrawnAt(const CVertexBuffer* vb) {
    std::vector<CVector> out;
    for (const SeenDraw& d : SeenDraws()) {
      float m[16];
      if (d.geometry != vb || !DrawMatrix(d, "WORLD", m)) continue;
      out.push_back(CVector{m[12], m[13], m[14]});
    }
    return out;
  }
  static bool Has(const std::vector<CVector>& at, CVector p) {
    for (const CVector& a : at)
      if (fabsf(a.x - p.x) < 1e-4f && fabsf(a.y - p.y) < 1e-4f && fabsf(a.z - p.z) < 1e-4f) return true;
    return false;
  }
};

TEST_F(CloneDrawing, VisibilityModes) {
  // Far 100, source radius 1, eye at the origin looking along +z.
  const struct {
    int forceDraw;
    CVector p;
    bool visible;
  } rows[] = {
      {888, {0, 0, -10}, true},   // behind the eye: always drawn
      {888, {30, 0, 10}, true},   // off the view
      {-1, {0, 0, 10}, false},    // hidden
      {0, {0, 0, 50}, true},      //
      {0, {0, 1, 250}, false},    // beyond far + 1.5 r
      {0, {0, 1, -10}, false},    // behind
      {1, {0, 0, 1000}, true},    // no far limit
      {1, {30, 1, 10}, false},    // screen x 3
      {666, {0, 0, 1000}, true},  //
      {2, {0, 0, 150}, true},     // within 2 x far
      {3, {0, 0, 250}, true},     // within 3 x far
      {3, {0, 0, 350}, false},    //
  };
  const int n = sizeof rows / sizeof rows[0];
  for (int j = 0; j < n; ++j) Put(j, rows[j].p, rows[j].forceDraw).Tag = 4;
  StartRecordingDraws();
  q->ClonesDrawing(q);
  const std::vector<int> reached = Reached();
  const std::vector<CVector> drawn = DrawnAt(q->AddedVB[cube]);
  for (int j = 0; j < n; ++j) {
    const Clone& c = q->Clones[j];
    const bool hit = std::find(reached.begin(), reached.end(), j) != reached.end();
    EXPECT_EQ(c.Visible != 0, rows[j].visible) << j;
    EXPECT_EQ(hit, rows[j].visible) << j;
    EXPECT_EQ(Has(drawn, rows[j].p), rows[j].visible) << j;
  }
  EXPECT_EQ(q->Clones[2].ShadowMapVisible, 0);
  EXPECT_EQ(q->Clones[2].Tag, -1);
  EXPECT_EQ(q->Clones[4].Tag, -1);  // too far
  EXPECT_EQ(q->ZFar, 100.0f);       // restored after the far-multiplied tests
  EXPECT_EQ(q->actualCloneIndex, -1);
  EXPECT_EQ(ActualScene, &Scene);
  // Free slots and slots past the count are never looked at.
  runs.clear();
  q->Clones[0].Source = -1;
  q->nbClones = 1;
  q->ClonesDrawing(q);
  EXPECT_TRUE(Reached().empty());
  q->clonesEnabled = 0;
  q->nbClones = n;
  q->ClonesDrawing(q);
  q->clonesEnabled = 1;
  EXPECT_TRUE(Reached().empty());
}

TEST_F(CloneDrawing, CloneCountIsBoundedByTheTable) {
  Put(SCENE_CLONES - 1, CVector{0, 0, 10}, 888);
  q->nbClones = SCENE_CLONES + 100;
  q->ClonesDrawing(q);
  EXPECT_EQ(Reached(), std::vector<int>{SCENE_CLONES - 1});
  runs.clear();
  q->nbClones = -3;
  q->ClonesDrawing(q);
  EXPECT_TRUE(Reached().empty());
  q->nbClones = 0;
}

TEST_F(CloneDrawing, GlowPassRadius) {
  // At (15, 0, 10) the source radius 1 is off the view; a radius of 6 reaches into it.
  const struct {
    int glow;
    float occlusionRadius;
    bool visible;
  } rows[] = {{0, 6, false}, {1, 6, true}, {1, 0, false}, {1, -1, false}};
  for (const auto& r : rows) {
    Clone& c = Put(0, CVector{15, 0, 10}, 1);
    c.OcclusionRadius = r.occlusionRadius;
    q->glowPass = r.glow;
    q->ClonesDrawing(q);
    EXPECT_EQ(c.Visible != 0, r.visible) << r.glow << " " << r.occlusionRadius;
  }
  q->glowPass = 0;
}

TEST_F(CloneDrawing, MatrixFromPlacementAndBody) {
  // Half turns map (x, y, z) to (-x, y, -z) about y and (x, -y, -z) about x (numpy):
  // local (1, 1, 1) scaled (2, 3, 4), turned about y, moved by (1, 2, 3), turned about x
  // by the placement, moved by (10, 0, 0): (9, -5, 1); the placement matrix doubles it.
  Clone& c = Put(0, CVector{1, 2, 3}, 888);
  c.Scale = CVector{2, 3, 4};
  c.Rotation = CVector{0, 180, 0};
  q->placementRotation = CVector{180, 0, 0};
  q->placementTranslation = CVector{10, 0, 0};
  q->placementMatrix.Id();
  q->placementMatrix.Scaling(2, 2, 2);
  q->ClonesDrawing(q);
  const CVector p = CVector{1, 1, 1} * c.WorldMatrix;
  EXPECT_NEAR(p.x, 18, 1e-4);
  EXPECT_NEAR(p.y, -10, 1e-4);
  EXPECT_NEAR(p.z, 2, 1e-4);

  // A physics body's matrix replaces the clone's placement; its position decides the
  // far test.
  q->placementRotation = CVector{0, 0, 0};
  q->placementMatrix.Id();
  q->placementTranslation = CVector{1, 0, 0};
  Clone& b = Put(0, CVector{0, 0, 5}, -666);
  b.Prop = new CPhysicProp{new CPhysicObject, nullptr};
  b.Prop->Body->position = CVector{5, 0, 20};
  StartRecordingDraws();
  q->ClonesDrawing(q);
  EXPECT_EQ(b.WorldMatrix.Translation().x, 6.0f);
  EXPECT_EQ(b.WorldMatrix.Translation().z, 20.0f);
  EXPECT_TRUE(Has(DrawnAt(q->AddedVB[cube]), CVector{6, 0, 20}));
  runs.clear();
  b.Prop->Body->position = CVector{5, 0, 400};
  q->ClonesDrawing(q);
  EXPECT_TRUE(Reached().empty());
  EXPECT_EQ(b.Visible, 0);
  q->resetClone(0);  // releases the body once
  EXPECT_EQ(b.Prop, nullptr);
  q->resetClone(0);
  q->placementTranslation = CVector{0, 0, 0};
}

TEST_F(CloneDrawing, PreShaderVetoRedirectAndOnlyShadow) {
  const int other = AddCube();
  Put(0, CVector{0, 0, 10}, 888).VSParam.Init(1, 2, 3, 4);
  Put(1, CVector{1, 0, 10}, 888).PreShader = Script(vetoer);
  Put(2, CVector{2, 0, 10}, 888);
  Put(3, CVector{3, 0, 10}, 888).PreShader = Script(redirector);
  Put(4, CVector{4, 0, 10}, 888).PreShader = Script(dropper);
  Put(5, CVector{5, 0, 10}, 888).OnlyShadow = 1;
  Put(6, CVector{6, 0, 10}, 888);
  q->addedShadowToggle[cube] = 1;  // clones are drawn whatever the object's toggle
  redirectTo = other;
  StartRecordingDraws();
  q->ClonesDrawing(q);
  q->addedShadowToggle[cube] = 0;
  EXPECT_EQ(Reached(), (std::vector<int>{0, 1, 2, 3, 4, 6}));
  EXPECT_EQ(runs[0].position.x, 0.0f);
  EXPECT_EQ(runs[0].vs.w, 4.0f);
  const std::vector<CVector> own = DrawnAt(q->AddedVB[cube]);
  const std::vector<CVector> redirected = DrawnAt(q->AddedVB[other]);
  EXPECT_TRUE(Has(own, CVector{0, 0, 10}));
  EXPECT_FALSE(Has(own, CVector{1, 0, 10}));  // vetoed
  EXPECT_TRUE(Has(own, CVector{2, 0, 10}));   // the next one is drawn
  EXPECT_TRUE(Has(redirected, CVector{3, 0, 10}));
  EXPECT_FALSE(Has(own, CVector{3, 0, 10}));
  EXPECT_TRUE(Has(own, CVector{4, 0, 10}));  // a negative source is overruled
  EXPECT_FALSE(Has(own, CVector{5, 0, 10}));
  EXPECT_TRUE(Has(own, CVector{6, 0, 10}));
  EXPECT_EQ(q->Clones[0].Drawn, 1);
  EXPECT_EQ(q->Clones[1].Drawn, 0);
  EXPECT_EQ(q->Clones[2].Drawn, 1);
  // Each clone's vectors reach its draws.
  for (const SeenDraw& d : SeenDraws()) {
    float m[16], v[4];
    if (d.geometry != q->AddedVB[cube] || !DrawMatrix(d, "WORLD", m) || m[12] != 0) continue;
    ASSERT_TRUE(DrawVector(d, "VSParams", v));
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 4.0f);
  }
  EXPECT_EQ(q->actualCloneIndex, -1);
}

TEST_F(CloneDrawing, SourceOutOfRangeIsSkippedAfterItsBookkeeping) {
  Clone& c = Put(0, CVector{0, 0, 10}, 888, 77);  // no added object 77
  Put(1, CVector{1, 0, 10}, 888).CloneKind = 9;   // no such kind
  q->ClonesDrawing(q);
  EXPECT_EQ(c.Visible, 1);
  EXPECT_TRUE(Reached().empty());
}

TEST_F(CloneDrawing, TagsFollowTheClone) {
  CObject3D* room = MakeCube("room", 1);
  const float box[6] = {-50, 50, -50, 50, -50, 200};
  memcpy(room->Bounds, box, sizeof box);
  room->Status = 0;
  room->Properties[0] = -666;  // no own light: the clone takes the room's second light
  room->Properties[1] = -1;
  AddWorld(room);
  Clone& c = Put(0, CVector{0, 0, 10}, 888);
  c.TagPending = 1;
  q->ClonesDrawing(q);
  EXPECT_EQ(c.Tag, 0);
  EXPECT_EQ(c.TagPending, 0);
  EXPECT_EQ(c.TagPosition.z, 10.0f);
  // A tag naming no world object is taken as none; a small move keeps the tag.
  c.Tag = 7;
  c.Position.z = 10.01f;
  StartRecordingDraws();
  q->ClonesDrawing(q);
  EXPECT_EQ(c.Tag, 7);
  EXPECT_FALSE(DrawnAt(q->AddedVB[cube]).empty());
  c.Position.z = 11;
  q->ClonesDrawing(q);
  EXPECT_EQ(c.Tag, 0);
  EXPECT_EQ(c.TagPosition.z, 11.0f);
}

TEST_F(CloneDrawing, ScriptShaders) {
  CVertexBuffer* fx = new CVertexBuffer;
  std::string text = kUserEffect;
  ASSERT_EQ(fx->SetVertexProgram(&text[0]), nullptr);
  q->ScriptShaders[3] = fx;
  // Bytes beyond the table are not a shader.
  memset(q->ScriptShaderNames[0], 'A', 16);
  const struct {
    int shader;
    bool function, user;
  } rows[] = {{3, true, true}, {64, false, false}, {-7, false, false}, {-666, true, false}, {5, false, false}};
  for (const auto& r : rows) {
    Clone& c = Put(0, CVector{0, 0, 10}, 888);
    c.ShaderIndex = static_cast<short>(r.shader);
    c.ShaderFunction = Script(shaderFunction);
    c.PSParam.Init(0.5f, 0.25f, 0, 1);
    runs.clear();
    StartRecordingDraws();
    q->ClonesDrawing(q);
    bool ran = false;
    for (const ScriptRun& run : runs) ran |= run.function == &shaderFunction;
    EXPECT_EQ(ran, r.function) << r.shader;
    int user = 0, lit = 0;
    for (const SeenDraw& d : SeenDraws()) {
      if (d.geometry != q->AddedVB[cube]) continue;
      if (EffectName(q, d.effect) == "script shader 3") {
        float v[4];
        ++user;
        EXPECT_TRUE(DrawVector(d, "PSParams", v) && v[1] == 0.25f);
      } else {
        ++lit;
      }
    }
    EXPECT_EQ(user, r.user ? 1 : 0) << r.shader;
    EXPECT_EQ(lit > 0, !r.user) << r.shader;  // any other index draws lit
  }
  memset(q->ScriptShaderNames[0], 0, 16);
}

TEST_F(CloneDrawing, ExteriorDayLightSlot) {
  q->Added[cube]->Status2 = 2;
  q->DayLightVector = CVector{1, -1, 0};
  q->DayLightColor.Init(0.9f, 0.8f, 0.7f);
  q->dayLightOff = 0;
  const struct {
    int count;
  } rows[] = {{5}, {RENDER_LIGHTS}};
  for (const auto& r : rows) {
    api->lightCount = r.count;
    api->lights[RENDER_LIGHTS - 1].pos[0] = 123;
    Clone& c = Put(0, CVector{0, 0, 10}, 888);
    StartRecordingDraws();
    q->ClonesDrawing(q);
    EXPECT_EQ(api->lightCount, r.count);
    EXPECT_EQ(c.ExteriorDrawn, 1) << r.count;
    EXPECT_FALSE(DrawnAt(q->AddedVB[cube]).empty()) << r.count;
    if (r.count < RENDER_LIGHTS) {
      // (0, 0, 10) - 100 (1, -1, 0) / sqrt 2 (numpy).
      const CLight3D& l = api->lights[r.count];
      EXPECT_NEAR(l.pos[0], -70.710678, 1e-3);
      EXPECT_NEAR(l.pos[1], 70.710678, 1e-3);
      EXPECT_NEAR(l.pos[2], 10, 1e-4);
      EXPECT_EQ(l.color[1], 0.8f);
      EXPECT_EQ(l.attenuation, 0.1f);
      EXPECT_EQ(l.range, 50.0f);
    } else {
      EXPECT_EQ(api->lights[RENDER_LIGHTS - 1].pos[0], 123.0f);  // nothing written
    }
  }
  // Day light switched off: drawn, not marked.
  q->dayLightOff = 1;
  api->lightCount = 0;
  Clone& c = Put(0, CVector{0, 0, 10}, 888);
  q->ClonesDrawing(q);
  EXPECT_EQ(c.ExteriorDrawn, 0);
  q->dayLightOff = 0;
}

TEST_F(CloneDrawing, PaletteCopies) {
  CObject3D* body = MakeCube("skinned", 1);
  body->Radius = 1;
  const int w = AddWorld(body);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  CNode* parent = tree->Root;
  for (int id = 1; id < 4; ++id) {
    CNode* n = new CNode(parent, id);
    parent->Add(n);
    parent = n;
  }
  ASSERT_TRUE(tree->GrowMatrices(4));
  q->WorldTrees[w] = tree;
  // (palette length, length recorded, pose mode, matrices copied)
  const struct {
    int length, recorded, mode, copied;
  } rows[] = {{2, 2, 2, 2}, {6, 6, 2, 4}, {6, 0, 2, 0}, {3, 3, 1, 3}};
  for (const auto& r : rows) {
    for (int i = 0; i < 4; ++i) tree->Matrices[i].Id();
    Clone& c = Put(0, CVector{0, 0, 10}, 888, w);
    c.CloneKind = 0;
    c.PivotsMode = static_cast<unsigned char>(r.mode);
    c.Pivots = new CMatrix[r.length];
    for (int i = 0; i < r.length; ++i) {
      c.Pivots[i].Id();
      c.Pivots[i].m[12] = static_cast<float>(i + 1);
    }
    q->clonePivotsLength[0] = r.recorded;
    q->ClonesDrawing(q);
    int copied = 0;
    for (int i = 0; i < 4; ++i) copied += tree->Matrices[i].m[12] == static_cast<float>(i + 1);
    EXPECT_EQ(copied, r.copied) << r.length << " " << r.recorded;
    // Mode 1 draws with the identity world matrix, other modes keep the clone's.
    EXPECT_EQ(api->world.m[14], r.mode == 1 ? 0.0f : 10.0f) << r.mode;
  }
  q->resetClone(0);
  EXPECT_EQ(q->clonePivotsLength[0], 0);
}

TEST_F(CloneDrawing, MorphClonesChooseTheMorphEffect) {
  CObject3D* w = MakeCube("morph", 1);
  w->Radius = 1;
  const int wo = AddWorld(w);
  CVertexBuffer* fx = q->SceneEffects[FX_MORPH_EMPTY_BASIC];
  CVertexBuffer* plain = q->SceneEffects[FX_MORPH_PLAIN_BASIC];
  CVertexBuffer* working[2] = {q->SceneEffects[FX_AMBIENT], q->SceneEffects[FX_FLAT]};
  // (kind, source Status, shadow method, expected effect)
  const struct {
    int kind, status, method;
    CVertexBuffer* expected;
  } rows[] = {{1, 0, 0, fx},         {1, 3, 0, plain},      {1, 0, 1, working[0]},
              {1, 3, 1, working[1]}, {3, 3, 0, fx},         {3, 3, 1, working[0]}};
  for (const auto& r : rows) {
    q->currentMorphEffects(0) = working[0];
    q->currentMorphEffects(1) = working[1];
    q->currentKeyMorphEffect() = nullptr;
    q->shadowsMethod = r.method;
    w->Status = r.status;
    Clone& c = Put(0, CVector{0, 0, 10}, 888, r.kind == 1 ? wo : cube);
    c.CloneKind = static_cast<unsigned char>(r.kind);
    api->lightCount = 3;
    q->ClonesDrawing(q);
    EXPECT_EQ(q->currentKeyMorphEffect(), r.expected) << r.kind << " " << r.status << " " << r.method;
    EXPECT_EQ(api->lightCount, 3);
  }
  q->shadowsMethod = 0;
  q->currentMorphEffects(0) = fx;
  q->currentMorphEffects(1) = plain;
}

TEST_F(CloneDrawing, SkinnedCloneCentreIsTheTreeRoot) {
  CObject3D* body = MakeCube("skinned", 1);
  body->Radius = 1;
  const int w = AddWorld(body);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  tree->KeyCenter[2] = CVector{0, 5, 0};
  q->WorldTrees[w] = tree;
  Clone& c = Put(0, CVector{1, 0, 10}, 888, w);
  c.CloneKind = 0;
  c.Key1 = 2;
  c.TagPending = 1;
  q->ClonesDrawing(q);
  EXPECT_EQ(c.TagPosition.x, 1.0f);  // the tag is looked up at the root's place
  EXPECT_EQ(c.TagPosition.y, 5.0f);
  EXPECT_EQ(c.TagPosition.z, 10.0f);
  c.Key1 = NODE_KEYS;  // outside the keys: the matrix translation
  c.TagPending = 1;
  q->ClonesDrawing(q);
  EXPECT_EQ(c.TagPosition.y, 0.0f);
}

TEST_F(CloneDrawing, SingleLightRange) {
  // Light 0 at (0, 0, 20); a clone is drawn when nearer than radius 1 + min(range,
  // threshold / attenuation).
  const struct {
    float attenuation, range, distance;
    bool drawn;
  } rows[] = {{1, 10, 5, true}, {1, 10, 6.5f, false}, {0.5f, 3, 3.5f, true}, {0.5f, 3, 4.5f, false}};
  q->LightDrawThreshold = 4.9f;
  for (const auto& r : rows) {
    api->SetLightPoint(0, CVector{0, 0, 20}, 1, 1, 1, r.attenuation, r.range);
    Clone& c = Put(0, CVector{0, 0, 20 - r.distance}, 888);
    c.Visible = 1;
    c.WorldMatrix.Id();
    c.WorldMatrix.Translation(c.Position);
    runs.clear();
    q->lightPass = 2;
    q->ClonesDrawingSingleLight(0, r.range, q);
    EXPECT_EQ(!Reached().empty(), r.drawn) << r.distance;
    EXPECT_EQ(q->lightPass, -1);
  }
  // Outside the light table nothing is drawn.
  runs.clear();
  q->ClonesDrawingSingleLight(RENDER_LIGHTS, 10, q);
  q->ClonesDrawingSingleLight(-3, 10, q);
  EXPECT_TRUE(Reached().empty());
  // Hidden and only-shadow clones are not considered.
  q->Clones[0].OnlyShadow = 1;
  q->ClonesDrawingSingleLight(0, 10, q);
  q->Clones[0].OnlyShadow = 0;
  q->Clones[0].Visible = 0;
  q->ClonesDrawingSingleLight(0, 10, q);
  EXPECT_TRUE(Reached().empty());
}

TEST_F(CloneDrawing, SelfShadowsDrawInTheirLightsPass) {
  int* slots = q->Added[cube]->Properties;  // the added object's own three lights
  slots[0] = 2, slots[1] = 5, slots[2] = 7;
  const struct {
    int light, pass;  // -1: not drawn
  } rows[] = {{7, 3}, {5, 2}, {2, 1}, {9, -1}, {-1, -1}};
  for (const auto& r : rows) {
    Clone& c = Put(0, CVector{0, 0, 10}, 888);
    c.Visible = 1;
    c.WorldMatrix.Id();
    runs.clear();
    q->lightPass = -1;
    q->ClonesDrawingSelfShadows(r.light, false, q);
    ASSERT_EQ(runs.size(), r.pass < 0 ? 0u : 1u) << r.light;
    if (r.pass >= 0) {
      EXPECT_EQ(runs[0].lightPass, r.pass) << r.light;
    }
    EXPECT_EQ(q->lightPass, -1);
  }
}

TEST_F(CloneDrawing, StencilVolumesOfShadowCasters) {
  Clone& a = Put(0, CVector{0, 0, 10}, 888);
  Clone& b = Put(1, CVector{1, 0, 10}, 888);
  a.Visible = b.Visible = 1;
  a.WorldMatrix.Id();
  b.WorldMatrix.Id();
  b.CastShadow = 0;
  api->stencilOn = 1;
  q->ClonesStencilBufferShadowing(-1, q);
  EXPECT_EQ(Reached(), std::vector<int>{0});
  runs.clear();
  api->stencilOn = 0;  // no stencil buffer: nothing
  q->ClonesStencilBufferShadowing(-1, q);
  q->ClonesStencilBufferShadowingSingleLight(0, 10, q);
  EXPECT_TRUE(Reached().empty());
}

}  // namespace
