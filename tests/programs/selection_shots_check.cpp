// The 3D view's selection in the real editor: writes the fixture scene (the
// camera only: two cubes are made by commands) and the drive file, then probes
// the captures where the scene projects to and reads the edit-log lines the run
// logged. A vertex rectangle held with Space, a face ellipse with Super, a
// coplanar face click, a light posed on a face and its undo.
//   selection_shots_check scene PATH
//   selection_shots_check drive PATH
//   selection_shots_check check LOG [LOG2]   (LOG2: a second run, whose captures must be the same)
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "cube_scene.h"           // Required for: SaveScene(), FreeScene()
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

// The view the settings pin, and the orbit camera round cube A (side 1, at the
// origin, current): 45 degrees round, level, 10 away. Cube B stands 2.4 along +x.
const OrbitCamera kCamera = {512, 0, 10, 1024, 768};
const float kHalf = 0.5f;
const int kSteps = 48;  // steps of 0.05 along +x for cube B
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
const char* const kShots[] = {"sel_vertex_drag", "sel_vertex_tagged", "sel_faces_none", "sel_face_ellipse",
                              "sel_face_coplanar", "sel_light_before", "sel_light", "sel_light_undone"};

ViewPoint Project(V3 p) { return ProjectOn(kCamera, p); }

// The corner of cube A nearest the eye, on its top (y points down).
V3 NearCorner() { return {kHalf, -kHalf, kHalf}; }
// The centres of the two sides turned to the eye, the points probed on them
// (off the diagonals the face edges draw), and the point the light is posed on.
// The light stands a quarter unit out of the side, towards the eye: its bulb
// falls inside the cube's outline, clear of the pulsing glow round the current
// object's edges.
const V3 kSideZ = {0, 0, kHalf}, kSideX = {kHalf, 0, 0};
const V3 kProbeZ = {0.35f, 0.15f, kHalf}, kProbeX = {kHalf, 0.15f, 0.35f}, kLightSpot = {kHalf, -0.2f, 0.25f};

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

// A left drag from a to b over twelve passes, the button held throughout.
void DragOverTwelve(Drive& d, float ax, float ay, float bx, float by, const char* captureBeforeRelease) {
  d.At("press " + Point(ax, ay));
  for (int i = 1; i <= 12; i++) d.At("move " + Point(ax + (bx - ax) * i / 12, ay + (by - ay) * i / 12));
  if (captureBeforeRelease) d.At(std::string("capture ") + captureBeforeRelease);
  d.At("release " + Point(bx, by), 2);
}

