// The scene's light and shadow passes in pixels on the OpenGL device: a smoothed
// plane under an added cube, lit by a point light of the renderer's table or by the
// day light, drawn whole through QEL::Draw under each shadow method; and the spot
// and projected-map lights that added objects carry (frames in <artifacts>/scene/).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene_gl_fixture.h"

namespace {

constexpr int kSun = -666;
// The shadow surfaces' side, as the program sets its secondary targets.
constexpr int kMapSide = 1024;
const unsigned char kTexel[3] = {200, 200, 200};
const float kAmbient = 0.25f;
const int kAmbientLevel = 50;  // texel x ambient
const CVector kCamera{0, 14, -10}, kTarget{2, 0, 4};
constexpr float kFocal = 70;  // a vertical field of about 38 degrees
// The plane y = 0, |x|, |z| <= kHalf; the cube of side 4 standing 1.5 above it.
constexpr float kHalf = 18;
const CVector kCubeCentre{0.5f, 3.5f, 0.5f};
constexpr float kCubeHalf = 2;
const CVector kPointLight{-6, 15, -6};

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}
const CVector kSunDirection = Unit(CVector{0.7f, -1, 0.7f});

// The pixel of the list farthest inside the polygon.
std::pair<int, int> Deepest(const std::vector<Point2>& poly, const std::vector<std::pair<int, int>>& pixels) {
  std::pair<int, int> best{0, 0};
  double depth = -1e30;
  for (const auto& p : pixels) {
    const double d = Inside(poly, Point2{p.first + 0.5, p.second + 0.5});
    if (d > depth) depth = d, best = p;
  }
  return best;
}

CVector Corner(int k) {
  return CVector{kCubeCentre.x + (k & 1 ? kCubeHalf : -kCubeHalf), kCubeCentre.y + (k & 2 ? kCubeHalf : -kCubeHalf),
                 kCubeCentre.z + (k & 4 ? kCubeHalf : -kCubeHalf)};
}

// Corner c pushed onto y = 0 from point `from`, or along `direction` (from null).
CVector FromPoint(const CVector& from, const CVector& c) {
  const float s = from.y / (from.y - c.y);
  return CVector{from.x + (c.x - from.x) * s, 0, from.z + (c.z - from.z) * s};
}
CVector AlongDirection(const CVector& d, const CVector& c) {
  const float s = -c.y / d.y;
  return CVector{c.x + d.x * s, 0, c.z + d.z * s};
}

enum class Light { kPoint, kSun };

struct Row {
  int method;
  Light light;
};

std::string RowName(const Row& r) {
  return "passes_m" + std::to_string(r.method) + (r.light == Light::kSun ? "_sun" : "_point");
}

// The frame's pixels split by the computed shadow: those more than two pixels
// inside it and those more than two outside it, on the plane and clear of the cube.
struct Regions {
  std::vector<std::pair<int, int>> shadow, lit;
};

class ScenePassesGL : public SceneGL {
 protected:
  CObject3D* plane = nullptr;
  CObject3D* cube = nullptr;
  CMatrix view;

