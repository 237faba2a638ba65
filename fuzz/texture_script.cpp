// Fuzzes the texture script reader: the bytes before the first PNG signature
// are the script file (at most 16 KB), the rest its mask picture "m.png" when
// its header says at most 256 x 256. The picture made must fill its record.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fuzz/harness_limits.h"
#include "modelling/texture/script.h"

namespace {

const size_t kMaxScript = 16384;
const unsigned kMaxMaskSide = 256;
// Steps of one run: FORMAT (256,256) with a few dozen full statements.
const long long kWorkLimit = 4000000;

char folder[64], script[96], mask[96];

unsigned BigEndian(const uint8_t* p) { return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | p[2] << 8 | p[3]; }

void RemoveFiles() {
  unlink(script);
  unlink(mask);
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!folder[0]) {
    snprintf(folder, sizeof folder, "/dev/shm/velmora_fuzz_texscript_%d", (int)getpid());
    mkdir(folder, 0700);
    snprintf(script, sizeof script, "%s/s.txt", folder);
    snprintf(mask, sizeof mask, "%s/m.png", folder);
    atexit(RemoveFiles);
  }
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  size_t split = size;
  for (size_t i = 0; i + 8 <= size; i++) {
    if (memcmp(data + i, kSignature, 8) == 0) {
      split = i;
      break;
    }
  }
  if (split > kMaxScript) return 0;
  const uint8_t* png = data + split;
  const size_t pngSize = size - split;
  unlink(mask);
  if (pngSize > 0) {
    // Width and height of the IHDR chunk, when the block is long enough to say.
    const bool small = pngSize < 24 || (BigEndian(png + 16) <= kMaxMaskSide && BigEndian(png + 20) <= kMaxMaskSide);
    if (small && !WriteFile(mask, png, pngSize)) return 0;
  }
  if (!WriteFile(script, data, split)) return 0;

  TextureScriptWorkLimit = kWorkLimit;
  srand(1);
  IMAGE_DATAS image = {};
  image.width = image.height = 99;
  ReadTextureScript(script, &image, 0);
  if ((image.data != nullptr) != (image.width > 0 && image.height > 0)) __builtin_trap();
  if (image.alpha != 0 || image.grayscale != 0) __builtin_trap();
  if (image.data) {
    // Every byte of the picture is there (the sanitizer checks the reads); the
    // alpha is 0 or, once painted, 255.
    const size_t n = (size_t)image.width * (size_t)image.height;
    for (size_t i = 0; i < n; i++) {
      const unsigned char a = image.data[i * 4 + 3];
      if (a != 0 && a != 255) __builtin_trap();
    }
    free(image.data);
  }
  // The line splitters on the text's first bytes.
  char text[600];
  const size_t n = split < sizeof text - 1 ? split : sizeof text - 1;
  if (n > 0) memcpy(text, data, n);
  text[n] = 0;
  char words[TEXTURE_SCRIPT_WORDS][TEXTURE_SCRIPT_WORD_BYTES];
  const int count = str_parse_space(text, words);
  if (count < 0 || count > TEXTURE_SCRIPT_WORDS) __builtin_trap();
  for (int i = 0; i < count; i++)
    if (strlen(words[i]) >= TEXTURE_SCRIPT_WORD_BYTES) __builtin_trap();
  int a, b, c;
  if (str_parse_couplet(text, &a, &b) > 2 || str_parse_triplet(text, &a, &b, &c) > 3) __builtin_trap();
  return 0;
}
