// The MOD tick engine: one tick of a MOD song, its row effects, note triggers,
// tick effects and the rendering of every voice, then the move to the next row.
#include <cstring>  // Required for: memset()

#include "sound/engines.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/voicerender.h"

namespace {

int ModSmallestPeriod() { return Periods[15][95]; }
int ModLargestPeriod() { return Periods[0][0]; }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Tick-0 effects of a row that act on the song position and the voices before
// the notes are triggered. Returns true when the row's cells must be read again.
bool ModRowEffect(const PatternCell& cell, Voice& voice) {
  const int x = cell.param >> 4, y = cell.param & 15;
  switch (cell.effect) {
    case 0:
      voice.arp_step = 0;
      voice.arp_x = x;
      voice.arp_y = y;
      break;
    case 1:
      if (cell.param) voice.porta_up = cell.param;
      break;
    case 2:
      if (cell.param) voice.porta_down = cell.param;
      break;
    case 4:
      if (y) voice.vibrato_depth = y;
      if (x) voice.vibrato_speed = x;
      if (cell.note >= 0) voice.vibrato_pos = 0;
      break;
    case 7:
      if (y) voice.tremolo_depth = y;
      if (x) voice.tremolo_speed = x;
      if (cell.note >= 0) voice.tremolo_pos = 0;
      break;
    case 6:
      voice.volume_slide = VolumeSlideRule(cell.param);
      break;
    case 14:
      switch (x) {
        case 1:
          voice.porta_up = y;
          break;
        case 2:
          voice.porta_down = y;
          break;
        case 10:
          voice.fine_volume_slide = y;
          break;
        case 11:
          voice.fine_volume_slide = -y;
          break;
        case 12:
          voice.cut_tick = y;
          break;
        case 14:
          if (patterndelay == 0) patterndelay = y + 1;
          break;
        case 6:
          if (y == 0) {
            raw_jump = raw;
          } else {
            if (looppattern == 0)
              looppattern = y;
            else
              looppattern -= 1;
            if (looppattern > 0) raw = raw_jump;
          }
          return true;
        default:
          break;
      }
      break;
    case 15:
      if (cell.param > 31)
        SetTempo(cell.param);
      else
        Voices[0].speed = cell.param;
      break;
    default:
      break;
  }
  return false;
}

void ModNoteTrigger(Mod* song, const PatternCell& cell, Voice& voice, bool rowDelayRunning) {
  const int effect = cell.effect;
  const bool hasNote = cell.note >= 0;
  if (!hasNote && cell.instrument == 0) {
    if (effect == 5) voice.volume_slide = VolumeSlideRule(cell.param);
    if (effect == 3 && cell.param) voice.porta_speed = cell.param;
  } else {
    voice.volume_slide = 0;
    if (cell.instrument) voice.sample = cell.instrument;
    if (effect != 3 && effect != 5 && !rowDelayRunning) voice.position = 0.0f;
    voice.vibrato_depth = voice.vibrato_speed = voice.vibrato_pos = 0;
    if (cell.instrument && effect != 5 && effect != 6 && !rowDelayRunning)
      voice.volume = song->samples[cell.instrument].volume;
    if (effect == 12) voice.volume = cell.param;
    if (voice.sample >= 1 && voice.sample < MOD_MAX_SAMPLES) {
      voice.finetune = song->samples[voice.sample].finetune + 8;
      if (hasNote) voice.note = cell.note;
      if (effect == 3 || effect == 5) {
        voice.porta_target = PeriodAt(voice.finetune, voice.note);
        if (effect == 3 && cell.param) voice.porta_speed = cell.param;
        if (effect == 5) voice.volume_slide = VolumeSlideRule(cell.param);
      } else {
        voice.period = PeriodAt(voice.finetune, voice.note);
      }
    }
  }
  if (effect == 9) voice.position = static_cast<float>(cell.param * 256);
}

void ModVoiceTick(Mod* song, int channel, const PatternCell& cell, bool rowDelayRunning) {
  Voice& voice = Voices[channel];
  const int x = cell.param >> 4, y = cell.param & 15;
  const int effect = cell.effect;
  if (ticks == 0) ModNoteTrigger(song, cell, voice, rowDelayRunning);

  if (voice.cut_tick != -1 && voice.cut_tick == ticks) {
    voice.volume = 0;
    voice.cut_tick = -1;
  }

  if (effect == 14 && x == 13) NoteDelay(voice, y);

  if (voice.period == 0 || voice.sample <= 0 || voice.sample >= MOD_MAX_SAMPLES || !song->samples[voice.sample].data) {
    RenderVoiceSilence(channel);
    return;
  }
  Sample& sample = song->samples[voice.sample];

  int tickPeriod = -1;  // -1: the base period
  int tremolo = 0;
  switch (effect) {
    case 14:
      if (x == 5) sample.finetune = y < 8 ? y : y - 16;
      if (x == 1 || x == 2) {
        if (ticks == 0) voice.period += x == 2 ? 2 * y : -2 * y;
        voice.period = Clamp(voice.period, ModSmallestPeriod(), ModLargestPeriod());
      }
      break;
    case 0:
      if (cell.param) {
        int offset = voice.arp_step == 1 ? voice.arp_x : (voice.arp_step == 2 ? voice.arp_y : 0);
        voice.period = PeriodAt(voice.finetune, voice.note + offset);
        voice.arp_step = voice.arp_step >= 2 ? 0 : voice.arp_step + 1;
      }
      break;
    case 1:
      if (ticks > 0) voice.period -= 2 * voice.porta_up;
      if (voice.period < ModSmallestPeriod()) voice.period = ModSmallestPeriod();
      break;
    case 2:
      if (ticks > 0) voice.period += 2 * voice.porta_down;
      if (voice.period > ModLargestPeriod()) voice.period = ModLargestPeriod();
      break;
    case 3:
    case 5:
      if (ticks > 0) TonePortamento(voice, 2 * voice.porta_speed);
      break;
    case 4:
    case 6:
      tickPeriod = voice.period + 2 * (voice.vibrato_depth * Waveform(voice.vibrato_pos) / 256);
      voice.vibrato_pos += voice.vibrato_speed;
      break;
    case 7:
      tremolo = voice.tremolo_depth * Waveform(voice.tremolo_pos) / 64;
      voice.tremolo_pos += voice.tremolo_speed;
      break;
    case 10:
      voice.volume_slide = VolumeSlideRule(cell.param);
      break;
    case 12:
      voice.volume = cell.param;
      break;
    default:
      break;
  }

  if (ticks == 0) {
    voice.volume += voice.fine_volume_slide;
    if (effect == 10) voice.volume += voice.volume_slide;
  } else {
    voice.volume += voice.volume_slide;
  }
  voice.volume = Clamp(voice.volume, 0, 63);
  int level = Clamp(voice.volume + tremolo, 0, 63);
  level = Clamp(static_cast<int>(static_cast<float>(level) * MASTERVOLUME), 0, 63);

  if (tickPeriod < 0) tickPeriod = voice.period;
  if (ticks < voice.delay_tick || tickPeriod <= 0) {
    RenderVoiceSilence(channel);
    return;
  }
  RenderVoiceTick(channel, sample, SampleStep(tickPeriod), static_cast<float>(level) / 64.0f);
}

// The first channel's parameter with the given effect, or -1.
int FirstWithEffect(const PatternCell* cells, int count, int effect) {
  for (int c = 0; c < count; c++)
    if (cells[c].effect == effect) return cells[c].param;
  return -1;
}

}  // namespace

