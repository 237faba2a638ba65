// The object clipboard: the copy record (objects, bone trees, textures) packed
// by zlib and written as hexadecimal digits between a marker and "END", and the
// paste that checks the whole record before it adds anything.
#include "editor/tabs/clipboard.h"

#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: memcpy(), memcmp(), strlen()
#include <zlib.h>    // Required for: compress(), inflate()

#include <climits>
#include <new>
#include <vector>

#include "editor/state/extra_drawing.h"    // Required for: selectedwo, LOCAL_CREATE_OBJECT
#include "editor/text/clipboard.h"         // Required for: GetClipBoard(), SetClipBoard()
#include "foundation/adler32.h"            // Required for: Adler32()
#include "foundation/datacontainer.h"      // Required for: CDataContainer, CDataReader
#include "image/imagedata.h"               // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"          // Required for: CObject3D
#include "modelling/bones/bonetree.h"            // Required for: CTree
#include "render/textureslot.h"            // Required for: LoadTextureIM()
#include "scene/editorhooks.h"             // Required for: SendMessage()
#include "scene/qel.h"                     // Required for: Scene
#include "scene/savestate.h"               // Required for: TOGGLE_ADDED
#include "scene/selection.h"               // Required for: TOGGLE_SELECTION, WorldObjectSelected

const char signCP[] = "VELMORACOPY";
const char COPYPASTE[] = "0123456789ABCDEF";
CVector POZWORLD;
PasteCreationPointFunction PasteCreationPointHook = nullptr;

