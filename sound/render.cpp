// Rendering songs held in memory to PCM beside the live player, and the WAV
// capture of the live output.
#include "sound/render.h"

#include <cstdlib>  // Required for: calloc(), free()
#include <cstring>  // Required for: memcpy(), strncpy()
#include <mutex>

#include "foundation/debuglog.h"
#include "sound/mixer.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/songlist.h"

int16_t* BACKUP_ptrVoices[PLAYER_VOICES];
Voice BACKUP_Voices[PLAYER_VOICES];
unsigned char BACKUP_GET_EQUALIZER;
int BACKUP_ValueLeft, BACKUP_ValueRight;
int BACKUP_LINEAR_FILTERING;
int BACKUP_PLAYER_ON;
float BACKUP_frequencegenerale;
int BACKUP_LEN_TICK;
int BACKUP_NVoices;
int BACKUP_raw, BACKUP_pattern, BACKUP_ticks, BACKUP_looppattern, BACKUP_raw_jump, BACKUP_patterndelay, BACKUP_base;
float BACKUP_MASTERVOLUME;
int16_t BACKUP_ActualBufferToBeMixed[MIX_BLOCK_SAMPLES];
// Kept as well, so that the live song keeps its pans and a switch asked for
// before the render still happens.
float BACKUP_pan[PLAYER_VOICES];
int BACKUP_SETMOD;
int BACKUP_new_song;

FILE* f_save_to_wav = nullptr;
char str_save_to_wav[1024];
uint32_t len_save_to_wav = 0;

void BackupModPlayerState() {
  memcpy(BACKUP_ptrVoices, ptrVoices, sizeof(ptrVoices));
  memcpy(BACKUP_Voices, Voices, sizeof(Voices));
  BACKUP_GET_EQUALIZER = GET_EQUALIZER.load(std::memory_order_relaxed);
  BACKUP_ValueLeft = ValueLeft.load(std::memory_order_relaxed);
  BACKUP_ValueRight = ValueRight.load(std::memory_order_relaxed);
  BACKUP_LINEAR_FILTERING = LINEAR_FILTERING;
  BACKUP_PLAYER_ON = PLAYER_ON.load(std::memory_order_relaxed);
  BACKUP_frequencegenerale = frequencegenerale;
  BACKUP_LEN_TICK = LEN_TICK;
  BACKUP_NVoices = NVoices;
  BACKUP_raw = raw;
  BACKUP_pattern = pattern;
  BACKUP_ticks = ticks;
  BACKUP_looppattern = looppattern;
  BACKUP_raw_jump = raw_jump;
  BACKUP_patterndelay = patterndelay;
  BACKUP_base = base;
  BACKUP_MASTERVOLUME = MASTERVOLUME;
  memcpy(BACKUP_ActualBufferToBeMixed, ActualBufferToBeMixed, sizeof(ActualBufferToBeMixed));
  memcpy(BACKUP_pan, pan, sizeof(pan));
  BACKUP_SETMOD = SETMOD.load(std::memory_order_relaxed);
  BACKUP_new_song = new_song;
}

void RestoreModPlayerState() {
  memcpy(ptrVoices, BACKUP_ptrVoices, sizeof(ptrVoices));
  memcpy(Voices, BACKUP_Voices, sizeof(Voices));
  GET_EQUALIZER.store(BACKUP_GET_EQUALIZER, std::memory_order_relaxed);
  ValueLeft.store(BACKUP_ValueLeft, std::memory_order_relaxed);
  ValueRight.store(BACKUP_ValueRight, std::memory_order_relaxed);
  LINEAR_FILTERING = BACKUP_LINEAR_FILTERING;
  PLAYER_ON.store(BACKUP_PLAYER_ON, std::memory_order_relaxed);
  frequencegenerale = BACKUP_frequencegenerale;
  LEN_TICK = BACKUP_LEN_TICK;
  NVoices = BACKUP_NVoices;
  raw = BACKUP_raw;
  pattern = BACKUP_pattern;
  ticks = BACKUP_ticks;
  looppattern = BACKUP_looppattern;
  raw_jump = BACKUP_raw_jump;
  patterndelay = BACKUP_patterndelay;
  base = BACKUP_base;
  MASTERVOLUME = BACKUP_MASTERVOLUME;
  memcpy(ActualBufferToBeMixed, BACKUP_ActualBufferToBeMixed, sizeof(ActualBufferToBeMixed));
  memcpy(pan, BACKUP_pan, sizeof(pan));
  SETMOD.store(BACKUP_SETMOD, std::memory_order_relaxed);
  new_song = BACKUP_new_song;
}

