// The 3D view's screenshots: writes the fixture scene (a point light and the
// camera, nothing else: the objects are made by commands) and the drive file
// that builds and shows the scene, then probes the captures at the places the
// scene projects to.
//   view_shots_check scene PATH
//   view_shots_check drive PATH SAVED
//   view_shots_check check LOG SAVED
// The same scene also serves the command line's run: a cube typed, moved one
// unit along -x, mapped and named, saved, the edit log replayed and saved again;
// the two saves must hold the same object tables, and the captures before and
// after the move show the cube at its old and its new centre.
//   view_shots_check lines-drive PATH DIR
//   view_shots_check lines-check LOG DIR
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/png.h"
#include "platform/kit/window.h"  // Required for: MENU_STRIP_HEIGHT, TOOLBAR_STRIP_HEIGHT
#include "shot_reader.h"
#include "view_probes.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

// ---- The scene, as the drive file and the fixture make it ----

// The view's size, pinned by the settings the test writes.
const int kViewW = 1024, kViewH = 768;
// The orbit camera of the fixture: 45 degrees round, level (the cube and the
// light stand against the wallpaper above the horizon), 10 away.
const int kCamXDep = 512, kCamYDep = 0;
const float kCamZoom = 10;
// Cube A (side 1) at the origin, current and selected; sphere B (radius 1)
// moved 48 steps of 0.05 along +x and along -z, clear of the gizmo; the light
// above A.
const float kCubeHalf = 0.5f, kSphereRadius = 1;
const int kSteps = 48;
const float kLight[3] = {0, -2.6f, 0};
// The wallpaper: its left quarter one colour, the rest the other.
const unsigned char kWallLeft[3] = {150, 60, 170}, kWallRest[3] = {90, 90, 90};

V3 SpherePosition() {
  float x = 0, z = 0;
  for (int i = 0; i < kSteps; i++) x += 0.05f;
  for (int i = 0; i < kSteps; i++) z -= 0.05f;
  return {x, 0, z};
}

const OrbitCamera kCamera = {kCamXDep, kCamYDep, kCamZoom, kViewW, kViewH};
Eye TheEye() { return TheEye(kCamera); }
typedef ViewPoint Pixel;
Pixel Project(V3 p) { return ProjectOn(kCamera, p); }

// ---- Fixture scene and drive file ----

bool WriteScene(const char* path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->CamXDep = kCamXDep;
  q->CamYDep = kCamYDep;
  q->CamZoom = kCamZoom;
  q->nbLights = 1;
  SceneLight& l = q->LightCopies[0];
  l.Position.Init(kLight[0], kLight[1], kLight[2]);
  l.Color[0] = l.Color[1] = l.Color[2] = 1;
  l.Attenuation = 0;  // no range circles
  l.Range = 100;
  l.Shadow = 0;
  thumbnailoption = 0;
  const bool ok = q->Save(path, false, 0, false, 0);
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return ok;
}

bool WriteDrive(const char* path, const char* saved) {
  Drive d;
  d.At("key F2", 2);  // the panel column goes: the view fills the window
  d.At("key F8", 30);  // the command line fades in
  d.Type("ADD CUBE 1 1 1");
  d.Type("ADD SPHERE 1 16");
  for (int i = 0; i < kSteps; i++) d.At("command 40051");  // the sphere +0.05 along x
  for (int i = 0; i < kSteps; i++) d.At("command 40049");  // and -0.05 along z
  // The cube current and second at once: one selected object.
  d.Type("SELECTED 0");
  d.Type("SELECTED 0");
  d.At("key F8", 30);
  const Pixel b = Project(SpherePosition());
  // Moves are in window points: the view lies below the menu and toolbar strips.
  const int strips = kit::MENU_STRIP_HEIGHT + kit::TOOLBAR_STRIP_HEIGHT;
  d.At("move " + std::to_string((int)lroundf(b.x)) + " " + std::to_string((int)lroundf(b.y) + strips), 12);
  d.At("capture view_selected", 2);
  // The move gizmo while its key is held.
  d.Same("key t");
  d.At("capture view_gizmo");
  d.At("act 46 " + std::string(saved), 4);
  // Face mode, every face of the cube selected.
  d.At("command 40096", 6);
  d.At("capture view_faces_none", 2);
  d.Same("key CtrlLeft");
  d.At("key a", 4);
  d.At("capture view_faces", 4);
  d.At("command 40096", 4);  // out of face mode
  // Vertex mode, every vertex of the cube tagged.
  d.At("command 40202", 4);
  d.Same("key CtrlLeft");
  d.At("key a", 4);
  d.At("capture view_vertices", 4);
  d.At("close");
  return d.Write(path);
}

// ---- Captures ----



