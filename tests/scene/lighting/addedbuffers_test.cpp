// Added-object buffers: the build flags, effects and texture stages of the main
// buffer, the attached low-detail buffer and the shadow volume, read back from the
// recording back end; second textures, untextured names, smoothing, shadow tags,
// impostors and drawing codes.
#include <math.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "../scene_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"

namespace {

constexpr unsigned SHARED = 0x800000u;  // kept by the back end to itself, not in the format
constexpr unsigned EFFECT = VB_EFFECT;  // set on a buffer that carries an effect

// A cube with two key frames: the cube and the cube moved up by 1.
CObject3D* KeyedCube(const char* name, int texture) {
  CObject3D* o = MakeCube(name, 1, texture);
  o->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o->Keys[k] = new CShortVertex[o->nVertices];
    for (int v = 0; v < o->nVertices; ++v) {
      o->Keys[k][v].Stok = o->Vertices[v].Stok;
      o->Keys[k][v].Stok.y += (float)k;
      o->Keys[k][v].Norm = o->Vertices[v].Norm;
    }
  }
  return o;
}

// The names of roles 1 to 15 of a buffer, "" for none.
std::vector<std::string> Stages(const CVertexBuffer* vb) {
  std::vector<std::string> out(16);
  for (int r = 1; r < 16; ++r) out[r] = vb->role_names[r] ? vb->role_names[r] : "";
  return out;
}
std::vector<std::string> Expected(std::initializer_list<std::pair<int, const char*>> stages) {
  std::vector<std::string> out(16);
  for (const auto& s : stages) out[s.first] = s.second;
  return out;
}

const int kSlots[] = {FX_REF, FX_REF_MORPH, FX_BUMP, FX_BUMP_ENVMAP_BASIC, FX_BUMP_ENVMAP_MORPH_BASIC, FX_SHADOW_MORPH};

class AddedBuffers : public RenderedSceneTest {
 protected:
  int merged = 0;
  CVertexBuffer* saved[SCENE_EFFECTS] = {};

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    merged = TAG_VERTEXBUFFER_SHADOWS_MERGED;
    TAG_VERTEXBUFFER_SHADOWS_MERGED = 1;
    q->shadowsMethod = 0;
    q->SetEnviroPrecalc(0x12345);
    // One effect of its own in each slot read here (distinct texts: no sharing).
    for (int k : kSlots) {
      saved[k] = q->SceneEffects[k];
      CVertexBuffer* fx = new CVertexBuffer;
      fx->Init(3, 3);
      char text[512];
      snprintf(text, sizeof text,
               "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR K%d;\n"
               "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n"
               "[DIFFUSE]\noDiffuse = K%d;\n[SHADER]\nOut = Diffuse;\n[RENDER_STATE]\n[END]\n",
               k, k);
      const char* message = fx->SetVertexProgram(text);
      ASSERT_EQ(message, nullptr) << message;
      q->SceneEffects[k] = fx;
    }
  }
  void TearDown() override {
    for (int i = 0; i < q->nbAdded; ++i) q->SRCleanWOAdded(i);
    for (int k : kSlots) {
      DELETEVERTEXBUFFER(q->SceneEffects[k]);
      q->SceneEffects[k] = saved[k];
    }
    TAG_VERTEXBUFFER_SHADOWS_MERGED = merged;
    q->shadowsMethod = 0;
    q->SetEnviroPrecalc(-1);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    RenderedSceneTest::TearDown();
  }
  const CVertexProgram* Program(int slot) const { return q->SceneEffects[slot]->effect; }
};

