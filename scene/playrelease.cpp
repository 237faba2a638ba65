// Release of what a played scene no longer needs (packed images, raw pixels,
// backups, world parts, vegetation editing data), the swap file that keeps raw
// pixels out of memory between light calculations, and the copying of effect
// references between scenes.
#include <stdio.h>
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()
#include <sys/types.h>

#include <vector>

#include "foundation/regularfile.h"  // OpenRegularFile
#include "foundation/text.h"         // str_cmp_match
#include "image/imagedata.h"         // CFileReplace, ImageBytes
#include "mesh/builder/builder.h"       // DeleteGenerator
#include "mesh/object/object3d.h"
#include "render/api.h"              // lightCount
#include "scene/effectslots.h"       // FX_SEL_WATER_1, FX_RESERVED_160
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"
#include "world/vegetal.h"

namespace {

const int kReducedBit = 1;
const int kNoScriptReadBit = 2;

bool Reduced(const TextureSlot& t) { return (t.Status & kReducedBit) != 0; }

void FreePacked(TextureSlot& t) {
  free(t.Packed);
  free(t.PackedJ2K);
  t.Packed = t.PackedJ2K = nullptr;
  t.PackedSize = t.PackedJ2KSize = 0;
}

void FreePixels(TextureSlot& t, unsigned char*& source) {
  free(t.Pixels);
  t.Pixels = nullptr;
  source = nullptr;
}

// The texture's packed data unless reduced; its blank mark and glow copy.
void ReleaseTexturePacked(TextureSlot& t) {
  if (!Reduced(t)) FreePacked(t);
  t.IsTextureZero = 0;
  free(t.Glow);
  t.Glow = nullptr;
}

void ReleaseBump(QEL* q, int s) {
  TextureSlot& b = q->BumpMaps[s];
  if (Reduced(b)) {
    if (q->RawTexturesMode == 0 && b.PackedJ2K) FreePixels(b, q->ReducedBumpSource[s]);
    return;
  }
  FreePacked(b);
  if (q->RawTexturesMode == 0 || q->RawTexturesMode == 555) FreePixels(b, q->ReducedBumpSource[s]);
  if (q->RawTexturesMode == 555) b.Present = 0;
}

void ReleaseWorldParts(QEL* q, bool parts) {
  for (int j = 0; j < q->nbWorld && j < SCENE_OBJECTS; ++j) {
    if (q->World[j]) q->World[j]->Underwater = str_cmp_match(q->World[j]->Name, "UNDERWATER");
    if (!parts || !q->WorldParts[j]) continue;
    DeleteObject(q->WorldParts[j]);
    q->WorldParts[j] = nullptr;
  }
  if (q->VegetalMode < 0) return;
  for (int v = 0; v < q->nbVegetals && v < SCENE_OBJECTS; ++v) {
    if (q->Vegetals[v].Near) q->Vegetals[v].Near->freeUnusefullStuffs();
    if (q->Vegetals[v].Far) q->Vegetals[v].Far->freeUnusefullStuffs();
  }
}

// --- Swap file ----------------------------------------------------------------

bool PutInt(FILE* f, int v) { return fwrite(&v, sizeof v, 1, f) == 1; }

bool PutBytes(FILE* f, const unsigned char* p, size_t n) { return n == 0 || fwrite(p, 1, n, f) == n; }

// One image of an entry: its sides and bytes; a record without pixels is 0 x 0.
bool PutImage(FILE* f, const TextureSlot& t, int bytesPerPixel) {
  const size_t bytes = t.Pixels ? ImageBytes(t.Width, t.Height, bytesPerPixel) : 0;
  const int w = bytes ? t.Width : 0, h = bytes ? t.Height : 0;
  return PutInt(f, w) && PutInt(f, h) && PutBytes(f, t.Pixels, bytes);
}

// A bounded reader of the swap file: every read checked against the bytes left.
struct SwapReader {
  FILE* f;
  long long left;
  bool GetInt(int* v) {
    if (left < static_cast<long long>(sizeof *v) || fread(v, sizeof *v, 1, f) != 1) return false;
    left -= sizeof *v;
    return true;
  }
  // w x h x bytesPerPixel bytes (none for 0 x 0) in a new malloc buffer.
  bool GetImage(int* w, int* h, int bytesPerPixel, unsigned char** out) {
    *out = nullptr;
    if (!GetInt(w) || !GetInt(h) || *w < 0 || *h < 0) return false;
    if (*w == 0 || *h == 0) return *w == 0 && *h == 0;
    const size_t bytes = ImageBytes(*w, *h, bytesPerPixel);
    if (bytes == 0 || static_cast<long long>(bytes) > left) return false;
    *out = static_cast<unsigned char*>(malloc(bytes));
    if (!*out || fread(*out, 1, bytes, f) != bytes) {
      free(*out);
      *out = nullptr;
      return false;
    }
    left -= static_cast<long long>(bytes);
    return true;
  }
};

struct SwapEntry {
  int slot;
  int width, height, bumpWidth, bumpHeight;
  unsigned char* pixels;
  unsigned char* bump;
};

void FreeEntries(std::vector<SwapEntry>& entries) {
  for (SwapEntry& e : entries) {
    free(e.pixels);
    free(e.bump);
  }
  entries.clear();
}

}  // namespace