namespace {

enum {
  TABLE_SIZE = 8192,
  SLOTS = 448,
  LAST_SLOT = 447,
  NAME_BYTES = 64,
  VERTEX_BYTES = 40,
  FACE_BYTES = 26,
  KEY_VERTEX_BYTES = 12,
  MIN_SIDE = 8,
  MAX_SIDE = 8192,
  MULTI_BUTTON = 40179,
};

// ---- Writing ----

bool CarriesSecond(CObject3D* o, bool added, bool tree) { return added ? o->Env != 0 : tree; }

CTree* TreeOf(int index) {
  CTree* t = Scene.WorldTrees[index];
  return t && t->Root ? t : nullptr;
}

// Gives the object's texture indices (then its second ones when it carries
// them) the next local numbers.
void NumberTextures(CObject3D* o, bool second, int* numbers, int* next) {
  for (int pass = 0; pass < (second ? 2 : 1); ++pass)
    for (int f = 0; f < o->nFaces; ++f) {
      const int slot = pass ? o->Faces[f].nT2 : o->Faces[f].nT;
      if (slot >= 0 && slot <= LAST_SLOT && numbers[slot] < 0) numbers[slot] = (*next)++;
    }
}

// A world object: hasTree, the record, the tree. The tree is stored first into
// its own buffer so that hasTree says whether it could be.
void PutWorld(CDataContainer* out, int index, int* numbers) {
  CObject3D* o = Scene.World[index];
  CTree* tree = TreeOf(index);
  if (!tree) {
    out->storeInt(0);
    PutObject(o, out, numbers, 0);
    return;
  }
  const long long size = tree->StoreSize();
  std::vector<unsigned char> bytes(size > 0 ? (size_t)size : 0);
  const long long n = size > 0 ? tree->Store(bytes.data()) : 0;
  const bool stored = n > 0 && n <= 0x7fffffff;
  out->storeInt(stored ? 1 : 0);
  PutObject(o, out, numbers, stored ? 1 : 0);
  if (!stored) return;
  out->storeInt((int)n);
  out->store(bytes.data(), (int)n);
}

// A bump slot the copy carries.
bool HoldsBump(const TextureSlot& b) { return b.Present && b.Pixels && b.Width > 0 && b.Height > 0; }

// The texture table; false (with strict) when a numbered slot is empty.
bool PutTextures(CDataContainer* out, const int* numbers, int count, bool strict) {
  std::vector<int> slots(count, -1);
  for (int s = 0; s < SLOTS; ++s)
    if (numbers[s] >= 0 && numbers[s] < count) slots[numbers[s]] = s;
  out->storeInt(count);
  static unsigned char white[32 * 32 * 4];
  if (!white[0]) memset(white, 0xFF, sizeof white);
  for (int j = 0; j < count; ++j) {
    const TextureSlot& t = Scene.Textures[slots[j]];
    const bool usable = t.Present && t.Pixels && t.Width > 0 && t.Height > 0;
    if (!usable && strict) return false;
    out->storeInt(1);
    if (!usable) {
      out->storeInt(32);
      out->storeInt(32);
      out->storeChar(1);
      out->storeChar(100);
      out->store(white, (int)sizeof white);
      out->storeInt(0);
      continue;
    }
    out->storeInt(t.Width);
    out->storeInt(t.Height);
    out->storeChar(t.HasAlpha ? 1 : 0);
    out->storeChar((char)t.Opacity);
    out->store(t.Pixels, t.Width * t.Height * 4);
    const TextureSlot& b = Scene.BumpMaps[slots[j]];
    if (HoldsBump(b)) {
      out->storeInt(1);
      out->storeInt(b.Width);
      out->storeInt(b.Height);
      out->store(b.Pixels, b.Width * b.Height);
    } else {
      out->storeInt(0);
    }
  }
  return true;
}

// Packs the record and hands the text to the clipboard.
void Upload(CDataContainer* record) {
  ZLIBBlock* block = compressZLIB(record);
  if (!block) return;
  const size_t marker = strlen(signCP);
  const size_t bytes = 8 + (size_t)block->packedLength;
  char* text = (char*)malloc(marker + 2 * bytes + 4);
  if (!text) {
    delete block;
    return;
  }
  memcpy(text, signCP, marker);
  char* d = text + marker;
  unsigned char head[8];
  const int lengths[2] = {block->packedLength, block->unpackedLength};
  for (int i = 0; i < 8; ++i) head[i] = (unsigned char)((unsigned)lengths[i / 4] >> (8 * (i % 4)));
  for (size_t i = 0; i < bytes; ++i) {
    const unsigned char c = i < 8 ? head[i] : block->data[i - 8];
    *d++ = COPYPASTE[c >> 4];
    *d++ = COPYPASTE[c & 15];
  }
  memcpy(d, "END", 4);
  SetClipBoard(text);
  free(text);
  delete block;
}

int Count(bool added) { return added ? Scene.nbAdded : Scene.nbWorld; }

// Environment mapping gives second textures to added objects only.
bool InAdded(const CObject3D* o) {
  for (int i = 0; i < Scene.nbAdded && i < TABLE_SIZE; ++i)
    if (Scene.Added[i] == o) return true;
  return false;
}
CObject3D* At(bool added, int i) {
  if (i < 0 || i >= Count(added) || i >= TABLE_SIZE) return nullptr;
  return added ? Scene.Added[i] : Scene.World[i];
}

void PutOne(CDataContainer* out, bool added, int index, int* numbers) {
  if (added)
    PutObject(Scene.Added[index], out, numbers, 0);
  else
    PutWorld(out, index, numbers);
}

// Writes the objects of the list (all valid) and their textures.
bool CopyObjects(const std::vector<int>& list, bool added, bool strict, bool alwaysHeader) {
  int numbers[SLOTS];
  for (int& n : numbers) n = -1;
  int next = 0;
  for (int i : list) {
    CObject3D* o = At(added, i);
    NumberTextures(o, CarriesSecond(o, added, !added && TreeOf(i)), numbers, &next);
  }
  CDataContainer record;
  record.setRaw();
  if (alwaysHeader || !list.empty()) {
    record.storeInt(added ? 1 : 0);
    record.storeInt((int)list.size());
    for (int i : list) PutOne(&record, added, i, numbers);
  }
  if (!PutTextures(&record, numbers, next, strict)) return false;
  Upload(&record);
  return true;
}

// ---- Reading ----

int Int32(const unsigned char* b) {
  return (int)((unsigned)b[0] | ((unsigned)b[1] << 8) | ((unsigned)b[2] << 16) | ((unsigned)b[3] << 24));
}
float Float32(const unsigned char* b) {
  const int v = Int32(b);
  float f;
  memcpy(&f, &v, 4);
  return f;
}

// A bounded cursor over the reader's bytes.
struct Cursor {
  const unsigned char* p;
  size_t size;
  size_t at;
  bool bad;

