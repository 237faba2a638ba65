// Stored bone trees: the tree record of scene files (versions 1001 to 1006)
// and its in-memory form, the checks before writing, and dense renumbering.
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), memset(), strnlen()

#include "modelling/bones/bonetree.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "tree records are copied as little-endian memory");

namespace {

// What a record version holds.
struct Layout {
  int keys;      // keys a bone in each key part
  bool poses;    // current translations and scales, key translations and scales
  int names;     // bytes of the name block (0: none)
};

bool LayoutOf(int version, Layout* l) {
  switch (version) {
    case 1001: *l = {128, false, 0}; return true;
    case 1002: *l = {128, true, 0}; return true;
    case 0:  // the oldest scene layout: read as 1003
    case 1003: *l = {256, true, 0}; return true;
    case 1004: *l = {256, true, 4096}; return true;
    case 1005: *l = {1024, true, 4096}; return true;
    case 1006: *l = {1024, true, TREE_RECORD_NAMES}; return true;
    default: return false;
  }
}

long long RecordSize(long long n, const Layout& l) {
  const long long perBone = 12 + 12 + (l.poses ? 24 : 0) + 16 + 72 + 64;
  const long long perKey = 12 + (l.poses ? 24 : 0) + 16;
  return 32 + n * perBone + n * l.keys * perKey + l.names;
}

// The bones of a writable tree in id order, each with the id of the bone
// whose child list holds it (-1 for the root).
struct Gathered {
  CNode* bones[TREE_MAX_IDS];
  int parent[TREE_RECORD_MAX_ENTRIES];
  int count;
};

// False when the tree cannot be written as a record: an id below the entry
// count without a bone, more than 192 entries or 16 children, a child that
// is null, the root, shares another bone's id or has two parents.
bool Gather(CTree* t, Gathered* g) {
  g->count = t->Bones(g->bones);
  if (g->count > TREE_RECORD_MAX_ENTRIES) return false;
  for (int i = 0; i < g->count; ++i) {
    if (!g->bones[i]) return false;
    g->parent[i] = -2;
  }
  if (g->count > 0) g->parent[t->Root->Id] = -1;
  for (int i = 0; i < g->count; ++i) {
    const CNode* n = g->bones[i];
    if (n->NbChilds < 0 || n->NbChilds > TREE_RECORD_MAX_CHILDS) return false;
    for (int k = 0; k < n->NbChilds; ++k) {
      const CNode* c = n->Childs[k];
      if (!c || c == t->Root || c->Id < 0 || c->Id >= g->count || g->bones[c->Id] != c) return false;
      if (g->parent[c->Id] != -2) return false;
      g->parent[c->Id] = i;
    }
  }
  return true;
}

// Writes the record part by part, each gathered into `scratch` first.
class Writer {
 public:
  Writer(CTreeSink* s, unsigned char* scratch) : sink(s), buf(scratch), ok(true) {}
  void Put(const void* p, long long n) {
    if (ok && n > 0 && !sink->write(sink->ctx, p, n)) ok = false;
  }
  void PutInt(int v) { Put(&v, 4); }
  void PutVectors(const Gathered& g, CVector CNode::*field) {
    for (int i = 0; i < g.count; ++i) memcpy(buf + 12 * i, &(g.bones[i]->*field), 12);
    Put(buf, 12LL * g.count);
  }
  void PutKeys(const Gathered& g, CVector (CNode::*keys)[NODE_KEYS]) {
    for (int i = 0; i < g.count; ++i) memcpy(buf + 12LL * NODE_KEYS * i, g.bones[i]->*keys, 12 * NODE_KEYS);
    Put(buf, 12LL * NODE_KEYS * g.count);
  }
  CTreeSink* sink;
  unsigned char* buf;
  bool ok;
};

int WriteRecord(CTree* t, CTreeSink* sink) {
  Gathered* g = new Gathered;
  if (!Gather(t, g)) {
    delete g;
    return 0;
  }
  const int n = g->count;
  // The largest part: the key quaternions, or the name block.
  const long long scratchSize = 16LL * NODE_KEYS * n > TREE_RECORD_NAMES ? 16LL * NODE_KEYS * n : (long long)TREE_RECORD_NAMES;
  unsigned char* scratch = (unsigned char*)malloc((size_t)scratchSize);
  if (!scratch) {
    delete g;
    return 0;
  }
  Writer w(sink, scratch);
  w.PutInt(n);
  w.PutInt(t->Applied);
  w.Put(&t->Position, 12);
  w.Put(&t->Rotation, 12);
  w.PutVectors(*g, &CNode::Pivot);
  w.PutVectors(*g, &CNode::Euler);
  w.PutVectors(*g, &CNode::Translate);
  w.PutVectors(*g, &CNode::Scale);
  for (int i = 0; i < n; ++i) memcpy(scratch + 16 * i, &g->bones[i]->Quaternion, 16);
  w.Put(scratch, 16LL * n);
  for (int i = 0; i < n; ++i) {
    int words[18];
    const CNode* b = g->bones[i];
    words[0] = b->NbChilds;
    words[1] = g->parent[i];
    for (int k = 0; k < 16; ++k) words[2 + k] = k < b->NbChilds ? b->Childs[k]->Id : -1;
    memcpy(scratch + 72 * i, words, 72);
  }
  w.Put(scratch, 72LL * n);
  w.PutKeys(*g, &CNode::KeyEuler);
  w.PutKeys(*g, &CNode::KeyTranslate);
  w.PutKeys(*g, &CNode::KeyScale);
  for (int i = 0; i < n; ++i) memcpy(scratch + 16LL * NODE_KEYS * i, g->bones[i]->KeyQuaternion, 16 * NODE_KEYS);
  w.Put(scratch, 16LL * NODE_KEYS * n);
  // Names with their zero bytes; a name is cut where the block would leave no
  // byte for the names after it.
  memset(scratch, 0, TREE_RECORD_NAMES);
  int at = 0;
  for (int i = 0; i < n; ++i) {
    int len = (int)strnlen(g->bones[i]->Name, sizeof g->bones[i]->Name - 1);
    const int room = TREE_RECORD_NAMES - at - (n - i);
    if (len > room) len = room;
    memcpy(scratch + at, g->bones[i]->Name, (size_t)len);
    at += len + 1;
  }
  w.Put(scratch, TREE_RECORD_NAMES);
  for (int i = 0; i < n; ++i) {
    CMatrix m;
    if (t->Reference && i < t->MatrixCount)
      m = t->Reference[i];
    else
      m.Id();
    memcpy(scratch + 64 * i, m.m, 64);
  }
  w.Put(scratch, 64LL * n);
  free(scratch);
  delete g;
  return w.ok ? 1 : 0;
}

// Reads parts of a record held whole in memory.
class Cursor {
 public:
  Cursor(const unsigned char* d, long long s) : data(d), size(s), at(0) {}
  // The next n bytes, or null when fewer are left.
  const unsigned char* Take(long long n) {
    if (n < 0 || n > size - at) return nullptr;
    const unsigned char* p = data + at;
    at += n;
    return p;
  }
  const unsigned char* data;
  long long size;
  long long at;
};

// Builds the tree from a whole record; -1 when it is short or damaged.
int ParseRecord(CTree* t, const unsigned char* data, long long size, const Layout& l, bool memoryForm) {
  Cursor c(data, size);
  const unsigned char* head = c.Take(32);
  if (!head) return -1;
  int n, applied;
  memcpy(&n, head, 4);
  memcpy(&applied, head + 4, 4);
  if (n < 0 || n > TREE_RECORD_MAX_ENTRIES || RecordSize(n, l) > size) return -1;
  const unsigned char* pivots = c.Take(12LL * n);
  const unsigned char* eulers = c.Take(12LL * n);
  const unsigned char* translates = l.poses ? c.Take(12LL * n) : nullptr;
  const unsigned char* scales = l.poses ? c.Take(12LL * n) : nullptr;
  const unsigned char* quaternions = c.Take(16LL * n);
  const unsigned char* links = c.Take(72LL * n);
  const long long keys = l.keys;
  const unsigned char* keyEulers = c.Take(12 * keys * n);
  const unsigned char* keyTranslates = l.poses ? c.Take(12 * keys * n) : nullptr;
  const unsigned char* keyScales = l.poses ? c.Take(12 * keys * n) : nullptr;
  const unsigned char* keyQuaternions = c.Take(16 * keys * n);
  const unsigned char* names = l.names ? c.Take(l.names) : nullptr;
  const unsigned char* references = c.Take(64LL * n);
  if (!references || (l.names && !names)) return -1;

  // Links: counts and identifiers in range before any bone exists.
  int words[TREE_RECORD_MAX_ENTRIES][18];
  int root = memoryForm && n > 0 ? 0 : -1;
  for (int i = 0; i < n; ++i) {
    memcpy(words[i], links + 72 * i, 72);
    if (words[i][0] < 0 || words[i][0] > TREE_RECORD_MAX_CHILDS) return -1;
    if (words[i][1] < -1 || words[i][1] >= n) return -1;
    for (int k = 0; k < words[i][0]; ++k)
      if (words[i][2 + k] < 0 || words[i][2 + k] >= n) return -1;
    if (!memoryForm && words[i][1] == -1) root = i;  // the last one wins
  }
  if (n > 0 && root < 0) return -1;

  // Names: each runs to the next zero byte, which must lie inside the block.
  int nameAt[TREE_RECORD_MAX_ENTRIES];
  if (names) {
    int at = 0;
    for (int i = 0; i < n; ++i) {
      const unsigned char* z = (const unsigned char*)memchr(names + at, 0, (size_t)(l.names - at));
      if (!z) return -1;
      nameAt[i] = at;
      at = (int)(z - names) + 1;
    }
  }

  CNode** bones = new CNode*[n > 0 ? n : 1];
  for (int i = 0; i < n; ++i) bones[i] = new CNode(nullptr, i);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < words[i][0]; ++k) bones[i]->Add(bones[words[i][2 + k]]);