bool WriteDrive(const char* path) {
  Drive d;
  d.At("key F2", 2);   // the panel column goes: the view fills the window
  d.At("key F8", 30);  // the command line fades in
  d.Type("ADD CUBE 1 1 1");
  d.Type("ADD CUBE 1 1 1");
  for (int i = 0; i < kSteps; i++) d.At("command 40051");  // cube B +0.05 along x
  d.Type("SELECTED 0");
  d.Type("SELECTED 0");
  d.At("key F8", 30);

  // Vertex mode: a Space rectangle round the near corner, captured while dragging.
  d.At("command 40202", 4);
  const ViewPoint c = Project(NearCorner());
  d.At("down Space");
  DragOverTwelve(d, c.x - 12, c.y - 12, c.x + 12, c.y + 12, "sel_vertex_drag");
  d.At("up Space", 4);
  d.At("capture sel_vertex_tagged", 2);
  d.At("command 40202", 4);

  // Face mode: a Super ellipse over the +z side, then a click on the +x side.
  d.At("command 40096", 6);
  d.At("capture sel_faces_none", 2);
  const ViewPoint z = Project(kSideZ), x = Project(kSideX);
  // Space first: with Super held a key types no character.
  d.At("down Space");
  d.At("down SuperLeft");
  DragOverTwelve(d, z.x - 16, z.y - 16, z.x + 16, z.y + 16, nullptr);
  d.At("up SuperLeft");
  d.At("up Space", 4);
  d.At("capture sel_face_ellipse", 2);
  // A click counts once the button has been up 20 frames since the last drag.
  d.At("move " + Point(x.x, x.y), 24);
  d.At("press " + Point(x.x, x.y), 3);
  d.At("release " + Point(x.x, x.y), 4);
  d.At("capture sel_face_coplanar", 2);
  d.At("command 40096", 4);

  // Light mode: a light posed on the +x side, then undone.
  d.At("command 40154", 4);
  d.At("capture sel_light_before", 2);
  const ViewPoint l = Project(kLightSpot);
  d.At("move " + Point(l.x, l.y), 24);
  d.At("press " + Point(l.x, l.y), 3);
  d.At("release " + Point(l.x, l.y), 6);
  d.At("capture sel_light", 2);
  d.At("down CtrlLeft");
  d.At("key z");
  d.At("up CtrlLeft", 6);
  d.At("capture sel_light_undone", 2);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

Probes probes;

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

bool White(const unsigned char* p) { return p[0] >= 252 && p[1] >= 252 && p[2] >= 252; }
bool Yellow(const unsigned char* p, const unsigned char* before) {
  return p[0] > p[2] + 40 && p[1] > p[2] + 40 && Distance(p, before) > 30;
}
// Some pixel within r of (x, y) passes.
template <typename Test>
bool Around(const Shot& s, int x, int y, int r, Test test) {
  for (int dy = -r; dy <= r; dy++)
    for (int dx = -r; dx <= r; dx++)
      if (test(s.At(x + dx, y + dy))) return true;
  return false;
}

// The edit-log lines the run logged, in order.
std::vector<std::string> EditLog(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = log.find("editlog "); at != std::string::npos; at = log.find("editlog ", at + 1))
    if (at == 0 || log[at - 1] == '\n') lines.push_back(log.substr(at + 8, log.find('\n', at) - at - 8));
  return lines;
}

void VertexShape(const Shot& drag, const Shot& tagged, const std::vector<std::string>& lines) {
  const ViewPoint c = Project(NearCorner());
  const int cx = Round(c.x), cy = Round(c.y);
  // Above the corner, inside the rectangle, the wallpaper under the grey fill:
  // (0.5 x 128 + 0.5 x 90).
  const unsigned char* fill = drag.At(cx, cy - 8);
  const unsigned char grey[3] = {109, 109, 109};
  probes.Report("rectangle fill", Near(fill, grey, 3), "at " + At(cx, cy - 8) + ": " + Rgb(fill));
  const bool edge = Around(drag, cx, cy - 12, 1, White) && Around(drag, cx - 12, cy - 6, 1, White);
  probes.Report("rectangle edge", edge, "top edge at " + At(cx, cy - 12) + ": " + Rgb(drag.At(cx, cy - 12)));
  int white = 0;
  for (int dy = -2; dy <= 2; dy++)
    for (int dx = -2; dx <= 2; dx++) white += White(drag.At(cx + dx, cy + dy));
  probes.Report("live marker", white >= 20, std::to_string(white) + " of 25 white pixels round " + At(cx, cy));
  probes.Report("tagged marker", Around(tagged, cx, cy, 1, [](const unsigned char* p) { return Dominant(p, 2, 80); }),
                "at " + At(cx, cy) + ": " + Rgb(tagged.At(cx, cy)));
  // The corner's vertices tagged: the clear that a plain shape logs, then "TAG"
  // and their indices (the cube's faces keep their own corners).
  std::string tag;
  bool cleared = false;
  for (const std::string& l : lines) {
    if (!tag.empty()) break;
    if (l == "CLEAR TAG VERTICES") cleared = true;
    if (l.compare(0, 4, "TAG ") == 0 && cleared) tag = l;
  }
  int count = 0, index = 0, used = 0;
  bool valid = !tag.empty();
  for (const char* t = tag.c_str() + (tag.empty() ? 0 : 3); valid && sscanf(t, "%d%n", &index, &used) == 1; t += used)
    valid = index >= 0 && index < 36, count++;
  probes.Report("tag line", valid && count >= 1 && count <= 6, tag.empty() ? "no TAG line after the clear" : tag);
}

