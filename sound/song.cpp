// The readers' byte stream (file or sized memory block) and the release of a
// tracker song.
#include "sound/song.h"

#include <cstdlib>  // Required for: calloc(), free()
#include <cstring>  // Required for: memcpy(), memset()
#include <new>      // Required for: std::nothrow

#include "foundation/regularfile.h"

SNDMyFILE* SNDMyfopen(const char* path, const char* /*mode*/) {
  SNDMyFILE* stream = new (std::nothrow) SNDMyFILE{};
  if (!stream) return nullptr;
  long long size = 0;
  stream->file = path ? OpenRegularFile(path, &size) : nullptr;
  stream->size = stream->file ? static_cast<size_t>(size) : 0;
  if (!stream->file) stream->failed = 1;
  return stream;
}

SNDMyFILE* SNDMyfopenMem(const void* data, size_t size, const char* /*mode*/) {
  SNDMyFILE* stream = new (std::nothrow) SNDMyFILE{};
  if (!stream) return nullptr;
  stream->data = static_cast<const unsigned char*>(data);
  stream->size = data ? size : 0;
  return stream;
}

size_t SNDMyfread(void* buffer, size_t size, size_t count, SNDMyFILE* stream) {
  if (!stream || (size && count > static_cast<size_t>(-1) / size)) {
    if (stream) stream->failed = 1;
    return 0;
  }
  size_t bytes = size * count;
  if (bytes == 0) return 0;
  if (bytes > SNDMyfleft(stream)) {
    stream->failed = 1;
    return 0;
  }
  if (stream->file) {
    if (fread(buffer, 1, bytes, stream->file) != bytes) {
      stream->failed = 1;
      return 0;
    }
  } else {
    memcpy(buffer, stream->data + stream->pos, bytes);
    stream->pos += static_cast<int>(bytes);
  }
  return bytes;
}

long SNDMyftell(SNDMyFILE* stream) {
  if (!stream) return 0;
  return stream->file ? ftell(stream->file) : stream->pos;
}

bool SNDMyfset(SNDMyFILE* stream, long offset) {
  if (!stream) return false;
  if (offset < 0 || static_cast<unsigned long>(offset) > stream->size) {
    stream->failed = 1;
    return false;
  }
  if (stream->file) {
    if (fseek(stream->file, offset, SEEK_SET) != 0) {
      stream->failed = 1;
      return false;
    }
  } else {
    stream->pos = static_cast<int>(offset);
  }
  return true;
}

long SNDMyfsize(SNDMyFILE* stream) { return stream ? static_cast<long>(stream->size) : 0; }

size_t SNDMyfleft(const SNDMyFILE* stream) {
  if (!stream) return 0;
  long pos = stream->file ? ftell(stream->file) : stream->pos;
  if (pos < 0 || static_cast<unsigned long>(pos) >= stream->size) return 0;
  return stream->size - static_cast<size_t>(pos);
}

void SNDMyfclose(SNDMyFILE* stream) {
  if (!stream) return;
  if (stream->file) fclose(stream->file);
  delete stream;
}

void ZeroMemory(void* buffer, size_t length) {
  if (buffer && length) memset(buffer, 0, length);
}

Mod* NewModSong() { return static_cast<Mod*>(calloc(1, sizeof(Mod))); }

void FreeModPatterns(Mod* song) {
  if (!song || !song->patterns) {
    if (song) song->nPatterns = 0;
    return;
  }
  for (int p = 0; p < song->nPatterns; p++)
    for (int c = 0; c < MOD_MAX_CHANNELS; c++) {
      free(song->patterns[p].channels[c]);
      song->patterns[p].channels[c] = nullptr;
    }
  free(song->patterns);
  song->patterns = nullptr;
  song->nPatterns = 0;
}

void FreeTempModSong(Mod* song) {
  if (!song) return;
  FreeModPatterns(song);
  if (song->isS3M) {
    int n = song->nInstruments < MOD_MAX_SAMPLES ? song->nInstruments : MOD_MAX_SAMPLES - 1;
    for (int i = 1; i <= n; i++) {
      free(song->samples[i].data);
      song->samples[i].data = nullptr;
    }
  } else if (!song->isXM) {
    for (int i = 1; i <= 31; i++) {
      free(song->samples[i].data);
      song->samples[i].data = nullptr;
    }
  } else {
    int n = song->nInstruments < MOD_MAX_INSTRUMENTS ? song->nInstruments : MOD_MAX_INSTRUMENTS - 1;
    for (int i = 1; i <= n; i++) {
      XMInstrument& instrument = song->instruments[i];
      if (!instrument.samples) continue;
      for (int s = 0; s < instrument.nSamples; s++) {
        free(instrument.samples[s].data);
        instrument.samples[s].data = nullptr;
      }
      free(instrument.samples);
      instrument.samples = nullptr;
    }
  }
}

void ClearModSong(Mod* song) {
  if (!song) return;
  FreeTempModSong(song);
  memset(song, 0, sizeof *song);
}

void FreeModSong(Mod* song) {
  if (!song) return;
  FreeTempModSong(song);
  free(song);
}