  void SetUp() override {
    SceneGL::SetUp();
    // As the program binds its view: the focal, the normal maps' base and the states.
    q->Renderer = api;
    q->InitVideoWindowed(kGLWidth, kGLHeight, 1.0f);
    ASSERT_TRUE(api->videoReady);
    api->focal = kFocal;
    // The shadow surfaces: the single map (8) and the four-part set (9 to 12).
    for (int n = 8; n <= 12; ++n) api->setupRenderTexture(n, kMapSide, kMapSide);
    static char colour[16 * 16 * 4], normal[16 * 16 * 4];
    for (int i = 0; i < 16 * 16; ++i) {
      for (int c = 0; c < 3; ++c) colour[4 * i + c] = (char)kTexel[c];
      colour[4 * i + 3] = (char)255;
      normal[4 * i] = normal[4 * i + 1] = (char)128;
      normal[4 * i + 2] = normal[4 * i + 3] = (char)255;
    }
    api->CreateTexture(0, 16, 16, colour, 16, 16, 0);
    api->CreateTexture(RENDER_NORMAL_OFFSET, 16, 16, normal, 16, 16, 0);
    // The camera and the frame's view matrix, which the passes after the frame load.
    q->SetCamera(kCamera, kTarget);
    q->Ambient.Init(kAmbient, kAmbient, kAmbient);
    q->AmbientSecond = q->Ambient;
    view.View(kCamera, kTarget - kCamera, 0);
  }
  void TearDown() override {
    if (q) {
      for (int i = 0; i < 2; ++i) {
        DELETEVERTEXBUFFER(q->AddedVB[i]);
        DELETEVERTEXBUFFER(q->AddedEdgesVB[i]);
        q->AddedVB[i] = q->AddedEdgesVB[i] = nullptr;
        q->Added[i] = nullptr;
      }
      DELETEVERTEXBUFFER(q->WorldVB[0]);
      q->WorldVB[0] = nullptr;
      q->World[0] = nullptr;
      q->nbWorld = q->nbAdded = 0;
      q->FreeShadowLightList(2);
      q->shaders_kill();
    }
    for (CObject3D* o : {plane, cube, carrier}) {
      if (!o) continue;
      o->Free();
      delete o;
    }
    plane = cube = carrier = nullptr;
    SceneGL::TearDown();
  }

  // The plane, smoothed, of kind exterior for the day light and plain otherwise,
  // lit by `lit` in its first slot.
  void Plane(bool exterior, int lit) {
    plane = new CObject3D;
    plane->Grid(2 * kHalf, 2 * kHalf, 12);
    for (int f = 0; f < plane->nFaces; ++f) {
      CFace& face = plane->Faces[f];
      face.nT = 0;
      face.tag = 7;  // every part reached by all three light slots
    }
    plane->Coo = plane->Rot = CVector{0, 0, 0};
    plane->M.Id();
    plane->Status = exterior ? 2 : 1;
    plane->Status5 = plane->InView = 1;
    plane->Radius = kHalf * sqrtf(2.0f);
    const float box[6] = {-kHalf, kHalf, 0, 0, -kHalf, kHalf};
    memcpy(plane->Bounds, box, sizeof box);
    plane->Lights[0].Shadow = 1;
    plane->Properties[0] = lit;
    plane->Properties[1] = plane->Properties[2] = -1;
    q->World[0] = plane;
    q->nbWorld = 1;
    q->WorldVisible[0] = 1;
    q->WorldLightingMode[0] = 1;
    q->WorldVB[0] = api->CreateMultiGroupFrom(plane, 0x20008D);
    ASSERT_TRUE(q->WorldVB[0]);
  }

  // Added object n: a cube of side s at p, of that kind, casting shadows for `lit`.
  CObject3D* AddedCube(int n, float s, const CVector& p, int kind, int lit) {
    CObject3D* o = new CObject3D;
    o->Cube2(s, s, s);  // four corners a side: flat faces
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
    o->Coo = p;
    o->Rot = CVector{0, 0, 0};
    o->M.Id();
    o->M.Translation(p);
    o->Status2 = kind;
    o->Radius = o->BoxRadius = s * 0.5f * sqrtf(3.0f);
    o->Lights[0].Shadow = 1;
    for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;
    o->Properties[16] = lit;
    q->Added[n] = o;
    q->nbAdded = n + 1;
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = -1;
    q->CreateVertexBufferAdded(n, 0);
    EXPECT_TRUE(q->AddedVB[n]);
    q->AddedEdgesVB[n] = new CVertexBuffer;
    q->AddedEdgesVB[n]->CreateDegeneratedEdgesDynamicMerged(o);
    return o;
  }

