// Fuzzes the reader of web.cfg in the user data folder: the input as the file,
// read. The web host it keeps is either empty or a terminated plain host name
// (letters, digits, dots and dashes) that the file names on a "webhost" line
// in square brackets.
#include <stdint.h>
#include <string.h>

#include <string>

#include "harness_limits.h"
#include "net/web.h"
#include "scratch_folder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = scratch::MakeFolder("web_config_");
  if (!WriteFile((folder + "/web.cfg").c_str(), data, size)) __builtin_trap();
  memset(WEBHOST, 'x', sizeof WEBHOST);
  ReadWebConfig(folder.c_str());
  const size_t n = strnlen(WEBHOST, sizeof WEBHOST);
  Check(n < sizeof WEBHOST);
  if (n == 0) return 0;
  for (size_t i = 0; i < n; i++) Check(Plain(WEBHOST[i]));
  const std::string text((const char*)data, size);
  Check(text.find("webhost") != std::string::npos);
  Check(text.find("[" + std::string(WEBHOST) + "]") != std::string::npos);
  return 0;
}
