// The shaping path in the real editor: writes the fixture scene (the camera
// only) and the drive file, then probes the captures where the path's points
// project to. The default circle; a click on a point, which selects the whole
// path, and large steps lifting it off the grid's axes, with its red first
// marker; point-edit mode, a Space rectangle over three points, which turn red;
// large move steps, which move those three markers alone.
//   path_shots_check scene PATH
//   path_shots_check drive PATH
//   path_shots_check check LOG
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "cube_scene.h"           // Required for: SaveScene(), FreeScene()
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

// Above the circle, a little round from the +z side.
const OrbitCamera kCamera = {200, -400, 22, 1024, 768};
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
const int kLifts = 2;             // large steps of 0.5 along -y, the whole path
const int kMoves = 4;             // large steps of 0.5 along -x, the tagged points
const int kFirst = 4, kLast = 6;  // the points the rectangle tags
const char* const kShots[] = {"path_default", "path_lifted", "path_tagged", "path_moved"};

// Point k of the default circle, lifted off the grid when `lifted`, and moved by `dx` along x.
V3 Circle(int k, bool lifted = true, float dx = 0) {
  const double a = 10.0 * k * M_PI / 180.0;
  return {(float)(8 * cos(a)) + dx, lifted ? -0.5f * kLifts : 0, (float)(8 * sin(a))};
}
ViewPoint Project(V3 p) { return ProjectOn(kCamera, p); }
int Round(float v) { return (int)lroundf(v); }

bool WriteScene(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->CamXDep = kCamera.xdep;
  q->CamYDep = kCamera.ydep;
  q->CamZoom = kCamera.zoom;
  const bool ok = SaveScene(q, path);
  FreeScene(q);
  return ok;
}

std::string Point(float x, float y) { return std::to_string(Round(x)) + " " + std::to_string(Round(y) + kStrips); }

// The rectangle round points kFirst..kLast, 6 pixels out.
void Rectangle(float* x1, float* y1, float* x2, float* y2) {
  *x1 = *y1 = 1e9f;
  *x2 = *y2 = -1e9f;
  for (int k = kFirst; k <= kLast; k++) {
    const ViewPoint p = Project(Circle(k));
    *x1 = fminf(*x1, p.x - 6), *y1 = fminf(*y1, p.y - 6);
    *x2 = fmaxf(*x2, p.x + 6), *y2 = fmaxf(*y2, p.y + 6);
  }
}