  // The links must make one tree: every bone reached once from the root, and
  // each stored parent the bone whose list holds it.
  bool sound = true;
  if (n > 0) {
    int reached = 1;
    unsigned char seen[TREE_RECORD_MAX_ENTRIES] = {0};
    int stack[TREE_RECORD_MAX_ENTRIES];
    int depth = 0;
    stack[depth++] = root;
    seen[root] = 1;
    while (sound && depth > 0) {
      const int p = stack[--depth];
      for (int k = 0; k < bones[p]->NbChilds && sound; ++k) {
        const int ch = bones[p]->Childs[k]->Id;
        if (seen[ch] || words[ch][1] != p) {
          sound = false;
          break;
        }
        seen[ch] = 1;
        bones[ch]->Prev = bones[p];
        stack[depth++] = ch;
        ++reached;
      }
    }
    if (reached != n) sound = false;
  }
  if (!sound) {
    for (int i = 0; i < n; ++i) delete bones[i];
    delete[] bones;
    return -1;
  }

  for (int i = 0; i < n; ++i) {
    CNode* b = bones[i];
    memcpy(&b->Pivot, pivots + 12 * i, 12);
    memcpy(&b->Euler, eulers + 12 * i, 12);
    if (translates && !memoryForm) {
      memcpy(&b->Translate, translates + 12 * i, 12);
      memcpy(&b->Scale, scales + 12 * i, 12);
    }
    memcpy(&b->Quaternion, quaternions + 16 * i, 16);
    memcpy(b->KeyEuler, keyEulers + 12 * keys * i, (size_t)(12 * keys));
    if (keyTranslates) {
      memcpy(b->KeyTranslate, keyTranslates + 12 * keys * i, (size_t)(12 * keys));
      memcpy(b->KeyScale, keyScales + 12 * keys * i, (size_t)(12 * keys));
    }
    memcpy(b->KeyQuaternion, keyQuaternions + 16 * keys * i, (size_t)(16 * keys));
    if (names) {
      const char* s = (const char*)names + nameAt[i];
      size_t len = strnlen(s, sizeof b->Name - 1);
      memcpy(b->Name, s, len);
      b->Name[len] = 0;
    }
  }
  t->Root = n > 0 ? bones[root] : nullptr;
  delete[] bones;
  t->GrowMatrices(n);
  for (int i = 0; i < n; ++i) memcpy(t->Reference[i].m, references + 64 * i, 64);
  t->Applied = applied;
  memcpy(&t->Position, head + 8, 12);
  memcpy(&t->Rotation, head + 20, 12);
  t->NbEntriesCache = -1;
  return applied == 1 ? 1 : 0;
}

