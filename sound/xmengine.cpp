// The XM tick engine: instruments with their note-to-sample maps, relative
// notes, volume and pan envelopes, fade-out, global volume, the volume column,
// forward and ping-pong loops and the square-root pan law.
#include <cmath>  // Required for: sqrtf()
#include <cstdint>
#include <cstring>  // Required for: memcpy()

#include "sound/engines.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/voicerender.h"

namespace {

// The song of the tick being run, null between ticks; the envelope functions
// read its instruments, or the player's song between ticks.
Mod* xmTickedSong = nullptr;

// The period limits of the slides: 239 and 57,976.
int XMSmallestPeriod() { return PeriodTabXM[96] / 32; }
int XMLargestPeriod() { return PeriodTabXM[8] * 4; }

int XMClamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One envelope of an instrument with its indices checked against its points:
// a sustain or loop index at or past the point count switches that part off.
struct XMEnvelope {
  const XMEnvelopePoint* points;
  int count;
  int sustain;             // -1 = off
  int loopStart, loopEnd;  // -1 = off
  int type;
};

XMEnvelope XMVolumeEnvelopeOf(const XMInstrument& in) {
  XMEnvelope e{in.volumeEnvelope, XMClamp(in.nVolumePoints, 0, XM_ENVELOPE_POINTS), -1, -1, -1, in.volumeType};
  if (in.volumeSustain >= 0 && in.volumeSustain < e.count) e.sustain = in.volumeSustain;
  if (in.volumeLoopStart >= 0 && in.volumeLoopStart < e.count && in.volumeLoopEnd >= 0 && in.volumeLoopEnd < e.count) {
    e.loopStart = in.volumeLoopStart;
    e.loopEnd = in.volumeLoopEnd;
  }
  return e;
}

XMEnvelope XMPanEnvelopeOf(const XMInstrument& in) {
  XMEnvelope e{in.panningEnvelope, XMClamp(in.nPanningPoints, 0, XM_ENVELOPE_POINTS), -1, -1, -1, in.panningType};
  if (in.panningSustain >= 0 && in.panningSustain < e.count) e.sustain = in.panningSustain;
  if (in.panningLoopStart >= 0 && in.panningLoopStart < e.count && in.panningLoopEnd >= 0 &&
      in.panningLoopEnd < e.count) {
    e.loopStart = in.panningLoopStart;
    e.loopEnd = in.panningLoopEnd;
  }
  return e;
}

// The value of the first of `segments` segments holding t; false when none does.
bool XMSegment(const XMEnvelope& e, int segments, int t, float* value) {
  if (segments > e.count - 1) segments = e.count - 1;
  for (int i = 0; i < segments; i++) {
    int x0 = e.points[i].x, x1 = e.points[i + 1].x;
    if (x0 <= t && t < x1) {
      float y0 = e.points[i].y, y1 = e.points[i + 1].y;
      *value = (y0 + (y1 - y0) * static_cast<float>(t - x0) / static_cast<float>(x1 - x0)) / 64.0f;
      return true;
    }
  }
  return false;
}

float XMPlain(const XMEnvelope& e, int t, float none) {
  float v;
  return XMSegment(e, e.count - 1, t, &v) ? v : none;
}

float XMLoop(const XMEnvelope& e, int t, float none) {
  if (e.loopStart < 0) return XMPlain(e, t, none);
  int xs = e.points[e.loopStart].x, xe = e.points[e.loopEnd].x;
  if (t > xs) t = xe > xs ? xs + (t - xs) % (xe - xs) : xs;
  return XMPlain(e, t, none);
}

float XMSustain(const XMEnvelope& e, int t, float none) {
  if (e.sustain < 0) return XMPlain(e, t, none);
  float v;
  if (e.sustain > 0 && XMSegment(e, e.sustain, t, &v)) return v;
  return e.points[e.sustain].y / 64.0f;
}

float XMVolumeFactor(const XMInstrument& in, int t) {
  XMEnvelope e = XMVolumeEnvelopeOf(in);
  if (e.type == 0) return 1.0f;
  if ((e.type & 2) && e.sustain >= 0) return XMSustain(e, t, 0.0f);
  if ((e.type & 4) && e.loopStart >= 0) return XMLoop(e, t, 0.0f);
  return XMPlain(e, t, 0.0f);
}

// Pan 0 (right) .. 1 (left), or `none` when the instrument has no pan envelope.
float XMPanFactor(const XMInstrument& in, int t, float none) {
  XMEnvelope e = XMPanEnvelopeOf(in);
  if ((e.type & 7) == 0) return none;  // no envelope, or none of the three low bits
  if ((e.type & 2) && e.sustain >= 0) return XMSustain(e, t, 0.5f);
  if (e.type & 1) return XMPlain(e, t, 0.5f);
  if ((e.type & 4) && e.loopStart >= 0) return XMLoop(e, t, 0.5f);
  return XMPlain(e, t, 0.5f);
}

const XMInstrument* XMTickedInstrument(int instrument) {
  Mod* song = xmTickedSong ? xmTickedSong : SONG.load(std::memory_order_acquire);
  if (!song || instrument < 1 || instrument >= MOD_MAX_INSTRUMENTS) return nullptr;
  return &song->instruments[instrument];
}

bool XMIsNote(int note) { return note >= 1 && note <= 96; }
constexpr int kXMKeyOff = 97;

// The instrument's sample for a note 1..96, or null when it maps to none.
const Sample* XMNoteSample(const Mod* song, int instrument, int note, int* index) {
  if (instrument < 1 || instrument > 128 || !XMIsNote(note)) return nullptr;
  const XMInstrument& in = song->instruments[instrument];
  if (in.nSamples <= 0 || !in.samples) return nullptr;
  int s = in.sampleForNote[note - 1];
  if (index) *index = s;
  if (s < 0 || s >= in.nSamples) return nullptr;
  return &in.samples[s];
}

// The voice's playing sample, or null when the voice is silent.
const Sample* XMPlayingSample(const Mod* song, const Voice& v) {
  if (v.period == 0 || v.sample < 1 || v.sample > 128) return nullptr;
  const XMInstrument& in = song->instruments[v.sample];
  if (in.nSamples <= 0 || !in.samples || v.xm_sample < 0 || v.xm_sample >= in.nSamples) return nullptr;
  const Sample& s = in.samples[v.xm_sample];
  if (!s.data || s.length <= 0) return nullptr;
  return &s;
}

// Brings `pattern` and `raw` onto a row that exists: order entries naming no
// pattern are skipped, the end of the order list wraps to 0 with `new_song`,
// and a row at or past its pattern's end moves on to the next position (the
// first pattern end marked when asked). False when no order entry names a
// pattern.
bool XMSettle(Mod* song, bool markPatternEnd) {
  const int length = SongPositions(song);
  if (length == 0 || !song->patterns) return false;
  if (raw < 0) raw = 0;
  if (pattern < 0 || pattern >= length) {
    pattern = 0;
    new_song = 1;
  }
  for (int guard = 0; guard <= 2 * length + 1; guard++) {
    int o = song->orders[pattern];
    if (o < 0 || o >= song->nPatterns) {
      NextPosition(song);
      continue;
    }
    if (raw < song->patterns[o].rows) return true;
    if (markPatternEnd && len_until_pattern_end < 0) len_until_pattern_end = base + LEN_TICK;
    NextPosition(song);
    raw = 0;
    raw_jump = 0;
  }
  return false;
}

// One output frame: the sample value between s0 and s1 at f, scaled by the
// amplitude and split by the left factor.
inline void XMEmit(int16_t* out, int k, float s0, float s1, float f, float amplitude, float left) {
  float value = ((s1 - s0) * f + s0) * amplitude;
  if (value > 1.0e9f) value = 1.0e9f;
  if (value < -1.0e9f) value = -1.0e9f;
  int whole = static_cast<int>(value);
  int l = static_cast<int>(static_cast<float>(whole) * left);
  out[2 * k] = SaturateSample(l);
  out[2 * k + 1] = SaturateSample(whole - l);
}

// Frames of a straight stretch handled at once: the positions, then the two
// samples around each, then the output, each in a loop of its own.
constexpr int kXMChunk = 256;

// 2^e for -1000 < e < 1000.
double XMPowerOfTwo(int e) {
  const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Fills P[0, n) with pos and its n - 1 successors under pos += step and
// leaves pos after the n-th addition, with the very roundings of those
// additions. While pos stays below the next power of two and the step is no
// tie on that binade's grid g, each addition adds the same multiple d of g, so
// pos + t * d is exact and needs no chain of additions.
void XMPositions(float* P, float& pos, float step, int n) {
  int j = 0;
  while (j < n) {
    const float p = pos;
    if (p < 1.0f) {  // below the binades handled at once: one addition at a time
      for (; j < n && pos < 1.0f; j++) {
        P[j] = pos;
        pos += step;
      }
      continue;
    }
    uint32_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    const int e = static_cast<int>(bits >> 23) - 126;  // p in [2^(e-1), 2^e)
    const double top = XMPowerOfTwo(e), g = XMPowerOfTwo(e - 24);
    // step / g (a power-of-two scaling) stays below 2^43 (step < 1e6, g >= 2^-23): truncation is its floor.
    const double q = static_cast<double>(static_cast<long long>(static_cast<double>(step) * XMPowerOfTwo(24 - e)));
    const double r = static_cast<double>(step) - q * g;
    if (2.0 * r == g) {  // a tie rounds by the last bit of pos: one addition at a time up to the binade's end
      const float topf = static_cast<float>(top);
      for (; j < n && pos < topf; j++) {
        P[j] = pos;
        pos += step;
      }
      continue;
    }
    const double dd = q * g + (2.0 * r > g ? g : 0.0);
    const double limit = top - static_cast<double>(p) - static_cast<double>(step) - 0.5 * g;
    int m = 0;
    if (limit >= 0.0) {
      const double room = static_cast<double>(n - j);
      const double fit = dd > 0.0 ? limit / dd : room;
      m = fit >= room ? n - j : static_cast<int>(fit);  // fit >= 0: truncation is its floor
    }
    if (m <= 0) {
      P[j++] = pos;
      pos += step;
      continue;
    }
    const float d = static_cast<float>(dd);
    for (int t = 0; t < m; t++) P[j + t] = p + static_cast<float>(t) * d;
    pos = p + static_cast<float>(m) * d;
    j += m;
  }
}

// Renders n <= kXMChunk frames of a straight stretch from pos: up reads
// data[i] toward data[i + 1], down reads data[R - i] toward data[R - i - 1].
// Within: amplitude and left factor in [-1, 1] and [0, 1], so that a value
// between two samples and its two shares stay 16-bit with no saturation.
template <bool Down, bool Within>
void XMStraight(int16_t* out, const int16_t* data, int R, float& pos, float step, int n, float amplitude, float left) {
  float P[kXMChunk];
  int I[kXMChunk];
  int16_t A[kXMChunk], B[kXMChunk];
  XMPositions(P, pos, step, n);
  for (int j = 0; j < n; j++) I[j] = Down ? R - static_cast<int>(P[j]) : static_cast<int>(P[j]);
  for (int j = 0; j < n; j++) {
    A[j] = data[I[j]];
    B[j] = data[Down ? I[j] - 1 : I[j] + 1];
  }
  for (int j = 0; j < n; j++) {
    const float s0 = A[j], s1 = B[j];
    const float f = P[j] - static_cast<float>(static_cast<int>(P[j]));
    const float value = ((s1 - s0) * f + s0) * amplitude;  // within +-1e9: no clamp
    const int whole = static_cast<int>(value);
    const int l = static_cast<int>(static_cast<float>(whole) * left);
    const int r = whole - l;
    if (Within) {
      out[2 * j] = static_cast<int16_t>(l);
      out[2 * j + 1] = static_cast<int16_t>(r);
    } else {
      out[2 * j] = static_cast<int16_t>(l > 32767 ? 32767 : (l < -32768 ? -32768 : l));
      out[2 * j + 1] = static_cast<int16_t>(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
    }
  }
}

// Frames from pos, advancing by step, that surely keep the index below hi,
// allowing for the rounding of each float addition; at most room.
int XMSafeFrames(float pos, float step, int hi, int room) {
  const double ahead = static_cast<double>(hi) - static_cast<double>(pos);
  if (ahead <= 0.0) return 0;
  const double per = static_cast<double>(step) + (static_cast<double>(hi) + static_cast<double>(step)) * (1.0 / 4194304.0);
  const double n = ahead / per - 1.0;
  if (n <= 0.0) return 0;
  return n >= static_cast<double>(room) ? room : static_cast<int>(n);
}

// Renders the voice's tick: each frame reads the sample at the position folded
// by the loop kind (0 none, 1 forward, 2 ping-pong), leaning toward the index
// after it, and splits it by the left factor. Stretches where the index moves
// straight through the data without reaching a loop end or the data's end run
// without the fold.
void XMRender(Voice& v, const Sample& s, int voice, float step, float amplitude, float left) {
  const int frames = TickFrames();
  int16_t* out = ptrVoices[voice] ? ptrVoices[voice] + 2 * base : nullptr;
  const int16_t* data = s.data;
  const int length = s.length;
  int L = s.loopStart, N = s.loopLength, kind = s.loopType;
  if (kind != 1 && kind != 2) kind = 0;
  if (kind && (N <= 0 || L < 0 || L >= length)) kind = 0;  // loops stay within the data
  if (kind && N > length - L) N = length - L;
  // Index ranges [lo, hi) read as data[i] leaning toward data[i + 1] (up) or as
  // data[R - i] leaning toward data[R - i - 1] (down, the way back of a
  // ping-pong loop).
  const int upHi = kind == 0 ? length - 1 : L + N - 1;
  int downLo = 0, downHi = 0, R = 0;
  if (kind == 2 && static_cast<long long>(L) + 2LL * N <= 0x3fffffffLL) {
    downLo = L + N + 1;
    downHi = L + 2 * N - 1;
    R = 2 * (L + N);
  }
  // Straight stretches need a forward step and an amplitude that keeps every
  // value within the +-1e9 clamp of the folded frames.
  const bool fast = out && step > 0.0f && step < 1.0e6f && amplitude >= -1000.0f && amplitude <= 1000.0f;
  const bool within = amplitude >= -1.0f && amplitude <= 1.0f && left >= 0.0f && left <= 1.0f;
  float pos = v.position;
  int k = 0;
  while (k < frames) {
    if (fast && pos >= 0.0f && pos < 1.0e9f) {
      const int i0 = static_cast<int>(pos);
      int n = 0;
      if (i0 < upHi) {
        n = XMSafeFrames(pos, step, upHi, frames - k);
        for (int done = 0; done < n;) {
          const int m = n - done < kXMChunk ? n - done : kXMChunk;
          if (within)
            XMStraight<false, true>(out + 2 * k, data, 0, pos, step, m, amplitude, left);
          else
            XMStraight<false, false>(out + 2 * k, data, 0, pos, step, m, amplitude, left);
          done += m;
          k += m;
        }
      } else if (i0 >= downLo && i0 < downHi) {
        n = XMSafeFrames(pos, step, downHi, frames - k);
        for (int done = 0; done < n;) {
          const int m = n - done < kXMChunk ? n - done : kXMChunk;
          if (within)
            XMStraight<true, true>(out + 2 * k, data, R, pos, step, m, amplitude, left);
          else
            XMStraight<true, false>(out + 2 * k, data, R, pos, step, m, amplitude, left);
          done += m;
          k += m;
        }
      }
      if (n > 0) continue;
    }
    // One frame with the fold.
    int i = static_cast<int>(pos);
    if (i < 0) {
      i = 0;
      pos = 0.0f;
    }
    float f = pos - static_cast<float>(i);
    int index, next;
    if (kind == 0) {
      if (i >= length) {
        v.period = 0;
        break;
      }
      index = i;
      next = i + 1;
    } else if (kind == 1) {
      if (i >= L) {
        i = L + (i - L) % N;
        pos = static_cast<float>(i) + f;
        next = L + (i + 1 - L) % N;
      } else {
        next = i + 1;
      }
      index = i;
    } else {
      if (i >= L) {
        int m = (i - L) % (2 * N);
        index = m < N ? L + m : L + 2 * N - m;
        pos = static_cast<float>(L + m) + f;
        int m1 = (m + 1) % (2 * N);
        next = m1 < N ? L + m1 : L + 2 * N - m1;
      } else {
        index = i;
        next = i + 1;
      }
      if (index >= length) index = length - 1;
    }
    float s0 = data[index];
    float s1 = next < length ? static_cast<float>(data[next]) : s0;
    if (out) XMEmit(out, k, s0, s1, f, amplitude, left);
    pos += step;
    k++;
  }
  if (out)
    for (int j = 2 * k; j < 2 * frames; j++) out[j] = 0;
  v.position = pos;
}

// Row end: row delay, position jump, pattern break, next row.
void XMRowEnd(Mod* song) {
  if (patterndelay > 0) {
    ticks = 0;
    patterndelay--;
  }
  if (patterndelay != 0) return;
  PatternCell cells[PLAYER_VOICES];
  ReadRowCells(song, cells, NVoices);
  int jump = -1, brk = -1;
  for (int c = 0; c < NVoices; c++) {
    if (cells[c].effect == 11 && jump < 0) jump = cells[c].param;
    if (cells[c].effect == 13 && brk < 0) brk = cells[c].param;
  }
  MoveAfterRow(song, jump, brk);
  XMSettle(song, true);
}

}  // namespace

float VolumeEnveloppe(int instrument, int t) {
  const XMInstrument* in = XMTickedInstrument(instrument);
  return in ? XMPlain(XMVolumeEnvelopeOf(*in), t, 0.0f) : 0.0f;
}

float PanEnveloppe(int instrument, int t) {
  const XMInstrument* in = XMTickedInstrument(instrument);
  return in ? XMPlain(XMPanEnvelopeOf(*in), t, 0.5f) : 0.5f;
}

float VolumeEnveloppeLoop(int instrument, int t) {
  const XMInstrument* in = XMTickedInstrument(instrument);
  return in ? XMLoop(XMVolumeEnvelopeOf(*in), t, 0.0f) : 0.0f;
}

float PanEnveloppeLoop(int instrument, int t) {
  const XMInstrument* in = XMTickedInstrument(instrument);
  return in ? XMLoop(XMPanEnvelopeOf(*in), t, 0.5f) : 0.5f;
}

float VolumeEnveloppeSustain(int instrument, int t) {
  const XMInstrument* in = XMTickedInstrument(instrument);
  return in ? XMSustain(XMVolumeEnvelopeOf(*in), t, 0.0f) : 0.0f;
}

float PanEnveloppeSustain(int instrument, int t) {
  const XMInstrument* in = XMTickedInstrument(instrument);
  return in ? XMSustain(XMPanEnvelopeOf(*in), t, 0.5f) : 0.5f;
}

void PlayingTickXM(Mod* song) {
  if (!song) return;
  xmTickedSong = song;
  song->linearFreq = 0;
  NVoices = XMClamp(song->nChannels, 0, PLAYER_VOICES);
  if (!XMSettle(song, false)) {
    for (int c = 0; c < NVoices; c++) RenderVoiceSilence(c);
    base += LEN_TICK;
    xmTickedSong = nullptr;
    return;
  }

  PatternCell cells[PLAYER_VOICES];
  ReadRowCells(song, cells, NVoices);
  // A repeat of a delayed row keeps the notes' positions and volumes.
  const bool rowRepeat = ticks == 0 && patterndelay > 0;

  if (ticks == 0) {
    for (int c = 0; c < NVoices; c++) {
      Voice& v = Voices[c];
      v.delay_tick = 0;
      v.volume_slide = 0;
      v.fine_volume_slide = 0;
      v.cut_tick = -1;
    }
    for (int c = 0; c < NVoices; c++) {
      Voice& v = Voices[c];
      const PatternCell& cell = cells[c];
      const int param = cell.param, x = param >> 4, y = param & 15;
      switch (cell.effect) {
        case 0:
          v.arp_step = 0;
          v.arp_x = x;
          v.arp_y = y;
          break;
        case 1:
          if (param) v.porta_up = param;
          break;
        case 2:
          if (param) v.porta_down = param;
          break;
        case 4:
          if (y) v.vibrato_depth = y;
          if (x) v.vibrato_speed = x;
          if (XMIsNote(cell.note)) v.vibrato_pos = 0;
          break;
        case 6:
          v.volume_slide = VolumeSlideRule(param);
          break;
        case 7:
          if (y) v.tremolo_depth = y;
          if (x) v.tremolo_speed = x;
          if (XMIsNote(cell.note)) v.tremolo_pos = 0;
          break;
        case 14:
          if (x == 10) v.fine_volume_slide = y;
          if (x == 11) v.fine_volume_slide = -y;
          if (x == 12) v.cut_tick = y;
          if (x == 14 && patterndelay == 0) patterndelay = y + 1;
          if (x == 6) {
            if (y == 0) {
              raw_jump = raw;
            } else {
              if (looppattern == 0)
                looppattern = y;
              else
                looppattern--;
              if (looppattern > 0) raw = raw_jump;
            }
            ReadRowCells(song, cells, NVoices);  // the loop's first row plays on this tick
          }
          break;
        case 15:
          if (param > 31)
            SetTempo(param);
          else
            Voices[0].speed = param;
          break;
        case 16:
          song->globalVolume = param;
          break;
        case 17:
          if (x || y) song->globalVolumeSlide = x ? x : -y;
          break;
        default:
          break;
      }
    }
  }

  for (int c = 0; c < NVoices; c++) {
    Voice& v = Voices[c];
    const PatternCell& cell = cells[c];
    const int effect = cell.effect, param = cell.param, x = param >> 4, y = param & 15;
    v.vol_env_pos++;
    v.pan_env_pos++;

    if (ticks == 0) {
      const int fade = v.fade_speed > 0 ? v.fade_speed : 0;
      v.fade_volume = v.fade_volume > fade ? v.fade_volume - fade : 0;
      if (cell.note == kXMKeyOff) {
        v.period = 0;
        v.sample = 0;
        v.volume = 0;
      } else if (!XMIsNote(cell.note)) {
        if (effect == 5) v.volume_slide = VolumeSlideRule(param);
        if (effect == 3 && param) v.porta_speed = param;
      } else {
        v.fade_volume = 65536;
        v.vol_env_pos = 0;
        v.pan_env_pos = 0;
        v.volume_slide = 0;
        if (cell.instrument) v.sample = cell.instrument;
        if (effect != 3 && effect != 5 && !rowRepeat) v.position = 0.0f;
        if (effect != 5 && effect != 6 && !rowRepeat) {
          const Sample* s = XMNoteSample(song, cell.instrument, cell.note, nullptr);
          if (s) v.volume = s->volume;
        }
        if (effect == 12) v.volume = param;
        if (v.sample >= 1 && v.sample <= 128) {
          const XMInstrument& in = song->instruments[v.sample];
          if (in.nSamples > 0 && in.samples) {
            int index = -1;
            const Sample* s = XMNoteSample(song, v.sample, cell.note, &index);
            v.xm_sample = index;  // an entry naming no sample keeps the voice silent
            if (s) {
              v.finetune = s->finetune;
              v.note = cell.note + s->relativeNote;
              int period = Periode(v.note, v.finetune);
              if (effect == 3 || effect == 5)
                v.porta_target = period;
              else
                v.period = period;
              v.fade_speed = in.fadeout;
            }
          }
          if (effect == 3 && param) v.porta_speed = param;
          if (effect == 5) v.volume_slide = VolumeSlideRule(param);
        }
      }
      if (effect == 9) v.position = static_cast<float>(param * 256);
    }

    if (v.cut_tick != -1 && v.cut_tick == ticks) {
      v.volume = 0;
      v.cut_tick = -1;
    }
    if (cell.volume >= 16 && cell.volume <= 80) v.volume = cell.volume - 16;
    if (effect == 14 && x == 13) NoteDelay(v, y);

    const Sample* smp = XMPlayingSample(song, v);
    if (!smp) {
      RenderVoiceSilence(c);
      continue;
    }

    int tremolo = 0;
    switch (effect) {
      case 14:
        if (x == 1 || x == 2) {
          if (ticks == 0) v.period += x == 1 ? -8 * y : 8 * y;
          v.period = XMClamp(v.period, XMSmallestPeriod(), XMLargestPeriod());
        }
        break;
      case 1:
        if (ticks > 0) v.period -= 8 * v.porta_up;
        v.period = XMClamp(v.period, XMSmallestPeriod(), XMLargestPeriod());
        break;
      case 2:
        if (ticks > 0) v.period += 8 * v.porta_down;
        v.period = XMClamp(v.period, XMSmallestPeriod(), XMLargestPeriod());
        break;
      case 3:
      case 5:
        if (ticks > 0 && v.porta_target > 0) {
          int d = 8 * v.porta_speed;
          if (v.period < v.porta_target)
            v.period = v.period + d > v.porta_target ? v.porta_target : v.period + d;
          else if (v.period > v.porta_target)
            v.period = v.period - d < v.porta_target ? v.porta_target : v.period - d;
        }
        break;
      default:
        break;
    }
    int tickPeriod = v.period;
    switch (effect) {
      case 0:
        if (param) {
          int offset = v.arp_step == 0 ? 0 : (v.arp_step == 1 ? v.arp_x : v.arp_y);
          tickPeriod = Periode(XMClamp(v.note + offset, -128, 127), v.finetune);
          v.arp_step = (v.arp_step + 1) % 3;
        }
        break;
      case 4:
      case 6:
        tickPeriod = v.period + 8 * (v.vibrato_depth * Waveform(v.vibrato_pos) / 128);
        v.vibrato_pos += v.vibrato_speed;
        break;
      case 7:
        tremolo = v.tremolo_depth * Waveform(v.tremolo_pos) / 64;
        v.tremolo_pos += v.tremolo_speed;
        break;
      case 10:
        v.volume_slide = VolumeSlideRule(param);
        break;
      case 12:
        v.volume = param;
        break;
      case 17:
        if (ticks > 0) song->globalVolume = XMClamp(song->globalVolume + song->globalVolumeSlide, 0, 64);
        break;
      default:
        break;
    }

    v.volume += ticks == 0 ? v.fine_volume_slide : v.volume_slide;
    v.volume = XMClamp(v.volume, 0, 63);
    const int level = XMClamp(v.volume + tremolo, 0, 63);

    const XMInstrument& in = song->instruments[v.sample];
    float amplitude = static_cast<float>(level) / 64.0f * static_cast<float>(v.fade_volume) / 65536.0f *
                      XMVolumeFactor(in, v.vol_env_pos) * MASTERVOLUME * static_cast<float>(song->globalVolume) / 64.0f;
    float p = XMPanFactor(in, v.pan_env_pos, static_cast<float>(smp->panning) / 255.0f);
    if (p < 0.0f) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    float left = p >= 0.5f ? 0.5f + 0.5f * sqrtf(2.0f * p - 1.0f) : 0.5f - 0.5f * sqrtf(1.0f - 2.0f * p);

    if (ticks < v.delay_tick || tickPeriod <= 0) {
      RenderVoiceSilence(c);
      continue;
    }
    float step = FrequenceHz(tickPeriod) / (static_cast<float>(LEN_TICK) * frequencegenerale);
    XMRender(v, *smp, c, step, amplitude, left);
  }

  ticks++;
  if (ticks >= Voices[0].speed) XMRowEnd(song);
  base += LEN_TICK;
  xmTickedSong = nullptr;
}
