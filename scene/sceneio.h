// Scene file plumbing shared by the header, writer and reader: a bounded reader
// over a file or the in-memory scene image, a growing output buffer, and the
// opening sections (comment, thumbnail, scripts, lighting modes, links) and
// the settings and environment sections.
#pragma once

#include <stdio.h>  // Required for: FILE

#include "scene/qel.h"

enum {
  SCENE_HEADER_SIZE = 360,
  SCENE_SCRIPT_BUFFER = 2097152,  // largest script text, terminating zero included
  SCENE_TRAILER_MARK = 1992,
};

// Reads the bytes of one scene file from a file or a memory image, never past
// their end. The first failure sticks: later reads do nothing and fail.
class SceneReader {
 public:
  SceneReader() : file(nullptr), memory(nullptr), size(0), offset(0), failed(0) { error[0] = 0; }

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

 private:
  FILE* file;
  const unsigned char* memory;
  long long size;
  long long offset;
  int failed;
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
// the reader naming `what`.
bool SceneReadChunk(SceneReader* in, CDataReader* r, const char* what);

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

// Light-map pages (scenelightmaps.cpp). The version the writer stores (header
// int 304) once header int 300 is set: 0 without lighting, with option 0x8, or
// when a page cannot be stored; 5 (raw) whenever header int 320 is 0.
int SceneLightmapVersion(const QEL* scene, bool thirdForm, int options);
void SceneWriteLightmaps(QEL* scene, SceneOutput* out);
// Clears lit when the section holds no page; a size factor other than 1, 2, 4,
// a page above 16,384 texels or past the end, or an unknown version make the
// file damaged.
void SceneReadLightmaps(QEL* scene, SceneReader* in, bool* lit);

// The record as the key-frame section clears it (no animation, SPEED 10); key
// arrays of every slot for `keys` keys, zeroed (false: none left, record cleared);
// the raw record with 8192 TAG flags that animation files hold, tag "ANM" first
// (false when damaged: the record is then cleared).
void SceneClearAnimRecord(anim_class* a);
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
void SceneReadLights(QEL* scene, SceneReader* in, unsigned options);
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
// The slots one load filled, for a failed load to empty again, and the texture
// offset added to every slot number read (import mode).
struct SceneTextureLoad {
  int offset;
  unsigned char textures[SCENE_SLOTS];
  unsigned char bumps[SCENE_SLOTS];
};
// Before the header is written (waits for background work on the slots): flat
// bump maps for textures without one, the average colours, and the header's
// section versions and forms (one slot without any copy makes the section raw).
void SceneTextureHeader(QEL* scene, SceneHeader* header, int jpeg2000Form, int options);
void SceneWriteTextures(QEL* scene, SceneOutput* out, int jpeg2000Form, int options);
void SceneWriteBumpMaps(QEL* scene, SceneOutput* out, int options);
// A section is read whole before any slot changes: a damaged one (a slot outside
// 0..447 after the offset, a length or size past the end, an unknown version or
// stored form) fails the reader with the slots as they were.
void SceneReadTextures(QEL* scene, SceneReader* in, SceneTextureLoad* load, unsigned options);
void SceneReadBumpMaps(QEL* scene, SceneReader* in, SceneTextureLoad* load, unsigned options);
// Empties the slots the load filled (with their renderer images).
void SceneDropTextures(QEL* scene, const SceneTextureLoad* load);

// Edit-log block, stored files and colour trailer (scenestored.cpp).
void SceneReadEditLog(QEL* scene, SceneReader* in);
// False when a stored file's base name cannot be stored (nothing is then usable).
bool SceneWriteStoredFiles(QEL* scene, SceneOutput* out);
void SceneReadStoredFiles(QEL* scene, SceneReader* in);
void SceneWriteTrailer(QEL* scene, SceneOutput* out);
// A file may end before its trailer; colours go to slot offset + i below 448.
void SceneReadTrailer(QEL* scene, SceneReader* in, int textureOffset);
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
