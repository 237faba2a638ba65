// Fuzzes the object clipboard's paste (PasteAction) into the editor's scene.
// The first byte picks the form of the text: the bytes as they are, the bytes
// as a record packed and written in digits (whole, cut short, or with an odd
// digit count), and whether the tables or texture slots start nearly full.
// Whatever the text, the tables stay within 8,192 objects, every pasted face
// names vertices of its object and slots 0 to 447, and a paste that would not
// fit adds nothing.
#include <stdint.h>
#include <string.h>  // Required for: memcpy()
#include <zlib.h>    // Required for: compress()

#include <string>
#include <vector>

#include "editor/tabs/clipboard.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Packed(const uint8_t* data, size_t size) {
  uLongf n = compressBound(size);
  std::vector<unsigned char> z(n);
  if (compress(z.data(), &n, data, size) != Z_OK) return "";
  std::vector<unsigned char> bytes(8);
  const unsigned lengths[2] = {(unsigned)n, (unsigned)size};
  for (int i = 0; i < 8; ++i) bytes[i] = (unsigned char)(lengths[i / 4] >> (8 * (i % 4)));
  bytes.insert(bytes.end(), z.begin(), z.begin() + n);
  std::string t = signCP;
  for (unsigned char c : bytes) t += COPYPASTE[c >> 4], t += COPYPASTE[c & 15];
  return t;
}

void CheckTable(CObject3D* const* table, int from, int count) {
  for (int i = from; i < count; ++i) {
    const CObject3D* o = table[i];
    Check(o != nullptr);
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& c = o->Faces[f];
      Check(c.v0 >= 0 && c.v0 < o->nVertices && c.v1 >= 0 && c.v1 < o->nVertices && c.v2 >= 0 &&
            c.v2 < o->nVertices);
      Check(c.nT >= 0 && c.nT < 448 && c.nT2 >= 0 && c.nT2 < 448);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool bound = [] {
    SceneSlotsBind(&Scene);
    return true;
  }();
  (void)bound;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data, --size;
  std::string text;
  switch (mode & 3) {
    case 0: text.assign((const char*)data, strnlen((const char*)data, size)); break;
    case 1: text = Packed(data, size) + "END"; break;
    case 2: {
      const std::string whole = Packed(data, size);
      text = whole.substr(0, whole.size() * (mode >> 4) / 16) + "END";
      break;
    }
    default: text = Packed(data, size) + "0END"; break;
  }
  const int startWorld = (mode & 4) ? 8190 : 0, startAdded = (mode & 4) ? 8191 : 0;
  Scene.nbWorld = startWorld;
  Scene.nbAdded = startAdded;
  if (mode & 8) Scene.Textures[446].Present = 1;
  PasteAction(text.c_str());
  Check(Scene.nbWorld >= startWorld && Scene.nbWorld <= 8192);
  Check(Scene.nbAdded >= startAdded && Scene.nbAdded <= 8192);
  Check(Scene.nbWorld == startWorld || Scene.nbAdded == startAdded);
  CheckTable(Scene.World, startWorld, Scene.nbWorld);
  CheckTable(Scene.Added, startAdded, Scene.nbAdded);
  // With slot 446 taken a paste starts at 447: nothing lands below it.
  if (mode & 8)
    for (int s = 0; s < 446; ++s) Check(!Scene.Textures[s].Present);

  // Only the pasted objects are released: the slots below the starting counts were never filled.
  for (int i = startWorld; i < Scene.nbWorld; ++i) {
    Scene.World[i]->Free();
    delete Scene.World[i];
    Scene.World[i] = nullptr;
    if (Scene.WorldTrees[i]) {
      Scene.WorldTrees[i]->Free();
      Scene.WorldTrees[i]->FreeMatrices();
      delete Scene.WorldTrees[i];
      Scene.WorldTrees[i] = nullptr;
    }
  }
  for (int i = startAdded; i < Scene.nbAdded; ++i) {
    Scene.Added[i]->Free();
    delete Scene.Added[i];
    Scene.Added[i] = nullptr;
  }
  Scene.nbWorld = Scene.nbAdded = 0;
  Scene.Textures[446].Present = 0;
  for (int s = 0; s < 448; ++s) Scene.EraseTexture(s), Scene.EraseBump(s);
  return 0;
}
