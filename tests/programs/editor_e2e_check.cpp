// The editor end to end: writes the fixture scene (one cube whose faces use
// texture slot 0, a plain (200, 40, 40)), then checks what the editor's run on
// it left: the view captured after three frames (the cube at the centre in its
// colour under the editor's day-light shading, the clear colour in the top
// corners and the ground grid in the bottom ones), play drawing another view and
// the stop the same again, the saved scene read back with the scene reader, the
// new scene saved empty, and the settings file of 35 lines with the window's size.
//   editor_e2e_check scene PATH
//   editor_e2e_check check OUTPUT SAVED EMPTY SETTINGS
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "image/imagedata.h"
#include "image/png.h"
#include "cube_scene.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

const unsigned char kRed[3] = {200, 40, 40};

std::string ReadText(const std::string& path) {
  std::string s;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char b[4096];
    for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    fclose(f);
  }
  return s;
}

// A scene of one cube whose faces use texture slot 0, a plain (200, 40, 40).
bool WriteCubeScene(const std::string& path) {
  QEL* q = new QEL;
  AddPlainCube(q, kRed);
  const bool ok = SaveScene(q, path.c_str());
  FreeScene(q);
  return ok;
}

// The line of a capture in the program's output: "capture NAME pass P window
// WxH view WxH title T file PATH".
struct Capture {
  int pass = 0, windowW = 0, windowH = 0, viewW = 0, viewH = 0;
  std::string path;
};
bool FindCapture(const std::string& log, const std::string& name, Capture* c) {
  const size_t at = log.find("capture " + name + " ");
  if (at == std::string::npos) return false;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  char title[256] = "", path[4096] = "";
  if (sscanf(line.c_str() + name.size() + 9, "pass %d window %dx%d view %dx%d title %255s file %4095s", &c->pass,
             &c->windowW, &c->windowH, &c->viewW, &c->viewH, title, path) != 7)
    return false;
  c->path = path;
  return true;
}

// The view of a capture (the bottom viewW x viewH of the window).
struct View {
  IMAGE_DATAS image = {};
  int top = 0, w = 0, h = 0;
  ~View() { ImageFree(&image); }
  bool Read(const Capture& c) {
    READ_PNG(c.path.c_str(), &image, 0);
    if (!image.data || image.width < c.viewW || image.height < c.viewH) return false;
    top = image.height - c.viewH;
    w = c.viewW;
    h = c.viewH;
    return true;
  }
  const unsigned char* At(int x, int y) const { return image.data + ((size_t)(top + y) * image.width + x) * 4; }
};

bool Near(const unsigned char* p, const unsigned char* q, int tolerance) {
  for (int k = 0; k < 3; k++)
    if (abs(p[k] - q[k]) > tolerance) return false;
  return true;
}

int Differing(const View& a, const View& b) {
  int n = 0;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) n += !Near(a.At(x, y), b.At(x, y), 3);
  return n;
}

// The cube's red (its texture shaded and tinted: green equal to blue, red well
// above both) and the red of the selection axes.
bool Reddish(const unsigned char* p) { return p[0] > 40 && abs(p[1] - p[2]) <= 4 && p[0] > 2.5f * p[1]; }

// Pixels that differ between a and b, other than those of the current object's
// halo: the halo pulses with the editor's clock, so pixels within `band` of a
// red pixel of a (the cube or its axes, which the halo also covers) may differ.
// The tab bar along the top of the view (24 pixels at scale 1, its file name
// written a little past it) shows the scene's file, which a save renames.
const int kBelowTheBar = 28;

int DifferingAwayFromTheHalo(const View& a, const View& b, int band) {
  int n = 0;
  for (int y = kBelowTheBar; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      if (Near(a.At(x, y), b.At(x, y), 3)) continue;
      bool inHalo = false;
      for (int dy = -band; dy <= band && !inHalo; dy++)
        for (int dx = -band; dx <= band && !inHalo; dx++) {
          const int u = x + dx, v = y + dy;
          inHalo = dx * dx + dy * dy <= band * band && u >= 0 && v >= 0 && u < a.w && v < a.h && Reddish(a.At(u, v));
        }
      n += !inHalo;
    }
  return n;
}

// The editor's preview shade of a world object's vertex of normal n:
// min(max(-n . L, 0.3), 1), L the scene's day light (1.2, 1, -1.3) normalised.
float Shade(float nx, float ny, float nz) {
  const float l = sqrtf(1.2f * 1.2f + 1 + 1.3f * 1.3f), n = sqrtf(nx * nx + ny * ny + nz * nz);
  const float d = -(nx * 1.2f + ny * 1 + nz * -1.3f) / (l * n);
  return d < 0.3f ? 0.3f : d > 1 ? 1 : d;
}

