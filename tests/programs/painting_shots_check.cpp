// Painting and mapping edition in the real editor: writes the fixture scene (a
// cube whose six sides each map a red 64 x 64 texture once) and the drive
// file, then probes the captures where the scene and the tool windows lay out:
// the "Spray Colors" window, a blue brush picked in its colour area and pressed
// on a side, the spray undo held, the mapping edition window with one side's
// mapping, its box scaled by the maximum handle, the back window brought to the
// front, and the face selection by mapping's square.
//   painting_shots_check scene PATH
//   painting_shots_check drive PATH
//   painting_shots_check check LOG
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cube_scene.h"  // Required for: PlainTexture(), SaveScene(), FreeScene()
#include "mesh/object/object3d.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

// The view the settings pin (F2 hides the panel column), and the orbit camera
// round the origin; the cube (side 3) stands left along -x, so that it shows
// right of the tool windows.
const OrbitCamera kCamera = {256, -320, 9, 1024, 768};
const float W = 1024, H = 768, T = 19;  // T: the panel title bar's height
const float kHalf = 1.5f;
const V3 kCentre = {-3.0f, 0, 0};
// While the mapping edition is open the 3D view is drawn this far right.
const float kMapperShift = 256;
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
// Red below full, so that the sides' shade (up to 1.05) does not clip it.
const unsigned char kRed[3] = {200, 0, 0};
// The window frame image the editor makes: a plain light grey.
const unsigned char kPanelGrey[3] = {245, 246, 247};
const int kZoomOuts = 5;              // z with page up in the mapping window
const float kGrow = 96;               // the maximum handle's drag, in pixels
const float kNeutral[2] = {900, 700};  // where the mouse rests: the floor

ViewPoint Project(V3 p, bool mapper = false) {
  ViewPoint v = ProjectOn(kCamera, p);
  if (mapper) v.x += kMapperShift;
  return v;
}
std::string Point(float x, float y) { return std::to_string(Round(x)) + " " + std::to_string(Round(y) + kStrips); }

// The cube's sides as Cube2 lays them out: four corners mapped (0, 0), (1, 0),
// (1, 1), (0, 1). The camera sees the top (-y), +x and +z.
enum Side { TOP = 0, PLUS_X = 2, PLUS_Z = 3 };
V3 OnSide(int side, float u, float v) {
  const float X = kHalf, x = -kHalf;
  const V3 c[6][4] = {{{X, x, x}, {x, x, x}, {x, x, X}, {X, x, X}}, {{x, X, x}, {X, X, x}, {X, X, X}, {x, X, X}},
                      {{X, x, x}, {X, x, X}, {X, X, X}, {X, X, x}}, {{X, x, X}, {x, x, X}, {x, X, X}, {X, X, X}},
                      {{x, x, X}, {x, x, x}, {x, X, x}, {x, X, X}}, {{x, x, x}, {X, x, x}, {X, X, x}, {x, X, x}}};
  const V3* s = c[side];
  return kCentre + s[0] + (s[1] - s[0]) * u + (s[3] - s[0]) * v;
}

// ---- The tool windows' layout in view pixels ----

// "Spray Colors": its top-left corner, the title bar below it, the colour area.
const float kSprayX = 0.01f * W, kSprayY = 0.035f * H, kTitle = 1.3f * T;
const float kAreaTop = kSprayY + kTitle + 0.075f * H, kAreaLeft = kSprayX + 0.01f * W;
const float kBarTop = kSprayY + kTitle + 0.025f * H;
const float kAreaMid = kSprayX + 0.092f * W, kAreaRight = kSprayX + 0.192f * W;
const float kPick[2] = {187, 132};  // in the middle triangle, near its blue corner

// The brush bytes the middle triangle of the colour area gives at the pick.
struct Brush {
  unsigned char rgb[3];
  Brush() {
    const float u = (kPick[1] - kAreaTop) / (0.2f * H), v = 1 - u;
    const float a = kAreaLeft + (kAreaMid - kAreaLeft) * u, b = kAreaRight + (kAreaMid - kAreaRight) * u;
    const float g = (kPick[0] - a) / (b - a);
    const float c[3] = {v * (1 - g), u, v * g};
    for (int k = 0; k < 3; k++) rgb[k] = (unsigned char)(255 * c[k]);
  }
};
const Brush kBrush;

