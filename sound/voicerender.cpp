// The waveform, step and slide rules of the tick engines and the rendering of
// a MOD or S3M voice's tick.
#include "sound/voicerender.h"

#include <cstring>  // Required for: memset()

#include "sound/playstate.h"

const int VibratoSine[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                             255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

int Waveform(int position) {
  int p = position & 63;  // modulo 64, negative positions included
  return p < 32 ? VibratoSine[p] : -VibratoSine[p - 32];
}

float SampleStep(int period) {
  if (period <= 0) return 0.0f;
  return 7159090.5f / (static_cast<float>(LEN_TICK) * static_cast<float>(period) * frequencegenerale);
}

int VolumeSlideRule(int param) {
  int x = (param >> 4) & 15;
  int y = param & 15;
  if (x && !y) return x;
  if (y && !x) return -y;
  return 0;
}

int TickFrames() {
  if (base < 0 || base >= VOICE_BUFFER_FRAMES || LEN_TICK <= 0) return 0;
  return LEN_TICK < VOICE_BUFFER_FRAMES - base ? LEN_TICK : VOICE_BUFFER_FRAMES - base;
}

void RenderVoiceSilence(int channel) {
  if (channel < 0 || channel >= PLAYER_VOICES || !ptrVoices[channel]) return;
  int frames = TickFrames();
  if (frames > 0) memset(ptrVoices[channel] + 2 * base, 0, static_cast<size_t>(frames) * 2 * sizeof(int16_t));
}

void RenderVoiceTick(int channel, const Sample& sample, float step, float factor) {
  if (channel < 0 || channel >= PLAYER_VOICES || !ptrVoices[channel]) return;
  Voice& voice = Voices[channel];
  const int frames = TickFrames();
  int16_t* out = ptrVoices[channel] + 2 * base;
  const int16_t* data = sample.data;
  const int length = data ? sample.length : 0;

  // A loop is kept only where it lies within the data.
  int loopStart = sample.loopStart;
  int loopLength = sample.loopLength;
  bool looped = loopLength > 0 && loopLength != 2 && loopStart >= 0 && loopStart < length;
  if (looped && loopLength > length - loopStart) loopLength = length - loopStart;

  float p = pan[channel];
  if (!(p >= 0.0f)) p = 0.0f;  // NaN too
  if (p > 1.0f) p = 1.0f;

  float position = voice.position;
  if (!(position >= 0.0f)) position = 0.0f;
  if (position > 2.0e9f) position = 2.0e9f;  // past any sample: the cast below stays defined

  // Frames whose index i has i + 1 below `limit` read data[i] and data[i + 1]
  // with no loop fold and no end: they run without those checks. The value
  // stays far inside the int range when the factor is moderate and the step
  // keeps the position finite and non-negative.
  const int limit = looped ? loopStart + loopLength - 1 : length - 1;
  const bool plain = factor >= -1.0e4f && factor <= 1.0e4f && step >= 0.0f && step <= 1.0e6f;
  int k = 0;
  while (k < frames) {
    if (plain) {
      // The positions step one after the other; the samples they read are
      // gathered first and turned into frames in a second, simple pass.
      constexpr int kRun = 256;
      float fraction[kRun];
      int first[kRun], rise[kRun];
      for (;;) {
        const int room = frames - k < kRun ? frames - k : kRun;
        int n = 0;
        for (; n < room; n++) {
          int i = static_cast<int>(position);
          if (i >= limit) break;
          fraction[n] = position - static_cast<float>(i);
          first[n] = data[i];
          rise[n] = data[i + 1] - data[i];
          position += step;
        }
        int16_t* at = out + 2 * k;
        for (int j = 0; j < n; j++) {
          float value = (static_cast<float>(rise[j]) * fraction[j] + static_cast<float>(first[j])) * factor;
          int whole = static_cast<int>(value);
          int left = static_cast<int>(static_cast<float>(whole) * p);
          at[2 * j] = SaturateSample(left);
          at[2 * j + 1] = SaturateSample(whole - left);
        }
        k += n;
        if (n < room || k >= frames) break;
      }
      if (k >= frames) break;
    }
    // A frame at the loop's or the data's end, or any frame when the fast
    // run does not apply.
    int i = static_cast<int>(position);
    float f = position - static_cast<float>(i);
    int s0, s1;
    if (!looped) {
      if (i >= length) {
        voice.period = 0;
        break;
      }
      s0 = data[i];
      s1 = i + 1 < length ? data[i + 1] : s0;
    } else {
      if (i > loopStart) {
        i = loopStart + (i - loopStart) % loopLength;
        position = static_cast<float>(i) + f;
      }
      s0 = data[i];
      int next = i + 1;
      if (i >= loopStart) next = loopStart + (next - loopStart) % loopLength;
      s1 = next < length ? data[next] : s0;
    }
    float value = (static_cast<float>(s1 - s0) * f + static_cast<float>(s0)) * factor;
    if (!(value > -1e9f && value < 1e9f)) value = value > 0.0f ? 1e9f : -1e9f;  // keeps the cast defined
    int whole = static_cast<int>(value);
    int left = static_cast<int>(static_cast<float>(whole) * p);
    out[2 * k] = SaturateSample(left);
    out[2 * k + 1] = SaturateSample(whole - left);
    position += step;
    k++;
  }
  if (k < frames) memset(out + 2 * k, 0, static_cast<size_t>(frames - k) * 2 * sizeof(int16_t));
  voice.position = position;
}

int SongPositions(const Mod* song) {
  int n = song->songLength;
  return n < 0 ? 0 : (n > MOD_MAX_ORDERS ? MOD_MAX_ORDERS : n);
}

void NextPosition(const Mod* song) {
  pattern += 1;
  if (pattern >= SongPositions(song) || pattern < 0) {
    pattern = 0;
    new_song = 1;
  }
}

static bool NamesPattern(const Mod* song, int position) {
  if (position < 0 || position >= SongPositions(song) || !song->patterns) return false;
  int p = song->orders[position];
  return p >= 0 && p < song->nPatterns;
}

bool EnterPlayableRow(const Mod* song) {
  const int positions = SongPositions(song);
  if (pattern < 0 || pattern >= positions) {
    pattern = 0;
    new_song = 1;
  }
  // Each pass moves one position on; two rounds of the list are enough.
  for (int guard = 0; guard <= 2 * positions; guard++) {
    if (!NamesPattern(song, pattern)) {
      NextPosition(song);
      continue;
    }
    int rows = song->patterns[song->orders[pattern]].rows;
    if (raw >= 0 && raw < rows) return true;
    if (raw < 0) {
      raw = 0;
      if (rows > 0) return true;
    }
    raw = 0;
    raw_jump = 0;
    NextPosition(song);
  }
  return false;
}

void ReadRowCells(const Mod* song, PatternCell* cells, int count) {
  PatternCell empty;
  memset(&empty, 0, sizeof empty);
  empty.note = static_cast<int16_t>(song->isXM ? 0 : -1);
  empty.volume = static_cast<uint8_t>(song->isS3M ? 255 : 0);
  const PatternData* data = nullptr;
  if (NamesPattern(song, pattern)) data = &song->patterns[song->orders[pattern]];
  for (int c = 0; c < count; c++) {
    cells[c] = empty;
    if (data && c < MOD_MAX_CHANNELS && data->channels[c] && raw >= 0 && raw < data->rows)
      cells[c] = data->channels[c][raw];
  }
}

int CurrentPatternRows(const Mod* song) {
  if (pattern < 0 || pattern >= SongPositions(song) || !song->patterns) return 64;
  int p = song->orders[pattern];
  return p >= 0 && p < song->nPatterns ? song->patterns[p].rows : 64;
}

void MoveAfterRow(const Mod* song, int jump, int brk) {
  // A jump or a break ends the pattern as its last row does.
  if ((jump >= 0 || brk >= 0) && len_until_pattern_end < 0) len_until_pattern_end = base + LEN_TICK;
  if (jump >= 0) {
    raw = 0;
    raw_jump = 0;
    pattern = jump;
    if (pattern >= SongPositions(song)) {  // a jump past the order list starts the song again
      pattern = 0;
      new_song = 1;
    }
    ticks = 0;
    if (brk >= 0) raw = brk;
  } else if (brk >= 0) {
    raw = brk;
    NextPosition(song);
    raw_jump = 0;
    ticks = 0;
  } else {
    raw += 1;
    ticks = 0;
  }
}

void EndPatternIfDone(const Mod* song) {
  if (raw > 63 || raw >= CurrentPatternRows(song)) {
    if (len_until_pattern_end < 0) len_until_pattern_end = base + LEN_TICK;
    NextPosition(song);
    raw = 0;
    raw_jump = 0;
  }
  EnterPlayableRow(song);  // entries naming no pattern are passed over at once
}

void NoteDelay(Voice& voice, int y) {
  if (ticks == 0) {
    voice.delay_volume = voice.volume;
    voice.delay_position = voice.position;
    voice.delay_period = voice.period;
    voice.volume = 0;
    voice.delay_tick = y;
  }
  if (ticks == voice.delay_tick) {
    voice.volume = voice.delay_volume;
    voice.position = voice.delay_position;
    voice.period = voice.delay_period;
    voice.delay_tick = -1;
  }
}

void TonePortamento(Voice& voice, int amount) {
  if (voice.period < voice.porta_target) {
    voice.period += amount;
    if (voice.period > voice.porta_target) voice.period = voice.porta_target;
  } else if (voice.period > voice.porta_target) {
    voice.period -= amount;
    if (voice.period < voice.porta_target) voice.period = voice.porta_target;
  }
}