  bool Has(size_t n) const { return !bad && n <= size - at; }
  bool Take(void* dst, size_t n) {
    if (!Has(n)) return bad = true, false;
    if (dst) memcpy(dst, p + at, n);
    at += n;
    return true;
  }
  int Int() {
    unsigned char b[4] = {0, 0, 0, 0};
    Take(b, 4);
    return (int)((unsigned)b[0] | ((unsigned)b[1] << 8) | ((unsigned)b[2] << 16) | ((unsigned)b[3] << 24));
  }
  float Float() {
    const int v = Int();
    float f;
    memcpy(&f, &v, 4);
    return f;
  }
  unsigned char Byte() {
    unsigned char b = 0;
    Take(&b, 1);
    return b;
  }
  CVector Vector() {
    CVector v;
    v.x = Float(), v.y = Float(), v.z = Float();
    return v;
  }
  // A new text (malloc) up to its NUL; null when there is no NUL.
  char* Text() {
    if (bad) return nullptr;
    const void* end = memchr(p + at, 0, size - at);
    if (!end) return bad = true, nullptr;
    const size_t n = (const unsigned char*)end - (p + at);
    char* s = (char*)malloc(n + 1);
    if (!s) return bad = true, nullptr;
    memcpy(s, p + at, n + 1);
    at += n + 1;
    return s;
  }
};

Cursor Over(CDataReader* in) {
  Cursor c{(const unsigned char*)in->bytes, in->bytes && in->byteCount > 0 ? (size_t)in->byteCount : 0, in->cursor, false};
  if (c.at > c.size) c.bad = true;
  return c;
}

short Slot(int number, int base) {
  const long long s = (long long)number + base;  // any int32 the record holds
  return (short)(s >= 0 && s <= LAST_SLOT ? s : base);
}

int ReadObject(CObject3D* obj, Cursor* c, int base) {
  char name[NAME_BYTES];
  c->Take(name, NAME_BYTES);
  const int nv = c->Int(), nf = c->Int();
  if (c->bad || nv < 0 || nf < 0 || (nf > 0 && nv == 0)) return 0;
  const size_t fixed = 24 + 5 * 4 + 24 * 4 + 3 * 4 + 1;  // Coo, Rot, five ints, planes, three ints, env
  if (!c->Has(fixed + 1)) return c->bad = true, 0;
  // Everything up to the keys, the script text's own length aside, must be
  // there before the arrays are made.
  if ((size_t)nv > (c->size - c->at) / VERTEX_BYTES ||
      (size_t)nf > (c->size - c->at - (size_t)nv * VERTEX_BYTES) / FACE_BYTES)
    return c->bad = true, 0;
  CVector coo = c->Vector(), rot = c->Vector();
  const int reflect = c->Int(), attribute = c->Int(), tags = c->Int(), kind = c->Int(), nurbs = c->Int();
  float planes[24];
  for (float& f : planes) f = c->Float();
  const int nPlanes = c->Int(), faceTags = c->Int(), nk = c->Int();
  const unsigned char env = c->Byte();
  char* script = c->Text();
  const size_t body = (size_t)nv * VERTEX_BYTES + (size_t)nf * FACE_BYTES;
  if (!script || nk < 0 || nk > MAX_KEYS || !c->Has(body) ||
      (nv > 0 && (size_t)nk > (c->size - c->at - body) / ((size_t)nv * KEY_VERTEX_BYTES))) {
    free(script);
    return c->bad = true, 0;
  }
  obj->Init(nv, nf);
  if ((nv > 0 && !obj->Vertices) || (nf > 0 && !obj->Faces)) {
    free(script);
    obj->Free();
    return 0;
  }
  memcpy(obj->Name, name, NAME_BYTES);
  obj->Coo = coo, obj->Rot = rot;
  obj->ReflectBuild = reflect;
  obj->Status = attribute;
  obj->Status2 = tags;
  obj->SceneID = kind;
  obj->NurbsLevel = nurbs;
  memcpy(obj->Params, planes, sizeof planes);
  obj->nPlanes = nPlanes;
  obj->FaceSelection = faceTags;
  obj->Env = env;
  free(obj->AnimString);
  obj->AnimString = script;
  // The vertex and face records are all there (checked above): read in place.
  const unsigned char* q = c->p + c->at;
  for (int i = 0; i < nv; ++i, q += VERTEX_BYTES) {
    CVertex& v = obj->Vertices[i];
    v.Stok.x = Float32(q), v.Stok.y = Float32(q + 4), v.Stok.z = Float32(q + 8);
    v.Map.x = Float32(q + 12), v.Map.y = Float32(q + 16);
    v.Diffuse.r = Float32(q + 20), v.Diffuse.g = Float32(q + 24), v.Diffuse.b = Float32(q + 28);
    v.Diffuse.a = Float32(q + 32);
    const unsigned short bones[4] = {q[36], q[37], q[38], q[39]};
    memcpy(&v.Map2, bones, sizeof bones);
  }
  bool badIndex = false;
  for (int f = 0; f < nf; ++f, q += FACE_BYTES) {
    CFace& face = obj->Faces[f];
    face.v0 = Int32(q), face.v1 = Int32(q + 4), face.v2 = Int32(q + 8);
    face.nT = Slot(Int32(q + 12), base);
    face.nT2 = Slot(Int32(q + 16), base);
    face.ref = q[20];
    face.flags = q[21];
    face.tag = Int32(q + 22);
    face.nL = 0;
    const unsigned n = (unsigned)nv;
    badIndex |= (unsigned)face.v0 >= n || (unsigned)face.v1 >= n || (unsigned)face.v2 >= n;
  }
  c->at += body;
  if (badIndex) c->bad = true;
  for (int k = 0; k < nk && !c->bad; ++k) {
    obj->Keys[k] = new CShortVertex[nv]();
    obj->nKeys = k + 1;
    for (int i = 0; i < nv; ++i) obj->Keys[k][i].Stok = c->Vector();
  }
  if (c->bad) {
    obj->Free();
    return 0;
  }
  obj->SetFaces();
  obj->CalculateNormals(-1);
  obj->Modified = 1;
  return 1;
}

struct PastedObject {
  CObject3D* obj = nullptr;
  CTree* tree = nullptr;
};

// One texture entry of the record, checked before anything is loaded.
struct PastedTexture {
  bool present = false;
  int width = 0, height = 0;
  unsigned char alpha = 0, opacity = 0;
  const unsigned char* pixels = nullptr;
  bool bump = false;
  int bumpWidth = 0, bumpHeight = 0;
  const unsigned char* heights = nullptr;
};

bool SideOk(int v) { return v >= MIN_SIDE && v <= MAX_SIDE; }

// The texture entries up to the first one of a bad size; false when the record
// ends inside one.
bool ReadTextures(Cursor* c, int count, std::vector<PastedTexture>* out) {
  for (int i = 0; i < count; ++i) {
    PastedTexture t;
    t.present = c->Int() != 0;
    if (c->bad) return false;
    if (!t.present) {
      out->push_back(t);
      continue;
    }
    t.width = c->Int(), t.height = c->Int();
    if (c->bad) return false;
    if (!SideOk(t.width) || !SideOk(t.height)) return true;
    t.alpha = c->Byte(), t.opacity = c->Byte();
    const size_t bytes = (size_t)t.width * t.height * 4;
    if (!c->Has(bytes)) return false;
    t.pixels = c->p + c->at;
    c->at += bytes;
    t.bump = c->Int() == 1;
    if (t.bump) {
      t.bumpWidth = c->Int(), t.bumpHeight = c->Int();
      if (c->bad || t.bumpWidth < 1 || t.bumpHeight < 1 || t.bumpWidth > MAX_SIDE || t.bumpHeight > MAX_SIDE)
        return false;
      const size_t n = (size_t)t.bumpWidth * t.bumpHeight;
      if (!c->Has(n)) return false;
      t.heights = c->p + c->at;
      c->at += n;
    }
    if (c->bad) return false;
    out->push_back(t);
  }
  return true;
}

// Heights that are all 0 raise nothing: the save gives such a bump map to
// every texture without one.
bool Flat(const unsigned char* heights, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (heights[i]) return false;
  return true;
}
bool EntryFlat(const PastedTexture& t) { return !t.bump || Flat(t.heights, (size_t)t.bumpWidth * t.bumpHeight); }

// True when slot s already holds what loading the entry would give it: the
// picture with its alpha flag and opacity (the alpha bytes of a picture
// without alpha become the opacity), no glow, and the same bump map (a flat
// one counting as none).
bool SameSlot(int s, const PastedTexture& t) {
  const TextureSlot& slot = Scene.Textures[s];
  if (!slot.Present || !slot.Pixels || slot.Width != t.width || slot.Height != t.height || (slot.Status & 1) ||
      (slot.HasAlpha != 0) != (t.alpha != 0) || slot.Opacity != t.opacity || slot.GlowMode || slot.GlowColour)
    return false;
  const size_t n = (size_t)t.width * t.height;
  if (t.alpha) {
    if (memcmp(slot.Pixels, t.pixels, 4 * n) != 0) return false;
  } else {
    // Fully opaque, the alpha bytes are not drawn.
    const bool opaque = t.opacity == 100;
    const unsigned char a3 = (unsigned char)(t.opacity * 255 / 100);
    for (size_t i = 0; i < n; ++i) {
      const unsigned char *a = slot.Pixels + 4 * i, *b = t.pixels + 4 * i;
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || (!opaque && a[3] != a3)) return false;
    }
  }
  const TextureSlot& bump = Scene.BumpMaps[s];
  const bool flat = !HoldsBump(bump) || Flat(bump.Pixels, (size_t)bump.Width * bump.Height);
  if (flat || EntryFlat(t)) return flat && EntryFlat(t);
  return bump.Width == t.bumpWidth && bump.Height == t.bumpHeight &&
         memcmp(bump.Pixels, t.heights, (size_t)t.bumpWidth * t.bumpHeight) == 0;
}