// The mapping edition window: its mapping area (wx, wy) of side S, and the view
// rectangle after the zoom-outs.
const float kWx = 0.01f * W, kWy = 0.19f * H - 4.55f * T - 1, kS = 0.8f * H;
struct MapperView {
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  MapperView() {
    for (int i = 0; i < kZoomOuts; i++) {
      const float dx = 0.05f * (x2 - x1), dy = 0.05f * (y2 - y1);
      x1 -= dx, y1 -= dy, x2 += dx, y2 += dy;
    }
  }
  float X(float u) const { return kWx + (u - x1) * kS / (x2 - x1); }
  float Y(float v) const { return kWy + (v - y1) * kS / (y2 - y1); }
  float U(float x) const { return x1 + (x2 - x1) * (x - kWx) / kS; }
  float V(float y) const { return y1 + (y2 - y1) * (y - kWy) / kS; }
};
const MapperView kView;

// The selection box round the side's four corners, and the scale its maximum
// handle's drag gives (the anchor: the mapping at the minimum corner).
struct Scaling {
  float min[2], max[2], to[2], f[2], anchor[2];
  Scaling() {
    min[0] = kView.X(0) - 2, min[1] = kView.Y(0) - 2, max[0] = kView.X(1) + 2, max[1] = kView.Y(1) + 2;
    to[0] = (float)Round(max[0] + kGrow), to[1] = (float)Round(max[1] + kGrow);
    for (int k = 0; k < 2; k++) f[k] = (to[k] - min[k]) / (max[k] - min[k]);
    anchor[0] = kView.U(min[0]), anchor[1] = kView.V(min[1]);
  }
  // The side's mapping at (u, v) once scaled.
  float Map(int k, float m) const { return (m - anchor[k]) * f[k] + anchor[k]; }
};
const Scaling kScale;

