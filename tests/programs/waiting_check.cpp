// The dialogs whose command waits for their answer, end to end: for each case
// a drive file opens the dialog, captures it and writes the shown windows,
// presses its default button and saves the scene (a frame runs again); then
// the window must have been in the capture and gone after the press. Three
// more cases: the command tooltip stays under a dialog, the information
// window wraps a long message from its start, and the field line types the
// edit log's text, which then replays.
//   waiting_check drive CASE PATH DIR
//   waiting_check check CASE LOG DIR CAPTURES
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>  // Required for: mkdir()

#include <string>
#include <vector>

#include "cube_scene.h"
#include "shot_reader.h"
#include "view_probes.h"  // Required for: Drive, Near()

namespace {

const int kCubeCommand = 40069, kGridCommand = 16343, kEditLogCommand = 40002, kReplayCommand = 40213;

// A command that waits in its dialog, the dialog's outlet and default button.
struct Waiting {
  const char* name;
  bool cube;  // a cube is made first (the command acts on the current object)
  int command;  // 0: the last line of before opens the dialog
  const char* outlet;
  const char* button;
  // Drive lines run after the cube, split by '|'; one starting with '=' runs
  // in the same pass as the next.
  const char* before = "";
  const char* after = "";  // a line run once the dialog closed
};
const Waiting kWaiting[] = {
    {"settings", false, 296, "settings", "doOk"},   {"clouds", false, 678, "clouds", "doOk"},
    {"shader", false, 705, "appload", "doLoad"},    {"falloff", false, 15587, "falloff", "doOk"},
    {"tessround", true, 40210, "tessround", "doOk"}, {"planereflect", true, 543, "reflect", "doOk"},
    {"reflection", true, 40155, "reflect", "doOk"}, {"length", true, 46010, "llen", "doOk"},
    {"scale", true, 15837, "scale", "doOk"},       {"landscape", false, 15615, "land", "doOk"},
    {"tessbump", true, 57130, "tessbump", "doOk"},  {"sculpt", true, 15563, "sc", "doOk"},
    // The highlights act on an added object: the cube converted first.
    {"highlight", true, 15631, "high", "doOk", "command 261"},
    // The light buttons of the added object's attributes wait in the light dialog.
    {"lightnew", true, 0, "dyn", "ok", "command 261|command 40055|press attradd nouv", "press attradd doOk"},
    {"lightone", true, 0, "dyn", "ok", "command 261|command 40055|press attradd nouv|press dyn ok|press attradd one",
     "press attradd doOk"},
    {"lighttwo", true, 0, "dyn", "ok",
     "command 261|command 40055|press attradd nouv|press dyn ok|press attradd nouv|press dyn ok|press attradd two",
     "press attradd doOk"},
    // With "ask" on, making a cube waits in the generation dialog first.
    {"generation", false, kCubeCommand, "generated", "doOk",
     "command 40098|press generated ask|press generated doOk"},
    // The random rotation of the selected objects (every object selected).
    {"rotrandom", true, 15838, "scale", "doOk", "=key CtrlLeft|key a"},
};

const Waiting* FindWaiting(const std::string& name) {
  for (const Waiting& w : kWaiting)
    if (name == w.name) return &w;
  return nullptr;
}

// The garbage scene of the information case: a long name in a long folder.
std::string GarbagePath(const std::string& dir) {
  return dir + "/a folder with a rather long name/and one more below it/the damaged scene file.qel";
}

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

bool WriteDrive(const std::string& name, const char* path, const std::string& dir) {
  Drive d;
  d.frame = 2;
  if (const Waiting* w = FindWaiting(name)) {
    if (w->cube) d.At("command " + std::to_string(kCubeCommand), 4);
    const std::string before = w->before;
    for (size_t at = 0; at < before.size();) {
      size_t end = before.find('|', at);
      if (end == std::string::npos) end = before.size();
      const std::string line = before.substr(at, end - at);
      const bool opens = !w->command && end == before.size();
      if (line[0] == '=')
        d.Same(line.substr(1));
      else
        d.At(line, opens ? 6 : 4);
      at = end + 1;
    }
    if (w->command) d.At("command " + std::to_string(w->command), 6);
    d.At("capture wait_" + name, 1);
    d.At("tree wait_" + name, 2);
    d.At(std::string("press ") + w->outlet + " " + w->button, 6);
    d.At("tree after_" + name, 2);
    if (*w->after) d.At(w->after, 4);
    d.At("act 46 " + dir + "/" + name + ".qel", 6);
  } else if (name == "tooltip") {
    // The pointer in the middle of the view, where the grid dialog opens.
    d.At("move 512 438", 2);
    d.At("command " + std::to_string(kCubeCommand), 2);
    d.At("capture tip_bubble", 1);
    d.At("command " + std::to_string(kGridCommand), 4);
    d.At("capture tip_dialog", 1);
    d.At("tree tip_dialog", 2);
    d.At("press grid doForget", 4);
  } else if (name == "infos") {
    const std::string garbage = GarbagePath(dir);
    const std::string folder = garbage.substr(0, garbage.rfind('/'));
    const std::string parent = folder.substr(0, folder.rfind('/'));
    mkdir(parent.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    if (!WriteFile(garbage, std::string(400, 'x'))) return false;
    d.At("act 41 " + garbage, 8);
    d.At("capture infos_message", 1);
    d.At("tree infos_message", 2);
    d.At("press infos doOk", 4);
  } else if (name == "editlog") {
    // Two lines typed into the edit log's text, loaded as the log and replayed.
    d.At("command " + std::to_string(kEditLogCommand), 4);
    d.At("field scriptedit text ADD CUBE 2 2 2\\nADD CUBE 1 1 1", 2);
    d.At("press scriptedit doLoad", 4);
    d.At("press scriptedit doOk", 4);
    d.At("command " + std::to_string(kReplayCommand), 6);
    d.At("act 46 " + dir + "/editlog.qel", 6);
  } else {
    return false;
  }
  d.At("close");
  return WriteFile(path, d.text);
}

// A window of the control tree: its rectangle in the view (points from the
// bottom left); false when the tree does not show it.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};
bool WindowIn(const std::string& tree, const std::string& outlet, Box* b) {
  const size_t at = tree.find("window " + outlet + " \"");
  if (at == std::string::npos) return false;
  const size_t end = tree.find("\" ", at + outlet.size() + 9);
  return end != std::string::npos && sscanf(tree.c_str() + end + 2, "%lf %lf %lf %lf", &b->x, &b->y, &b->w, &b->h) == 4;
}
// A control of a window in the tree, its rectangle in the window.
bool ControlIn(const std::string& tree, const std::string& outlet, const std::string& control, Box* b) {
  const size_t win = tree.find("window " + outlet + " \"");
  if (win == std::string::npos) return false;
  const size_t at = tree.find(" " + control + " \"", win);
  if (at == std::string::npos) return false;
  const size_t open = tree.find('"', at);
  size_t close = open + 1;
  while (close < tree.size() && tree[close] != '"') close += tree[close] == '\\' ? 2 : 1;
  return close < tree.size() && sscanf(tree.c_str() + close + 1, "%lf %lf %lf %lf", &b->x, &b->y, &b->w, &b->h) == 4;
}

// Pixels of a view rectangle (points from the bottom left) that pass.
template <typename Test>
int Count(const Shot& s, const Box& b, Test test, int* all = nullptr) {
  int n = 0, total = 0;
  for (int y = (int)(s.h - b.y - b.h) + 1; y < (int)(s.h - b.y) - 1; y++)
    for (int x = (int)b.x + 1; x < (int)(b.x + b.w) - 1; x++) {
      total++;
      n += test(s.At(x, y));
    }
  if (all) *all = total;
  return n;
}

// The kit's colours: a window's panel grey and the white of its fields, lists
// and buttons; the tooltip's pale yellow.
const unsigned char kPanel[3] = {237, 237, 237}, kWhite[3] = {255, 255, 255}, kTip[3] = {255, 255, 209};
bool WindowBody(const unsigned char* p) { return Near(p, kPanel, 3) || Near(p, kWhite, 2); }
bool TipYellow(const unsigned char* p) { return Near(p, kTip, 4); }
bool Ink(const unsigned char* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }

void CheckWaiting(const Waiting& w, const std::string& log, const std::string& dir, const std::string& shots,
                  std::vector<std::string>* f) {
  const std::string name = w.name;
  const std::string tree = ReadText(shots + "/wait_" + name + ".txt");
  Box b;
  if (!WindowIn(tree, w.outlet, &b)) {
    f->push_back(std::string("the dialog ") + w.outlet + " was not shown while its command waited");
  } else {
    Shot shot;
    int all = 0;
    if (!shot.Read(log, "wait_" + name))
      f->push_back("the capture of the waiting dialog is missing");
    else if (Count(shot, b, WindowBody, &all) * 2 < all)
      f->push_back(std::string("the dialog ") + w.outlet + " is not in the capture");
  }
  if (ReadText(shots + "/after_" + name + ".txt").find("window " + std::string(w.outlet) + " ") != std::string::npos)
    f->push_back(std::string("the press of ") + w.button + " did not close the dialog");
  if (SavedWorldObjects(dir + "/" + name + ".qel") < 0)
    f->push_back("no frame saved the scene after the dialog closed");
}

int Check(const std::string& name, const char* logPath, const std::string& dir, const std::string& shots) {
  const std::string log = ReadText(logPath);
  std::vector<std::string> failures;
  if (const Waiting* w = FindWaiting(name)) {
    CheckWaiting(*w, log, dir, shots, &failures);
  } else if (name == "tooltip") {
    Box b;
    Shot bubble, dialog;
    if (!WindowIn(ReadText(shots + "/tip_dialog.txt"), "grid", &b)) {
      failures.push_back("the grid dialog was not shown");
    } else if (!bubble.Read(log, "tip_bubble") || !dialog.Read(log, "tip_dialog")) {
      failures.push_back("a capture is missing");
    } else {
      const int before = Count(bubble, b, TipYellow), over = Count(dialog, b, TipYellow);
      if (before < 100) failures.push_back("the command's tooltip was not shown where the dialog opens");
      if (over > 0) failures.push_back("the tooltip is drawn over the dialog (" + std::to_string(over) + " pixels)");
    }
  } else if (name == "infos") {
    const std::string tree = ReadText(shots + "/infos_message.txt");
    Box win, field;
    Shot shot;
    if (log.find("infos damaged scene file") == std::string::npos) {
      failures.push_back("the damaged scene was not reported");
    } else if (!WindowIn(tree, "infos", &win) || !ControlIn(tree, "infos", "status", &field)) {
      failures.push_back("the information window was not shown");
    } else if (!shot.Read(log, "infos_message")) {
      failures.push_back("the capture of the information window is missing");
    } else {
      // The field's lines from its top: the message's start on the first,
      // the rest wrapped onto the next.
      const double line = 16, left = win.x + field.x + 4, top = win.y + field.y + field.h - 2;
      const Box first = {left, top - line, 8, line}, second = {left, top - 2 * line, field.w - 8, line};
      if (Count(shot, first, Ink) < 4) failures.push_back("the message's first letter is not at the field's start");
      if (Count(shot, second, Ink) < 20) failures.push_back("the long message is not wrapped onto a second line");
    }
  } else if (name == "editlog") {
    const int n = SavedWorldObjects(dir + "/editlog.qel");
    if (n != 2) failures.push_back("the typed edit log replayed into " + std::to_string(n) + " objects, not 2");
  } else {
    failures.push_back("no case " + name);
  }
  for (const std::string& f : failures) printf("waiting %s: %s\n", name.c_str(), f.c_str());
  if (!failures.empty()) printf("%s", log.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && !strcmp(argv[1], "drive")) return WriteDrive(argv[2], argv[3], argv[4]) ? 0 : 1;
  if (argc == 6 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3], argv[4], argv[5]);
  fprintf(stderr, "usage: waiting_check drive CASE PATH DIR | check CASE LOG DIR CAPTURES\n");
  return 2;
}
