// Scene file plumbing shared by the header, writer and reader: a bounded reader
// over a file or the in-memory scene image, a growing output buffer, and the
// opening sections (comment, thumbnail, scripts, lighting modes, links) and
// the settings and environment sections.
#pragma once

#include <stdio.h>   // Required for: FILE
#include <string.h>  // Required for: memcpy()

#include "scene/qel.h"

enum {
  SCENE_HEADER_SIZE = 360,
  SCENE_SCRIPT_BUFFER = 2097152,  // largest script text, terminating zero included
  SCENE_TRAILER_MARK = 1992,
};

// The memory one load may take for what it makes (objects, key arrays, pictures,
// stored files, the edit log and the unpacked chunks they come from) whatever
// the file's size: 1 GiB. Tests and the fuzzer lower it.
extern long long SceneLoadCap;
// A larger file may take this many bytes for each of its own (its records
// unpack to about 25 a byte).
enum { SCENE_LOAD_BYTES_PER_FILE_BYTE = 64 };
// What a load of a file of fileBytes may take: SceneLoadCap, or the bytes a
// file byte may unpack to but never more than SceneLoadCeiling, whichever is more.
long long SceneLoadBudget(long long fileBytes);
// The machine's memory: no file's budget passes it.
extern long long SceneLoadCeiling;
// The most the last load counted at once (what the save's forecast must cover).
extern long long SceneLoadPeak;
// What a load of the file Save writes for the scene will count at most: its
// object records (with the precalculated copies when precalc), keys, L.O.D.
// meshes, pictures, stored files and edit log, with room for the buffers of
// the sections being read.
long long SceneSaveForecast(const QEL* q, bool precalc, int options, long long fileBytes);
// What the last whole load reserved from that budget (0 after a refused one).
extern long long SceneLastLoadReserved;

// Reads the bytes of one scene file from a file or a memory image, never past
// their end. The first failure sticks: later reads do nothing and fail. It also
// keeps the load's memory budget: what the sections make is counted before it is
// allocated, and a load that would pass SceneLoadCap fails.
class SceneReader {
 public:
  SceneReader()
      : file(nullptr), memory(nullptr), size(0), offset(0), failed(0), reserved(0), chunk(0), budget(0), peak(0) {
    error[0] = 0;
  }

  // Reads from f (its size taken now, from its current position), or from
  // memory when f is null.
  void OpenFile(FILE* f);
  void OpenMemory(const unsigned char* data, long long bytes);

  long long Left() const { return size - offset; }
  long long Offset() const { return offset; }
  bool Failed() const { return failed != 0; }
  const char* Error() const { return error; }

  // n bytes into dst; on a short input the reader fails naming `what`.
  bool Read(void* dst, long long n, const char* what);
  bool Skip(long long n, const char* what);
  // Goes back n of the bytes read (a file read ahead of what it holds).
  bool Back(long long n, const char* what);
  bool ReadInt(int* v, const char* what);
  bool ReadShort(short* v, const char* what);
  // The next n bytes in place when reading a memory image, else null.
  const unsigned char* Peek(long long n) const {
    return !failed && memory && n >= 0 && n <= Left() ? memory + offset : nullptr;
  }
  // Fails naming `what` and the current offset, with `why`.
  void Fail(const char* what, const char* why);

  // Counts n bytes that are about to be allocated and kept for the load; false,
  // with the reader failed naming `what`, when the load would pass its cap.
  bool Reserve(long long n, const char* what);
  // Bytes counted before and freed again.
  void Unreserve(long long n) { reserved -= n > reserved ? reserved : n; }
  // Whether n more bytes would fit for a moment (a buffer freed again at once).
  bool Fits(long long n, const char* what);
  // The unpacked chunk held by the section being read (0: none), counted until
  // the next chunk replaces it or the section ends.
  void HoldChunk(long long n) {
    if (reserved + chunk > peak) peak = reserved + chunk;
    chunk = n > 0 ? n : 0;
  }
  long long Reserved() const { return reserved + chunk; }
  // The load's budget, set from the file's size when it is opened.
  long long Budget() const { return budget; }
  void SetBudget(long long n) { budget = n; }
  // The most counted at once.
  long long Peak() const { return peak > reserved + chunk ? peak : reserved + chunk; }

 private:
  FILE* file;
  const unsigned char* memory;
  long long size;
  long long offset;
  int failed;
  long long reserved;
  long long chunk;
  long long budget;
  long long peak;
  char error[200];
};