int16_t* MixNextGenerate(Mod* song, unsigned frames) {
  if (frames > MIX_MAX_FRAMES) frames = MIX_MAX_FRAMES;
  PrecalcSaturation();
  int16_t* out = ActualBufferToBeMixed;
  if (!song || !Saturation) {
    memset(out, 0, 2 * static_cast<size_t>(frames) * sizeof(int16_t));
    return out;
  }
  while (base < static_cast<int>(frames)) {
    if (RunTick(song) <= 0) {
      SilenceRest(frames);
      break;
    }
  }
  int voices = NVoices < 0 ? 0 : (NVoices > PLAYER_VOICES ? PLAYER_VOICES : NVoices);
  MixVoices(out, voices, frames);
  ShiftVoices(voices, frames);
  base -= static_cast<int>(frames);
  return out;
}

int GenerateSoundFromBuffer(const char* data, size_t size, int start_position, short* out, size_t out_frames,
                            int seconds, int whole_seconds) {
  if (!data || size == 0 || !out || out_frames == 0 || seconds <= 0) return 0;
  std::lock_guard<std::mutex> hold(PlayerLock());
  BackupModPlayerState();
  CalculesPeriodes();
  PrecalcSaturation();
  size_t written = 0;
  Mod* song = TempMusicMem(data, size);
  for (int i = 0; i < PLAYER_VOICES; i++) ptrVoices[i] = nullptr;
  bool buffers = Saturation != nullptr;
  for (int i = 0; i < PLAYER_VOICES && buffers; i++) {
    ptrVoices[i] = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
    buffers = ptrVoices[i] != nullptr;
  }
  if (song && buffers && start_position >= 0 && start_position < song->songLength) {
    len_until_pattern_end = -1;
    PlayingInitSt(song);
    SETMOD.store(-1, std::memory_order_relaxed);
    base = 0;
    frequencegenerale = 50.0f;
    LEN_TICK = 882;
    Voices[0].speed = 6;
    new_song = 0;
    raw = 0;
    ticks = 0;
    looppattern = 0;
    raw_jump = 0;
    patterndelay = 0;
    PLAYER_ON.store(1, std::memory_order_relaxed);
    if (song->isXM || song->isS3M) {
      Voices[0].speed = song->speed;
      SetTempo(song->bpm);
    }
    pattern = start_position;
    unsigned long long asked = static_cast<unsigned long long>(seconds) * MIX_RATE;
    size_t total = asked < out_frames ? static_cast<size_t>(asked) : out_frames;
    while (written < total) {
      const int16_t* block = MixNextGenerate(song, MIX_RATE);
      size_t take = MIX_RATE;
      bool last = false;
      if (whole_seconds == 1) {
        len_until_pattern_end = -1;
      } else if (len_until_pattern_end > MIX_RATE) {
        len_until_pattern_end -= MIX_RATE;  // the pattern ends in a later second
      } else if (len_until_pattern_end >= 0) {
        take = static_cast<size_t>(len_until_pattern_end);
        last = true;
      }
      if (take > total - written) take = total - written;
      memcpy(out + 2 * written, block, take * 2 * sizeof(int16_t));
      written += take;
      if (last) break;
    }
  }
  for (int i = 0; i < PLAYER_VOICES; i++) free(ptrVoices[i]);
  RestoreModPlayerState();
  if (song) FreeTempModSong(song);
  return static_cast<int>(written);
}

