// Fuzzes volumLoad: the input (after two bytes) becomes a stored file of the
// acting scene, read by its base name, then a file in the scene's folder once
// under each header rule (the coloured and the packed signatures, and the
// input's own header bytes, or another signature when they name one of those).
// A rez between 49 and 512 is brought to 3 ... 48 so that runs stay fast.
// Byte 0: bit 0 keeps the working resolution between the loads (else the volume
// state is reset before each); byte 1: the slot (-1 ... 32).
// A load gives 0 or -1; 0 fills the slot at the file's rez, -1 leaves it as it
// was; every counted buffer is freed at the reset.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness_limits.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "script/expression.h"
#include "script/program.h"
#include "scratch_folder.h"
#include "scriptapi/modelling/volumes.h"

namespace {

constexpr int kMaxRez = 48;
constexpr size_t kHeader = 13;
const char kColoured[] = "ERLv1.2(c)RQT";
const char kPacked[] = "ERLv1.0(c)RQT";
const char kOther[] = "ERLv1.1(c)RQT";

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

int Load(int slot, const char* name) {
  char text[64];
  snprintf(text, sizeof text, "%s", name);
  Variable args[2];
  args[0].ival = slot;
  args[1].text = text;
  args[1].size = int(sizeof text);
  args[1].type = VAR_STRING;
  args[0].owns = args[1].owns = 0;
  const bool inside = slot >= 0 && slot < VOLUM_SLOTS;
  const VolumSlot before = inside ? erls[slot] : VolumSlot{};
  SCRIPT_RUNTIME_ERROR = nullptr;
  const int r = script_load_volum(args);
  SCRIPT_RUNTIME_ERROR = nullptr;
  Check(r == 0 || r == -1);
  if (!inside) {
    Check(r == -1);
  } else if (r == 0) {
    Check(erls[slot].data && erls[slot].rez >= VOLUM_MIN_REZ && erls[slot].rez <= kMaxRez);
    Check(buferls && volum_start == erls[slot].rez);
  } else {
    Check(erls[slot].data == before.data && erls[slot].rez == before.rez);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = scratch::MakeFolder("velmora_volum_load_");
  if (size < 2 || size > FuzzInputRoom(1 << 16)) return 0;
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder.c_str());
  ActualScene = &Scene;
  const bool keep = data[0] & 1;
  const int slot = int(data[1] % 34) - 1;
  std::vector<uint8_t> file(data + 2, data + size);
  if (file.size() >= 17) {
    int rez;
    memcpy(&rez, &file[13], 4);
    if (rez > kMaxRez && rez <= VOLUM_MAX_REZ) rez = VOLUM_MIN_REZ + rez % (kMaxRez - VOLUM_MIN_REZ + 1);
    memcpy(&file[13], &rez, 4);
  }

  VolumReset();
  Scene.DeleteAllInsideFiles();
  Check(Scene.SavingInsideFile("shape.erl", file.data(), int(file.size())) == 1);
  Load(slot, "deep/shape.erl");
  Scene.DeleteAllInsideFiles();

  // The input's own header bytes give the third rule unless they name another.
  std::vector<uint8_t> own(file.begin(), file.begin() + std::min(file.size(), kHeader));
  own.resize(kHeader, 0);
  const bool named = !memcmp(own.data(), kColoured, kHeader) || !memcmp(own.data(), kPacked, kHeader);
  const uint8_t* heads[] = {(const uint8_t*)kColoured, (const uint8_t*)kPacked,
                            named ? (const uint8_t*)kOther : own.data()};
  const std::string path = folder + "/disk.erl";
  for (const uint8_t* head : heads) {
    if (!keep) VolumReset();
    std::vector<uint8_t> disk = file;
    memcpy(disk.data(), head, std::min(disk.size(), kHeader));
    if (!WriteFile(path.c_str(), disk.data(), disk.size())) __builtin_trap();
    Load(slot, "disk.erl");
  }
  remove(path.c_str());
  VolumReset();
  Check(VolumBufferBytes() == 0);
  return 0;
}
