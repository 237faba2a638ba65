// Sound files: the decoding of WAV and Ogg Vorbis data to 16-bit mono PCM, the
// loaders that make sounds of it, resampling to 44,100 Hz and WAV writing.
#include "sound/soundfiles.h"

#include <climits>  // Required for: INT_MAX
#include <cstdio>   // Required for: fwrite()
#include <cstdlib>  // Required for: malloc(), free()
#include <cstring>  // Required for: memcmp(), memcpy()

#include "foundation/debuglog.h"
#include "image/imagedata.h"
#include "sound/effects.h"
#include "sound/oggsound.h"

int snd_size_after_rescale = 0;

namespace {

constexpr int kWavMaxRate = 384000;
constexpr int kOutputRate = 44100;

uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
unsigned ReadU16(const unsigned char* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

// The subformat of an extensible format block that holds plain PCM.
const unsigned char kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

int16_t* NewSamples(size_t count) {
  return static_cast<int16_t*>(malloc((count ? count : 1) * sizeof(int16_t)));
}

// A sound as NewSound and Fill make it; null when no sound can be created.
SOUNDBUFFER* SoundFromSamples(const int16_t* samples, int count, int rate) {
  SOUNDBUFFER* sound = NewSound(0);
  if (sound) sound->Fill(samples, count * 2, rate);
  return sound;
}

// Decoded values taken at rate Hz, resampled and made into a 44,100 Hz sound.
SOUNDBUFFER* SoundResampled(SoundPCM* pcm, int rate) {
  int16_t* resampled = snd_rescale(pcm->samples, pcm->count, rate);
  const int count = snd_size_after_rescale;
  FreeSoundPCM(pcm);
  if (!resampled) return nullptr;
  SOUNDBUFFER* sound = SoundFromSamples(resampled, count, kOutputRate);
  free(resampled);
  return sound;
}

}  // namespace

void FreeSoundPCM(SoundPCM* pcm) {
  free(pcm->samples);
  *pcm = SoundPCM{};
}

bool DecodeWavMem(const void* data, size_t size, SoundPCM* pcm) {
  *pcm = SoundPCM{};
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || size < 44 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0) return false;
  const unsigned char* format = nullptr;
  size_t formatBytes = 0, dataAt = 0, dataBytes = 0;
  bool haveData = false;
  size_t at = 12;
  while (at + 8 <= size && !(format && haveData)) {
    const uint32_t length = ReadU32(p + at + 4);
    const size_t body = at + 8, present = size - body;
    if (memcmp(p + at, "fmt ", 4) == 0 && !format) {
      if (length < 16 || length > present) return false;
      format = p + body;
      formatBytes = length;
    } else if (memcmp(p + at, "data", 4) == 0 && !haveData) {
      haveData = true;
      dataAt = body;
      dataBytes = length < present ? length : present;  // cut to the bytes present
    }
    if (length > present) break;
    at = body + length + (length & 1);  // chunks are padded to even sizes
  }
  if (!format || !haveData) return false;
  const unsigned tag = ReadU16(format), channels = ReadU16(format + 2), bits = ReadU16(format + 14);
  const uint32_t rate = ReadU32(format + 4);
  const bool pcmTag = tag == 1 || (tag == 0xFFFE && formatBytes >= 40 && memcmp(format + 24, kPcmSubformat, 16) == 0);
  if (!pcmTag || (bits != 8 && bits != 16) || channels < 1 || rate < 1 || rate > kWavMaxRate) return false;
  const size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
  const size_t frames = dataBytes / frameBytes;
  if (frames > static_cast<size_t>(SOUND_MAX_SAMPLES)) return false;
  int16_t* out = NewSamples(frames);
  if (!out) return false;
  const unsigned char* in = p + dataAt;
  for (size_t i = 0; i < frames; i++) {
    long long sum = 0;
    for (unsigned c = 0; c < channels; c++) {
      if (bits == 8)
        sum += (static_cast<int>(in[0]) - 127) * 128;
      else
        sum += static_cast<int16_t>(ReadU16(in));
      in += bits / 8;
    }
    out[i] = static_cast<int16_t>(sum / static_cast<long long>(channels));
  }
  pcm->samples = out;
  pcm->count = static_cast<int>(frames);
  pcm->rate = static_cast<int>(rate);
  return true;
}

bool DecodeSoundMem(const void* data, size_t size, SoundPCM* pcm) {
  *pcm = SoundPCM{};
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
  // The sample cap of every decoded sound, the WAV one's too.
  signed char* ogg = Load_OGGMem(static_cast<const char*>(data), static_cast<int>(size), SOUND_MAX_SAMPLES);
  if (!ogg) return DecodeWavMem(data, size, pcm);
  int16_t* out = NewSamples(static_cast<size_t>(Size_OGG));
  if (out)
    for (int i = 0; i < Size_OGG; i++) out[i] = static_cast<int16_t>(ogg[i] * 256);
  free(ogg);
  if (!out) return false;
  pcm->samples = out;
  pcm->count = Size_OGG;
  pcm->rate = Rate_OGG;
  pcm->ogg = true;
  return true;
}

