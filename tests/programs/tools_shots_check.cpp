// The modelling tools in the real editor: writes the three fixture scenes and
// the drive file of one run, then probes the captures where the tools draw.
//   - an empty scene: the default shaping path (a circle of radius 8 in the
//     y = 0 plane), then the sculpt tool started empty, its working plane, a
//     triangle of three clicks and the world object it leaves;
//   - a small cube at the origin: the path's point-edit mode, a Space rectangle
//     over three points and a move of those alone;
//   - a sphere seen from close: the inflate tool's brush sphere (posing
//     sub-mode 5, checked in the "Modes" panel), then the brush with its
//     thumbnail, its two text lines and a stroke held over ten passes.
//   tools_shots_check scenes EMPTY CUBE SPHERE
//   tools_shots_check drive PATH CUBE SPHERE
//   tools_shots_check check LOG BRUSHES_FOLDER
#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cube_scene.h"  // Required for: PlainTexture(), SaveScene(), FreeScene()
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

const float W = 1024, H = 768;
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
// The empty scene and the cube's: 20 away, looking down 35 degrees, from +z.
const OrbitCamera kFar = {0, -400, 20, 1024, 768};
// The sphere's (radius 1 at the origin): 5 away, looking down 61 degrees.
const OrbitCamera kNear = {0, -700, 5, 1024, 768};
const float kSphere = 1;
const float kFocal = 0.4f * W;
// The scene-tab bar's height at scale 1, above which the brush thumbnail sits.
const int kTabBar = 24;

std::string Point(float x, float y) { return std::to_string(Round(x)) + " " + std::to_string(Round(y) + kStrips); }
std::string At(float x, float y) { return std::to_string(Round(x)) + "," + std::to_string(Round(y)); }

// ---- Geometry ----

V3 PathPoint(int k) {
  const float a = 10 * k * 0.017453292f;
  return {8 * cosf(a), 0, 8 * sinf(a)};
}

// The ray of a view pixel from the eye.
V3 Ray(const OrbitCamera& c, float x, float y) {
  const Eye e = TheEye(c);
  return Unit(e.forward + e.right * ((x - W / 2) / kFocal) + e.down * ((y - H / 2) / kFocal));
}

// Where the ray of a pixel meets the plane z = 0.
V3 OnPlaneZ(const OrbitCamera& c, float x, float y) {
  const Eye e = TheEye(c);
  const V3 d = Ray(c, x, y);
  return e.at + d * (-e.at.z / d.z);
}

// Where the ray of a pixel first meets the sphere round the origin; false on a miss.
bool OnSphere(const OrbitCamera& c, float x, float y, V3* hit) {
  const Eye e = TheEye(c);
  const V3 d = Ray(c, x, y);
  const float b = Dot(e.at, d), q = Dot(e.at, e.at) - kSphere * kSphere, disc = b * b - q;
  if (disc < 0) return false;
  *hit = e.at + d * (-b - sqrtf(disc));
  return true;
}

// The radius in pixels of the outline of a sphere of radius r seen at distance d.
float Outline(float r, float d) { return kFocal * r / sqrtf(d * d - r * r); }

// The sculpt's triangle on the plane z = 0 (the key z faces the plane along
// z), its corners in the order that turns it to the eye, its mean at the
// origin where the camera aims.
const V3 kTriangle[3] = {{-4, 2, 0}, {4, 2, 0}, {0, -4, 0}};
// Inside it, between the grid lines of the plane (every 4/3 along x and y).
const V3 kInside[2] = {{2, 1, 0}, {-2, 1, 0}};
// Half the working plane's side once it follows the camera distance.
const float kPlaneHalf = kFar.zoom * 0.06666667f * 8;

// Where the mouse rests in the sculpt: the plane's square missed along both
// of its axes, so that no cursor line crosses it.
const float kSculptRest[2] = {1000, 740};

// The path points the rectangle takes, and their neighbours, which it leaves.
const int kTagged[3] = {8, 9, 10};
const int kUntagged[2] = {7, 11};
const int kMoves = 20;  // steps of 0.05 along -x

