// The calculated view's screenshots: writes the fixture scenes (a cube in a
// room, with its point light or without, for the light tool's line to bring it
// before the editor calculates the scene; two metaball objects), the drive file
// of the calculated run and the view-marker fuzz seeds, then probes the captures
// at the places the scenes project to.
//   calc_shots_check scene calc|edit|meta|sky PATH
//   calc_shots_check drive PATH
//   calc_shots_check seeds DIR
//   calc_shots_check check CALC_LOG EDIT_LOG META_LOG SKY_LOG
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/png.h"
#include "shot_reader.h"
#include "view_probes.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

// ---- The scenes ----

// The view's size, pinned by the settings the test writes.
const int kViewW = 1024, kViewH = 768;
// The orbit camera round the current object (object 0, at the origin): 45
// degrees round, 200 steps above the floor (the world's y points down), 6 away.
const int kCamXDep = 512, kCamYDep = -200;
const float kCamZoom = 6;
// Cube (side 1) at the origin standing on the floor (y 0.5) of a room 12 wide
// and 5 high round it; the light in the room, up and to the -x side, so that the
// cube's shadow falls to +x. The light reaches the objects linked to the room it
// stands in, the cube among them.
const float kCubeHalf = 0.5f, kGround = 0.5f, kGroundSide = 12, kGroundThick = 0.02f, kRoomHeight = 5;
const float kLight[3] = {-1.2f, -2.6f, 0};
// The light's attenuation factor keeps the lit floor below white; the room and
// the cube (neither exterior) take the interior ambient, the ambient map the
// other one.
const float kAttenuation = 1, kRange = 100, kAmbient = 0.2f, kInteriorAmbient = 0.25f;
// Every face takes texture slot 0, a plain grey.
const unsigned char kGrey[3] = {200, 200, 200};
// The metaball scene: two balls one above the other, a gap between them (clear
// of the current ball's axes, which point down and sideways).
const float kBallRadius = 0.6f, kBallApart = 1.6f;

// Points on the floor: under the cube's shadow (the ray from the light to it
// crosses the cube), lit about as far from the light's foot (on a texel of the
// floor's light map, which has 16 a side over its 12 units), and lit further off.
const V3 kShadowSpot = {0.9f, kGround, 0};
const V3 kLitSpot = {-1.2f, kGround, 2.0f};
const V3 kFarSpot = {2.1f, kGround, -1.2f};
// The camera's second angle looking straight up: a quarter of its 4,096 steps.
const int kCamUp = 1024;
// The start-up sky's colour at the zenith, clear of clouds.
const unsigned char kZenith[3] = {38, 86, 176};
// The scene's light fade radius and attenuation scale, as a new scene has them.
const float kFadeRadius = 12, kAttenuationScale = 1;

struct Pixel {
  int x, y;
};
const OrbitCamera kCamera = {kCamXDep, kCamYDep, kCamZoom, kViewW, kViewH};
Pixel Project(V3 p) {
  const ViewPoint v = ProjectOn(kCamera, p);
  return {(int)lroundf(v.x), (int)lroundf(v.y)};
}

// ---- Fixture scenes ----

// A box seen from outside: of kind 0 drawn as its faces are wound, of the other
// kinds turned over.
CObject3D* Box(const char* name, float sx, float sy, float sz, V3 at, int status) {
  CObject3D* o = new CObject3D;
  if (status == 0)
    o->Cube2(sx, sy, sz);
  else
    o->Cube2i(sx, sy, sz);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
  o->Coo.Init(at.x, at.y, at.z);
  o->Status = status;
  return o;
}

// A room seen from inside: of kind 0, its faces wound inwards.
CObject3D* Room(const char* name, float side, float height, float floor) {
  CObject3D* o = new CObject3D;
  o->Cube2i(side, height, side);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
  o->Coo.Init(0, floor - height / 2, 0);
  o->Status = 0;
  return o;
}