Probes probes;
void Report(const std::string& name, bool ok, const std::string& detail) { probes.Report(name, ok, detail); }

// The silhouette of the cube: the hull of its projected corners, as the
// topmost point and the polygon.
std::vector<Pixel> CubeCorners() {
  std::vector<Pixel> c;
  for (int i = 0; i < 8; i++)
    c.push_back(Project({i & 1 ? kCubeHalf : -kCubeHalf, i & 2 ? kCubeHalf : -kCubeHalf, i & 4 ? kCubeHalf : -kCubeHalf}));
  return c;
}

void Wallpaper(const Shot& s) {
  // 40 px in: the picture's edge texels blend with the opposite edge.
  const unsigned char *left = s.At(40, 40), *right = s.At(s.w - 40, 40);
  Report("wallpaper", Near(left, kWallLeft, 6) && Near(right, kWallRest, 6),
         "top corners " + Rgb(left) + " and " + Rgb(right));
}

// 3 px above the cube's topmost corner the glow pulls the wallpaper towards
// (1, 0.4, 0).
void Halo(const Shot& s) {
  Pixel top = {0, 1e9f, 0};
  for (const Pixel& p : CubeCorners())
    if (p.y < top.y) top = p;
  // The halo's colour is (1, 0.4, 0) times its pulse, blended over the grey
  // wallpaper: however strong the pulse, red stays above green above blue
  // there. The most tinted pixel 2 to 6 px above the top edge, left of the
  // corner and its box bracket (yellow, no blue).
  int bx = (int)lroundf(top.x) - 10, by = (int)floorf(top.y) - 3;
  for (int y = (int)floorf(top.y) - 6; y <= (int)floorf(top.y) - 2; y++)
    for (int x = (int)lroundf(top.x) - 14; x <= (int)lroundf(top.x) - 6; x++) {
      const unsigned char *q = s.At(x, y), *b = s.At(bx, by);
      if (q[2] > 20 && q[0] - q[2] > b[0] - b[2]) bx = x, by = y;
    }
  const int x = bx, best = by;
  const unsigned char* p = s.At(x, best);
  const bool ok = p[0] > p[1] && p[1] > p[2] && p[0] - p[2] >= 5 && Distance(p, kWallRest) > 4;
  Report("halo", ok, "at " + std::to_string(x) + "," + std::to_string(best) + ": " + Rgb(p));
}

// The orange dashes of the outline lie on the sphere's silhouette rows: the
// ring one to five pixels round its projected circle holds some.
bool Orange(const unsigned char* p) { return p[0] > 170 && p[1] > 40 && p[1] < 200 && p[2] < 110 && p[0] > p[1] + 50; }
void Outline(const Shot& s) {
  const V3 b = SpherePosition();
  const Pixel c = Project(b);
  const float dist = sqrtf(Dot(b - TheEye().at, b - TheEye().at));
  const float r = 0.4f * kViewW * kSphereRadius / sqrtf(dist * dist - kSphereRadius * kSphereRadius);
  int orange = 0;
  for (int y = (int)(c.y - r - 6); y <= (int)(c.y + r + 6); y++)
    for (int x = (int)(c.x - r - 6); x <= (int)(c.x + r + 6); x++) {
      const float d = hypotf(x - c.x, y - c.y);
      if (d > r - 5 && d < r + 5 && s.Inside(x, y) && Orange(s.At(x, y))) orange++;
    }
  Report("outline", orange >= 8, std::to_string(orange) + " orange pixels round the sphere");
}

// Every face of the cube is selected: the two sides turned to the eye go
// yellow; the sphere and the wallpaper stay as they were. Each side is probed
// above its centre, off both diagonals: face mode draws the edges of the side's
// two triangles, and one diagonal passes through the centre.
void Faces(const Shot& none, const Shot& all, bool mode) {
  std::string detail = mode ? "" : "face mode never shown; ";
  bool ok = mode;
  const V3 centres[2] = {{kCubeHalf, -0.3f, 0}, {0, -0.3f, kCubeHalf}};
  for (const V3& c : centres) {
    const Pixel p = Project(c);
    const int x = (int)lroundf(p.x), y = (int)lroundf(p.y);
    const unsigned char *before = none.At(x, y), *after = all.At(x, y);
    const bool yellow = after[0] > after[2] + 40 && after[1] > after[2] + 40 && Distance(before, after) > 30;
    ok = ok && yellow;
    detail += "face at " + std::to_string(x) + "," + std::to_string(y) + ": " + Rgb(before) + " -> " + Rgb(after) + "; ";
  }
  const Pixel b = Project(SpherePosition());
  const unsigned char *b0 = none.At((int)b.x, (int)b.y), *b1 = all.At((int)b.x, (int)b.y);
  ok = ok && Near(b0, b1, 4);
  detail += "sphere " + Rgb(b0) + " -> " + Rgb(b1);
  Report("faces", ok, detail);
}