void QEL::FreeRessourcesForRealtime() {
  WaitThreads();
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureSlot& t = Textures[s];
    if (!t.Present) continue;
    ReleaseTexturePacked(t);
    if (RawTexturesMode == 0) FreePixels(t, ReducedTextureSource[s]);
    ReleaseBump(this, s);
  }
  FreeBackupTextures();
  ReleaseWorldParts(this, true);
  if (RawDataFileName[0] && RawDataInMemory == 1) RawData(0);
}

void QEL::FreeRessourcesForRealtimeExceptRawTexture() {
  WaitThreads();
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (Textures[s].Present) ReleaseTexturePacked(Textures[s]);
    TextureSlot& b = BumpMaps[s];
    if (b.Present && !Reduced(b)) FreePacked(b);
  }
  ReleaseWorldParts(this, false);
}

void QEL::FreeRessourceForRealtimeNoPeek(int slot) {
  if (slot < 0 || slot >= SCENE_SLOTS || !Textures[slot].Present) return;
  WaitTextureCompression(slot);
  TextureSlot& t = Textures[slot];
  ReleaseTexturePacked(t);
  if (RawTexturesMode == 0 && (t.Status & kNoScriptReadBit)) FreePixels(t, ReducedTextureSource[slot]);
  ReleaseBump(this, slot);
}

void QEL::FreeRessourcesForRealtimeNoPeek() {
  for (int s = 0; s < SCENE_SLOTS; ++s) FreeRessourceForRealtimeNoPeek(s);
  FreeBackupTextures();
}

void QEL::FreeRessourcesForRealtimeWorldParts() {
  ReleaseWorldParts(this, true);
  if (RawDataFileName[0] && RawDataInMemory == 1) RawData(0);
}

void QEL::FreeRessourcesTextureSingleForRealtime(int /*slot*/) {}