  // The plane and the cube under shadow method `method`, lit by the light.
  void Build(const Row& row) {
    // As the program's method switch sets it: the point lights' and the dynamic
    // lights' methods follow the scene's.
    q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = row.method;
    q->shaders_init();
    const bool sun = row.light == Light::kSun;
    const int lit = sun ? kSun : 0;
    Plane(sun, lit);
    cube = AddedCube(0, 2 * kCubeHalf, kCubeCentre, sun ? 2 : 1, lit);
    if (sun) {
      q->DayLightVector = kSunDirection;
      q->DayLightColor.Init(1, 1, 1);
      q->nbLights = 0;
      api->lightCount = 0;
    } else {
      // Bright enough to saturate the plane in view: "Attenuation" 50 over the distance.
      api->SetLightPoint(0, kPointLight, 1, 1, 1, 0.02f, 100);
      api->EnableShadowLight(0);
      api->lightCount = 1;
      q->nbLights = 1;
    }
  }

  void BeginFrame() {
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    api->SetProjection();
    api->LoadViewMatrix(view);
  }
  std::vector<unsigned char> EndFrame(const std::string& name) {
    std::vector<unsigned char> p = ReadScreen(api, name.c_str());
    api->END();
    return p;
  }

  // One frame through QEL::Draw with shadows on; lit false: neither the day light
  // nor the lights are drawn (the ambient image).
  std::vector<unsigned char> Frame(const std::string& name, bool lit) {
    const bool sun = plane->Status == 2;
    q->activeDaylight = lit && sun;
    q->activeLights = lit && !sun;
    BeginFrame();
    q->Draw(kCamera, kTarget, (float)kGLWidth, (float)kGLHeight, 0, false, false, true, false, 1, false);
    return EndFrame(name);
  }

  // The screen point of world point p under the frame's camera (rows top first).
  Point2 Screen(const CVector& p) {
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->SetProjection();
    api->LoadViewMatrix(view);
    api->LoadWorldMatrixId();
    const CVector s = api->Project(p);
    return Point2{s.x, s.y};
  }

