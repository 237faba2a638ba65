// Blender file structure: the header, the block table, the layout catalogue with
// the field offsets it gives, the typed field reads, the link table, the layout
// dump and the release of what a read holds.
#include <stdio.h>   // Required for: fprintf(), snprintf()
#include <string.h>  // Required for: memcpy(), memcmp(), strcmp(), strchr()

#include "formats/blend.h"
#include "foundation/debuglog.h"
#include "formats/importmedia.h"  // Required for: DropImportMedia()
#include "image/imagedata.h"  // Required for: CFileReplace

BLENDER blend;

BLENDMesh::BLENDMesh() {
  world.Id();
  parentInverse.Id();
}

namespace {

constexpr long long kMaxFieldBytes = 0x7FFFFFFFll;

// Position of the 4-character tag at or after p (byte-wise), or -1.
long long FindTag(const unsigned char* d, long long size, long long p, const char* tag) {
  for (; p >= 0 && p + 4 <= size; ++p)
    if (memcmp(d + p, tag, 4) == 0) return p;
  return -1;
}

// The zero-terminated text at p, cut to max characters; false when it does not end
// within size. *next is the byte after its terminator.
bool TextAt(const unsigned char* d, long long size, long long p, size_t max, std::string* out, long long* next) {
  if (p < 0 || p >= size) return false;
  const unsigned char* end = (const unsigned char*)memchr(d + p, 0, (size_t)(size - p));
  if (!end) return false;
  const size_t len = (size_t)(end - (d + p));
  out->assign((const char*)d + p, len < max ? len : max);
  *next = p + (long long)len + 1;
  return true;
}

}  // namespace

uint32_t BLENDER::cnv(const unsigned char* p) const {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint16_t BLENDER::cnv2(const unsigned char* p) const { return (uint16_t)(p[0] | (p[1] << 8)); }

uint64_t BLENDER::pcnv(const unsigned char* p) const {
  if (pointerSize == 4) return cnv(p);
  return (uint64_t)cnv(p) | ((uint64_t)cnv(p + 4) << 32);
}

bool BLENDER::isPointer(const char* name) { return name && strchr(name, '*') != nullptr; }

// Every bracketed dimension counts (the stored layouts hold the whole array).
long long BLENDER::getNB(const char* name) {
  if (!name) return 1;
  long long n = 1;
  for (const char* s = strchr(name, '['); s; s = strchr(s + 1, '[')) {
    long long v = 0;
    for (const char* c = s + 1; *c >= '0' && *c <= '9'; ++c) {
      v = v * 10 + (*c - '0');
      if (v > kMaxFieldBytes) v = kMaxFieldBytes + 1;
    }
    n *= v;
    if (n > kMaxFieldBytes) n = kMaxFieldBytes + 1;
  }
  return n;
}

int BLENDER::ReadChunk(BLENDCHUNCK* chunk) {
  const long long header = 16 + pointerSize;
  if (!chunk || cursor < 0 || (long long)cursor + header > fileSize) return -1;
  const unsigned char* h = fileData + cursor;
  memcpy(chunk->code, h, 4);
  chunk->code[4] = 0;
  chunk->length = (int)cnv(h + 4);
  chunk->oldAddress = pcnv(h + 8);
  chunk->sdnaIndex = (int)cnv(h + 8 + pointerSize);
  chunk->count = (int)cnv(h + 12 + pointerSize);
  chunk->data = h + header;
  if (chunk->length < 0 || (long long)cursor + header + chunk->length > fileSize) return -1;
  current = *chunk;
  cursor = (int)((long long)cursor + header + chunk->length);
  return cursor;
}

int BLENDER::WitchStruct(const char* typeName) const {
  if (!typeName) return -1;
  for (int i = 0; i < structCount; ++i)
    if (types[structs[i].type].name == typeName) return i;
  return -1;
}

int BLENDER::OffsetInStruct(int s, const char* name) const {
  if (s < 0 || s >= structCount || !name) return -1;
  const BLENDStruct& st = structs[s];
  for (int i = 0; i < st.fieldCount; ++i)
    if (names[st.names[i]] == name) return i;
  return -1;
}

int BLENDER::OffsetInStructStrictName(int s, const char* name) const {
  if (s < 0 || s >= structCount || !name) return -1;
  const BLENDStruct& st = structs[s];
  const size_t len = strlen(name);
  for (int i = 0; i < st.fieldCount; ++i) {
    const std::string& n = names[st.names[i]];
    const size_t cut = n.find('[');
    const size_t nlen = cut == std::string::npos ? n.size() : cut;
    if (nlen == len && n.compare(0, nlen, name) == 0) return i;
  }
  return -1;
}

const unsigned char* BLENDER::Field(int s, const unsigned char* data, const char* name, int need, bool strict) {
  const int i = strict ? OffsetInStructStrictName(s, name) : OffsetInStruct(s, name);
  if (i < 0 || !data || !current.data) return nullptr;
  const BLENDStruct& st = structs[s];
  const long long off = st.offsets[i];
  if (off + need > st.size) return nullptr;
  const unsigned char* p = data + off;
  if (p < current.data || p + need > current.data + current.length) return nullptr;
  return p;
}

int BLENDER::Value(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, 4, false);
  return p ? (int)cnv(p) : 0;
}