void PlayingTick(Mod* song) {
  if (!song) return;
  NVoices = Clamp(song->nChannels, 0, PLAYER_VOICES);
  if (!EnterPlayableRow(song)) {
    for (int c = 0; c < NVoices; c++) RenderVoiceSilence(c);
    base += LEN_TICK;
    return;
  }
  PatternCell cells[PLAYER_VOICES];
  ReadRowCells(song, cells, NVoices);
  const bool rowDelayRunning = patterndelay > 0;

  if (ticks == 0) {
    for (int c = 0; c < NVoices; c++) {
      Voice& v = Voices[c];
      v.delay_tick = 0;
      v.volume_slide = 0;
      v.fine_volume_slide = 0;
      v.cut_tick = -1;
    }
    for (int c = 0; c < NVoices; c++)
      if (ModRowEffect(cells[c], Voices[c])) ReadRowCells(song, cells, NVoices);  // a loop jump plays its first row now
  }

  for (int c = 0; c < NVoices; c++) ModVoiceTick(song, c, cells[c], rowDelayRunning);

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
    ReadRowCells(song, cells, NVoices);
    int jump = FirstWithEffect(cells, NVoices, 11);
    int brk = FirstWithEffect(cells, NVoices, 13);
    MoveAfterRow(song, jump, brk);
  }

  EndPatternIfDone(song);
  base += LEN_TICK;
}
