// The tracker music player: output mixing, volume operations, song switches
// and the streaming thread.
#include "sound/mixer.h"

#include <AL/al.h>

#include <chrono>   // Required for: milliseconds, microseconds
#include <cstdlib>  // Required for: calloc(), free()
#include <cstring>  // Required for: memset(), memmove()
#include <thread>

#include "sound/effects.h"
#include "sound/engines.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/render.h"
#include "sound/songlist.h"

int16_t ActualBufferToBeMixed[MIX_BLOCK_SAMPLES];
int16_t* Saturation = nullptr;
std::atomic<uint32_t> source_secondary{0};
uint32_t buffer_secondary[MIX_STREAM_BUFFERS];
int LINEAR_FILTERING = 0;

namespace {

std::thread& MixerThread() {
  static std::thread thread;
  return thread;
}

bool player_started = false;
// Counts the suspensions, so that one resumed before the thread looked at
// PLAYER_ON still rebuilds the stream.
std::atomic<unsigned> suspensions{0};

void AllocateVoiceBuffers() {
  for (int i = 0; i < PLAYER_VOICES; i++) {
    if (!ptrVoices[i]) ptrVoices[i] = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
    else memset(ptrVoices[i], 0, VOICE_BUFFER_SAMPLES * sizeof(int16_t));
  }
}

void FreeVoiceBuffers() {
  for (int i = 0; i < PLAYER_VOICES; i++) {
    free(ptrVoices[i]);
    ptrVoices[i] = nullptr;
  }
}

void ZeroVoiceBuffers() {
  for (int i = 0; i < PLAYER_VOICES; i++)
    if (ptrVoices[i]) memset(ptrVoices[i], 0, VOICE_BUFFER_SAMPLES * sizeof(int16_t));
}

// Speed and tempo from the header of an S3M or XM song.
void TakeSongTiming(Mod* song) {
  if (song && (song->isXM || song->isS3M)) {
    Voices[0].speed = song->speed;
    SetTempo(song->bpm);
  }
}

// A song starts without the loop, jump and row delay of the one before.
void ResetPosition() {
  pattern = 0;
  raw = 0;
  ticks = 0;
  looppattern = 0;
  raw_jump = 0;
  patterndelay = 0;
}

// Voices reset for the song, speed 6.
void ResetVoices() {
  PlayingInit();
  Voices[0].speed = 6;
}

Mod* ListedSong(int index) {
  if (plusieurs_mod != 1 || index < 0 || index >= Liste_mods_nm.load(std::memory_order_acquire)) return nullptr;
  return Liste_mods[index];
}

// Starts listed song n with silent voice buffers; what the current call had
// rendered is dropped.
void SwitchToSong(int n) {
  ResetVoices();
  Liste_mods_n = n;
  SONG.store(Liste_mods[n], std::memory_order_release);
  new_song = 0;
  ResetPosition();
  SETMOD.store(-1, std::memory_order_relaxed);
  base = 0;
  frequencegenerale = 50.0f;
  LEN_TICK = 882;
  ResetVoices();
  ZeroVoiceBuffers();
  PLAYER_ON.store(1, std::memory_order_relaxed);
  TakeSongTiming(SONG.load(std::memory_order_relaxed));
}

// The song that follows a finished one: the same with PLAYER_PARAMS 1, else
// the next listed song, the first after the last.
void NextSongAfterEnd() {
  frequencegenerale = 50.0f;
  LEN_TICK = 882;
  ResetVoices();
  int count = Liste_mods_nm.load(std::memory_order_acquire);
  if (PLAYER_PARAMS.load(std::memory_order_relaxed) != 1 && count > 0) {
    // Songs released from the list leave null entries: pass over them.
    for (int tries = 0; tries < count; tries++) {
      Liste_mods_n = Liste_mods_n + 1 >= count ? 0 : Liste_mods_n + 1;
      if (Liste_mods[Liste_mods_n]) break;
    }
  }
  SONG.store(ListedSong(Liste_mods_n), std::memory_order_release);
  ResetPosition();
  new_song = 0;
  TakeSongTiming(SONG.load(std::memory_order_relaxed));
}

void VolumeOperation() {
  float step = VITESSE_VOLUME.load(std::memory_order_relaxed);
  switch (VOLUMEOP.load(std::memory_order_relaxed)) {
    case 1:
      MASTERVOLUME -= step;
      if (MASTERVOLUME < 0.0f) {
        MASTERVOLUME = 0.0f;
        VOLUMEOP.store(-1, std::memory_order_relaxed);
      }
      break;
    case 2:
      MASTERVOLUME += step;
      if (MASTERVOLUME > 1.0f) {
        MASTERVOLUME = 1.0f;
        VOLUMEOP.store(-1, std::memory_order_relaxed);
      }
      break;
    case 3:
      MASTERVOLUME = 0.0f;
      VOLUMEOP.store(-1, std::memory_order_relaxed);
      break;
    case 4:
      MASTERVOLUME = 1.0f;
      VOLUMEOP.store(-1, std::memory_order_relaxed);
      break;
    default:
      break;
  }
  float ceiling = MASTERVOLUMEMAX.load(std::memory_order_relaxed);
  if (MASTERVOLUME > ceiling) MASTERVOLUME = ceiling;
}

void MeasureLevels(const int16_t* out, unsigned frames) {
  if (!GET_EQUALIZER.load(std::memory_order_relaxed) || frames == 0) return;
  long long left = 0, right = 0;
  for (unsigned i = 0; i < frames; i++) {
    left += out[2 * i] < 0 ? -out[2 * i] : out[2 * i];
    right += out[2 * i + 1] < 0 ? -out[2 * i + 1] : out[2 * i + 1];
  }
  ValueLeft.store(static_cast<int>(left / frames), std::memory_order_relaxed);
  ValueRight.store(static_cast<int>(right / frames), std::memory_order_relaxed);
}

}  // namespace

