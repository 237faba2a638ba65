// Fuzzes the decoding every sound loader runs first: Ogg Vorbis or WAV data to
// 16-bit mono samples and a rate, then their resampling to 44,100 Hz when the
// result stays small. Decoded samples must stay within what the input can
// hold, and every resampled value within the range of the input values.
#include <stdint.h>
#include <stdlib.h>

#include "sound/soundfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoundPCM pcm;
  if (!DecodeSoundMem(data, size, &pcm)) {
    if (pcm.samples || pcm.count) abort();
    return 0;
  }
  if (!pcm.samples || pcm.count < 0 || pcm.rate < 1) abort();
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
