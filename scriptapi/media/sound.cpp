// Sound effects of the scene scripts: the slots, the Ogg stream, the 3D pass
// and the tab rule of sound.
#include "scriptapi/media/sound.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>  // Required for: std::swap_ranges()
#include <utility>

#include "foundation/debuglog.h"     // Required for: Logg()
#include "foundation/globals.h"      // Required for: Camera, MVIEW
#include "foundation/matrix.h"
#include "foundation/runtime.h"      // Required for: Sound, SOUND_STARTED, the play's hooks
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesReadWhole()
#include "foundation/vector.h"
#include "scene/qel.h"               // Required for: ActualScene, QELFile
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/media/controls.h"  // Required for: SCRIPT_MEDIA_HOOKS
#include "scriptapi/tabstore.h"
#include "sound/effects.h"
#include "sound/mixer.h"             // Required for: FreeModPlayer()
#include "sound/oggplayer.h"
#include "sound/soundfiles.h"        // Required for: LoadSndMem(), SOUND_FILE_MAX_BYTES
#include "sound/songlist.h"          // Required for: InitMods()

int TAGSOUND = 0;
int TAGSOUNDONGLETS[SOUND_TABS] = {};
int NUM_SCN_ONGLETS_OGG = -1;
std::vector<dynamicSound3D> Sounds3D;

namespace {

// The engine's context numbers of the sound state and of the slots' sounds in
// the globals (a parked tab's slots may come from an earlier engine).
unsigned engine_generation = 0, slots_generation = 0;
// Sounds pushed out of their slot while playing, released once they end.
std::vector<SOUNDBUFFER*> pushed_out;

// What a closed or remade engine held is gone.
void Validate() {
  const unsigned now = SoundContextGeneration();
  if (engine_generation != now) {
    pushed_out.clear();
    Sounds3D.clear();
    TAGSOUND = 0;
    engine_generation = now;
  }
  if (slots_generation != now) {
    for (int i = 0; i < SCRIPT_SOUND_SLOTS; i++) Sound[i] = nullptr;
    slots_generation = now;
  }
}

SOUNDBUFFER* Slot(int n) { return static_cast<SOUNDBUFFER*>(Sound[n]); }

void Release(SOUNDBUFFER* s) {
  if (s->IsPlaying()) s->Stop();
  s->Free();
}

void ReleaseSlot(int n) {
  if (SOUNDBUFFER* s = Slot(n)) Release(s);
  Sound[n] = nullptr;
}

void ReleaseEnded() {
  size_t kept = 0;
  for (SOUNDBUFFER* s : pushed_out) {
    if (s->IsPlaying())
      pushed_out[kept++] = s;
    else
      s->Free();
  }
  pushed_out.resize(kept);
}

void ReleasePushedOut() {
  for (SOUNDBUFFER* s : pushed_out) Release(s);
  pushed_out.clear();
}

bool EngineHasRoom() {
  ReleaseEnded();
  for (int used : al_sound_used)
    if (!used) return true;
  return false;
}

// A scene tab's sound slots and music slots; what a dropped state holds is
// released while its engine is open.
struct SoundTab {
  void* slots[SCRIPT_SOUND_SLOTS] = {};
  int music[MUSIC_SLOTS] = {};
  unsigned generation = SoundContextGeneration();
  SoundTab() = default;
  SoundTab(const SoundTab&) = delete;
  SoundTab& operator=(const SoundTab&) = delete;
  ~SoundTab() {
    if (generation != SoundContextGeneration() || !SoundContextOpen()) return;
    for (void* p : slots)
      if (p) Release(static_cast<SOUNDBUFFER*>(p));
  }
};

void ExchangeSoundTab(SoundTab& t) {
  std::swap_ranges(Sound, Sound + SCRIPT_SOUND_SLOTS, t.slots);
  std::swap(MUSIC, t.music);
  std::swap(slots_generation, t.generation);
  Sounds3D.clear();  // entries name the slots of the tab they were made in
}

using Part = TabPart<SoundTab, ExchangeSoundTab>;

int Tab(int t) { return t >= 0 && t < SOUND_TABS ? t : 0; }

// The Ogg built-ins' test: the stream's tab, taken by the first caller.
bool OwnsOgg() {
  if (NUM_SCN_ONGLETS_OGG < 0) NUM_SCN_ONGLETS_OGG = MediaCurrentTab();
  return NUM_SCN_ONGLETS_OGG == MediaCurrentTab();
}

// The slot built-ins' common start: -1 refused, 0 nothing to do (sound off),
// 1 with *s the slot's sound.
int FilledSlot(Variable* args, const char* name, SOUNDBUFFER** s) {
  const int n = ArgInt(args, 0);
  if (!ScriptSoundSlotOk(n, name)) return -1;
  if (!ScriptSoundOn()) return 0;
  *s = Slot(n);
  if (!*s) {
    ScriptRefuse(name, kScriptNotInitialized);
    return -1;
  }
  return 1;
}

}  // namespace