// Where the mouse rests by the sphere: the floor, clear of the tools.
const float kNearRest[2] = {900, 700};
// The inflate tool's mouse, right of the sphere's middle, and the brush's, on
// its left rim; fractions of the outline's radius.
const float kInflateAt = 0.8f, kBrushAt = 0.95f;
// The brush disc of the inflate cursor covers this many pixels round the
// mouse (its opaque half of a 2 x 64 R square, R = 1).
const float kCursorDisc = 32;

// The "Modes" panel's "Inflate" check (its fifth row, third button), in view
// points: the panel column (288 wide) at the right edge, the panel shown from
// 10 below the view's top, its rows from 0.3 of a title (19) lower, each 19
// high and two of the four above it 36 more for their icons; a row's buttons
// start a row's height and 2 below its offset, 53 high with icons.
const float kModesRow = 10 + 0.3f * 19 + (4 * 19 + 2 * 36) + 19 + 2;
const float kInflateCheck[2] = {W - 288 + 253, kModesRow + 26};

struct Triangle {
  float px[3][2];
  Triangle() {
    for (int i = 0; i < 3; i++) {
      const ViewPoint v = ProjectOn(kFar, kTriangle[i]);
      px[i][0] = (float)Round(v.x), px[i][1] = (float)Round(v.y);
    }
  }
};
const Triangle kClicks;

// The rectangle round the tagged points' projections, half way to their
// untagged neighbours.
struct Rectangle {
  float x1, y1, x2, y2;
  Rectangle() {
    float lo = 1e9f, hi = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int k : kTagged) {
      const ViewPoint v = ProjectOn(kFar, PathPoint(k));
      lo = std::min(lo, v.x), hi = std::max(hi, v.x), top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    }
    const ViewPoint a = ProjectOn(kFar, PathPoint(kUntagged[0])), b = ProjectOn(kFar, PathPoint(kUntagged[1]));
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    x1 = (lo + left) / 2, x2 = (hi + right) / 2, y1 = top - 10, y2 = bottom + 10;
  }
};
const Rectangle kRect;

// ---- Fixture ----

bool EmptyScene(const char* path, const OrbitCamera& c) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->CamXDep = c.xdep;
  q->CamYDep = c.ydep;
  q->CamZoom = c.zoom;
  q->Focus = q->FocusOld = -1;
  const bool ok = SaveScene(q, path);
  FreeScene(q);
  return ok;
}

// One object at the origin on a plain texture.
bool ObjectScene(const char* path, const OrbitCamera& c, bool sphere, const unsigned char* rgb) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  CObject3D* o = new CObject3D;
  if (sphere)
    o->Sphere(kSphere, 32);
  else
    o->Cube2(0.5f, 0.5f, 0.5f);
  snprintf(o->Name, sizeof o->Name, sphere ? "sphere" : "cube");
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
  q->World[q->nbWorld++] = o;
  q->Focus = q->FocusOld = 0;
  q->CamXDep = c.xdep;
  q->CamYDep = c.ydep;
  q->CamZoom = c.zoom;
  PlainTexture(q, rgb);
  const bool ok = SaveScene(q, path);
  FreeScene(q);
  return ok;
}

bool WriteScenes(const char* empty, const char* cube, const char* sphere) {
  // The sphere blue, so that neither the floor nor the orange glow round the
  // current object passes for it.
  const unsigned char grey[3] = {160, 160, 160}, blue[3] = {40, 70, 230};
  return EmptyScene(empty, kFar) && ObjectScene(cube, kFar, false, grey) && ObjectScene(sphere, kNear, true, blue);
}

// ---- Drive ----

void Rest(Drive& d, const float* at, int wait) { d.At("move " + Point(at[0], at[1]), wait); }

void Click(Drive& d, float x, float y) {
  d.At("move " + Point(x, y), 3);
  d.At("press " + Point(x, y), 3);
  d.At("release " + Point(x, y), 4);
}