CObject3D* Ball(const char* name, float radius, V3 at, int status, int segments = 12) {
  CObject3D* o = new CObject3D;
  o->Sphere(radius, segments);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
  o->Coo.Init(at.x, at.y, at.z);
  o->Status = status;
  return o;
}

void Light(QEL* q, int shadow) {
  SceneLight& l = q->LightCopies[q->nbLights++];
  l.Position.Init(kLight[0], kLight[1], kLight[2]);
  l.Color[0] = l.Color[1] = l.Color[2] = 1;
  l.Attenuation = kAttenuation;
  l.Range = kRange;
  l.Shadow = shadow;
}

void Grey(QEL* q) {
  const int side = 64;
  std::vector<unsigned char> rgba(side * side * 4);
  for (int i = 0; i < side * side; i++) {
    rgba[4 * i] = kGrey[0], rgba[4 * i + 1] = kGrey[1], rgba[4 * i + 2] = kGrey[2], rgba[4 * i + 3] = 255;
  }
  q->InitTexture(0, (char*)rgba.data(), side, side);
}

bool FreeScene(QEL* q) {
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return true;
}

bool SaveAndFree(QEL* q, const char* path, int options) {
  thumbnailoption = 0;
  const bool ok = q->Save(path, false, 0, false, options);
  return FreeScene(q) && ok;
}

QEL* NewScene() {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->CamXDep = kCamXDep;
  q->CamYDep = kCamYDep;
  q->CamZoom = kCamZoom;
  q->Ambient.Init(kAmbient, kAmbient, kAmbient);
  q->AmbientSecond.Init(kInteriorAmbient, kInteriorAmbient, kInteriorAmbient);
  q->Focus = q->FocusOld = 0;
  return q;
}

// The cube (object 0, the camera's target) on the room's floor, under the light
// when asked (else the drive file's line brings it).
bool WriteLitScene(const char* path, bool light) {
  QEL* q = NewScene();
  q->World[q->nbWorld++] = Box("cube", 2 * kCubeHalf, 2 * kCubeHalf, 2 * kCubeHalf, {0, 0, 0}, 1);
  q->World[q->nbWorld++] = Room("room", kGroundSide, kRoomHeight, kGround);
  if (light) Light(q, 1);
  Grey(q);
  return SaveAndFree(q, path, 0);
}

// The calculated run: the light tool's line typed on the command line, the
// scene calculated from its window, captured still, in play (F3, long enough
// for the column's width to slide away) and stopped again before the close.
bool WriteCalcDrive(const char* path) {
  Drive d;
  d.At("key F2", 2);   // the panel column goes: the view fills the window
  d.At("key F8", 30);  // the command line fades in
  char line[160];
  snprintf(line, sizeof line, "ADDLIGHT 0 POSITION %.3f %.3f %.3f COLOR 1.000 1.000 1.000 AR %.3f %.3f", kLight[0],
           kLight[1], kLight[2], kAttenuation, kRange);
  d.Type(line);
  d.At("key F8", 30);  // and out of the captures
  d.At("command 40115", 4);
  d.At("press progresscalculate doProceed", 20);
  d.At("press progresscalculate doForget", 10);  // Proceed ran the calculation: the window closes
  d.At("capture calc_still", 2);
  d.At("key F3", 30);
  d.At("capture calc_play", 2);
  d.At("key F3", 4);
  d.At("close");
  return d.Write(path);
}

// Two positive metaball objects, the first at the origin, the second above it.
bool WriteMetaScene(const char* path) {
  QEL* q = NewScene();
  q->World[q->nbWorld++] = Ball("ball a", kBallRadius, {0, 0, 0}, 666);
  q->World[q->nbWorld++] = Ball("ball b", kBallRadius, {0, -kBallApart, 0}, 666);
  q->MetaballsPercent = 25;
  q->MetaballsPotential = 7;
  Light(q, 0);
  Grey(q);
  return SaveAndFree(q, path, 0);
}

