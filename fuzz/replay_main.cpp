// Replays every file of a corpus folder through a fuzz harness, so that the
// test build checks the committed corpora without libFuzzer.
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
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
  for (const std::string& name : names) {
    std::ifstream f(std::string(argv[1]) + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  printf("the empty input and %zu inputs replayed\n", names.size());
  return 0;
}