// Two entries that load the same slot contents.
bool SameEntry(const PastedTexture& a, const PastedTexture& b) {
  if (!a.present || !b.present || a.width != b.width || a.height != b.height || a.alpha != b.alpha ||
      a.opacity != b.opacity)
    return false;
  if (memcmp(a.pixels, b.pixels, (size_t)a.width * a.height * 4) != 0) return false;
  if (EntryFlat(a) || EntryFlat(b)) return EntryFlat(a) && EntryFlat(b);
  return a.bumpWidth == b.bumpWidth && a.bumpHeight == b.bumpHeight &&
         memcmp(a.heights, b.heights, (size_t)a.bumpWidth * a.bumpHeight) == 0;
}

// The slot each entry's faces use: a slot of the scene holding the same
// texture, or an earlier entry equal to it, else its own slot base + i, which
// is then loaded. -1 marks an entry that loads into its own slot.
std::vector<int> SharedSlots(const std::vector<PastedTexture>& entries, int base) {
  std::vector<int> shared(entries.size(), -1);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].present) continue;
    for (int s = 0; s < SLOTS && shared[i] < 0; ++s)
      if (SameSlot(s, entries[i])) shared[i] = s;
    for (size_t j = 0; j < i && shared[i] < 0; ++j)
      if (shared[j] < 0 && SameEntry(entries[j], entries[i])) shared[i] = base + (int)j;
  }
  return shared;
}