TEST_F(AddedBuffers, FlagsEffectsAndStagesOfEachBuffer) {
  const auto glassStages = Expected({{1, "Tex"}, {6, "Phong"}});
  const auto envStages = Expected({{1, "Tex"}, {5, "Bump"}, {2, "Env"}});
  const auto bumpStages = Expected({{1, "Tex"}, {5, "Bump"}});
  const auto bumpSecond = Expected({{1, "Tex"}, {2, "Bump"}});
  const struct Case {
    const char* name;
    int kind, env, keys, mode;
    unsigned main;
    int fx;
    std::vector<std::string> stages;
    bool low;  // the second mesh's buffer is attached
    std::vector<std::string> lowStages;
    unsigned edges;
    bool edgesFx;
    short code;
    short nT2, lowNT2;  // second textures of the object's and the second mesh's faces
  } cases[] = {
      {"glass", 4, 0, 0, 666, 0xA0008D, FX_REF, glassStages, false, {}, 0x20100D, false, -1, 0x2345, 0x2345},
      {"glass, keys", 4, 0, 1, 0, 0x1A8008D, FX_REF_MORPH, glassStages, false, {}, 0x128000D, true, -1, 0x2345,
       0x2345},
      {"env", 0, 1, 0, 0, 0xA1008D, FX_BUMP_ENVMAP_BASIC, envStages, true, envStages, 0x20100D, false, -1, 77, 77},
      {"env, bones", 0, 1, 0, 666, 0xA1808D, FX_BUMP_ENVMAP_BASIC, envStages, true, envStages, 0x20100D, false, -1,
       77, 77},
      {"env, keys", 0, 1, 1, 666, 0x1A9008D, FX_BUMP_ENVMAP_MORPH_BASIC, envStages, false, {}, 0x128000D, true, -1,
       77, 77},
      {"plain", 0, 0, 0, 0, 0xA1008D, FX_BUMP, bumpStages, true, bumpStages, 0x20100D, false, 0, 2 + 448, 1023},
      {"kind bit 4, bones", 5, 0, 0, 666, 0xA1808D, FX_BUMP, bumpSecond, true, bumpStages, 0x20100D, false, 0,
       2 + 448, 1023},
      {"plain, keys", 0, 0, 1, 666, 0x1A9008D, FX_BUMP, bumpStages, false, {}, 0x128000D, true, 0, 2 + 448, 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = c.keys ? KeyedCube("object", 2) : MakeCube("object", 1, 2);
    o->Status = c.kind;
    o->Env = (unsigned char)c.env;
    o->child = MakeCube("low", 0.5f, 3);
    for (CObject3D* m : {o, o->child})
      for (int f = 0; f < m->nFaces; ++f) m->Faces[f].nT2 = 77;
    const int i = AddAdded(o);
    q->CreateVertexBufferAdded(i, c.mode);

    const CVertexBuffer* vb = q->AddedVB[i];
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ((unsigned)vb->format, (c.main & ~SHARED) | EFFECT);
    EXPECT_EQ(vb->effect, Program(c.fx));
    EXPECT_EQ(Stages(vb), c.stages);
    EXPECT_EQ(q->AddedDrawingCode[i], c.code);
    EXPECT_EQ(o->Faces[0].nT2, c.nT2);
    EXPECT_EQ(o->child->Faces[0].nT2, c.lowNT2);
    if (c.low) {
      ASSERT_NE(vb->lod_buffer, nullptr);
      EXPECT_EQ((unsigned)vb->lod_buffer->format, (0xA1008Du & ~SHARED) | EFFECT);
      EXPECT_EQ(vb->lod_buffer->effect, Program(c.fx));
      EXPECT_EQ(Stages(vb->lod_buffer), c.lowStages);
      EXPECT_EQ(vb->lod_buffer->vertex_count, o->child->nVertices);
    } else {
      EXPECT_EQ(vb->lod_buffer, nullptr);
    }
    const CVertexBuffer* edges = q->AddedEdgesVB[i];
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ((unsigned)edges->format, c.edges | (c.edgesFx ? EFFECT : 0u));
    EXPECT_EQ(edges->effect, c.edgesFx ? Program(FX_SHADOW_MORPH) : nullptr);
    EXPECT_EQ(o->ExtP2, o);
    q->SRCleanWOAdded(i);
    DeleteObject(o);
    q->Added[i] = nullptr;
    q->nbAdded = 0;
  }
}

TEST_F(AddedBuffers, EdgeCases) {
  // Zero normals, so that a recomputation shows.
  auto zero = [](CObject3D* o) {
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Norm = CVector{0, 0, 0};
  };
  auto unit = [](const CObject3D* o) {
    for (int v = 0; v < o->nVertices; ++v) {
      const CVector& n = o->Vertices[v].Norm;
      if (fabsf(sqrtf(n.x * n.x + n.y * n.y + n.z * n.z) - 1.0f) > 1e-4f) return false;
    }
    return true;
  };
  auto untextured = [](const CObject3D* o) {
    for (int f = 0; f < o->nFaces; ++f)
      if (o->Faces[f].nT != 1023 || o->Faces[f].nT2 != 1023) return false;
    return true;
  };
  auto named = [this](const char* name) {
    CObject3D* o = MakeCube(name, 1, 2);
    return AddAdded(o);
  };
  const struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"named TAG: untextured", [&] {
         const int i = named("TAG");
         q->CreateVertexBufferAdded(i);
         EXPECT_TRUE(untextured(q->Added[i]));
       }},
      {"NAV inside the name: untextured", [&] {
         const int a = named("NAV"), b = named("a NAV mesh"), c = named("xNAVx");
         for (int i : {a, b, c}) {
           q->CreateVertexBufferAdded(i);
           EXPECT_TRUE(untextured(q->Added[i])) << q->Added[i]->Name;
         }
       }},
      {"a name starting with TAG keeps its textures", [&] {
         const int i = named("TAGGED");
         q->CreateVertexBufferAdded(i);
         EXPECT_EQ(q->Added[i]->Faces[0].nT, 2);
         EXPECT_EQ(q->Added[i]->Faces[0].nT2, 2 + 448);
       }},
      {"glass with keys and a second mesh", [&] {
         CObject3D* o = KeyedCube("glass", 2);
         o->Status = 4;
         o->child = MakeCube("low", 0.5f);
         const int i = AddAdded(o);
         q->CreateVertexBufferAdded(i);
         ASSERT_NE(q->AddedVB[i], nullptr);
         EXPECT_EQ(q->AddedVB[i]->effect, Program(FX_REF_MORPH));
         EXPECT_EQ(q->AddedVB[i]->lod_buffer, nullptr);
       }},
      {"smoothing groups on, then off once", [&] {
         CObject3D* o = MakeCube("smooth", 1, 2);
         o->child = MakeCube("low", 0.5f, 3);
         const int i = AddAdded(o);
         const struct Step {
           int word;
           unsigned char smoothedAfter;
           bool recomputed;
         } steps[] = {{16, 1, true}, {16, 1, false}, {0, 0, true}, {0, 0, false}};
         for (const Step& s : steps) {
           SCOPED_TRACE(testing::Message() << "word " << s.word << " recomputed " << s.recomputed);
           o->Status2 = s.word;
           zero(o);
           zero(o->child);
           q->CreateVertexBufferAdded(i);
           for (const CObject3D* m : {(const CObject3D*)o, (const CObject3D*)o->child}) {
             EXPECT_EQ(m->SmoothNormals, s.smoothedAfter);
             EXPECT_EQ(unit(m), s.recomputed);
             EXPECT_EQ(m->Faces[0].tag, 0);
           }
           q->SRCleanWOAdded(i);
         }
       }},
      {"shadow tag under the stencil method: no shadow volume", [&] {
         const int i = named("tagged");
         q->CreateVertexBufferAdded(i);
         ASSERT_NE(q->AddedEdgesVB[i], nullptr);
         q->Added[i]->Status2 = 8;
         q->CreateVertexBufferAdded(i);  // the old volume is released (the leak check sees it)
         EXPECT_EQ(q->AddedEdgesVB[i], nullptr);
         EXPECT_EQ(q->Added[i]->ExtP2, nullptr);
       }},
      {"an impostor shares its source's shadow volume", [&] {
         const int s = named("source");
         CObject3D* copy = MakeCube("copy", 1, 2);
         copy->Impostor = s;
         const int i = AddAdded(copy);
         q->CreateVertexBufferAdded(s);
         q->CreateVertexBufferAdded(i);
         ASSERT_NE(q->AddedEdgesVB[s], nullptr);
         EXPECT_EQ(q->AddedEdgesVB[i], q->AddedEdgesVB[s]);
         EXPECT_EQ(copy->ExtP2, nullptr);
         EXPECT_EQ(q->Added[s]->ExtP2, q->Added[s]);
         q->SRCleanWOAdded(i);  // an impostor releases nothing
         EXPECT_NE(q->AddedEdgesVB[s], nullptr);
         copy->Impostor = -1;  // its own main buffer goes with the clean-up below
       }},
      {"renderer not initialised: the shadow volume stays as it was", [&] {
         const int i = named("early");
         q->CreateVertexBufferAdded(i);
         CVertexBuffer* before = q->AddedEdgesVB[i];
         ASSERT_NE(before, nullptr);
         api->videoReady = 0;
         q->CreateVertexBufferAdded(i);
         api->videoReady = 1;
         EXPECT_EQ(q->AddedEdgesVB[i], before);
       }},
      {"another shadow method: no shadow volume", [&] {
         const int i = named("mapped");
         q->CreateVertexBufferAdded(i);
         q->shadowsMethod = 1;
         q->CreateVertexBufferAdded(i);
         q->shadowsMethod = 0;
         EXPECT_EQ(q->AddedEdgesVB[i], nullptr);
         EXPECT_EQ(q->Added[i]->ExtP2, nullptr);
       }},
      {"drawing codes: one reflecting face, environment mapping", [&] {
         const int plain = named("plain"), mirror = named("mirror"), env = named("env"), envMirror = named("env2");
         q->Added[mirror]->Faces[3].ref = 1;
         q->Added[envMirror]->Faces[3].ref = 1;
         q->Added[env]->Env = q->Added[envMirror]->Env = 1;
         const short expected[] = {0, 1, -1, -1};
         int k = 0;
         for (int i : {plain, mirror, env, envMirror}) {
           q->AddedDrawingCode[i] = 7;
           q->CreateVertexBufferAdded(i);
           EXPECT_EQ(q->AddedDrawingCode[i], expected[k++]) << q->Added[i]->Name;
         }
       }},
      {"the object's own light is switched off", [&] {
         const int i = named("lamp");
         q->Added[i]->Lights[0].Att = 0.5f;
         q->Added[i]->Lights[0].Type = 666;
         q->CreateVertexBufferAdded(i);
         EXPECT_EQ(q->Added[i]->Lights[0].Att, -1.0f);
         EXPECT_EQ(q->Added[i]->Lights[0].Type, 0);
       }},
  };
  const int live = VertexBufferContainer.Count();  // the effects and the interface's own
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    for (int i = 0; i < q->nbAdded; ++i) q->SRCleanWOAdded(i);
    for (int i = 0; i < q->nbAdded; ++i) {
      DeleteObject(q->Added[i]);
      q->Added[i] = nullptr;
    }
    q->nbAdded = 0;
    EXPECT_EQ(VertexBufferContainer.Count(), live);
  }
}

