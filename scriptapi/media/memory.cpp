// Char arrays by name, paths and the file test.
#include "scriptapi/media/memory.h"

#include <stdio.h>   // Required for: fclose()
#include <string.h>  // Required for: memmove(), memset(), strlen()

#include <string>

#include "editor/toolkit/toolkit.h"  // Required for: clean_directory_string()
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"

namespace {

// The bytes of a char array variable of f: null when there is none.
unsigned char* Bytes(Fonction* f, const char* name, int* size) {
  Variable* v = ScriptVariableByName(f, name, VAR_STRING);
  if (!v || !v->text || v->size <= 0) return nullptr;
  *size = v->size;
  return reinterpret_cast<unsigned char*>(v->text);
}

// ofs + nb within size (no negative value); else refused.
bool Within(long long ofs, long long nb, int size, const char* name) {
  if (ofs < 0 || nb < 0) {
    ScriptRefuseOverbounds(name, ofs < 0 ? ofs : nb, size);
    return false;
  }
  if (ofs + nb > size) {
    ScriptRefuseOverbounds(name, ofs + nb, size);
    return false;
  }
  return true;
}

// The destination (in the program's running function) and the source (in the
// thread's running function) of a two-array built-in.
struct Pair {
  unsigned char* dest = nullptr;
  unsigned char* src = nullptr;
  int dest_size = 0, src_size = 0;
};

bool Arrays(Variable* args, int dest_arg, int src_arg, Program* program, Pair* p) {
  p->dest = Bytes(ScriptCallingFunction(program), ArgText(args, dest_arg), &p->dest_size);
  p->src = Bytes(ScriptCallingFunction(), ArgText(args, src_arg), &p->src_size);
  return p->dest && p->src;
}

enum Op { ADD, SUB, MUL };

int Arithmetic(Variable* args, Program* program, Op op, const char* name) {
  Pair p;
  if (!Arrays(args, 0, 1, program, &p)) return -1;
  const int nb = ArgInt(args, 2);
  if (nb <= 0) return 0;
  if (!Within(0, nb, p.dest_size, name) || !Within(0, nb, p.src_size, name)) return -1;
  for (int i = 0; i < nb; ++i) {
    const int d = p.dest[i], s = p.src[i];
    const int v = op == ADD ? (d + s > 255 ? 255 : d + s) : op == SUB ? (s - d > 0 ? s - d : 0) : (d * s) >> 8;
    p.dest[i] = (unsigned char)v;
  }
  return 0;
}

int Copy(Variable* args, Program* program, int dest_arg, int dest_ofs, int src_arg, int src_ofs, int nb,
         const char* name) {
  Pair p;
  if (!Arrays(args, dest_arg, src_arg, program, &p)) return -1;
  if (!Within(dest_ofs, nb, p.dest_size, name) || !Within(src_ofs, nb, p.src_size, name)) return -1;
  memmove(p.dest + dest_ofs, p.src + src_ofs, (size_t)nb);
  return 0;
}

int Fill(Variable* args, Program* program, int value, int nb, const char* name) {
  int size = 0;
  unsigned char* dest = Bytes(ScriptCallingFunction(program), ArgText(args, 0), &size);
  if (!dest || !Within(0, nb, size, name)) return -1;
  memset(dest, value & 0xFF, (size_t)nb);
  return 0;
}

// The index of the last "/" at 1 or more, or -1.
int LastSlash(const std::string& path) {
  for (int i = (int)path.size() - 1; i >= 1; --i)
    if (path[(size_t)i] == '/') return i;
  return -1;
}

}  // namespace

int script_memcopy(Variable* args, Program* program) {
  return Copy(args, program, 0, 0, 1, 0, ArgInt(args, 2), "memoryCopy");
}

int script_memcopyofs(Variable* args, Program* program) {
  return Copy(args, program, 0, ArgInt(args, 1), 2, ArgInt(args, 3), ArgInt(args, 4), "memoryCopyOffset");
}

int script_memadd(Variable* args, Program* program) { return Arithmetic(args, program, ADD, "memoryAdd"); }
int script_memsub(Variable* args, Program* program) { return Arithmetic(args, program, SUB, "memorySub"); }
int script_memmul(Variable* args, Program* program) { return Arithmetic(args, program, MUL, "memoryMul"); }
int script_memzero(Variable* args, Program* program) { return Fill(args, program, 0, ArgInt(args, 1), "memoryZero"); }
int script_memset(Variable* args, Program* program) {
  return Fill(args, program, ArgInt(args, 1), ArgInt(args, 2), "memorySet");
}

int script_pathdir(Variable* args) {
  const std::string path = clean_directory_string(ArgText(args, 0));
  const int slash = LastSlash(path);
  const std::string part = slash >= 0 ? path.substr((size_t)slash + 1) : path.size() > 1 ? path.substr(1) : "";
  return ArgWriteText(args, 1, part.c_str(), "getDirectoryFromPath") ? 0 : -1;
}

int script_pathfile(Variable* args) {
  const std::string path = clean_directory_string(ArgText(args, 0));
  const int slash = LastSlash(path);
  const std::string part = slash >= 0 ? path.substr(0, (size_t)slash) : "";
  return ArgWriteText(args, 1, part.c_str(), "getFileFromPath") ? 0 : -1;
}

int script_isafile(Variable* args) { return ScriptFileRootHolding("isAFile", ArgText(args, 0)) >= 0 ? 1 : 0; }
