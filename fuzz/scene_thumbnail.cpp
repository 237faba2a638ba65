// Fuzzes the editor's thumbnail reader of a scene file (GetThumbNailQEL): the
// bytes go to a file read for its header and its PNG stream. A picture must
// always be left: the stream decoded when the header announces one (after the
// 4,096-byte text when that is announced too) whose length fits the file and
// whose bytes decode, else the blank 16 x 16. A decoded stream is kept beside
// as thumb_temp.png, byte for byte.
#include <stdint.h>
#include <stdio.h>   // Required for: snprintf(), remove()
#include <stdlib.h>
#include <string.h>  // Required for: memcpy(), memcmp()
#include <unistd.h>  // Required for: getpid()

#include <string>
#include <vector>

#include "editor/tabs/loadqel.h"
#include "foundation/globals.h"  // Required for: ExecutablePath
#include "fuzz/harness_limits.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "scene/qel.h"
#include "scene/sceneio.h"  // Required for: SCENE_HEADER_SIZE
#include "scratch_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    uint8_t block[4096];
    for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
    fclose(f);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    return scratch::MakeFolder("velmora_thumb_fuzz_");
  }();
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
  const std::string kept = folder + "/thumb_temp.png";
  remove(kept.c_str());
  char path[128];
  snprintf(path, sizeof path, "/dev/shm/velmora_fuzz_thumb_%d.qel", (int)getpid());
  if (!WriteFile(path, data, size)) return 0;
  GetThumbNailQEL(path);
  remove(path);

  // Where the stream lies by the header, read here from the bytes themselves.
  bool announced = false;
  size_t at = 0, length = 0;
  if (size >= SCENE_HEADER_SIZE) {
    Check(memcmp(&Scene.Header, data, SCENE_HEADER_SIZE) == 0);
    at = SCENE_HEADER_SIZE + (data[336] ? 4096 : 0);
    int32_t n = 0;
    if (data[339] && at + 4 <= size) {
      memcpy(&n, data + at, 4);
      if (n > 0 && (size_t)n <= size - at - 4) announced = true, length = (size_t)n;
    }
  }
  IMAGE_DATAS expected = {};
  if (announced) READ_PNG_FROM_MEM((const char*)data + at + 4, (int)length, &expected, 0);

  Check(imthumb_qel.data != nullptr && imthumb_qel.width > 0 && imthumb_qel.height > 0);
  if (expected.data) {
    Check(imthumb_qel.width == expected.width && imthumb_qel.height == expected.height);
    const std::vector<uint8_t> copy = ReadBytes(kept);
    Check(copy.size() == length && !memcmp(copy.data(), data + at + 4, length));
  } else {
    Check(imthumb_qel.width == 16 && imthumb_qel.height == 16);
  }
  ImageFree(&expected);
  ImageFree(&imthumb_qel);
  return 0;
}
