// Shared numbered values, structure copies and zlib buffers for scripts.
#include "scriptapi/data/shared.h"

#include <string.h>
#include <zlib.h>

#include <vector>

#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"

int SceneStackInts[SCENE_STACK_VALUES];
float SceneStackFloats[SCENE_STACK_VALUES];
float SceneStackVectors[SCENE_STACK_VALUES][3];

static_assert(int(SCENE_STACK_VALUES) == int(SCENE_STACK_MATRICES), "one entry count for the four tables");

namespace {

const char kSameType[] = "Those must be same type.";
const char kImproper[] = "Improper arguments.";

bool EntryOk(int n, const char* name) {
  if (n >= 0 && n < SCENE_STACK_VALUES) return true;
  ScriptRefuseOverbounds(name, n, SCENE_STACK_VALUES);
  return false;
}

bool ErrorPending() { return SCRIPT_RUNTIME_ERROR != nullptr; }

// Byte size of a structure type of the running program, or -1.
int StructBytes(int type) {
  const Fonction* f = ScriptCallingFunction();
  if (type < 0 || !f || !f->structs || !f->nstructs || type >= *f->nstructs) return -1;
  return f->structs[type].size;
}

// A structure argument's bytes, with how many it holds (0 without data).
unsigned char* StructData(const Variable& v, long long* bytes) {
  *bytes = v.fdata && v.size > 0 ? v.size : 0;
  return reinterpret_cast<unsigned char*>(v.fdata);
}

// Bytes a character argument may be read from: a buffer's capacity, or the
// text with its terminator (a literal, or a text of no stated size).
long long Readable(const Variable& v) {
  if (!v.text) return 0;
  if (v.literal || v.size <= 0) return (long long)strlen(v.text) + 1;
  return v.size;
}

// The byte ranges [a, a + na) and [b, b + nb) do not overlap.
bool Apart(const char* a, long long na, const char* b, long long nb) {
  const uintptr_t x = uintptr_t(a), y = uintptr_t(b);
  return x + uintptr_t(na) <= y || y + uintptr_t(nb) <= x;
}

}  // namespace

void ResetSceneStackValues() {
  memset(SceneStackInts, 0, sizeof SceneStackInts);
  memset(SceneStackFloats, 0, sizeof SceneStackFloats);
  memset(SceneStackVectors, 0, sizeof SceneStackVectors);
  for (CMatrix& m : SceneStackMatrices) m.Id();
}

int script_snd_scene_stack_set_int(Variable* args) {
  const int n = ArgInt(args, 0);
  if (EntryOk(n, "secondarySceneSetInt")) SceneStackInts[n] = ArgInt(args, 1);
  return 0;
}

int script_snd_scene_stack_set_float(Variable* args) {
  const int n = ArgInt(args, 0);
  if (EntryOk(n, "secondarySceneSetFloat")) SceneStackFloats[n] = ArgFloat(args, 1);
  return 0;
}

int script_snd_scene_stack_set_vector(Variable* args) {
  static const char kName[] = "secondarySceneSetVector";
  const int n = ArgInt(args, 0);
  if (!EntryOk(n, kName)) return 0;
  if (const float* v = ArgVector(args, 1, kName)) memcpy(SceneStackVectors[n], v, SCRIPT_VECTOR_BYTES);
  return 0;
}

int script_snd_scene_stack_set_matrix(Variable* args) {
  static const char kName[] = "secondarySceneSetMatrix";
  const int n = ArgInt(args, 0);
  if (!EntryOk(n, kName)) return 0;
  if (const float* m = ArgMatrix(args, 1, kName)) CMatrixFromScriptMatrix(&SceneStackMatrices[n], m);
  return 0;
}

int script_snd_scene_stack_get_int(Variable* args) {
  const int n = ArgInt(args, 0);
  return EntryOk(n, "secondarySceneGetInt") ? SceneStackInts[n] : 0;
}

float script_snd_scene_stack_get_float(Variable* args) {
  const int n = ArgInt(args, 0);
  return EntryOk(n, "secondarySceneGetFloat") ? SceneStackFloats[n] : 0.0f;
}

int script_snd_scene_stack_get_vector(Variable* args) {
  static const char kName[] = "secondarySceneGetVector";
  const int n = ArgInt(args, 0);
  if (!EntryOk(n, kName)) return 0;
  if (float* v = ArgVector(args, 1, kName)) memcpy(v, SceneStackVectors[n], SCRIPT_VECTOR_BYTES);
  return 0;
}

int script_snd_scene_stack_get_matrix(Variable* args) {
  static const char kName[] = "secondarySceneGetMatrix";
  const int n = ArgInt(args, 0);
  if (!EntryOk(n, kName)) return 0;
  if (float* m = ArgMatrix(args, 1, kName)) ScriptMatrixFromCMatrix(m, SceneStackMatrices[n]);
  return 0;
}