// Whether the brush's disc (radius 16 of 64 texels round the texture's middle)
// covers mapping (u, v): 1 inside, 0 well outside, -1 too near its rim to tell.
int InDisc(float u, float v) {
  u -= floorf(u), v -= floorf(v);
  const float d = sqrtf((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  return d < 0.22f ? 1 : d > 0.28f ? 0 : -1;
}

// ---- Fixture ----

bool WriteScene(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  CObject3D* o = new CObject3D;
  o->Cube2(2 * kHalf, 2 * kHalf, 2 * kHalf);
  snprintf(o->Name, sizeof o->Name, "cube");
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
  // The camera aims at the object's origin: the vertices carry the offset.
  for (int i = 0; i < o->nVertices; i++) {
    o->Vertices[i].Stok.x += kCentre.x;
    o->Vertices[i].Stok.y += kCentre.y;
    o->Vertices[i].Stok.z += kCentre.z;
  }
  q->World[q->nbWorld++] = o;
  q->Focus = q->FocusOld = 0;
  q->CamXDep = kCamera.xdep;
  q->CamYDep = kCamera.ydep;
  q->CamZoom = kCamera.zoom;
  PlainTexture(q, kRed);
  const bool ok = SaveScene(q, path);
  FreeScene(q);
  return ok;
}

// ---- Drive ----

void Rest(Drive& d, int wait = 2) { d.At("move " + Point(kNeutral[0], kNeutral[1]), wait); }

// The spray on: its set-up dialog answered with nothing to prepare.
void SprayOn(Drive& d) {
  d.At("command 40230", 6);
  d.At("press spray doOk", 8);
}

// The left button held over five passes at the +z side's centre.
void Spray(Drive& d) {
  const ViewPoint c = Project(OnSide(PLUS_Z, 0.5f, 0.5f));
  d.At("move " + Point(c.x, c.y), 4);
  d.At("press " + Point(c.x, c.y), 5);
  d.At("release " + Point(c.x, c.y), 4);
  Rest(d, 4);
}

bool WriteDrive(const char* path) {
  Drive d;
  d.At("key F2", 8);  // the panel column goes: the view fills the window
  Rest(d);
  d.At("capture paint_start", 2);
  SprayOn(d);
  d.At("capture paint_spray_window", 2);
  d.At("move " + Point(kPick[0], kPick[1]), 2);
  d.At("press " + Point(kPick[0], kPick[1]), 2);
  d.At("release " + Point(kPick[0], kPick[1]), 2);
  Rest(d, 4);
  d.At("capture paint_brush", 2);
  Spray(d);
  d.At("capture paint_blue", 2);
  // Ctrl+Z held: one spray undo at once, then one every 15 passes.
  d.At("down CtrlLeft");
  d.At("down z", 100);
  d.At("up z");
  d.At("up CtrlLeft", 6);
  d.At("capture paint_undone", 2);
  Spray(d);
  d.At("capture paint_again", 2);
  d.At("command 40230", 6);

  // The +z side selected by a click in face mode, then the spray and the
  // mapping edition, whose window opens in front.
  const ViewPoint z = Project(OnSide(PLUS_Z, 0.5f, 0.5f));
  d.At("command 40096", 6);
  d.At("move " + Point(z.x, z.y), 24);
  d.At("press " + Point(z.x, z.y), 3);
  d.At("release " + Point(z.x, z.y), 4);
  d.At("command 40096", 6);
  SprayOn(d);
  d.At("capture paint_spray_again", 2);
  d.At("command 40232", 8);
  Rest(d);
  d.At("down z");
  for (int i = 0; i < kZoomOuts; i++) d.At("key PageUp", 2);
  d.At("up z", 4);
  d.At("capture paint_mapping", 2);

  // The maximum handle dragged down and right over twelve passes.
  const float* a = kScale.max;
  const float* b = kScale.to;
  d.At("move " + Point(a[0], a[1]), 4);
  d.At("press " + Point(a[0], a[1]));
  for (int i = 1; i <= 12; i++) d.At("move " + Point(a[0] + (b[0] - a[0]) * i / 12, a[1] + (b[1] - a[1]) * i / 12));
  d.At("capture paint_scaling");
  d.At("release " + Point(b[0], b[1]), 4);
  Rest(d, 4);
  d.At("capture paint_scaled", 2);

  // The spray window, behind, pressed where its title bar shows above the
  // mapping window's frame.
  const float title[2] = {100, kSprayY + 2};
  d.At("move " + Point(title[0], title[1]), 2);
  d.At("press " + Point(title[0], title[1]), 2);
  d.At("release " + Point(title[0], title[1]), 2);
  Rest(d, 4);
  d.At("capture paint_front", 2);

  // Both tools off, then M: the face selection by mapping.
  d.At("command 40232", 6);
  d.At("command 40230", 6);
  d.At("capture paint_before_m", 2);
  d.At("key m", 4);
  d.At("capture paint_m", 2);
  d.At("key Escape", 4);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

Probes probes;

std::string At(float x, float y) { return std::to_string(Round(x)) + "," + std::to_string(Round(y)); }


// The brush swatch: the longest run of one colour (within 3), not white, down
// the column through the swatch, below the brush image.
bool Swatch(const Shot& s, unsigned char rgb[3]) {
  const int x = Round(kAreaRight + 15 + 32);
  int best = 0, run = 0;
  const unsigned char* start = nullptr;
  for (int y = Round(kBarTop + 100); y < Round(kSprayY + kTitle + 0.3f * H) + 80; y++) {
    const unsigned char* p = s.At(x, y);
    const bool plain = !(p[0] > 200 && p[1] > 200 && p[2] > 200);
    if (plain && start && Near(p, start, 3)) {
      run++;
    } else {
      run = plain ? 1 : 0;
      start = plain ? p : nullptr;
    }
    if (run > best && start) best = run, memcpy(rgb, start, 3);
  }
  return best >= 40;
}

void SprayWindow(const Shot& start, const Shot& window, const Shot& brush) {
  const float spots[2][2] = {{100, kSprayY + kTitle + 8}, {100, kSprayY + kTitle + 0.3f * H - 8}};
  for (const float* p : spots) {
    const unsigned char* c = window.At(Round(p[0]), Round(p[1]));
    probes.Report("spray client area", Near(c, kPanelGrey, 3), "at " + At(p[0], p[1]) + ": " + Rgb(c));
  }
  // The colour area's three triangles, at their centroids: the mean of their
  // corners' colours (red, yellow, green; red, blue, green; blue, cyan, green).
  const float bottom = kAreaTop + 0.2f * H;
  const float tri[3][3][2] = {{{kAreaLeft, kAreaTop}, {kAreaLeft, bottom}, {kAreaMid, bottom}},
                              {{kAreaLeft, kAreaTop}, {kAreaRight, kAreaTop}, {kAreaMid, bottom}},
                              {{kAreaRight, kAreaTop}, {kAreaRight, bottom}, {kAreaMid, bottom}}};
  const unsigned char mean[3][3] = {{170, 170, 0}, {85, 85, 85}, {0, 170, 170}};
  for (int t = 0; t < 3; t++) {
    const float x = (tri[t][0][0] + tri[t][1][0] + tri[t][2][0]) / 3, y = (tri[t][0][1] + tri[t][1][1] + tri[t][2][1]) / 3;
    const unsigned char* c = window.At(Round(x), Round(y));
    probes.Report("colour triangle", Near(c, mean[t], 3), "at " + At(x, y) + ": " + Rgb(c) + ", want " + Rgb(mean[t]));
  }
  // The title, grey 0.75, where the view showed the wallpaper.
  int grey = 0, before = 0;
  for (int y = Round(kSprayY); y < Round(kSprayY + kTitle); y++)
    for (int x = Round(kSprayX + 4); x < Round(kSprayX + 0.15f * W); x++) {
      const unsigned char g[3] = {191, 191, 191};
      grey += Near(window.At(x, y), g, 12);
      before += Near(start.At(x, y), g, 12);
    }
  probes.Report("spray title", grey >= 10 && before == 0,
                std::to_string(grey) + " grey title pixels, " + std::to_string(before) + " before");
  unsigned char first[3], picked[3];
  const unsigned char* want = kBrush.rgb;
  const bool shown = Swatch(window, first), blue = Swatch(brush, picked);
  probes.Report("brush swatch", shown && !Near(first, want, 3), shown ? Rgb(first) : std::string("none found"));
  probes.Report("picked brush", blue && Near(picked, want, 3),
                (blue ? Rgb(picked) : std::string("none found")) + ", the colour area gives " + Rgb(want));
}

// The sides at mapping (u, v): whether each shows the brush or the red it had.
void Sides(const std::string& name, const Shot& s, const Shot& red, bool painted, bool mapper = false,
           bool scaled = false) {
  // Off the diagonal u = v, which the mapping edition draws as an edge.
  const float spots[][2] = {{0.5f, 0.5f}, {0.5f, 0.42f}, {0.62f, 0.55f}, {0.2f, 0.3f},
                             {0.8f, 0.2f}, {0.2f, 0.8f},  {0.8f, 0.7f},   {0.5f, 0.1f}};
  for (int side : {PLUS_Z, PLUS_X, TOP}) {
    for (const float* m : spots) {
      if (mapper && m[0] == m[1]) continue;
      float u = m[0], v = m[1];
      if (scaled && side == PLUS_Z) u = kScale.Map(0, u), v = kScale.Map(1, v);
      const int disc = painted ? InDisc(u, v) : 0;
      if (disc < 0) continue;
      const ViewPoint p = Project(OnSide(side, m[0], m[1]), mapper);
      const ViewPoint q = Project(OnSide(side, 0.2f, 0.3f), mapper);
      const unsigned char *c = s.At(Round(p.x), Round(p.y)), *r = red.At(Round(q.x), Round(q.y));
      // The side's shade scales the texel: the red reference gives it.
      unsigned char lit[3];
      for (int k = 0; k < 3; k++) lit[k] = (unsigned char)lroundf(kBrush.rgb[k] * r[0] / (float)kRed[0]);
      const bool ok = Near(c, disc ? lit : r, 3);
      probes.Report(name + (disc ? " brush" : " red"), ok,
                    "side " + std::to_string(side) + " (" + std::to_string(m[0]).substr(0, 4) + "," +
                        std::to_string(m[1]).substr(0, 4) + ") at " + At(p.x, p.y) + ": " + Rgb(c) + ", red " + Rgb(r) + (disc ? ", brush " + Rgb(lit) : std::string()));
    }
  }
}

void MapperWindow(const Shot& s) {
  // The black grid line u = 0 where no edge covers it (v = -0.15), texture beside.
  const float gx = kView.X(0), gy = kView.Y(-0.15f);
  const unsigned char black[3] = {0, 0, 0};
  const bool line = Around(s, gx, gy, 1, [&](const unsigned char* p) { return Near(p, black, 3); });
  probes.Report("grid line", line && !Near(s.At(Round(gx + 5), Round(gy)), black, 20),
                "at " + At(gx, gy) + ": " + Rgb(s.At(Round(gx), Round(gy))) + ", beside " + Rgb(s.At(Round(gx + 5), Round(gy))));
  // The side's diagonal edge, one pixel lower than the grid.
  const unsigned char edge[3] = {255, 85, 255};
  for (float m : {0.3f, 0.7f}) {
    const float x = kView.X(m), y = kView.Y(m) + 1;
    probes.Report("face edge", Around(s, x, y, 1, [&](const unsigned char* p) { return Near(p, edge, 3); }),
                  "at " + At(x, y) + ": " + Rgb(s.At(Round(x), Round(y))));
  }
  const unsigned char blue[3] = {0, 0, 255};
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const float* m : corners) {
    const float x = kView.X(m[0]), y = kView.Y(m[1]);
    probes.Report("vertex cross", Around(s, x, y, 2, [&](const unsigned char* p) { return Near(p, blue, 3); }),
                  "at " + At(x, y) + ": " + Rgb(s.At(Round(x), Round(y))));
  }
}

// Rows down the right side of the scale preview (red dashes from the box's
// minimum corner to the mouse) that show its red.
float PreviewDashes(const Shot& s) {
  const unsigned char red[3] = {255, 0, 0};
  int rows = 0, dashed = 0;
  for (int y = Round(kScale.min[1]) + 2; y < Round(kScale.to[1]) - 2; y++, rows++)
    dashed += Around(s, kScale.to[0], (float)y, 1, [&](const unsigned char* p) { return Near(p, red, 3); });
  return rows ? (float)dashed / rows : 0;
}

void Handles(const Shot& before, const Shot& during, const Shot& after) {
  const float dashes = PreviewDashes(during), left = PreviewDashes(after);
  probes.Report("scale preview", dashes > 0.3f && left == 0,
                std::to_string(dashes).substr(0, 4) + " of its side dashed while dragging, " +
                    std::to_string(left).substr(0, 4) + " after");
  const unsigned char yellow[3] = {255, 255, 0};
  auto handle = [&](const Shot& s, float x, float y) {
    return Around(s, x, y, 1, [&](const unsigned char* p) { return Near(p, yellow, 3); });
  };
  const float nx = kView.X(kScale.Map(0, 1)) + 2, ny = kView.Y(kScale.Map(1, 1)) + 2;
  probes.Report("handle before", handle(before, kScale.max[0], kScale.max[1]), "at " + At(kScale.max[0], kScale.max[1]));
  probes.Report("handle grown", handle(after, nx, ny) && !handle(after, kScale.max[0], kScale.max[1]),
                "at " + At(nx, ny) + ": " + Rgb(after.At(Round(nx), Round(ny))));
}

// Pixels of the spray window (title bar and client area) that differ from the
// spray window shown alone since its last opening.
int SprayDiffers(const Shot& s, const Shot& alone) {
  int n = 0;
  for (int y = Round(kSprayY + 2); y < Round(kSprayY + kTitle + 0.3f * H) - 2; y++)
    for (int x = Round(kSprayX + 2); x < Round(kSprayX + 0.29f * W) - 2; x++) n += !Near(s.At(x, y), alone.At(x, y), 3);
  return n;
}

void SelectionByMapping(const Shot& before, const Shot& m) {
  const float Q = W / 2, cx = W / 2, cy = H / 2;
  const unsigned char black[3] = {0, 0, 0};
  const unsigned char* brush = kBrush.rgb;
  const float spots[][2] = {{0.15f, 0.3f}, {0.85f, 0.6f}, {0.5f, 0.42f}};
  for (const float* t : spots) {
    const float x = (t[0] - 0.5f) * Q + cx, y = (t[1] - 0.5f) * Q + cy;
    const unsigned char* tex = InDisc(t[0], t[1]) == 1 ? brush : kRed;
    const unsigned char* b = before.At(Round(x), Round(y));
    unsigned char want[3];
    for (int k = 0; k < 3; k++) want[k] = (unsigned char)lroundf(0.5f * tex[k] + 0.5f * (0.3f * b[k]));
    const unsigned char* c = m.At(Round(x), Round(y));
    probes.Report("mapping square", Near(c, want, 3),
                  "at " + At(x, y) + ": " + Rgb(b) + " -> " + Rgb(c) + ", want " + Rgb(want));
  }
  const float fy = (H / 2 - 1) - Q / 2;
  probes.Report("square frame", Around(m, cx - 40, fy, 1, [&](const unsigned char* p) { return Near(p, black, 3); }),
                "at " + At(cx - 40, fy) + ": " + Rgb(m.At(Round(cx - 40), Round(fy))));
  const float ox = cx - Q / 2 - 30, oy = cy;
  probes.Report("outside the square", Near(m.At(Round(ox), Round(oy)), before.At(Round(ox), Round(oy)), 3),
                "at " + At(ox, oy) + ": " + Rgb(m.At(Round(ox), Round(oy))));
}

const char* const kShots[] = {"paint_start",   "paint_spray_window", "paint_brush",   "paint_blue",
                              "paint_undone",  "paint_again",        "paint_spray_again", "paint_mapping",
                              "paint_scaling", "paint_scaled",       "paint_front",   "paint_before_m",
                              "paint_m"};
enum { START, WINDOW, BRUSH, BLUE, UNDONE, AGAIN, REOPENED, MAPPING, SCALING, SCALED, FRONT, BEFORE_M, M, SHOTS };

int Check(const char* logPath) {
  const std::string log = ReadText(logPath);
  Shot shots[SHOTS];
  for (int i = 0; i < SHOTS; i++)
    if (!shots[i].Read(log, kShots[i])) {
      fprintf(stderr, "painting shots: capture %s is missing or cannot be read\n%s", kShots[i], log.c_str());
      return 1;
    }
  if (shots[0].w != kCamera.viewW || shots[0].h != kCamera.viewH) {
    fprintf(stderr, "painting shots: the view is %dx%d\n", shots[0].w, shots[0].h);
    return 1;
  }
  SprayWindow(shots[START], shots[WINDOW], shots[BRUSH]);
  Sides("painted", shots[BLUE], shots[WINDOW], true);
  Sides("undone", shots[UNDONE], shots[WINDOW], false);
  Sides("painted again", shots[AGAIN], shots[WINDOW], true);
  MapperWindow(shots[MAPPING]);
  Sides("mapping view", shots[MAPPING], shots[MAPPING], true, true);
  Handles(shots[MAPPING], shots[SCALING], shots[SCALED]);
  Sides("scaled", shots[SCALED], shots[MAPPING], true, true, true);
  const int behind = SprayDiffers(shots[SCALED], shots[REOPENED]), front = SprayDiffers(shots[FRONT], shots[REOPENED]);
  probes.Report("back window to the front", behind > 1000 && front == 0,
                std::to_string(behind) + " spray window pixels differ behind, " + std::to_string(front) + " in front");
  SelectionByMapping(shots[BEFORE_M], shots[M]);
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "check")) return Check(argv[2]);
  fprintf(stderr, "usage: painting_shots_check scene PATH | drive PATH | check LOG\n");
  return 2;
}