int QEL::RawData(int read) {
  if (!RawDataFileName[0]) return -1;
  if (RawTexturesMode == 0) return 0;
  if (read == 0) {
    if (RawDataInMemory == 0) return 0;  // already out: rewriting would empty the file
    CFileReplace out;
    if (!out.Begin(RawDataFileName)) return -1;
    bool written = true;
    for (int s = 0; s < SCENE_SLOTS && written; ++s)
      if (Textures[s].Present)
        written = PutInt(out.File(), s) && PutImage(out.File(), Textures[s], 4) && PutImage(out.File(), BumpMaps[s], 1);
    if (!written) {
      out.Abort();
      return -1;
    }
    if (!out.Commit()) return -1;
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (Textures[s].Present) {
        FreePixels(Textures[s], ReducedTextureSource[s]);
        FreePixels(BumpMaps[s], ReducedBumpSource[s]);
      }
    RawDataInMemory = 0;
    return 0;
  }
  long long size = 0;
  FILE* f = OpenRegularFile(RawDataFileName, &size);
  if (!f) return -1;
  SwapReader in = {f, size};
  std::vector<SwapEntry> entries;
  bool seen[SCENE_SLOTS] = {};
  bool damaged = false;
  // Entries are matched to slots by their stored slot number: each present slot
  // once, nothing else; the whole file is read before any slot changes.
  while (in.left > 0 && !damaged) {
    SwapEntry e = {};
    damaged = !in.GetInt(&e.slot) || e.slot < 0 || e.slot >= SCENE_SLOTS || !Textures[e.slot].Present || seen[e.slot];
    if (!damaged) {
      seen[e.slot] = true;
      damaged = !in.GetImage(&e.width, &e.height, 4, &e.pixels);
      if (!damaged) damaged = !in.GetImage(&e.bumpWidth, &e.bumpHeight, 1, &e.bump);
      entries.push_back(e);
    }
  }
  fclose(f);
  for (int s = 0; s < SCENE_SLOTS && !damaged; ++s) damaged = Textures[s].Present && !seen[s];
  if (damaged) {
    FreeEntries(entries);
    return -1;
  }
  for (SwapEntry& e : entries) {
    TextureSlot& t = Textures[e.slot];
    TextureSlot& b = BumpMaps[e.slot];
    FreePixels(t, ReducedTextureSource[e.slot]);
    FreePixels(b, ReducedBumpSource[e.slot]);
    t.Pixels = e.pixels;
    t.Width = e.width;
    t.Height = e.height;
    b.Pixels = e.bump;
    b.Width = e.bumpWidth;
    b.Height = e.bumpHeight;
    if (Reduced(t)) ReducedTextureSource[e.slot] = t.Pixels;
    if (Reduced(b)) ReducedBumpSource[e.slot] = b.Pixels;
  }
  entries.clear();
  RawDataInMemory = 1;
  return 0;
}

namespace {

int LightsOf(const QEL* q) {
  const int n = q->Renderer ? q->Renderer->lightCount : 0;
  return n < 0 ? 0 : (n > SCENE_LIGHTS ? SCENE_LIGHTS : n);
}

void CopyBSP(CBSPLight*& copy, CBSPLight* source) {
  if (!copy) copy = new CBSPLight;
  copy->Duplicate(source);
}

void DeleteBSP(CBSPLight*& copy) {
  delete copy;
  copy = nullptr;
}

}  // namespace

void QEL::DuplicateBaseBSP() { DuplicateBaseBSP(SCENE_THREADS); }

void QEL::DuplicateBaseBSP(int threads) {
  threads = threads < 0 ? 0 : threads > SCENE_THREADS ? SCENE_THREADS : threads;
  const int lights = LightsOf(this);
  for (int k = 0; k < threads; ++k) {
    CopyBSP(DayLightBSPCopies[k], BSPDayLight);
    for (int i = 0; i < lights; ++i) CopyBSP(LightBSPCopies[k][i], BSPLights[i]);
  }
  // Copies of other threads would outlive the trees they list.
  for (int k = threads; k < SCENE_THREADS; ++k) {
    DeleteBSP(DayLightBSPCopies[k]);
    for (int i = 0; i < SCENE_LIGHTS; ++i) DeleteBSP(LightBSPCopies[k][i]);
  }
}

void QEL::CleanGenerators() {
  auto one = [](CGenerator*& g) {
    DeleteGenerator(g);
    g = nullptr;
  };
  one(Generator);
  for (int t = 0; t < SCENE_THREADS; ++t) one(Generators[t]);
  for (int k = 0; k < SCENE_THREADS; ++k) DeleteBSP(DayLightBSPCopies[k]);
  // Every entry, not only those below the light count: none is lost if it fell.
  for (int k = 0; k < SCENE_THREADS; ++k)
    for (int i = 0; i < SCENE_LIGHTS; ++i) DeleteBSP(LightBSPCopies[k][i]);
}

void MOVQELSHADERS(QEL* destination, QEL* source) {
  if (!destination || !source) return;
  for (int i = 0; i < SCENE_EFFECTS; ++i)
    // The second water selector and one reserved spot position stay the scene's own.
    if (i != FX_SEL_WATER_1 && i != FX_RESERVED_160) destination->SceneEffects[i] = source->SceneEffects[i];
}