// Faces on a shared entry's slot go to the slot that holds it.
void UseSharedSlots(CObject3D* o, const std::vector<int>& shared, int base) {
  auto move = [&](short& slot) {
    const int i = slot - base;
    if (i >= 0 && i < (int)shared.size() && shared[i] >= 0) slot = (short)shared[i];
  };
  for (int f = 0; f < o->nFaces; ++f) {
    move(o->Faces[f].nT);
    move(o->Faces[f].nT2);
  }
}

int TextureBase() {
  for (int s = LAST_SLOT; s >= 1; --s)
    if (Scene.Textures[s].Present) return s + 1;
  return 1;
}

void LoadPastedTexture(int slot, const PastedTexture& t) {
  // LoadTextureIM only reads the pixels: they are taken from the record as they are.
  IMAGE_DATAS image = {const_cast<unsigned char*>(t.pixels), t.width, t.height, 0, t.alpha, 0};
  LoadTextureIM(slot, &image, t.opacity, 0, 0, 0, 0);
  if (!t.bump) return;
  std::vector<char> heights(t.heights, t.heights + (size_t)t.bumpWidth * t.bumpHeight);
  Scene.InitBump(slot, heights.data(), t.bumpWidth, t.bumpHeight);
  Scene.CreateBumpMap(slot, heights.data(), t.bumpWidth, t.bumpHeight);
}

// Each character's digit value, 0x100 for a character outside the digits.
struct DigitTable {
  unsigned short value[256];
  DigitTable() {
    for (unsigned short& v : value) v = 0x100;
    for (int i = 0; i < 16; ++i) value[(unsigned char)COPYPASTE[i]] = (unsigned short)getCOPYPASTE(COPYPASTE[i]);
  }
};

