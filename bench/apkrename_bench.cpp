// The Android player project's renaming walk over a stand-in project of 2,000
// files and 10 MB in 41 folders (one named after the player, one nested 8
// deep), half the files holding the placeholders, beside a plain loop: the
// files listed by std::filesystem, each read whole, its placeholders replaced
// with std::string::find and replace, written back in place (under its new
// name when its name held one), and the folder named after the player renamed
// last. The project is written again, untimed, before every iteration; both
// sides' trees are compared (names and bytes) before timing. One thread each.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pairs.h"
#include "temp_files.h"
#include "publish/android_rename.h"

namespace fs = std::filesystem;

namespace {

const char kApp[] = "Game", kOrg[] = "Acme";
enum { FILES = 2000, FOLDERS = 40, BYTES = 10 * 1000 * 1000 };

struct StandIn {
  std::vector<std::pair<std::string, std::string>> files;  // relative path, bytes
  size_t bytes = 0;
};

// Smali-like lines, the placeholders in every other file; sizes spread
// around 5 KB so that the whole is 10 MB.
const StandIn& Project() {
  static StandIn p;
  if (!p.files.empty()) return p;
  unsigned seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  const std::string deep = "a/b/c/d/e/f/g/h";
  for (int i = 0; i < FILES; ++i) {
    const int folder = i % (FOLDERS + 1);
    std::string dir = folder == FOLDERS ? deep : folder == 0 ? std::string("smali/com/Company/QELPlayerBuild")
                                                             : "res/f" + std::to_string(folder);
    const bool placeholders = i % 2 == 0;
    std::string name = (i % 10 == 0 ? std::string("QELPlayerBuildPart") : std::string("part")) + std::to_string(i) +
                       ".smali";
    const size_t size = BYTES / FILES / 2 + next() % (BYTES / FILES);
    std::string bytes;
    bytes.reserve(size + 80);
    while (bytes.size() < size) {
      if (placeholders && next() % 8 == 0)
        bytes += "    invoke-virtual {p0}, Lcom/Company/QELPlayerBuild/QELPlayerBuildActivity;->run()V\n";
      else
        bytes += "    const/4 v0, 0x1\n    move-result-object v1\n";
    }
    bytes.resize(size);
    p.bytes += size;
    p.files.emplace_back(dir + "/" + name, bytes);
  }
  return p;
}

void Write(const fs::path& root) {
  fs::remove_all(root);
  for (const auto& f : Project().files) {
    const fs::path at = root / f.first;
    fs::create_directories(at.parent_path());
    std::ofstream(at, std::ios::binary).write(f.second.data(), (std::streamsize)f.second.size());
  }
}

fs::path Root(const char* side) {
  static const std::string base = [] {
    // In memory where the system has it: the walks' work, not the disk's.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/velmora_apkrename.XXXXXX";
    std::vector<char> t(pattern.begin(), pattern.end());
    t.push_back(0);
    if (!mkdtemp(t.data())) abort();
    RemoveAtExit(t.data());
    return std::string(t.data());
  }();
  return fs::path(base) / side;
}

void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
    s->replace(at, from.size(), to);
}

// The plain loop.
void Peer(const fs::path& root) {
  std::vector<fs::path> files, renamed;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) files.push_back(e.path());
    else if (e.is_directory() && e.path().filename() == kApkAppPlaceholder) renamed.push_back(e.path());
  }
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::string out = bytes, name = f.filename().string();
    ReplaceAll(&out, kApkAppPlaceholder, kApp);
    ReplaceAll(&out, kApkOrgPlaceholder, kOrg);
    const std::string newName = name;
    ReplaceAll(&name, kApkAppPlaceholder, kApp);
    ReplaceAll(&name, kApkOrgPlaceholder, kOrg);
    if (name == newName && out == bytes) continue;
    std::ofstream(f.parent_path() / name, std::ios::binary).write(out.data(), (std::streamsize)out.size());
    if (name != newName) fs::remove(f);
  }
  for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) fs::rename(*it, it->parent_path() / kApp);
}

bool Ours(const fs::path& root) { return RenameApkProject(root.c_str(), kApp, kOrg) == 0; }

std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    t[fs::relative(e.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return t;
}

// Both sides once on fresh copies: the same names and bytes, every placeholder gone.
bool SameTrees() {
  static const int same = [] {
    Write(Root("ours"));
    Write(Root("peer"));
    if (!Ours(Root("ours"))) return 0;
    Peer(Root("peer"));
    const auto a = Tree(Root("ours")), b = Tree(Root("peer"));
    if (a != b || a.size() != FILES) return 0;
    for (const auto& f : a)
      if (f.first.find(kApkAppPlaceholder) != std::string::npos ||
          f.second.find(kApkOrgPlaceholder) != std::string::npos)
        return 0;
    return 1;
  }();
  return same != 0;
}

template <class Body>
void Run(benchmark::State& st, const char* side, Body body) {
  if (!SameTrees()) {
    st.SkipWithError("the renamed trees differ");
    return;
  }
  const fs::path root = Root(side);
  for (auto _ : st) {
    st.PauseTiming();
    Write(root);
    sync();
    st.ResumeTiming();
    body(root);
  }
  st.counters["out_bytes"] = (double)Project().bytes;
}

void Register() {
  benchmark::RegisterBenchmark("apk_rename/walk_2000_files", [](benchmark::State& st) {
    Run(st, "ours", [&st](const fs::path& r) {
      if (!Ours(r)) st.SkipWithError("the walk failed");
    });
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("apk_rename/plain_loop_2000_files", [](benchmark::State& st) {
    Run(st, "peer", Peer);
  })->Unit(benchmark::kMillisecond);
  AddPair("Renaming walk over 2,000 files, 10 MB vs a plain read, replace and write loop",
          "apk_rename/walk_2000_files", "apk_rename/plain_loop_2000_files", 1.3);
}

const BenchSetup setup(Register);

}  // namespace
