// Extreme integers through the interface's entry points: every integer argument
// takes INT_MIN, -1, 0 and INT_MAX in turn, the others a plain value. The
// sanitizer build stops on any overflow; the cases scripts reach most are refused
// or clamped as checked below.
#include <limits.h>
#include <string.h>

#include <vector>

#include "interface_fixture.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"

namespace {

const int kExtremes[] = {INT_MIN, -1, 0, INT_MAX};

// The objects the light entries cast and receive: a unit cube above a floor.
struct Scene {
  CObject3D* occluder = nullptr;
  CObject3D* receiver = nullptr;
  CCollisionMesh* mesh = nullptr;
};
Scene scene;

// Caller-owned pixels for the entries that read w x h texels; sizes that claim more
// than this are the caller's fault, not the entry's, and are not swept with INT_MAX.
unsigned char pixels[64 * 64 * 4];
char* Pixels() { return reinterpret_cast<char*>(pixels); }

CObject3D* Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  CObject3D* o = new CObject3D;
  o->Init(8, 12);
  for (int i = 0; i < 8; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = v.Calc = CVector{i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0};
    v.Map = v.Map2 = CVector2{{v.Stok.x}, {v.Stok.z}};
    v.Norm = v.NormCalc = CVector{0, 1, 0};
  }
  const int f[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                        {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (int i = 0; i < 12; ++i) {
    CFace& face = o->Faces[i];
    face.Init(f[i][0], f[i][1], f[i][2]);
    face.Norm = face.NormCalc = CVector{0, 1, 0};
    face.nT = face.nT2 = 0;
    face.nL = face.nLV = 0;
    face.tag = face.tag2 = 0;
  }
  o->SetFaces();
  return o;
}

// A grouped buffer drawn as each vertex type, its one group on texture slot 3,
// with an effect that binds the group's textures by name and by role.
void GroupedDraws(C3DAPI* api) {
  static const char kText[] =
      "[DEFINES]\nMATRIX WORLD;\nTEXTURE Tex;\nTEXTURE Tex1;\nTEXTURE Tex2;\nTEXTURE Env;\nTEXTURE tex;\n"
      "TEXTURE bump;\nTEXTURE displace;\nTEXTURE horizon;\n[TECHNIQUE]\n[PASS0]\n[END]\n";
  CVertexBuffer vb;
  vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  vb.Init(3, 3);
  vb.SetIndices(0, 0, 1, 2);
  vb.UnlockIndices();
  char text[sizeof kText];
  memcpy(text, kText, sizeof kText);
  FreeShaderMessage(vb.SetVertexProgram(text));
  vb.setTextureAssociation("Tex", CVertexBuffer::TEXTURE_NT);
  vb.setTextureAssociation("Tex1", CVertexBuffer::TEXTURE_NTPLUSONE);
  vb.setTextureAssociation("bump", CVertexBuffer::TEXTURE_BUMP);
  vb.setTextureAssociation("Tex2", CVertexBuffer::TEXTURE_BUMPPLUSONE);
  CIndicesSE g;
  g.IndexStart = 0;
  g.IndexEnd = 3;
  g.VertexMax = 3;
  g.nT = 3;
  vb.groups.Add(g);
  vb.groups_used = 1;
  for (int type : {0, 2, 4, 5, 6, 7, 9}) {
    for (int environment : {0, 0x800}) {
      vb.vertex_layout = type;
      vb.format = (vb.format & ~0x800) | environment;
      api->SetVertexBuffer(&vb);
      api->DrawVertexBuffer();
    }
  }
  api->SetVertexBuffer(nullptr);
  vb.Release();
}

// One entry: its integer arguments in order, their plain values, which of them
// size caller data, and the call.
struct Entry {
  const char* name;
  int count;
  int plain[7];
  unsigned sized;  // bit i: argument i sizes the caller's data
  void (*call)(C3DAPI* api, const int* a);
};

const CVector kOrigin = {0, 0, 0};

const Entry kEntries[] = {
    {"SetParams", 2, {1, 1}, 0, [](C3DAPI* api, const int* a) { api->SetParams(a[0], a[1]); }},
    {"SetParams 8", 1, {50038}, 0, [](C3DAPI* api, const int* a) { api->SetParams(8, a[0]); }},
    {"SetParams 9", 1, {13}, 0, [](C3DAPI* api, const int* a) { api->SetParams(9, a[0]); }},
    {"SetParams 21", 1, {128}, 0, [](C3DAPI* api, const int* a) { api->SetParams(21, a[0]); }},
    {"SetParams 35", 1, {4}, 0, [](C3DAPI* api, const int* a) { api->SetParams(35, a[0]); }},
    {"CheckDevice", 1, {1}, 0, [](C3DAPI* api, const int* a) { api->CheckDevice(a[0]); }},
    {"SetFlag", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->SetFlag(a[0]); }},
    {"SetViewport", 4, {0, 0, 800, 600}, 0,
     [](C3DAPI* api, const int* a) { api->SetViewport(a[0], a[1], a[2], a[3]); }},
    {"SetScissor", 4, {0, 0, 800, 600}, 0,
     [](C3DAPI* api, const int* a) { api->SetScissor(a[0], a[1], a[2], a[3]); }},
    {"ClearZBuffer", 4, {0, 0, 800, 600}, 0,
     [](C3DAPI* api, const int* a) { api->ClearZBuffer(a[0], a[1], a[2], a[3]); }},
    {"setupRenderTexture", 3, {1, 64, 64}, 0,
     [](C3DAPI* api, const int* a) { api->setupRenderTexture(a[0], a[1], a[2]); }},
    {"cleanRenderTexture", 1, {1}, 0, [](C3DAPI* api, const int* a) { api->cleanRenderTexture(a[0]); }},
    {"SetFixedContextParameters", 1, {0}, 0,
     [](C3DAPI* api, const int* a) { api->SetFixedContextParameters(a[0], nullptr); }},
    {"SetTextureTranslate", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->SetTextureTranslate(a[0]); }},
    {"texture offsets of grouped draws", 2, {1, 1}, 0,
     [](C3DAPI* api, const int* a) {
       api->SetTextureTranslate(a[0]);
       api->SetParams(20, a[1]);
       GroupedDraws(api);
       api->SetTextureTranslate(0);
       api->SetParams(20, 1);
     }},
    {"QuadGradient", 1, {1}, 0,
     [](C3DAPI* api, const int* a) { api->QuadGradient(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, a[0]); }},
    {"SetProjection", 2, {800, 600}, 0, [](C3DAPI* api, const int* a) { api->SetProjection(a[0], a[1]); }},
    {"SetProjection2", 2, {800, 600}, 0, [](C3DAPI* api, const int* a) { api->SetProjection2(a[0], a[1]); }},
    {"PickVecteur", 2, {800, 600}, 0, [](C3DAPI* api, const int* a) { api->PickVecteur(10, 10, a[0], a[1]); }},
    {"SetLightPoint", 1, {0}, 0,
     [](C3DAPI* api, const int* a) { api->SetLightPoint(a[0], CVector{0, 5, 0}, 1, 1, 1, 1, 100); }},
    {"SetLightDirectionnal", 1, {1}, 0,
     [](C3DAPI* api, const int* a) { api->SetLightDirectionnal(a[0], CVector{0, -1, 0}, 1, 1, 1); }},
    {"EnableLight", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->EnableLight(a[0]); }},
    {"DisableLight", 1, {1}, 0, [](C3DAPI* api, const int* a) { api->DisableLight(a[0]); }},
    {"EnableLightSpecular", 1, {1}, 0, [](C3DAPI* api, const int* a) { api->EnableLightSpecular(a[0]); }},
    {"EnableShadowLight", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->EnableShadowLight(a[0]); }},
    {"DisableShadowLight", 1, {1}, 0, [](C3DAPI* api, const int* a) { api->DisableShadowLight(a[0]); }},
    {"Light", 1, {0}, 0,
     [](C3DAPI* api, const int* a) {
       float r, g, b;
       api->Light(a[0], kOrigin, CVector{0, 1, 0}, r, g, b);
     }},
    {"CreateTexture", 6, {3, 16, 16, 16, 16, 0}, 0x18,
     [](C3DAPI* api, const int* a) { api->CreateTexture(a[0], a[1], a[2], Pixels(), a[3], a[4], a[5]); }},
    {"CreateTexture square", 4, {4, 16, 16, 0}, 0x4,
     [](C3DAPI* api, const int* a) { api->CreateTexture(a[0], a[1], Pixels(), a[2], a[3]); }},
    {"CreateTexture without pixels", 6, {5, 16, 16, 16, 16, 0}, 0,
     [](C3DAPI* api, const int* a) { api->CreateTexture(a[0], a[1], a[2], nullptr, a[3], a[4], a[5]); }},
    {"AddTexture", 5, {16, 16, 16, 16, 0}, 0xC,
     [](C3DAPI* api, const int* a) { api->FreeTexture(api->AddTexture(a[0], a[1], Pixels(), a[2], a[3], a[4])); }},
    {"AddTexture square", 3, {16, 16, 0}, 0x2,
     [](C3DAPI* api, const int* a) { api->FreeTexture(api->AddTexture(a[0], Pixels(), a[1], a[2])); }},
    {"CreateBumpMap", 3, {6, 16, 16}, 0x6,
     [](C3DAPI* api, const int* a) { api->CreateBumpMap(a[0], Pixels(), a[1], a[2], 1); }},
    {"CreateBumpMap square", 2, {6, 16}, 0x2,
     [](C3DAPI* api, const int* a) { api->CreateBumpMap(a[0], Pixels(), a[1], 1); }},
    {"AddBumpMap", 2, {16, 16}, 0x3,
     [](C3DAPI* api, const int* a) { api->FreeTexture(api->AddBumpMap(Pixels(), a[0], a[1], 1)); }},
    {"AddBumpMap square", 1, {16}, 0x1,
     [](C3DAPI* api, const int* a) { api->FreeTexture(api->AddBumpMap(Pixels(), a[0], 1)); }},
    {"DuplicateTexture", 2, {7, 3}, 0, [](C3DAPI* api, const int* a) { api->DuplicateTexture(a[0], a[1]); }},
    {"CloneTexture", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->FreeTexture(api->CloneTexture(a[0])); }},
    {"IsActiveTexture", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->IsActiveTexture(a[0]); }},
    {"GetWidthTexture", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->GetWidthTexture(a[0]); }},
    {"GetHeightTexture", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->GetHeightTexture(a[0]); }},
    {"ModifyTextureFromMem_RGB", 5, {3, 2, 2, 8, 8}, 0x18,
     [](C3DAPI* api, const int* a) { api->ModifyTextureFromMem_RGB(a[0], a[1], a[2], a[3], a[4], Pixels()); }},
    {"ModifyTextureFromMem4_RGB", 5, {3, 2, 2, 8, 8}, 0x18,
     [](C3DAPI* api, const int* a) { api->ModifyTextureFromMem4_RGB(a[0], a[1], a[2], a[3], a[4], Pixels()); }},
    {"Material", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->Material(a[0]); }},
    {"SetTexture", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->SetTexture(a[0]); }},
    {"SetTexture2", 1, {3}, 0, [](C3DAPI* api, const int* a) { api->SetTexture2(a[0]); }},
    {"SetTexture3 to 8", 1, {3}, 0,
     [](C3DAPI* api, const int* a) {
       api->SetTexture3(a[0]);
       api->SetTexture4(a[0]);
       api->SetTexture5(a[0]);
       api->SetTexture6(a[0]);
       api->SetTexture7(a[0]);
       api->SetTexture8(a[0]);
     }},
    {"SetTexture stage", 2, {1, 3}, 0, [](C3DAPI* api, const int* a) { api->SetTexture(a[0], a[1]); }},
    {"FreeTexture", 1, {9}, 0, [](C3DAPI* api, const int* a) { api->FreeTexture(a[0]); }},
    {"CreateNewLightmap", 1, {2}, 0, [](C3DAPI* api, const int* a) { api->CreateNewLightmap(a[0]); }},
    {"PatchLightmap", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->PatchLightmap(a[0], Pixels()); }},
    {"PatchLightmapRGB", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->PatchLightmapRGB(a[0], Pixels()); }},
    {"CreateTextureLightmap", 1, {2}, 0, [](C3DAPI* api, const int* a) { api->CreateTextureLightmap(a[0]); }},
    {"CreateTextureLightmapCache", 1, {3}, 0,
     [](C3DAPI* api, const int* a) { api->CreateTextureLightmapCache(a[0], 1, 1, 1); }},
    {"SetLightmap", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->SetLightmap(a[0]); }},
    {"SetLightmap2", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->SetLightmap2(a[0]); }},
    {"setLMG", 4, {1, 1, 2, 0}, 0,
     [](C3DAPI* api, const int* a) { api->setLMG(api->lightmapGrid[0], a[0], a[1], a[2], a[3]); }},
    {"clearLMG", 4, {1, 1, 2, 0}, 0,
     [](C3DAPI* api, const int* a) { api->clearLMG(api->lightmapGrid[0], a[0], a[1], a[2], a[3]); }},
    {"seekLMG", 2, {1, 1}, 0, [](C3DAPI* api, const int* a) { api->seekLMG(api->lightmapGrid[0], a[0], a[1]); }},
    {"SetTileSecondary", 1, {256}, 0, [](C3DAPI* api, const int* a) { api->SetTileSecondary(a[0]); }},
    {"SetTileSecondary k", 2, {2, 128}, 0, [](C3DAPI* api, const int* a) { api->SetTileSecondary(a[0], a[1]); }},
    {"SetTileSecondary k w h", 3, {2, 128, 64}, 0,
     [](C3DAPI* api, const int* a) { api->SetTileSecondary(a[0], a[1], a[2]); }},
    {"SetSecondaryAsTemporary", 1, {0}, 0, [](C3DAPI* api, const int* a) { api->SetSecondaryAsTemporary(a[0]); }},
    {"GetDataSecondary", 1, {50039}, 0,
     [](C3DAPI* api, const int* a) {
       unsigned char* data = nullptr;
       int w = -1, h = -1;
       api->GetDataSecondary(a[0], &data, &w, &h);
       free(data);
     }},
    {"Glow", 1, {4}, 0, [](C3DAPI* api, const int* a) { api->Glow(0, 0, 64, 64, 1, a[0], 1, 1); }},
    {"GlowPow2", 1, {4}, 0, [](C3DAPI* api, const int* a) { api->GlowPow2(0, 0, 64, 64, 1, a[0], 1, 1); }},
    {"DoBump", 4, {3, -2, 3, -3}, 0,
     [](C3DAPI* api, const int* a) { api->DoBump(0, 0, 64, 64, a[0], a[1], a[2], a[3], 1, 1, 1, 1); }},
    {"DoSpecular", 2, {-2, 3}, 0,
     [](C3DAPI* api, const int* a) { api->DoSpecular(0, 0, 64, 64, a[0], a[1], 1, 1, 1, 1); }},
    {"Quad0", 2, {10, 10}, 0,
     [](C3DAPI* api, const int* a) { api->Quad0(a[0], a[1], 8, 8, 0, 0, 1, 1, 1, 1, 1); }},
    {"DrawShadowVolume", 1, {0}, 0,
     [](C3DAPI* api, const int* a) { api->DrawShadowVolume(a[0], scene.occluder); }},
    {"DrawShadowVolumeExotic", 1, {0}, 0,
     [](C3DAPI* api, const int* a) {
       CMatrix id;
       id.Id();
       api->DrawShadowVolumeExotic(a[0], scene.occluder, id, id, kOrigin, 10);
     }},
    {"LightShadowsPlaneFlat", 1, {0}, 0,
     [](C3DAPI* api, const int* a) { api->LightShadowsPlaneFlat(a[0], scene.occluder, 0, 1, 0, 0); }},
    {"LightShadowsPlaneMapping", 1, {0}, 0,
     [](C3DAPI* api, const int* a) {
       api->LightShadowsPlaneMapping(a[0], scene.occluder, 0, 1, 0, 0, kOrigin, CVector{1, 0, 0}, CVector{0, 0, 1},
                                     1, 1);
     }},
    {"LightShadowsObjectMapping", 1, {0}, 0,
     [](C3DAPI* api, const int* a) {
       api->LightShadowsObjectMapping(a[0], scene.occluder, scene.receiver);
       api->LightShadowsObjectMapping_nT(a[0], scene.occluder, scene.receiver);
     }},
    {"LightShadowsMeshMapping", 1, {0}, 0,
     [](C3DAPI* api, const int* a) {
       api->LightShadowsMeshMapping(a[0], scene.occluder, scene.mesh);
       api->LightShadowsMeshMapping2(a[0], scene.occluder, scene.mesh);
       api->LightShadowsMeshMapping2b(a[0], scene.occluder, scene.mesh);
     }},
    {"LightShadowsMeshMappingBL", 2, {0, 0}, 0,
     [](C3DAPI* api, const int* a) {
       api->LightShadowsMeshMappingBL(a[0], scene.occluder, scene.mesh, static_cast<unsigned>(a[1]));
     }},
    {"LightProjectTexture", 3, {0, 0, 0}, 0,
     [](C3DAPI* api, const int* a) {
       api->LightProjectTexture(a[0], kOrigin, 1, 1, scene.receiver, a[1], a[2]);
       api->LightProjectTexture(a[0], kOrigin, 1, 1, scene.receiver, a[1]);
     }},
    {"LightProjectObject", 1, {0}, 0,
     [](C3DAPI* api, const int* a) { api->LightProjectObject(a[0], scene.occluder, scene.receiver); }},
    {"InitVideoWindowed", 3, {640, 480, 0}, 0,
     [](C3DAPI* api, const int* a) { api->InitVideoWindowed(a[0], a[1], a[2]); }},
    {"free functions", 2, {4, 1}, 0,
     [](C3DAPI* api, const int* a) {
       SecondaryTextureFromSurface(a[0]);
       Exposantde2(a[0]);
       GetSecondCloserLight(api, a[0], kOrigin);
       int strip[16];
       GetListIndexGroupStrip(scene.receiver, strip, a[1], a[0]);
     }},
};