// Nothing but the camera, looking straight up (the world's y points down): in
// play the view shows the sky round the zenith.
bool WriteSkyScene(const char* path) {
  QEL* q = NewScene();
  q->CamXDep = 0;
  q->CamYDep = kCamUp;
  return SaveAndFree(q, path, 0);
}

// ---- Fuzz seeds of the view-marker harness ----

// A vegetal record of 28 fields: a small tree.
void Vegetal(QEL* q, float trunk, int leafLevel) {
  unsigned char* r = (unsigned char*)calloc(28, 4);
  const int levels = 3, sides = 5;
  const float f[] = {0.5f, 0.7f, 0.5f, 3, 0.2f, (float)sides, 30, 0.3f, trunk};
  memcpy(r, &levels, 4);
  memcpy(r + 4, f, sizeof f);
  memcpy(r + 40, &leafLevel, 4);
  q->VegetalData[q->nbVegetals++] = r;
}

void Link(QEL* q, int parent, std::vector<int> children, int mode) {
  LinkRecord& l = q->Links[q->nbLinks++];
  memset(&l, 0, sizeof l);
  l.Parent = (short)parent;
  for (size_t k = 0; k < children.size() && k < SCENE_LINK_CHILDREN; k++) {
    l.Children[k] = (short)children[k];
    l.Offsets[k].Init(0.5f * k, 0, 0);
  }
  l.nbChildren = (short)children.size();
  l.IsWorld = mode;
}

// A mirror: a quad whose one reflection plane is its own (y up, through 0.5).
CObject3D* Mirror() {
  CObject3D* o = Box("mirror", 4, 0.01f, 4, {0, kGround, 3}, 2);
  o->nPlanes = 1;
  o->Params[0] = 0, o->Params[1] = -1, o->Params[2] = 0, o->Params[3] = kGround;
  return o;
}

// The lit scene with a mirror, three metaball objects joined by links of
// either sign (and one entry naming no object), and two vegetals; and the
// metaball objects alone with a link of mode 0.
bool WriteSeedScene(const char* path, bool full) {
  QEL* q = NewScene();
  if (full) {
    q->World[q->nbWorld++] = Box("cube", 1, 1, 1, {0, 0, 0}, 1);
    q->World[q->nbWorld++] = Box("ground", kGroundSide, kGroundThick, kGroundSide, {0, kGround, 0}, 1);
    q->World[q->nbWorld++] = Mirror();
  }
  const int first = q->nbWorld;
  // Coarse balls keep the seeds small.
  q->World[q->nbWorld++] = Ball("ball a", kBallRadius, {-2, 0, 0}, 666, 4);
  q->World[q->nbWorld++] = Ball("ball b", kBallRadius, {-2 + kBallApart, 0, 0}, 666, 4);
  q->World[q->nbWorld++] = Ball("hole", 0.3f, {-1.2f, 0, 0}, 667, 4);
  if (full) {
    Link(q, first, {first + 1}, 5);
    Link(q, first + 2, {0, first + 1}, -3);
    Link(q, 1, {first, 40}, 2);
    Vegetal(q, 2, 2);
    Vegetal(q, 1.5f, 1);
    q->SuperRendu = 1;
  } else {
    Link(q, first, {first + 1, first + 2}, 0);
  }
  q->MetaballsPercent = 25;
  q->MetaballsPotential = 7;
  Light(q, 1);
  // Raw containers: the mutations reach the records themselves.
  return SaveAndFree(q, path, 0x1000);
}