// Output bytes gathered in memory before the file is written (malloc).
class SceneOutput {
 public:
  SceneOutput() : data(nullptr), length(0), capacity(0), failed(0) {}
  ~SceneOutput() { Free(); }
  SceneOutput(const SceneOutput&) = delete;
  SceneOutput& operator=(const SceneOutput&) = delete;

  void Put(const void* p, size_t n);
  void PutInt(int v) { Put(&v, 4); }
  void PutShort(short v) { Put(&v, 2); }
  void PutByte(unsigned char v) { Put(&v, 1); }
  void Free();

  unsigned char* data;
  size_t length;
  size_t capacity;
  int failed;  // an allocation failed
};

class CDataContainer;
class CDataReader;

// Container chunks (scenechunks.cpp): int32 packed length, int32 unpacked length,
// packed bytes (raw when the container or reader is in raw mode). The writer
// packs with the best method under save option 0x4 and empties the container.
void SceneWriteChunk(SceneOutput* out, CDataContainer* c, int options);
// One chunk into r; a chunk that runs past the end or does not unpack fails
// the reader naming `what`. Its unpacked bytes count in the load's budget (as
// the reader's held chunk).
bool SceneReadChunk(SceneReader* in, CDataReader* r, const char* what);

// One chunk unpacked into a buffer of its own (malloc, one byte longer than its
// *size bytes), counted in the load's budget: a section that keeps the bytes
// takes the buffer. Null with the reader failed as SceneReadChunk fails it.
unsigned char* SceneReadChunkWhole(SceneReader* in, const char* what, bool raw, long long* size);

// The first bytes of the chunk at the reader: up to `most` of its unpacked bytes
// into out (*got of them), with the reader then past the whole chunk, whatever
// it holds after them. False with the reader failed as SceneChunkStream fails it.
bool SceneChunkPeek(SceneReader* in, const char* what, bool raw, unsigned char* out, long long most, long long* got,
                    long long* unpacked);

struct z_stream_s;

// One chunk read as it unpacks: the section takes its unpacked bytes in pieces
// from a small window, so that the chunk is never held whole while zlib reads its
// stream. A stream that zlib does not take (the own coder writes some) is
// unpacked whole from where zlib stopped, as SceneReadChunk unpacks it. Close
// reads the rest of the chunk past and checks its end: a chunk is good or bad
// whole, as with SceneReadChunk. Failures go to the reader, naming `what`.
class SceneChunkStream {
 public:
  SceneChunkStream(SceneReader* in, const char* what, bool raw);
  ~SceneChunkStream();
  SceneChunkStream(const SceneChunkStream&) = delete;
  SceneChunkStream& operator=(const SceneChunkStream&) = delete;

  // The chunk's two lengths; false (the reader failed) when they cannot hold.
  bool Open();
  // Unpacked bytes not yet taken.
  long long Left() const { return unpacked - taken; }
  // The next n bytes, valid until the next call; null with the reader failed
  // past the chunk's end or on a damaged stream.
  const unsigned char* Take(long long n);
  // Reads the rest of the chunk; false (the reader failed) unless it is whole.
  bool Close();

 private:
  bool Fill(long long n);
  bool Supply();
  bool Unpack(long long n);
  bool Whole();
  bool DecodeWhole();
  bool Room(long long n);

  SceneReader* in;
  const char* what;
  bool raw;
  bool open = false;
  long long packed = 0, unpacked = 0;
  long long taken = 0;     // unpacked bytes handed out
  long long start = 0;     // offset of the packed bytes in the file
  long long consumed = 0;  // packed bytes given to zlib
  z_stream_s* z = nullptr;
  bool ended = false;      // zlib saw the stream's end
  bool decoded = false;    // unpacked whole into the window, the reader past it
  unsigned char* window = nullptr;
  long long capacity = 0, at = 0, end = 0;  // window[at, end) not yet taken
  unsigned char* input = nullptr;           // packed bytes read from a file
  CDataReader* whole = nullptr;             // the chunk unpacked whole
  long long counted = 0;                    // bytes counted in the budget
};

// The header record as it lies in a file (360 bytes, little-endian).
void SceneHeaderToBytes(const SceneHeader* header, unsigned char* out);
// Field by field from the reader; a field starting at or past the end keeps its
// value, one cut by the end takes the bytes there are.
void SceneHeaderRead(SceneHeader* header, SceneReader* in);
// The opening text for save options: three lines ended by CR LF, zero-filled.
void SceneHeaderText(char* text256, int options);

// Opening sections (scenesections.cpp), in file order.
void SceneWriteOpening(QEL* scene, SceneOutput* out);
void SceneReadOpening(QEL* scene, SceneReader* in);

