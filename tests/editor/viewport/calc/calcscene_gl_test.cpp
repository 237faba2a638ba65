// The calculated view in pixels on the OpenGL device: a plane under a cube lit
// by a point light, drawn by the editor's calculated pass with the stencil
// shadows asked for: the cube's shadow on the plane is clearly darker than the
// lit plane; in play the fog layers after the scene thicken with the distance
// (frames in <artifacts>/scene/).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "../../../render/interface_fixture.h"  // FreeBuiltins
#include "../../../scene/scene_gl_fixture.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/viewport/passes.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/lighting/calculate.h"
#include "scene/qel.h"

namespace {

const CVector kCamera{0, 14, -10}, kTarget{2, 0, 4};
constexpr float kFocal = 70;
constexpr float kHalf = 18;  // the plane y = 0, |x|, |z| <= kHalf
const CVector kCubeCentre{0.5f, 3.5f, 0.5f};
constexpr float kCubeHalf = 2;
const CVector kLight{-6, 15, -6};
constexpr int kMapSide = 1024;
constexpr unsigned char kTexel = 200;

// Where the ray from the light through p meets the plane.
CVector OnPlane(const CVector& p) {
  const float s = kLight.y / (kLight.y - p.y);
  return CVector{kLight.x + (p.x - kLight.x) * s, 0, kLight.z + (p.z - kLight.z) * s};
}

// A box on texture slot 0 placed at `at`: wound outward, or inward.
CObject3D* PlacedBox(float sx, float sy, float sz, bool inward, const CVector& at) {
  CObject3D* o = new CObject3D;
  if (inward)
    o->Cube2i(sx, sy, sz);
  else
    o->Cube2(sx, sy, sz);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  o->Coo = at;
  o->Rot = CVector{0, 0, 0};
  o->M.Id();
  o->M.Translation(at);
  return o;
}

class CalcViewGL : public DuzodGL {
 protected:
  C3DAPI* previous = nullptr;
  CObject3D* plane = nullptr;
  CObject3D* cube = nullptr;

  void SetUp() override {
    DuzodGL::SetUp();
    if (HasFatalFailure()) return;
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    Scene.Renderer = &Render;
    Scene.InitVideoWindowed(kGLWidth, kGLHeight, 1.0f);
    ASSERT_TRUE(Render.videoReady);
    Render.focal = kFocal;
    for (int n = 8; n <= 12; ++n) Render.setupRenderTexture(n, kMapSide, kMapSide);
    static char colour[16 * 16 * 4], normal[16 * 16 * 4];
    for (int i = 0; i < 16 * 16; ++i) {
      for (int c = 0; c < 3; ++c) colour[4 * i + c] = (char)kTexel;
      colour[4 * i + 3] = (char)255;
      normal[4 * i] = normal[4 * i + 1] = (char)128;
      normal[4 * i + 2] = normal[4 * i + 3] = (char)255;
    }
    Render.CreateTexture(0, 16, 16, colour, 16, 16, 0);
    Render.CreateTexture(RENDER_NORMAL_OFFSET, 16, 16, normal, 16, 16, 0);
    Camera = kCamera;
    Target = kTarget;
    MVIEW.View(kCamera, kTarget - kCamera, 0);
    Scene.Ambient.Init(0.25f, 0.25f, 0.25f);
    Scene.AmbientSecond = Scene.Ambient;
    Scene.SuperRendu = 1;
    Scene.ZFar = 500;
    FILTER_FULL = FILTER_VOID = 1;  // as the editor starts: every object drawn
  }

  void TearDown() override {
    TearDownScene();
    Scene.Renderer = nullptr;
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    TheClass3DAPI = previous;
    Scene.SuperRendu = 0;
    Scene.FreeTetra();
    DuzodGL::TearDown();
  }

  // The objects, buffers, lights and effects of one build.
  void TearDownScene() {
    DELETEVERTEXBUFFER(Scene.AddedVB[0]);
    DELETEVERTEXBUFFER(Scene.AddedEdgesVB[0]);
    DELETEVERTEXBUFFER(Scene.WorldVB[0]);
    Scene.AddedVB[0] = Scene.AddedEdgesVB[0] = Scene.WorldVB[0] = nullptr;
    Scene.World[0] = Scene.Added[0] = nullptr;
    Scene.nbWorld = Scene.nbAdded = Scene.nbLights = 0;
    Scene.WorldLightingMode[0] = 0;
    Scene.FreeShadowLightList(2);
    Scene.shaders_kill();
    Render.lightCount = 0;
    STENCILSHADOW_MANIA = 0;
    ANIM = 0;
    FOG_set = 0;
    for (CObject3D* o : {plane, cube}) {
      if (!o) continue;
      o->Free();
      delete o;
    }
    plane = cube = nullptr;
  }