int BLENDER::charValue(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, 1, false);
  return p ? (int)(signed char)p[0] : 0;
}

int BLENDER::shortValue(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, 2, false);
  return p ? (int)(int16_t)cnv2(p) : 0;
}

int BLENDER::sValue(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, 2, false);
  return p ? (int)cnv2(p) : 0;
}

float BLENDER::fValue(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, 4, false);
  float f = 0.0f;
  if (p) {
    const uint32_t u = cnv(p);
    memcpy(&f, &u, 4);
  }
  return f;
}

uint64_t BLENDER::ulValue(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, pointerSize, false);
  return p ? pcnv(p) : 0;
}

CVector BLENDER::VectorValue(int s, const unsigned char* data, const char* name) {
  const unsigned char* p = Field(s, data, name, 12, false);
  CVector v{0, 0, 0};
  if (p) {
    float f[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t u = cnv(p + 4 * k);
      memcpy(&f[k], &u, 4);
    }
    v.Init(f[0], f[1], f[2]);
  }
  return v;
}

CVector BLENDER::EulersValue(int s, const unsigned char* data, const char* name) {
  const CVector v = VectorValue(s, data, name);
  return CVector{v.x * 57.295776f, v.y * 57.295776f, v.z * 57.295776f};
}

CMatrix BLENDER::Matrix(int s, const unsigned char* data, const char* name) {
  CMatrix m;
  m.Id();
  const unsigned char* p = Field(s, data, name, 64, false);
  if (p)
    for (int k = 0; k < 16; ++k) {
      const uint32_t u = cnv(p + 4 * k);
      memcpy(&m.m[k], &u, 4);
    }
  return m;
}

CMatrix BLENDER::Matrix3x3(int s, const unsigned char* data, const char* name) {
  CMatrix m;
  m.Id();
  const unsigned char* p = Field(s, data, name, 36, false);
  if (p)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const uint32_t u = cnv(p + 4 * (3 * r + c));
        memcpy(&m.m[4 * r + c], &u, 4);
      }
  return m;
}

const char* BLENDER::strValue(int s, const unsigned char* data, const char* name) {
  stringValue[0] = 0;
  const int i = OffsetInStructStrictName(s, name);
  if (i < 0) return stringValue;
  const unsigned char* p = Field(s, data, name, 0, true);
  if (!p) return stringValue;
  long long room = structs[s].sizes[i];
  const long long inBlock = current.data + current.length - p;
  if (room > inBlock) room = inBlock;
  if (room > (long long)sizeof stringValue - 1) room = sizeof stringValue - 1;
  int n = 0;
  while (n < room && p[n]) {
    stringValue[n] = (char)p[n];
    ++n;
  }
  stringValue[n] = 0;
  return stringValue;
}

int BLENDER::registerLink(uint64_t address, uint64_t next, uint64_t prev) {
  if (linkCount >= BLEND_LINKS) {
    TableFull(0, "links");
    return linkCount;
  }
  links.push_back(BLENDLink{address, next, prev});
  return ++linkCount;
}

int BLENDER::getNumLink(uint64_t address) const {
  for (int i = 0; i < linkCount; ++i)
    if (links[i].address == address) return i;
  return -1;
}

int BLENDER::getLinkNext(uint64_t value) const {
  for (int i = 0; i < linkCount; ++i)
    if (links[i].next == value) return i;
  return -1;
}

