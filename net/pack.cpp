// Scene objects packed into the raw bytes of script texts and read back into
// the scene's tables: added objects with their child, world objects with their
// bone tree; int and float patches at byte offsets; the table of saved texts.
#include "net/pack.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <mutex>  // Required for: std::mutex (parallel script functions share the table)

#include "foundation/datacontainer.h"
#include "foundation/runtime.h"  // Required for: initbufferstackptrHook
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "script/execute.h"   // Required for: function_in_execution
#include "script/program.h"   // Required for: Variable, Fonction
#include "script/registry.h"  // Required for: SCRIPT_RUNTIME_ERROR, SCRIPT_RUNTIME_ERROR_FN

int16_t texture_offset_unpack = 0;
char* bufferstackptr[BUFFER_STACK];
int bufferstacklength[BUFFER_STACK];

namespace {

const char kAddedFull[] = "Number of -Additionnals- is overpassed.";
const char kWorldFull[] = "Number of -World Objects- is overpassed.";
const int kTreeVersion = 1004;

std::mutex stackLock;

// The script start-up calls initbufferstackptr, which runs this hook.
const bool hookInstalled = (initbufferstackptrHook = ClearBufferStack, true);

// The run-time error of a refused index; an error already pending is kept.
void Refuse(bool world, const char* function) {
  if (SCRIPT_RUNTIME_ERROR) return;
  SCRIPT_RUNTIME_ERROR = world ? kWorldFull : kAddedFull;
  SCRIPT_RUNTIME_ERROR_FN = function;
}

// The variable a text argument names in the function running: -1 when there is
// none, 0 when it is not text, 1 with *v set.
int Named(const char* name, Variable** v) {
  Fonction* f = function_in_execution;
  *v = f && name ? f->QuelleVar(name) : nullptr;
  if (!*v) return -1;
  return (*v)->type == VAR_STRING ? 1 : 0;
}

// A text the variable held goes only when the variable owns it and it has a
// size; the new one is the variable's, `size` its length.
void ReplaceText(Variable* v, char* text, int size) {
  if (v->owns && v->size > 0) free(v->text);
  v->text = text;
  v->size = text ? size : 0;
  v->owns = 1;
}

// A new zero-ended copy of n bytes (n > 0), or null.
char* CopyBytes(const char* bytes, int n) {
  if (!bytes || n <= 0) return nullptr;
  char* copy = static_cast<char*>(malloc((size_t)n + 1));
  if (!copy) return nullptr;
  memcpy(copy, bytes, (size_t)n);
  copy[n] = 0;
  return copy;
}

int TableCount(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Blocks are written in full form, which a new object reads.
void StoreBlock(CObject3D* o, CDataContainer* out) {
  const unsigned char full = o->Full;
  o->Full = 1;
  o->store(out);
  o->Full = full;
}

// The 16 bits a stored face keeps of its texture index.
short OffsetTexture(short nT, int offset) { return (short)(unsigned short)(nT + offset); }

void ApplyTextureOffset(CObject3D* o) {
  if (!o || !o->Faces) return;
  const int offset = texture_offset_unpack;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = OffsetTexture(o->Faces[i].nT, offset);
}

int StoreRecord(Variable* args, bool world, const char* function) {
  QEL* q = ActualScene;
  const int index = args[0].ival;
  const int count = q ? TableCount(world ? q->nbWorld : q->nbAdded) : 0;
  CObject3D* o = index >= 0 && index < count ? (world ? q->World : q->Added)[index] : nullptr;
  if (!o) {
    Refuse(world, function);
    return 0;
  }
  Variable* v;
  if (Named(args[1].text, &v) != 1) return -1;

  // The tree goes into a buffer of its own size; a tree that cannot be
  // written leaves the record without one.
  unsigned char* tree = nullptr;
  long long treeLength = 0;
  CTree* t = world ? q->WorldTrees[index] : nullptr;
  if (t) {
    const long long room = t->StoreSize();
    if (room > 0 && room <= 0x7FFFFFFF) tree = static_cast<unsigned char*>(malloc((size_t)room));
    if (tree) treeLength = t->Store(tree);
    if (treeLength <= 0 || treeLength > room) treeLength = 0;
  }

  CDataContainer c;
  c.setRaw();
  if (world) {
    c.storeInt(treeLength > 0 ? 1 : 0);
    StoreBlock(o, &c);
    if (treeLength > 0) {
      c.storeInt((int)treeLength);
      c.storeData(reinterpret_cast<const char*>(tree), (int)treeLength);
    }
  } else {
    c.storeInt(o->child ? 1 : 0);
    StoreBlock(o, &c);
    if (o->child) StoreBlock(o->child, &c);
  }
  free(tree);

  const unsigned length = c.getLength();
  if (length > 0x7FFFFFFEu) return -1;
  char* record = CopyBytes(c.getData(), (int)length);
  if (!record) return -1;
  ReplaceText(v, record, (int)length);
  return (int)length;
}

// What a record holds, read into new objects.
struct Unpacked {
  CObject3D* object = nullptr;
  CObject3D* child = nullptr;
  CTree* tree = nullptr;
  void Release() {
    DeleteObject(child);
    DeleteObject(object);
    DeleteTree(tree);
    object = child = nullptr;
    tree = nullptr;
  }
};

// Reads the record at [ofs, ofs + len) of the text; false, with nothing kept,
// when it does not lie inside the text or is damaged.
bool Unpack(const Variable* v, int ofs, int len, bool world, Unpacked* out) {
  if (!v->text || ofs < 0 || len < 0 || (long long)ofs + len > (long long)v->size) return false;
  CDataReader r;
  r.setRaw();
  if (!r.get(v->text + ofs, len)) return false;
  const int flag = r.readInt();
  if (r.overrun || (flag != 0 && flag != 1)) return false;
  out->object = new CObject3D;
  if (!out->object->read(&r)) {
    out->Release();
    return false;
  }
  if (flag == 1 && !world) {
    out->child = new CObject3D;
    if (!out->child->read(&r)) {
      out->Release();
      return false;
    }
  }
  if (flag == 1 && world) {
    const int treeLength = r.readInt();
    const long long left = r.overrun ? 0 : (long long)r.byteCount - (long long)r.cursor;
    if (r.overrun || treeLength < 0 || treeLength > left) {
      out->Release();
      return false;
    }
    out->tree = new CTree;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(r.bytes) + r.cursor;
    if (out->tree->Read(bytes, treeLength, kTreeVersion) < 0) {
      out->Release();
      return false;
    }
  }
  ApplyTextureOffset(out->object);
  ApplyTextureOffset(out->child);
  out->object->child = out->child;
  out->child = nullptr;
  return true;
}

// Vertex buffers at once when the global scene builds them as objects come,
// else left for the drawing code.
void BuildBuffers(QEL* q, int index, bool world) {
  CObject3D* o = (world ? q->World : q->Added)[index];
  if (Scene.SuperRendu != 1) {
    o->Modified = 1;
    return;
  }
  if (!world)
    q->CreateVertexBufferAdded(index);
  else if (q->WorldTrees[index])
    q->CalculateBonesDrawingVertexBuffer(index);
  else if (o->nKeys > 0)
    q->CalculateVertexBufferWorldClones(index);
  o->Modified = 0;
}

// Reads a record into a new object at the end of the table, or (replace) in
// place of the object of slot wo, which must lie below the count. *placed
// tells whether an object went into the table.
int ReadRecord(const char* name, int ofs, int len, bool replace, int wo, bool world, const char* function,
               bool* placed) {
  *placed = false;
  Variable* v;
  const int found = Named(name, &v);
  if (found != 1) return found;
  QEL* q = ActualScene;
  const int count = q ? TableCount(world ? q->nbWorld : q->nbAdded) : 0;
  const int index = replace ? wo : count;
  if (!q || (replace ? wo < 0 || wo >= count : count >= SCENE_OBJECTS)) {
    Refuse(world, function);
    return 0;
  }
  Unpacked u;
  if (!Unpack(v, ofs, len, world, &u)) return -1;

  CObject3D** table = world ? q->World : q->Added;
  if (replace) {
    // Released as the scene releases a removed object: buffers, then the
    // object completely (and a world object's bones).
    if (world) {
      q->SRCleanWO(index);
      DeleteObject(table[index]);
      table[index] = nullptr;
      q->ReleaseWorldBones(index);
    } else {
      q->SRCleanWOAdded(index);
      q->KillAdded(index);
    }
  } else if (world) {
    q->nbWorld = count + 1;
  } else {
    q->nbAdded = count + 1;
  }
  table[index] = u.object;
  if (world) q->WorldTrees[index] = u.tree;
  BuildBuffers(q, index, world);
  *placed = true;
  return index;
}

// The text of the variable named when it holds 4 bytes at ofs: -1 missing, 0
// not text or outside it, 1 with *at set.
int Patch(const char* name, int ofs, char** at) {
  Variable* v;
  const int found = Named(name, &v);
  if (found != 1) return found;
  if (!v->text || ofs < 0 || (long long)ofs + 4 > (long long)v->size) return 0;
  *at = v->text + ofs;
  return 1;
}

uint32_t LoadLE(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

void StoreLE(char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = (char)(value >> (8 * i));
}

}  // namespace

void ClearBufferStack() {
  std::lock_guard<std::mutex> hold(stackLock);
  for (int i = 0; i < BUFFER_STACK; ++i) {
    free(bufferstackptr[i]);
    bufferstackptr[i] = nullptr;
    bufferstacklength[i] = 0;
  }
}

int script_pakadded(Variable* args) { return StoreRecord(args, false, "bufferStoreObjectAdded"); }

int script_pakworld(Variable* args) { return StoreRecord(args, true, "bufferStoreObjectWorld"); }

int script_unpakadded(Variable* args) {
  bool placed;
  return ReadRecord(args[0].text, args[1].ival, args[2].ival, false, 0, false, "bufferReadObjectAdded", &placed);
}

int script_unpakworld(Variable* args) {
  bool placed;
  return ReadRecord(args[0].text, args[1].ival, args[2].ival, false, 0, true, "bufferReadObjectWorld", &placed);
}

int script_unpakadded2(Variable* args) {
  bool placed;
  const int r = ReadRecord(args[1].text, args[2].ival, args[3].ival, true, args[0].ival, false,
                           "bufferReadObjectAddedNum", &placed);
  return placed ? 1 : r;
}

int script_unpakworld2(Variable* args) {
  bool placed;
  return ReadRecord(args[1].text, args[2].ival, args[3].ival, true, args[0].ival, true, "bufferReadObjectWorldNum",
                    &placed);
}

int script_unpak_getint(Variable* args) {
  char* at;
  const int r = Patch(args[0].text, args[1].ival, &at);
  return r == 1 ? (int)LoadLE(at) : r;
}

float script_unpak_getfloat(Variable* args) {
  char* at;
  const int r = Patch(args[0].text, args[1].ival, &at);
  if (r != 1) return (float)r;
  const uint32_t bits = LoadLE(at);
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

int script_unpak_setint(Variable* args) {
  char* at;
  const int r = Patch(args[0].text, args[1].ival, &at);
  if (r == -1) return -1;
  if (r == 1) StoreLE(at, (uint32_t)args[2].ival);
  return 0;
}

int script_unpak_setfloat(Variable* args) {
  char* at;
  const int r = Patch(args[0].text, args[1].ival, &at);
  if (r == -1) return -1;
  if (r == 1) {
    uint32_t bits;
    memcpy(&bits, &args[2].fval, sizeof bits);
    StoreLE(at, bits);
  }
  return 0;
}

int script_unpak_settexofs(Variable* args) {
  texture_offset_unpack = OffsetTexture(0, args[0].ival);
  return 0;
}

int script_setcharptr(Variable* args) {
  const int ndx = args[0].ival;
  Variable* v;
  const int found = Named(args[1].text, &v);
  if (found != 1) return found;
  if (ndx < 0 || ndx >= BUFFER_STACK) return 0;
  const int length = v->text && v->size > 0 ? v->size : 0;
  char* copy = CopyBytes(v->text, length);
  if (length > 0 && !copy) return 0;
  std::lock_guard<std::mutex> hold(stackLock);
  free(bufferstackptr[ndx]);
  bufferstackptr[ndx] = copy;
  bufferstacklength[ndx] = copy ? length : 0;
  return 1;
}

int script_getcharptr(Variable* args) {
  const int ndx = args[0].ival;
  Variable* v;
  const int found = Named(args[1].text, &v);
  if (found != 1) return found;
  char* copy = nullptr;
  int length = 0;
  if (ndx >= 0 && ndx < BUFFER_STACK) {
    std::lock_guard<std::mutex> hold(stackLock);
    length = bufferstacklength[ndx];
    copy = CopyBytes(bufferstackptr[ndx], length);
  }
  ReplaceText(v, copy, copy ? length : 0);
  return 1;
}
