// Tracker music of the scene scripts: player, songs, cell queries, rendered
// stretches and the beat detector.
#include "scriptapi/media/music.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "editor/text/editinput.h"  // Required for: LEVELEDIT_TIME_DT
#include "foundation/runtime.h"     // Required for: MUSIC
#include "scriptapi/builtin.h"
#include "scriptapi/media/sound.h"
#include "sound/effects.h"
#include "sound/mixer.h"      // Required for: InitModPlayer(), LINEAR_FILTERING
#include "sound/playstate.h"  // Required for: SONG, pattern, raw, NVoices, ValueLeft
#include "sound/render.h"     // Required for: GenerateSoundFromBuffer()
#include "sound/soundfiles.h"  // Required for: SOUND_FILE_MAX_BYTES
#include "sound/songlist.h"   // Required for: AddMusicMem()

int TAG_MODPLAYER = 0;
int NUM_SCN_ONGLETS_MUSIC = -1;
GoldSynchroState GOLD;
float stats_sat = 0, nstats = 0;

namespace {

// The player stopped elsewhere (the play stop frees it) is no longer the scripts'.
bool PlayerOn() {
  if (TAG_MODPLAYER && !ModPlayerRunning()) TAG_MODPLAYER = 0;
  return TAG_MODPLAYER != 0;
}

bool MusicSlotOk(int n, const char* name) {
  if (n >= 0 && n < MUSIC_SLOTS) return true;
  ScriptRefuseOverbounds(name, n, MUSIC_SLOTS);
  return false;
}

// The count of instruments (XM, S3M) or samples (MOD) of a song, and name i's bytes.
int InstrumentCount(const Mod* song) { return song->isXM || song->isS3M ? song->nInstruments : 31; }
const char* InstrumentName(const Mod* song, int i) {
  return song->isXM ? song->instruments[i].name : song->samples[i].name;
}

// The cell of the queries, or null with the refusal: voice below the song's
// channels, an order position within its order list naming a pattern it has,
// a row within that pattern.
const PatternCell* CellAt(const Mod* song, Variable* args, const char* name) {
  if (!song) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  const int voice = ArgInt(args, 0), order = ArgInt(args, 1), row = ArgInt(args, 2);
  const int voices = song->nChannels < MOD_MAX_CHANNELS ? song->nChannels : MOD_MAX_CHANNELS;
  const int orders = song->songLength < MOD_MAX_ORDERS ? song->songLength : MOD_MAX_ORDERS;
  if (voice < 0 || voice >= voices) {
    ScriptRefuseOverbounds(name, voice, voices);
    return nullptr;
  }
  if (order < 0 || order >= orders) {
    ScriptRefuseOverbounds(name, order, orders);
    return nullptr;
  }
  const int p = song->orders[order];
  if (p < 0 || p >= song->nPatterns || !song->patterns) {
    ScriptRefuseOverbounds(name, p, song->nPatterns);
    return nullptr;
  }
  const PatternData& data = song->patterns[p];
  if (row < 0 || row >= data.rows || !data.channels[voice]) {
    ScriptRefuseOverbounds(name, row, data.rows);
    return nullptr;
  }
  return &data.channels[voice][row];
}

// A field of the queried cell, read under the player's lock; 0 when refused.
template <typename F>
int CellField(Variable* args, const char* name, F field) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  const PatternCell* cell = CellAt(SONG.load(), args, name);
  return cell ? field(*cell) : 0;
}

int CreateSampleMusic(Variable* args, const char* name, int wholeSeconds) {
  const int n = ArgInt(args, 0);
  if (!ScriptSoundSlotOk(n, name)) return -1;
  if (!ScriptSoundOn()) return -1;
  const int seconds = ArgInt(args, 3);
  if (seconds < 0 || seconds > SAMPLE_MUSIC_MAX_SECONDS) {
    ScriptRefuseOverbounds(name, seconds, SAMPLE_MUSIC_MAX_SECONDS + 1);
    return -1;
  }
  MediaFileBytes file;
  const int found = MediaFindFile(name, ArgText(args, 1), SOUND_FILE_MAX_BYTES, &file);
  if (found != MEDIA_FILE_FOUND) return -1;
  const size_t frames = size_t(seconds) * 44100;
  short* work = static_cast<short*>(malloc((frames ? frames : 1) * 2 * sizeof(short)));
  if (!work) return -1;
  const int F = GenerateSoundFromBuffer(reinterpret_cast<const char*>(file.data), size_t(file.size), ArgInt(args, 2),
                                        work, frames, seconds, wholeSeconds);
  SOUNDBUFFER* s = ScriptNewSound(name);
  if (!s) {
    free(work);
    return -1;
  }
  short* mono = static_cast<short*>(malloc((F ? size_t(F) : 1) * sizeof(short)));
  if (!mono) {
    s->Free();
    free(work);
    return -1;
  }
  for (int i = 0; i < F; i++) mono[i] = short((int(work[2 * i]) + int(work[2 * i + 1])) / 2);
  s->Fill(mono, 2 * F, 44100);
  free(mono);
  free(work);
  ScriptSoundStore(n, s);
  return 0;
}