// The digits after the marker as bytes; false for a character outside them.
bool Decode(const char* text, std::vector<unsigned char>* bytes) {
  static const DigitTable table;
  const size_t marker = strlen(signCP), length = strlen(text);
  if (length < marker + 3) return false;
  const size_t count = length - marker - 3, digits = count & ~(size_t)1;
  const unsigned char* d = (const unsigned char*)text + marker;
  if (count & 1 && table.value[d[count - 1]] > 15) return false;
  bytes->resize(digits / 2);
  unsigned char* out = bytes->data();
  unsigned bad = 0;
  for (size_t i = 0; i < digits / 2; ++i) {
    const unsigned hi = table.value[d[2 * i]], lo = table.value[d[2 * i + 1]];
    bad |= hi | lo;
    out[i] = (unsigned char)(hi << 4 | lo);
  }
  return bad <= 15;
}

void Place(CObject3D* obj, bool added, bool multi) {
  const int index = Count(added);
  if (selectedwo < 0) selectedwo = index;
  (added ? Scene.Added : Scene.World)[index] = obj;
  obj->Coo = obj->Coo + POZWORLD;
  if (multi)
    WorldObjectSelected[index] = 1;
  else
    Scene.Focus = index;
  (added ? Scene.nbAdded : Scene.nbWorld) += 1;
}

}  // namespace

// ---- Entry points ----

void PutObject(CObject3D* obj, CDataContainer* out, int* numbers, int withSkin) {
  if (!obj || !out || !numbers) return;
  const int nv = obj->Vertices ? obj->nVertices : 0, nf = obj->Faces ? obj->nFaces : 0;
  const int nk = obj->nKeys > 0 && obj->nKeys <= MAX_KEYS ? obj->nKeys : 0;
  out->store(obj->Name, NAME_BYTES);
  out->storeInt(nv);
  out->storeInt(nf);
  out->storeVector(obj->Coo);
  out->storeVector(obj->Rot);
  out->storeInt(obj->ReflectBuild);
  out->storeInt(obj->Status);
  out->storeInt(obj->Status2);
  out->storeInt(obj->SceneID);
  out->storeInt(obj->NurbsLevel);
  for (float f : obj->Params) out->storeFloat(f);
  out->storeInt(obj->nPlanes);
  out->storeInt(obj->FaceSelection);
  out->storeInt(nk);
  out->storeChar(obj->Env ? 1 : 0);
  out->storeString(obj->AnimString ? obj->AnimString : "");
  for (int i = 0; i < nv; ++i) {
    const CVertex& v = obj->Vertices[i];
    out->storeVector(v.Stok);
    out->storeFloat(v.Map.x);
    out->storeFloat(v.Map.y);
    const float w[4] = {v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a};
    unsigned short bones[4];
    memcpy(bones, &v.Map2, sizeof bones);
    for (int b = 0; b < 4; ++b) out->storeFloat(withSkin ? w[b] : 0.0f);
    for (int b = 0; b < 4; ++b) out->storeChar(withSkin ? (char)(bones[b] & 0xFF) : 0);
  }
  const bool second = withSkin != 0 || (obj->Env != 0 && InAdded(obj));
  for (int f = 0; f < nf; ++f) {
    const CFace& c = obj->Faces[f];
    out->storeInt(c.v0);
    out->storeInt(c.v1);
    out->storeInt(c.v2);
    out->storeInt(c.nT >= 0 && c.nT <= LAST_SLOT && numbers[c.nT] >= 0 ? numbers[c.nT] : 0);
    out->storeInt(second && c.nT2 >= 0 && c.nT2 <= LAST_SLOT && numbers[c.nT2] >= 0 ? numbers[c.nT2] : 0);
    out->storeChar((char)c.ref);
    out->storeChar((char)c.flags);
    out->storeInt(c.tag);
  }
  for (int k = 0; k < nk; ++k)
    for (int i = 0; i < nv; ++i) out->storeVector(obj->Keys[k] ? obj->Keys[k][i].Stok : CVector{0, 0, 0});
}

int SetObject(CObject3D* obj, CDataReader* in, int textureBase) {
  if (!obj || !in) return 0;
  Cursor c = Over(in);
  const int ok = ReadObject(obj, &c, textureBase);
  in->cursor = (unsigned)c.at;
  return ok;
}