  // The cube's shadow on the plane on screen: its corners pushed from the light
  // (the day light's map along its direction, its shadow volumes from the stand-in
  // light 100 back along it from the cube).
  std::vector<Point2> ShadowOnScreen(const Row& row) {
    std::vector<Point2> s;
    const CVector proxy = kCubeCentre - kSunDirection * 100.0f;
    for (int k = 0; k < 8; ++k) {
      const CVector c = Corner(k);
      CVector onPlane;
      if (row.light == Light::kPoint) onPlane = FromPoint(kPointLight, c);
      else if (row.method == 0) onPlane = FromPoint(proxy, c);
      else onPlane = AlongDirection(kSunDirection, c);
      s.push_back(Screen(onPlane));
    }
    return Hull(s);
  }
  // The pixels more than a pixel inside the cube's top face on screen.
  std::vector<std::pair<int, int>> TopOfCube() {
    std::vector<Point2> corners;
    for (int k = 0; k < 8; ++k)
      if (k & 2) corners.push_back(Screen(Corner(k)));
    const std::vector<Point2> face = Hull(corners);
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < kGLHeight; ++y)
      for (int x = 0; x < kGLWidth; ++x)
        if (Inside(face, Point2{x + 0.5, y + 0.5}) > 1) pixels.push_back({x, y});
    return pixels;
  }
  std::vector<Point2> CubeOnScreen() {
    std::vector<Point2> s;
    for (int k = 0; k < 8; ++k) s.push_back(Screen(Corner(k)));
    return Hull(s);
  }

  // Plane pixels (the ambient image's level) clear of the cube by more than two
  // pixels, more than two pixels inside or outside the shadow.
  Regions Split(const std::vector<unsigned char>& ambient, const std::vector<Point2>& shadow) {
    const std::vector<Point2> cubeHull = CubeOnScreen();
    Regions r;
    for (int y = 0; y < kGLHeight; ++y)
      for (int x = 0; x < kGLWidth; ++x) {
        const Point2 c{x + 0.5, y + 0.5};
        const std::vector<int> a = PixelAt(ambient, kGLWidth, x, y);
        if (abs(a[1] - kAmbientLevel) > 3 || Inside(cubeHull, c) > -2) continue;
        const double d = Inside(shadow, c);
        if (d > 2) r.shadow.push_back({x, y});
        else if (d < -2) r.lit.push_back({x, y});
      }
    return r;
  }

  // Per channel, the smallest and largest gain of the lit image over the ambient one.
  static std::pair<int, int> Gain(const std::vector<unsigned char>& ambient, const std::vector<unsigned char>& lit,
                                  const std::vector<std::pair<int, int>>& pixels) {
    int low = 255, high = -255;
    for (const auto& p : pixels) {
      const std::vector<int> a = PixelAt(ambient, kGLWidth, p.first, p.second);
      const std::vector<int> l = PixelAt(lit, kGLWidth, p.first, p.second);
      for (int c = 0; c < 3; ++c) low = std::min(low, l[c] - a[c]), high = std::max(high, l[c] - a[c]);
    }
    return {low, high};
  }

  // The lowest (or, highest true, the highest) channel value of the pixels.
  static int Level(const std::vector<unsigned char>& image, const std::vector<std::pair<int, int>>& pixels,
                   bool highest) {
    int v = highest ? 0 : 255;
    for (const auto& p : pixels) {
      const std::vector<int> c = PixelAt(image, kGLWidth, p.first, p.second);
      for (int k = 0; k < 3; ++k) v = highest ? std::max(v, c[k]) : std::min(v, c[k]);
    }
    return v;
  }

  // Plane pixels within four pixels of the shadow's border whose gain is neither
  // the shadow's (up to 10) nor the lit plane's (within 10 of full): the soft edge.
  int EdgeBand(const std::vector<unsigned char>& ambient, const std::vector<unsigned char>& lit,
               const std::vector<Point2>& shadow, int full) {
    const std::vector<Point2> cubeHull = CubeOnScreen();
    int band = 0;
    for (int y = 0; y < kGLHeight; ++y)
      for (int x = 0; x < kGLWidth; ++x) {
        const Point2 c{x + 0.5, y + 0.5};
        const std::vector<int> a = PixelAt(ambient, kGLWidth, x, y);
        if (abs(a[1] - kAmbientLevel) > 3 || Inside(cubeHull, c) > -2 || fabs(Inside(shadow, c)) > 4) continue;
        const int g = PixelAt(lit, kGLWidth, x, y)[1] - a[1];
        band += g > 10 && g < full - 10;
      }
    return band;
  }

  CObject3D* carrier = nullptr;
};

class ScenePassShadows : public ScenePassesGL, public ::testing::WithParamInterface<Row> {};

// The cube's shadow keeps the ambient image (within 3 at its centre and inside its
// border), the plane outside it gains at least 40 in every channel over the
// ambient image, the border lies within two pixels of the computed one, and the
// cube's face toward the light gains as the plane does.
TEST_P(ScenePassShadows, ShadowOfTheCubeOnTheLitPlane) {
  const Row row = GetParam();
  Build(row);
  const std::string name = RowName(row);
  const std::vector<unsigned char> ambient = Frame(name + "_ambient", false);
  const std::vector<unsigned char> lit = Frame(name, true);
  ASSERT_EQ(ambient.size(), (size_t)kGLWidth * kGLHeight * 4);
  ASSERT_EQ(lit.size(), ambient.size());

  const std::vector<Point2> shadow = ShadowOnScreen(row);
  ASSERT_GE(shadow.size(), 4u);
  const Regions r = Split(ambient, shadow);
  ASSERT_GT(r.shadow.size(), 30u) << "the shadow shows beside the cube";
  ASSERT_GT(r.lit.size(), (size_t)kGLWidth * kGLHeight / 3);

  // The centre of what shows of the shadow beside the cube.
  const std::pair<int, int> centre = Deepest(shadow, r.shadow);
  const std::vector<int> c = PixelAt(lit, kGLWidth, centre.first, centre.second);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], kAmbientLevel, 3) << "shadow centre, channel " << k;

  const std::pair<int, int> inShadow = Gain(ambient, lit, r.shadow);
  EXPECT_GE(inShadow.first, -3);
  EXPECT_LE(inShadow.second, 3) << "a lit pixel inside the shadow";
  const std::pair<int, int> onLit = Gain(ambient, lit, r.lit);
  EXPECT_GE(onLit.first, 40) << "a pixel outside the shadow is not lit";
  EXPECT_GE(Level(lit, r.lit, false) - Level(lit, r.shadow, true), 40) << "the shadow is darker than the lit plane";

  // The cube's top, which faces the light, is lit too (it casts, it is not in
  // its own shadow).
  const std::vector<std::pair<int, int>> top = TopOfCube();
  ASSERT_GT(top.size(), 10u);
  EXPECT_GE(Gain(ambient, lit, top).first, 40) << "the cube's lit face";
}

