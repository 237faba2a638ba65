// The posing tools in the real editor: writes the fixture scene and the drive
// file of one run, then probes the captures where the tools draw. Over a grey
// floor, the start-up model (red, made 2 x 2 x 1.5 from the "Modes" panel):
//   - sub-mode 0: its preview at the mouse, narrower after a quarter turn (y),
//     the stored copy once the mouse has left, slot 1's icon, Ctrl+Z;
//   - sub-mode 1: the yellow cursor at the mouse and the committed copy;
//   - sub-mode 3: a decal of the texture the "NT" slider chose (blue);
//   - the pyramid tool ("Bosse"): the floor's shading round the apex;
//   - the segment tool: two clicks pose the model at the first.
//   replicate_shots_check scene PATH
//   replicate_shots_check drive PATH
//   replicate_shots_check check LOG
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cube_scene.h"  // Required for: SaveScene(), FreeScene()
#include "mesh/object/object3d.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/qel.h"
#include "shot_reader.h"
#include "view_probes.h"

namespace {

const float W = 1024, H = 768;
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
// 20 away, looking down 35 degrees, from +z.
const OrbitCamera kCam = {0, -400, 20, 1024, 768};

std::string Point(float x, float y) { return std::to_string(Round(x)) + " " + std::to_string(Round(y) + kStrips); }
std::string At(float x, float y) { return std::to_string(Round(x)) + "," + std::to_string(Round(y)); }
std::string Point(V3 p) {
  const ViewPoint v = ProjectOn(kCam, p);
  return Point(v.x, v.y);
}

// The floor's top is the plane y = 0 (the world's up is -y).
const V3 kPose = {-3, 0, 2};    // where the model is posed
const V3 kRest = {3, 0, -3};    // where the mouse rests afterwards
const V3 kCopy = {3, 0, 2};     // where sub-mode 1 commits a copy
const V3 kDecal = {-3, 0, -2};  // where the decal goes
const V3 kApex = {0, 0, 4};     // where the pyramid rises
const V3 kSegment[2] = {{-5, 0, 4}, {-1, 0, 4}};  // the segment's two clicks

// ---- Fixture ----

void Texture(QEL* q, int slot, const unsigned char* rgb) {
  const int side = 64;
  unsigned char* rgba = (unsigned char*)malloc(side * side * 4);
  if (!rgba) return;
  for (int i = 0; i < side * side; i++)
    rgba[4 * i] = rgb[0], rgba[4 * i + 1] = rgb[1], rgba[4 * i + 2] = rgb[2], rgba[4 * i + 3] = 255;
  q->InitTexture(slot, (char*)rgba, side, side);
  free(rgba);
}

// A grey floor 16 x 16, its top at y = 0, on slot 2; slot 0 (which the
// start-up model's faces take) red, slot 1 blue.
bool WriteScene(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  CObject3D* o = new CObject3D;
  o->Cube2(16, 0.4f, 16);
  for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok.y += 0.2f;
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 2;
  snprintf(o->Name, sizeof o->Name, "floor");
  q->World[q->nbWorld++] = o;
  q->Focus = q->FocusOld = 0;
  q->CamXDep = kCam.xdep;
  q->CamYDep = kCam.ydep;
  q->CamZoom = kCam.zoom;
  const unsigned char red[3] = {230, 20, 20}, blue[3] = {20, 40, 230}, grey[3] = {160, 160, 160};
  Texture(q, 0, red);
  Texture(q, 1, blue);
  Texture(q, 2, grey);
  const bool ok = SaveScene(q, path);
  FreeScene(q);
  return ok;
}

// ---- Drive ----

void Click(Drive& d, const std::string& at) {
  d.At("move " + at, 3);
  d.At("press " + at, 3);
  d.At("release " + at, 4);
}

// The "Modes" panel's buttons, in view points, the column shown (read off its
// captures at 1024 x 768: the panel opens at the column's top).
const float kSillyImpostors[2] = {975, 286};
const float kFlatTexture[2] = {895, 211};
const float kBosse[2] = {950, 546};
// Just right of the "NT" slider's knob at 0.
const float kSlider[2] = {783, 249};
const float kScale[2] = {792, 675};
const float kTurnX[2] = {792, 731};
// "Segment Pose", the column dragged up by 400.
const float kSegmentPose[2] = {885, 626};

void Panel(Drive& d, const float* button) {
  d.At("key F2", 10);  // the column comes back
  Click(d, Point(button[0], button[1]));
  d.At("key F2", 10);
}

bool WriteDrive(const char* path) {
  Drive d;
  d.At("key F2", 16);  // the column goes: the view fills the window
  d.At("move " + Point(kRest), 4);
  d.At("capture replicate_before", 2);
  d.At("command 40305", 10);  // the posing mode, sub-mode 0
  // The model made 2 x 2 x 1.5: its heights scaled by 3/4, then turned about x.
  d.At("key F2", 10);
  Click(d, Point(kScale[0], kScale[1]));
  Click(d, Point(kTurnX[0], kTurnX[1]));
  d.At("key F2", 10);
  d.At("move " + Point(kPose), 6);
  d.At("capture replicate_preview", 2);
  d.At("key y", 4);
  d.At("capture replicate_turned", 2);
  Click(d, Point(kPose));
  d.At("move " + Point(kRest), 6);
  d.At("capture replicate_stored", 2);
  d.At("down CtrlLeft", 1);
  d.At("key z", 1);
  d.At("up CtrlLeft", 6);
  d.At("capture replicate_undone", 2);

  // Sub-mode 1: the cursor quad, then a copy committed.
  Panel(d, kSillyImpostors);
  d.At("move " + Point(kCopy), 6);
  d.At("capture replicate_cursor", 2);
  Click(d, Point(kCopy));
  d.At("move " + Point(kRest), 6);
  d.At("capture replicate_copy", 2);

  // Sub-mode 3: a decal of the blue slot 1 (the "NT" slider moved by one).
  d.At("key F2", 10);
  Click(d, Point(kFlatTexture[0], kFlatTexture[1]));
  Click(d, Point(kSlider[0], kSlider[1]));
  d.At("key F2", 10);
  d.At("move " + Point(kDecal), 6);
  Click(d, Point(kDecal));
  d.At("move " + Point(kRest), 6);
  d.At("capture replicate_decal", 2);

  // The pyramid tool, raising.
  Panel(d, kBosse);
  d.At("move " + Point(kApex), 6);
  Click(d, Point(kApex));
  d.At("move " + Point(kRest), 6);
  d.At("capture replicate_apex", 2);

  // The column scrolled to the segment check.
  d.At("key F2", 10);
  d.At("move " + Point(900, 600), 4);
  d.At("press " + Point(900, 600) + " right", 2);
  for (int i = 1; i <= 8; i++) d.At("move " + Point(900, 600 - 50 * i), 2);
  d.At("release " + Point(900, 200) + " right", 10);
  Click(d, Point(kSegmentPose[0], kSegmentPose[1]));
  d.At("key F2", 10);
  Click(d, Point(kSegment[0]));
  d.At("move " + Point(kSegment[1]), 6);
  Click(d, Point(kSegment[1]));
  d.At("move " + Point(kRest), 6);
  d.At("capture replicate_segment", 2);
  d.At("close");
  return d.Write(path);
}

// ---- Checks ----

Probes probes;


// The model's red, lit or shaded darker by the preview; the floor is grey.
bool Red(const unsigned char* p) { return p[0] > 25 && p[1] < p[0] / 2 && p[2] < p[0] / 2; }
bool Blue(const unsigned char* p) { return p[2] > 120 && p[0] < p[2] / 2 && p[1] < p[2] / 2; }
bool Yellow(const unsigned char* p) { return p[0] > 120 && p[1] > 110 && p[2] < p[1] / 2; }

std::string Where(const Shot& s, const ViewPoint& v) { return At(v.x, v.y) + ": " + Rgb(s.At(Round(v.x), Round(v.y))); }

// Red within 3 of p's projection in s, and none in `clear`.
void RedAt(const char* name, const Shot& clear, const Shot& s, V3 p) {
  const ViewPoint v = ProjectOn(kCam, p);
  probes.Report(name, Around(s, v.x, v.y, 3, Red) && !Around(clear, v.x, v.y, 3, Red),
                Where(clear, v) + " -> " + Rgb(s.At(Round(v.x), Round(v.y))));
}

const char* const kShots[] = {"replicate_before", "replicate_preview",  "replicate_turned", "replicate_stored",
                              "replicate_undone", "replicate_cursor",   "replicate_copy",
                              "replicate_decal",  "replicate_apex",     "replicate_segment"};
enum { BEFORE, PREVIEW, TURNED, STORED, UNDONE, CURSOR, COPY, DECAL, APEX, SEGMENT, SHOTS };

int Check(const char* logPath) {
  const std::string log = ReadText(logPath);
  Shot shots[SHOTS];
  for (int i = 0; i < SHOTS; i++)
    if (!shots[i].Read(log, kShots[i])) {
      fprintf(stderr, "replicate shots: capture %s is missing or cannot be read\n%s", kShots[i], log.c_str());
      return 1;
    }
  if (shots[0].w != (int)W || shots[0].h != (int)H) {
    fprintf(stderr, "replicate shots: the view is %dx%d\n", shots[0].w, shots[0].h);
    return 1;
  }
  const Shot& before = shots[BEFORE];
  // Sub-mode 0: the preview stands on the floor (its top at the point), the
  // stored copy at the point itself, half of it above the floor.
  RedAt("pose preview", before, shots[PREVIEW], kPose + V3{0, -1, 0});
  {
    // The quarter turn swaps the model's x and z extents (2 and 1.5): its
    // red run along the row of its middle narrows, about the same middle.
    const ViewPoint v = ProjectOn(kCam, kPose + V3{0, -1, 0});
    float run[2] = {0, 0}, mid[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
      const Shot& s = shots[k ? TURNED : PREVIEW];
      for (int x = Round(v.x) - 80; x <= Round(v.x) + 80; x++)
        if (Red(s.At(x, Round(v.y)))) run[k]++, mid[k] += (float)x;
      if (run[k] > 0) mid[k] /= run[k];
    }
    probes.Report("pose turned", run[1] > 10 && run[1] < run[0] - 5 && fabsf(mid[1] - mid[0]) < 3,
                  "red along row " + std::to_string(Round(v.y)) + ": " + std::to_string((int)run[0]) + " px about " +
                      std::to_string(Round(mid[0])) + " -> " + std::to_string((int)run[1]) + " px about " +
                      std::to_string(Round(mid[1])));
  }
  RedAt("pose stored", before, shots[STORED], kPose + V3{0, -0.5f, 0});
  {
    const ViewPoint v = ProjectOn(kCam, kPose + V3{0, -0.5f, 0});
    probes.Report("pose undone", Around(shots[STORED], v.x, v.y, 0, Red) && !Around(shots[UNDONE], v.x, v.y, 3, Red),
                  Where(shots[STORED], v) + " -> " + Rgb(shots[UNDONE].At(Round(v.x), Round(v.y))));
  }
  // Slot 1's icon: a square of side 0.05 W, 0.055 W left of the view's right
  // edge and 0.22 W above its bottom.
  {
    const float x = W - 0.055f * W + 0.025f * W, y = H - 0.22f * W + 0.025f * W;
    const unsigned char *b = before.At(Round(x), Round(y)), *a = shots[STORED].At(Round(x), Round(y));
    probes.Report("slot icon", Distance(a, b) > 30 && Distance(shots[PREVIEW].At(Round(x), Round(y)), b) > 30,
                  "at " + At(x, y) + ": " + Rgb(b) + " -> " + Rgb(a));
  }
  // Sub-mode 1: the yellow cursor at the mouse, then the committed copy
  // standing on the floor there once the mouse has left.
  {
    const ViewPoint v = ProjectOn(kCam, kCopy);
    probes.Report("replicate cursor", Around(shots[CURSOR], v.x, v.y, 3, Yellow) && !Around(before, v.x, v.y, 3, Yellow),
                  Where(before, v) + " -> " + Rgb(shots[CURSOR].At(Round(v.x), Round(v.y))));
  }
  RedAt("replicate copy", before, shots[COPY], kCopy + V3{0, -1, 0});
  // Sub-mode 3: the blue slot on the floor at the press.
  {
    const ViewPoint v = ProjectOn(kCam, kDecal);
    probes.Report("decal", Around(shots[DECAL], v.x, v.y, 3, Blue) && !Around(before, v.x, v.y, 3, Blue),
                  Where(before, v) + " -> " + Rgb(shots[DECAL].At(Round(v.x), Round(v.y))));
  }
  // The pyramid: the floor's faces round the apex turned, their smooth
  // shading changed on a ring 18 px round it.
  {
    const ViewPoint v = ProjectOn(kCam, kApex);
    int changed = 0;
    for (int k = 0; k < 16; k++) {
      const float a = k * 0.39269908f, x = v.x + 18 * cosf(a), y = v.y + 18 * sinf(a);
      const unsigned char *b = before.At(Round(x), Round(y)), *p = shots[APEX].At(Round(x), Round(y));
      changed += Distance(p, b) > 5 && !Red(p);
    }
    probes.Report("pyramid", changed >= 10,
                  std::to_string(changed) + " of 16 pixels changed round " + At(v.x, v.y) + ": " +
                      Where(before, v) + " -> " + Rgb(shots[APEX].At(Round(v.x), Round(v.y))));
  }
  // The segment: the box posed at the first click, the preview gone; its
  // upper half, clear of the tooltip below.
  RedAt("segment", before, shots[SEGMENT], kSegment[0] + V3{0, -1.6f, 0});
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2]) ? 0 : 1;
  if (argc == 3 && !strcmp(argv[1], "check")) return Check(argv[2]);
  fprintf(stderr, "usage: replicate_shots_check scene PATH | drive PATH | check LOG\n");
  return 2;
}
