// The Ogg Vorbis music player: decoding a block at a time from the bytes in
// memory, the volume and level rule, and the thread feeding OpenAL.
#include "sound/oggplayer.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>   // Required for: fclose(), snprintf()
#include <cstdlib>  // Required for: malloc(), calloc(), free()
#include <cstring>  // Required for: memcpy(), memmove(), memset()
#include <system_error>
#include <thread>

#include "foundation/debuglog.h"
#include "foundation/regularfile.h"
#include "image/imagedata.h"
#include "sound/playstate.h"

OGGFILEDATA oggdataActual = {nullptr, 0, 0};
OggVorbis_File ActualFile;
int16_t* OGG_Buffer = nullptr;
unsigned char* OGG_BufferTmp = nullptr;
int OGG_pos = 0;

std::atomic<int> OGG_Status{0};
std::atomic<int> OGG_Playing{0};
std::atomic<int> OGG_looping{0};
std::atomic<float> OGG_Volume{1.0f};
std::atomic<int> EXITOGGPLAY{0}, OGGTERMINATED{0};
std::atomic<int> OGG_Rate{44100}, OGG_Channels{2};
std::atomic<unsigned> OGG_Source{0};

namespace {

constexpr int kOggMaxRate = 384000;
constexpr int kOggQueued = 3;

bool oggDecoderOpen = false;  // ActualFile holds a decoder to clear
long oggPassBytes = 0;        // decoded since the stream was last opened
std::thread oggThread;
ALuint oggBuffers[kOggQueued] = {};
bool oggBuffersMade = false;

void OggSleep() { std::this_thread::sleep_for(std::chrono::microseconds(100)); }

void OggClearDecoder() {
  if (oggDecoderOpen) ov_clear(&ActualFile);
  oggDecoderOpen = false;
}

void OggFreeData() {
  free(oggdataActual.data);
  oggdataActual.data = nullptr;
  oggdataActual.size = 0;
  oggdataActual.pos = 0;
}

// Opens the memory stream from its start; false (logged) when the decoder
// refuses it or it has a channel count other than 1 or 2 or an unusable rate.
bool OggOpenStream() {
  oggdataActual.pos = 0;
  if (OggOpenMemory(&oggdataActual, &ActualFile) != 0) return false;
  oggDecoderOpen = true;
  ov_comment(&ActualFile, -1);
  const vorbis_info* info = ov_info(&ActualFile, -1);
  if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1 || info->rate > kOggMaxRate) {
    char text[96];
    snprintf(text, sizeof text, "Ogg stream of %d channels at %ld Hz refused", info ? info->channels : 0,
             info ? info->rate : 0L);
    Logg("sound", text);
    OggClearDecoder();
    return false;
  }
  OGG_Channels.store(info->channels, std::memory_order_relaxed);
  OGG_Rate.store(static_cast<int>(info->rate), std::memory_order_relaxed);
  oggPassBytes = 0;
  return true;
}

// Ends decoding: the decoder and the compressed bytes are released.
void OggEndStream() {
  OggClearDecoder();
  OggFreeData();
}

// Appends one decoder read to the staging block; 1 for audio, 0 at the end
// of the stream, -1 for an error or a link whose channel count changed.
int OggReadMore() {
  const int channels = OGG_Channels.load(std::memory_order_relaxed);
  const int want = channels == 1 ? OGG_READ_BYTES / 2 : OGG_READ_BYTES;
  char* at = reinterpret_cast<char*>(OGG_BufferTmp) + OGG_pos;
  int link = 0;
  const long n = ov_read(&ActualFile, at, want, 0, 2, 1, &link);
  if (n <= 0) return n < 0 ? -1 : 0;
  const vorbis_info* info = ov_info(&ActualFile, -1);
  if (info == nullptr || info->channels != channels || n > want) return -1;
  oggPassBytes += n;
  if (channels == 2) {
    OGG_pos += static_cast<int>(n & ~3L);
    return 1;
  }
  // Mono: each sample into both channels, from the end so nothing is
  // overwritten before it is read.
  const long samples = n / 2;
  for (long i = samples - 1; i >= 0; i--) {
    int16_t s;
    memcpy(&s, at + 2 * i, 2);
    memcpy(at + 4 * i, &s, 2);
    memcpy(at + 4 * i + 2, &s, 2);
  }
  OGG_pos += static_cast<int>(samples * 4);
  return 1;
}

void OggDeleteSource() {
  const ALuint source = OGG_Source.exchange(0);
  if (source != 0) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
  }
  if (oggBuffersMade) alDeleteBuffers(kOggQueued, oggBuffers);
  oggBuffersMade = false;
}