namespace {

void PutLE32(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
  at[2] = static_cast<unsigned char>(v >> 16);
  at[3] = static_cast<unsigned char>(v >> 24);
}

// Writes the sizes into the header and closes the file.
void FinishCapture() {
  if (!f_save_to_wav) return;
  unsigned char size[4];
  bool ok = true;
  PutLE32(size, len_save_to_wav);
  ok = ok && fseek(f_save_to_wav, 40, SEEK_SET) == 0 && fwrite(size, 1, 4, f_save_to_wav) == 4;
  PutLE32(size, 36 + len_save_to_wav);
  ok = ok && fseek(f_save_to_wav, 4, SEEK_SET) == 0 && fwrite(size, 1, 4, f_save_to_wav) == 4;
  ok = fclose(f_save_to_wav) == 0 && ok;
  if (!ok) Logg("sound", "WAV capture: could not finish the header");
  f_save_to_wav = nullptr;
}

void StartCapture(const char* path) {
  FinishCapture();
  len_save_to_wav = 0;
  if (!path) return;
  strncpy(str_save_to_wav, path, sizeof(str_save_to_wav) - 1);
  str_save_to_wav[sizeof(str_save_to_wav) - 1] = 0;
  FILE* f = fopen(path, "wb");
  if (!f) {
    Logg("sound", "WAV capture: the file cannot be created");
    return;
  }
  unsigned char header[44];
  memcpy(header, "RIFF", 4);
  PutLE32(header + 4, 29628844u);
  memcpy(header + 8, "WAVEfmt ", 8);
  PutLE32(header + 16, 16);
  header[20] = 1, header[21] = 0;  // PCM
  header[22] = 2, header[23] = 0;  // channels
  PutLE32(header + 24, 44100);
  PutLE32(header + 28, 176400);
  header[32] = 4, header[33] = 0;   // bytes a frame
  header[34] = 16, header[35] = 0;  // bits
  memcpy(header + 36, "data", 4);
  PutLE32(header + 40, 0xFFFFFFFFu);
  if (fwrite(header, 1, sizeof(header), f) != sizeof(header)) {
    Logg("sound", "WAV capture: write error, capture stopped");
    fclose(f);
    return;
  }
  f_save_to_wav = f;
}

}  // namespace

void WriteSaveToWav(const int16_t* samples, size_t count) {
  if (!f_save_to_wav || count == 0) return;
  // Whole frames only, up to the size a 32-bit header can state.
  size_t room = (WAV_CAPTURE_MAX_BYTES - len_save_to_wav) / 2;
  bool full = count >= room;
  if (full) count = room & ~static_cast<size_t>(1);
  unsigned char chunk[4096];
  size_t done = 0;
  while (done < count) {
    size_t n = count - done < sizeof(chunk) / 2 ? count - done : sizeof(chunk) / 2;
    for (size_t i = 0; i < n; i++) {
      uint16_t v = static_cast<uint16_t>(samples[done + i]);
      chunk[2 * i] = static_cast<unsigned char>(v);
      chunk[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    size_t put = fwrite(chunk, 1, 2 * n, f_save_to_wav);
    len_save_to_wav += static_cast<uint32_t>(put & ~static_cast<size_t>(1));
    if (put != 2 * n) {
      Logg("sound", "WAV capture: write error, capture stopped");
      FinishCapture();
      return;
    }
    done += n;
  }
  if (full) {
    Logg("sound", "WAV capture: the file reached its largest size, capture stopped");
    FinishCapture();
  }
}

void SaveToWav(const char* path) {
  std::lock_guard<std::mutex> hold(PlayerLock());
  StartCapture(path);
}

void CloseSaveToWav() {
  std::lock_guard<std::mutex> hold(PlayerLock());
  FinishCapture();
}
