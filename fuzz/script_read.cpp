// Fuzzes the script reader and preparation: the bytes are a script text, read
// between brace lines with includes served from a small in-memory map (which
// holds the input itself and a file that includes itself), prepared with the
// editor's API table (and, in the viewer's mode, a small one), checked against
// the fixed capacities and released. A short text is also read with each
// definition rewriting the rest of the text at once: the text and the messages
// must be the same.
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
// Texts up to this size are also read the slow way, to compare.
const size_t kCompared = 8192;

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

std::string Messages() {
  std::string s;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) s += std::string(e->data) + "\n";
  return s;
}

// The text and messages of a read of the input, each definition written at once.
void ReadEachAtOnce(int viewer, std::string* text, std::string* messages) {
  CleanDebug();
  Program* p = new Program(viewer ? 16 : 128);
  if (viewer) p->SetNBArrays(16, 512);
  p->viewer_reader = uint8_t(viewer);
  p->replace_each_define = 1;
  VirtualTextFile f;
  f.Mem(("{\n" + g_input + "\n}\n").c_str());
  p->ReadProgramFromFile(&f);
  text->assign(f.text, size_t(f.size));
  *messages = Messages();
  f.Free();
  delete p;
  CleanDebug();
  SetFnDebug(nullptr);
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
    const bool compared = g_input.size() <= kCompared;
    std::string text, messages;
    if (compared) ReadEachAtOnce(viewer, &text, &messages);
    Program* p = new Program(viewer ? 16 : 128);
    if (viewer) p->SetNBArrays(16, 512);
    p->viewer_reader = uint8_t(viewer);
    VirtualTextFile f;
    f.Mem(("{\n" + g_input + "\n}\n").c_str());
    p->ReadProgramFromFile(&f);
    if (compared && (text != std::string(f.text, size_t(f.size)) || messages != Messages())) __builtin_trap();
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