void OggFillBuffer(ALuint buffer) {
  OGG_MixNext(OGG_BLOCK_FRAMES);
  alBufferData(buffer, AL_FORMAT_STEREO16, OGG_Buffer, OGG_BLOCK_BYTES, OGG_Rate.load(std::memory_order_relaxed));
}

// Starts the thread on the opened stream.
void OggStartThread() {
  OGG_Playing.store(1);
  EXITOGGPLAY.store(0);
  OGGTERMINATED.store(0);
  try {
    oggThread = std::thread(ThreadOggMixerProc);
  } catch (const std::system_error&) {
    Logg("sound", "Ogg player thread could not start");
    OGG_CloseDecoder();
    OGG_Playing.store(0);
  }
}

}  // namespace

bool OGG_OpenDecoder(unsigned char* data, uint32_t size, int loop) {
  if (OGG_Playing.load()) {  // the thread owns the stream and blocks
    free(data);
    return false;
  }
  OggEndStream();
  free(OGG_Buffer);
  free(OGG_BufferTmp);
  OGG_Buffer = nullptr;
  OGG_BufferTmp = nullptr;
  OGG_Status.store(1, std::memory_order_relaxed);
  OGG_looping.store(loop == 1 ? 1 : 0, std::memory_order_relaxed);
  oggdataActual.data = data;
  oggdataActual.size = data ? size : 0;
  oggdataActual.pos = 0;
  if (!data || !OggOpenStream()) {
    OggFreeData();
    OGG_Status.store(0, std::memory_order_relaxed);
    return false;
  }
  OGG_pos = 0;
  OGG_Buffer = static_cast<int16_t*>(calloc(OGG_BLOCK_FRAMES * 2, sizeof(int16_t)));
  OGG_BufferTmp = static_cast<unsigned char*>(calloc(OGG_STAGING_BYTES, 1));
  if (!OGG_Buffer || !OGG_BufferTmp) {
    OGG_CloseDecoder();
    return false;
  }
  return true;
}

void OGG_CloseDecoder() {
  OggEndStream();
  free(OGG_Buffer);
  free(OGG_BufferTmp);
  OGG_Buffer = nullptr;
  OGG_BufferTmp = nullptr;
  OGG_pos = 0;
  OGG_Status.store(0, std::memory_order_relaxed);
}

void OGG_ApplyVolume(int frames) {
  if (!OGG_Buffer) return;
  if (frames > OGG_BLOCK_FRAMES) frames = OGG_BLOCK_FRAMES;
  const float volume = OGG_Volume.load(std::memory_order_relaxed);
  for (int i = 0; i < 2 * frames; i++) {
    const float v = OGG_Buffer[i] * volume;
    // Saturated before the conversion, which would be undefined out of range.
    int16_t s;
    if (v >= 32767.0f)
      s = 32767;
    else if (v <= -32768.0f)
      s = -32768;
    else if (v == v)
      s = static_cast<int16_t>(static_cast<int>(v));
    else
      s = 0;
    OGG_Buffer[i] = s;
  }
}

int16_t* OGG_MixNext(int frames) {
  if (!OGG_Buffer || !OGG_BufferTmp) return OGG_Buffer;
  if (frames < 0) frames = 0;
  if (frames > OGG_BLOCK_FRAMES) frames = OGG_BLOCK_FRAMES;
  const int need = frames * 4;
  unsigned char* block = reinterpret_cast<unsigned char*>(OGG_Buffer);
  bool filled = false;
  if (OGG_Status.load(std::memory_order_relaxed) == 1) {
    for (;;) {
      if (OGG_pos >= need) {
        memcpy(block, OGG_BufferTmp, need);
        memmove(OGG_BufferTmp, OGG_BufferTmp + need, OGG_pos - need);
        OGG_pos -= need;
        filled = true;
        break;
      }
      const int got = oggDecoderOpen ? OggReadMore() : -1;
      if (got > 0) continue;
      if (got < 0) {
        OggEndStream();
        break;
      }
      // The end: start again when looping, unless a whole pass gave no audio.
      OggClearDecoder();
      if (OGG_looping.load(std::memory_order_relaxed) == 1 && oggPassBytes > 0) {
        const int channels = OGG_Channels.load(std::memory_order_relaxed);
        if (OggOpenStream() && OGG_Channels.load(std::memory_order_relaxed) == channels) continue;
        Logg("sound", "Ogg stream could not be restarted");
      }
      OggEndStream();
      break;
    }
    if (!filled) {
      memcpy(block, OGG_BufferTmp, OGG_pos);
      memset(block + OGG_pos, 0, OGG_BLOCK_BYTES - OGG_pos);
      OGG_pos = 0;
      OGG_Status.store(0, std::memory_order_relaxed);
      filled = true;
    }
  }
  if (!filled) memset(block, 0, OGG_BLOCK_BYTES);
  OGG_ApplyVolume(frames);
  if (GET_EQUALIZER.load(std::memory_order_relaxed) && frames > 0) {
    long left = 0, right = 0;
    for (int i = 0; i < frames; i++) {
      left += OGG_Buffer[2 * i] < 0 ? -OGG_Buffer[2 * i] : OGG_Buffer[2 * i];
      right += OGG_Buffer[2 * i + 1] < 0 ? -OGG_Buffer[2 * i + 1] : OGG_Buffer[2 * i + 1];
    }
    ValueLeft.store(SaturateSample(static_cast<int>(left / frames)), std::memory_order_relaxed);
    ValueRight.store(SaturateSample(static_cast<int>(right / frames)), std::memory_order_relaxed);
  }
  return OGG_Buffer;
}

