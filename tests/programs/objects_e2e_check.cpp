// Scene scripts placing objects, in the real editor: writes the fixture scene (a
// small blue cube at the origin, the current object the camera looks at, and a
// red cube made by the cube command whose scene script moves and turns it with
// setXYZ, setRXYZ and setWorldMatrix from the values it reads back with getX
// and getWorldMatrixXYZ), then probes the captures of a run for each script
// mode: before play the red cube stands where the scene has it, in play turned
// where the script put it, and after the stop back in its place.
//   objects_e2e_check scene PATH
//   objects_e2e_check check LOG...
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cube_scene.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

const unsigned char kRed[3] = {200, 40, 40}, kBlue[3] = {40, 40, 200};
// The red cube's half side (the fixture's cube has side 3), its place in the
// scene, where the script puts it and the turn it gives it about y (9 degrees
// for each unit of its x).
const float kHalf = 1.5f;
const V3 kHome = {-5, 0, 0}, kMoved = {5, 0, 0};
const float kTurn = 45;

// The script: the matrix's translation read back from the object and given to
// its position, the position's x read back and turned into its rotation.
const char kScript[] =
    "vector v;\n"
    "matrix m;\n"
    "float x;\n"
    "\n"
    "void OPEN()\n"
    "{\n"
    "}\n"
    "\n"
    "void LOOP()\n"
    "{\n"
    "\tm.a11 = 1;\n"
    "\tm.a22 = 1;\n"
    "\tm.a33 = 1;\n"
    "\tm.a44 = 1;\n"
    "\tm.a41 = 5;\n"
    "\tsetWorldMatrix(1, m);\n"
    "\tgetWorldMatrixXYZ(1, v);\n"
    "\tsetXYZ(1, v.x, v.y, v.z);\n"
    "\tx = getX(1);\n"
    "\tsetRXYZ(1, 0, x * 9, 0);\n"
    "}\n"
    "\n"
    "void CLOSE()\n"
    "{\n"
    "}\n";

// World object 0, the small blue cube the camera looks at, on texture slot 1;
// world object 1, the red cube of the fixture, at its place.
bool WriteScene(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  CObject3D* marker = new CObject3D;
  marker->Cube(1, 1, 1);
  snprintf(marker->Name, sizeof marker->Name, "marker");
  for (int i = 0; i < marker->nFaces; i++) marker->Faces[i].nT = 1;
  q->World[q->nbWorld++] = marker;
  const int red = AddPlainCube(q, kRed);
  CObject3D* cube = q->World[red];
  cube->Coo.Init(kHome.x, kHome.y, kHome.z);
  cube->Calculate();
  const int side = 64;
  std::vector<unsigned char> rgba(side * side * 4, 255);
  for (int i = 0; i < side * side; i++) memcpy(&rgba[4 * i], kBlue, 3);
  q->InitTexture(1, (char*)rgba.data(), side, side);
  q->ScriptTexts[0] = strdup(kScript);
  const bool ok = red == 1 && q->ScriptTexts[0] && SaveScene(q, path);
  FreeScene(q);
  return ok;
}

// The red cube's texture shaded: green equal to blue, red about five times
// either (the red x axis of the editing view has neither).
bool Reddish(const unsigned char* p) {
  return p[0] > 40 && p[1] > 0 && abs(p[1] - p[2]) <= 6 && p[0] >= 3.5f * p[1] && p[0] <= 7.0f * p[1];
}

struct Point2 {
  float x, y;
};

