// Sound compositions: WAV loading into compositions, the silence tagger and
// the sounds joined from ranges.
#include "scriptapi/media/compose.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "scriptapi/builtin.h"
#include "scriptapi/media/sound.h"
#include "sound/effects.h"
#include "sound/soundfiles.h"  // Required for: DecodeWavMem(), snd_rescale()

Composition Compos[COMPOSITIONS];
float SILENT_SEUIL = 16.0f, SILENT_PLAGE = 1024.0f;

namespace {

const char kNoComposition[] = "There is 0..128 possible sound decomposition.";
enum { kPause666 = 4410, kPause555 = 10000 };

struct StartEmpty {
  StartEmpty() {
    for (Composition& c : Compos) c.nranges = -1;
  }
} start_empty;

bool CompositionOk(int c, const char* name) {
  if (c >= 0 && c < COMPOSITIONS) return true;
  ScriptRefuse(name, kNoComposition);
  return false;
}

void Empty(Composition* c) {
  free(c->samples);
  c->samples = nullptr;
  c->count = 0;
  c->nranges = -1;
}

// Position p is loud when it and the next two samples pass the threshold.
bool Loud(const int16_t* s, int n, int p, float t) {
  return p + 2 < n && fabsf(float(s[p])) > t && fabsf(float(s[p + 1])) > t && fabsf(float(s[p + 2])) > t;
}

// Samples the range of list element k takes, or -1 when k names no whole range.
long long RangeLength(const Composition& c, int k, int silent) {
  if (k == 666) return kPause666;
  if (k == 555) return kPause555;
  if (k >= c.nranges || k + 1 >= COMPOSITION_PAIRS) return -1;
  const int a = c.ranges[2 * (k + 1)], b = c.ranges[2 * (k + 1) + 1];
  if (a < 0 || b < a || b > c.count) return -1;
  return (long long)(b - a) + silent;
}

int Compose(Variable* args, const char* name, bool scaled) {
  const int n = ArgInt(args, 0), c = ArgInt(args, 1), silent = ArgInt(args, 2);
  if (!ScriptSoundSlotOk(n, name) || !CompositionOk(c, name)) return -1;
  const Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 3), VAR_INT_ARRAY);
  if (!v || !v->idata) return -1;
  const float mul = scaled ? ArgFloat(args, 4) : 1.0f;
  int16_t* work = nullptr;
  const long long total =
      ComposeSamples(Compos[c], v->idata, ScriptVariableElements(v), silent, scaled ? &mul : nullptr, &work);
  if (total <= 0) return -1;
  SOUNDBUFFER* s = ScriptSoundOn() ? ScriptNewSound(name) : nullptr;
  if (!s) {
    free(work);
    return -1;
  }
  s->Fill(work, int(total * 2), 44100);
  free(work);
  ScriptSoundStore(n, s);
  return 0;
}

}  // namespace

void TagSilences(int c) {
  if (c < 0 || c >= COMPOSITIONS) return;
  Composition& comp = Compos[c];
  const int16_t* s = comp.samples;
  const int n = s ? comp.count : 0;
  const float t = SILENT_SEUIL;
  const double w = SILENT_PLAGE;
  const double span = w > 0 ? ceil(w) : 0;
  comp.ranges[0] = 0;
  int j = 0;
  // The first loud position at or after i (n for none), kept as i moves on.
  int next_loud = -1;
  int i = 0;
  while (i < n) {
    if (!(double(i) + 2 + w < double(n))) {
      i++;
      continue;
    }
    if (next_loud < i) {
      next_loud = i;
      while (next_loud < n && !Loud(s, n, next_loud, t)) next_loud++;
    }
    const bool silent = w <= 0 || (w > 0 && double(next_loud) >= double(i) + span);
    if (!silent) {
      i++;
      continue;
    }
    if (j == COMPOSITION_PAIRS - 1) break;  // the last pair runs to the end
    comp.ranges[2 * j + 1] = i;
    j++;
    const int q = next_loud < n ? next_loud : n - 1;
    comp.ranges[2 * j] = q;
    i = q;
  }
  comp.ranges[2 * j + 1] = n;
  comp.nranges = j;
}

