// The stand-ins of pending built-ins: each fails through RegistryPendingFailure
// under its entry's script name, which is cut from the signature at compile time.
#include "script/registrystubs.h"

#include <stddef.h>  // Required for: size_t

#include "script/registry.h"

namespace {

// Length and start of the script name in a signature (see RegistryScriptName).
constexpr size_t NameEnd(const char* s, size_t n) {
  size_t open = 0;
  for (size_t i = 0; i < n; i++)
    if (s[i] == '(') open = i;
  return open;
}
constexpr size_t NameStart(const char* s, size_t n) {
  size_t start = NameEnd(s, n);
  while (start > 0 && s[start - 1] != ' ' && s[start - 1] != '*' && s[start - 1] != '=') start--;
  return start;
}
template <size_t N>
constexpr size_t NameLength(const char (&s)[N]) {
  return NameEnd(s, N - 1) - NameStart(s, N - 1);
}

template <size_t L>
struct ScriptName {
  char text[L + 1];
};
template <size_t L, size_t N>
constexpr ScriptName<L> NameOf(const char (&s)[N]) {
  ScriptName<L> out{};
  const size_t start = NameStart(s, N - 1);
  for (size_t i = 0; i < L; i++) out.text[i] = s[start + i];
  out.text[L] = 0;
  return out;
}

}  // namespace

#define REG_NAME(entry, signature) \
  static constexpr ScriptName<NameLength(signature)> kName##entry = NameOf<NameLength(signature)>(signature);
#define REG_STUB_PENDING_I(entry, signature) \
  REG_NAME(entry, signature)                 \
  int PendingEntry##entry(Variable*) { return RegistryPendingFailure(kName##entry.text); }
#define REG_STUB_PENDING_F(entry, signature) \
  REG_NAME(entry, signature)                 \
  float PendingEntry##entry(Variable*) { return (float)RegistryPendingFailure(kName##entry.text); }
#define REG_STUB_PENDING_P(entry, signature) \
  REG_NAME(entry, signature)                 \
  int PendingEntry##entry(Variable*, Program*) { return RegistryPendingFailure(kName##entry.text); }
#define REG_STUB_BUILT_I(entry, signature)
#define REG_STUB_BUILT_F(entry, signature)
#define REG_STUB_BUILT_P(entry, signature)
#define REG_FN(entry, slot, signature, function, state, area) REG_STUB_##state##_##slot(entry, signature)
#include "script/registry_functions.def"
#undef REG_FN
