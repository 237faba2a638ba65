// Sound effects of the scene scripts: 256 sound slots over the engine's sounds,
// the one Ogg stream, sounds placed in the 3D world, the rule by which sound
// stays on across the scene tabs, and the lookup of the sound files scripts name.
#pragma once

#include <vector>

struct Variable;
class SOUNDBUFFER;

enum { SCRIPT_SOUND_SLOTS = 256, SOUND_TABS = 4, SOUNDS3D_PER_SLOT = 64 };

// 1 while the sound system is on (initSound succeeded and the engine is open).
extern int TAGSOUND;
// Per scene tab: 1 from its script's initSound until its killSound or play stop.
extern int TAGSOUNDONGLETS[SOUND_TABS];
// The tab that owns the Ogg stream, -1 for none.
extern int NUM_SCN_ONGLETS_OGG;

struct dynamicSound3D {
  int slot;
  float volume;
  float pos[3];
};
// The 3D entries in list order; a slot keeps its SOUNDS3D_PER_SLOT newest.
extern std::vector<dynamicSound3D> Sounds3D;

// The tab being shown and the tab being run (through the family's hooks; 0 unset).
int MediaCurrentTab();
int MediaActiveTab();

// True while sound is on; a closed or remade engine turns it off and forgets
// the slots' sounds (which it released).
bool ScriptSoundOn();
// Slot n's sound, or null (empty slot, or sound off).
SOUNDBUFFER* ScriptSoundAt(int n);
// 0 <= n < 256, else the Overbounds refusal under builtin.
bool ScriptSoundSlotOk(int n, const char* builtin);
// A new engine sound, or null with the Overbounds refusal (512) when the
// engine holds all of its sounds (pushed-out sounds that ended released first).
SOUNDBUFFER* ScriptNewSound(const char* builtin);
// Puts sound into slot n; the sound it held plays to its end and is then released.
void ScriptSoundStore(int n, SOUNDBUFFER* sound);
// Pushed-out sounds still playing, not yet released.
int ScriptSoundsPushedOut();

// The bytes of a file a script names: a stored file of the acting scene, else
// the file under the scene folder through the path check.
struct MediaFileBytes {
  const unsigned char* data = nullptr;
  long long size = 0;
  unsigned char* owned = nullptr;
  MediaFileBytes() = default;
  MediaFileBytes(const MediaFileBytes&) = delete;
  MediaFileBytes& operator=(const MediaFileBytes&) = delete;
  ~MediaFileBytes();
};
enum { MEDIA_FILE_FOUND = 1, MEDIA_FILE_MISSING = -1 };
// MEDIA_FILE_FOUND; for a file that is neither stored nor on disk,
// MEDIA_FILE_MISSING with "Error file %s not found." under builtin (an error
// already pending keeps its message).
int MediaFindFile(const char* builtin, const char* name, long long most, MediaFileBytes* out);

// The play's passes (installed as the runtime's hooks): the per-frame volume
// and pan of the 3D sounds, the entries and pushed-out sounds dropped, every
// slot released.
void Process3DSoundsNow();
void Reset3DSoundsNow();
void ClearAllSoundsNow();
// The play stop's question: clears the running tab's flag, then true when
// another tab still holds sound.
bool SoundUsedByOtherTabs();
void InstallScriptSoundHooks();

// The scene tab's part: its 256 sound slots and 8 music slots, each tab's own;
// a closed tab's sounds are released.
long SoundTabBytes();
void SaveSoundTab(void* block);
void LoadSoundTab(const void* block, int flag);
void ReleaseSoundTab(void* block);
int SoundTabsParked();

int script_init_sound(Variable* args);
int script_kill_sound(Variable* args);
int script_load_sound(Variable* args);
int script_create_sound(Variable* args);
int script_free_sound(Variable* args);
int script_free_all_sounds(Variable* args);
int script_play_sound(Variable* args);
int script_isplaying_sound(Variable* args);
int script_stop_sound(Variable* args);
int script_set_volume_sound(Variable* args);
int script_set_pan_sound(Variable* args);
int script_set_3dsound(Variable* args);
int script_load_ogg(Variable* args);
int script_stop_ogg(Variable* args);
int script_ogg_set_volume(Variable* args);
