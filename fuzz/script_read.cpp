// Fuzzes the script reader and preparation: the bytes are a script text, read
// between brace lines with includes served from a small in-memory map (which
// holds the input itself and a file that includes itself), prepared with the
// editor's API table (and, in the viewer's mode, a small one), checked against
// the fixed capacities and released.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/prog/translate.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

// Longer texts take the same paths, only slower.
const size_t kMaxText = 65536;

std::string g_input;

char* MapLoader(const char* name, int* length) {
  std::string text;
  if (!strcmp(name, "self.h")) text = "#include \"self.h\"\r\n";
  else if (!strcmp(name, "lib.h")) text = "int fromlib;\r\nstruct L\r\n{\r\nint k;\r\n}\r\n";
  else if (!strcmp(name, "input.h")) text = g_input;
  else return nullptr;
  text = "\r\n" + text;
  char* out = static_cast<char*>(malloc(text.size() + 1));
  if (!out) return nullptr;
  memcpy(out, text.c_str(), text.size() + 1);
  *length = int(text.size());
  return out;
}

int Builtin(Variable*) { return 0; }

const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "PI", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int print(char *s)", nullptr, nullptr, Builtin, nullptr, nullptr},
    {TR_FUNCTION, "int secondarySceneExecuteMethod(...)", nullptr, nullptr, Builtin, nullptr, nullptr},
    {TR_FUNCTION, "int setPos(vector v, float k)", nullptr, nullptr, Builtin, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

void Check(const Program& p) {
  if (p.nglobals < 0 || p.nglobals > p.max_globals) __builtin_trap();
  if (p.nstructs < STRUCT_BUILTINS || p.nstructs > MAX_STRUCTURES) __builtin_trap();
  for (int i = 0; i < p.nstructs; i++)
    if (p.structs[i].nfields > MAX_STRUCT_ENTRIES) __builtin_trap();
  int count = 0;
  for (Fonction* f = p.functions; f; f = f->next) {
    if (++count > MAX_FUNCTIONS) __builtin_trap();
    if (f->nops < 0 || f->nops > MAX_OPERATIONS || f->nvars > p.max_locals || f->nparams > MAX_PARAMETERS)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) size = kMaxText;
  g_input.assign(reinterpret_cast<const char*>(data), size);
  // The text stops at a zero byte, as a script string does.
  g_input = g_input.c_str();
  methodGetDataInclude = MapLoader;
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  for (int viewer = 0; viewer < 2; viewer++) {
    Program* p = new Program(viewer ? 16 : 128);
    if (viewer) p->SetNBArrays(16, 512);
    p->viewer_reader = uint8_t(viewer);
    VirtualTextFile f;
    f.Mem(("{\n" + g_input + "\n}\n").c_str());
    p->ReadProgramFromFile(&f);
    Check(*p);
    // The editor's program binds the whole API table; the viewer's a small one.
    p->Prepare(viewer ? kApi : Translate, kClasses);
    Check(*p);
    p->CleanupFuncs();
    p->CleanupMainFuncs();
    p->ReInit();
    p->Release();
    f.Free();
    delete p;
  }
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  SetFnDebug(nullptr);
  return 0;
}