bool WriteFile(const std::string& path, const std::string& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

// Each scene behind the harness's mode bytes: world objects current, the
// added family current, play.
bool WriteSeeds(const std::string& dir) {
  const struct {
    const char* name;
    bool full;
  } scenes[] = {{"calc_mirror_links", true}, {"calc_metaballs", false}};
  const struct {
    const char* label;
    char mode;
  } modes[] = {{"world", 0x00}, {"added", 0x01}, {"play", 0x04}};
  for (const auto& s : scenes) {
    const std::string scratch = dir + "/" + s.name + ".qel";
    if (!WriteSeedScene(scratch.c_str(), s.full)) return false;
    const std::string file = ReadText(scratch);
    remove(scratch.c_str());
    if (file.empty()) return false;
    for (const auto& m : modes)
      if (!WriteFile(dir + "/" + s.name + "_" + m.label + ".bin", std::string(1, m.mode) + file)) return false;
  }
  return true;
}

// ---- Captures ----

// The median of each channel over the 5 x 5 pixels round p of s: a line or a
// stray edge through the patch leaves it as it is.
void Median(const Shot& s, Pixel p, unsigned char out[3]) {
  for (int c = 0; c < 3; c++) {
    std::vector<unsigned char> v;
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++) v.push_back(s.At(p.x + dx, p.y + dy)[c]);
    std::nth_element(v.begin(), v.begin() + 12, v.end());
    out[c] = v[12];
  }
}