// The outline of the cube at centre c turned by angle degrees about y, as the
// camera of the fixture draws it into a view of w x h: the convex hull of its
// eight corners' projections.
std::vector<Point2> Outline(V3 c, float angle, int w, int h) {
  const OrbitCamera camera = {512, -128, 15, w, h};
  const float a = angle * 3.14159265f / 180, ca = cosf(a), sa = sinf(a);
  std::vector<Point2> p;
  for (int k = 0; k < 8; k++) {
    const float x = k & 1 ? kHalf : -kHalf, y = k & 2 ? kHalf : -kHalf, z = k & 4 ? kHalf : -kHalf;
    // Row vectors times the editor's y rotation: (x, z) turns as (x c - z s, x s + z c).
    const ViewPoint v = ProjectOn(camera, V3{c.x + x * ca - z * sa, c.y + y, c.z + x * sa + z * ca});
    p.push_back({v.x, v.y});
  }
  // Gift wrapping: few points.
  std::vector<Point2> hull;
  size_t start = 0;
  for (size_t i = 1; i < p.size(); i++)
    if (p[i].x < p[start].x) start = i;
  size_t at = start;
  do {
    hull.push_back(p[at]);
    size_t next = (at + 1) % p.size();
    for (size_t i = 0; i < p.size(); i++) {
      const float cross = (p[next].x - p[at].x) * (p[i].y - p[at].y) - (p[next].y - p[at].y) * (p[i].x - p[at].x);
      if (cross < 0) next = i;
    }
    at = next;
  } while (at != start && hull.size() <= p.size());
  return hull;
}

// Signed distance of q from the outline: positive inside.
float Inside(const std::vector<Point2>& hull, Point2 q) {
  float d = 1e30f;
  for (size_t i = 0; i < hull.size(); i++) {
    const Point2 a = hull[i], b = hull[(i + 1) % hull.size()];
    const float ex = b.x - a.x, ey = b.y - a.y, len = sqrtf(ex * ex + ey * ey);
    if (len <= 0) continue;
    d = fminf(d, (ex * (q.y - a.y) - ey * (q.x - a.x)) / len);
  }
  return d;
}

// How many of the view's pixels disagree with an outline: red more than
// margin pixels outside it, or not red more than margin inside it.
struct Fit {
  int misses = 0, strays = 0, inside = 0;
};
Fit Match(const Shot& s, const std::vector<Point2>& hull, float margin) {
  Fit f;
  for (int y = 0; y < s.h; y += 2)
    for (int x = 0; x < s.w; x += 2) {
      const float d = Inside(hull, {(float)x, (float)y});
      const bool red = Reddish(s.At(x, y));
      if (d > margin) {
        f.inside++;
        f.misses += !red;
      } else if (d < -margin) {
        f.strays += red;
      }
    }
  return f;
}

std::string Text(const Fit& f) {
  return std::to_string(f.misses) + " of " + std::to_string(f.inside) + " pixels inside not red, " +
         std::to_string(f.strays) + " red outside";
}

int Check(int n, char** logs) {
  Probes probes;
  for (int i = 0; i < n; i++) {
    const std::string log = ReadText(logs[i]);
    const std::string mode = std::string(logs[i]).substr(std::string(logs[i]).find_last_of('/') + 1);
    Shot before, play, stopped;
    if (!before.Read(log, "objects_before") || !play.Read(log, "objects_play") ||
        !stopped.Read(log, "objects_stopped")) {
      probes.Report(mode, false, "a capture is missing or cannot be read");
      continue;
    }
    const std::vector<Point2> home = Outline(kHome, 0, before.w, before.h);
    const std::vector<Point2> moved = Outline(kMoved, kTurn, play.w, play.h);
    const std::vector<Point2> unturned = Outline(kMoved, 0, play.w, play.h);
    const Fit b = Match(before, home, 4), p = Match(play, moved, 4), u = Match(play, unturned, 4);
    const Fit s = Match(stopped, home, 4);
    probes.Report(mode + " before", b.inside > 100 && b.misses == 0 && b.strays == 0, Text(b));
    probes.Report(mode + " play", p.inside > 100 && p.misses == 0 && p.strays == 0, Text(p));
    // Not turned, the cube would show its edge where the turned one shows sky.
    probes.Report(mode + " play turned", u.misses + u.strays >= 100, Text(u) + " for the cube not turned");
    probes.Report(mode + " stopped", s.inside > 100 && s.misses == 0 && s.strays == 0, Text(s));
  }
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc >= 3 && !strcmp(argv[1], "check")) return Check(argc - 2, argv + 2);
  fprintf(stderr, "usage: objects_e2e_check scene PATH | check LOG...\n");
  return 2;
}
