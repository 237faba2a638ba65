// The file browser's listing: a folder of 10,000 files and 20 folders read
// through FileSystemNode::children() with the texture dialogs' 12-extension
// filter, beside std::filesystem's directory iterator with the same filter
// (hidden entries left out, folders kept, extensions in any case) and a sort
// of the names with strverscmp. Both sides start from a fresh listing each
// time and end with the same names.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/toolkit/filesystemnode.h"
#include "pairs.h"

namespace {

std::string folder;

const char* const kAccepted[] = {"png", "tiff", "tif", "jp2", "j2k", "jpg", "tga", "lbm", "pcx", "dds", "bmp", "jpeg"};
const char* const kMade[] = {"png", "TIFF", "tif", "Jp2", "j2k", "JPG", "tga", "lbm", "pcx", "dds",
                             "bmp", "jpeg", "txt", "qel", "gif", "obj"};

// 10,000 files, three quarters of them of an accepted kind, 20 folders and a
// few hidden entries.
void MakeFolder() {
  char tmpl[] = "/tmp/velmora_bench_browserXXXXXX";
  if (!mkdtemp(tmpl)) return;
  folder = tmpl;
  for (int i = 0; i < 10000; ++i) {
    const std::string name = folder + "/img" + std::to_string(i * 7919 % 10000) + "." + kMade[i % 16];
    if (FILE* f = fopen(name.c_str(), "w")) fclose(f);
  }
  for (int i = 0; i < 20; ++i) std::filesystem::create_directory(folder + "/Folder" + std::to_string(i));
  for (const char* hidden : {"/.hidden.png", "/.cache"})
    if (FILE* f = fopen((folder + hidden).c_str(), "w")) fclose(f);
  atexit([] { std::filesystem::remove_all(folder); });
}

void SetFilter() {
  nExtBrowser = 12;
  for (int i = 0; i < 12; ++i) kit::CopyText(ExtBrowser[i], EXT_BROWSER_SIZE, kAccepted[i]);
}

std::vector<std::string> Ours() {
  FileSystemNode root(folder.c_str());
  std::vector<std::string> names;
  for (FileSystemNode* c : root.children()) names.push_back(c->displayName());
  return names;
}

bool Wanted(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  for (const char* e : kAccepted)
    if (strcasecmp(name.c_str() + dot + 1, e) == 0) return true;
  return false;
}

std::vector<std::string> Peer() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name[0] == '.') continue;
    if (e.is_directory() || Wanted(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return strverscmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

const size_t kExpected = 10000 / 16 * 12 + 20;

void Register() {
  MakeFolder();
  benchmark::RegisterBenchmark("browser_children/10000_files_12_exts", [](benchmark::State& s) {
    SetFilter();
    std::vector<std::string> ours = Ours(), peer = Peer();
    if (ours.size() != kExpected || peer.size() != kExpected) s.SkipWithError("wrong count");
    std::sort(ours.begin(), ours.end());
    std::sort(peer.begin(), peer.end());
    if (ours != peer) s.SkipWithError("names differ");
    for (auto _ : s) {
      FileSystemNode root(folder.c_str());
      benchmark::DoNotOptimize(root.children().data());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("std_directory_iterator_strverscmp/10000_files_12_exts", [](benchmark::State& s) {
    SetFilter();
    if (Peer().size() != kExpected || Ours().size() != kExpected) s.SkipWithError("wrong count");
    for (auto _ : s) {
      const std::vector<std::string> names = Peer();
      benchmark::DoNotOptimize(names.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("File browser listing of 10,000 files, 12 extensions vs std::filesystem + strverscmp sort",
          "browser_children/10000_files_12_exts", "std_directory_iterator_strverscmp/10000_files_12_exts", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