bool WriteDrive(const char* path, const char* cube, const char* sphere) {
  Drive d;
  d.At("key F2", 16);  // the panel column goes: the view fills the window
  Rest(d, kSculptRest, 4);
  d.At("capture tools_path", 2);

  // The sculpt tool from an empty scene, its plane turned to face z.
  d.At("command 15563", 4);
  d.At("key z", 100);  // the plane grows to follow the camera distance
  d.At("capture tools_sculpt_plane", 2);
  for (const float* p : kClicks.px) Click(d, p[0], p[1]);
  Rest(d, kSculptRest, 50);  // the plane's centre comes back to the origin
  d.At("capture tools_sculpt_triangle", 2);
  d.At("command 15563", 12);  // leaving the tool stores the mesh
  d.At("capture tools_sculpt_left", 2);

  // The path's point-edit mode beside a small cube, three points tagged.
  d.At("act 41 " + std::string(cube), 40);
  d.At("command 45000", 4);
  d.At("down Space");
  d.At("press " + Point(kRect.x1, kRect.y1));
  for (int i = 1; i <= 12; i++)
    d.At("move " + Point(kRect.x1 + (kRect.x2 - kRect.x1) * i / 12, kRect.y1 + (kRect.y2 - kRect.y1) * i / 12));
  d.At("release " + Point(kRect.x2, kRect.y2), 2);
  d.At("up Space", 4);
  Rest(d, kSculptRest, 4);
  d.At("capture tools_path_tagged", 2);
  for (int i = 0; i < kMoves; i++) d.At("command 40045");
  d.At("capture tools_path_moved", 4);
  d.At("command 45000", 4);

  // The sphere: posing sub-mode 5 checked in the "Modes" panel.
  d.At("act 41 " + std::string(sphere), 40);
  Rest(d, kNearRest, 6);
  d.At("capture tools_sphere", 2);
  d.At("key F2", 20);  // the column comes back
  d.At("command 40305", 10);
  Click(d, kInflateCheck[0], kInflateCheck[1]);
  d.At("key F2", 20);
  d.At("move " + Point(W / 2 + kInflateAt * Outline(kSphere, kNear.zoom), H / 2), 8);
  d.At("capture tools_inflate", 2);
  d.At("command 40305", 6);

  // The brush: its thumbnail and texts, then a stroke on the left rim.
  d.At("command 57275", 6);
  Rest(d, kNearRest, 10);
  d.At("capture tools_brush", 2);
  const float bx = W / 2 - kBrushAt * Outline(kSphere, kNear.zoom), by = H / 2;
  d.At("move " + Point(bx, by), 6);
  d.At("press " + Point(bx, by), 10);
  d.At("release " + Point(bx, by), 2);
  Rest(d, kNearRest, 10);
  d.At("capture tools_brush_stroke", 2);
  d.At("command 57275", 4);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

Probes probes;


// The first pixel within r of (x, y) that passes, else the one at (x, y).
template <typename Test>
const unsigned char* Found(const Shot& s, float x, float y, int r, Test test) {
  for (int dy = -r; dy <= r; dy++)
    for (int dx = -r; dx <= r; dx++)
      if (test(s.At(Round(x) + dx, Round(y) + dy))) return s.At(Round(x) + dx, Round(y) + dy);
  return s.At(Round(x), Round(y));
}

bool Blue(const unsigned char* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }
bool Red(const unsigned char* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
const unsigned char kPlaneGreen[3] = {128, 255, 102};
bool PlaneGreen(const unsigned char* p) { return Near(p, kPlaneGreen, 8); }
bool Cyan(const unsigned char* p) { return p[1] > p[0] + 40 && p[2] > p[0] + 40 && abs(p[1] - p[2]) < 40; }

void DefaultPath(const Shot& s) {
  // The segments' middles that the view shows, away from its edges.
  int shown = 0, blue = 0;
  std::string missed;
  for (int i = 0; i < 36; i += 3) {
    const V3 a = PathPoint(i), b = PathPoint(i + 1);
    const ViewPoint m = ProjectOn(kFar, (a + b) * 0.5f);
    if (m.depth <= 0 || m.x < 10 || m.y < 40 || m.x > W - 10 || m.y > H - 10) continue;
    shown++;
    if (Around(s, m.x, m.y, 3, Blue))
      blue++;
    else
      missed += " " + std::to_string(i) + " at " + At(m.x, m.y) + ": " + Rgb(s.At(Round(m.x), Round(m.y)));
  }
  probes.Report("path circle", shown >= 8 && blue == shown,
                std::to_string(blue) + " of " + std::to_string(shown) + " segments blue" + missed);
  // Point 0 lies on the floor grid's red x axis (a row of the view): the
  // diamond shows in the rows round it that the axis leaves grey 12 px aside.
  const ViewPoint p0 = ProjectOn(kFar, PathPoint(0));
  bool diamond = false;
  for (int dy = -3; dy <= 3; dy++) {
    const float y = p0.y + dy;
    if (Red(s.At(Round(p0.x - 12), Round(y))) || Red(s.At(Round(p0.x + 12), Round(y)))) continue;
    for (int dx = -3; dx <= 3; dx++) diamond = diamond || Red(s.At(Round(p0.x) + dx, Round(y)));
  }
  probes.Report("path point 0", diamond, "red diamond at " + At(p0.x, p0.y) + ": " + Rgb(Found(s, p0.x, p0.y, 3, Red)));
}

void Sculpt(const Shot& start, const Shot& plane, const Shot& triangle, const Shot& left) {
  const unsigned char* c = Found(plane, W / 2, H / 2, 3, PlaneGreen);
  probes.Report("sculpt plane", Around(plane, W / 2, H / 2, 3, PlaneGreen),
                "at the view's centre: " + Rgb(c) + ", the plane " + Rgb(kPlaneGreen));
  for (const V3& p : kInside) {
    const ViewPoint v = ProjectOn(kFar, p);
    const unsigned char *before = plane.At(Round(v.x), Round(v.y)), *after = triangle.At(Round(v.x), Round(v.y));
    const bool covered = !Around(triangle, v.x, v.y, 1, PlaneGreen);
    probes.Report("sculpt triangle", Around(plane, v.x, v.y, 3, PlaneGreen) && covered,
                  "inside at " + At(v.x, v.y) + ": " + Rgb(before) + " -> " + Rgb(after));
    const unsigned char *empty = start.At(Round(v.x), Round(v.y)), *kept = left.At(Round(v.x), Round(v.y));
    probes.Report("sculpt left", Distance(empty, kept) > 30 && !PlaneGreen(kept),
                  "the world object at " + At(v.x, v.y) + ": " + Rgb(empty) + " -> " + Rgb(kept));
  }
}

void PathEdit(const Shot& tagged, const Shot& moved) {
  for (int k : kTagged) {
    const ViewPoint v = ProjectOn(kFar, PathPoint(k));
    const ViewPoint m = ProjectOn(kFar, PathPoint(k) + V3{-0.05f * kMoves, 0, 0});
    probes.Report("path tagged", Around(tagged, v.x, v.y, 3, Red),
                  "point " + std::to_string(k) + " at " + At(v.x, v.y) + ": " + Rgb(Found(tagged, v.x, v.y, 3, Red)));
    probes.Report("path moved", Around(moved, m.x, m.y, 3, Red) && !Around(moved, v.x, v.y, 2, Red),
                  "point " + std::to_string(k) + " from " + At(v.x, v.y) + " to " + At(m.x, m.y) + ": " +
                      Rgb(Found(moved, m.x, m.y, 3, Red)));
  }
  for (int k : kUntagged) {
    const ViewPoint v = ProjectOn(kFar, PathPoint(k));
    const bool kept = !Around(tagged, v.x, v.y, 2, Red) && !Around(moved, v.x, v.y, 2, Red) &&
                      Around(moved, v.x, v.y, 3, Blue);
    probes.Report("path untagged", kept,
                  "point " + std::to_string(k) + " at " + At(v.x, v.y) + ": " + Rgb(Found(moved, v.x, v.y, 3, Blue)));
  }
}

void Inflate(const Shot& before, const Shot& s) {
  // The mouse on the sphere, the brush sphere (radius 1) round the point under
  // it: its inside shows where neither the object nor the cursor disc covers
  // it, right of the mouse.
  const float mx = (float)Round(W / 2 + kInflateAt * Outline(kSphere, kNear.zoom)), my = H / 2;
  V3 hit;
  if (!OnSphere(kNear, mx, my, &hit)) {
    probes.Report("inflate sphere", false, "the mouse misses the sphere");
    return;
  }
  const float far = Outline(1, sqrtf(Dot(hit - TheEye(kNear).at, hit - TheEye(kNear).at)));
  const float near = std::max(W / 2 + Outline(kSphere, kNear.zoom) - mx, kCursorDisc);
  const float x = mx + (near + far) / 2;
  const unsigned char *c = Found(s, x, my, 3, Cyan), *b = before.At(Round(x), Round(my));
  probes.Report("inflate sphere", far - near > 10 && Around(s, x, my, 3, Cyan) && !Cyan(b),
                "inside the brush sphere at " + At(x, my) + " (mouse " + At(mx, my) + "): " + Rgb(b) + " -> " + Rgb(c));
}

// The first image of the brushes folder in name order, read as grey.
bool FirstBrush(const char* folder, IMAGE_DATAS* im, std::string* name) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder)) {
    while (dirent* e = readdir(d)) {
      const size_t n = strlen(e->d_name);
      if (n > 4 && !strcasecmp(e->d_name + n - 4, ".png")) names.push_back(e->d_name);
    }
    closedir(d);
  }
  if (names.empty()) return false;
  std::sort(names.begin(), names.end());
  *name = names[0];
  READ_PNG((std::string(folder) + "/" + names[0]).c_str(), im, 0);
  return im->data && im->width > 0 && im->height > 0;
}