// A blue marker square on the cube's corner nearest the eye (tagged with the rest).
void Vertices(const Shot& s, bool mode) {
  Pixel nearest = {0, 0, 1e9f};
  for (const Pixel& p : CubeCorners())
    if (p.depth < nearest.depth) nearest = p;
  bool blue = false;
  const int x = (int)lroundf(nearest.x), y = (int)lroundf(nearest.y);
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++) blue = blue || Dominant(s.At(x + dx, y + dy), 2, 80);
  Report("vertices", mode && blue, std::string(mode ? "" : "vertex mode never shown; ") + "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Rgb(s.At(x, y)));
}

// The move gizmo's bands run through the target along x, y and z in red, green
// and blue; probed near the end of each band, where it is widest and clear of
// the cube: the band's colour where the shot before showed something else.
void Gizmo(const Shot& s, const Shot& before) {
  std::string detail;
  bool ok = true;
  const float t = (0.01171875f * 31 - 0.1875f) * kCamZoom;
  const V3 axes[3] = {{t, 0, 0}, {0, t, 0}, {0, 0, t}};
  for (int n = 0; n < 3; n++) {
    const Pixel p = Project(axes[n]);
    const int x = (int)lroundf(p.x), y = (int)lroundf(p.y);
    bool band = false;
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++)
        band = band || (Dominant(s.At(x + dx, y + dy), n, 60) && Distance(s.At(x + dx, y + dy), before.At(x + dx, y + dy)) > 40);
    ok = ok && band;
    detail += "axis " + std::to_string(n) + " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
              Rgb(s.At(x, y)) + "; ";
  }
  Report("gizmo", ok, detail);
}

// The bulb icon covers the light's projection; 80 px to its side the wallpaper shows.
void Bulb(const Shot& s) {
  const Pixel p = Project({kLight[0], kLight[1], kLight[2]});
  const int x = (int)lroundf(p.x), y = (int)lroundf(p.y);
  const unsigned char *at = s.At(x, y), *aside = s.At(x + 80, y);
  Report("bulb", Distance(at, kWallRest) > 40 && Near(aside, kWallRest, 6),
         "at " + std::to_string(x) + "," + std::to_string(y) + ": " + Rgb(at) + ", aside " + Rgb(aside));
}

// The scene the commands built, read back from its save: the cube and the
// sphere where the probes expect them, the light kept.
void Built(const char* saved) {
  QEL* q = new QEL;
  q->Load(saved);
  bool ok = q->LoadFailed == 0 && q->nbWorld == 2 && q->nbLights == 1;
  std::string detail = std::to_string(q->nbWorld) + " objects, " + std::to_string(q->nbLights) + " lights";
  if (ok) {
    const CVector &a = q->World[0]->Coo, &b = q->World[1]->Coo;
    const V3 want = SpherePosition();
    ok = fabsf(a.x) + fabsf(a.y) + fabsf(a.z) < 1e-4f &&
         fabsf(b.x - want.x) + fabsf(b.y - want.y) + fabsf(b.z - want.z) < 1e-4f && q->World[0]->nFaces == 12;
    char text[160];
    snprintf(text, sizeof text, "; cube at %g %g %g, sphere at %g %g %g", a.x, a.y, a.z, b.x, b.y, b.z);
    detail += text;
  }
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  Report("scene", ok, detail);
}

int Check(const char* logPath, const char* saved) {
  const std::string log = ReadText(logPath);
  Shot selected, gizmo, facesNone, faces, vertices;
  if (!selected.Read(log, "view_selected") || !gizmo.Read(log, "view_gizmo") ||
      !facesNone.Read(log, "view_faces_none") || !faces.Read(log, "view_faces") ||
      !vertices.Read(log, "view_vertices")) {
    fprintf(stderr, "view shots: a capture is missing or cannot be read\n%s", log.c_str());
    return 1;
  }
  if (selected.w != kViewW || selected.h != kViewH) {
    fprintf(stderr, "view shots: the view is %dx%d, not the %dx%d the settings ask for\n", selected.w, selected.h,
            kViewW, kViewH);
    return 1;
  }
  Built(saved);
  Wallpaper(selected);
  Halo(selected);
  Outline(selected);
  Bulb(selected);
  Gizmo(gizmo, selected);
  // The modes' own tooltips say that the commands reached them.
  Faces(facesNone, faces, log.find("tooltip SELECT FACES") != std::string::npos);
  Vertices(vertices, log.find("tooltip SELECT VERTICES") != std::string::npos);
  return probes.Print();
}

// ---- The command line's run ----

