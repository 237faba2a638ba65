// Fuzzes the tracker song readers from memory: format detection, the reader the
// data is detected as, then two seconds of the song rendered through the
// render mixer, and a render call from a position taken from the last byte.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "sound/mixer.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/readers.h"
#include "sound/render.h"
#include "sound/songlist.h"

namespace {

void TrackerSetUp() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  CalculesPeriodes();
  PrecalcSaturation();
  for (int16_t*& v : ptrVoices) v = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
}

// Two seconds of the song as a render plays it.
void TrackerPlay(Mod* song) {
  for (int16_t* v : ptrVoices) memset2(v, 0, VOICE_BUFFER_SAMPLES * sizeof(int16_t));
  len_until_pattern_end = -1;
  PlayingInitSt(song);
  base = 0;
  frequencegenerale = 50.0f;
  LEN_TICK = 882;
  Voices[0].speed = 6;
  new_song = 0;
  pattern = raw = ticks = looppattern = raw_jump = patterndelay = 0;
  if (song->isXM || song->isS3M) {
    Voices[0].speed = song->speed;
    SetTempo(song->bpm);
  }
  MixNextGenerate(song, 44100);
  MixNextGenerate(song, 44100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TrackerSetUp();
  IsMusicFileAnS3MMem(data, size);
  IsMusicFileAnXmMem(data, size);
  MODFileTypeMem(data, size);
  if (Mod* song = TempMusicMem(data, size)) {
    TrackerPlay(song);
    FreeTempModSong(song);
  }
  if (size > 0) {
    static std::vector<short> out(44100 * 2);
    GenerateSoundFromBuffer(reinterpret_cast<const char*>(data), size, data[size - 1] % 8, out.data(), 44100, 1,
                            data[size - 1] >> 7);
  }
  return 0;
}