MediaFileBytes::~MediaFileBytes() { free(owned); }

long SoundTabBytes() { return Part::Bytes(); }
void SaveSoundTab(void* block) { Part::Save(block); }
void LoadSoundTab(const void* block, int flag) {
  Validate();
  Part::Load(block, flag);
}
void ReleaseSoundTab(void* block) {
  Validate();
  Part::Release(block);
}
int SoundTabsParked() { return Part::Parked(); }

int MediaCurrentTab() { return SCRIPT_MEDIA_HOOKS.CurrentTab ? SCRIPT_MEDIA_HOOKS.CurrentTab() : 0; }
int MediaActiveTab() { return SCRIPT_MEDIA_HOOKS.ActiveTab ? SCRIPT_MEDIA_HOOKS.ActiveTab() : 0; }

bool ScriptSoundOn() {
  Validate();
  if (TAGSOUND && !SoundContextOpen()) TAGSOUND = 0;
  return TAGSOUND != 0;
}

SOUNDBUFFER* ScriptSoundAt(int n) {
  if (n < 0 || n >= SCRIPT_SOUND_SLOTS || !ScriptSoundOn()) return nullptr;
  return Slot(n);
}

bool ScriptSoundSlotOk(int n, const char* builtin) {
  if (n >= 0 && n < SCRIPT_SOUND_SLOTS) return true;
  ScriptRefuseOverbounds(builtin, n, SCRIPT_SOUND_SLOTS);
  return false;
}

SOUNDBUFFER* ScriptNewSound(const char* builtin) {
  SOUNDBUFFER* s = ScriptSoundOn() && EngineHasRoom() ? NewSound(0) : nullptr;
  if (!s) ScriptRefuseOverbounds(builtin, AL_SOUND_SLOTS, AL_SOUND_SLOTS);
  return s;
}

void ScriptSoundStore(int n, SOUNDBUFFER* sound) {
  Validate();
  if (SOUNDBUFFER* old = Slot(n)) {
    if (old->IsPlaying())
      pushed_out.push_back(old);
    else
      old->Free();
  }
  Sound[n] = sound;
}

int ScriptSoundsPushedOut() {
  Validate();
  return int(pushed_out.size());
}

int MediaFindFile(const char* builtin, const char* name, long long most, MediaFileBytes* out) {
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(name) : nullptr) {
    out->data = stored->data;
    out->size = stored->data ? stored->size : 0;
    return MEDIA_FILE_FOUND;
  }
  long long size = 0;
  out->owned = ScriptFilesReadWhole(builtin, SCRIPT_FILES_SCENE, name, most, &size);
  if (out->owned) {
    out->data = out->owned;
    out->size = size;
    return MEDIA_FILE_FOUND;
  }
  if (SCRIPT_RUNTIME_ERROR) return MEDIA_FILE_MISSING;  // missing all the same; the first message stays
  static thread_local char message[2200];
  char root[1100];
  snprintf(message, sizeof message, "Error file %s/%s not found.",
           ScriptFilesRootText(SCRIPT_FILES_SCENE, root, sizeof root), name);
  ScriptRefuse(builtin, message);
  return MEDIA_FILE_MISSING;
}