void SilenceRest(unsigned frames) {
  if (base >= static_cast<int>(frames)) return;
  size_t from = 2 * static_cast<size_t>(base < 0 ? 0 : base);
  for (int v = 0; v < PLAYER_VOICES; v++)
    if (ptrVoices[v]) memset(ptrVoices[v] + from, 0, (2 * static_cast<size_t>(frames) - from) * sizeof(int16_t));
  base = static_cast<int>(frames);
}

int RunTick(Mod* song) {
  int before = base;
  if (song->isS3M == 1) PlayingTickS3M(song);
  else if (song->isXM) PlayingTickXM(song);
  else PlayingTick(song);
  return base - before;
}

namespace {

int ClampVoiceCount(int n) { return n < 0 ? 0 : (n > PLAYER_VOICES ? PLAYER_VOICES : n); }

// Mixes the next 0.1 s into buffer. The output block is handed to OpenAL
// before the lock is let go: a render reuses it.
void FillStreamBuffer(ALuint buffer) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  const int16_t* block = MixNext(MIX_STREAM_FRAMES);
  alBufferData(buffer, AL_FORMAT_STEREO16, block, MIX_STREAM_FRAMES * 4, MIX_RATE);
}

// Creates the source and buffers, fills the three buffers and plays.
void StartStream() {
  ALuint source = 0;
  alGenSources(1, &source);
  SoundCheckError("music source");
  source_secondary.store(source, std::memory_order_release);
  alGenBuffers(MIX_STREAM_BUFFERS, buffer_secondary);
  SoundCheckError("music buffers");
  for (int i = 0; i < MIX_STREAM_BUFFERS; i++) {
    FillStreamBuffer(buffer_secondary[i]);
    alSourceQueueBuffers(source, 1, &buffer_secondary[i]);
  }
  SoundCheckError("music queue");
  alSourcePlay(source);
  SoundCheckError("music play");
}

