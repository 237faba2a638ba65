// Sound compositions from any bytes: the input as a stored WAV file of the
// scene read by loadWavMemory and tagged with a threshold and window of the
// input, then joined by a list of the input. A refused file leaves the
// composition empty; a read one keeps its ranges in order within its samples,
// at most 512 pairs; a joined sound is as long as its ranges, pauses and
// silences say.
// Input: [threshold float][window float][silent int16][list length byte][elements int16...][file bytes].
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "input_fields.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scene/qel.h"
#include "scriptapi/media/compose.h"
#include "sound/soundfiles.h"  // Required for: SOUND_MAX_SAMPLES

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const float threshold = TakeField<float>(data, size), window = TakeField<float>(data, size);
  const int silent = TakeField<int16_t>(data, size);
  int list[16];
  const int length = TakeField<uint8_t>(data, size) % 17;
  for (int i = 0; i < length; i++) list[i] = TakeField<int16_t>(data, size);
  ActualScene = &Scene;
  if (!Scene.SavingInsideFile("in.wav", data, int(size))) return 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  Variable args[4];
  for (Variable& a : args) a.owns = 0;
  args[0].fval = threshold;
  args[1].fval = window;
  script_set_plage(args);
  char name[] = "in.wav";
  args[0].ival = 0;
  args[1].text = name;
  args[1].size = sizeof name;
  args[2].ival = 1;
  const int read = script_load_wav_mem(args);
  const Composition& c = Compos[0];
  if (read < 0) {
    if (c.count != 0 || c.samples || c.nranges != -1) abort();
  } else {
    if (c.count < 0 || (c.count > 0 && !c.samples)) abort();
    if (c.nranges < 0 || c.nranges >= COMPOSITION_PAIRS) abort();
    int last = 0;
    for (int k = 0; k < 2 * (c.nranges + 1); k++) {
      if (c.ranges[k] < last || c.ranges[k] > c.count) abort();
      last = c.ranges[k];
    }
    if (c.ranges[2 * c.nranges + 1] != c.count) abort();
    int16_t* out = nullptr;
    const long long total = ComposeSamples(c, list, length, silent, nullptr, &out);
    long long want = 0;
    bool whole = silent >= 0;
    int n = 0;
    for (; n < length && list[n] >= 0 && whole; n++) {
      const int k = list[n];
      if (k == 666 || k == 555)
        want += k == 666 ? 4410 : 10000;
      else if (k < c.nranges)
        want += c.ranges[2 * (k + 1) + 1] - c.ranges[2 * (k + 1)] + silent;
      else
        whole = false;
    }
    if (!whole || n == 0 || want == 0 || want > SOUND_MAX_SAMPLES) want = -1;
    if (total != want || (total > 0) != (out != nullptr)) abort();
    free(out);
  }
  script_free_wav_mem(args);
  Scene.DeleteInsideFile("in.wav");
  SCRIPT_RUNTIME_ERROR = nullptr;
  return 0;
}
