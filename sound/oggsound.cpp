// Decoding a whole Ogg Vorbis sound in memory: 8-bit samples, read as they are
// decoded into a growing block, the channels mixed to one.
#include "sound/oggsound.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>  // Required for: UINT32_MAX
#include <cstdlib>  // Required for: malloc(), realloc(), free()
#include <cstring>  // Required for: memcpy()

#include "sound/oggstream.h"

int Size_OGG = 0;
int NChannels_OGG = 0;
int Rate_OGG = 0;

namespace {

constexpr int kOggReadBytes = 4096;

// Mixes frames of `channels` interleaved samples into one, in place.
size_t OggMixToMono(signed char* samples, size_t bytes, int channels) {
  const size_t frames = bytes / static_cast<size_t>(channels);
  if (channels == 2) {
    for (size_t i = 0; i < frames; i++) samples[i] = static_cast<signed char>(samples[2 * i] / 2 + samples[2 * i + 1] / 2);
  } else if (channels > 2) {
    for (size_t i = 0; i < frames; i++) {
      int sum = 0;
      for (int c = 0; c < channels; c++) sum += samples[i * channels + c];
      samples[i] = static_cast<signed char>(sum / channels);
    }
  }
  return frames;
}

}  // namespace

signed char* DecodeOggSound(const void* data, size_t size, size_t maxBytes, int* count, int* rate) {
  *count = 0;
  *rate = 0;
  if (!data || size == 0 || size > UINT32_MAX) return nullptr;
  OGGFILEDATA stream{static_cast<unsigned char*>(const_cast<void*>(data)), static_cast<uint32_t>(size), 0};
  OggVorbis_File file;
  if (OggOpenMemory(&stream, &file) != 0) return nullptr;
  ov_comment(&file, -1);
  vorbis_info* info = ov_info(&file, -1);
  if (!info || info->channels < 1 || info->rate < 1 || info->rate > OGG_SOUND_MAX_RATE) {
    ov_clear(&file);
    return nullptr;
  }
  const int channels = info->channels;
  const long streamRate = info->rate;
  // The declared length is only a hint: a stream may claim far more than it holds.
  const ogg_int64_t total = ov_pcm_total(&file, -1);
  size_t capacity = 65536 + 16 * size;
  if (total > 0 && static_cast<uint64_t>(total) * channels < capacity) capacity = static_cast<size_t>(total) * channels;
  if (capacity > maxBytes) capacity = maxBytes;
  capacity += kOggReadBytes;
  signed char* samples = static_cast<signed char*>(malloc(capacity));
  size_t used = 0;
  bool ok = samples != nullptr;
  while (ok) {
    if (capacity - used < kOggReadBytes) {
      size_t grown = capacity * 2;
      if (grown > maxBytes + kOggReadBytes) grown = maxBytes + kOggReadBytes;
      if (grown - used < kOggReadBytes) {
        ok = false;
        break;
      }
      signed char* bigger = static_cast<signed char*>(realloc(samples, grown));
      if (!bigger) {
        ok = false;
        break;
      }
      samples = bigger;
      capacity = grown;
    }
    int link = 0;
    long got = ov_read(&file, reinterpret_cast<char*>(samples + used), kOggReadBytes, 0, 1, 1, &link);
    if (got == 0) break;
    if (got < 0) {
      ok = false;
      break;
    }
    // A chained stream whose links differ in layout cannot be read as one sound.
    vorbis_info* linkInfo = ov_info(&file, link);
    if (!linkInfo || linkInfo->channels != channels || linkInfo->rate != streamRate) {
      ok = false;
      break;
    }
    used += static_cast<size_t>(got);
    if (used > maxBytes) ok = false;
  }
  ov_clear(&file);
  if (!ok) {
    free(samples);
    return nullptr;
  }
  const size_t frames = OggMixToMono(samples, used, channels);
  if (frames > static_cast<size_t>(INT32_MAX)) {
    free(samples);
    return nullptr;
  }
  *count = static_cast<int>(frames);
  *rate = static_cast<int>(streamRate);
  return samples;
}

signed char* Load_OGGMem(const char* data, int size) {
  int count = 0, rate = 0;
  signed char* samples = size > 0 ? DecodeOggSound(data, static_cast<size_t>(size), OGG_SOUND_MAX_BYTES, &count, &rate)
                                  : nullptr;
  Size_OGG = count;
  NChannels_OGG = samples ? 1 : 0;
  Rate_OGG = rate;
  return samples;
}