// Camera and settings, then environment (scenesettings.cpp).
void SceneWriteSettings(QEL* scene, SceneOutput* out);
void SceneWriteEnvironment(QEL* scene, SceneOutput* out);
void SceneReadSettings(QEL* scene, SceneReader* in);
void SceneReadEnvironment(QEL* scene, SceneReader* in, unsigned options);
// At the end of a load: the renderer takes the scene's ambient colour, unless
// the environment's colours were dropped (option 0x8, import mode).
void SceneAmbientToRenderer(QEL* scene, unsigned options);

// World objects, added objects and their L.O.D. meshes (sceneobjects.cpp).
// Save options with the 16-bit packed form (0x40) turned into the 32-bit one
// (0x80) when an object has more than 65,535 vertices or faces.
int ScenePackOptions(const QEL* scene, int options);
// Header flags of the objects: a NURBS level, a property text, an L.O.D. mesh.
void SceneObjectFlags(const QEL* scene, int* nurbs, int* texts, int* lods);
void SceneWriteWorldObjects(QEL* scene, SceneOutput* out, int options);
void SceneWriteAddedObjects(QEL* scene, SceneOutput* out, int options);
void SceneWriteLodMeshes(QEL* scene, SceneOutput* out, int options);
// textureOffset: what import mode adds to face texture numbers.
void SceneReadWorldObjects(QEL* scene, SceneReader* in, int textureOffset, unsigned options);
void SceneReadAddedObjects(QEL* scene, SceneReader* in, int textureOffset, unsigned options);
// addedOffset: the added-object index offset (the scene's count before an import).
void SceneReadLodMeshes(QEL* scene, SceneReader* in, int addedOffset);
// Deletes the world and added objects from these indices on (what a failed
// load appended).
void SceneDropObjects(QEL* scene, int worldFrom, int addedFrom);

// Key frames (scenekeys.cpp). A record never gets more than SceneKeyCap keys
// (8192; tests and the fuzzer lower it: every key costs 590 KB in the record).
extern int SceneKeyCap;
void SceneWriteKeys(QEL* scene, SceneOutput* out, int options);
// True when the section was read into the scene's own record.
bool SceneReadKeys(QEL* scene, SceneReader* in);
// Empties the scene's record (a load failed after reading key frames into it).
void SceneForgetKeys(QEL* scene);

// Vegetation (scenevegetation.cpp). A count taking the table past 8192 vegetals
// makes the file damaged.
void SceneWriteVegetation(QEL* scene, SceneOutput* out, int options);
void SceneReadVegetation(QEL* scene, SceneReader* in, unsigned options);
// The generation parameters of a vegetal record (its first 18 values but the
// tenth, in member order), new; the caller owns them.
struct CVegetalParams;
CVegetalParams* SceneVegetalParams(const unsigned char* record);
// Value k (32 bits, 4 * k bytes in) of a vegetal record, read or written.
inline int VegetalRecordInt(const unsigned char* record, int k) {
  int v;
  memcpy(&v, record + 4 * k, 4);
  return v;
}
inline float VegetalRecordFloat(const unsigned char* record, int k) {
  float v;
  memcpy(&v, record + 4 * k, 4);
  return v;
}
inline void SetVegetalRecordInt(unsigned char* record, int k, int v) { memcpy(record + 4 * k, &v, 4); }
inline void SetVegetalRecordFloat(unsigned char* record, int k, float v) { memcpy(record + 4 * k, &v, 4); }
// Releases the vegetals from this index on, clones included (a clone's record
// and trees belong to the scene; only its shared meshes are not freed).
void SceneFreeVegetals(QEL* scene, int from);

// World precalculation (sceneprecalc.cpp): the precalculated copies of the world
// objects. lit: the lighting-loaded mark (set when the copies are kept). More
// than 8192 records make the file damaged.
// Save options with the 16-bit packed form turned into the 32-bit one when a
// copy has more than 65,535 vertices or faces.
int ScenePrecalcPackOptions(const QEL* scene, int options);
void SceneWritePrecalc(QEL* scene, SceneOutput* out, int options);
void SceneReadPrecalc(QEL* scene, SceneReader* in, bool* lit);
// Deletes every precalculated and spare copy.
void SceneDropPrecalc(QEL* scene);

