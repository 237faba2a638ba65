// Binary FBX records: bounded reading of record headers and property lists,
// and the writer's node tree.
#include "formats/fbx_node.h"

#include <string.h>  // Required for: memcpy, strlen, memset

#include "formats/fbx_document.h"
#include "foundation/inflate.h"
#include "foundation/random.h"
#include "render/api.h"

const unsigned char FBX_MAGIC[23] = {'K', 'a', 'y', 'd', 'a', 'r', 'a', ' ', 'F', 'B', 'X', ' ',
                                     'B', 'i', 'n', 'a', 'r', 'y', ' ', ' ', 0x00, 0x1A, 0x00};
int FBX_VERSION = 7400;
const unsigned char GENERIC_FOOTID[16] = {0xFA, 0xBC, 0xAB, 0x09, 0xD0, 0xC8, 0xD4, 0x66,
                                          0xB1, 0x76, 0xFB, 0x83, 0x1C, 0xF7, 0x26, 0x7E};
const unsigned char FOOT_MAGIC[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                      0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};
long long fbx_last_id = 77308528;

// ---------------------------------------------------------------------------
// Reading

static unsigned long long LittleEndian(const unsigned char* p, int n) {
  unsigned long long v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

size_t fbxLimit(const FBXBinary& doc, size_t end) { return end < doc.ImageSize ? end : doc.ImageSize; }

bool fbxRead(FBXBinary& doc, void* out, size_t n, size_t end) {
  const size_t limit = fbxLimit(doc, end);
  if (doc.Pos > limit || limit - doc.Pos < n) return false;
  memcpy(out, doc.Image + doc.Pos, n);
  doc.Pos += n;
  return true;
}

bool fbxReadU32(FBXBinary& doc, unsigned* v, size_t end) {
  unsigned char b[4];
  if (!fbxRead(doc, b, 4, end)) return false;
  *v = (unsigned)LittleEndian(b, 4);
  return true;
}

bool FBXBinary::ReadNode(FBXnode* node, size_t parentEnd) {
  memset(node, 0, sizeof *node);
  const size_t start = Pos;
  const size_t limit = fbxLimit(*this, parentEnd);
  const int width = Is64 ? 8 : 4;
  const size_t header = 3 * width + 1;
  if (start > limit || limit - start < header) {
    Pos = limit;
    return true;  // no room for a record: the list ends here
  }
  const unsigned char* p = Image + start;
  unsigned long long f[3];
  for (int k = 0; k < 3; ++k) f[k] = LittleEndian(p + k * width, width);
  node->NameLen = p[3 * width];
  Pos = start + header;
  if (f[0] == 0) {
    node->NameLen = 0;
    return true;
  }
  if ((f[0] | f[1] | f[2]) >> 32) {
    Damaged = 1;
    return false;
  }
  node->EndOffset = (unsigned)f[0];
  node->NumProperties = (unsigned)f[1];
  node->PropertyListLen = (unsigned)f[2];
  const unsigned long long propStart = start + header + node->NameLen;
  const unsigned long long propEnd = propStart + node->PropertyListLen;
  if (node->EndOffset > limit || node->EndOffset < propEnd || node->EndOffset <= start) {
    Damaged = 1;
    return false;
  }
  memcpy(node->Name, Image + start + header, node->NameLen);
  node->Name[node->NameLen] = 0;
  node->PropertyStart = (size_t)propStart;
  node->PropertyEnd = (size_t)propEnd;
  Pos = (size_t)propStart;
  return true;
}

static int ArrayElementSize(char code) {
  switch (code) {
    case 'f':
    case 'i':
      return 4;
    case 'd':
    case 'l':
      return 8;
    case 'b':
      return 1;
    default:
      return 0;
  }
}

bool fbxNextProperty(FBXBinary& doc, size_t end, FBXProperty* p) {
  memset(p, 0, sizeof *p);
  unsigned char code;
  const size_t start = doc.Pos;
  bool ok = fbxRead(doc, &code, 1, end);
  if (ok) {
    p->code = (char)code;
    unsigned char b[8];
    switch (code) {
      case 'Y':
        ok = fbxRead(doc, b, 2, end);
        if (ok) p->i = (short)LittleEndian(b, 2);
        break;
      case 'C':
        ok = fbxRead(doc, b, 1, end);
        if (ok) p->i = b[0];
        break;
      case 'I':
        ok = fbxRead(doc, b, 4, end);
        if (ok) p->i = (int)LittleEndian(b, 4);
        break;
      case 'F':
        ok = fbxRead(doc, b, 4, end);
        if (ok) {
          float f;
          memcpy(&f, b, 4);
          p->d = f;
        }
        break;
      case 'D':
        ok = fbxRead(doc, b, 8, end);
        if (ok) memcpy(&p->d, b, 8);
        break;
      case 'L':
        ok = fbxRead(doc, b, 8, end);
        if (ok) p->i = (long long)LittleEndian(b, 8);
        break;
      case 'S':
      case 'R': {
        unsigned n = 0;
        ok = fbxReadU32(doc, &n, end);
        const size_t limit = fbxLimit(doc, end);
        if (ok && (doc.Pos > limit || limit - doc.Pos < n)) ok = false;
        if (ok) {
          p->bytes = doc.Image + doc.Pos;
          p->length = n;
          doc.Pos += n;
        }
        break;
      }
      default:
        if (code >= 'a' && code <= 'z') {
          ok = fbxReadU32(doc, &p->arrayLength, end) && fbxReadU32(doc, &p->encoding, end) &&
               fbxReadU32(doc, &p->compressedLength, end);
          if (!ok) break;
          const unsigned long long n = p->encoding == 0
                                           ? (unsigned long long)p->arrayLength * ArrayElementSize((char)code)
                                           : p->compressedLength;
          const size_t limit = fbxLimit(doc, end);
          if (doc.Pos > limit || limit - doc.Pos < n) {
            ok = false;
            break;
          }
          p->bytes = doc.Image + doc.Pos;
          p->length = (unsigned)n;
          doc.Pos += (size_t)n;
        } else {
          ok = false;  // an unknown code ends the list
        }
    }
  }
  if (!ok) {
    doc.Pos = fbxLimit(doc, end) > start ? fbxLimit(doc, end) : start;
    return false;
  }
  return true;
}

unsigned char* fbxArrayData(const FBXProperty& p, int elementSize, int* count, size_t* budget) {
  *count = 0;
  const unsigned long long want = (unsigned long long)p.arrayLength * (unsigned)elementSize;
  if (elementSize <= 0 || want == 0 || want > 0x7FFFFFFFull) return nullptr;
  unsigned char* out = nullptr;
  if (p.encoding == 0) {
    if (want > p.length) return nullptr;
    out = new unsigned char[(size_t)want + 1];
    memcpy(out, p.bytes, (size_t)want);
  } else {
    if (budget && want > *budget) {
      LIB3DLog("FBX: packed arrays beyond what the file can hold, left empty");
      *budget = 0;
      return nullptr;
    }
    out = DecompressData(p.bytes, p.length, (unsigned)want);
    if (!out) return nullptr;
    if (budget) *budget -= (size_t)want;
  }
  *count = (int)p.arrayLength;
  return out;
}

unsigned char* FBXBinary::ReadData(int elementSize, int* count, size_t end) {
  *count = 0;
  unsigned length = 0, encoding = 0, packed = 0;
  if (!fbxReadU32(*this, &length, end) || !fbxReadU32(*this, &encoding, end) || !fbxReadU32(*this, &packed, end))
    return nullptr;
  const unsigned long long n =
      encoding == 0 ? (unsigned long long)length * (unsigned)(elementSize > 0 ? elementSize : 0) : packed;
  const size_t limit = fbxLimit(*this, end);
  if (Pos > limit || limit - Pos < n) {
    Pos = limit;
    return nullptr;
  }
  FBXProperty p;
  memset(&p, 0, sizeof p);
  p.arrayLength = length;
  p.encoding = encoding;
  p.compressedLength = packed;
  p.bytes = Image + Pos;
  p.length = (unsigned)n;
  Pos += (size_t)n;
  return fbxArrayData(p, elementSize, count, &InflateBudget);
}

void fbxTextOf(const FBXProperty& p, char* out, size_t size) {
  size_t n = 0;
  while (n < p.length && n + 1 < size && p.bytes[n]) ++n;
  memcpy(out, p.bytes, n);
  out[n] = 0;
}

void FBXBinary::ReadProperty(FBXnode* node, CList<float>* reals, CList<int>* ints, char (*texts)[257], int* nTexts,
                             long long* ids, int* nIds) {
  Pos = node->PropertyStart;
  FBXProperty p;
  for (unsigned k = 0; k < node->NumProperties; ++k) {
    if (!fbxNextProperty(*this, node->PropertyEnd, &p)) break;
    switch (p.code) {
      case 'F':
      case 'D':
        if (reals) reals->Add((float)p.d);
        break;
      case 'I':
      case 'Y':
        if (ints) ints->Add((int)p.i);
        break;
      case 'L':
        if (ids && nIds && *nIds < 16) ids[(*nIds)++] = p.i;
        break;
      case 'S':
        if (p.length <= 256 && texts && nTexts && *nTexts < 8) fbxTextOf(p, texts[(*nTexts)++], 257);
        break;
      default:
        break;
    }
  }
  Pos = node->PropertyEnd;
}

// ---------------------------------------------------------------------------
// Writing

fbxnode::fbxnode() : fbxnode("") {}

fbxnode::fbxnode(const char* name)
    : EndOffset(-1), NumProperties(0), PropertyListLen(0), NumChildren(0), Next(nullptr) {
  size_t n = name ? strlen(name) : 0;
  if (n > 255) n = 255;
  memcpy(Name, name ? name : "", n);
  Name[n] = 0;
  NameLen = (unsigned char)n;
  Data.setRaw();
  Data2.setRaw();
}

fbxnode* fbxnode::AddChild(fbxnode* child) {
  Children.push_back(child);
  NumChildren = (int)Children.size();
  return child;
}

void fbxStoreString(CDataContainer* d, const char* text) {
  if (!text) text = "";
  const size_t n = strlen(text);
  d->storeChar('S');
  d->storeInt((int)n);
  for (size_t i = 0; i < n; ++i) d->storeChar((unsigned char)text[i] == 0xFF ? 0 : text[i]);
}

void fbxStoreInt(CDataContainer* d, int v) {
  d->storeChar('I');
  d->storeInt(v);
}

void fbxStoreLong(CDataContainer* d, long long v) {
  d->storeChar('L');
  d->storeLong((unsigned long long)v);
}

void fbxStoreDouble(CDataContainer* d, double v) {
  d->storeChar('D');
  d->storeDouble(v);
}

void fbxStoreBool(CDataContainer* d, bool v) {
  d->storeChar('C');
  d->storeChar(v ? 1 : 0);
}

void fbxStoreRaw(CDataContainer* d, const void* bytes, int n) {
  d->storeChar('R');
  d->storeInt(n);
  if (n > 0) d->store(bytes, n);
}

static void StoreArrayHeader(CDataContainer* d, char code, int n, int size) {
  d->storeChar(code);
  d->storeUInt((unsigned)n);
  d->storeUInt(0);
  d->storeUInt((unsigned)n * (unsigned)size);
}

void fbxStoreArrayD(CDataContainer* d, const double* v, int n) {
  StoreArrayHeader(d, 'd', n, 8);
  for (int i = 0; i < n; ++i) d->storeDouble(v[i]);
}

void fbxStoreArrayF(CDataContainer* d, const float* v, int n) {
  StoreArrayHeader(d, 'f', n, 4);
  for (int i = 0; i < n; ++i) d->storeFloat(v[i]);
}

void fbxStoreArrayI(CDataContainer* d, const int* v, int n) {
  StoreArrayHeader(d, 'i', n, 4);
  for (int i = 0; i < n; ++i) d->storeInt(v[i]);
}

void fbxStoreArrayL(CDataContainer* d, const long long* v, int n) {
  StoreArrayHeader(d, 'l', n, 8);
  for (int i = 0; i < n; ++i) d->storeLong((unsigned long long)v[i]);
}

void addstring(fbxnode* node, const char* text) { fbxStoreString(&node->Data, text); }

static fbxnode* NewP(fbxnode* node) { return node->AddChild(new fbxnode("P")); }

static fbxnode* P4(fbxnode* node, const char* a, const char* b, const char* c, const char* d) {
  fbxnode* p = NewP(node);
  fbxStoreString(&p->Data, a);
  fbxStoreString(&p->Data, b);
  fbxStoreString(&p->Data, c);
  fbxStoreString(&p->Data, d);
  p->NumProperties = 4;
  return p;
}

static void D3(fbxnode* p, double x, double y, double z) {
  fbxStoreDouble(&p->Data, x);
  fbxStoreDouble(&p->Data, y);
  fbxStoreDouble(&p->Data, z);
  p->NumProperties += 3;
}

fbxnode* addcolor(fbxnode* node, const char* name, double r, double g, double b) {
  fbxnode* p = P4(node, name, "ColorRGB", "Color", "");
  D3(p, r, g, b);
  return p;
}

fbxnode* addcolorA(fbxnode* node, const char* name, double r, double g, double b) {
  char n[300];
  snprintf(n, sizeof n, "%sColor", name);
  fbxnode* p = P4(node, n, "Color", "", "A");
  D3(p, r, g, b);
  return p;
}

static fbxnode* Factor(fbxnode* node, const char* name, const char* b, const char* c, const char* d, double f) {
  fbxnode* p = P4(node, name, b, c, d);
  fbxStoreDouble(&p->Data, f);
  p->NumProperties = 5;
  return p;
}

fbxnode* addcolorA(fbxnode* node, const char* name, double r, double g, double b, double f) {
  fbxnode* p = addcolorA(node, name, r, g, b);
  char n[300];
  snprintf(n, sizeof n, "%sFactor", name);
  Factor(node, n, "Number", "", "A", f);
  return p;
}

fbxnode* addcolorAA(fbxnode* node, const char* colourName, const char* factorName, double r, double g, double b,
                    double f) {
  fbxnode* p = P4(node, colourName, "Color", "", "A");
  D3(p, r, g, b);
  Factor(node, factorName, "Number", "", "A", f);
  return p;
}

fbxnode* addcolorA2(fbxnode* node, const char* name, double r, double g, double b, double f) {
  char n[300];
  snprintf(n, sizeof n, "%sColor", name);
  fbxnode* p = P4(node, n, "ColorRGB", "Color", "");
  D3(p, r, g, b);
  snprintf(n, sizeof n, "%sFactor", name);
  Factor(node, n, "double", "Number", "", f);
  return p;
}

fbxnode* addvectorA(fbxnode* node, const char* name, double x, double y, double z) {
  fbxnode* p = P4(node, name, "Vector", "", "A");
  D3(p, x, y, z);
  return p;
}

fbxnode* addvectorAV(fbxnode* node, const char* name, double x, double y, double z) {
  fbxnode* p = P4(node, name, "Vector3D", "Vector", "");
  D3(p, x, y, z);
  return p;
}

fbxnode* addstring5(fbxnode* node, const char* a, const char* b, const char* c, const char* d, const char* e) {
  fbxnode* p = P4(node, a, b, c, d);
  fbxStoreString(&p->Data, e);
  p->NumProperties = 5;
  return p;
}

fbxnode* addstring4(fbxnode* node, const char* a, const char* b, const char* c, const char* d) {
  return P4(node, a, b, c, d);
}

fbxnode* addstring4I(fbxnode* node, const char* a, const char* b, const char* c, const char* d, int v) {
  fbxnode* p = P4(node, a, b, c, d);
  fbxStoreInt(&p->Data, v);
  p->NumProperties = 5;
  return p;
}

fbxnode* addstring4L(fbxnode* node, const char* a, const char* b, const char* c, const char* d, long long v) {
  fbxnode* p = P4(node, a, b, c, d);
  fbxStoreLong(&p->Data, v);
  p->NumProperties = 5;
  return p;
}

fbxnode* addstring4F(fbxnode* node, const char* a, const char* b, const char* c, const char* d, double v) {
  return Factor(node, a, b, c, d, v);
}

fbxnode* addstring4XYZ(fbxnode* node, const char* a, const char* b, const char* c, const char* d, double x, double y,
                       double z) {
  fbxnode* p = P4(node, a, b, c, d);
  D3(p, x, y, z);
  return p;
}

void addmap2F(fbxnode* node, float u, float v) {
  fbxStoreDouble(&node->Data, u);
  fbxStoreDouble(&node->Data, v);
  node->NumProperties = 2;
}

static int fbx_id_cursor = 0;

long long fbxid() {
  const long long id = fbx_last_id;
  fbx_last_id += FILE_RAND[fbx_id_cursor] % 1110 + 1;
  fbx_id_cursor = (fbx_id_cursor + 1) % FILE_RAND_SIZE;
  return id;
}

static bool HasNullRecord(const fbxnode* n) { return n->NumChildren > 0 || !strcmp(n->Name, "References"); }

int recursFBXlen(int depth, fbxnode* node, int start) {
  int first = 0;
  for (fbxnode* n = node; n; n = n->Next) {
    int length = 13 + n->NameLen + (int)n->Data.getLength() + (int)n->Data2.getLength();
    for (fbxnode* c : n->Children) length += recursFBXlen(depth + 1, c, start + length);
    if (HasNullRecord(n)) length += 13;
    start += length;
    n->EndOffset = start;
    if (n == node) first = length;
  }
  return first;
}

static bool Put(FILE* f, const void* p, size_t n) { return n == 0 || fwrite(p, 1, n, f) == n; }

static bool PutU32(FILE* f, unsigned v) {
  unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
  return Put(f, b, 4);
}

static bool PutBuffer(FILE* f, CDataContainer& d) {
  const unsigned n = d.getLength();
  return n == 0 || Put(f, d.getData(), n);
}

bool recursFBXwrite(int depth, FILE* file, fbxnode* node) {
  static const unsigned char zeros[13] = {0};
  for (fbxnode* n = node; n; n = n->Next) {
    n->PropertyListLen = (int)(n->Data.getLength() + n->Data2.getLength());
    bool ok = PutU32(file, (unsigned)n->EndOffset) && PutU32(file, (unsigned)n->NumProperties) &&
              PutU32(file, (unsigned)n->PropertyListLen) && Put(file, &n->NameLen, 1) &&
              Put(file, n->Name, n->NameLen) && PutBuffer(file, n->Data) && PutBuffer(file, n->Data2);
    if (!ok) return false;
    for (fbxnode* c : n->Children)
      if (!recursFBXwrite(depth + 1, file, c)) return false;
    if (HasNullRecord(n) && !Put(file, zeros, 13)) return false;
  }
  return true;
}

void recursFBXfree(fbxnode* node) {
  while (node) {
    for (fbxnode* c : node->Children) recursFBXfree(c);
    node->Children.clear();
    fbxnode* next = node->Next;
    node->Data2.clean();
    node->Data.clean();
    delete node;
    node = next;
  }
}

bool fbxWriteHeader(FILE* file) { return Put(file, FBX_MAGIC, 23) && PutU32(file, (unsigned)FBX_VERSION); }

bool fbxWriteFooter(FILE* file, long position) {
  static const unsigned char zeros[128] = {0};
  if (!Put(file, zeros, 13) || !Put(file, GENERIC_FOOTID, 16)) return false;
  const long after = position + 13 + 16;
  const int pad = 16 - (int)(after % 16);
  return Put(file, zeros, pad) && PutU32(file, 0) && PutU32(file, (unsigned)FBX_VERSION) && Put(file, zeros, 120) &&
         Put(file, FOOT_MAGIC, 16);
}