void StopStream() {
  ALuint source = source_secondary.exchange(0, std::memory_order_acq_rel);
  if (source) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
  }
  alDeleteBuffers(MIX_STREAM_BUFFERS, buffer_secondary);
  SoundCheckError("music stream release");
  memset(buffer_secondary, 0, sizeof(buffer_secondary));
}

}  // namespace

void PrecalcSaturation() {
  if (Saturation) return;
  Saturation = static_cast<int16_t*>(malloc(SATURATION_ENTRIES * sizeof(int16_t)));
  if (!Saturation) return;
  for (int v = -65536; v < 65536; v++) Saturation[v + 65536] = v > 32767 ? 32767 : (v < -32767 ? -32767 : v);
}

void FreeSaturation() {
  free(Saturation);
  Saturation = nullptr;
}

void MixVoices(int16_t* out, int count, unsigned frames) {
  const unsigned n = 2 * frames;
  memset(out, 0, n * sizeof(int16_t));
  // The clamp to +-32767 is what the saturation table holds; done in blocks
  // so that the output stays in cache across the voices.
  const unsigned kBlock = 2048;
  for (unsigned from = 0; from < n; from += kBlock) {
    const unsigned to = n - from < kBlock ? n : from + kBlock;
    for (int v = 0; v < count; v++) {
      const int16_t* voice = ptrVoices[v];
      if (!voice) continue;
      for (unsigned i = from; i < to; i++) {
        int sum = out[i] + (voice[i] >> 1);
        sum = sum > 32767 ? 32767 : sum;
        sum = sum < -32767 ? -32767 : sum;
        out[i] = static_cast<int16_t>(sum);
      }
    }
  }
}

void ShiftVoices(int count, unsigned frames) {
  if (base <= static_cast<int>(frames)) return;
  size_t rest = 2 * static_cast<size_t>(base - static_cast<int>(frames));
  for (int v = 0; v < count; v++)
    if (ptrVoices[v]) memmove(ptrVoices[v], ptrVoices[v] + 2 * static_cast<size_t>(frames), rest * sizeof(int16_t));
}

int16_t* MixNext(unsigned frames) {
  if (frames > MIX_MAX_FRAMES) frames = MIX_MAX_FRAMES;
  PrecalcSaturation();
  int16_t* out = ActualBufferToBeMixed;
  if (!Saturation) {
    memset(out, 0, 2 * frames * sizeof(int16_t));
    return out;
  }
  Mod* song = SONG.load(std::memory_order_acquire);
  // Without a song: silence until one is listed, which then starts as a
  // requested switch does.
  if (!song) {
    int wanted = SETMOD.load(std::memory_order_relaxed);
    if (!ListedSong(wanted)) wanted = ListedSong(0) ? 0 : -1;
    if (wanted >= 0) {
      SwitchToSong(wanted);
      song = SONG.load(std::memory_order_relaxed);
    }
  }
  if (!song) {
    base = 0;
    memset(out, 0, 2 * frames * sizeof(int16_t));
    WriteSaveToWav(out, 2 * frames);
    MeasureLevels(out, frames);
    return out;
  }
  NVoices = ClampVoiceCount(song->nChannels);
  while (base < static_cast<int>(frames)) {
    VolumeOperation();
    if (RunTick(song) <= 0) {
      // An engine that rendered nothing: the rest of the block stays silent.
      SilenceRest(frames);
      break;
    }
    int requested = SETMOD.load(std::memory_order_relaxed);
    if (plusieurs_mod == 1 && requested != -1) {
      if (ListedSong(requested)) SwitchToSong(requested);
      else SETMOD.store(-1, std::memory_order_relaxed);
    } else if (plusieurs_mod == 1 && new_song == 1) {
      NextSongAfterEnd();
    }
    song = SONG.load(std::memory_order_relaxed);
    if (!song) break;
    NVoices = ClampVoiceCount(song->nChannels);
  }
  // The list lost its songs: silence for the rest.
  SilenceRest(frames);
  MixVoices(out, NVoices, frames);
  WriteSaveToWav(out, 2 * frames);
  ShiftVoices(NVoices, frames);
  base -= frames;
  MeasureLevels(out, frames);
  return out;
}