  // World object 0: the plane, every part in reach of the three light slots,
  // lit by light 0 (as the lighting calculation leaves it).
  void Plane() {
    plane = new CObject3D;
    plane->Grid(2 * kHalf, 2 * kHalf, 12);
    for (int f = 0; f < plane->nFaces; ++f) {
      plane->Faces[f].nT = 0;
      plane->Faces[f].tag = 7;
    }
    plane->Coo = plane->Rot = CVector{0, 0, 0};
    plane->M.Id();
    plane->Status = 1;
    plane->Status5 = plane->InView = 1;
    plane->Radius = kHalf * sqrtf(2.0f);
    const float box[6] = {-kHalf, kHalf, 0, 0, -kHalf, kHalf};
    memcpy(plane->Bounds, box, sizeof box);
    plane->Lights[0].Shadow = 1;
    plane->Properties[0] = 0;
    plane->Properties[1] = plane->Properties[2] = -1;
    Scene.World[0] = plane;
    Scene.nbWorld = 1;
    Scene.WorldVisible[0] = 1;
    Scene.WorldLightingMode[0] = 1;
    Scene.WorldVB[0] = Render.CreateMultiGroupFrom(plane, 0x20008D);
    ASSERT_TRUE(Scene.WorldVB[0]);
  }

  // Added object 0: the cube standing above the plane, casting for light 0.
  void Cube() {
    const float s = 2 * kCubeHalf;
    cube = PlacedBox(s, s, s, false, kCubeCentre);
    cube->Status2 = 1;
    cube->Radius = cube->BoxRadius = s * 0.5f * sqrtf(3.0f);
    cube->Lights[0].Shadow = 1;
    for (int k = 0; k < 3; ++k) cube->Properties[k] = cube->Properties[16 + k] = -1;
    cube->Properties[16] = 0;
    Scene.Added[0] = cube;
    Scene.nbAdded = 1;
    Scene.AddedVisible[0] = 1;
    Scene.AddedGround[0] = -1;
    Scene.CreateVertexBufferAdded(0, 0);
    ASSERT_TRUE(Scene.AddedVB[0]);
    Scene.AddedEdgesVB[0] = new CVertexBuffer;
    Scene.AddedEdgesVB[0]->CreateDegeneratedEdgesDynamicMerged(cube);
  }

  void Build(int method) {
    Scene.shadowsMethod = Scene.interiorShadowsMethod = Scene.dynamicShadowsMethod = method;
    Scene.shaders_init();
    Plane();
    Cube();
    Render.SetLightPoint(0, kLight, 1, 1, 1, 0.02f, 100);
    Render.EnableShadowLight(0);
    Render.lightCount = 1;
    Scene.nbLights = 1;
  }

  // fog: the after-scene fog layers too.
  std::vector<unsigned char> Frame(const std::string& name, bool fog = false) {
    EXPECT_TRUE(Render.BEGIN());
    Render.SetParams(9, 13);
    Render.SetViewport(0, 0, kGLWidth, kGLHeight);
    Render.ClearVideoAndZBuffer(0, 0, 0, 1);
    Render.SetProjection();
    Render.LoadViewMatrix(MVIEW);
    DrawCalculatedScene(true);
    if (fog) DrawFogAfterScene();
    DrawParticles();  // the frame's next batch, which the fog layers wait for
    std::vector<unsigned char> p = ReadScreen(&Render, name.c_str());
    Render.END();
    return p;
  }

  // The screen pixel of world point p under the frame's camera.
  void Screen(const CVector& p, int* x, int* y) {
    Render.SetViewport(0, 0, kGLWidth, kGLHeight);
    Render.SetProjection();
    Render.LoadViewMatrix(MVIEW);
    Render.LoadWorldMatrixId();
    const CVector s = Render.Project(p);
    *x = (int)lroundf(s.x);
    *y = (int)lroundf(s.y);
  }

  // The mean green of the 3 x 3 block round world point p.
  int Level(const std::vector<unsigned char>& pixels, const CVector& p) {
    int x = 0, y = 0;
    Screen(p, &x, &y);
    if (x < 1 || y < 1 || x >= kGLWidth - 1 || y >= kGLHeight - 1) {
      ADD_FAILURE() << "(" << p.x << ", " << p.z << ") lies out of view at " << x << "," << y;
      return -1;
    }
    int sum = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) sum += PixelAt(pixels, kGLWidth, x + dx, y + dy)[1];
    return sum / 9;
  }
};