// Empties a tree before it is read into.
void Empty(CTree* t) {
  t->Free();
  t->FreeMatrices();
}

bool MemoryRead(void* ctx, void* dst, long long n) {
  CTreeMemory* m = (CTreeMemory*)ctx;
  if (n < 0 || n > m->size - m->offset) {
    m->offset = m->size;
    return false;
  }
  memcpy(dst, m->data + m->offset, (size_t)n);
  m->offset += n;
  return true;
}

long long MemoryLeft(void* ctx) {
  CTreeMemory* m = (CTreeMemory*)ctx;
  return m->size - m->offset;
}

bool MemoryWrite(void* ctx, const void* src, long long n) {
  unsigned char** at = (unsigned char**)ctx;
  memcpy(*at, src, (size_t)n);
  *at += n;
  return true;
}

bool FileRead(void* ctx, void* dst, long long n) { return fread(dst, 1, (size_t)n, (FILE*)ctx) == (size_t)n; }

long long FileLeft(void* ctx) {
  FILE* f = (FILE*)ctx;
  const long here = ftell(f);
  if (here < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = ftell(f);
  if (fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

bool FileWrite(void* ctx, const void* src, long long n) { return fwrite(src, 1, (size_t)n, (FILE*)ctx) == (size_t)n; }

}  // namespace

CTreeSource TreeSourceFromMemory(CTreeMemory* memory) { return CTreeSource{memory, MemoryRead, MemoryLeft}; }
CTreeSource TreeSourceFromFile(FILE* f) { return CTreeSource{f, FileRead, FileLeft}; }
CTreeSink TreeSinkToFile(FILE* f) { return CTreeSink{f, FileWrite}; }

void memread(void* dst, int size, int count, const unsigned char* src, int* offset) {
  const int n = size * count;
  memcpy(dst, src + *offset, (size_t)n);
  *offset += n;
}

void memwrite(const void* src, int size, int count, unsigned char* dst, int* offset) {
  const int n = size * count;
  memcpy(dst + *offset, src, (size_t)n);
  *offset += n;
}

int CTree::ValidQel() {
  if (!Root) return 1;
  CNode** bones = new CNode*[TREE_MAX_IDS];
  const int n = Bones(bones);
  int valid = n <= TREE_RECORD_MAX_ENTRIES;
  for (int i = 0; i < n && valid; ++i)
    if (bones[i] && bones[i]->NbChilds > TREE_RECORD_MAX_CHILDS) valid = 0;
  delete[] bones;
  return valid;
}

long long CTree::StoreSize() {
  Layout l;
  LayoutOf(TREE_RECORD_VERSION, &l);
  return RecordSize(NbEntries(), l);
}

int CTree::Save(CTreeSink* sink) { return sink ? WriteRecord(this, sink) : 0; }

int CTree::Save(FILE* f) {
  if (!f) return 0;
  CTreeSink sink = TreeSinkToFile(f);
  return WriteRecord(this, &sink);
}

long long CTree::Store(unsigned char* buffer) {
  if (!buffer) return 0;
  unsigned char* at = buffer;
  CTreeSink sink{&at, MemoryWrite};
  if (!WriteRecord(this, &sink)) return 0;
  return at - buffer;
}

int CTree::Load(CTreeSource* source, int version) {
  Empty(this);
  Layout l;
  if (!source || !source->read || !LayoutOf(version, &l)) return -1;
  unsigned char head[4];
  if (!source->read(source->ctx, head, 4)) return -1;
  int n;
  memcpy(&n, head, 4);
  if (n < 0 || n > TREE_RECORD_MAX_ENTRIES) return -1;
  const long long size = RecordSize(n, l);
  const long long left = source->left ? source->left(source->ctx) : -1;
  if (left >= 0 && left < size - 4) return -1;
  unsigned char* record = (unsigned char*)malloc((size_t)size);
  if (!record) return -1;
  memcpy(record, head, 4);
  int result = -1;
  if (source->read(source->ctx, record + 4, size - 4)) result = ParseRecord(this, record, size, l, false);
  free(record);
  return result;
}

int CTree::Read(const unsigned char* buffer, long long size, int version) {
  (void)version;  // the memory form is always the current record
  Empty(this);
  if (!buffer) return -1;
  Layout l;
  LayoutOf(TREE_RECORD_VERSION, &l);
  return ParseRecord(this, buffer, size, l, true);
}

int CTree::Sanitize(int* map) {
  if (!Root) return 0;
  CNode** bones = new CNode*[TREE_MAX_IDS];
  const int n = Bones(bones);
  int found = 0;
  for (int i = 0; i < n; ++i)
    if (bones[i]) map[i] = found++;
  if (found == n) {
    delete[] bones;
    return 0;
  }
  for (int i = 0; i < n; ++i)
    if (bones[i]) bones[i]->Id = map[i];
  delete[] bones;
  NbEntriesCache = -1;
  return 1;
}