int BLENDER::getLinkPrev(uint64_t value) const {
  for (int i = 0; i < linkCount; ++i)
    if (links[i].prev == value) return i;
  return -1;
}

void BLENDER::TableFull(int table, const char* what) {
  if (table < 0 || table >= (int)(sizeof reportFull)) table = 0;
  if (reportFull[table]) return;
  reportFull[table] = true;
  char line[160];
  snprintf(line, sizeof line, "table of %s full: later entries dropped", what);
  Logg("blend", line);
}

const char* BLENDER::BlockType(const BLENDCHUNCK& chunk, int* s) const {
  if (chunk.sdnaIndex == 0 && structCount > 0) {
    if (s) *s = linkStruct;
    return "Link";
  }
  if (chunk.sdnaIndex < 0 || chunk.sdnaIndex >= structCount) {
    if (s) *s = -1;
    return "";
  }
  if (s) *s = chunk.sdnaIndex;
  return types[structs[chunk.sdnaIndex].type].name.c_str();
}

bool BLENDER::ReadCatalogue(const BLENDCHUNCK& dna) {
  const unsigned char* d = dna.data;
  const long long size = dna.length;
  if (size < 12) return false;
  const long long nn = (int)cnv(d + 8);
  if (nn < 0 || nn > size - 12) return false;
  names.clear();
  names.reserve((size_t)nn);
  long long p = 12;
  for (long long i = 0; i < nn; ++i) {
    std::string n;
    if (!TextAt(d, size, p, BLEND_NAME_CHARS, &n, &p)) return false;
    names.push_back(std::move(n));
  }
  nameCount = (int)nn;

  p = FindTag(d, size, p, "TYPE");
  if (p < 0 || p + 8 > size) return false;
  const long long nt = (int)cnv(d + p + 4);
  p += 8;
  if (nt < 0 || nt > size - p) return false;
  types.clear();
  types.reserve((size_t)nt);
  for (long long i = 0; i < nt; ++i) {
    BLENDType t;
    if (!TextAt(d, size, p, BLEND_TYPE_CHARS, &t.name, &p)) return false;
    t.length = 0;
    types.push_back(std::move(t));
  }
  typeCount = (int)nt;

  p = FindTag(d, size, p, "TLEN");
  if (p < 0 || p + 4 + 2 * nt > size) return false;
  p += 4;
  for (long long i = 0; i < nt; ++i, p += 2) types[i].length = cnv2(d + p);

  p = FindTag(d, size, p, "STRC");
  if (p < 0 || p + 8 > size) return false;
  const long long ns = (int)cnv(d + p + 4);
  p += 8;
  if (ns < 0 || ns > (size - p) / 4) return false;
  structs.clear();
  structs.reserve((size_t)ns);
  for (long long i = 0; i < ns; ++i) {
    if (p + 4 > size) return false;
    BLENDStruct st;
    st.type = cnv2(d + p);
    st.fieldCount = cnv2(d + p + 2);
    p += 4;
    if (st.type >= typeCount || p + 4ll * st.fieldCount > size) return false;
    st.names.resize(st.fieldCount);
    st.types.resize(st.fieldCount);
    st.offsets.resize(st.fieldCount);
    st.sizes.resize(st.fieldCount);
    long long sum = 0;
    for (int f = 0; f < st.fieldCount; ++f, p += 4) {
      const int ft = cnv2(d + p), fn = cnv2(d + p + 2);
      if (ft >= typeCount || fn >= nameCount) return false;
      const char* name = names[fn].c_str();
      const long long nb = getNB(name);
      const long long bytes = isPointer(name) ? nb * pointerSize : nb * types[ft].length;
      st.names[f] = fn;
      st.types[f] = ft;
      st.offsets[f] = (int)sum;
      st.sizes[f] = (int)(bytes > kMaxFieldBytes ? 0 : bytes);
      sum += bytes;
      if (bytes > kMaxFieldBytes || sum > kMaxFieldBytes) return false;
    }
    st.size = (int)sum;
    structs.push_back(std::move(st));
  }
  structCount = (int)ns;
  linkStruct = 0;
  const int link = WitchStruct("Link");
  if (link >= 0) linkStruct = link;
  return true;
}

