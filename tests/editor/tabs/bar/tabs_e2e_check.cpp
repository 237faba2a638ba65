// Scene tabs end to end: writes the fixture scenes and the drive file, then
// checks what the editor's run left. Scene A is a red cube, scene B a blue
// cube with a scene script and key frames that carry the cube away while it
// plays. The drive opens A, opens a second tab with "+" and B in it, switches
// by clicking the tabs, plays B and stops, copies A's cube into B, saves B and
// closes B's tab with its close box.
//   tabs_e2e_check scenes DIR
//   tabs_e2e_check drive PATH DIR
//   tabs_e2e_check check LOG DIR
#include <sched.h>  // Required for: sched_yield()
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../../../programs/cube_scene.h"
#include "../../../programs/shot_reader.h"
#include "mesh/object/object3d.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

const unsigned char kRed[3] = {200, 40, 40}, kBlue[3] = {40, 40, 200};
// The window the settings pin, the panel column gone: the view is as wide as it.
const int kViewW = 1024;
// The bar at font scaling 1 and interface scale 1.
const int kBar = 24;
const int kStrips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;

int failures = 0;
void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "scene tabs end to end: %s\n", what.c_str());
  failures++;
}

std::string Rgb(const unsigned char* p) {
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

// A cube of side 3 at the origin on texture slot 0 of the colour; B's cube
// also has key frames: key 0 where it stands, keys 1 to 4 far along x. The
// view's target follows world object 0, so in B that is a speck left at the
// origin (inside the cube) and the cube is world object 1.
bool WriteScene(const std::string& path, const unsigned char* colour, bool moving) {
  QEL* q = new QEL;
  if (moving) {
    CObject3D* speck = new CObject3D;
    speck->Cube(0.01f, 0.01f, 0.01f);
    snprintf(speck->Name, sizeof speck->Name, "speck");
    for (int i = 0; i < speck->nFaces; i++) speck->Faces[i].nT = 0;
    q->World[q->nbWorld++] = speck;
  }
  const int cube = AddPlainCube(q, colour);
  anim_class* a = nullptr;
  if (moving) {
    static const char kScript[] =
        "int frames;\r\n\r\nvoid OPEN()\r\n{\r\n\tframes=0;\r\n}\r\n\r\nvoid LOOP()\r\n{\r\n\tframes=frames+1;\r\n}"
        "\r\n\r\nvoid CLOSE()\r\n{\r\n}\r\n";
    free(q->ScriptTexts[0]);
    q->ScriptTexts[0] = strdup(kScript);
    a = (anim_class*)calloc(1, sizeof(anim_class));
    const int keys = 4;
    if (!a || !AnimCarveKeys(a, keys + 1)) return false;
    a->allocated = 1;
    a->nbFrames = a->frame = keys;
    a->speed = 100;
    for (int k = 0; k <= keys; k++) a->positionKeys[cube][k].Init(k ? 300.0f : 0.0f, 0, 0);
    q->anim = a;
  }
  const bool ok = SaveScene(q, path.c_str());
  q->anim = nullptr;
  if (a) {
    AnimReleaseKeys(a);
    free(a);
  }
  FreeScene(q);
  return ok;
}

// Tab i's middle and its close box with n tabs open, and "+", in window points.
int TabMiddle(int n, int i) { return (int)(((kViewW - kBar - 3) / (float)n) * (i + 0.5f)); }
int CloseBox(int n, int i) { return (int)(((kViewW - kBar - 3) / (float)n) * i + kBar / 2); }
int Plus(int n) { return (int)((kViewW - kBar - 3) / (float)n * n + kBar / 2); }

bool WriteDrive(const std::string& path, const std::string& dir) {
  std::string d;
  int f = 1;
  auto at = [&](const std::string& step, int wait) {
    d += "frame " + std::to_string(f) + " " + step + "\n";
    f += wait;
  };
  auto same = [&](const std::string& step) { d += "frame " + std::to_string(f) + " " + step + "\n"; };
  const std::string y = " " + std::to_string(kStrips + kBar / 2);
  at("key F2", 14);  // the panel column slides away: the view fills the window
  at("act 41 " + dir + "/a.qel", 30);
  at("capture tabs_e2e_one_tab", 1);
  at("press " + std::to_string(Plus(1)) + y, 4);
  at("capture tabs_e2e_new_tab", 1);
  at("act 41 " + dir + "/b.qel", 30);
  at("press " + std::to_string(TabMiddle(2, 0)) + y, 4);
  at("capture tabs_e2e_tab_a", 1);
  at("press " + std::to_string(TabMiddle(2, 1)) + y, 4);
  at("capture tabs_e2e_tab_b", 1);
  at("move 512 600", 1);  // the pointer off the bar while B plays
  at("key F3", 3);
  at("capture tabs_e2e_playing", 1);
  at("key F3", 4);
  at("capture tabs_e2e_stopped", 1);
  at("press " + std::to_string(TabMiddle(2, 0)) + y, 4);
  same("key CtrlLeft");
  at("key c", 4);
  at("press " + std::to_string(TabMiddle(2, 1)) + y, 4);
  same("key CtrlLeft");
  at("key v", 4);
  // The bar takes no click while a tab's textures are still decoding: a loaded
  // machine needs more frames for them.
  at("act 46 " + dir + "/b_saved.qel", 40);
  at("press " + std::to_string(CloseBox(2, 1)) + y, 4);
  at("capture tabs_e2e_closed", 1);
  at("act 46 " + dir + "/a_after.qel", 6);
  at("close", 1);
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = fwrite(d.data(), 1, d.size(), out) == d.size();
  return fclose(out) == 0 && ok;
}

bool Reddish(const unsigned char* p) { return p[0] > 40 && p[0] > 2 * p[1] && abs(p[1] - p[2]) <= 6; }
bool Bluish(const unsigned char* p) { return p[2] > 40 && p[2] > 2 * p[1] && abs(p[0] - p[1]) <= 6; }

// The centre of a capture's view, or null when the capture is missing.
const unsigned char* Centre(const std::string& log, const std::string& name, Shot& s) {
  if (!s.Read(log, "tabs_e2e_" + name)) {
    Expect(false, "capture " + name + " is missing or unreadable");
    return nullptr;
  }
  return s.At(s.w / 2, s.h / 2);
}

// The scene file read back: its world objects and the colour of the texture
// each object's first face uses.
struct Read {
  int objects = -1;
  std::string colours[4];
  int slots[4] = {-1, -1, -1, -1};
  int keys = -1;
  float key1x = 0;
};
Read ReadScene(const std::string& path) {
  Read r;
  QEL* q = new QEL;
  anim_class* a = (anim_class*)calloc(1, sizeof(anim_class));
  q->anim = a;
  q->Load(path.c_str());
  // Pictures stored as files in the scene decode after the load.
  for (int k = 0; k < 100000 && q->ProcessDeferredTextures(); ++k) sched_yield();
  if (!q->LoadFailed) {
    r.objects = q->nbWorld;
    r.keys = a->allocated ? a->nbFrames : 0;
    if (a->allocated && a->nbFrames >= 1 && a->positionKeys[1]) r.key1x = a->positionKeys[1][1].x;
    for (int i = 0; i < q->nbWorld && i < 4; i++) {
      const CObject3D* o = q->World[i];
      const int t = o && o->nFaces > 0 ? o->Faces[0].nT : -1;
      r.slots[i] = t;
      if (t >= 0 && t < SCENE_SLOTS && q->Textures[t].Present && q->Textures[t].Pixels)
        r.colours[i] = Rgb(q->Textures[t].Pixels);
    }
  }
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  q->anim = nullptr;
  delete q;
  AnimReleaseKeys(a);
  free(a);
  return r;
}

int Check(const std::string& logPath, const std::string& dir) {
  const std::string log = ReadText(logPath);
  Shot one, a, b, playing, stopped, closed;
  const unsigned char* p;
  if ((p = Centre(log, "one_tab", one))) Expect(Reddish(p), "A after its load: the centre is " + Rgb(p));
  if ((p = Centre(log, "tab_a", a))) Expect(Reddish(p), "tab 0 clicked: the centre is " + Rgb(p) + ", not A's red");
  if ((p = Centre(log, "tab_b", b))) Expect(Bluish(p), "tab 1 clicked: the centre is " + Rgb(p) + ", not B's blue");
  if ((p = Centre(log, "playing", playing)))
    Expect(!Bluish(p) && !Reddish(p), "B playing: the cube still covers the centre (" + Rgb(p) + ")");
  if ((p = Centre(log, "stopped", stopped))) Expect(Bluish(p), "B stopped: the centre is " + Rgb(p) + ", not B's blue");
  if ((p = Centre(log, "closed", closed))) Expect(Reddish(p), "tab 1 closed: the centre is " + Rgb(p) + ", not A's red");

  // B saved with its speck, its cube and A's pasted cube on a red texture of its own.
  // The fixture itself: B's file holds its four keys, the cube far along x from key 1.
  const Read fixture = ReadScene(dir + "/b.qel");
  Expect(fixture.keys == 4 && fixture.key1x == 300,
         "b.qel reads back with " + std::to_string(fixture.keys) + " keys, key 1 at x " + std::to_string(fixture.key1x));
  const Read saved = ReadScene(dir + "/b_saved.qel");
  Expect(saved.objects == 3, "the saved B holds " + std::to_string(saved.objects) + " world objects, not 3");
  if (saved.objects == 3) {
    Expect(saved.colours[1] == Rgb(kBlue), "B's own cube's texture is " + saved.colours[1]);
    Expect(saved.colours[2] == Rgb(kRed), "the pasted cube's texture (slot " + std::to_string(saved.slots[2]) +
                                              ") is \"" + saved.colours[2] + "\", not A's");
  }
  // A is current again, its file as it was and the scene still A's one cube.
  Expect(ReadText(dir + "/a.qel") == ReadText(dir + "/a_pristine.qel"), "A's file changed");
  const Read after = ReadScene(dir + "/a_after.qel");
  Expect(after.objects == 1 && after.colours[0] == Rgb(kRed),
         "after the close the current scene holds " + std::to_string(after.objects) + " objects, not A's red cube");
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scenes")) {
    const std::string dir = argv[2];
    return WriteScene(dir + "/a.qel", kRed, false) && WriteScene(dir + "/b.qel", kBlue, true) ? 0 : 1;
  }
  if (argc == 4 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  fprintf(stderr, "usage: tabs_e2e_check scenes DIR | drive PATH DIR | check LOG DIR\n");
  return 2;
}