// Step 6 and 7 of a measure: the counter moves by its step within 0..most, the
// step turning at either bound; a change of at least threshold turns the step.
void Bounce(int difference, int threshold, int* counter, int* step, int most) {
  if (difference < threshold) {
    *counter += *step;
    if (*counter < 0) {
      *counter = 0;
      *step = -*step;
    } else if (*counter > most) {
      *counter = most;
      *step = -*step;
    }
  } else {
    *step = -*step;
  }
}

}  // namespace

void ResetGoldSynchro() { GOLD = GoldSynchroState(); }

int script_init_music_player(Variable*) {
  if (PlayerOn()) return 0;
  NUM_SCN_ONGLETS_MUSIC = -1;
  InitModPlayer();
  TAG_MODPLAYER = 1;
  SetPlayerParam(1);
  SetPlayerVolume(4);
  LINEAR_FILTERING = 0;
  return 0;
}

int script_kill_music_player(Variable*) {
  if (NUM_SCN_ONGLETS_MUSIC != MediaActiveTab()) return 0;
  if (PlayerOn()) FreeModPlayer();
  TAG_MODPLAYER = 0;
  return 0;
}

int script_load_music(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!MusicSlotOk(n, "loadMusic")) return -1;
  MediaFileBytes file;
  const int found = MediaFindFile("loadMusic", ArgText(args, 1), SOUND_FILE_MAX_BYTES, &file);
  if (found != MEDIA_FILE_FOUND) return -1;
  MUSIC[n] = AddMusicMem(file.data, size_t(file.size));
  return 0;
}

int script_play_music(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!MusicSlotOk(n, "playMusic")) return -1;
  if (NUM_SCN_ONGLETS_MUSIC < 0) NUM_SCN_ONGLETS_MUSIC = MediaCurrentTab();
  if (NUM_SCN_ONGLETS_MUSIC != MediaCurrentTab()) return 0;
  if (MUSIC[n] >= 0) SetMod(MUSIC[n]);
  return 0;
}

int script_set_music_volume(Variable* args) {
  SetPlayerVolumeAt(ArgFloat(args, 0));
  SetPlayerVolume(4);
  return 0;
}

int script_create_sample_music(Variable* args) { return CreateSampleMusic(args, "createSampleMusic", 0); }
int script_create_sample_music_interval(Variable* args) {
  return CreateSampleMusic(args, "createSampleMusicInterval", 1);
}

int script_music_nbinst(Variable*) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  const Mod* song = SONG.load();
  if (!song) {
    ScriptRefuse("getMusicNumberSamples", kScriptNotInitialized);
    return 0;
  }
  return InstrumentCount(song);
}

int script_music_inststring(Variable* args) {
  char name[23] = {};
  {
    std::lock_guard<std::mutex> hold(PlayerLock());
    const Mod* song = SONG.load();
    if (!song) {
      ScriptRefuse("getMusicSampleString", kScriptNotInitialized);
      return 0;
    }
    const int ns = ArgInt(args, 0), count = InstrumentCount(song);
    if (ns < 0 || ns > count) {
      ScriptRefuseOverbounds("getMusicSampleString", ns, count + 1);
      return -1;
    }
    memcpy(name, InstrumentName(song, ns), 22);
  }
  name[22] = 0;
  return ArgWriteText(args, 1, name, "getMusicSampleString") ? 0 : -1;
}

namespace {

// The mixer's thread moves the position: it is read under the player's lock.
int PlayerValue(const int& value) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  return value;
}

}  // namespace