SOUNDBUFFER* LoadSndMem(const void* data, int size) {
  SoundPCM pcm;
  if (size <= 0 || !DecodeSoundMem(data, static_cast<size_t>(size), &pcm)) return nullptr;
  // Ogg sounds are made at 44,100 Hz whatever the stream's rate.
  if (pcm.ogg && pcm.rate != kOutputRate) return SoundResampled(&pcm, pcm.rate);
  SOUNDBUFFER* sound = SoundFromSamples(pcm.samples, pcm.count, pcm.ogg ? kOutputRate : pcm.rate);
  FreeSoundPCM(&pcm);
  return sound;
}

SOUNDBUFFER* LoadWavMem(const void* data, int size) {
  SoundPCM pcm;
  if (size <= 0 || !DecodeWavMem(data, static_cast<size_t>(size), &pcm)) return nullptr;
  SOUNDBUFFER* sound = SoundFromSamples(pcm.samples, pcm.count, pcm.rate);
  FreeSoundPCM(&pcm);
  return sound;
}

SOUNDBUFFER* LoadSndMem(const void* data, int size, int rate) {
  SoundPCM pcm;
  if (size <= 0 || rate <= 0 || !DecodeSoundMem(data, static_cast<size_t>(size), &pcm)) return nullptr;
  return SoundResampled(&pcm, rate);
}

SOUNDBUFFER* LoadWavMem(const void* data, int size, int rate) {
  SoundPCM pcm;
  if (size <= 0 || rate <= 0 || !DecodeWavMem(data, static_cast<size_t>(size), &pcm)) return nullptr;
  return SoundResampled(&pcm, rate);
}

namespace {

// The whole file within the size cap; null when it is not a readable regular file.
unsigned char* ReadSoundFile(const char* path, int* size) {
  size_t bytes = 0;
  unsigned char* data = ReadWholeFile(path, &bytes, static_cast<size_t>(SOUND_FILE_MAX_BYTES));
  if (!data) {
    Logg("sound", "a sound file could not be read");
    return nullptr;
  }
  *size = static_cast<int>(bytes);
  return data;
}

}  // namespace

SOUNDBUFFER* LoadSnd(const char* path) {
  int size = 0;
  unsigned char* data = ReadSoundFile(path, &size);
  if (!data) return nullptr;
  SOUNDBUFFER* sound = LoadSndMem(data, size);
  free(data);
  return sound;
}

SOUNDBUFFER* LoadWav(const char* path, int rate) {
  int size = 0;
  unsigned char* data = ReadSoundFile(path, &size);
  if (!data) return nullptr;
  SOUNDBUFFER* sound = LoadWavMem(data, size, rate);
  free(data);
  return sound;
}

int16_t* snd_rescale(const int16_t* s, int n, int rate) {
  snd_size_after_rescale = 0;
  if (rate <= 0 || n < 0 || (n > 0 && !s)) return nullptr;
  const float scaled = static_cast<float>(n) * 44100.0f / static_cast<float>(rate);
  if (!(scaled < static_cast<float>(SOUND_MAX_SAMPLES) + 1.0f)) return nullptr;
  const int m = static_cast<int>(scaled);
  if (m > SOUND_MAX_SAMPLES) return nullptr;
  int16_t* out = NewSamples(m > 0 ? static_cast<size_t>(m) : 0);
  if (!out) return nullptr;
  snd_size_after_rescale = m > 0 ? m : 0;
  if (m <= 0) return out;
  const float step = 1.0f / static_cast<float>(m);
  const float span = static_cast<float>(n - 2);
  for (int i = 0; i < m; i++) {
    const float p = static_cast<float>(i) * span * step;
    const int k = static_cast<int>(p);
    const float f = p - static_cast<float>(k);
    const int left = k >= 0 && k < n ? s[k] : 0;
    const int right = k >= 0 && k + 1 < n ? s[k + 1] : left;
    int v = static_cast<int>(f * static_cast<float>(right - left) + static_cast<float>(left));
    out[i] = static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  }
  return out;
}

void SaveSnd(const char* path, const void* data, int length) {
  if (length < 0 || (length > 0 && !data)) {
    Logg("sound", "a sound file was not written: no data");
    return;
  }
  unsigned char header[44];
  memcpy(header, "RIFF", 4);
  PutU32(header + 4, 36u + static_cast<uint32_t>(length));
  memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 1);
  PutU16(header + 22, 2);
  PutU32(header + 24, 44100);
  PutU32(header + 28, 176400);
  PutU16(header + 32, 4);
  PutU16(header + 34, 16);
  memcpy(header + 36, "data", 4);
  PutU32(header + 40, static_cast<uint32_t>(length));
  CFileReplace file;
  bool ok = file.Begin(path) && fwrite(header, 1, sizeof header, file.File()) == sizeof header &&
            (length == 0 || fwrite(data, 1, static_cast<size_t>(length), file.File()) == static_cast<size_t>(length));
  if (ok) ok = file.Commit();
  else file.Abort();
  if (!ok) Logg("sound", "a sound file could not be written");
}