// The forecast of a load's largest records, read ahead of the sections that make
// them (a reader of its own over the bytes that follow) so that a load they
// would take past its cap is refused before any of them is made: what the
// precalculated copies, the world objects and the added objects will count in
// the load's budget, added to *bytes. The sections are walked as their readers
// walk them, taking only the counts each record starts with; the walk stops
// where one does not read (false), and what it counted up to there holds: the
// load counts at least as much before it ends or fails.
bool SceneForecastPrecalc(const QEL* scene, SceneReader* in, long long* bytes);
bool SceneSkipLightmaps(const QEL* scene, SceneReader* in);
bool SceneForecastObjects(const QEL* scene, SceneReader* in, long long* bytes);

// Light-map pages (scenelightmaps.cpp). The version the writer stores (header
// int 304) once header int 300 is set: 0 without lighting, with option 0x8, or
// when a page cannot be stored; 5 (raw) whenever header int 320 is 0.
int SceneLightmapVersion(const QEL* scene, bool thirdForm, int options);
void SceneWriteLightmaps(QEL* scene, SceneOutput* out);
// Clears lit when the section holds no page; a size factor other than 1, 2, 4,
// a page above 16,384 texels or past the end, or an unknown version make the
// file damaged.
// With a renderer (and not in import mode) the pages are kept in *pages (in the
// load's budget) for SceneLightmapsToRenderer, which gives them to the renderer
// once the whole file has been read; it also frees what it is given.
struct SceneLightmapPages;
void SceneReadLightmaps(QEL* scene, SceneReader* in, bool* lit, SceneLightmapPages** pages);
void SceneLightmapsToRenderer(QEL* scene, SceneLightmapPages* pages);
void SceneFreeLightmapPages(SceneLightmapPages* pages);

// The record as the key-frame section clears it (no animation, SPEED 10); key
// arrays of every slot for `keys` keys, zeroed (false: none left, record cleared);
// the raw record with 8192 TAG flags that animation files hold, tag "ANM" first
// (false when damaged: the record is then cleared).
void SceneClearAnimRecord(anim_class* a);
// Forgets the record's key arrays without freeing them (a copy of the record
// owns them); the record then holds none.
void SceneForgetAnimArrays(anim_class* a);
bool SceneAllocateAnimKeys(anim_class* a, int keys);
bool SceneReadAnimRecord(anim_class* a, SceneReader* in);

// Animation files (animfiles.cpp): the value of a text line (after the first
// '>' up to the next '<') in the shared 512-byte buffer, reading at most 511
// characters of the line and passing over the rest; null at the end of the file.
// The second form reads no more than *left bytes and counts them off: named
// files are read within the size they had when opened. The first takes what is
// left of a regular file, and reads any other stream to its end.
extern char tmp_str_balise[512];
char* gettextvalue(FILE* f);
char* gettextvalue(FILE* f, long long* left);
// The name the editor saves a text animation under: ".anim" appended unless
// the extension already is "anim" in any letter case. False when it does not fit.
bool AnimFileName(const char* chosen, char* out, size_t size);

// Light table and world-object keys (scenelights.cpp).
void SceneWriteLights(QEL* scene, SceneOutput* out);
// Reads the light table into the scene's copies (the renderer is told at the
// end of the load, SceneLightsToRenderer).
void SceneReadLights(QEL* scene, SceneReader* in, unsigned options);
// The renderer takes the lights from `first` on, then every light's point is
// set and switched off and its light count becomes the scene's; nothing for a
// secondary scene (load option 0x2000) or without a renderer.
void SceneLightsToRenderer(QEL* scene, int first, unsigned options);
void SceneWriteWorldKeys(QEL* scene, SceneOutput* out, int options);
// base: the world-object index offset (the scene's count before an import).
void SceneReadWorldKeys(QEL* scene, SceneReader* in, int base);

// Bone trees, node lists and skin data of world objects (scenebones.cpp).
// Header fields the writer stores: tree layout (9 or 0), node flag, skin layout.
void SceneBoneFlags(const QEL* scene, int* trees, int* nodes, int* skin);
void SceneWriteBoneTrees(QEL* scene, SceneOutput* out);
void SceneWriteNodes(QEL* scene, SceneOutput* out);
void SceneWriteSkin(QEL* scene, SceneOutput* out, int options);
// base: the world-object index offset. An entry naming no world object (or one
// that has its tree or nodes already), more than 256 nodes, a child number out
// of range, more than 128 children or a vertex count other than the object's
// make the file damaged.
void SceneReadBoneTrees(QEL* scene, SceneReader* in, int base);
void SceneReadNodes(QEL* scene, SceneReader* in, int base);
void SceneReadSkin(QEL* scene, SceneReader* in, int base);
// Deletes the trees and nodes of the world objects from this index on (what a
// failed load read).
void SceneDropBones(QEL* scene, int worldFrom);