int script_move_struct(Variable* args) {
  static const char kName[] = "moveStruct";
  const Variable &a = args[0], &b = args[1];
  if (a.struct_type < 0 || a.struct_type != b.struct_type) {
    if (ErrorPending()) return 0;
    ScriptRefuse(kName, kSameType);
    return -1;
  }
  const int s = StructBytes(a.struct_type);
  if (s < 0) {
    ScriptRefuse(kName, kImproper);
    return -1;
  }
  long long held_a = 0, held_b = 0;
  unsigned char* to = StructData(a, &held_a);
  const unsigned char* from = StructData(b, &held_b);
  const long long words = s / 4;
  if (words <= 0) return 0;
  if (!to || !from || a.literal || held_a < words * 4 || held_b < words * 4) {
    ScriptRefuse(kName, kScriptPointerInvalid);
    return -1;
  }
  memmove(to, from, size_t(words * 4));
  return 0;
}

int script_move_struct_ptr(Variable* args) {
  static const char kName[] = "moveStructCharPtr";
  Variable &a = args[0], &b = args[1];
  const bool into_buffer = a.type == VAR_STRING;
  if (!into_buffer && b.type != VAR_STRING) {
    ScriptRefuse(kName, kImproper);
    return -1;
  }
  Variable& buffer = into_buffer ? a : b;
  Variable& structure = into_buffer ? b : a;
  const int s = StructBytes(structure.struct_type);
  if (s < 0) {
    ScriptRefuse(kName, kImproper);
    return -1;
  }
  if (s == 0) return 0;
  long long held = 0;
  unsigned char* data = StructData(structure, &held);
  const long long capacity = into_buffer ? ArgTextCapacity(args, 0) : Readable(b);
  if (capacity < s) {
    ScriptRefuseOverbounds(kName, s, capacity);
    return -1;
  }
  if (!data || held < s || (!into_buffer && structure.literal)) {
    ScriptRefuse(kName, kScriptPointerInvalid);
    return -1;
  }
  if (into_buffer)
    memmove(buffer.text, data, size_t(s));
  else
    memmove(data, buffer.text, size_t(s));
  return 0;
}

int script_compress(Variable* args) {
  static const char kName[] = "Compress";
  const int size = ArgInt(args, 1);
  if (size <= 0) return 0;
  if (Readable(args[0]) < size) {
    ScriptRefuseOverbounds(kName, size, Readable(args[0]));
    return 0;
  }
  const Bytef* src = reinterpret_cast<const Bytef*>(args[0].text);
  const int capacity = ArgTextCapacity(args, 2);
  uLongf length = compressBound(uLong(size));
  if ((long long)length <= capacity && Apart(args[0].text, size, args[2].text, capacity)) {
    // Room for any stream: written straight into dest.
    return compress2(reinterpret_cast<Bytef*>(args[2].text), &length, src, uLong(size), 1) == Z_OK ? int(length) : 0;
  }
  std::vector<Bytef> work(length);
  if (compress2(work.data(), &length, src, uLong(size), 1) != Z_OK) return 0;
  if ((long long)length > capacity) {
    ScriptRefuseOverbounds(kName, (long long)length, capacity);
    return 0;
  }
  memcpy(args[2].text, work.data(), length);
  return int(length);
}

int script_decompress(Variable* args) {
  static const char kName[] = "Uncompress";
  const int packed = ArgInt(args, 1), size = ArgInt(args, 2);
  if (packed <= 0) return 0;
  if (Readable(args[0]) < packed) {
    ScriptRefuseOverbounds(kName, packed, Readable(args[0]));
    return 0;
  }
  const int capacity = ArgTextCapacity(args, 3);
  if (size < 0 || size > capacity) {
    ScriptRefuseOverbounds(kName, size, capacity);
    return 0;
  }
  const Bytef* src = reinterpret_cast<const Bytef*>(args[0].text);
  uLongf length = uLongf(size);
  if (size > 0 && Apart(args[0].text, packed, args[3].text, size)) {
    // Expanded straight into dest (zlib gives what it wrote, also on a failure), zero past it.
    Bytef* dest = reinterpret_cast<Bytef*>(args[3].text);
    const int status = uncompress(dest, &length, src, uLong(packed));
    if (length > uLongf(size)) length = uLongf(size);
    memset(dest + length, 0, size_t(size) - length);
    return status == Z_OK ? 1 : 0;
  }
  std::vector<Bytef> work(size_t(size) + 1, 0);  // one spare byte: zlib takes no empty output buffer
  const int status = uncompress(work.data(), &length, src, uLong(packed));
  memcpy(args[3].text, work.data(), size_t(size));
  return status == Z_OK ? 1 : 0;
}