void ThreadOggMixerProc() {
  ALuint source = 0;
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    source = 0;
  } else {
    alGenBuffers(kOggQueued, oggBuffers);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &source);
      source = 0;
    } else {
      oggBuffersMade = true;
    }
  }
  if (source != 0) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    // Left and right straight to the output's sides, not panned as positions.
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    for (ALuint buffer : oggBuffers) OggFillBuffer(buffer);
    alSourceQueueBuffers(source, kOggQueued, oggBuffers);
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) Logg("sound", "Ogg player source could not start");
    OGG_Source.store(source, std::memory_order_release);
  } else {
    Logg("sound", "Ogg player has no OpenAL source");
  }
  while (!EXITOGGPLAY.load(std::memory_order_acquire)) {
    if (source != 0) {
      ALint processed = 0, state = AL_PLAYING;
      alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      // One played buffer stays queued while the source plays; a source that
      // ran dry gets every buffer new, so nothing old plays again.
      const int refill = state == AL_PLAYING ? processed - 1 : processed;
      for (int i = 0; i < refill; i++) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        OggFillBuffer(buffer);
        alSourceQueueBuffers(source, 1, &buffer);
      }
      if (refill > 0 && state != AL_PLAYING) alSourcePlay(source);
    }
    OggSleep();
  }
  OGGTERMINATED.store(1, std::memory_order_release);
}

const char* OGG_PlayMem(char* data, int size, int loop) {
  if (OGG_Playing.load()) return "Close OGG player before";
  unsigned char* copy = nullptr;
  if (data && size > 0) {
    copy = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (copy) memcpy(copy, data, static_cast<size_t>(size));
  }
  if (!copy) return nullptr;
  if (OGG_OpenDecoder(copy, static_cast<uint32_t>(size), loop)) OggStartThread();
  return nullptr;
}

void readOGGFILE(char* path, OGGFILEDATA* stream) {
  if (!stream) return;
  stream->data = nullptr;
  stream->size = 0;
  stream->pos = 0;
  size_t size = 0;
  unsigned char* data = path ? ReadWholeFile(path, &size, OGG_FILE_MAX_BYTES) : nullptr;
  if (!data) return;
  stream->data = data;
  stream->size = static_cast<uint32_t>(size);
}

const char* OGG_Play(char* path, int loop) {
  if (OGG_Playing.load()) return "Close OGG player before";
  OGGFILEDATA file;
  readOGGFILE(path, &file);
  if (!file.data) return "File doesn't exist";
  // The file's block becomes the stream's: no second copy.
  if (OGG_OpenDecoder(file.data, file.size, loop)) OggStartThread();
  return nullptr;
}

void OGG_Stop() {
  if (OGG_Playing.load()) {
    if (oggThread.joinable()) {
      OGGTERMINATED.store(0);
      EXITOGGPLAY.store(1, std::memory_order_release);
      while (!OGGTERMINATED.load(std::memory_order_acquire)) OggSleep();
      oggThread.join();
    }
    OggDeleteSource();
    OGG_CloseDecoder();
  }
  OGG_Playing.store(0);
}

void OGG_SetVolume(float v) { OGG_Volume.store(v, std::memory_order_relaxed); }
void OGG_Suspend() {}
void OGG_Resume() {}

int OGG_FileExist(const char* path) {
  FILE* f = path ? OpenRegularFile(path) : nullptr;
  if (!f) return 0;
  fclose(f);
  return 1;
}