void BrushImage(const Shot& before, const Shot& s, const char* folder) {
  IMAGE_DATAS im = {};
  std::string name;
  const bool found = FirstBrush(folder, &im, &name);
  if (!found) probes.Report("brush thumbnail", false, std::string("no image in ") + folder);
  const int channels = im.grayscale ? 1 : 4;
  const float spots[][2] = {{0.5f, 0.5f}, {0.12f, 0.12f}, {0.8f, 0.3f}, {0.3f, 0.75f}};
  for (const float* t : spots) {
    if (!found) break;
    const int ix = (int)(t[0] * (im.width - 1)), iy = (int)(t[1] * (im.height - 1));
    const int g = im.data[((size_t)iy * im.width + ix) * channels];
    const float x = 6 + 128 * t[0], y = kTabBar + 6 + 128 * t[1];
    const unsigned char want[3] = {(unsigned char)g, (unsigned char)g, (unsigned char)g};
    probes.Report("brush thumbnail", Around(s, x, y, 3, [&](const unsigned char* p) { return Near(p, want, 10); }),
                  name + " grey " + std::to_string(g) + " at " + At(x, y) + ": " + Rgb(s.At(Round(x), Round(y))));
  }
  ImageFree(&im);
  // The two lines of text below it (their glyphs' tops at H + 140 and H + 160):
  // ink where the view showed only the floor and the wallpaper before, the
  // path's lines (drawn then, not while the brush is on) left aside.
  auto path = [](const unsigned char* p) { return p[0] < 60 && p[2] > 200; };
  const char* const lines[2] = {"Force", "Scale"};
  for (int k = 0; k < 2; k++) {
    const int top = kTabBar + 138 + 20 * k;
    int ink = 0;
    for (int y = top; y < top + 20; y++)
      for (int x = 5; x < 260; x++) ink += !path(before.At(x, y)) && Distance(s.At(x, y), before.At(x, y)) > 60;
    probes.Report("brush text", ink >= 20,
                  std::string(lines[k]) + " line: " + std::to_string(ink) + " pixels of ink in rows " +
                      std::to_string(top) + ".." + std::to_string(top + 20));
  }
}