INSTANTIATE_TEST_SUITE_P(Methods, ScenePassShadows,
                         ::testing::Values(Row{0, Light::kPoint}, Row{0, Light::kSun}, Row{1, Light::kPoint},
                                           Row{1, Light::kSun}, Row{2, Light::kPoint}, Row{2, Light::kSun},
                                           Row{3, Light::kPoint}, Row{3, Light::kSun}),
                         [](const ::testing::TestParamInfo<Row>& info) { return RowName(info.param); });

// The soft maps blur the shadow's edge: more pixels of intermediate value along the
// border under method 3 than under the direct maps of method 2.
TEST_F(ScenePassesGL, SoftMapsWidenTheShadowEdge) {
  int band[2] = {};
  for (int m = 0; m < 2; ++m) {
    const Row row{2 + m, Light::kSun};
    Build(row);
    const std::vector<unsigned char> ambient = Frame(RowName(row) + "_edge_ambient", false);
    const std::vector<unsigned char> lit = Frame(RowName(row) + "_edge", true);
    ASSERT_EQ(lit.size(), (size_t)kGLWidth * kGLHeight * 4);
    const Regions r = Split(ambient, ShadowOnScreen(row));
    band[m] = EdgeBand(ambient, lit, ShadowOnScreen(row), Gain(ambient, lit, r.lit).first);
    TearDown();
    SetUp();
  }
  EXPECT_GT(band[1], band[0]) << "direct " << band[0] << ", soft " << band[1];
}

// Lights that added objects carry, drawn after the frame by DrawDynamicLighting: a
// spot light (type 1) lights the plane at its foot; a projected-map light (type 666)
// projects its one-colour map (red) only inside the map's footprint, whose edge
// falls on the plane in view. The carrier is turned over: its +y axis points down.
class CarriedLights : public ScenePassesGL {
 protected:
  const CVector kCarrier{1, 3, 5};
  static constexpr float kHalfAngle = 67.5f;

