// The dialog file control: listing a folder of 10,000 files with two patterns,
// beside std::filesystem's directory iterator with the same filter and a sort of
// the names.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/toolkit/dialogs.h"
#include "pairs.h"

namespace {

std::string folder;

// 10,000 files: a third each .png, .JPG and .txt, and a few folders.
void MakeFolder() {
  char tmpl[] = "/tmp/velmora_bench_listXXXXXX";
  if (!mkdtemp(tmpl)) return;
  folder = tmpl;
  const char* ext[] = {"png", "JPG", "txt"};
  for (int i = 0; i < 10000; ++i) {
    const std::string name = folder + "/file" + std::to_string(i) + "." + ext[i % 3];
    if (FILE* f = fopen(name.c_str(), "w")) fclose(f);
  }
  for (int i = 0; i < 10; ++i) std::filesystem::create_directory(folder + "/dir" + std::to_string(i));
  atexit([] { std::filesystem::remove_all(folder); });
}

bool Wanted(const std::string& ext) {
  return strcasecmp(ext.c_str(), ".png") == 0 || strcasecmp(ext.c_str(), ".jpg") == 0;
}

void Register() {
  MakeFolder();
  benchmark::RegisterBenchmark("filectrl_set_directory/10000_files", [](benchmark::State& s) {
    bwFileCtrl* fc = new bwFileCtrl;
    fc->SetWildcard("Pictures|*.png;*.jpg");
    for (auto _ : s) {
      fc->SetDirectory(folder.c_str());
      benchmark::DoNotOptimize(fc->file_count);
    }
    if (fc->file_count != 6667) s.SkipWithError("wrong count");
    delete fc;
  });
  benchmark::RegisterBenchmark("std_directory_iterator_sort/10000_files", [](benchmark::State& s) {
    size_t count = 0;
    for (auto _ : s) {
      std::vector<std::string> folders{".."}, files;
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.is_directory())
          folders.push_back(e.path().filename().string());
        else if (Wanted(e.path().extension().string()))
          files.push_back(e.path().filename().string());
      }
      std::sort(folders.begin(), folders.end());
      std::sort(files.begin(), files.end());
      count = files.size();
      benchmark::DoNotOptimize(files.data());
    }
    if (count != 6667) s.SkipWithError("wrong count");
  });
  AddPair("File control listing of 10,000 files vs std::filesystem and sort", "filectrl_set_directory/10000_files",
          "std_directory_iterator_sort/10000_files", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