void ThreadOwnMixerProc() {
  StartStream();
  OLD_PLAYER_ON = PLAYER_ON.load(std::memory_order_relaxed);
  unsigned seen = suspensions.load(std::memory_order_acquire);
  while (!EXITMIXER.load(std::memory_order_acquire)) {
    const unsigned suspended = suspensions.load(std::memory_order_acquire);
    if (suspended != seen) {
      seen = suspended;
      OLD_PLAYER_ON = 0;
    } else if (PLAYER_ON.load(std::memory_order_relaxed) == 1) {
      ALuint source = source_secondary.load(std::memory_order_relaxed);
      ALint processed = 0;
      alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
      for (int i = 0; i < processed - 1; i++) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        FillStreamBuffer(buffer);
        alSourceQueueBuffers(source, 1, &buffer);
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source);
      }
    } else {
      OLD_PLAYER_ON = 0;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (OLD_PLAYER_ON == 0 && PLAYER_ON.load(std::memory_order_relaxed) == 1) {
      StopStream();
      StartStream();
      OLD_PLAYER_ON = 1;
    }
  }
  TERMINATED.fetch_add(1, std::memory_order_release);
}

void InitModPlayer() {
  if (player_started) return;
  {
    std::lock_guard<std::mutex> hold(PlayerLock());
    base = 0;
    CalculesPeriodes();
    PrecalcSaturation();
    PLAYER_ON.store(0, std::memory_order_relaxed);
    frequencegenerale = 50.0f;
    LEN_TICK = 882;
    Mod* song = SONG.load(std::memory_order_acquire);
    ResetVoices();
    NVoices = song ? ClampVoiceCount(song->nChannels) : 0;
    AllocateVoiceBuffers();
    TakeSongTiming(song);
    PLAYER_ON.store(1, std::memory_order_relaxed);
    EXITMIXER.store(0, std::memory_order_relaxed);
    new_song = 0;
    ResetPosition();
    SETMOD.store(-1, std::memory_order_relaxed);
  }
  player_started = true;
  MixerThread() = std::thread(ThreadOwnMixerProc);
}

bool ModPlayerRunning() { return player_started; }

void FreeModPlayer() {
  if (!player_started) return;
  TERMINATED.store(0, std::memory_order_relaxed);
  EXITMIXER.store(1, std::memory_order_release);
  while (!TERMINATED.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (MixerThread().joinable()) MixerThread().join();
  StopStream();
  CloseSaveToWav();  // a capture left open gets its sizes
  std::lock_guard<std::mutex> hold(PlayerLock());
  if (plusieurs_mod == 1) {
    int count = Liste_mods_nm.load(std::memory_order_acquire);
    for (int i = 0; i < count && i < SONG_LIST_SIZE; i++) {
      if (Liste_mods[i]) FreeModSong(Liste_mods[i]);
      Liste_mods[i] = nullptr;
    }
    Liste_mods_nm.store(0, std::memory_order_release);
  } else {
    FreeTempModSong(&Song);
  }
  FreeHandedSongs();
  SONG.store(nullptr, std::memory_order_release);
  FreeSaturation();
  FreeVoiceBuffers();
  PLAYER_ON.store(0, std::memory_order_relaxed);
  player_started = false;
}

void SuspendModPlayer() {
  PLAYER_ON.store(0, std::memory_order_relaxed);
  suspensions.fetch_add(1, std::memory_order_release);
}
void ResumeModPlayer() { PLAYER_ON.store(1, std::memory_order_relaxed); }