TEST_F(CalcViewGL, TheCubesShadowIsDarkerThanTheLitPlane) {
  for (int method : {0, 1}) {
    SCOPED_TRACE("shadow method " + std::to_string(method));
    Build(method);
    STENCILSHADOW_MANIA = 1;
    const std::vector<unsigned char> shot = Frame("calc_view_m" + std::to_string(method));
    ASSERT_FALSE(shot.empty());
    // The shadow of the top face's centre, clear of the cube on screen.
    const int shadow = Level(shot, OnPlane(kCubeCentre + CVector{0, kCubeHalf, 0}));
    const int lit = Level(shot, CVector{-3, 0, 6});
    EXPECT_GE(lit - shadow, 40) << "lit " << lit << ", shadow " << shadow;
    TearDownScene();
  }
}

// The same view after the scene calculation rebuilt the buffers, the light
// slots and the cube's shadow volume: the plane is stored the engine's way for
// a Plain object (facing down, drawn inverted).
TEST_F(CalcViewGL, TheCalculatedSceneShowsTheCubesShadow) {
  for (int method : {0, 1}) {
    SCOPED_TRACE("shadow method " + std::to_string(method));
    Build(method);
    plane->InverseOrientation();
    plane->CalculateNormals(-1);
    DELETEVERTEXBUFFER(Scene.WorldVB[0]);
    DELETEVERTEXBUFFER(Scene.AddedEdgesVB[0]);
    Scene.WorldVB[0] = Scene.AddedEdgesVB[0] = nullptr;
    for (int k = 0; k < 16; ++k) plane->Properties[k] = -1;
    const float fade = Scene.LightFadeRadius;
    Scene.LightFadeRadius = 30;  // the light is near enough to cut the plane
    InitThreadProcessing();
    Scene.LightFadeRadius = fade;
    ASSERT_EQ(processing_world_illumination, -1);
    ASSERT_NE(Scene.WorldVB[0], nullptr);
    EXPECT_EQ(plane->Properties[0], 0);  // light 0 in the plane's first slot
    if (method == 0) EXPECT_NE(Scene.AddedEdgesVB[0], nullptr);
    STENCILSHADOW_MANIA = 1;
    const std::vector<unsigned char> shot = Frame("calc_view_pass_m" + std::to_string(method));
    ASSERT_FALSE(shot.empty());
    const int shadow = Level(shot, OnPlane(kCubeCentre + CVector{0, kCubeHalf, 0}));
    const int lit = Level(shot, CVector{-3, 0, 6});
    EXPECT_GE(lit - shadow, 40) << "lit " << lit << ", shadow " << shadow;
    Scene.ReleaseWorldObjectBuffers(0);
    DeleteObject(Scene.WorldParts[0]);
    DeleteObject(Scene.WorldPartsB[0]);
    Scene.WorldParts[0] = Scene.WorldPartsB[0] = nullptr;
    TearDownScene();
  }
}

// A lamp's carried point light in a calculated room whose floor the static light's
// shadow of a cube cut into patches: under every shadow method the frame is
// method 0's, and what the light adds at three floor points is the lit pass's
// value computed by hand.
class CarriedLightGL : public CalcViewGL {
 protected:
  const CVector kLamp{6, 3, 8};
  const CVector kOnFloor{0.5f, kCubeHalf, 0.5f};  // the cube standing on the floor
  static constexpr float kRoomHeight = 20;
  static constexpr float kLampAttenuation = 0.5f, kLampRange = 30;
  CObject3D* lamp = nullptr;

  void TearDown() override {
    ReleaseScene();
    CalcViewGL::TearDown();
  }
  void ReleaseScene() {
    if (!plane) return;
    for (int w = 0; w < 2; ++w) {
      Scene.ReleaseWorldObjectBuffers(w);
      DeleteObject(Scene.WorldParts[w]);
      DeleteObject(Scene.WorldPartsB[w]);
      Scene.WorldParts[w] = Scene.WorldPartsB[w] = nullptr;
      Scene.WorldLightingMode[w] = 0;
    }
    Scene.World[1] = nullptr;
    Scene.Added[0] = nullptr;
    if (lamp) {
      lamp->Free();
      delete lamp;
    }
    lamp = nullptr;
    TearDownScene();
  }

