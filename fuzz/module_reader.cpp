// Fuzzes the scene-module reader: the input, cut at "####FILE####" into up to
// four files, becomes the ".qel" files of a temporary Modules folder, which
// InitModules lists. Every record must stay terminated, name a file of the
// folder, carry flags of 0 or 1, and take its name as the rules give it: "null"
// without an announced text, else the first quoted text or the file name.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/frame/modules.h"
#include "foundation/globals.h"
#include "harness_limits.h"
#include "menu_titles.h"
#include "script/rsscript.h"
#include "scratch_folder.h"

namespace {

const char kCut[] = "####FILE####";
enum { FILES = 4, HEADER = 360, TEXT_FLAG = 336, TEXT = 4096 };

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The name the rules give a file's bytes.
std::string Expected(const std::string& bytes, const std::string& file) {
  std::string text = "\"null\"";
  if (bytes.size() >= HEADER && bytes[TEXT_FLAG] != 0) text = bytes.substr(HEADER, TEXT);
  text = text.substr(0, strlen(text.c_str()));  // the text ends at its first zero byte
  if (const char* quoted = RSSQuotedText(text.c_str())) return std::string(quoted).substr(0, 1023);
  return file.substr(0, file.find(".qel"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string made = scratch::MakeFolder("velmora_modules_fuzz_");
    mkdir((made + "/Modules").c_str(), 0700);
    return made;
  }();
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
  const std::string input((const char*)data, size);
  std::vector<std::string> parts;
  for (size_t at = 0; parts.size() < FILES;) {
    const size_t cut = input.find(kCut, at);
    parts.push_back(input.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
    if (cut == std::string::npos) break;
    at = cut + sizeof kCut - 1;
  }
  std::vector<std::string> files;
  for (size_t i = 0; i < parts.size(); i++) {
    files.push_back("m" + std::to_string(i) + ".qel");
    const std::string path = folder + "/Modules/" + files.back();
    if (!WriteFile(path.c_str(), (const uint8_t*)parts[i].data(), parts[i].size())) __builtin_trap();
  }

  InitModules();
  Check(nModulesApp == (int)files.size());
  for (int i = 0; i < nModulesApp; i++) {
    const ModuleAppRecord& m = ModulesApp[i];
    Check(memchr(m.name, 0, sizeof m.name) && memchr(m.path, 0, sizeof m.path) && memchr(m.title, 0, sizeof m.title));
    Check(m.superRendu == 0 || m.superRendu == 1);
    Check(m.sharedTextures == 0 || m.sharedTextures == 1);
    Check(!strcmp(m.name, m.title));
    const std::string prefix = folder + "/Modules/";
    Check(!strncmp(m.path, prefix.c_str(), prefix.size()));
    const std::string file = m.path + prefix.size();
    size_t k = 0;
    while (k < files.size() && files[k] != file) k++;
    Check(k < files.size());
    Check(Expected(parts[k], file) == m.name);
    if (!strcmp(m.name, "null") && (parts[k].size() < HEADER || parts[k][TEXT_FLAG] == 0))
      Check(m.superRendu == 0 && m.sharedTextures == 0);
  }
  // Module names become the bar's titles.
  menu_titles::CheckMainMenuRebuild();
  for (const std::string& f : files) unlink((folder + "/Modules/" + f).c_str());
  return 0;
}
