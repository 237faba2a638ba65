// Fuzzes Ogg Vorbis decoding from memory: the whole sound decoded once (within
// 16 MiB of samples in the default mode, the sounds' own cap in the large mode),
// then the music player's decoding: the bytes opened as the
// playing stream and 20 blocks taken from it, once as they end and once
// looping; then once more with every whole page's checksum made right, so that
// changed bytes reach the decoder instead of being dropped with their page.
// Every block stays within the staging bounds, and once decoding has stopped
// every block is silence.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "harness_limits.h"
#include "ogg_pages.h"
#include "sound/oggplayer.h"
#include "sound/oggsound.h"

namespace {

constexpr size_t kOggQuickBytes = 16u << 20;

void OggPlayBlocks(const uint8_t* data, size_t size, int loop) {
  unsigned char* bytes = static_cast<unsigned char*>(malloc(size ? size : 1));
  if (bytes == nullptr) return;
  if (size) memcpy(bytes, data, size);
  if (!OGG_OpenDecoder(bytes, static_cast<uint32_t>(size), loop)) return;
  for (int b = 0; b < 20; b++) {
    const bool stopped = OGG_Status.load() == 0;
    const int16_t* block = OGG_MixNext(OGG_BLOCK_FRAMES);
    if (block == nullptr || OGG_pos < 0 || OGG_pos >= OGG_STAGING_BYTES) abort();
    if (stopped) {
      for (int i = 0; i < 2 * OGG_BLOCK_FRAMES; i++)
        if (block[i] != 0) abort();
    }
  }
  OGG_CloseDecoder();
}

}  // namespace

// libvorbisfile keeps 8 bytes for good when a page of a new serial number
// turns up while decoding; that leak is the library's, not the player's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > OGG_FILE_MAX_BYTES) return 0;
  if (FuzzLargeMode()) {
    if (signed char* sound = Load_OGGMem(reinterpret_cast<const char*>(data), static_cast<int>(size))) {
      if (Size_OGG < 0 || NChannels_OGG != 1 || static_cast<size_t>(Size_OGG) > OGG_SOUND_MAX_BYTES) abort();
      volatile signed char last = Size_OGG > 0 ? sound[Size_OGG - 1] : 0;  // within the block
      (void)last;
      free(sound);
    }
  } else {
    int count = 0, rate = 0;
    if (signed char* sound = size ? DecodeOggSound(data, size, kOggQuickBytes, &count, &rate) : nullptr) {
      if (count < 0 || static_cast<size_t>(count) > kOggQuickBytes) abort();
      volatile signed char last = count > 0 ? sound[count - 1] : 0;  // within the block
      (void)last;
      free(sound);
    }
  }
  OggPlayBlocks(data, size, 0);
  OggPlayBlocks(data, size, 1);
  std::vector<uint8_t> repaired(data, data + size);
  OggRepairPages(repaired);
  if (size && memcmp(repaired.data(), data, size) != 0) OggPlayBlocks(repaired.data(), size, size & 1);
  return 0;
}
