// Fuzzes the decoding every sound loader runs first: Ogg Vorbis or WAV data to
// 16-bit mono samples and a rate, then their resampling to 44,100 Hz when the
// result stays small. Decoded samples must stay within what the input can
// hold and within the sounds' sample cap, and every resampled value within the range of the input values.
// Ogg input gets its page checksums made good first, so that mutations reach
// the decoder instead of stopping at the page check.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "ogg_pages.h"
#include "sound/soundfiles.h"

// libvorbisfile keeps 8 bytes for good on some streams it fails to open; that
// leak is the library's, not the decoder's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  std::vector<uint8_t> bytes(input, input + size);
  OggRepairPages(bytes);
  const uint8_t* data = bytes.data();
  SoundPCM pcm;
  if (!DecodeSoundMem(data, size, &pcm)) {
    if (pcm.samples || pcm.count) abort();
    return 0;
  }
  if (!pcm.samples || pcm.count < 0 || pcm.count > SOUND_MAX_SAMPLES || pcm.rate < 1) abort();
  if (!pcm.ogg && static_cast<size_t>(pcm.count) > size) abort();  // at least one byte a sample
  const double produced = static_cast<double>(pcm.count) * 44100.0 / pcm.rate;
  if (pcm.rate != 44100 && produced < (1 << 22)) {
    int16_t* out = snd_rescale(pcm.samples, pcm.count, pcm.rate);
    if (!out) abort();
    int low = 0, high = 0;
    for (int i = 0; i < pcm.count; i++) {
      if (i == 0 || pcm.samples[i] < low) low = pcm.samples[i];
      if (i == 0 || pcm.samples[i] > high) high = pcm.samples[i];
    }
    for (int i = 0; i < snd_size_after_rescale; i++)
      if (out[i] < low || out[i] > high) abort();
    free(out);
  }
  FreeSoundPCM(&pcm);
  return 0;
}
