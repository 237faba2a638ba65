// The file dialogs end to end: writes the fixture scenes and the drive file
// that opens the scene load dialog, browses to a scene and loads it, saves it
// through the save dialog, and answers the overwrite window both ways, then
// lays a cube out through the grid dialog, selects the copies through the
// text-entry dialog and merges them, and replays the edit log; then checks the
// saved files and probes the captures.
//   dialogs_check scenes DIR
//   dialogs_check drive PATH DIR
//   dialogs_check check LOG DIR
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "cube_scene.h"
#include "shot_reader.h"

namespace {

const unsigned char kRed[3] = {220, 30, 30}, kBlue[3] = {30, 40, 210};
// The dispatcher's scene load and save commands, the cube, the grid from the
// current object and the selection by names.
const int kLoadCommand = 40003, kSaveCommand = 40004, kCubeCommand = 40069, kGridCommand = 16343,
          kSelectNamesCommand = 470, kMergeCommand = 514, kReplayCommand = 40213;

bool WriteCubes(const std::string& path, const unsigned char* rgb, int cubes) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  for (int i = 0; i < cubes; i++) AddPlainCube(q, rgb);
  const bool ok = SaveScene(q, path.c_str());
  FreeScene(q);
  return ok;
}

bool WriteScenes(const std::string& dir) {
  // red.qel is loaded; keep.qel is refused an overwrite, taken.qel accepts one.
  return WriteCubes(dir + "/red.qel", kRed, 1) && WriteCubes(dir + "/keep.qel", kBlue, 2) &&
         WriteCubes(dir + "/taken.qel", kBlue, 3);
}

struct Drive {
  std::string text;
  int frame = 2;
  void At(const std::string& step, int wait = 2) {
    text += "frame " + std::to_string(frame) + " " + step + "\n";
    frame += wait;
  }
  // A save through the dialog onto path; with an existing file, the overwrite
  // window takes the answer.
  // The grid dialog from the current object with half counts x, y, z.
  void Grid(int x, int y, int z) {
    At("command " + std::to_string(kGridCommand), 4);
    At("field grid value_x " + std::to_string(x));
    At("field grid value_y " + std::to_string(y));
    At("field grid value_z " + std::to_string(z));
    At("press grid doOk", 4);
  }
  void Save(const std::string& path, const char* answer) {
    At("command " + std::to_string(kSaveCommand), 4);
    At("field saveqel FileName " + path);
    At("press saveqel doSave", 4);
    if (!answer) return;
    At(std::string("tree overwrite_") + answer);
    At(std::string("press overwrite ") + answer, 8);
  }
};

bool WriteDrive(const char* path, const std::string& dir) {
  Drive d;
  d.At("command " + std::to_string(kLoadCommand), 4);
  d.At("browse loadqel " + dir + "/red.qel", 3);
  d.At("capture dialogs_load");
  d.At("tree loadqel");
  d.At("press loadqel doLoad", 12);
  d.At("capture dialogs_red");
  d.Save(dir + "/out.qel", nullptr);
  d.Save(dir + "/keep.qel", "doForget");
  d.Save(dir + "/taken.qel", "doOk");
  // A cube laid out on a 3 x 1 x 3 grid, saved; the nine copies selected by
  // their name and merged, saved; the edit log replayed, saved.
  d.At("command " + std::to_string(kCubeCommand), 4);
  d.Grid(1, 0, 1);
  d.At("act 46 " + dir + "/grid.qel", 6);
  d.At("command " + std::to_string(kSelectNamesCommand), 4);
  d.At("field str str GRID");
  d.At("press str doOk", 4);
  d.At("command " + std::to_string(kMergeCommand), 4);
  d.At("act 46 " + dir + "/merged.qel", 6);
  d.At("command " + std::to_string(kReplayCommand), 6);
  d.At("act 46 " + dir + "/replay.qel", 6);
  d.At("close");
  FILE* f = fopen(path, "w");
  if (!f) return false;
  const bool ok = fputs(d.text.c_str(), f) >= 0;
  return fclose(f) == 0 && ok;
}

// World objects of a saved scene named name, -1 when it does not load.
int Named(const std::string& path, const char* name) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(path.c_str());
  int n = q->LoadFailed ? -1 : 0;
  for (int i = 0; n >= 0 && i < q->nbWorld; i++) n += q->World[i] && !strcmp(q->World[i]->Name, name);
  FreeScene(q);
  return n;
}

// The positions of a saved scene's world objects named name, in table order;
// empty when it does not load.
std::vector<std::string> Positions(const std::string& path, const char* name) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(path.c_str());
  std::vector<std::string> at;
  for (int i = 0; !q->LoadFailed && i < q->nbWorld; i++) {
    const CObject3D* o = q->World[i];
    if (!o || strcmp(o->Name, name)) continue;
    char text[96];
    snprintf(text, sizeof text, "%.3f %.3f %.3f", o->Coo.x, o->Coo.y, o->Coo.z);
    at.push_back(text);
  }
  FreeScene(q);
  return at;
}

bool Reddish(const unsigned char* p) { return p[0] > 120 && p[1] < 100 && p[2] < 100; }

int Check(const char* logPath, const std::string& dir) {
  const std::string log = ReadText(logPath);
  std::vector<std::string> failures;
  Shot red;
  if (!red.Read(log, "dialogs_red")) {
    failures.push_back("the capture after the load is missing");
  } else {
    // The cube covers some 10,000 pixels of the view beside the panel column.
    int reddish = 0;
    for (int y = 0; y < red.h; y += 2)
      for (int x = 0; x < red.w; x += 2) reddish += Reddish(red.At(x, y));
    if (reddish < 1000) failures.push_back("the loaded cube's red is not in the view");
  }
  Shot dialog;
  if (!dialog.Read(log, "dialogs_load")) failures.push_back("the capture of the load dialog is missing");
  if (SavedWorldObjects(dir + "/out.qel") != 1) failures.push_back("out.qel does not hold the loaded cube");
  if (SavedWorldObjects(dir + "/keep.qel") != 2) failures.push_back("keep.qel was overwritten after doForget");
  if (SavedWorldObjects(dir + "/taken.qel") != 1) failures.push_back("taken.qel was not overwritten after doOk");
  // The loaded cube stays beside the copies; the new cube became them.
  if (SavedWorldObjects(dir + "/grid.qel") != 10 || Named(dir + "/grid.qel", "GRID") != 9)
    failures.push_back("grid.qel does not hold the loaded cube and nine copies");
  if (SavedWorldObjects(dir + "/merged.qel") != 2 || Named(dir + "/merged.qel", "GRID") != 0)
    failures.push_back("the nine copies were not all selected by their name");
  // The log replayed from an empty scene: the cube's grid again, not the loaded cube.
  const std::vector<std::string> laid = Positions(dir + "/grid.qel", "GRID");
  if (SavedWorldObjects(dir + "/replay.qel") != 9 || Positions(dir + "/replay.qel", "GRID") != laid)
    failures.push_back("the replayed edit log does not rebuild the nine copies");
  if (ReadText(dir + "/captures/overwrite_doOk.txt").find("window overwrite") == std::string::npos)
    failures.push_back("the overwrite window was not shown");
  for (const std::string& f : failures) printf("dialogs: %s\n", f.c_str());
  if (!failures.empty()) printf("%s", log.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && !strcmp(argv[1], "scenes")) return WriteScenes(argv[2]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3]) ? 0 : 1;
  if (argc == 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3]);
  fprintf(stderr, "usage: dialogs_check scenes DIR | drive PATH DIR | check LOG DIR\n");
  return 2;
}