long long ComposeSamples(const Composition& comp, const int* list, int elements, int silent, const float* mul,
                         int16_t** out) {
  *out = nullptr;
  if (silent < 0) return -1;
  int count = 0;
  long long total = 0;
  while (count < elements && list[count] >= 0) {
    const long long len = RangeLength(comp, list[count], silent);
    if (len < 0) return -1;
    total += len;
    if (total > SOUND_MAX_SAMPLES) return -1;
    count++;
  }
  if (count == 0 || total == 0) return -1;
  int16_t* work = static_cast<int16_t*>(calloc(size_t(total) * 2 + 128, 1));
  if (!work) return -1;
  long long at = 0;
  for (int i = 0; i < count; i++) {
    const int k = list[i];
    if (k == 666 || k == 555) {
      at += k == 666 ? kPause666 : kPause555;
      continue;
    }
    const int a = comp.ranges[2 * (k + 1)], b = comp.ranges[2 * (k + 1) + 1];
    memcpy(work + at, comp.samples + a, size_t(b - a) * sizeof(int16_t));
    at += (b - a) + silent;
  }
  if (mul)
    for (long long i = 0; i < total; i++) {
      const double x = double(work[i]) * double(*mul);
      work[i] = int16_t(x != x ? 0 : (x > 32767 ? 32767 : (x < -32768 ? -32768 : long(x))));
    }
  *out = work;
  return total;
}

void FreeCompositions() {
  for (Composition& c : Compos) Empty(&c);
}

int script_load_wav_mem(Variable* args) {
  const int c = ArgInt(args, 0);
  if (!CompositionOk(c, "loadWavMemory")) return -1;
  MediaFileBytes file;
  if (MediaFindFile("loadWavMemory", ArgText(args, 1), SOUND_FILE_MAX_BYTES, &file) != MEDIA_FILE_FOUND) return -1;
  SoundPCM pcm;
  if (!DecodeWavMem(file.data, size_t(file.size), &pcm)) {
    Logg("script", "loadWavMemory: not a PCM WAV file of 8 or 16 bits");
    return -1;
  }
  int16_t* resampled = nullptr;
  int count = 0;
  if (pcm.count > 0 && pcm.rate == 44100) {
    // Already at the output rate: kept as read.
    resampled = pcm.samples;
    pcm.samples = nullptr;
    count = pcm.count;
  } else if (pcm.count > 0) {
    resampled = snd_rescale(pcm.samples, pcm.count, pcm.rate);
    count = snd_size_after_rescale;
    if (!resampled) {
      FreeSoundPCM(&pcm);
      return -1;
    }
  }
  Composition& comp = Compos[c];
  Empty(&comp);
  comp.samples = resampled;
  comp.count = count;
  comp.rate = pcm.rate;
  const int read = pcm.count;
  FreeSoundPCM(&pcm);
  if (ArgInt(args, 2)) TagSilences(c);
  return read;
}

int script_free_wav_mem(Variable* args) {
  const int c = ArgInt(args, 0);
  if (!CompositionOk(c, "freeWavMemory")) return -1;
  Empty(&Compos[c]);
  return 0;
}

int script_set_plage(Variable* args) {
  SILENT_SEUIL = ArgFloat(args, 0);
  SILENT_PLAGE = ArgFloat(args, 1);
  return 0;
}

int script_set_nonsilent_plages(Variable* args) {
  const int c = ArgInt(args, 0), tag = ArgInt(args, 1);
  if (!CompositionOk(c, "setSilencePlagesInterval")) return -1;
  if (tag < 0 || tag >= COMPOSITION_PAIRS) {
    ScriptRefuseOverbounds("setSilencePlagesInterval", tag, COMPOSITION_PAIRS);
    return -1;
  }
  Compos[c].ranges[2 * tag] = ArgInt(args, 2);
  Compos[c].ranges[2 * tag + 1] = ArgInt(args, 3);
  Compos[c].nranges = tag;
  return 0;
}

int script_get_plages(Variable* args) {
  const int c = ArgInt(args, 0);
  if (!CompositionOk(c, "getNumPlages")) return -1;
  return Compos[c].nranges;
}

int script_compose_sound(Variable* args) { return Compose(args, "composeSound", false); }
int script_compose_sound_x(Variable* args) { return Compose(args, "composeSoundFactor", true); }