  void BuildCarried(int type) {
    q->shadowsMethod = 0;
    q->shaders_init();
    Plane(false, -1);
    static char red[4 * 4 * 4];
    for (int i = 0; i < 16; ++i) red[4 * i] = red[4 * i + 3] = (char)255;
    api->CreateTexture(2, 4, 4, red, 4, 4, 0);
    carrier = AddedCube(0, 0.5f, kCarrier, 1, -1);
    carrier->Rot = CVector{180, 0, 0};
    carrier->M.Id();
    carrier->M.RotationDegre(180, 0, 0);
    carrier->M.Translation(kCarrier);
    carrier->Lights[0].Shadow = 0;
    q->AddedVisible[0] = 0;  // the light goes on, the object is not drawn
    CObjectLight& l = carrier->Lights[0];
    l.Pos = CVector{0, 0, 0};
    l.Color.Init(1, 1, 1);
    l.Att = 0.02f;
    l.Range = 30;
    l.Type = type;
    l.World = 1;
    l.Quality = 1;
    l.Falloff = 0.042f;
    l.Rad = 1;
    carrier->LightNT[0] = 2;
    q->nbLights = 0;
    api->lightCount = 0;
  }
  std::vector<unsigned char> CarriedFrame(const std::string& name, bool lights) {
    q->activeDaylight = q->activeLights = 0;
    BeginFrame();
    q->Draw(kCamera, kTarget, (float)kGLWidth, (float)kGLHeight, 0, false, false, false, false, 0, false);
    if (lights) q->DrawDynamicLighting(false);
    return EndFrame(name);
  }
  // The map's footprint on the plane, on screen: its corners through Screen. The
  // projector looks straight down from the carrier with world z as its up axis
  // (View's choice for a vertical direction); its 135-degree projection takes the
  // window's aspect, so a point dx, dz off the foot projects to q = (dx h / (w t),
  // dz / t) / y, t = tan 67.5 and y the carrier's height. Map radius 1 samples the
  // map at 0.5 + q, which counts inside 0.001..0.999.
  std::vector<Point2> FootprintOnScreen() {
    const double t = tan(kHalfAngle * M_PI / 180);
    const double hz = 0.499 * t * kCarrier.y, hx = hz * kGLWidth / kGLHeight;
    std::vector<Point2> s;
    for (int k = 0; k < 4; ++k) {
      const CVector c{(float)(kCarrier.x + (k & 1 ? hx : -hx)), 0, (float)(kCarrier.z + (k & 2 ? hz : -hz))};
      s.push_back(Screen(c));
    }
    return Hull(s);
  }
};

TEST_F(CarriedLights, SpotLightLightsThePlaneBelowIt) {
  BuildCarried(1);
  const std::vector<unsigned char> ambient = CarriedFrame("carried_spot_ambient", false);
  const std::vector<unsigned char> lit = CarriedFrame("carried_spot", true);
  ASSERT_EQ(lit.size(), (size_t)kGLWidth * kGLHeight * 4);
  const Point2 foot = Screen(CVector{kCarrier.x, 0, kCarrier.z});
  const std::vector<int> a = PixelAt(ambient, kGLWidth, (int)foot.x, (int)foot.y);
  const std::vector<int> l = PixelAt(lit, kGLWidth, (int)foot.x, (int)foot.y);
  for (int c = 0; c < 3; ++c) EXPECT_GE(l[c] - a[c], 40) << "channel " << c;
}

TEST_F(CarriedLights, ProjectedMapColoursOnlyInsideTheSpot) {
  BuildCarried(666);
  const std::vector<unsigned char> ambient = CarriedFrame("carried_map_ambient", false);
  const std::vector<unsigned char> lit = CarriedFrame("carried_map", true);
  ASSERT_EQ(lit.size(), (size_t)kGLWidth * kGLHeight * 4);
  const std::vector<Point2> spot = FootprintOnScreen();
  ASSERT_EQ(spot.size(), 4u);
  // Pixels within half a pixel of the footprint's edge may go either way.
  int inside = 0, outside = 0, wrong = 0;
  for (int y = 0; y < kGLHeight; ++y)
    for (int x = 0; x < kGLWidth; ++x) {
      const std::vector<int> a = PixelAt(ambient, kGLWidth, x, y);
      if (abs(a[1] - kAmbientLevel) > 3) continue;  // not the plane
      const std::vector<int> l = PixelAt(lit, kGLWidth, x, y);
      const double d = Inside(spot, Point2{x + 0.5, y + 0.5});
      if (d > 0.5) {
        // Inside: red added, green and blue kept.
        ++inside;
        wrong += l[0] - a[0] < 40 || abs(l[1] - a[1]) > 3 || abs(l[2] - a[2]) > 3;
      } else if (d < -0.5) {
        ++outside;
        wrong += abs(l[0] - a[0]) > 3 || abs(l[1] - a[1]) > 3 || abs(l[2] - a[2]) > 3;
      }
    }
  EXPECT_GT(inside, 50);
  EXPECT_GT(outside, 50);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
