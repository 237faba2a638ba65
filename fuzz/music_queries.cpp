// Tracker music from any bytes: the input as a stored song of the scene read by
// loadMusic and made the current song, the cell queries and the sample names
// with indices of the input, and a second of it rendered by createSampleMusic
// on the null sound device. A query inside the song answers without a
// refusal, one outside it is refused with 0; a name has at most 22
// characters; the rendered sound holds at most a second.
// Input: [voice int16][order int16][row int16][name index int16][start order byte][song bytes].
#include <AL/al.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/runtime.h"  // Required for: MUSIC
#include "scene/qel.h"
#include "input_fields.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/media/music.h"
#include "scriptapi/media/sound.h"
#include "sound/effects.h"
#include "sound/playstate.h"  // Required for: SONG
#include "sound/songlist.h"

namespace {

bool Inside(const Mod* s, int voice, int order, int row) {
  if (voice < 0 || voice >= s->nChannels || voice >= MOD_MAX_CHANNELS) return false;
  if (order < 0 || order >= s->songLength || order >= MOD_MAX_ORDERS) return false;
  const int p = s->orders[order];
  if (p < 0 || p >= s->nPatterns) return false;
  return row >= 0 && row < s->patterns[p].rows && s->patterns[p].channels[voice];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool on = [] {
    setenv("ALSOFT_DRIVERS", "null", 0);
    Variable none[1];
    none[0].owns = 0;
    atexit([] { DeInitSound(); });
    return script_init_sound(none) == 1;
  }();
  const int voice = TakeField<int16_t>(data, size), order = TakeField<int16_t>(data, size), row = TakeField<int16_t>(data, size);
  const int ns = TakeField<int16_t>(data, size), start = TakeField<uint8_t>(data, size);
  ActualScene = &Scene;
  if (!Scene.SavingInsideFile("in.mod", data, int(size))) return 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  InitMods();
  Variable args[4];
  for (Variable& a : args) a.owns = 0;
  char name[] = "in.mod";
  args[0].ival = 0;
  args[1].text = name;
  args[1].size = sizeof name;
  script_load_music(args);
  const Mod* song = MUSIC[0] >= 0 ? Liste_mods[MUSIC[0]] : nullptr;
  SONG.store(const_cast<Mod*>(song));
  int (*const queries[])(Variable*) = {script_music_sample_at,  script_music_note_at,
                                       script_music_noteperiod_at, script_music_effect_at,
                                       script_music_effectparam_at, script_music_volume_at};
  const int cells[][3] = {{voice, order, row}, {0, 0, 0}, {voice & 31, order & 255, row & 255}};
  for (const auto& cell : cells)
    for (auto query : queries) {
      SCRIPT_RUNTIME_ERROR = nullptr;
      args[0].ival = cell[0];
      args[1].ival = cell[1];
      args[2].ival = cell[2];
      const int got = query(args);
      const bool inside = song && Inside(song, cell[0], cell[1], cell[2]);
      if (inside == (SCRIPT_RUNTIME_ERROR != nullptr) || (!inside && got != 0)) abort();
    }
  SCRIPT_RUNTIME_ERROR = nullptr;
  char text[64];
  memset(text, 'x', sizeof text);
  text[63] = 0;
  args[0].ival = ns;
  args[1].text = text;
  args[1].size = sizeof text;
  if (script_music_inststring(args) == 0 && song && strlen(text) > 22) abort();
  script_music_nbinst(args);
  SCRIPT_RUNTIME_ERROR = nullptr;
  if (on) {
    args[0].ival = 0;
    args[1].text = name;
    args[1].size = sizeof name;
    args[2].ival = start;
    args[3].ival = 1;
    if (script_create_sample_music(args) == 0) {
      SOUNDBUFFER* s = ScriptSoundAt(0);
      ALint bytes = -1;
      if (!s) abort();
      alGetBufferi(s->buffer, AL_SIZE, &bytes);
      if (bytes < 0 || bytes > 2 * 44100) abort();
    }
    ClearAllSoundsNow();
  }
  SONG.store(nullptr);
  InitMods();
  MUSIC[0] = 0;
  Scene.DeleteInsideFile("in.mod");
  SCRIPT_RUNTIME_ERROR = nullptr;
  return 0;
}