bool SphereBlue(const unsigned char* p) { return Dominant(p, 2, 30); }

void BrushStroke(const Shot& before, const Shot& after) {
  // Just outside the sphere's first outline, two rows below the stroke (its
  // own x axis, drawn from its middle, lies on the stroke's row).
  const float r = Outline(kSphere, kNear.zoom), x = W / 2 - r - 3, y = H / 2 + 2;
  const unsigned char *b = before.At(Round(x), Round(y)), *a = after.At(Round(x), Round(y));
  const unsigned char* inner = before.At(Round(W / 2 - r + 3), Round(y));
  probes.Report("brush stroke", SphereBlue(inner) && !SphereBlue(b) && SphereBlue(a),
                "at " + At(x, y) + ": " + Rgb(b) + " -> " + Rgb(a) + " (the sphere 6 px in: " + Rgb(inner) + ")");
}

const char* const kShots[] = {"tools_path",         "tools_sculpt_plane", "tools_sculpt_triangle", "tools_sculpt_left",
                              "tools_path_tagged",  "tools_path_moved",   "tools_sphere",          "tools_inflate",
                              "tools_brush",        "tools_brush_stroke"};
enum { PATH, PLANE, TRIANGLE, LEFT, TAGGED, MOVED, SPHERE, INFLATE, BRUSH, STROKE, SHOTS };