int script_music_pattern(Variable*) { return PlayerValue(pattern); }
int script_pattern(Variable*) { return PlayerValue(pattern); }
int script_music_row(Variable*) { return PlayerValue(raw); }
int script_row(Variable*) { return PlayerValue(raw); }
int script_music_voices(Variable*) { return PlayerValue(NVoices); }

int script_music_sample_at(Variable* args) {
  return CellField(args, "getMusicSampleAt", [](const PatternCell& c) { return int(c.instrument); });
}
int script_music_note_at(Variable* args) {
  return CellField(args, "getMusicNoteAt", [](const PatternCell& c) { return int(c.note); });
}
int script_music_noteperiod_at(Variable* args) {
  return CellField(args, "getMusicNotePeriodAt", [](const PatternCell& c) { return int(c.period); });
}
int script_music_effect_at(Variable* args) {
  return CellField(args, "getMusicEffectAt", [](const PatternCell& c) { return int(c.effect); });
}
int script_music_effectparam_at(Variable* args) {
  return CellField(args, "getMusicEffectParamAt", [](const PatternCell& c) { return int(c.param); });
}
int script_music_volume_at(Variable* args) {
  return CellField(args, "getMusicVolumAt", [](const PatternCell& c) { return int(c.volume); });
}

int script_gold_synchro_params(Variable* args) {
  GOLD.base_seuil1 = ArgInt(args, 0);
  GOLD.base_seuil2 = ArgInt(args, 1);
  return 0;
}

int script_gold_synchro(Variable*) {
  GoldSynchroState& g = GOLD;
  const float dt = LEVELEDIT_TIME_DT;
  g.seuil1 = g.base_seuil1;
  g.seuil2 = g.base_seuil2;
  // No played time yet (play start): the least sensitivity share.
  float r = nstats != 0 ? stats_sat / nstats : 0.0f;
  if (!(r >= 0.01f)) r = 0.01f;
  const float k = fminf(3 * r, 1.5f);
  const float D = floorf(k * 65536 + 32768);
  g.left = int(100 - 1000.0f * float(ValueLeft.load()) / D);
  g.right = int(100 - 1000.0f * float(ValueRight.load()) / D);
  g.value = (g.left + g.right) / 2;
  g.avalue = (g.aleft + g.aright) / 2;
  g.avalue2 = g.aleft;
  g.avalue2a = g.aright;
  const int s = g.average + g.value;
  g.average = s / 2;
  if (s < -1) {
    g.value = 100 - g.value;
    g.avalue = 100 - g.avalue;
  }
  Bounce(abs(g.value - g.avalue), g.seuil1, &g.decal, &g.incdecal, 5000);
  const int d2 = abs(g.value - g.avalue2);
  Bounce(d2, g.seuil1, &g.decal2, &g.incdecal2, 341);
  g.scale = g.seuil1 < d2 && d2 < g.seuil2 ? g.scale + 0.025f : 0.0f;
  g.aleft = g.left;
  g.aright = g.right;
  if ((0.75f * nstats < stats_sat && stats_sat < 0.85f * nstats) || stats_sat > 0.995f * nstats) {
    g.fade_cyl = fminf(g.fade_cyl + 0.075f * dt, 1.0f);
  } else if (g.fade_cyl > 0) {
    g.fade_cyl -= 0.075f * dt;
  }
  g.beat = 0;
  if (d2 > g.seuil2 || abs(g.value - g.avalue2a) > g.seuil2) {
    g.incang = -g.incang;
    g.pos = g.pos + 1 == 9 ? 0 : g.pos + 1;
    stats_sat += dt;
    g.beat = 1;
  }
  g.ang += dt * g.incang;
  return 0;
}

int script_gold_synchro_cord1(Variable*) { return GOLD.decal > 0; }
int script_gold_synchro_cord2(Variable*) { return GOLD.decal2 > 0; }
int script_gold_synchro_cord3(Variable*) { return abs(GOLD.value - GOLD.avalue2) > GOLD.seuil2; }
int script_gold_synchro_cord4(Variable*) {
  const int d = abs(GOLD.value - GOLD.avalue2);
  return d < GOLD.seuil2 && d > GOLD.seuil1;
}
int script_gold_synchro_cord5(Variable*) { return GOLD.fade_cyl > 0.1f; }
int script_gold_synchro_beat(Variable*) { return GOLD.beat; }
int script_gold_synchro_beat_time(Variable*) { return GOLD.pos; }
float script_gold_synchro_osc(Variable*) { return GOLD.ang; }