void Process3DSoundsNow() {
  if (!ScriptSoundOn()) return;
  ReleaseEnded();
  float nearest[SCRIPT_SOUND_SLOTS], volume[SCRIPT_SOUND_SLOTS], pan[SCRIPT_SOUND_SLOTS];
  for (float& d : nearest) d = 10000.0f;
  size_t kept = 0;
  for (size_t i = 0; i < Sounds3D.size(); i++) {
    const dynamicSound3D e = Sounds3D[i];
    SOUNDBUFFER* s = Slot(e.slot);
    if (!s || !s->IsPlaying()) continue;  // dropped from the list
    Sounds3D[kept++] = e;
    CVector p;
    p.Init(e.pos[0], e.pos[1], e.pos[2]);
    CVector rel;
    rel.Init(p.x - Camera.x, p.y - Camera.y, p.z - Camera.z);
    const float d = rel.Norme();
    if (!(d < nearest[e.slot])) continue;
    nearest[e.slot] = d;
    const float a = d < 16.0f ? 1.0f : (d > 48.0f ? 0.0f : 1.5f - d / 32.0f);
    CVector v = p * MVIEW;
    v.Init(v.x - Camera.x, v.y - Camera.y, v.z - Camera.z);
    const float len = v.Norme();
    const float x = len > 0 ? v.x / len : 0.0f;
    pan[e.slot] = 0.25f * x * x * x + 0.5f;
    volume[e.slot] = fminf(fmaxf(a * e.volume, 0.05f), 1.0f);
  }
  Sounds3D.resize(kept);
  for (int n = 0; n < SCRIPT_SOUND_SLOTS; n++)
    if (nearest[n] < 64.0f && Slot(n)) {
      Slot(n)->SetVolume(volume[n]);
      Slot(n)->SetPan(pan[n]);
    }
}

void Reset3DSoundsNow() {
  Sounds3D.clear();
  if (ScriptSoundOn()) ReleasePushedOut();
}

void ClearAllSoundsNow() {
  if (!ScriptSoundOn()) return;
  for (int n = 0; n < SCRIPT_SOUND_SLOTS; n++) ReleaseSlot(n);
  ReleasePushedOut();
}

bool SoundUsedByOtherTabs() {
  TAGSOUNDONGLETS[Tab(MediaActiveTab())] = 0;
  for (int flag : TAGSOUNDONGLETS)
    if (flag) return true;
  return false;
}

void InstallScriptSoundHooks() {
  Reset3DSoundsHook = Reset3DSoundsNow;
  Process3DSoundsHook = Process3DSoundsNow;
  ClearAllSoundsHook = ClearAllSoundsNow;
  SoundUsedByOtherTabsHook = SoundUsedByOtherTabs;
}

int script_init_sound(Variable*) {
  TAGSOUNDONGLETS[Tab(MediaActiveTab())] = 1;
  if (ScriptSoundOn()) return TAGSOUND;
  NUM_SCN_ONGLETS_OGG = -1;
  if (!InitSound()) return TAGSOUND;
  Validate();
  InitMods();
  TAGSOUND = 1;
  SOUND_STARTED = 1;
  return 1;
}

int script_kill_sound(Variable*) {
  TAGSOUNDONGLETS[Tab(MediaActiveTab())] = 0;
  for (int flag : TAGSOUNDONGLETS)
    if (flag) return 0;
  if (ScriptSoundOn()) {
    ClearAllSoundsNow();
    Sounds3D.clear();
    // The streams' sources belong to the context that closes.
    if (OGG_Playing.load()) OGG_Stop();
    if (ModPlayerRunning()) FreeModPlayer();
    DeInitSound();
  }
  TAGSOUND = 0;
  return 0;
}

int script_load_sound(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptSoundSlotOk(n, "loadSound")) return -1;
  MediaFileBytes file;
  const int found = MediaFindFile("loadSound", ArgText(args, 1), SOUND_FILE_MAX_BYTES, &file);
  if (found != MEDIA_FILE_FOUND) return -1;
  if (!ScriptSoundOn()) return 0;
  if (!EngineHasRoom()) {
    ScriptRefuseOverbounds("loadSound", AL_SOUND_SLOTS, AL_SOUND_SLOTS);
    return -1;
  }
  SOUNDBUFFER* s = LoadSndMem(file.data, int(file.size));
  if (!s) {
    ScriptRefuse("loadSound", "Error reading file.");
    return -1;
  }
  ScriptSoundStore(n, s);
  return 0;
}