class ExtremesTest : public InterfaceTest {
 protected:
  void SetUp() override {
    MakeWithVideo();
    scene.occluder = Box(-0.5f, 1, -0.5f, 0.5f, 2, 0.5f);
    scene.receiver = Box(-4, -0.1f, -4, 4, 0, 4);
    scene.mesh = new CCollisionMesh;
    scene.mesh->Init2(Box(-4, -0.1f, -4, 4, 0, 4), 0, 0, 8);
  }
  void TearDown() override {
    api->ReleaseLightmaps();
    for (CObject3D* o : {scene.occluder, scene.receiver, scene.mesh ? scene.mesh->Object : nullptr}) {
      if (!o) continue;
      o->Free();
      delete o;
    }
    delete scene.mesh;
    scene = Scene{};
    Drop();
  }
  // Each entry starts from the same interface: window target and viewport, a
  // light, a texture, a surface and a light-map page with one light map on it.
  void Prepare() {
    api->SetParams(9, RENDER_TARGET_WINDOW);
    api->InitVideoWindowed(800, 600, 0);
    api->SetViewport(0, 0, 800, 600);
    api->add(68, 256);  // largest texture side: clamped sizes stay small
    api->SetFlag(-1);
    api->SetTileSecondary(64);
    api->SetLightPoint(0, CVector{0.2f, 5, 0.1f}, 1, 1, 1, 1, 100);
    api->EnableLight(0);
    api->CreateTexture(3, 16, 16, Pixels(), 16, 16, 0);
    api->setupRenderTexture(1, 64, 64);
    api->ReleaseLightmaps();
    api->BeginLightmaps();
    ASSERT_GE(api->CreateNewLightmap(2), 0);
    ASSERT_NE(api->lightmapGrid[0], nullptr);
  }
};