void Copy() {
  const bool added = TOGGLE_ADDED != 0;
  std::vector<int> list;
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < Count(added) && i < TABLE_SIZE; ++i)
      if (WorldObjectSelected[i] && At(added, i)) list.push_back(i);
    CopyObjects(list, added, false, true);
    return;
  }
  if (At(added, Scene.Focus)) list.push_back(Scene.Focus);
  CopyObjects(list, added, false, false);
}

void CopySelected(int added, int index) {
  if (!At(added != 0, index)) return;
  CopyObjects(std::vector<int>{index}, added != 0, true, true);
}

void Paste() {
  char* text = GetClipBoard();
  PasteAction(text ? text : "");
  free(text);
  if (Scene.Focus < 0) Scene.Focus = selectedwo;
}

void PasteWO(CObject3D* obj, bool multi) {
  if (obj && Scene.nbWorld >= 0 && Scene.nbWorld < TABLE_SIZE) Place(obj, false, multi);
}

void PasteADD(CObject3D* obj, bool multi) {
  if (obj && Scene.nbAdded >= 0 && Scene.nbAdded < TABLE_SIZE) Place(obj, true, multi);
}

void PasteAction(const char* text) {
  POZWORLD = PasteCreationPointHook ? PasteCreationPointHook() : LOCAL_CREATE_OBJECT;
  if (!text || strncmp(text, signCP, strlen(signCP)) != 0) return;
  std::vector<unsigned char> bytes;
  if (!Decode(text, &bytes) || bytes.size() > 0x7fffffff) return;
  CDataReader reader;
  if (!uncompressZLIB(&reader, (const char*)bytes.data(), (int)bytes.size())) return;
  bytes = std::vector<unsigned char>();

  Cursor c = Over(&reader);
  const int base = TextureBase();
  const int kind = c.Int(), count = c.Int();
  const bool added = kind != 0;
  if (c.bad || count < 0 || count > TABLE_SIZE - Count(added)) return;
  std::vector<PastedObject> objects;
  bool whole = true;
  for (int i = 0; i < count && whole; ++i) {
    PastedObject p;
    const int hasTree = added ? 0 : c.Int();
    p.obj = new CObject3D;
    whole = !c.bad && ReadObject(p.obj, &c, base);
    if (whole && hasTree == 1) {
      const int n = c.Int();
      whole = !c.bad && n > 0 && c.Has((size_t)n);
      if (whole) {
        p.tree = new CTree;
        p.tree->Root = nullptr;
        p.tree->ResetFlags();
        whole = p.tree->Read(c.p + c.at, n, 0) >= 0;
        c.at += n;
      }
    }
    objects.push_back(p);
  }
  const int textures = whole ? c.Int() : 0;
  std::vector<PastedTexture> entries;
  whole = whole && !c.bad && textures >= 0 && textures <= SLOTS - base && ReadTextures(&c, textures, &entries);
  if (!whole) {
    for (PastedObject& p : objects) {
      p.obj->Free();  // the destructor leaves the arrays
      delete p.obj;
      DeleteTree(p.tree);
    }
    return;
  }

  TOGGLE_ADDED = added ? 1 : 0;
  if (count > 1) {
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    TOGGLE_SELECTION = 1;
    SendMessage(1, 12, MULTI_BUTTON, 3);
  }
  const std::vector<int> shared = SharedSlots(entries, base);
  for (PastedObject& p : objects) {
    const int index = Count(added);
    UseSharedSlots(p.obj, shared, base);
    Place(p.obj, added, count > 1);
    // Slots past the count hold no tree of their own (the scene's clean empties
    // them), so the new tree takes the slot as it is.
    if (p.tree) Scene.WorldTrees[index] = p.tree;
  }
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].present && shared[i] < 0) LoadPastedTexture(base + (int)i, entries[i]);
}

namespace {

// A new buffer of size bytes holding the first have bytes of *buffer.
bool Grow(unsigned char** buffer, size_t have, size_t size, size_t* capacity) {
  unsigned char* bigger = new (std::nothrow) unsigned char[size];
  if (!bigger) return false;
  memcpy(bigger, *buffer, have);
  delete[] *buffer;
  *buffer = bigger;
  *capacity = size;
  return true;
}

}  // namespace

int getCOPYPASTE(char c) { return c >= '0' && c <= '9' ? c - 48 : c - 55; }