int script_create_sound(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptSoundSlotOk(n, "createSound")) return -1;
  const Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 1), VAR_STRING);
  if (!v || !v->text) return -1;
  const int capacity = v->size > 0 ? v->size : 0;
  const int len = ArgInt(args, 2);
  if (len < 0 || len > capacity) {
    ScriptRefuseOverbounds("createSound", len, capacity);
    return -1;
  }
  if (!ScriptSoundOn()) return -1;
  SOUNDBUFFER* s = ScriptNewSound("createSound");
  if (!s) return -1;
  s->Fill(v->text, len & ~1, 44100);
  ScriptSoundStore(n, s);
  return 0;
}

int script_free_sound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "freeSound", &s);
  if (r <= 0) return r;
  ReleaseSlot(ArgInt(args, 0));
  return 0;
}

int script_free_all_sounds(Variable*) {
  if (ScriptSoundOn())
    for (int n = 0; n < SCRIPT_SOUND_SLOTS; n++) ReleaseSlot(n);
  return 0;
}

int script_play_sound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "playSound", &s);
  if (r <= 0) return r;
  s->Play(ArgInt(args, 1) ? 1 : 0);
  return 0;
}

int script_isplaying_sound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "isPlayingSound", &s);
  if (r <= 0) return r;
  return s->IsPlaying();
}

int script_stop_sound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "stopSound", &s);
  if (r <= 0) return r;
  if (s->IsPlaying()) s->Stop();
  return 0;
}

int script_set_volume_sound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "setVolumeSound", &s);
  if (r <= 0) return r;
  s->SetVolume(ArgFloat(args, 1));
  return 0;
}

int script_set_pan_sound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "setPanSound", &s);
  if (r <= 0) return r;
  s->SetPan(ArgFloat(args, 1));
  return 0;
}

int script_set_3dsound(Variable* args) {
  SOUNDBUFFER* s = nullptr;
  const int r = FilledSlot(args, "set3DSound", &s);
  if (r <= 0) return r;
  const float* pos = ArgVector(args, 1, "set3DSound");
  if (!pos) return -1;
  const int n = ArgInt(args, 0);
  int held = 0;
  for (const dynamicSound3D& e : Sounds3D) held += e.slot == n;
  if (held >= SOUNDS3D_PER_SLOT)
    for (size_t i = 0; i < Sounds3D.size(); i++)
      if (Sounds3D[i].slot == n) {
        Sounds3D.erase(Sounds3D.begin() + long(i));
        break;
      }
  Sounds3D.push_back({n, ArgFloat(args, 2), {pos[0], pos[1], pos[2]}});
  return 0;
}

int script_load_ogg(Variable* args) {
  if (!OwnsOgg()) return 0;
  MediaFileBytes file;
  const int found = MediaFindFile("loadOGG", ArgText(args, 0), OGG_FILE_MAX_BYTES, &file);
  if (found != MEDIA_FILE_FOUND) return -1;
  if (!ScriptSoundOn()) return 0;
  if (const char* refused = OGG_PlayMem(reinterpret_cast<char*>(const_cast<unsigned char*>(file.data)),
                                        int(file.size), ArgInt(args, 1) ? 1 : 0)) {
    char line[200];
    snprintf(line, sizeof line, "loadOGG: %s", refused);
    Logg("script", line);
  }
  return 0;
}

int script_stop_ogg(Variable*) {
  if (!OwnsOgg()) return 0;
  if (ScriptSoundOn()) OGG_Stop();
  NUM_SCN_ONGLETS_OGG = -1;
  return 0;
}

int script_ogg_set_volume(Variable* args) {
  if (!OwnsOgg()) return 0;
  if (ScriptSoundOn()) OGG_SetVolume(ArgFloat(args, 0));
  return 0;
}
