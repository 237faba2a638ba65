// Shared set-up of the scene tests: one heap scene per test suite (the object is
// tens of megabytes), emptied after every test; a rendering interface over the
// recording back end; small objects and buffers; the quoted-text reader.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "../render/interface_fixture.h"  // FreeBuiltins, Calls
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "script/rsscript.h"              // RSSQuotedText, the script reader's quoted text
#include "shader/vertexprogram.h"

// A cube of side s named `name`, every face on texture slot `texture`.
inline CObject3D* MakeCube(const char* name, float s, int texture = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = static_cast<short>(texture);
  return o;
}

// Left-handed perspective with screen x = vx / vz and y = vy / vz (near 0.1, far 3000).
inline CMatrix UnitPerspective() {
  CMatrix m;
  memset(m.m, 0, sizeof m.m);
  const float zn = 0.1f, zf = 3000.0f;
  m.m[0] = 1;
  m.m[5] = 1;
  m.m[10] = zf / (zf - zn);
  m.m[11] = 1;
  m.m[14] = -zn * zf / (zf - zn);
  return m;
}

// A buffer with back-end storage, on the live list until it is released.
inline CVertexBuffer* MakeBuffer() {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->Init(3, 3);
  return vb;
}

// Every clean switch on, renderer unbound, scene emptied and the settings that
// tests change put back.
inline void EmptyScene(QEL* q) {
  q->FreeTetra();  // its buffers belong to the test's renderer
  q->Renderer = nullptr;
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->RawTexturesMode = 0;
  q->LitTextures = 0;
  q->Displacement = 0;
  q->BumpMapsOn = 1;
  q->KeepLightsOnce = 0;
  q->VertexBufferThreadsOff = 1;  // a calculation on the pools leaves the buffers to its finish
  q->Clean();
  memset(q->TextureStatus, 0, sizeof q->TextureStatus);
  memset(q->BumpStatus, 0, sizeof q->BumpStatus);
  q->CleanUpdates();
  q->IgnoreTextureKeywords = 0;
}

// The heap scene that the scene test suites share; deleted when the tests end.
inline QEL* SharedScene() {
  static QEL* scene = nullptr;
  if (!scene) {
    scene = new QEL;
    scene->IgnoreTextureKeywords = 0;
  }
  return scene;
}
class SharedSceneRelease : public ::testing::Environment {
 public:
  void TearDown() override {
    QEL* q = SharedScene();
    EmptyScene(q);
    delete q;
  }
};
inline ::testing::Environment* const sharedSceneRelease =
    ::testing::AddGlobalTestEnvironment(new SharedSceneRelease);

// A test on the shared scene (emptied after every test) with the quoted-text
// reader installed.
class SceneTest : public ::testing::Test {
 protected:
  inline static QEL* q = nullptr;
  static void SetUpTestSuite() { q = SharedScene(); }
  void SetUp() override { SceneQuotedTextHook = RSSQuotedText; }
  void TearDown() override {
    EmptyScene(q);
    SceneQuotedTextHook = nullptr;
  }
  // Appends an added (or world) object and returns its index.
  int AddAdded(CObject3D* o) {
    q->Added[q->nbAdded] = o;
    return q->nbAdded++;
  }
  int AddWorld(CObject3D* o) {
    q->World[q->nbWorld] = o;
    return q->nbWorld++;
  }
};

// A scene bound to an interface over the recording back end.
class RenderedSceneTest : public SceneTest {
 protected:
  C3DAPI* api = nullptr;
  C3DAPI* previous = nullptr;
  void SetUp() override {
    SceneTest::SetUp();
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    api = new C3DAPI;
    q->Renderer = api;
    DuzodClearLog();
  }
  void TearDown() override {
    SceneTest::TearDown();
    q->frameTextures = q->frameLightmaps = nullptr;  // the containers of the interface deleted here
    if (api->videoReady) api->FreeVideo();
    delete api;
    FreeBuiltins();
    TheClass3DAPI = previous;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
};