// An impostor's copies of its source's buffers stay in its entries when the count
// is lowered past it. Whatever releases the source's buffers (or the copy's
// entry) clears those copies and frees no buffer an object still draws.
TEST_F(AddedBuffers, CopiesAboveTheCountForgetReleasedBuffers) {
  const struct Case {
    const char* name;
    std::function<void(int source, int copy)> release;
    bool sourceKeeps;  // the source still draws its buffers afterwards
  } cases[] = {
      {"the source rebuilt", [this](int s, int) { q->CreateVertexBufferAdded(s); }, true},
      {"the source's buffers released", [this](int s, int) { q->SRCleanWOAdded(s); }, false},
      {"the source's buffers killed", [this](int s, int) { q->KillAddedVB(s); }, false},
      {"the scene's buffers released below the count", [this](int, int) { q->CleanAllExceptObjects(); }, false},
      {"the copy's entry killed", [this](int, int c) { q->KillAddedVB(c); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int live = VertexBufferContainer.Count();
    const int s = AddAdded(MakeCube("source", 1, 2));
    CObject3D* copy = MakeCube("copy", 1, 2);
    copy->Impostor = s;
    const int k = AddAdded(copy);
    q->CreateVertexBufferAdded(s);
    q->BoxesAdded(k);
    CVertexBuffer* main = q->AddedVB[s];
    ASSERT_NE(main, nullptr);
    ASSERT_NE(q->AddedEdgesVB[s], nullptr);
    ASSERT_EQ(q->AddedVB[k], main);
    ASSERT_EQ(q->AddedEdgesVB[k], q->AddedEdgesVB[s]);
    // The copy leaves the table; its entries stay as they were.
    DeleteObject(q->Added[k]);
    q->Added[k] = nullptr;
    q->nbAdded = k;
    const int built = VertexBufferContainer.Count();
    c.release(s, k);
    EXPECT_EQ(q->AddedVB[k], nullptr);
    EXPECT_EQ(q->AddedEdgesVB[k], nullptr);
    if (c.sourceKeeps) {
      ASSERT_NE(q->AddedVB[s], nullptr);
      ASSERT_NE(q->AddedEdgesVB[s], nullptr);
      EXPECT_EQ(VertexBufferContainer.Count(), built);  // nothing freed that the source draws
    } else {
      EXPECT_EQ(q->AddedVB[s], nullptr);
      EXPECT_EQ(q->AddedEdgesVB[s], nullptr);
    }
    q->SRCleanWOAdded(s);
    DeleteObject(q->Added[s]);
    q->Added[s] = nullptr;
    q->nbAdded = 0;
    EXPECT_EQ(VertexBufferContainer.Count(), live);
  }
}

}  // namespace
