// Checks what keys_e2e.sh's run left: the lines the command line ran, in order
// and whole (none with a character typed while the line was closing), the copy
// of the Ctrl+C pressed right after F8, the one refusal of play while the edited
// script did not compile, and the saved scene read back with the scene reader:
// the three cubes of sides 2, 3 and 1 and the script text as the editor's keys
// left it.
//   keys_e2e_check check LOG SAVED
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cube_scene.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

std::vector<std::string> ReadLines(const char* path) {
  std::vector<std::string> lines;
  FILE* f = fopen(path, "rb");
  if (!f) return lines;
  std::string line;
  for (int c; (c = fgetc(f)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += (char)c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  fclose(f);
  return lines;
}

int failures = 0;
void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "keys_e2e: %s\n", what.c_str());
  failures++;
}

// The side along x of an object's vertices.
float Side(const CObject3D* o) {
  float lo = 1e30f, hi = -1e30f;
  for (int i = 0; o->Vertices && i < o->nVertices; i++) {
    lo = std::min(lo, o->Vertices[i].Stok.x);
    hi = std::max(hi, o->Vertices[i].Stok.x);
  }
  return hi - lo;
}

int Check(const char* logPath, const char* saved) {
  std::vector<std::string> ran;
  int copies = 0, refusals = 0;
  for (const std::string& l : ReadLines(logPath)) {
    if (l.compare(0, 8, "editlog ") == 0) ran.push_back(l.substr(8));
    if (l == "tooltip COPY") copies++;
    if (l == "infos Error(s) in script.") refusals++;
  }
  const std::vector<std::string> want = {"ADD CUBE 2 2 2", "ADD CUBE 3 3 3", "ADD CUBE 1 1 1"};
  std::string got;
  for (const std::string& r : ran) got += "[" + r + "] ";
  Expect(ran == want, "the command line ran " + got);
  Expect(copies == 1, "Ctrl+C right after F8 copied " + std::to_string(copies) + " times");
  Expect(refusals == 1, "play was refused " + std::to_string(refusals) + " times");

  QEL* q = new QEL;
  q->Load(saved);
  Expect(!q->LoadFailed, std::string("the saved scene cannot be read: ") + saved);
  if (!q->LoadFailed) {
    std::vector<float> sides;
    for (int i = 0; i < q->nbWorld; i++)
      if (q->World[i]) sides.push_back(Side(q->World[i]));
    for (int i = 0; i < q->nbAdded; i++)
      if (q->Added[i]) sides.push_back(Side(q->Added[i]));
    std::sort(sides.begin(), sides.end());
    const bool cubes = sides.size() == 3 && fabsf(sides[0] - 1) < 1e-3f && fabsf(sides[1] - 2) < 1e-3f &&
                       fabsf(sides[2] - 3) < 1e-3f;
    Expect(cubes, "the scene holds " + std::to_string(sides.size()) + " objects, not cubes of sides 1, 2 and 3");
    const char* script = q->ScriptTexts[0] ? q->ScriptTexts[0] : "";
    Expect(!strncmp(script, "// abcx\n", 8), std::string("the script begins ") + std::string(script).substr(0, 20));
  }
  FreeScene(q);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  fprintf(stderr, "usage: keys_e2e_check check LOG SAVED\n");
  return 2;
}