bool WriteLinesDrive(const char* path, const std::string& dir) {
  Drive d;
  d.At("key F2", 2);
  d.At("key F8", 30);
  d.Type("ADD CUBE 2 2 2");
  d.At("key F8", 30);  // the line fades out of the captures
  d.At("capture lines_before", 2);
  d.At("key F8", 30);
  d.Type("TPOSX SPACE");
  d.At("key F8", 30);
  d.At("capture lines_after", 2);
  d.At("key F8", 30);
  d.Type("MAPPER PLANAR");
  d.Type("SETNAMES Door");
  d.At("act 46 " + dir + "/typed.qel", 4);
  d.At("command 40213", 4);
  d.At("act 46 " + dir + "/replayed.qel", 4);
  d.At("close");
  return d.Write(path);
}

// The object tables of a saved scene as text: counts, and per object its name,
// kind, placement, vertices with their mapping and faces with their slots.
std::string Tables(const char* path) {
  QEL* q = new QEL;
  q->Load(path);
  std::string t = q->LoadFailed ? "not loaded" : "";
  char line[256];
  if (!q->LoadFailed) {
    snprintf(line, sizeof line, "%d world, %d added\n", q->nbWorld, q->nbAdded);
    t += line;
    for (int k = 0; k < 2; k++)
      for (int i = 0; i < (k ? q->nbAdded : q->nbWorld); i++) {
        const CObject3D* o = k ? q->Added[i] : q->World[i];
        if (!o) continue;
        snprintf(line, sizeof line, "\"%s\" kind %d at %.3f %.3f %.3f rot %.3f %.3f %.3f\n", o->Name, o->Status,
                 o->Coo.x, o->Coo.y, o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z);
        t += line;
        for (int v = 0; v < o->nVertices; v++) {
          const CVertex& x = o->Vertices[v];
          snprintf(line, sizeof line, " v %.3f %.3f %.3f %.3f %.3f\n", x.Stok.x, x.Stok.y, x.Stok.z, x.Map.x, x.Map.y);
          t += line;
        }
        for (int f = 0; f < o->nFaces; f++) {
          const CFace& x = o->Faces[f];
          snprintf(line, sizeof line, " f %d %d %d %d\n", x.v0, x.v1, x.v2, x.nT);
          t += line;
        }
      }
  }
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return t;
}

bool Differs(const unsigned char* p) { return Distance(p, kWallRest) > 40; }

int CheckLines(const char* logPath, const std::string& dir) {
  const std::string log = ReadText(logPath);
  Shot before, after;
  if (!before.Read(log, "lines_before") || !after.Read(log, "lines_after")) {
    fprintf(stderr, "command lines: a capture is missing or cannot be read\n%s", log.c_str());
    return 1;
  }
  // The replay saves the typed scene's file again, byte for byte, textures included.
  const std::string typed = Tables((dir + "/typed.qel").c_str()), replayed = Tables((dir + "/replayed.qel").c_str());
  const std::string typedFile = ReadText(dir + "/typed.qel"), replayedFile = ReadText(dir + "/replayed.qel");
  Report("replay", !typedFile.empty() && typedFile == replayedFile && typed.find("\" DOOR\"") != std::string::npos &&
                       typed.find("at -1.000 0.000 0.000") != std::string::npos,
         "the files differ or miss the cube; typed:\n" + typed + "replayed:\n" + replayed);
  // Inside the cube, off its centre where the axis lines of the current object cross.
  const Pixel was = Project({0.35f, 0.45f, -0.35f}), is = Project({0.35f - 1, 0.45f, -0.35f});  // TPOSX SPACE: -1 along x
  const unsigned char* a = before.At((int)lroundf(was.x), (int)lroundf(was.y));
  const unsigned char* b = after.At((int)lroundf(is.x), (int)lroundf(is.y));
  Report("moved", Differs(a) && Differs(b),
         "old centre before " + Rgb(a) + ", new centre after " + Rgb(b));
  // The silhouette moved: the pixels far right of the old centre turned to the wallpaper.
  int gone = 0;
  for (int y = 0; y < before.h; y += 2)
    for (int x = 0; x < before.w; x += 2)
      if (Differs(before.At(x, y)) && !Differs(after.At(x, y)) && x > was.x) gone++;
  Report("uncovered", gone > 200, std::to_string(gone) + " sampled pixels right of the old centre uncovered");
  return probes.Print();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteScene(argv[2]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  if (argc == 4 && !strcmp(argv[1], "lines-drive")) return WriteLinesDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "lines-check")) return CheckLines(argv[2], argv[3]);
  fprintf(stderr,
          "usage: view_shots_check scene PATH | drive PATH SAVED | check LOG SAVED | lines-drive PATH DIR |"
          " lines-check LOG DIR\n");
  return 2;
}