bool WriteDrive(const char* path) {
  Drive d;
  d.At("key F2", 4);  // the panel column goes: the view fills the window
  d.At("capture path_default", 2);
  // A click on point 9 selects the path; the steps then lift all of it.
  const ViewPoint p9 = Project(Circle(9, false));
  d.At("move " + Point(p9.x, p9.y), 24);
  d.At("press " + Point(p9.x, p9.y), 3);
  d.At("release " + Point(p9.x, p9.y), 4);
  d.At("down Space");
  for (int i = 0; i < kLifts; i++) d.At("command 40047", 2);
  d.At("up Space", 4);
  d.At("capture path_lifted", 2);
  d.At("command 45000", 4);  // point-edit mode
  float x1, y1, x2, y2;
  Rectangle(&x1, &y1, &x2, &y2);
  d.At("move " + Point(x1, y1), 2);
  d.At("down Space");
  d.At("press " + Point(x1, y1));
  for (int i = 1; i <= 12; i++) d.At("move " + Point(x1 + (x2 - x1) * i / 12, y1 + (y2 - y1) * i / 12));
  d.At("release " + Point(x2, y2), 2);
  d.At("up Space", 4);
  d.At("capture path_tagged", 2);
  d.At("down Space");
  for (int i = 0; i < kMoves; i++) d.At("command 40045", 2);
  d.At("up Space", 4);
  d.At("capture path_moved", 2);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

Probes probes;

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
bool Red(const unsigned char* p) { return Dominant(p, 0, 80); }
bool Blue(const unsigned char* p) { return Dominant(p, 2, 80); }
bool Cyan(const unsigned char* p) { return p[1] > p[0] + 80 && p[2] > p[0] + 80; }

// Some pixel within 3 of the projection of p passes.
template <typename Test>
bool Around(const Shot& s, V3 p, Test test) {
  const ViewPoint v = Project(p);
  for (int dy = -3; dy <= 3; dy++)
    for (int dx = -3; dx <= 3; dx++)
      if (test(s.At(Round(v.x) + dx, Round(v.y) + dy))) return true;
  return false;
}
std::string Where(const Shot& s, V3 p) {
  const ViewPoint v = Project(p);
  return "at " + At(Round(v.x), Round(v.y)) + ": " + Rgb(s.At(Round(v.x), Round(v.y)));
}
V3 Middle(int k, bool lifted = true) { return (Circle(k, lifted) + Circle(k + 1, lifted)) * 0.5f; }

// Segment midpoints and markers away from the grid's red x and blue z axes.
void Default(const Shot& s) {
  bool segments = true;
  for (int k : {7, 16, 25, 30}) segments = segments && Around(s, Middle(k, false), Blue);
  probes.Report("blue circle", segments, "segment 7 " + Where(s, Middle(7, false)));
  probes.Report("blue markers", Around(s, Circle(4, false), Blue) && !Around(s, Circle(4, false), Red),
                Where(s, Circle(4, false)));
}

void Lifted(const Shot& s) {
  bool segments = true;
  for (int k : {7, 16, 25, 30}) segments = segments && Around(s, Middle(k), Cyan);
  probes.Report("selected path lifted", segments, "segment 7 " + Where(s, Middle(7)));
  probes.Report("red first marker", Around(s, Circle(0), Red), Where(s, Circle(0)));
  probes.Report("other markers blue", Around(s, Circle(4), Blue) && !Around(s, Circle(4), Red), Where(s, Circle(4)));
}

void Tagged(const Shot& s) {
  bool tagged = true;
  for (int k = kFirst; k <= kLast; k++) tagged = tagged && Around(s, Circle(k), Red);
  probes.Report("tagged markers red", tagged, Where(s, Circle(kFirst)));
  const bool plain = !Around(s, Circle(kFirst - 1), Red) && !Around(s, Circle(kLast + 1), Red);
  probes.Report("neighbours untagged", plain, Where(s, Circle(kLast + 1)));
  probes.Report("selected path cyan", Around(s, Middle(16), Cyan), Where(s, Middle(16)));
}

void Moved(const Shot& s) {
  const float dx = -0.5f * kMoves;
  bool moved = true, left = true;
  for (int k = kFirst; k <= kLast; k++) {
    moved = moved && Around(s, Circle(k, true, dx), Red);
    left = left && !Around(s, Circle(k), Red);
  }
  probes.Report("tagged markers moved", moved, Where(s, Circle(kFirst, true, dx)));
  probes.Report("old places empty", left, Where(s, Circle(kFirst)));
  probes.Report("neighbour kept", Around(s, Circle(kLast + 1), Blue), Where(s, Circle(kLast + 1)));
}

int Check(const char* logPath) {
  const std::string log = ReadText(logPath);
  const int count = sizeof kShots / sizeof kShots[0];
  Shot shots[count];
  for (int i = 0; i < count; i++)
    if (!shots[i].Read(log, kShots[i])) {
      fprintf(stderr, "path shots: capture %s is missing or cannot be read\n%s", kShots[i], log.c_str());
      return 1;
    }
  if (shots[0].w != kCamera.viewW || shots[0].h != kCamera.viewH) {
    fprintf(stderr, "path shots: the view is %dx%d\n", shots[0].w, shots[0].h);
    return 1;
  }
  Default(shots[0]);
  Lifted(shots[1]);
  Tagged(shots[2]);
  Moved(shots[3]);
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "check")) return Check(argv[2]);
  fprintf(stderr, "usage: path_shots_check scene PATH | drive PATH | check LOG\n");
  return 2;
}
