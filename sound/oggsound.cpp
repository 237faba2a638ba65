// Decoding a whole Ogg Vorbis sound in memory: 8-bit samples, the channels
// mixed to one as they are decoded into a growing block.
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

// Mixes frames of `channels` interleaved samples into one, from `from` to `to`
// (which may be the same block: each frame is read before it is written).
size_t OggMixToMono(const signed char* from, signed char* to, size_t bytes, int channels) {
  const size_t frames = bytes / static_cast<size_t>(channels);
  if (channels == 1) {
    if (to != from) memcpy(to, from, frames);
  } else if (channels == 2) {
    for (size_t i = 0; i < frames; i++) to[i] = static_cast<signed char>(from[2 * i] / 2 + from[2 * i + 1] / 2);
  } else {
    for (size_t i = 0; i < frames; i++) {
      int sum = 0;
      for (int c = 0; c < channels; c++) sum += from[i * channels + c];
      to[i] = static_cast<signed char>(sum / channels);
    }
  }
  return frames;
}

// The layout a whole sound keeps: every link of a chained stream must have it.
struct OggLayout {
  int channels;
  long rate;
};

// One read of at most kOggReadBytes decoded bytes (whole frames) into buffer:
// their count, 0 at the end, -1 when the stream fails or changes its layout.
long OggReadChunk(OggVorbis_File* file, const OggLayout& layout, signed char* buffer) {
  int link = 0;
  const long got = ov_read(file, reinterpret_cast<char*>(buffer), kOggReadBytes, 0, 1, 1, &link);
  if (got <= 0) return got == 0 ? 0 : -1;
  // A chained stream whose links differ in layout cannot be read as one sound.
  vorbis_info* linkInfo = ov_info(file, link);
  if (!linkInfo || linkInfo->channels != layout.channels || linkInfo->rate != layout.rate) return -1;
  return got;
}

// The stream's frames counted without keeping them, until they pass either
// cap: false when they do or the stream fails.
bool OggFramesFit(OggVorbis_File* file, const OggLayout& layout, size_t maxBytes, size_t maxFrames,
                  size_t* frames) {
  signed char buffer[kOggReadBytes];
  size_t bytes = 0;
  *frames = 0;
  for (;;) {
    const long got = OggReadChunk(file, layout, buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    bytes += static_cast<size_t>(got);
    *frames += static_cast<size_t>(got) / static_cast<size_t>(layout.channels);
    if (bytes > maxBytes || *frames > maxFrames) return false;
  }
}

}  // namespace

signed char* DecodeOggSound(const void* data, size_t size, size_t maxBytes, int* count, int* rate, size_t maxFrames) {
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
  const OggLayout layout{info->channels, info->rate};
  const size_t channels = static_cast<size_t>(layout.channels);
  if (maxFrames > static_cast<size_t>(INT32_MAX)) maxFrames = static_cast<size_t>(INT32_MAX);
  // The declared length is only a hint: a stream may claim far more than it
  // holds, or less. One that claims more than a cap allows is counted first,
  // its samples not kept: a long one is refused before they are held, one that
  // holds less is read again from the start.
  ogg_int64_t total = ov_pcm_total(&file, -1);
  if (total > 0 && (static_cast<uint64_t>(total) > maxFrames || static_cast<uint64_t>(total) > maxBytes / channels)) {
    size_t frames = 0;
    const bool fits = OggFramesFit(&file, layout, maxBytes, maxFrames, &frames);
    ov_clear(&file);
    stream.pos = 0;
    if (!fits || OggOpenMemory(&stream, &file) != 0) return nullptr;
    total = static_cast<ogg_int64_t>(frames);
  }
  // The mono samples grow as they are decoded, each read mixed in on arrival.
  size_t capacity = 65536 + 16 * size;
  if (total >= 0 && static_cast<uint64_t>(total) < capacity) capacity = static_cast<size_t>(total);
  if (capacity > maxFrames) capacity = maxFrames;
  if (capacity > maxBytes / channels) capacity = maxBytes / channels;
  capacity += kOggReadBytes;
  signed char* samples = static_cast<signed char*>(malloc(capacity));
  signed char buffer[kOggReadBytes];
  size_t bytes = 0, frames = 0;
  bool ok = samples != nullptr;
  while (ok) {
    const long got = OggReadChunk(&file, layout, buffer);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes += static_cast<size_t>(got);
    const size_t more = static_cast<size_t>(got) / channels;
    if (bytes > maxBytes || frames + more > maxFrames) {
      ok = false;
      break;
    }
    if (capacity - frames < more) {
      size_t grown = capacity * 2;
      const size_t most = (maxFrames < maxBytes / channels ? maxFrames : maxBytes / channels) + kOggReadBytes;
      if (grown > most) grown = most;
      signed char* bigger = grown >= frames + more ? static_cast<signed char*>(realloc(samples, grown)) : nullptr;
      if (!bigger) {
        ok = false;
        break;
      }
      samples = bigger;
      capacity = grown;
    }
    frames += OggMixToMono(buffer, samples + frames, static_cast<size_t>(got), layout.channels);
  }
  ov_clear(&file);
  if (!ok) {
    free(samples);
    return nullptr;
  }
  *count = static_cast<int>(frames);
  *rate = static_cast<int>(layout.rate);
  return samples;
}

signed char* Load_OGGMem(const char* data, int size, size_t maxFrames) {
  int count = 0, rate = 0;
  signed char* samples =
      size > 0 ? DecodeOggSound(data, static_cast<size_t>(size), OGG_SOUND_MAX_BYTES, &count, &rate, maxFrames)
               : nullptr;
  Size_OGG = count;
  NChannels_OGG = samples ? 1 : 0;
  Rate_OGG = rate;
  return samples;
}