  // The floor light-mapped and cut by the static light's shadow of the cube, the
  // static light then switched off; the lamp (not drawn itself) carries a point
  // light that lights every object but leaves it out of its own shadow maps.
  void BuildCalculated(int method) {
    Scene.shadowsMethod = Scene.interiorShadowsMethod = Scene.dynamicShadowsMethod = method;
    Scene.shaders_init();
    // The room: a box seen from inside (kind 0, drawn as wound), its floor y = 0.
    plane = PlacedBox(2 * kHalf, kRoomHeight, 2 * kHalf, true, CVector{0, kRoomHeight / 2, 0});
    plane->Status = 0;
    plane->Status5 = plane->InView = 1;
    plane->Radius = kHalf * 2;
    Scene.World[0] = plane;
    Scene.WorldVisible[0] = 1;
    Scene.WorldLightingMode[0] = 0;
    // The cube a world object, stored turned over as plain objects are.
    cube = PlacedBox(2 * kCubeHalf, 2 * kCubeHalf, 2 * kCubeHalf, true, kOnFloor);
    cube->Status = 1;
    cube->Status5 = cube->InView = 1;
    cube->Radius = kCubeHalf * sqrtf(3.0f);
    Scene.World[1] = cube;
    Scene.nbWorld = 2;
    Scene.WorldVisible[1] = 1;
    Scene.WorldLightingMode[1] = 0;
    for (CObject3D* o : {plane, cube})
      for (int k = 0; k < 16; ++k) o->Properties[k] = -1;
    // Dim: its light maps leave the floor far from white.
    Render.SetLightPoint(0, kLight, 0.05f, 0.05f, 0.05f, 0.5f, 100);
    Render.lightCount = 1;
    Scene.nbLights = 1;
    Scene.ShadowsInLightmaps = 0;  // the shadows cut into the drawing copies
    const float fade = Scene.LightFadeRadius;
    Scene.LightFadeRadius = 30;
    InitThreadProcessing();
    Scene.LightFadeRadius = fade;
    ASSERT_EQ(processing_world_illumination, -1);
    ASSERT_NE(Scene.WorldParts[0], nullptr);
    ASSERT_GT(Scene.WorldParts[0]->nFaces, plane->nFaces) << "the shadow cut the floor";
    Render.lightCount = 0;
    Scene.nbLights = 0;

    lamp = PlacedBox(0.5f, 0.5f, 0.5f, false, kLamp);
    lamp->Status2 = 1;
    lamp->Radius = lamp->BoxRadius = 0.5f;
    for (int k = 0; k < 3; ++k) lamp->Properties[k] = lamp->Properties[16 + k] = -1;
    lamp->NotThis = 1;
    CObjectLight& l = lamp->Lights[0];
    l.Pos = CVector{0, 0, 0};
    l.Color.Init(1, 1, 1);
    l.Att = kLampAttenuation;
    l.Range = kLampRange;
    l.Type = 0;
    l.World = 1;
    l.Quality = 0;
    l.Falloff = 0.042f;
    l.Rad = 1;
    l.Shadow = 1;
    Scene.Added[0] = lamp;
    Scene.nbAdded = 1;
    Scene.AddedVisible[0] = 0;  // its light goes on, the lamp itself is not drawn
    Scene.AddedGround[0] = -1;
  }

  // The frame with the lamp's light and without it.
  std::vector<unsigned char> LampFrame(const std::string& name, bool light) {
    const int data = Scene.DynamicLightingData;
    if (!light) Scene.DynamicLightingData = 0;
    std::vector<unsigned char> shot = Frame(name);
    Scene.DynamicLightingData = data;
    return shot;
  }

