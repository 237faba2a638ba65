// Fuzzes strscan's format check and scan: a format and a text from the input
// against fixed destinations (ints, floats and char arrays of several
// capacities, each array followed by guard bytes on the heap). A scan writes
// only an int destination's int, a float destination's float and inside an
// array; every other byte of the records, the guards and the text stay as
// they were.
//
// Input: byte 0 the destination count (mod 13), then one byte per destination
// choosing its kind, then the format up to a zero byte, then the text.
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "script/program.h"  // Required for: Variable
#include "scriptapi/data/strings.h"

namespace {

const int kCapacities[4] = {1, 2, 5, 64};
const size_t kGuard = 64;

// Kind 0 an int, 1 a float, 2 to 5 a char array of kCapacities[kind - 2].
struct Destination {
  Variable record;
  std::vector<char> bytes;
};

bool Same(const Variable& a, const Variable& b) {
  return a.type == b.type && a.struct_type == b.struct_type && a.name == b.name && a.ival == b.ival &&
         memcmp(&a.fval, &b.fval, sizeof a.fval) == 0 && a.text == b.text && a.ival0 == b.ival0 &&
         memcmp(&a.fval0, &b.fval0, sizeof a.fval0) == 0 && a.idata == b.idata && a.fdata == b.fdata &&
         a.init_data == b.init_data && a.init_len == b.init_len && a.size == b.size && a.dim2 == b.dim2 &&
         a.line == b.line && a.owns == b.owns && a.byref == b.byref && a.keep_init == b.keep_init &&
         a.literal == b.literal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t count = data[0] % 13;
  if (size < 1 + count) return 0;
  std::vector<std::unique_ptr<Destination>> dests;
  for (size_t k = 0; k < count; ++k) {
    const int kind = data[1 + k] % 6;
    auto d = std::make_unique<Destination>();
    if (kind == 0) {
      d->record.type = VAR_INT;
    } else if (kind == 1) {
      d->record.type = VAR_FLOAT;
    } else {
      d->bytes.assign(size_t(kCapacities[kind - 2]) + kGuard, '\x5a');
      d->record.type = VAR_STRING;
      d->record.text = d->bytes.data();
      d->record.size = kCapacities[kind - 2];
      d->record.owns = 0;
    }
    d->record.ival = 0x13579bdf;
    d->record.fval = 2.5f;
    dests.push_back(std::move(d));
  }
  const char* rest = reinterpret_cast<const char*>(data + 1 + count);
  const size_t restBytes = size - 1 - count;
  const char* zero = static_cast<const char*>(memchr(rest, 0, restBytes));
  const std::string format(rest, zero ? size_t(zero - rest) : restBytes);
  const std::string text = zero ? std::string(zero + 1, restBytes - format.size() - 1) : std::string();
  const std::string textBefore = text;

  std::vector<Variable> before;
  std::vector<Variable*> records;
  for (auto& d : dests) {
    before.push_back(d->record);
    records.push_back(&d->record);
  }
  if (ScriptScanInto(text.c_str(), format.c_str(), records.data(), int(records.size())) != 0) __builtin_trap();
  if (text != textBefore) __builtin_trap();
  for (size_t k = 0; k < dests.size(); ++k) {
    Variable after = dests[k]->record;
    // The one field a scan may write, put back before comparing the rest.
    if (after.type == VAR_INT) after.ival = before[k].ival;
    if (after.type == VAR_FLOAT) after.fval = before[k].fval;
    if (!Same(after, before[k])) __builtin_trap();
    const std::vector<char>& bytes = dests[k]->bytes;
    for (size_t i = bytes.empty() ? 0 : bytes.size() - kGuard; i < bytes.size(); ++i)
      if (bytes[i] != '\x5a') __builtin_trap();
  }
  return 0;
}
