// The hostile-scene table: small scene files whose sections hold or promise far
// more records, pictures, keys or stored bytes than their size suggests, files
// cut short after a good scene, and legitimate large sections. Each row loads its
// file into the editor's scene in a child process under a memory and a time
// limit: a refusal within 64 MiB above the process, a legitimate file within
// what its data makes, and a failed load leaves the scene it found.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>  // Required for: memfd_create()
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/fixture.h"
#include "foundation/globals.h"
#include "foundation/lzcompress.h"
#include "hostile_scene_files.h"
#include "limited_child.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scene/scenesource.h"  // Required for: SceneRecordBytes

namespace {

using hostile_scenes::Bytes;

constexpr long long kMiB = 1 << 20;
// What a refused file may cost above the process's own size.
constexpr long long kSmall = 64 * kMiB;

bool Fail(const char* what) {
  fprintf(stderr, "  row failed: %s\n", what);
  return false;
}

// Loads the bytes into the editor's scene as a memory image; the load's result.
bool LoadBytes(Bytes& b, unsigned options = 0x400) {
  SetQELTemporaryFile(b.empty() ? nullptr : (char*)b.data(), (int)b.size());
  return Scene.Load("hostile.qel", options);
}

Bytes Fixture(const char* name) {
  Bytes b = ReadFixture(std::string("scene/hostile/") + name);
  if (b.empty() && strcmp(name, "empty.qel") != 0) fprintf(stderr, "missing fixture %s\n", name);
  return b;
}

// The load failed and its message holds `part`.
bool Refused(const char* part) {
  if (!Scene.LoadFailed) return Fail("the load did not fail");
  if (!strstr(Scene.LoadErrorText, part)) {
    fprintf(stderr, "  row failed: message \"%s\" without \"%s\"\n", Scene.LoadErrorText, part);
    return false;
  }
  return true;
}

bool Loaded() {
  if (!Scene.LoadFailed) return true;
  fprintf(stderr, "  row failed: %s\n", Scene.LoadErrorText);
  return false;
}

// A name under which the bytes are a file: an anonymous memory file, gone with
// the process.
std::string MemoryFile(const Bytes& b) {
  const int fd = memfd_create("scene", 0);
  if (fd < 0 || write(fd, b.data(), b.size()) != (ssize_t)b.size()) return "/nonexistent";
  return "/proc/self/fd/" + std::to_string(fd);
}

// Loads the bytes as a memory image, or from a named file holding them.
void LoadFrom(Bytes& b, bool file) {
  if (file)
    Scene.Load(MemoryFile(b).c_str(), 0x400);
  else
    LoadBytes(b);
}

// World objects ------------------------------------------------------------------

bool WorldObjectRefused(unsigned vertices, unsigned faces) {
  Bytes b = hostile_scenes::WorldObjectFile(vertices, faces);
  LoadBytes(b);
  return Refused("needs more memory than a scene load may take") && Scene.nbWorld == 0;
}

bool World16MVertices() { return WorldObjectRefused(1u << 24, 0); }
bool World4MVerticesAnd4MFaces() { return WorldObjectRefused(1u << 22, 1u << 22); }

// Sixteen objects of 8.6 MB under a cap of 48 MiB: the cap is the whole load's.
bool WorldObjectsPastTheCap() {
  SceneLoadCap = 48 * kMiB;
  Bytes b = hostile_scenes::WorldObjectFile(1u << 16, 0, 16);
  LoadBytes(b);
  return Refused("needs more memory than a scene load may take") && Scene.nbWorld == 0;
}

const unsigned kLegitVertices = 1u << 20, kLegitFaces = 1u << 18;
bool WorldObjectWithinItsRecords() {
  Bytes b = hostile_scenes::WorldObjectFile(kLegitVertices, kLegitFaces);
  LoadBytes(b);
  if (!Loaded()) return false;
  const CObject3D* o = Scene.nbWorld == 1 ? Scene.World[0] : nullptr;
  if (!o || o->nVertices != (int)kLegitVertices || o->nFaces != (int)kLegitFaces) return Fail("wrong object");
  const CVertex& v = o->Vertices[kLegitVertices - 1];
  if (v.Stok.x != 1.0f || v.Stok.y != 2.0f || v.Stok.z != 3.0f || v.Map.x != 0.5f) return Fail("wrong last vertex");
  const CFace& f = o->Faces[kLegitFaces - 1];
  return f.v0 == 0 && f.v1 == 1 && f.v2 == 2 ? true : Fail("wrong last face");
}

// A lit scene of 2^22 faces (570 KB): its copy and its object would each fit
// the load's cap, together they pass it. Refused before either is made, from
// memory and from a file, the scene kept.
bool Lit4MFacesRefused() {
  Bytes good = hostile_scenes::WorldObjectFile(3, 1);
  LoadBytes(good);
  if (!Loaded() || Scene.nbWorld != 1) return Fail("the good file did not load");
  Bytes b = hostile_scenes::LitWorldFile(1u << 22);
  for (int file = 0; file < 2; ++file) {
    LoadFrom(b, file);
    if (!Refused("needs more memory than a scene load may take")) return false;
    if (Scene.nbWorld != 1 || Scene.World[0]->nFaces != 1 || Scene.WorldParts[0]) return Fail("the scene changed");
  }
  return true;
}

// A lit scene of 2^19 faces: copy and object load, from memory or from a file
// (whose reader goes on where the forecast found it).
const unsigned kLitFaces = 1u << 19;
bool LitWithinItsRecords(bool file) {
  Bytes b = hostile_scenes::LitWorldFile(kLitFaces, true);
  LoadFrom(b, file);
  if (!Loaded()) return false;
  const CObject3D* o = Scene.nbWorld == 1 ? Scene.World[0] : nullptr;
  const CObject3D* c = Scene.WorldParts[0];
  if (!o || !c || o->nFaces != (int)kLitFaces || c->nFaces != (int)kLitFaces) return Fail("wrong objects");
  const CFace& f = c->Faces[kLitFaces - 1];
  return f.v2 == 2 && f.nL == 1 && c->Vertices[2].Map2.x == 0.25f ? true : Fail("wrong copy");
}
bool LitFromMemory() { return LitWithinItsRecords(false); }
bool LitFromAFile() { return LitWithinItsRecords(true); }

// A chunk packed by the own coder, which zlib does not read: unpacked whole.
bool OwnCoderChunk() {
  Bytes b = hostile_scenes::Header();
  hostile_scenes::PutAt(b, 260, 3, 4);
  hostile_scenes::PutAt(b, 320, 2, 4);
  hostile_scenes::Put32(b, 1);
  Bytes record(128, 0);
  memcpy(record.data(), "OWN", 3);
  hostile_scenes::Put32(record, 3);
  hostile_scenes::Put32(record, 1);
  for (int k = 0; k < 7; ++k) hostile_scenes::Put32(record, 0);
  record.insert(record.end(), 96, 0);
  for (unsigned v : {0u, 2u, 0u}) hostile_scenes::Put32(record, v);
  for (int i = 0; i < 3; ++i)
    for (float f : {(float)i, 2.0f * i, 0.0f, 0.25f, 0.75f}) hostile_scenes::PutFloat(record, f);
  for (unsigned v : {0u, 1u, 2u, 0u, 0u, 0u}) hostile_scenes::Put32(record, v);
  LZCOMPRESS coder;
  unsigned char* packed = coder.LZ77_Huffman0(record.data(), (unsigned)record.size(), 12, 8192);
  if (!packed) return Fail("the own coder packed nothing");
  hostile_scenes::Put32(b, coder.packedBytes);
  hostile_scenes::Put32(b, (unsigned)record.size());
  b.insert(b.end(), packed, packed + coder.packedBytes);
  delete[] packed;
  // From memory, then from a file (whose packed bytes are read again).
  for (int file = 0; file < 2; ++file) {
    LoadFrom(b, file);
    if (!Loaded()) return false;
    const CObject3D* o = Scene.nbWorld == 1 ? Scene.World[0] : nullptr;
    if (!o || strcmp(o->Name, "OWN") || o->nVertices != 3 || o->Vertices[2].Stok.y != 4.0f ||
        o->Vertices[1].Map.y != 0.75f)
      return Fail("wrong object");
  }
  return true;
}

// A chunk whose stream is damaged (its last byte, the Adler-32's, changed): refused
// from memory and from a file, with the scene loaded before kept.
bool DamagedChunkRefused() {
  Bytes good = hostile_scenes::WorldObjectFile(3, 1);
  LoadBytes(good);
  if (!Loaded() || Scene.nbWorld != 1) return Fail("the good file did not load");
  Bytes bad = good;
  bad.back() ^= 1;
  for (int file = 0; file < 2; ++file) {
    LoadFrom(bad, file);
    if (!Refused("world-object section holds a damaged chunk")) return false;
    const CObject3D* o = Scene.nbWorld == 1 ? Scene.World[0] : nullptr;
    if (!o || strcmp(o->Name, "BOMB") || o->nVertices != 3 || o->Vertices[2].Stok.z != 3.0f)
      return Fail("the scene lost its object");
  }
  return true;
}

// Textures ---------------------------------------------------------------------------

bool TexturesRefused(const char* fixture) {
  Bytes b = Fixture(fixture);
  LoadBytes(b);
  return Refused("texture section needs more memory than a scene load may take") && !Scene.Textures[0].Present;
}
bool Textures8192x4() { return TexturesRefused("textures_j2k_8192_x4.qel"); }
bool Textures8192x16() { return TexturesRefused("textures_j2k_8192_x16.qel"); }
bool Textures8192x448() { return TexturesRefused("textures_j2k_8192_x448.qel"); }

bool Textures1024x2() {
  Bytes b = Fixture("textures_j2k_1024_x2.qel");
  LoadBytes(b);
  if (!Loaded()) return false;
  for (int s = 0; s < 2; ++s) {
    const TextureSlot& t = Scene.Textures[s];
    if (!t.Present || t.Width != 1024 || t.Height != 1024 || !t.Pixels) return Fail("a slot without its picture");
    const unsigned char* p = t.Pixels + 4 * (1024 * 1024 - 1);
    if (p[0] != 128 || p[1] != 128 || p[2] != 128 || p[3] != 255) return Fail("wrong pixel");
  }
  return !Scene.Textures[2].Present ? true : Fail("a third slot");
}

// Edit log, stored files, key frames -----------------------------------------------

const unsigned kLogBytes = 256u << 20;
bool EditLogOnce() {
  Bytes b = hostile_scenes::EditLogFile(kLogBytes);
  LoadBytes(b);
  if (!Loaded()) return false;
  const char* log = Scene.EditLogText;
  return log && log[0] == 'A' && log[kLogBytes / 2] == 'A' && log[kLogBytes - 1] == 'A' && log[kLogBytes] == 0
             ? true
             : Fail("wrong log");
}

bool EditLogOfAnImport() {
  Bytes b = hostile_scenes::EditLogFile(kLogBytes);
  Scene.ImportFlag = 1;
  LoadBytes(b);
  return Loaded() && !Scene.EditLogText;
}

bool StoredFileOnce() {
  Bytes b = hostile_scenes::StoredFileLayout1(kLogBytes);
  LoadBytes(b);
  if (!Loaded()) return false;
  QELFile* f = Scene.LoadingInsideFile("big.bin");
  if (!f || f->size != (int)kLogBytes) return Fail("no stored file of the size");
  for (unsigned i = 0; i < kLogBytes; i += 4096)
    if (f->data[i]) return Fail("wrong data");
  return true;
}

const unsigned kKeys = 1024, kKeyObjects = 8192;
bool KeyFramesOnce() {
  Bytes b = hostile_scenes::KeyFramesFile(kKeys, kKeyObjects, 0);
  LoadBytes(b);
  if (!Loaded()) return false;
  const anim_class* a = Scene.anim;
  return a && a->nbFrames == (int)kKeys - 1 && a->positionKeys[kKeyObjects - 1] &&
                 a->positionKeys[kKeyObjects - 1][kKeys - 1].x == 0.0f
             ? true
             : Fail("wrong key record");
}

// Cut files ---------------------------------------------------------------------------

// Loads the two-object fixture, then `second`: the load must fail and keep it.
bool KeepsTheObjectsAfter(const char* second, const char* message) {
  Bytes good = Fixture("objects_two.qel");
  LoadBytes(good);
  if (!Loaded() || Scene.nbWorld != 2) return Fail("the good scene did not load");
  strcpy(Scene.Comment, "kept");
  Bytes bad = Fixture(second);
  LoadBytes(bad);
  if (!Refused(message)) return false;
  if (Scene.nbWorld != 2 || strcmp(Scene.World[0]->Name, "ONE") || strcmp(Scene.World[1]->Name, "TWO"))
    return Fail("the scene lost its objects");
  if (Scene.World[1]->nVertices != 3 || Scene.World[1]->Vertices[0].Stok.x != 5.0f) return Fail("a changed object");
  return strcmp(Scene.Comment, "kept") == 0 ? true : Fail("the comment changed");
}
bool CutHeaderAfterAGoodScene() { return KeepsTheObjectsAfter("objects_cut_100.qel", "not a scene file"); }
bool CutObjectAfterAGoodScene() {
  return KeepsTheObjectsAfter("objects_cut_in_section.qel", "world-object section");
}

// From a named file, as the editor opens scenes.
bool FileRefusedOnAFreshScene(const char* fixture) {
  Scene.Load(MemoryFile(Fixture(fixture)).c_str(), 0x400);
  return Refused("not a scene file") && Scene.nbWorld == 0;
}
bool EmptyFile() { return FileRefusedOnAFreshScene("empty.qel"); }
bool CutHeaderOnAFreshScene() { return FileRefusedOnAFreshScene("objects_cut_100.qel"); }

// The table --------------------------------------------------------------------------

struct Row {
  const char* name;
  bool (*run)();
  long long budget;  // resident peak allowed above the process's own size
};

// What the legitimate rows' data makes.
const long long kLegitObject = (long long)sizeof(CObject3D) + SceneRecordBytes(kLegitVertices, kLegitFaces);
// A copy and its object.
const long long kLegitLit = 2 * ((long long)sizeof(CObject3D) + SceneRecordBytes(3, kLitFaces));
// Two pictures of four bytes a texel, decoded together: each decoding holds the
// library's three planes of four-byte samples and the picture it makes.
const long long kLegitPictures = 2 * 1024 * 1024 * 4 + 2 * (1024 * 1024 * (3 * 4 + 4));
const long long kLegitKeys = 4096 + (long long)kKeys * 40 + (long long)kKeyObjects * kKeys * 28;

const Row kRows[] = {
    {"WorldObjectOf16MVerticesRefusedBeforeItsArrays", World16MVertices, kSmall},
    {"WorldObjectOf4MVerticesAnd4MFacesRefusedBeforeItsArrays", World4MVerticesAnd4MFaces, kSmall},
    {"WorldObjectsPastTheLoadCapRefused", WorldObjectsPastTheCap, kSmall},
    {"LitWorldOf4MFacesRefusedBeforeItsCopy", Lit4MFacesRefused, kSmall},
    {"LitWorldOf512KFacesWithinItsRecords", LitFromMemory, ChildDataBudget(kLegitLit)},
    {"LitWorldOf512KFacesFromAFileWithinItsRecords", LitFromAFile, ChildDataBudget(kLegitLit)},
    {"WorldObjectOf1MVerticesWithinItsRecords", WorldObjectWithinItsRecords, ChildDataBudget(kLegitObject)},
    {"OwnCoderChunkReadWhole", OwnCoderChunk, kSmall},
    {"DamagedChunkRefusedFromMemoryAndFile", DamagedChunkRefused, kSmall},
    {"FourJpeg2000SlotsOf8192Refused", Textures8192x4, kSmall},
    {"SixteenJpeg2000SlotsOf8192Refused", Textures8192x16, kSmall},
    {"EveryJpeg2000SlotOf8192Refused", Textures8192x448, kSmall},
    {"TwoJpeg2000SlotsOf1024WithinTheirPictures", Textures1024x2, ChildDataBudget(kLegitPictures)},
    {"EditLogOf256MiBUnpackedOnce", EditLogOnce, ChildDataBudget(kLogBytes)},
    {"EditLogOfAnImportNotUnpacked", EditLogOfAnImport, kSmall},
    {"StoredFileOfLayoutOneUnpackedOnce", StoredFileOnce, ChildDataBudget(kLogBytes)},
    {"KeyFramesOfVersion8DecodedIntoTheirArrays", KeyFramesOnce, ChildDataBudget(kLegitKeys)},
    {"HundredBytesAfterAGoodSceneKeepItsObjects", CutHeaderAfterAGoodScene, kSmall},
    {"FileCutInsideAnObjectKeepsTheSceneObjects", CutObjectAfterAGoodScene, kSmall},
    {"EmptyFileRefused", EmptyFile, kSmall},
    {"HundredBytesRefusedOnAFreshScene", CutHeaderOnAFreshScene, kSmall},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class HostileScenes : public ::testing::TestWithParam<Row> {};

TEST_P(HostileScenes, RefusedOrCorrectWithinLimits) {
  const Row& row = GetParam();
  ChildLimits limits;
  limits.seconds = 60;
  const ChildOutcome out = RunLimited([&row] { return row.run(); }, limits);
  printf("%s: %s\n", row.name, out.Describe().c_str());
  EXPECT_TRUE(out.Good()) << row.name;
  EXPECT_LE(out.PeakAboveBase(), row.budget) << row.name << ": over its budget of " << row.budget / kMiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileScenes, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