int Check(const char* logPath, const char* brushes) {
  const std::string log = ReadText(logPath);
  Shot shots[SHOTS];
  for (int i = 0; i < SHOTS; i++)
    if (!shots[i].Read(log, kShots[i])) {
      fprintf(stderr, "tools shots: capture %s is missing or cannot be read\n%s", kShots[i], log.c_str());
      return 1;
    }
  if (shots[0].w != (int)W || shots[0].h != (int)H) {
    fprintf(stderr, "tools shots: the view is %dx%d\n", shots[0].w, shots[0].h);
    return 1;
  }
  DefaultPath(shots[PATH]);
  Sculpt(shots[PATH], shots[PLANE], shots[TRIANGLE], shots[LEFT]);
  PathEdit(shots[TAGGED], shots[MOVED]);
  Inflate(shots[SPHERE], shots[INFLATE]);
  BrushImage(shots[SPHERE], shots[BRUSH], brushes);
  BrushStroke(shots[BRUSH], shots[STROKE]);
  return probes.Print();
}

// The drive's own geometry: the clicks inside the plane, the rest point off
// it, the rectangle round the tagged points only.
bool Sound() {
  bool ok = true;
  for (const float* p : kClicks.px) {
    const V3 h = OnPlaneZ(kFar, p[0], p[1]);
    ok = ok && fabsf(h.x) < kPlaneHalf - 1 && fabsf(h.y) < kPlaneHalf - 1;
  }
  const V3 rest = OnPlaneZ(kFar, kSculptRest[0], kSculptRest[1]);
  ok = ok && fabsf(rest.x) > kPlaneHalf + 1 && fabsf(rest.y) > kPlaneHalf + 1;
  for (int k = 0; k < 36; k++) {
    const ViewPoint v = ProjectOn(kFar, PathPoint(k));
    const bool in = v.x > kRect.x1 && v.x < kRect.x2 && v.y > kRect.y1 && v.y < kRect.y2;
    ok = ok && in == (k == kTagged[0] || k == kTagged[1] || k == kTagged[2]);
  }
  if (!ok) fprintf(stderr, "tools shots: the drive's geometry does not hold\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && !strcmp(argv[1], "scenes")) return WriteScenes(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (argc == 5 && !strcmp(argv[1], "drive")) return Sound() && WriteDrive(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  fprintf(stderr,
          "usage: tools_shots_check scenes EMPTY CUBE SPHERE | drive PATH CUBE SPHERE | check LOG BRUSHES_FOLDER\n");
  return 2;
}