// A frame over whatever the entry left: surfaces, viewports, quads and clears read
// the sizes and numbers it stored.
void Frame(C3DAPI* api) {
  api->BEGIN();
  api->SetParams(9, RENDER_TARGET_SURFACE + 1);
  api->InitViewport();
  api->Quad(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1);
  api->SetParams(9, RENDER_TARGET_WINDOW);
  api->InitViewport();
  api->ClearStencilBuffer();
  api->Line(0, 0, 8, 8, 1, 1, 1);
  api->SetTexture(3);
  api->Quad(0, 0, 8, 8, 0, 0, 1, 1, 1, 1, 1, 1);
  api->END();
  unsigned char* data = nullptr;
  int w = 0, h = 0;
  api->GetDataSecondary(RENDER_TARGET_SURFACE + 1, &data, &w, &h);
  free(data);
}

TEST_F(ExtremesTest, EveryIntegerArgumentTakesTheExtremes) {
  for (const Entry& e : kEntries) {
    Prepare();
    for (int p = 0; p < e.count; ++p) {
      for (int v : kExtremes) {
        if ((e.sized >> p & 1) && v == INT_MAX) continue;
        int a[7];
        for (int i = 0; i < 7; ++i) a[i] = e.plain[i];
        a[p] = v;
        SCOPED_TRACE(::testing::Message() << e.name << " argument " << p << " = " << v);
        e.call(api, a);
        Frame(api);
      }
    }
    // All at once, and the corners of a rectangle as far apart as they go.
    for (int v : kExtremes) {
      if (e.sized && v == INT_MAX) continue;
      int a[7];
      for (int& x : a) x = v;
      SCOPED_TRACE(::testing::Message() << e.name << " all = " << v);
      e.call(api, a);
      Frame(api);
    }
    if (!e.sized) {
      const int corners[7] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
      SCOPED_TRACE(::testing::Message() << e.name << " spread");
      e.call(api, corners);
      Frame(api);
    }
  }
}

}  // namespace

