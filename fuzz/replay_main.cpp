// Replays every file of a corpus folder through a fuzz harness, so that the
// test build checks the committed corpora without libFuzzer. With SHARD and
// SHARDS only the files whose place in name order is SHARD modulo SHARDS: a
// large corpus in processes of their own, side by side.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  int shard = 0, shards = 1;
  if (argc == 4) {
    shard = atoi(argv[2]), shards = atoi(argv[3]);
    if (shards < 1 || shard < 0 || shard >= shards) argc = 0;
  }
  if (argc != 2 && argc != 4) {
    fprintf(stderr, "usage: %s corpus-folder [shard shards]\n", argv[0]);
    return 2;
  }
  std::vector<std::string> names;
  if (DIR* dir = opendir(argv[1])) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(dir);
  }
  if (names.empty()) {
    fprintf(stderr, "%s: no corpus files in %s\n", argv[0], argv[1]);
    return 1;
  }
  std::sort(names.begin(), names.end());
  // First the empty input as an empty corpus file gives it: no bytes, no data.
  LLVMFuzzerTestOneInput(nullptr, 0);
  // VELMORA_REPLAY_TIMES set: each input's seconds on the standard error.
  const bool times = getenv("VELMORA_REPLAY_TIMES") != nullptr;
  size_t replayed = 0;
  for (size_t i = 0; i < names.size(); i++) {
    if ((int)(i % (size_t)shards) != shard) continue;
    const std::string& name = names[i];
    replayed++;
    std::ifstream f(std::string(argv[1]) + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    if (times)
      fprintf(stderr, "%.3f %s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), name.c_str());
  }
  printf("the empty input and %zu inputs replayed\n", replayed);
  return 0;
}