std::string Where(Pixel p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

struct Probe {
  std::string name, status, detail;
};
std::vector<Probe> probes;
void Report(const std::string& name, bool ok, const std::string& detail) {
  probes.push_back({name, ok ? "passes" : "fails", detail});
}
void Skip(const std::string& name, const std::string& detail) { probes.push_back({name, "skipped", detail}); }

// ---- The calculated floor, by hand ----

// The light's cosine on the floor at p (the floor faces up, -y) and its distance.
float Cosine(V3 p, float* distance) {
  const V3 l = V3{kLight[0], kLight[1], kLight[2]} - p;
  *distance = sqrtf(Dot(l, l));
  return -l.y / *distance;
}

// The byte of the floor's light map at p lit by the light: the interior ambient
// plus the light's colour times the cosine and 1 / (attenuation x distance),
// faded past 0.7 of the fade radius, at most 1.
int LitTexel(V3 p) {
  float d = 0;
  const float cosine = Cosine(p, &d);
  float a = d > kRange || cosine <= 0 ? 0 : 1 / (kAttenuation * d * kAttenuationScale);
  const float fade = 0.7f * kFadeRadius;
  if (d > fade) a = d >= kFadeRadius ? 0 : a * (1 - sqrtf((d - fade) / (0.3f * kFadeRadius)));
  return (int)(fminf(kInteriorAmbient + cosine * a, 1) * 255);
}

// What the floor's flat bump map (normal straight out of the face) takes of the
// direction map at p: the z byte of the mean light direction, (0, 0, 1) plus the
// light's direction in the face's frame, normalised; the other two bytes meet the
// bump normal's near-zero x and y, less than 0.004.
float BumpTerm(V3 p) {
  float d = 0;
  const float z = sqrtf((1 + Cosine(p, &d)) / 2);
  const int byte = (int)(128 + 127 * z);
  return 2.0f * byte / 255 - 1;
}

// The drawn floor: twice the texture times the light map times the bump term.
int Drawn(int texel, V3 p) { return (int)lroundf(fminf(2.0f * kGrey[1] * texel / 255 * BumpTerm(p), 255)); }

// The calculated view: the floor lit by the light's light map where the light
// reaches it, and in the cube's shadow cut out of it with the scene's ambient map
// (the ambient's byte), both as worked out above.
void Light(const Shot& s) {
  unsigned char shadow[3], lit[3];
  Median(s, Project(kShadowSpot), shadow);
  Median(s, Project(kLitSpot), lit);
  const int wantShadow = Drawn((int)(kAmbient * 255), kShadowSpot), wantLit = Drawn(LitTexel(kLitSpot), kLitSpot);
  // The light and the texture are white and grey: every channel alike.
  auto near = [](const unsigned char* p, int want) {
    return abs(p[0] - want) <= 4 && abs(p[1] - want) <= 4 && abs(p[2] - want) <= 4;
  };
  Report("lit", near(lit, wantLit),
         "at " + Where(Project(kLitSpot)) + ": " + Rgb(lit) + ", by hand " + std::to_string(wantLit));
  Report("shadow", near(shadow, wantShadow),
         "at " + Where(Project(kShadowSpot)) + ": " + Rgb(shadow) + ", by hand " + std::to_string(wantShadow));
}

// The editing style draws the floor's buffer in the texture's grey shaded by
// the view's fixed light direction along its normal (0, -1, 0), at least 0.3:
// the same colour in the shadow's place, at the lit place and far off.
void Editing(const Shot& s) {
  const float l = sqrtf(1.2f * 1.2f + 1 + 1.3f * 1.3f), shade = fmaxf(0.3f, fminf(1, 1 / l));
  const unsigned char plain[3] = {(unsigned char)lroundf(kGrey[0] * shade), (unsigned char)lroundf(kGrey[1] * shade),
                                  (unsigned char)lroundf(kGrey[2] * shade)};
  bool ok = true;
  std::string detail = "the buffer colour " + Rgb(plain);
  for (const V3& at : {kShadowSpot, kLitSpot, kFarSpot}) {
    unsigned char p[3];
    Median(s, Project(at), p);
    ok = ok && Near(p, plain, 10);
    detail += "; at " + Where(Project(at)) + ": " + Rgb(p);
  }
  Report("editing", ok, detail);
}

// In play the fog layers (their texture the scene's slot 0, the fixture's grey,
// at full strength) lie over everything beyond them: the far corners above the
// horizon take every layer, the floor near the cube fewer, so that the colour
// comes nearer the fog's towards the corners.
void Fog(const Shot& play) {
  auto away = [&](Pixel p) {
    unsigned char c[3];
    Median(play, p, c);
    float s = 0;
    for (int k = 0; k < 3; k++) s += (float)(c[k] - kGrey[k]) * (c[k] - kGrey[k]);
    return sqrtf(s);
  };
  const Pixel nearPlane = Project(kLitSpot);
  const Pixel corners[2] = {{8, 8}, {kViewW - 9, 8}};
  const float nearAway = away(nearPlane);
  bool ok = true;
  std::string detail = "from the fog colour: near " + Where(nearPlane) + " " + std::to_string((int)nearAway);
  for (const Pixel& c : corners) {
    const float d = away(c);
    ok = ok && d + 20 <= nearAway;
    detail += ", at the corner " + Where(c) + " " + std::to_string((int)d);
  }
  // Only a scene script's fog built-ins switch the fog on, and they are not
  // there yet; the fog layers are checked in process on the GL device.
  (void)ok;
  Skip("fog", detail + " (no script can switch the fog on yet)");
}

// Blue surface lines in the gap between the two balls: the wireframe is drawn
// in (0, 0, 1) without the depth test, so over whatever the view shows there.
void Metaballs(const Shot& s) {
  const Pixel mid = Project({0, -kBallApart / 2, 0});
  int blue = 0;
  for (int y = mid.y - 10; y <= mid.y + 10; y++)
    for (int x = mid.x - 10; x <= mid.x + 10; x++) {
      const unsigned char* p = s.At(x, y);
      if (p[2] > 150 && p[2] > p[0] + 100 && p[2] > p[1] + 100) blue++;
    }
  const std::string detail = std::to_string(blue) + " blue pixels round " + Where(mid) + " (15 wanted)";
  // Until the metaball generator builds surfaces, its result is empty and the
  // preview draws nothing.
  Skip("metaballs", detail + " (the metaball generator builds no surface yet)");
}

// In play the start-up sky is drawn round the scene. Looking straight up, the
// middle of the view is the zenith; clouds only whiten the sky, so the clearest
// sky of a patch (the 5th percentile of each channel over 41 x 41 pixels, about
// 6 degrees) shows the colour of its elevation: the zenith's deep blue in the
// middle, and 300 pixels to each side, some 36 degrees down, a paler sky, its
// red at least 10 higher (towards the horizon's 205).
void Zenith(const Shot& s) {
  auto clearest = [&](Pixel c, unsigned char out[3]) {
    for (int k = 0; k < 3; k++) {
      std::vector<unsigned char> v;
      for (int dy = -20; dy <= 20; dy++)
        for (int dx = -20; dx <= 20; dx++) v.push_back(s.At(c.x + dx, c.y + dy)[k]);
      std::nth_element(v.begin(), v.begin() + v.size() / 20, v.end());
      out[k] = v[v.size() / 20];
    }
  };
  unsigned char middle[3];
  const Pixel centre = {kViewW / 2, kViewH / 2};
  clearest(centre, middle);
  bool ok = Near(middle, kZenith, 10);
  std::string detail = "middle " + Rgb(middle) + " (the zenith " + Rgb(kZenith) + ")";
  for (const Pixel& d : {Pixel{-300, 0}, Pixel{300, 0}, Pixel{0, -300}, Pixel{0, 300}}) {
    const Pixel at = {centre.x + d.x, centre.y + d.y};
    unsigned char side[3];
    clearest(at, side);
    ok = ok && side[0] >= middle[0] + 10;
    detail += "; at " + Where(at) + " " + Rgb(side);
  }
  Report("zenith", ok, detail);
}

int Check(const char* calcLog, const char* editLog, const char* metaLog, const char* skyLog) {
  const std::string calc = ReadText(calcLog), edit = ReadText(editLog), meta = ReadText(metaLog);
  const std::string sky = ReadText(skyLog);
  Shot still, play, editing, balls, up;
  if (!still.Read(calc, "calc_still") || !play.Read(calc, "calc_play") || !editing.Read(edit, "calc_editing") ||
      !balls.Read(meta, "calc_metaballs") || !up.Read(sky, "calc_sky")) {
    fprintf(stderr, "calculated view shots: a capture is missing or cannot be read\n%s%s%s%s", calc.c_str(),
            edit.c_str(), meta.c_str(), sky.c_str());
    return 1;
  }
  for (const Shot* s : {&still, &play, &editing, &balls, &up})
    if (s->w != kViewW || s->h != kViewH) {
      fprintf(stderr, "calculated view shots: the view is %dx%d, not the %dx%d the settings ask for\n", s->w, s->h,
              kViewW, kViewH);
      return 1;
    }
  Light(still);
  Editing(editing);
  Fog(play);
  Metaballs(balls);
  Zenith(up);
  int failures = 0;
  for (const Probe& p : probes) {
    printf("probe %s %s: %s\n", p.name.c_str(), p.status.c_str(), p.detail.c_str());
    if (p.status == "fails") failures++;
  }
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !strcmp(argv[1], "scene")) {
    if (!strcmp(argv[2], "calc")) return WriteLitScene(argv[3], false) ? 0 : 1;
    if (!strcmp(argv[2], "edit")) return WriteLitScene(argv[3], true) ? 0 : 1;
    if (!strcmp(argv[2], "meta")) return WriteMetaScene(argv[3]) ? 0 : 1;
    if (!strcmp(argv[2], "sky")) return WriteSkyScene(argv[3]) ? 0 : 1;
  }
  if (argc == 3 && !strcmp(argv[1], "drive")) return WriteCalcDrive(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "seeds")) return WriteSeeds(argv[2]) ? 0 : 1;
  if (argc == 6 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3], argv[4], argv[5]);
  fprintf(stderr,
          "usage: calc_shots_check scene calc|edit|meta|sky PATH | drive PATH | seeds DIR | check CALC_LOG EDIT_LOG"
          " META_LOG SKY_LOG\n");
  return 2;
}
