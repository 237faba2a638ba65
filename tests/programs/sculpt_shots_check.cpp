// Sculpting in the real editor: writes the drive file (the sculpt tool started
// on an empty scene, three clicks on its plane, the tool left and the scene
// saved), then probes the captures and the save: the plane's flat green, the
// triangle's two-sided yellow over it, and one world object of one face.
//   sculpt_shots_check drive PATH SAVE
//   sculpt_shots_check check LOG SAVE
#include <stdio.h>
#include <string.h>

#include <string>

#include "cube_scene.h"  // Required for: FreeScene()
#include "mesh/object/object3d.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
// The three clicks in view pixels, on the plane that the start-up camera sees
// round the view's middle, and a point of the plane away from them.
const float kClicks[3][2] = {{450, 246}, {600, 246}, {520, 366}};
const float kBeside[2] = {350, 450};
const float kRest[2] = {900, 646};  // the floor, off the plane
// The plane's flat colour (0.5, 1, 0.4).
const unsigned char kGreen[3] = {128, 255, 102};

std::string Point(float x, float y) { return std::to_string((int)x) + " " + std::to_string((int)y + kStrips); }

void Click(Drive& d, float x, float y) {
  d.At("move " + Point(x, y), 2);
  d.At("press " + Point(x, y));
  d.At("release " + Point(x, y), 2);
}

bool WriteDrive(const char* path, const char* save) {
  Drive d;
  d.At("key F2", 8);  // the panel column goes: the view fills the window
  d.At("move " + Point(kRest[0], kRest[1]), 2);
  d.At("command 15563", 28);  // no current object: the sculpt starts empty
  d.At("capture sculpt_start", 1);
  for (const auto& c : kClicks) Click(d, c[0], c[1]);
  d.At("move " + Point(kRest[0], kRest[1]), 4);
  d.At("capture sculpt_triangle", 2);
  d.At("command 15563", 8);  // left: the mesh goes into the scene
  d.At("capture sculpt_left", 2);
  d.At(std::string("act 46 ") + save, 4);
  d.At("close");
  return d.Write(path);
}

Probes probes;

// The pixels of the 9 x 9 box round (x, y) that pass the test.
template <typename Test>
int Count(const Shot& s, float x, float y, Test test) {
  int n = 0;
  for (int dy = -4; dy <= 4; dy++)
    for (int dx = -4; dx <= 4; dx++) n += test(s.At((int)x + dx, (int)y + dy)) ? 1 : 0;
  return n;
}
bool Green(const unsigned char* p) { return Near(p, kGreen, 3); }
// Yellow laid over the view: red and green alike, no blue.
bool Yellow(const unsigned char* p) { return p[2] < 30 && p[0] > 40 && abs(p[0] - p[1]) <= 3; }

int Check(const char* logPath, const char* save) {
  const std::string log = ReadText(logPath);
  const float cx = (kClicks[0][0] + kClicks[1][0] + kClicks[2][0]) / 3;
  const float cy = (kClicks[0][1] + kClicks[1][1] + kClicks[2][1]) / 3;
  Shot start, triangle;
  const bool read = start.Read(log, "sculpt_start") && triangle.Read(log, "sculpt_triangle");
  probes.Report("captures", read, read ? "read" : "missing from the log");
  if (read) {
    const int before = Count(start, cx, cy, Green);
    probes.Report("plane", before > 40, std::to_string(before) + " of 81 plane-green pixels where the triangle goes");
    const int covered = Count(triangle, cx, cy, Green), yellow = Count(triangle, cx, cy, Yellow);
    probes.Report("triangle", covered == 0 && yellow == 81,
                  std::to_string(yellow) + " yellow and " + std::to_string(covered) + " green pixels inside it, " +
                      Rgb(triangle.At((int)cx, (int)cy)) + " at its middle");
    const int beside = Count(triangle, kBeside[0], kBeside[1], Green);
    probes.Report("plane_beside", beside > 40, std::to_string(beside) + " of 81 plane-green pixels beside it");
  }
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(save);
  const bool loaded = !q->LoadFailed;
  const CObject3D* o = loaded && q->nbWorld == 1 ? q->World[0] : nullptr;
  probes.Report("stored", o && o->nFaces == 1 && o->nVertices == 3,
                loaded ? std::to_string(q->nbWorld) + " world objects, the first of " +
                             std::to_string(o ? o->nFaces : -1) + " faces"
                       : "the save does not load");
  FreeScene(q);
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  fprintf(stderr, "usage: sculpt_shots_check drive PATH SAVE | check LOG SAVE\n");
  return 2;
}
