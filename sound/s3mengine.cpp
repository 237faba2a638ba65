// The S3M tick engine: the letter conversion of S3M effects and one tick of an
// S3M song, with its fine slides, volume-slide memory, volume column, global
// volume and channel pans.
#include "sound/engines.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/voicerender.h"

namespace {

constexpr int NO_EFFECT = 666;
constexpr int EFFECT_SPECIAL = 20;
constexpr int EFFECT_TEMPO = 33;
constexpr int EFFECT_GLOBAL_VOLUME = 16;
constexpr int EFFECT_GLOBAL_SLIDE = 17;

int S3MSmallestPeriod() { return Periods[15][95]; }
int S3MLargestPeriod() { return PeriodsS3M[0][0]; }

int S3MClamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A cell as this tick plays it: the effect converted and a note-off taken out.
struct S3MCell {
  int note;  // -1 = none
  int instrument;
  int volume;  // 255 = none
  int effect, param;
  bool noteOff;
};

S3MCell S3MConvert(const PatternCell& c) {
  S3MCell cell;
  cell.note = c.note;
  cell.noteOff = c.note > 107;
  if (cell.noteOff) cell.note = -1;
  cell.instrument = c.instrument;
  cell.volume = c.volume;
  cell.effect = cnveff(c.effect);
  cell.param = c.param;
  return cell;
}

void S3MFineSlideMemory(int param, int& porta, int& fine, int& xfine) {
  const int x = param >> 4, y = param & 15;
  if (x == 14 && y) {
    xfine = y;
    porta = 0;
    fine = 0;
  } else if (x == 15 && y) {
    fine = y;
    porta = 0;
    xfine = 0;
  } else {
    porta = param;
    fine = 0;
    xfine = 0;
  }
}

void S3MRowEffect(Mod* song, int channel, const S3MCell& cell, Voice& voice) {
  const int x = cell.param >> 4, y = cell.param & 15;
  if (cell.noteOff) voice.cut_tick = 0;
  switch (cell.effect) {
    case 0:
      voice.arp_step = 0;
      voice.arp_x = x;
      voice.arp_y = y;
      break;
    case 1:
      if (cell.param) {
        if (x == 14 && y) voice.xfine_count = 0;
        S3MFineSlideMemory(cell.param, voice.porta_up, voice.fine_porta_up, voice.xfine_porta_up);
      }
      break;
    case 2:
      if (cell.param) {
        if (x == 14 && y) voice.xfine_count = 0;
        S3MFineSlideMemory(cell.param, voice.porta_down, voice.fine_porta_down, voice.xfine_porta_down);
      }
      break;
    case 4:
      if (cell.param) {
        if (y) voice.vibrato_depth = y;
        if (x) voice.vibrato_speed = x;
        if (cell.note != -1) voice.vibrato_pos = 0;
      }
      break;
    case 6:
      if (cell.param) voice.volume_slide = VolumeSlideRule(cell.param);
      break;
    case 15:
      if (cell.param > 0) Voices[0].speed = cell.param;
      break;
    case EFFECT_TEMPO:
      if (cell.param > 31) SetTempo(cell.param);
      break;
    case EFFECT_GLOBAL_VOLUME:
      song->globalVolume = cell.param;  // kept above 64: the stores saturate
      break;
    case EFFECT_GLOBAL_SLIDE:
      if (x || y) song->globalVolumeSlide = x ? x : -y;
      break;
    case EFFECT_SPECIAL:
      if (x == 8) pan[channel] = static_cast<float>(y) * 0.06666667f;
      if (x == 12) voice.cut_tick = y;
      if (x == 14 && patterndelay == 0) patterndelay = y + 1;
      break;
    default:
      break;
  }
}

void S3MNoteTrigger(Mod* song, const S3MCell& cell, Voice& voice, bool rowDelayRunning) {
  const int effect = cell.effect;
  const bool hasNote = cell.note != -1;
  if (!hasNote && cell.instrument == 0) {
    if (effect == 5 && cell.param) voice.volume_slide = VolumeSlideRule(cell.param);
    if (effect == 3 && cell.param) voice.porta_speed = cell.param;
  } else {
    voice.volume_slide = 0;
    if (cell.instrument) voice.sample = cell.instrument;
    if (effect != 3 && effect != 5 && !rowDelayRunning) voice.position = 0.0f;
    voice.vibrato_depth = voice.vibrato_speed = voice.vibrato_pos = 0;
    if (cell.instrument && effect != 5 && effect != 6 && !rowDelayRunning)
      voice.volume = song->samples[cell.instrument].volume;
    if (voice.sample >= 1 && voice.sample < MOD_MAX_SAMPLES) {
      voice.finetune = song->samples[voice.sample].finetune + 8;
      if (hasNote) voice.note = cell.note;  // a note below 0 reads as period 0: silence
      if (effect == 3 || effect == 5) {
        voice.porta_target = PeriodS3MAt(voice.finetune, voice.note);
        if (effect == 3 && cell.param) voice.porta_speed = cell.param;
        if (effect == 5 && cell.param) voice.volume_slide = VolumeSlideRule(cell.param);
      } else {
        voice.period = PeriodS3MAt(voice.finetune, voice.note);
      }
    }
  }
  if (effect == 9) voice.position = static_cast<float>(cell.param * 256);
}

void S3MVoiceTick(Mod* song, int channel, const S3MCell& cell, bool rowDelayRunning) {
  Voice& voice = Voices[channel];
  const int x = cell.param >> 4, y = cell.param & 15;
  const int effect = cell.effect;
  if (ticks == 0) S3MNoteTrigger(song, cell, voice, rowDelayRunning);

  if (voice.cut_tick != -1 && voice.cut_tick == ticks) {
    voice.volume = 0;
    voice.volume_slide = 0;
    voice.fine_volume_slide = 0;
    voice.cut_tick = -1;
  }

  if (effect == EFFECT_SPECIAL && x == 13) NoteDelay(voice, y);

  if (voice.period == 0 || voice.sample <= 0 || voice.sample >= MOD_MAX_SAMPLES || !song->samples[voice.sample].data) {
    RenderVoiceSilence(channel);
    return;
  }
  const Sample& sample = song->samples[voice.sample];

  if (cell.volume != 255) voice.volume = cell.volume;

  int tickPeriod = -1;  // -1: the base period
  switch (effect) {
    case 0:
      if (cell.param) {
        int offset = voice.arp_step == 1 ? voice.arp_x : (voice.arp_step == 2 ? voice.arp_y : 0);
        voice.period = PeriodS3MAt(voice.finetune, voice.note + offset);
        voice.arp_step = voice.arp_step >= 2 ? 0 : voice.arp_step + 1;
      }
      break;
    case 1:
      if (ticks > 0) voice.period -= 2 * voice.porta_up;
      if (ticks == 0) voice.period -= voice.fine_porta_up;
      if (voice.xfine_count % 4 == 0) voice.period -= voice.xfine_porta_up;
      voice.xfine_count += 1;
      if (voice.period < S3MSmallestPeriod()) voice.period = S3MSmallestPeriod();
      break;
    case 2:
      if (ticks > 0) voice.period += 2 * voice.porta_down;
      if (ticks == 0) voice.period += voice.fine_porta_down;
      if (voice.xfine_count % 4 == 0) voice.period += voice.xfine_porta_down;
      voice.xfine_count += 1;
      if (voice.period > S3MLargestPeriod()) voice.period = S3MLargestPeriod();
      break;
    case 3:
    case 5:
      if (ticks > 0) {
        TonePortamento(voice, 2 * voice.porta_speed);
        if (effect == 5) voice.volume += voice.volume_slide;
      }
      break;
    case 4:
    case 6:
      tickPeriod = voice.period + 2 * (voice.vibrato_depth * Waveform(voice.vibrato_pos) / 256);
      voice.vibrato_pos += voice.vibrato_speed;
      if (effect == 6 && ticks > 0) voice.volume += voice.volume_slide;
      break;
    case 10: {
      bool fine = false;
      if (cell.param) {
        if (x == 15 && y) {
          voice.fine_volume_slide = -y;
          fine = true;
        } else if (y == 15 && x) {
          voice.fine_volume_slide = x;
          fine = true;
        } else {
          voice.volume_slide = VolumeSlideRule(cell.param);
        }
      }
      if (fine && ticks == 0) voice.volume += voice.fine_volume_slide;
      voice.volume += voice.volume_slide;
      break;
    }
    default:
      break;
  }

  voice.volume = S3MClamp(voice.volume, 0, 63);
  if (effect == EFFECT_GLOBAL_SLIDE && ticks > 0)
    song->globalVolume = S3MClamp(song->globalVolume + song->globalVolumeSlide, 0, 64);

  int level = S3MClamp(voice.volume, 0, 63);
  level = S3MClamp(static_cast<int>(static_cast<float>(level) * MASTERVOLUME), 0, 63);

  if (tickPeriod < 0) tickPeriod = voice.period;
  if (ticks < voice.delay_tick || tickPeriod <= 0) {
    RenderVoiceSilence(channel);
    return;
  }
  float factor = static_cast<float>(level) * static_cast<float>(song->globalVolume) / 4096.0f;
  RenderVoiceTick(channel, sample, SampleStep(tickPeriod), factor);
}

int S3MFirstWithEffect(const S3MCell* cells, int count, int effect) {
  for (int c = 0; c < count; c++)
    if (cells[c].effect == effect) return cells[c].param;
  return -1;
}

void S3MReadRow(const Mod* song, S3MCell* cells, int count) {
  PatternCell raws[PLAYER_VOICES];
  ReadRowCells(song, raws, count);
  for (int c = 0; c < count; c++) cells[c] = S3MConvert(raws[c]);
}

}  // namespace