// What the named entries make of extremes: a surface code or state value that
// names nothing is refused; viewport corners are held to the int range with the
// size taken whole.
TEST_F(ExtremesTest, RefusedCodesAndHeldCorners) {
  Prepare();
  const int before = api->secondaryCount;
  const unsigned char on = api->secondaryOn;
  for (int v : {INT_MIN, INT_MAX, RENDER_TARGET_SURFACE - 1, RENDER_TARGET_SURFACE + RENDER_SURFACES}) {
    SCOPED_TRACE(v);
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    int w = -1, h = -1;
    api->GetDataSecondary(v, &data, &w, &h);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    api->SetParams(8, v);
    EXPECT_EQ(api->secondaryCount, before);
    EXPECT_EQ(api->secondaryOn, on);
    DuzodClearLog();
    api->SetParams(9, v);
    EXPECT_EQ(api->getState(74), RENDER_TARGET_WINDOW);
    EXPECT_EQ(DuzodCountCalls("MTLSetRenderTarget"), 0) << Calls();
  }
  api->SetParams(8, RENDER_TARGET_SURFACE + RENDER_SURFACES - 1);
  EXPECT_EQ(api->secondaryCount, RENDER_SURFACES);

  struct Case {
    const char* name;
    float margin;
    int x1, y1, x2, y2;
    int clip[4];
    float width, height;
  } cases[] = {
      {"farthest corners", 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 4294967295.0f,
       4294967295.0f},
      {"margin past both ends", 10, INT_MIN, 0, INT_MAX, 600, {INT_MIN, 0, INT_MAX, 600}, 4294967295.0f, 600},
      {"margin inside", 10, 0, 0, 800, 600, {-10, 0, 810, 600}, 820, 600},
      {"reversed corners", 0, INT_MAX, INT_MAX, INT_MIN, INT_MIN, {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
       -4294967295.0f, -4294967295.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api->primaryMargin = c.margin;
    api->SetViewport(c.x1, c.y1, c.x2, c.y2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(api->clipRect[k], c.clip[k]) << k;
    EXPECT_FLOAT_EQ(api->viewport[2], c.width);
    EXPECT_FLOAT_EQ(api->viewport[3], c.height);
  }
  api->primaryMargin = 0;
}

// The vertex buffer's integer entries, on a skinned buffer with two morph streams
// and an effect with arrays and textures.
struct BufferEntry {
  const char* name;
  int count;
  int plain[4];
  unsigned sized;  // bit i: argument i asks for that much memory
  void (*call)(CVertexBuffer* vb, const int* a);
};

const CMatrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

const BufferEntry kBufferEntries[] = {
    {"SetVertex", 1, {1}, 0, [](CVertexBuffer* vb, const int* a) { vb->SetVertex(a[0], 1, 2, 3); }},
    {"SetNormal", 1, {1}, 0, [](CVertexBuffer* vb, const int* a) { vb->SetNormal(a[0], 0, 1, 0); }},
    {"SetColor", 1, {1}, 0, [](CVertexBuffer* vb, const int* a) { vb->SetColor(a[0], 1, 1, 1, 1); }},
    {"SetTexCoo", 1, {1}, 0,
     [](CVertexBuffer* vb, const int* a) {
       vb->SetTexCoo(a[0], 1, 1);
       vb->SetTexCoo2(a[0], 1, 1);
       vb->SetTexCoo3(a[0], 1, 1);
       vb->SetTexCoo4(a[0], 1, 1);
     }},
    {"SetIndices", 4, {1, 0, 1, 2}, 0, [](CVertexBuffer* vb, const int* a) { vb->SetIndices(a[0], a[1], a[2], a[3]); }},
    {"SetIndice", 2, {1, 2}, 0, [](CVertexBuffer* vb, const int* a) { vb->SetIndice(a[0], a[1]); }},
    {"skin", 3, {1, 2, 3}, 0,
     [](CVertexBuffer* vb, const int* a) {
       vb->SetWeights(a[0], a[1], 0.5f);
       vb->SetMatrixIndex(a[0], a[1], a[2]);
       vb->InitWeights(a[0], a[1]);
       vb->InitMatrixIndex(a[0], a[1]);
     }},
    {"streams", 1, {1}, 0,
     [](CVertexBuffer* vb, const int* a) {
       vb->LockStream(a[0]);
       vb->SetVertex(0, 1, 1, 1);
       vb->SetNormal(0, 0, 1, 0);
       vb->UnlockStream();
     }},
    {"morph streams from a mesh", 2, {1, 0}, 0,
     [](CVertexBuffer* vb, const int* a) {
       vb->FillMorphStream(a[0], scene.occluder, a[1]);
       vb->FillMorphStreamEDGESDG(a[0], scene.occluder);
       vb->FillMorphStreamEDGESDGCalc(a[0], scene.occluder);
     }},
    {"array elements", 1, {3}, 0,
     [](CVertexBuffer* vb, const int* a) {
       vb->setMatrixArrayElement("Bones", a[0], kIdentity);
       vb->setVector4ArrayElement("Points", a[0], CVector4{1, 2, 3, 4});
       vb->setVectorArrayElement("Points", a[0], CVector{1, 2, 3});
     }},
    {"textures", 1, {3}, 0,
     [](CVertexBuffer* vb, const int* a) {
       vb->setTexture("Tex", a[0]);
       vb->setTextureVS("Tex", a[0]);
       vb->setLightmap("Tex", a[0]);
       vb->setTextureAssociation("Tex", a[0]);
     }},
    {"CreateFrom", 2, {0, VB_POSITIONS | VB_NORMALS | VB_TEX0}, 0,
     [](CVertexBuffer* vb, const int* a) {
       CVertexBuffer b;
       b.CreateFrom(scene.receiver, a[0], a[1]);
       b.CreateFrom2(scene.receiver, a[1]);
       b.Release();
       (void)vb;
     }},
    {"Init", 3, {8, 12, 2}, 0x2,
     [](CVertexBuffer*, const int* a) {
       CVertexBuffer b;
       b.format = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_NORMALS | VB_MORPH;
       b.Init(a[0], a[1], a[2]);
       b.SetVertex(0, 1, 1, 1);
       b.UnlockVertices();
       b.Release();
     }},
    {"context update", 3, {3, 0, 1}, 0,
     [](CVertexBuffer* vb, const int* a) {
       CContextEffectParameters c;
       c.reset();
       c.update(vb, a[0], a[1], a[2]);
     }},
};

TEST_F(ExtremesTest, EveryBufferIntegerArgumentTakesTheExtremes) {
  static const char kText[] =
      "[DEFINES]\nMATRIX WORLD;\nMATRIX Bones[4];\nVECTOR Points[4];\nTEXTURE Tex;\n[TECHNIQUE]\n[PASS0]\n[END]\n";
  char text[sizeof kText];
  memcpy(text, kText, sizeof kText);
  CVertexBuffer vb;
  vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_NORMALS | VB_TEX1 | VB_TEX2 | VB_TEX3 | VB_SKINNING | VB_MORPH;
  vb.Init(8, 12, 2);
  ASSERT_EQ(vb.SetVertexProgram(text), nullptr);
  for (const BufferEntry& e : kBufferEntries) {
    for (int p = 0; p < e.count; ++p) {
      for (int v : kExtremes) {
        if ((e.sized >> p & 1) && v == INT_MAX) continue;
        int a[4];
        for (int i = 0; i < 4; ++i) a[i] = e.plain[i];
        a[p] = v;
        SCOPED_TRACE(::testing::Message() << e.name << " argument " << p << " = " << v);
        e.call(&vb, a);
      }
    }
  }
  vb.Release();
}