ZLIBBlock* compressZLIB(CDataContainer* data) {
  if (!data) return nullptr;
  const unsigned length = data->getLength();
  const char* src = length ? data->getData() : "";
  uLongf packed = compressBound(length);
  ZLIBBlock* block = new ZLIBBlock;
  block->data = new unsigned char[packed ? packed : 1];
  if (compress(block->data, &packed, (const Bytef*)src, length) != Z_OK || packed > 0x7fffffff ||
      length > 0x7fffffff) {
    delete block;
    return nullptr;
  }
  block->packedLength = (int)packed;
  block->unpackedLength = (int)length;
  return block;
}

int uncompressZLIB(CDataReader* in, const char* chunk, int size) {
  if (!in) return 0;
  in->clean();
  if (!chunk || size < 8) return 0;
  const unsigned char* b = (const unsigned char*)chunk;
  const int packed = (int)((unsigned)b[0] | ((unsigned)b[1] << 8) | ((unsigned)b[2] << 16) | ((unsigned)b[3] << 24));
  const int length = (int)((unsigned)b[4] | ((unsigned)b[5] << 8) | ((unsigned)b[6] << 16) | ((unsigned)b[7] << 24));
  // zlib's deflate packs at most about 1032 to 1, so a larger claim is damage.
  if (packed <= 0 || packed > size - 8 || length < 0 || (long long)length > (long long)packed * 1032 + 64) return 0;
  // Inflated straight into the reader's buffer. It starts at a bounded multiple
  // of the packed bytes and doubles while more comes out, so that memory follows
  // the bytes that really come out, not the length the chunk claims.
  const size_t full = (size_t)length + 1;  // the bytes and a NUL
  size_t capacity = full < (size_t)packed * 64 + 65536 ? full : (size_t)packed * 64 + 65536;
  unsigned char* out = new (std::nothrow) unsigned char[capacity];
  if (!out) return 0;
  // A stream with the header that compress writes (32 KB window, no
  // dictionary) is inflated raw and its Adler-32 checked here, a piece at a
  // time while the piece is fresh; any other goes to zlib whole.
  const unsigned char* stream = b + 8;
  const bool plain =
      packed >= 2 && stream[0] == 0x78 && ((unsigned)stream[0] << 8 | stream[1]) % 31 == 0 && !(stream[1] & 0x20);
  z_stream z;
  memset(&z, 0, sizeof z);
  if ((plain ? inflateInit2(&z, -MAX_WBITS) : inflateInit(&z)) != Z_OK) {
    delete[] out;
    return 0;
  }
  z.next_in = const_cast<Bytef*>(plain ? stream + 2 : stream);
  z.avail_in = (uInt)(plain ? packed - 2 : packed);
  const size_t piece = plain ? 256 * 1024 : (size_t)UINT_MAX;
  unsigned adler = 1;
  size_t have = 0;
  int rc = Z_OK;
  for (;;) {
    if (have == capacity) {
      if (capacity == full) {  // more than the claimed length
        rc = Z_DATA_ERROR;
        break;
      }
      if (!Grow(&out, have, capacity * 2 < full ? capacity * 2 : full, &capacity)) {
        rc = Z_MEM_ERROR;
        break;
      }
    }
    const size_t room = capacity - have < piece ? capacity - have : piece;
    z.next_out = out + have;
    z.avail_out = (uInt)room;
    rc = inflate(&z, Z_NO_FLUSH);
    const size_t got = room - z.avail_out;
    if (plain) adler = Adler32(adler, out + have, got);
    have += got;
    if (rc == Z_STREAM_END) {
      // The raw stream ends on a byte: the checksum follows, high byte first.
      const unsigned char* c = z.next_in;
      const bool checked =
          z.avail_in >= 4 && ((unsigned)c[0] << 24 | (unsigned)c[1] << 16 | (unsigned)c[2] << 8 | c[3]) == adler;
      if (plain && !checked) rc = Z_DATA_ERROR;
      break;
    }
    if (rc != Z_OK || got == 0) {
      rc = Z_DATA_ERROR;
      break;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || have != (size_t)length || (capacity < full && !Grow(&out, have, full, &capacity))) {
    delete[] out;
    return 0;
  }
  out[length] = 0;
  in->bytes = (char*)out;
  in->byteCount = length;
  in->cursor = 0;
  return 1;
}
