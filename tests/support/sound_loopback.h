// OpenAL loopback devices for the sound tests: stereo 16-bit at 44,100 Hz,
// rendered to memory on demand, so no sound server is needed.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>  // Required for: setenv()
#include <vector>

#include "sound/effects.h"

namespace soundtest {

inline const int* LoopbackAttributes() {
  static const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                   ALC_FREQUENCY, 44100, 0};
  return attributes;
}

// Keeps OpenAL from probing for a sound server (whose client threads the race
// checks would report) unless the environment names back ends already.
inline void QuietSoundBackEnds() { setenv("ALSOFT_DRIVERS", "null", 0); }

// A SoundDeviceHook: opens a loopback device in place of the default one.
inline ALCdevice* OpenLoopbackDevice(const int** attributes) {
  QuietSoundBackEnds();
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  *attributes = LoopbackAttributes();
  return open ? open(nullptr) : nullptr;
}

// The next frames stereo frames of the current context's loopback device.
inline std::vector<int16_t> RenderLoopback(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCcontext* context = alcGetCurrentContext();
  if (render && context && frames > 0) render(alcGetContextsDevice(context), out.data(), frames);
  return out;
}

// InitSound on a loopback device for the life of the object.
struct LoopbackSound {
  LoopbackSound() {
    SetSoundDeviceHook(OpenLoopbackDevice);
    ok = InitSound() == 1;
  }
  ~LoopbackSound() {
    DeInitSound();
    SetSoundDeviceHook(nullptr);
  }
  bool ok = false;
};

// A loopback device and current context made without InitSound.
struct LoopbackContext {
  LoopbackContext() {
    QuietSoundBackEnds();
    const int* attributes = nullptr;
    device = OpenLoopbackDevice(&attributes);
    if (device) context = alcCreateContext(device, attributes);
    if (context) alcMakeContextCurrent(context);
  }
  ~LoopbackContext() {
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
  bool ok() const { return context != nullptr; }
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

// Pearson correlation of two equally long series.
template <typename A, typename B>
double Correlation(const A* a, const B* b, size_t n) {
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; i++) ma += a[i], mb += b[i];
  if (n == 0) return 0;
  ma /= n, mb /= n;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < n; i++) {
    double da = a[i] - ma, db = b[i] - mb;
    sab += da * db, saa += da * da, sbb += db * db;
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

}  // namespace soundtest