int cnveff(int letter) {
  static const int codes[24] = {NO_EFFECT,
                                15,
                                11,
                                13,
                                10,
                                2,
                                1,
                                3,
                                4,
                                NO_EFFECT,
                                0,
                                6,
                                5,
                                NO_EFFECT,
                                NO_EFFECT,
                                9,
                                NO_EFFECT,
                                NO_EFFECT,
                                NO_EFFECT,
                                EFFECT_SPECIAL,
                                EFFECT_TEMPO,
                                NO_EFFECT,
                                EFFECT_GLOBAL_VOLUME,
                                EFFECT_GLOBAL_SLIDE};
  if (letter < 1 || letter > 23) return NO_EFFECT;
  return codes[letter];
}

void PlayingTickS3M(Mod* song) {
  if (!song) return;
  NVoices = S3MClamp(song->nChannels, 0, PLAYER_VOICES);
  if (!EnterPlayableRow(song)) {
    for (int c = 0; c < NVoices; c++) RenderVoiceSilence(c);
    base += LEN_TICK;
    return;
  }
  S3MCell cells[PLAYER_VOICES];
  S3MReadRow(song, cells, NVoices);
  const bool rowDelayRunning = patterndelay > 0;

  if (ticks == 0) {
    for (int c = 0; c < NVoices; c++) {
      Voices[c].delay_tick = 0;
      Voices[c].cut_tick = -1;
    }
    for (int c = 0; c < NVoices; c++) S3MRowEffect(song, c, cells[c], Voices[c]);
  }

  for (int c = 0; c < NVoices; c++) S3MVoiceTick(song, c, cells[c], rowDelayRunning);

  ticks += 1;
  if (ticks < Voices[0].speed) {
    base += LEN_TICK;
    return;
  }

  if (patterndelay > 0) {
    ticks = 0;
    patterndelay -= 1;
  }
  if (patterndelay == 0) {
    int jump = S3MFirstWithEffect(cells, NVoices, 11);
    int brk = S3MFirstWithEffect(cells, NVoices, 13);
    MoveAfterRow(song, jump, brk);
  }

  EndPatternIfDone(song);
  base += LEN_TICK;
}