void FaceShapes(const Shot& none, const Shot& ellipse, const Shot& coplanar, const std::vector<std::string>& lines) {
  const ViewPoint z = Project(kProbeZ), x = Project(kProbeX);
  const int zx = Round(z.x), zy = Round(z.y), xx = Round(x.x), xy = Round(x.y);
  probes.Report("ellipse faces", Yellow(ellipse.At(zx, zy), none.At(zx, zy)),
                "+z side at " + At(zx, zy) + ": " + Rgb(none.At(zx, zy)) + " -> " + Rgb(ellipse.At(zx, zy)));
  probes.Report("coplanar side", Yellow(coplanar.At(xx, xy), none.At(xx, xy)),
                "+x side at " + At(xx, xy) + ": " + Rgb(none.At(xx, xy)) + " -> " + Rgb(coplanar.At(xx, xy)));
  int resets = 0;
  for (const std::string& l : lines) resets += l == "TAGS RESET";
  probes.Report("face lines", resets >= 2, std::to_string(resets) + " \"TAGS RESET\" lines");
}

void Light(const Shot& before, const Shot& posed, const Shot& undone, const std::vector<std::string>& lines,
           const std::string& log) {
  float p[3];
  std::string line;
  for (const std::string& l : lines)
    if (l.compare(0, 9, "ADDLIGHT ") == 0) line = l;
  int n = -1;
  if (sscanf(line.c_str(), "ADDLIGHT %d POSITION %f %f %f", &n, &p[0], &p[1], &p[2]) != 4) {
    probes.Report("light", false, "no ADDLIGHT line; tooltip POSE LIGHT " +
                                      std::string(log.find("tooltip POSE LIGHT") != std::string::npos ? "shown" : "not shown"));
    return;
  }
  const ViewPoint b = Project({p[0], p[1], p[2]});
  const int bx = Round(b.x), by = Round(b.y);
  probes.Report("bulb", Distance(posed.At(bx, by), before.At(bx, by)) > 40,
                line + "; at " + At(bx, by) + ": " + Rgb(before.At(bx, by)) + " -> " + Rgb(posed.At(bx, by)));
  probes.Report("undone", Near(undone.At(bx, by), before.At(bx, by), 6),
                "at " + At(bx, by) + ": " + Rgb(undone.At(bx, by)));
}

bool SameImage(const Shot& a, const Shot& b) {
  if (a.w != b.w || a.h != b.h) return false;
  for (int y = 0; y < a.h; y++)
    if (memcmp(a.At(0, y), b.At(0, y), (size_t)a.w * 4) != 0) return false;
  return true;
}

int Check(const char* logPath, const char* secondLog) {
  const std::string log = ReadText(logPath);
  const int count = sizeof kShots / sizeof kShots[0];
  Shot shots[count];
  for (int i = 0; i < count; i++)
    if (!shots[i].Read(log, kShots[i])) {
      fprintf(stderr, "selection shots: capture %s is missing or cannot be read\n%s", kShots[i], log.c_str());
      return 1;
    }
  if (shots[0].w != kCamera.viewW || shots[0].h != kCamera.viewH) {
    fprintf(stderr, "selection shots: the view is %dx%d\n", shots[0].w, shots[0].h);
    return 1;
  }
  const std::vector<std::string> lines = EditLog(log);
  VertexShape(shots[0], shots[1], lines);
  FaceShapes(shots[2], shots[3], shots[4], lines);
  Light(shots[5], shots[6], shots[7], lines, log);
  if (secondLog) {
    const std::string again = ReadText(secondLog);
    std::string differ;
    for (int i = 0; i < count; i++) {
      Shot s;
      if (!s.Read(again, kShots[i]) || !SameImage(s, shots[i])) differ += std::string(" ") + kShots[i];
    }
    probes.Report("second run", differ.empty(), differ.empty() ? "the same captures" : "differ:" + differ);
  }
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2]) ? 0 : 1;
  if ((argc == 3 || argc == 4) && !strcmp(argv[1], "check")) return Check(argv[2], argc == 4 ? argv[3] : nullptr);
  fprintf(stderr, "usage: selection_shots_check scene PATH | drive PATH | check LOG [LOG2]\n");
  return 2;
}