// The value of settings line "key = [value]".
std::string Setting(const std::string& cfg, const std::string& key) {
  const size_t at = cfg.find(key + " = [");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 4;
  return cfg.substr(from, cfg.find(']', from) - from);
}

int failures = 0;
void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "editor end to end: %s\n", what.c_str());
  failures++;
}

std::string Rgb(const unsigned char* p) {
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

void CheckScene(const char* path, int objects, bool red) {
  QEL* q = new QEL;
  q->Load(path);
  Expect(q->LoadFailed == 0, std::string("the scene reader refuses ") + path + ": " + q->LoadErrorText);
  Expect(q->nbWorld == objects, std::string(path) + " holds " + std::to_string(q->nbWorld) + " world objects");
  Expect(q->nbAdded == 0, std::string(path) + " holds added objects");
  if (objects == 1 && q->nbWorld == 1) Expect(!strcmp(q->World[0]->Name, "cube"), "the saved object is not the cube");
  if (red) {
    const bool texture = q->Textures[0].Present && q->Textures[0].Pixels;
    Expect(texture, "the saved scene has no texture 0");
    if (texture) Expect(Near(q->Textures[0].Pixels, kRed, 0), "texture 0 is " + Rgb(q->Textures[0].Pixels));
  }
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
}

int Check(const char* output, const char* saved, const char* empty, const char* settings) {
  const std::string out = ReadText(output);
  Capture view, play, stopped;
  if (!FindCapture(out, "e2e_view", &view) || !FindCapture(out, "e2e_play", &play) ||
      !FindCapture(out, "e2e_stopped", &stopped)) {
    fprintf(stderr, "editor end to end: a capture is missing\n%s", out.c_str());
    return 1;
  }
  View v, p, s;
  if (!v.Read(view) || !p.Read(play) || !s.Read(stopped)) {
    fprintf(stderr, "editor end to end: a capture cannot be read\n");
    return 1;
  }
  // The camera looks at the cube's centre from 45 degrees round and above (the
  // world's y points down), so the view's centre shows the cube's near vertical
  // edge: its corner normals (1, -1, 1) on top and (1, 1, 1) below shade it, and
  // the cube being the current object, its selection tint brightens it: red at
  // least the shaded red, green and blue equal, in the texture's proportion.
  const unsigned char* centre = v.At(v.w / 2, v.h / 2);
  const float lowest = kRed[0] * Shade(1, 1, 1);
  const float ratio = (float)centre[0] / (centre[1] > 0 ? centre[1] : 1);
  const bool shaded = centre[0] >= lowest - 3 && abs(centre[1] - centre[2]) <= 2 &&
                      fabsf(ratio - (float)kRed[0] / kRed[1]) < 0.5f;
  Expect(shaded, "the view's centre is " + Rgb(centre));
  // Above the horizon (below the tab bar) the clear colour, below it the ground
  // grid's square.
  const unsigned char *topLeft = v.At(2, kBelowTheBar + 2), *topRight = v.At(v.w - 3, kBelowTheBar + 2);
  const unsigned char *bottomLeft = v.At(2, v.h - 3), *bottomRight = v.At(v.w - 3, v.h - 3);
  const unsigned char kClear[3] = {0, 0, 0};
  Expect(Near(topLeft, kClear, 3) && Near(topRight, kClear, 3),
         "the top corners are " + Rgb(topLeft) + " and " + Rgb(topRight));
  Expect(Near(bottomLeft, bottomRight, 3) && !Near(bottomLeft, kClear, 3),
         "the bottom corners are " + Rgb(bottomLeft) + " and " + Rgb(bottomRight));
  for (const unsigned char* c : {topLeft, topRight, bottomLeft, bottomRight})
    Expect(!Near(c, centre, 3), "a corner shows the cube");
  // Play draws another view than editing, the stop the same one again.
  Expect(Differing(v, p) > 0, "play draws the same view");
  const int differing = DifferingAwayFromTheHalo(v, s, 20);
  Expect(differing == 0, std::to_string(differing) + " pixels differ after the stop");

  CheckScene(saved, 1, true);
  CheckScene(empty, 0, false);

  const std::string cfg = ReadText(settings);
  int lines = 0;
  for (char c : cfg) lines += c == '\n';
  Expect(lines == 35, "the settings hold " + std::to_string(lines) + " lines");
  Expect(Setting(cfg, "size_window_x") == std::to_string(view.viewW), "size_window_x is " + Setting(cfg, "size_window_x"));
  Expect(Setting(cfg, "size_window_y") == std::to_string(view.viewH), "size_window_y is " + Setting(cfg, "size_window_y"));
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scene")) return WriteCubeScene(argv[2]) ? 0 : 1;
  if (argc == 6 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3], argv[4], argv[5]);
  fprintf(stderr, "usage: editor_e2e_check scene PATH | check OUTPUT SAVED EMPTY SETTINGS\n");
  return 2;
}
