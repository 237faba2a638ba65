// Tracker music of the scene scripts: the player, the songs of the 8 music
// slots, the song's cells read while it plays, stretches of a song rendered
// into sound slots, and the beat detector over the player's output levels.
#pragma once

struct Variable;

// 1 while the scripts' tracker player runs.
extern int TAG_MODPLAYER;
// The tab that owns the music, -1 for none.
extern int NUM_SCN_ONGLETS_MUSIC;
// The beat detector's state (start values as given).
struct GoldSynchroState {
  int base_seuil1 = 10, base_seuil2 = 40, seuil1 = 10, seuil2 = 40;
  int left = 0, right = 0, value = 0, aleft = 0, aright = 0, avalue = 0, avalue2 = 0, avalue2a = 0;
  int average = 10;
  int decal = 0, incdecal = 5, decal2 = 0, incdecal2 = 5;
  float scale = 0, fade_cyl = 0;
  int beat = 0, pos = 0;
  float ang = 0, incang = 0.03f;
};
extern GoldSynchroState GOLD;
// Time steps of the frames with a beat, and of every played frame (reset at play start).
extern float stats_sat, nstats;

// Seconds createSampleMusic renders at most.
enum { SAMPLE_MUSIC_MAX_SECONDS = 600 };

// The detector's state back to its start values.
void ResetGoldSynchro();

int script_init_music_player(Variable* args);
int script_kill_music_player(Variable* args);
int script_load_music(Variable* args);
int script_play_music(Variable* args);
int script_set_music_volume(Variable* args);
int script_create_sample_music(Variable* args);
int script_create_sample_music_interval(Variable* args);
int script_music_nbinst(Variable* args);
int script_music_inststring(Variable* args);
int script_music_pattern(Variable* args);
int script_pattern(Variable* args);
int script_music_row(Variable* args);
int script_row(Variable* args);
int script_music_voices(Variable* args);
int script_music_sample_at(Variable* args);
int script_music_note_at(Variable* args);
int script_music_noteperiod_at(Variable* args);
int script_music_effect_at(Variable* args);
int script_music_effectparam_at(Variable* args);
int script_music_volume_at(Variable* args);
int script_gold_synchro_params(Variable* args);
int script_gold_synchro(Variable* args);
int script_gold_synchro_cord1(Variable* args);
int script_gold_synchro_cord2(Variable* args);
int script_gold_synchro_cord3(Variable* args);
int script_gold_synchro_cord4(Variable* args);
int script_gold_synchro_cord5(Variable* args);
int script_gold_synchro_beat(Variable* args);
int script_gold_synchro_beat_time(Variable* args);
float script_gold_synchro_osc(Variable* args);