// Every structure block holds its count of structures; blocks of an index outside
// the catalogue are left unread by every walk.
bool BLENDER::CheckBlocks() {
  for (int i = 0; i < chunkCount; ++i) {
    const BLENDCHUNCK& c = chunks[i];
    if (c.count < 0) return false;
    if (c.sdnaIndex <= 0 || c.sdnaIndex >= structCount) continue;
    if ((long long)c.count * structs[c.sdnaIndex].size > c.length) return false;
  }
  return true;
}

bool BLENDER::Structure(const unsigned char* data, size_t size) {
  structs.clear();
  types.clear();
  names.clear();
  chunks.clear();
  structCount = typeCount = nameCount = chunkCount = 0;
  current = BLENDCHUNCK{};
  fileData = data;
  fileSize = 0;
  if (!data || size < 12 || size > 0x7FFFFFFF) return false;
  fileSize = (int)size;
  if (memcmp(data, "BLENDER", 7) != 0) return false;
  if (data[7] == '_')
    pointerSize = 4;
  else if (data[7] == '-')
    pointerSize = 8;
  else
    return false;
  // Big-endian files would need every value swapped: they are not read.
  bigEndian = data[8] == 'V' ? 1 : 0;
  if (data[8] != 'v') return false;
  version = 0;
  for (int i = 9; i < 12; ++i) version = version * 10 + (data[i] >= '0' && data[i] <= '9' ? data[i] - '0' : 0);

  int counted = 0;
  cursor = 12;
  BLENDCHUNCK c;
  for (;;) {
    if (ReadChunk(&c) < 0) return false;
    if (strcmp(c.code, "ENDB") == 0) break;
    ++counted;
    if (c.sdnaIndex == 0) EmbeddedImageTest(c);
  }
  chunks.reserve((size_t)counted + 1);
  cursor = 12;
  bool dnaRead = false;
  for (int i = 0; i <= counted; ++i) {
    ReadChunk(&c);
    chunks.push_back(c);
    if (!dnaRead && strcmp(c.code, "DNA1") == 0) {
      if (!ReadCatalogue(c)) return false;
      dnaRead = true;
    }
  }
  chunkCount = counted + 1;
  return dnaRead && CheckBlocks();
}

void BLENDER::logStruct(const char* typeName) {
  if (!typeName || strlen(typeName) > BLEND_PATH_CHARS - 4) return;
  char path[BLEND_PATH_CHARS + 1];
  snprintf(path, sizeof path, "%s.txt", typeName);
  CFileReplace out;
  if (!out.Begin(path)) return;
  for (int i = 0; i < structCount; ++i) {
    const BLENDStruct& st = structs[i];
    if (types[st.type].name != typeName) continue;
    fprintf(out.File(), "%s (%d) {\n", typeName, st.size);
    for (int f = 0; f < st.fieldCount; ++f)
      fprintf(out.File(), "%d\t%d\t%s\t%s\n", st.offsets[f], st.sizes[f], types[st.types[f]].name.c_str(),
              names[st.names[f]].c_str());
    fprintf(out.File(), "}\n");
  }
  out.Commit();
}

void BLENDER::Free() {
  std::vector<BLENDMesh>().swap(meshRecords);
  meshCount = 0;
  std::vector<BLENDCHUNCK>().swap(chunks);
  std::vector<std::string>().swap(names);
  std::vector<BLENDType>().swap(types);
  std::vector<BLENDStruct>().swap(structs);
  std::vector<BLENDLink>().swap(links);
  std::vector<uint64_t>().swap(excludedImages);
  std::vector<BLENDMTex>().swap(mtexTable);
  std::vector<uint64_t>().swap(texAddresses);
  std::vector<uint64_t>().swap(materialAddresses);
  std::vector<int>().swap(materialTextures);
  std::vector<uint64_t>().swap(imageAddresses);
  std::vector<std::string>().swap(textureNames);
  for (const std::string& copy : keptPictures)
    if (!copy.empty()) DropImportMedia(copy.c_str());
  std::vector<std::string>().swap(keptPictures);
  std::vector<BLENDPackedImage>().swap(packedImages);
  std::vector<int>().swap(imageTextures);
  std::vector<unsigned char>().swap(ownedFile);
  std::string().swap(report);
  armature.reset();
  structCount = typeCount = nameCount = chunkCount = linkCount = 0;
  materialCount = imageCount = excludedCount = mtexCount = texCount = 0;
  fileData = nullptr;
  fileSize = 0;
  current = BLENDCHUNCK{};
}
