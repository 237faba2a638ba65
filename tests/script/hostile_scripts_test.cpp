// The hostile-script table: texts whose definitions cost a pass over the rest of
// the text each, and includes that reach outside the script's folder or wait on
// a pipe. Each row runs in a child process under a memory and a time limit: it
// must read correctly, or be refused with a message naming the include, within
// its budget, in the three executors where it compiles.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "foundation/globals.h"
#include "limited_child.h"
#include "run_fixture.h"
#include "temp_dir.h"

namespace {

constexpr long long kMiB = 1 << 20;
// What a refused script, or a legitimate text of a few hundred kilobytes and
// the program read from it, may cost above the process's own size.
constexpr long long kSmall = 64 * kMiB;

const int kModes[] = {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE};

bool Fail(const std::string& what) {
  fprintf(stderr, "  row failed: %s\n", what.c_str());
  return false;
}

std::string Messages() {
  std::string s;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) s += std::string(e->data) + "\n";
  return s;
}

// Reads and prepares a script as the hosts do, in one compile mode (the entry
// functions it lacks are added); the program stays in *out.
bool Load(std::string script, int mode, std::unique_ptr<Program>* out) {
  for (const char* entry : {"OPEN", "LOOP", "CLOSE"})
    if (script.find(std::string("void ") + entry + "()") == std::string::npos)
      script += std::string("\nvoid ") + entry + "()\n{\n}\n";
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  CleanDebug();
  out->reset(new Program());
  (*out)->compile_mode = uint8_t(mode);
  VirtualTextFile f;
  f.Mem(("{\n" + script + "\n}\n").c_str());
  bool ok = (*out)->ReadProgramFromFile(&f);
  f.Free();
  return ok && (*out)->Prepare(run_test::kApi, run_test::kClasses) && !list_debug_strings.First;
}

int Global(Program* p, const char* name) {
  int i = p->FindGlobal(name);
  return i < 0 ? -1 : p->globals[i].ival0;
}

struct Row {
  const char* name;
  const char* fixture;
  bool (*run)(const Row&);
  long long budget;
};

// ---- Definitions

// 20,000 definitions, about 450 KB: each was a pass over the rest of the text.
bool DefinesTwentyThousand(const Row&) {
  std::string s;
  for (int i = 0; i < 20000; i++) s += "#define DEF" + std::to_string(100000 + i) + " " + std::to_string(i) + "\n";
  s += "int first = DEF100000;\nint last = DEF119999;\n";
  std::unique_ptr<Program> p;
  if (!Load(s, SCRIPT_COMPILE_TREE, &p)) return Fail(Messages());
  if (Global(p.get(), "first") != 0 || Global(p.get(), "last") != 19999) return Fail("wrong values");
  return true;
}

// 20,000 definitions each naming the next one: the last value reaches the first.
bool DefinesChained(const Row&) {
  std::string s;
  for (int i = 0; i < 20000; i++) s += "#define C" + std::to_string(i) + " C" + std::to_string(i + 1) + "\n";
  s += "#define C20000 42\nint x = C0;\n";
  std::unique_ptr<Program> p;
  if (!Load(s, SCRIPT_COMPILE_TREE, &p)) return Fail(Messages());
  return Global(p.get(), "x") == 42 || Fail("wrong value");
}

// ---- Includes

std::string Fixture(const char* name) {
  std::vector<unsigned char> b = ReadFixture(std::string("script/hostile/") + name);
  if (b.empty()) fprintf(stderr, "missing fixture %s\n", name);
  return std::string(b.begin(), b.end());
}

// The first line of a file outside the folder, which no message may show.
std::string FirstLine(const char* path) {
  char line[256] = {};
  if (FILE* f = fopen(path, "rb")) {
    if (!fgets(line, sizeof line, f)) line[0] = 0;
    fclose(f);
  }
  std::string s = line;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The script, read with its folder a fresh one that prepare() fills, is refused
// in every mode with one message naming the include.
bool IncludeRefused(const Row& row, const char* include, void (*prepare)(const TempDir&)) {
  TempDir dir;
  if (prepare) prepare(dir);
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  const std::string script = Fixture(row.fixture), secret = FirstLine("/etc/passwd");
  bool good = !script.empty();
  for (int mode : kModes) {
    std::unique_ptr<Program> p;
    if (Load(script, mode, &p)) good = Fail("read");
    const std::string m = Messages();
    if (m.find(std::string("\"") + include + "\" -> [Error include file]") == std::string::npos)
      good = Fail("message: " + m);
    if (!secret.empty() && m.find(secret.substr(0, 12)) != std::string::npos) good = Fail("file shown: " + m);
    if (list_debug_strings.Count() != 1) good = Fail("messages: " + m);
  }
  for (const std::string& name : dir.Files()) unlink(dir.File(name).c_str());
  current_path[0] = 0;
  return good;
}

bool IncludeParentFolders(const Row& row) { return IncludeRefused(row, "../../../../../../etc/passwd", nullptr); }
bool IncludeAbsolutePath(const Row& row) { return IncludeRefused(row, "/etc/passwd", nullptr); }

bool IncludePipe(const Row& row) {
  return IncludeRefused(row, "pipe.h", [](const TempDir& d) { EXPECT_EQ(mkfifo(d.File("pipe.h").c_str(), 0600), 0); });
}

bool IncludeLinkOut(const Row& row) {
  return IncludeRefused(row, "link.h",
                        [](const TempDir& d) { EXPECT_EQ(symlink("/etc/passwd", d.File("link.h").c_str()), 0); });
}

// The control: a file in a folder under the script's is read.
bool IncludeUnderFolder(const Row& row) {
  TempDir dir;
  const std::string lib = dir.File("lib");
  const std::string part = Fixture("part.h");
  if (mkdir(lib.c_str(), 0700) != 0) return Fail("mkdir");
  if (FILE* f = fopen((lib + "/part.h").c_str(), "wb")) {
    fwrite(part.data(), 1, part.size(), f);
    fclose(f);
  }
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  bool good = !part.empty();
  for (int mode : kModes) {
    std::unique_ptr<Program> p;
    if (!Load(Fixture(row.fixture), mode, &p)) good = Fail(Messages());
    else if (Global(p.get(), "part") != 7 || Global(p.get(), "after") != 7) good = Fail("values");
  }
  unlink((lib + "/part.h").c_str());
  rmdir(lib.c_str());
  current_path[0] = 0;
  return good;
}

const Row kRows[] = {
    {"DefinesTwentyThousand", nullptr, DefinesTwentyThousand, kSmall},
    {"DefinesChained", nullptr, DefinesChained, kSmall},
    {"IncludeParentFolders", "include_parent.script", IncludeParentFolders, kSmall},
    {"IncludeAbsolutePath", "include_absolute.script", IncludeAbsolutePath, kSmall},
    {"IncludePipe", "include_pipe.script", IncludePipe, kSmall},
    {"IncludeLinkOut", "include_link.script", IncludeLinkOut, kSmall},
    {"IncludeUnderFolder", "include_folder.script", IncludeUnderFolder, kSmall},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileScripts : public ::testing::TestWithParam<Row> {};

TEST_P(HostileScripts, ReadOrRefusedWithinLimits) {
  const Row& row = GetParam();
  const ChildOutcome out = RunLimited([&row] { return row.run(row); });
  printf("%s: %s\n", row.name, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileScripts, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