// Texture and bump-map sections (scenetexsections.cpp).
// What one load read of the two sections, held until the whole file has been
// read: the entries, and the texture offset added to every slot number read
// (import mode).
struct SceneTextureEntries;
struct SceneTextureLoad {
  int offset;
  SceneTextureEntries* textures;  // null: no section, or nothing kept
  SceneTextureEntries* bumps;
};
// Before the header is written (waits for background work on the slots): flat
// bump maps for textures without one, the average colours, and the header's
// section versions and forms (one slot without any copy makes the section raw).
void SceneTextureHeader(QEL* scene, SceneHeader* header, int jpeg2000Form, int options);
void SceneWriteTextures(QEL* scene, SceneOutput* out, int jpeg2000Form, int options);
void SceneWriteBumpMaps(QEL* scene, SceneOutput* out, int options);
// A section is read whole into the load, no slot changed: a damaged one (a slot
// outside 0..447 after the offset, a length or size past the end, an unknown
// version or stored form) fails the reader. What the entries decode to counts in
// the load's budget.
void SceneReadTextures(QEL* scene, SceneReader* in, SceneTextureLoad* load, unsigned options);
void SceneReadBumpMaps(QEL* scene, SceneReader* in, SceneTextureLoad* load, unsigned options);
// The slots take the entries read (textures, then bump maps), which are decoded
// and uploaded; the load is emptied.
void SceneApplyTextures(QEL* scene, SceneTextureLoad* load, unsigned options);
// Frees the entries of a load that is not applied.
void SceneFreeTextureLoad(SceneTextureLoad* load);

// What a load holds of the open scene while it reads (sceneheld.cpp): the values
// the load sets, the thumbnail, the secondary-scene list and the key-frame record
// the file's keys go into; when the file's objects replace the scene's (not in
// import mode) also the object tables, vegetals, stored files and edit log, which
// the scene is left without, and copies of the script texts. SceneHold is called
// before the load changes anything, with the file's header; null when memory
// runs out (nothing changed). A failed load calls SceneGiveBack, which frees
// what the load made in the held tables and gives the scene back as it was (an
// import's added objects are dropped before); a good one SceneRelease, which
// frees what the file replaced and gives back the thumbnail and the edit log
// when the file had none.
struct SceneHeld;
SceneHeld* SceneHold(QEL* scene, const SceneHeader* file);
void SceneGiveBack(QEL* scene, SceneHeld* held);
void SceneRelease(QEL* scene, SceneHeld* held);

// Edit-log block, stored files and colour trailer (scenestored.cpp).
void SceneReadEditLog(QEL* scene, SceneReader* in);
// False when a stored file's base name cannot be stored (nothing is then usable).
bool SceneWriteStoredFiles(QEL* scene, SceneOutput* out);
void SceneReadStoredFiles(QEL* scene, SceneReader* in);
void SceneWriteTrailer(QEL* scene, SceneOutput* out);
// A file may end before its trailer; colours go to slot offset + i below 448.
void SceneReadTrailer(QEL* scene, SceneReader* in, int textureOffset);
// The two halves: the 448 colours read (false when the file ends before the
// trailer or its mark is not there), and given to the slots.
bool SceneReadTrailerColours(SceneReader* in, unsigned* colours);
void SceneSetTrailerColours(QEL* scene, const unsigned* colours, int textureOffset);
// A stored name the file format accepts: a base name of 1 to 1023 bytes, not
// "." or "..", without '/' or '\\'.
bool SceneStoredNameValid(const char* name);
// Bytes up to a zero byte (at most 4095) from the file, or from the in-memory
// image while it is set, in a new 4096-byte buffer (malloc) always zero-ended.
char* fgetstrz(FILE* f);

// Scene file reads from a file, or from the in-memory scene image while it is
// set. Myfread: without an image, fread's item count; with one, 1975 when the
// cursor is at or past the image's end (nothing copied), else the bytes copied
// (size x count, fewer when the image ends first) with the cursor moved past
// them. Myfopen gives null with an image; Myfclose lets the image go.
int Myfread(void* dst, int size, int count, FILE* f);
FILE* Myfopen(const char* path, const char* mode);
void Myfclose(FILE* f);

// The part of path after its last '/' or '\\' (the first character never counts
// as one), in a shared 1024-byte buffer overwritten by the next call.
extern char temp_trunc_str[1024];
extern char temp_trunc_str2[1024];
char* TRUNK(const char* path);
char* TRUNK2(const char* path);

// 32 characters '0' or '1', least significant bit first, in a shared buffer.
extern char tmp_bin[33];
char* binaire(unsigned value);
