// The immediate-mode interface's FILLTEXT reading a file of the scene's folder
// made of the input's bytes (long lines, no newline, zero bytes) into an item's
// lines from a first line the input picks (up to and past the last), then the
// list drawn with rows of the input, its lines read back into a short text and
// the item freed. The lines read must be those of the file as a line reader
// gives them: newlines kept, at most 1,023 characters each, a zero byte ending
// the text of its line, none past line 4,095; the result is the index after the
// last one, and the lines before the first are left as they were.
// Input: [first line byte pair][rows byte][file bytes].
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse, Bouton
#include "foundation/globals.h"     // Required for: parentdir
#include "foundation/scriptfiles.h"  // Required for: ScriptFilesOpen()
#include "recording_render.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scratch_folder.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/media/immediate.h"

namespace {

// The scratch folder, opened as the scene folder of the path check.
const std::string& Folder() {
  static const std::string folder = [] {
    const std::string f = scratch::MakeFolder("velmora_interface_filltext_");
    ScriptFilesOpen(f.c_str(), "");
    return f;
  }();
  return folder;
}

// The file's lines as fgets reads them into 1,024 bytes, each cut at its first zero byte.
std::vector<std::string> Expected(const uint8_t* data, size_t size, int first) {
  std::vector<std::string> lines;
  size_t p = 0;
  for (int n = first; n < IMMEDIATE_LINES && p < size; ++n) {
    size_t e = p;
    while (e < size && e - p < IMMEDIATE_LINE - 1 && data[e] != '\n') ++e;
    if (e < size && e - p < IMMEDIATE_LINE - 1 && data[e] == '\n') ++e;
    std::string line((const char*)data + p, e - p);
    lines.push_back(line.substr(0, line.find('\0')));
    p = e;
  }
  return lines;
}

int Call(Variable* args, int item, int value, int op, char* text, int size) {
  args[0].ival = item;
  args[1].ival = value;
  args[2].ival = op;
  args[3].text = text;
  args[3].size = size;
  args[3].literal = 0;
  args[3].owns = 0;
  args[3].type = VAR_STRING;
  return script_interface(args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzOpenRecordingRender();
  DuzodClearLog();
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", Folder().c_str());
  snprintf(parentdir, sizeof parentdir, "%s", Folder().c_str());
  const size_t head = size < 3 ? size : 3;
  const int first = head >= 2 ? (int)((data[0] << 8 | data[1]) % (IMMEDIATE_LINES + 8)) : 0;
  const int rows = head >= 3 ? data[2] % 40 : 0;
  const std::string path = Folder() + "/lines.txt";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size > head && fwrite(data + head, 1, size - head, f) != size - head) __builtin_trap();
  fclose(f);
  Variable args[4] = {};
  char name[] = "lines.txt";
  // A line before the first, which the reading must keep.
  char kept[] = "kept\n";
  const int item = 7;
  if (first > 0) Call(args, item, first - 1, IMM_FILL, kept, sizeof kept);
  ImmediateItem& it = items[item];
  const std::vector<std::string> expected = first < IMMEDIATE_LINES ? Expected(data + head, size - head, first)
                                                                    : std::vector<std::string>{};
  SCRIPT_RUNTIME_ERROR = nullptr;
  const int result = Call(args, item, first, IMM_FILLTEXT, name, sizeof name);
  if (first >= IMMEDIATE_LINES) {
    if (result != -1 || !SCRIPT_RUNTIME_ERROR) abort();
  } else if (result != first + (int)expected.size()) {
    fprintf(stderr, "FILLTEXT gave %d, expected %d\n", result, first + (int)expected.size());
    abort();
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  for (size_t k = 0; k < expected.size(); ++k) {
    const char* l = it.lines ? it.lines[first + k] : nullptr;
    if (!l || strnlen(l, IMMEDIATE_LINE) >= (size_t)IMMEDIATE_LINE || expected[k] != l) {
      fprintf(stderr, "line %zu differs\n", first + k);
      abort();
    }
  }
  if (first > 0 && first < IMMEDIATE_LINES && (!it.lines || strcmp(it.lines[first - 1], kept) != 0)) abort();
  // The list drawn under a click, each line read back into 16 bytes.
  it.kind = IMM_LIST;
  it.rows = rows;
  it.first = first > 4 ? first - 4 : 0;
  it.x = 0, it.y = 0, it.w = 64, it.h = 16;
  xMouse = 10, yMouse = 20, Bouton[0] = 1;
  args[2].ival = IMM_DRAW;
  script_interface(args);
  char back[16];
  for (size_t k = 0; k < expected.size() && k < 64; ++k) {
    memset(back, 'x', sizeof back);
    Call(args, item, first + (int)k, IMM_GETTEXT, back, sizeof back);
    if (!memchr(back, 0, sizeof back) || strncmp(back, expected[k].c_str(), sizeof back - 1) != 0) abort();
  }
  Call(args, item, 0, IMM_FREE, name, sizeof name);
  it = ImmediateItem{};
  xMouse = yMouse = 0;
  Bouton[0] = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  return 0;
}