  // The lit pass's gain on the floor at p, by hand: the texel times 2 cos a with
  // a = 1 / (attenuation d), d exact at the pixel and cos from the light direction
  // the vertex stage gives the corners of p's triangle of the drawing copy,
  // interpolated there and normalised; the normal map's normal taken as the
  // floor's (up).
  double HandGain(const CVector& p) const {
    const CObject3D* d = Scene.WorldParts[0];
    const CVector at = plane->Coo;
    for (int f = 0; d && f < d->nFaces; ++f) {
      const CFace& face = d->Faces[f];
      CVector c[3] = {d->Vertices[face.v0].Stok + at, d->Vertices[face.v1].Stok + at, d->Vertices[face.v2].Stok + at};
      if (fabsf(c[0].y) + fabsf(c[1].y) + fabsf(c[2].y) > 1e-3f) continue;  // not the floor
      // Barycentric weights of p in x, z.
      const double det = (c[1].z - c[2].z) * (c[0].x - c[2].x) + (c[2].x - c[1].x) * (c[0].z - c[2].z);
      if (fabs(det) < 1e-9) continue;
      const double w0 = ((c[1].z - c[2].z) * (p.x - c[2].x) + (c[2].x - c[1].x) * (p.z - c[2].z)) / det;
      const double w1 = ((c[2].z - c[0].z) * (p.x - c[2].x) + (c[0].x - c[2].x) * (p.z - c[2].z)) / det;
      const double w[3] = {w0, w1, 1 - w0 - w1};
      if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
      double l[3] = {0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        CVector u = kLamp - c[k];
        u.Normalise();
        l[0] += w[k] * u.x, l[1] += w[k] * u.y, l[2] += w[k] * u.z;
      }
      const double cosine = l[1] / sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
      const double a = 1.0 / (kLampAttenuation * (kLamp - p).Norme());
      return kTexel * std::min(1.0, std::max(0.0, 2.0 * cosine * a));
    }
    ADD_FAILURE() << "no floor face under (" << p.x << ", " << p.z << ")";
    return 0;
  }
};

TEST_F(CarriedLightGL, EveryShadowMethodGivesMethodZerosPicture) {
  // Floor points clear of the cube on screen and of its shadows.
  const CVector points[3] = {CVector{6, 0, 4}, CVector{4, 0, 10}, CVector{10, 0, 6}};
  for (int shadows : {0, 1}) {
    std::vector<unsigned char> reference;
    for (int method = 0; method < 4; ++method) {
      SCOPED_TRACE("shadow method " + std::to_string(method) + (shadows ? ", shadows on" : ", shadows off"));
      BuildCalculated(method);
      if (HasFatalFailure()) return;
      STENCILSHADOW_MANIA = shadows;
      const std::string name = "calc_lamp_m" + std::to_string(method) + (shadows ? "_shadows" : "");
      const std::vector<unsigned char> dark = LampFrame(name + "_off", false);
      const std::vector<unsigned char> lit = LampFrame(name, true);
      ASSERT_EQ(lit.size(), (size_t)kGLWidth * kGLHeight * 4);
      ASSERT_EQ(dark.size(), lit.size());
      for (const CVector& p : points) {
        const int gain = Level(lit, p) - Level(dark, p);
        EXPECT_NEAR(gain, HandGain(p), 8) << "at (" << p.x << ", " << p.z << ")";
      }
      if (method == 0) {
        reference = lit;
      } else {
        int differ = 0;
        for (int y = 0; y < kGLHeight; ++y)
          for (int x = 0; x < kGLWidth; ++x) {
            const std::vector<int> a = PixelAt(reference, kGLWidth, x, y), b = PixelAt(lit, kGLWidth, x, y);
            for (int c = 0; c < 3; ++c)
              if (abs(a[c] - b[c]) > 30) {
                ++differ;
                break;
              }
          }
        EXPECT_LT(differ, kGLWidth * kGLHeight / 100) << differ << " pixels differ from method 0's";
      }
      ReleaseScene();
    }
  }
}

// Red fog layers from 10 to 50 over the lit plane: the far end of the plane in
// view (depth about 30) lies behind about ten layers, the near end (about 15)
// behind two, so the far end turns nearer the fog's red.
TEST_F(CalcViewGL, FogThickensTowardsTheFarPlane) {
  Build(1);
  ANIM = 1;
  const std::vector<unsigned char> clear = Frame("calc_view_nofog", false);
  FOG_set = 1;
  FOG_nt = 0;  // the grey texture
  R_FOG = 100, G_FOG = B_FOG = 0;
  FOG_zfar1 = 10, FOG_zfar2 = 50;
  BROUILLARD_NB = 20;
  const std::vector<unsigned char> fogged = Frame("calc_view_fog", true);
  ASSERT_FALSE(clear.empty());
  ASSERT_FALSE(fogged.empty());
  const CVector nearSpot{-4, 0, 0}, farSpot{-2, 0, 16};
  const int nearClear = Level(clear, nearSpot), farClear = Level(clear, farSpot);
  const int nearFog = Level(fogged, nearSpot), farFog = Level(fogged, farSpot);
  // Both ends saturated without fog; the fog takes green away, more far off.
  EXPECT_GE(nearClear, 250);
  EXPECT_GE(farClear, 250);
  EXPECT_LT(nearFog, nearClear);
  EXPECT_LE(farFog + 40, nearFog) << "near " << nearFog << ", far " << farFog;
  FOG_zfar2 = 50;
  BROUILLARD_NB = 20;
}

}  // namespace
