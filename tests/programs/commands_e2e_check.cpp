// The editor's commands end to end: compares the scenes that the drive of
// commands_e2e.sh saved. An undo gives back the file saved before the command,
// running the command again gives the file saved after it, and the replay of
// the edit log the file saved before it, byte for byte; the run shows no
// information message; a second run saves the same files.
//   commands_e2e_check check FIRST_DIR LOG [SECOND_DIR]
#include <stdio.h>
#include <string.h>

#include <string>

#include "cube_scene.h"  // Required for: ReadWholeFile()

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "commands end to end: %s\n", what.c_str());
  failures++;
}

std::string Scene(const std::string& dir, int n) { return dir + "/s" + std::to_string(n) + ".qel"; }

void ExpectSameBytes(const std::string& a, const std::string& b) {
  std::string x, y;
  if (!ReadWholeFile(a, &x) || !ReadWholeFile(b, &y)) {
    Expect(false, "missing " + (x.empty() ? a : b));
    return;
  }
  size_t at = 0;
  while (at < x.size() && at < y.size() && x[at] == y[at]) at++;
  Expect(x == y, a + " and " + b + " differ (sizes " + std::to_string(x.size()) + " and " +
                     std::to_string(y.size()) + ", first at byte " + std::to_string(at) + ")");
}

int Check(const std::string& dir, const std::string& output, const char* second) {
  // Undo restores the file before the command; the command again, the file after it.
  const int same[][2] = {{2, 0}, {3, 1}, {5, 3}, {6, 4}, {8, 6}};
  for (const auto& p : same) ExpectSameBytes(Scene(dir, p[0]), Scene(dir, p[1]));
  // The steps changed the scene where they should: a save of each state exists
  // and the commands did something.
  std::string s0, s1, s4, s7;
  Expect(ReadWholeFile(Scene(dir, 0), &s0) && ReadWholeFile(Scene(dir, 1), &s1) && s0 != s1,
         "the second cube changed nothing");
  Expect(ReadWholeFile(Scene(dir, 4), &s4) && s4 != s1, "the turn changed nothing");
  Expect(ReadWholeFile(Scene(dir, 7), &s7) && s7 != s4, "the deletion changed nothing");
  // The replay of the edit log rebuilds the scene it was logged on, textures
  // included, byte for byte.
  ExpectSameBytes(Scene(dir, 9), Scene(dir, 8));
  std::string out;
  Expect(ReadWholeFile(output, &out), "no log " + output);
  Expect(out.find("\ninfos ") == std::string::npos && out.rfind("infos ", 0) != 0,
         "the run showed an information message:\n" + out);
  if (second)
    for (int n = 0; n <= 9; n++) ExpectSameBytes(Scene(dir, n), Scene(second, n));
  if (failures) fprintf(stderr, "commands end to end: %d failures\n", failures);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !strcmp(argv[1], "check")) return Check(argv[2], argv[3], argc >= 5 ? argv[4] : nullptr);
  fprintf(stderr, "usage: commands_e2e_check check FIRST_DIR LOG [SECOND_DIR]\n");
  return 2;
}
