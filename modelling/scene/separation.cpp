// Texture separation on the scene's slots: coverage masks per used texture,
// islands and their cut images, the two packings of the images, the atlas in
// a free slot, the faces claimed by island and remapped through texcoo; the
// per-island form and the selected-face masks of the filters.
//
// Everything that can fail (islands, images, packing, the atlas and its slot)
// runs before the object is touched, so a refusal changes nothing.
#include "modelling/scene/separation.h"

#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "modelling/atlas/islands.h"
#include "modelling/atlas/masks.h"
#include "modelling/atlas/texcoo.h"
#include "modelling/atlas/textureatlas.h"
#include "render/textureslot.h"  // Required for: LoadTextureIM()
#include "scene/qel.h"

namespace separation_impl {

const char kSepNoFreeSlot[] = "Can not insert a new texture.";

// One island: its rectangle in the texture it was cut from, that texture's
// size and slot, and the cut image.
struct SepIsland {
  SepQuads q;
  int slot, width, height;
  IMAGE_DATAS image;
};

struct SepWork {
  std::vector<SepIsland> islands;
  bool tooMany = false, noMemory = false;
  ~SepWork() {
    for (SepIsland& i : islands) ImageFree(&i.image);
  }
};

bool SepSlotHasPixels(int s) {
  if (s < 0 || s >= SCENE_SLOTS) return false;
  const TextureSlot& t = Scene.Textures[s];
  return t.Present && t.Pixels && t.Width > 0 && t.Height > 0;
}

// Grid size of a texture of W x H texels.
int SepGrid(int W, int H) {
  const int m = (W < H ? W : H) / 8;
  return m < SEP_MAX_GRID ? m : SEP_MAX_GRID;
}

// The islands of slot s under the faces selected by take (each triangle on
// its own, or gathered when rows are filled), their images cut with the given
// background, appended to work. The shared mask is cleared afterwards.
template <class Take>
void SepFindIslands(CObject3D* o, int s, bool gathered, const unsigned char background[4], SepWork& work, Take take) {
  if (!SepSlotHasPixels(s)) return;
  const TextureSlot& t = Scene.Textures[s];
  const size_t bytes = ImageBytes(t.Width, t.Height, 1);
  unsigned char* mask = bytes ? (unsigned char*)calloc(bytes, 1) : nullptr;
  if (!mask) {
    work.noMemory = true;
    return;
  }
  SepMask = mask;
  SepMaskW = t.Width;
  SepMaskH = t.Height;
  if (gathered) SepTriInit();
  for (int k = 0; k < o->nFaces; ++k) {
    CFace& f = o->Faces[k];
    if (!take(k)) continue;
    CVector2& a = o->Vertices[f.v0].Map;
    CVector2& b = o->Vertices[f.v1].Map;
    CVector2& c = o->Vertices[f.v2].Map;
    if (gathered)
      SepTriDo(a, b, c);
    else
      SepTri(a, b, c);
  }
  if (gathered) SepTriEnd();
  nSeps = 0;
  Calc(SepGrid(t.Width, t.Height));
  if ((long long)work.islands.size() + nSeps > SEPARATE_MAX_ISLANDS) {
    work.tooMany = true;
  } else {
    for (int k = 0; k < nSeps && !work.noMemory; ++k) {
      SepIsland is{Seps[k], s, t.Width, t.Height, IMAGE_DATAS{}};
      if (!SepCutIsland(t.Pixels, t.Width, k, background, &is.image))
        work.noMemory = true;
      else
        work.islands.push_back(is);
    }
  }
  SepMask = nullptr;
  SepMaskW = SepMaskH = 0;
  free(mask);
}

// Claiming faces for islands in island order. For island g, every face of
// texture number from (any negative one for from < 0) with a vertex strictly
// inside the island's rectangle (l, t, r, b = the rectangle over the texture's
// size) takes number g; then the vertices of those faces (tag 1, the others 0)
// are rescaled to the rectangle's unit range. A face is taken by the first
// island holding one of its vertices as they are when that island comes.
//
// The vertices lie in buckets of a grid over the unit square (only a vertex
// inside it can be strictly inside a rectangle); a rescaled vertex joins the
// bucket of its new place and stays in the old one, where its test fails or
// the stamp drops the repeat. An island then visits only the buckets under its
// rectangle instead of every face.
class SepClaims {
 public:
  SepClaims(CObject3D* o, int from) : o_(o), from_(from), bucket_(kCells * kCells) {
    const int nv = o->nVertices, nf = o->nFaces;
    std::vector<int> count(nv + 1, 0);
    for (int k = 0; k < nf; ++k) {
      const CFace& f = o->Faces[k];
      ++count[f.v0], ++count[f.v1], ++count[f.v2];
    }
    start_.assign(nv + 1, 0);
    for (int v = 0; v < nv; ++v) start_[v + 1] = start_[v] + count[v];
    faces_.resize(start_[nv]);
    std::vector<int> at(start_.begin(), start_.end() - 1);
    for (int k = 0; k < nf; ++k) {
      const CFace& f = o->Faces[k];
      faces_[at[f.v0]++] = k, faces_[at[f.v1]++] = k, faces_[at[f.v2]++] = k;
    }
    vertexStamp_.assign(nv, 0);
    faceStamp_.assign(nf, 0);
    for (int v = 0; v < nv; ++v) {
      o->Vertices[v].tag = 0;
      Insert(v);
    }
    claimed.assign(nf, 0);
  }

  std::vector<char> claimed;

  void Claim(int g, const SepIsland& is) {
    const float l = (float)is.q.left / is.width, t = (float)is.q.top / is.height;
    const float r = (float)is.q.right / is.width, b = (float)is.q.bottom / is.height;
    for (int v : tagged_) o_->Vertices[v].tag = 0;
    tagged_.clear();
    ++stamp_;
    std::vector<int> taken;
    const int x0 = Cell(l), x1 = Cell(r), y0 = Cell(t), y1 = Cell(b);
    for (int cy = y0; cy <= y1; ++cy)
      for (int cx = x0; cx <= x1; ++cx)
        for (int v : bucket_[cy * kCells + cx]) {
          const CVector2& m = o_->Vertices[v].Map;
          if (vertexStamp_[v] == stamp_ || !(l < m.u && m.u < r && t < m.v && m.v < b)) continue;
          vertexStamp_[v] = stamp_;
          for (int k = start_[v]; k < start_[v + 1]; ++k) {
            const int f = faces_[k];
            const int nT = o_->Faces[f].nT;
            if (faceStamp_[f] == stamp_ || (from_ < 0 ? nT >= 0 : nT != from_)) continue;
            faceStamp_[f] = stamp_;
            taken.push_back(f);
          }
        }
    for (int f : taken) {
      CFace& face = o_->Faces[f];
      face.nT = (short)g;
      claimed[f] = 1;
      const int corner[3] = {face.v0, face.v1, face.v2};
      for (int c : corner)
        if (o_->Vertices[c].tag != 1) o_->Vertices[c].tag = 1, tagged_.push_back(c);
    }
    for (int v : tagged_) {
      CVector2& m = o_->Vertices[v].Map;
      m.u = (m.u - l) / (r - l);
      m.v = (m.v - t) / (b - t);
      Insert(v);
    }
  }

 private:
  static const int kCells = 256;
  static int Cell(float c) {
    if (!(c > 0)) return 0;
    const int k = (int)(c * kCells);
    return k < kCells ? k : kCells - 1;
  }
  void Insert(int v) {
    const CVector2& m = o_->Vertices[v].Map;
    if (m.u > 0 && m.u < 1 && m.v > 0 && m.v < 1) bucket_[Cell(m.v) * kCells + Cell(m.u)].push_back(v);
  }

  CObject3D* o_;
  int from_;
  std::vector<std::vector<int>> bucket_;
  std::vector<int> start_, faces_, vertexStamp_, faceStamp_, tagged_;
  int stamp_ = 0;
};

// One packing of the island images; null when the packer cannot be made.
MyTexturePacker* SepPack(const SepWork& work, int mode, int& w, int& h) {
  w = h = 0;
  MyTexturePacker* p = static_cast<MyTexturePacker*>(createTexturePacker());
  if (!p) return nullptr;
  if (!p->setTextureCount((int)work.islands.size())) {
    releaseTexturePacker(p);
    return nullptr;
  }
  for (const SepIsland& is : work.islands) p->addTexture(is.image.width, is.image.height);
  p->packTextures(w, h, true, false, mode);
  return p;
}

// The island images packed (modes a and b, the smaller atlas kept), pasted
// into an opaque black atlas stored in the first free slot, and the
// placements written to texcoo. The slot, or the refusal's result as a
// negative: -SEPARATE_NO_SLOT, -SEPARATE_NO_MEMORY.
int SepBuildAtlas(const SepWork& work, int a, int b) {
  const int target = Scene.GetIndexTextureNotUsed();
  if (target < 0 || target >= SCENE_SLOTS) {
    POK_INFO(kSepNoFreeSlot);
    return -SEPARATE_NO_SLOT;
  }
  int w0, h0, w1, h1;
  MyTexturePacker* pa = SepPack(work, a, w0, h0);
  MyTexturePacker* pb = SepPack(work, b, w1, h1);
  MyTexturePacker* kept = pa;
  int W = w0, H = h0;
  if (!pa || (pb && (long long)w1 * h1 < (long long)w0 * h0)) kept = pb, W = w1, H = h1;
  releaseTexturePacker(kept == pa ? pb : pa);
  const size_t bytes = kept ? ImageBytes(W, H, 4) : 0;
  unsigned char* atlas = bytes ? (unsigned char*)malloc(bytes) : nullptr;
  if (!atlas) {
    releaseTexturePacker(kept);
    return -SEPARATE_NO_MEMORY;
  }
  for (size_t k = 0; k < bytes; k += 4) atlas[k] = atlas[k + 1] = atlas[k + 2] = 0, atlas[k + 3] = 255;
  std::vector<TexCooRecord> placed(work.islands.size());
  for (size_t g = 0; g < work.islands.size(); ++g) {
    int x, y, w, h;
    const bool turned = kept->getTextureLocation((int)g, x, y, w, h);
    placed[g] = {(float)x / W, (float)y / H, (float)w / W, (float)h / H, (unsigned char)(turned ? 1 : 0)};
    const IMAGE_DATAS* im = &work.islands[g].image;
    if (turned)
      PTTS_PasteTexture90im(0, (char*)atlas, x, y, w, h, W, H, im);
    else
      PTTS_PasteTextureim(0, (char*)atlas, x, y, w, h, W, H, im);
  }
  releaseTexturePacker(kept);
  IMAGE_DATAS image = {atlas, W, H, 0, 1, 0};
  const int stored = LoadTextureIM(target, &image, 100, 0, 0, 0, 0);
  free(atlas);
  if (!stored) return -SEPARATE_NO_MEMORY;
  for (size_t g = 0; g < placed.size(); ++g) texcoo[g] = placed[g];
  return target;
}

// Faces no island took are mapped through island 0, then the remap onto the
// atlas slot.
void SepFinish(CObject3D* o, const std::vector<char>& claimed, int target) {
  for (int k = 0; k < o->nFaces; ++k)
    if (!claimed[k]) o->Faces[k].nT = 0;
  PTTS_remap(o, target);
  o->Modified = 1;
}

bool SepObjectSound(CObject3D* o) { return o && AllFaceCornersValid(*o); }

// The texture of every face when they all share one in 0 to 447, else -1.
int SepSingleTexture(const CObject3D* o) {
  if (o->nFaces <= 0) return -2;  // no faces: no island
  const int t = o->Faces[0].nT;
  for (int k = 1; k < o->nFaces; ++k)
    if (o->Faces[k].nT != t) return -1;
  return t >= 0 && t < SCENE_SLOTS ? t : -1;
}

const unsigned char kSepOpaqueBlack[4] = {0, 0, 0, 255};
const unsigned char kSepTransparent[4] = {0, 0, 0, 0};

int SepMulti(CObject3D* o, bool gathered) {
  if (!SepObjectSound(o)) return SEPARATE_BAD_OBJECT;
  std::vector<int> used;
  {
    std::vector<char> flag(SCENE_SLOTS, 0);
    for (int k = 0; k < o->nFaces; ++k) {
      const int t = o->Faces[k].nT;
      if (t >= 0 && t < SCENE_SLOTS) flag[t] = 1;
    }
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (flag[s]) used.push_back(s);
  }
  if ((int)used.size() > SEPARATE_MAX_TEXTURES) return SEPARATE_REFUSED;
  if (used.empty()) return SEPARATE_NO_ISLAND;

  // The work value of each face: the used slot it was rasterised for.
  std::vector<int> work(o->nFaces, -1);
  for (int k = 0; k < o->nFaces; ++k) {
    const int t = o->Faces[k].nT;
    if (t >= 0 && t < SCENE_SLOTS) work[k] = t;
  }
  SepWork found;
  std::vector<size_t> firstOf(used.size() + 1, 0);
  for (size_t u = 0; u < used.size(); ++u) {
    firstOf[u] = found.islands.size();
    const int s = used[u];
    SepFindIslands(o, s, gathered, kSepOpaqueBlack, found, [&](int k) { return work[k] == s; });
    if (found.tooMany) return SEPARATE_TOO_MANY_ISLANDS;
    if (found.noMemory) return SEPARATE_NO_MEMORY;
  }
  firstOf[used.size()] = found.islands.size();
  if (found.islands.empty()) return SEPARATE_NO_ISLAND;
  const int target = SepBuildAtlas(found, 0, 1);
  if (target < 0) return -target;

  SepClaims claims(o, -1);
  for (size_t u = 0; u < used.size(); ++u) {
    if (firstOf[u] == firstOf[u + 1]) continue;
    for (int k = 0; k < o->nFaces; ++k)
      if (work[k] == used[u]) o->Faces[k].nT = -1;
    for (size_t g = firstOf[u]; g < firstOf[u + 1]; ++g) claims.Claim((int)g, found.islands[g]);
  }
  SepFinish(o, claims.claimed, target);
  return SEPARATE_DONE;
}

}  // namespace separation_impl

using namespace separation_impl;

int SeparateTexturesObject(CObject3D* obj, bool squareStart) {
  if (!SepObjectSound(obj)) return SEPARATE_BAD_OBJECT;
  const int T = SepSingleTexture(obj);
  if (T == -1) return SEPARATE_REFUSED;
  if (T < 0) return SEPARATE_NO_ISLAND;
  SepWork found;
  SepFindIslands(obj, T, false, kSepOpaqueBlack, found, [](int) { return true; });
  if (found.tooMany) return SEPARATE_TOO_MANY_ISLANDS;
  if (found.noMemory) return SEPARATE_NO_MEMORY;
  if (found.islands.empty()) return SEPARATE_NO_ISLAND;
  const int target = squareStart ? SepBuildAtlas(found, 2, 3) : SepBuildAtlas(found, 0, 1);
  if (target < 0) return -target;

  // Face order decides which island takes a face: reordered by height first.
  obj->ReorderYFaces();
  for (int k = 0; k < obj->nFaces; ++k) obj->Faces[k].nT = -1;
  SepClaims claims(obj, -1);
  for (size_t g = 0; g < found.islands.size(); ++g) claims.Claim((int)g, found.islands[g]);
  SepFinish(obj, claims.claimed, target);
  return SEPARATE_DONE;
}

int SeparateTexturesObjectMulti(CObject3D* obj) { return SepMulti(obj, false); }

int SeparateTexturesObjectMultiBlocs(CObject3D* obj) { return SepMulti(obj, true); }

int SeparateTexturesObjectParts(CObject3D* obj) {
  if (!SepObjectSound(obj)) return SEPARATE_BAD_OBJECT;
  const int T = SepSingleTexture(obj);
  if (T < 0) return SEPARATE_REFUSED;
  SepWork found;
  SepFindIslands(obj, T, false, kSepTransparent, found, [](int) { return true; });
  if (found.noMemory) return SEPARATE_NO_MEMORY;
  if (found.islands.size() < 2) return SEPARATE_REFUSED;
  // Every island needs a slot of its own.
  int freeSlots = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) freeSlots += !Scene.Textures[s].Present;
  if (freeSlots < (int)found.islands.size()) {
    POK_INFO(kSepNoFreeSlot);
    return SEPARATE_NO_SLOT;
  }
  std::vector<int> slots;
  for (SepIsland& is : found.islands) {
    const int s = Scene.GetIndexTextureNotUsed();
    if (s < 0 || !LoadTextureIM(s, &is.image, 100, 0, 0, 0, 0)) break;
    slots.push_back(s);
  }
  if (slots.size() < found.islands.size()) {
    // A store failed: the slots already filled are given back.
    for (int s : slots) Scene.EraseTexture(s);
    return SEPARATE_NO_MEMORY;
  }
  SepClaims claims(obj, T);
  for (size_t k = 0; k < found.islands.size(); ++k) claims.Claim(slots[k], found.islands[k]);
  obj->Modified = 1;
  return SEPARATE_DONE;
}

int SepCalcTextures(char* pixels, int width, int, int k) {
  IMAGE_DATAS image{};
  const int s = Scene.GetIndexTextureNotUsed();
  if (s < 0 || s >= SCENE_SLOTS) {
    POK_INFO(kSepNoFreeSlot);
    return -1;
  }
  if (!SepCutIsland((const unsigned char*)pixels, width, k, kSepTransparent, &image)) return -1;
  const int stored = LoadTextureIM(s, &image, 100, 0, 0, 0, 0);
  ImageFree(&image);
  return stored ? s : -1;
}

char* MaskSelectedFacesTexture(int slot, CObject3D* obj) {
  if (slot < 0 || slot >= SCENE_SLOTS || !Scene.Textures[slot].Present) return nullptr;
  return MaskSelectedFaces(obj, slot, Scene.Textures[slot].Width, Scene.Textures[slot].Height);
}

char* MaskSelectedFacesBump(int slot, CObject3D* obj) {
  if (slot < 0 || slot >= SCENE_SLOTS || !Scene.BumpMaps[slot].Present) return nullptr;
  return MaskSelectedFaces(obj, slot, Scene.BumpMaps[slot].Width, Scene.BumpMaps[slot].Height);
}

char* FilterMask(int slot, CObject3D* obj, bool faceSelection, bool bump) {
  if (slot < 0 || slot >= SCENE_SLOTS) return nullptr;
  if (obj && faceSelection) return bump ? MaskSelectedFacesBump(slot, obj) : MaskSelectedFacesTexture(slot, obj);
  const TextureSlot& t = bump ? Scene.BumpMaps[slot] : Scene.Textures[slot];
  return t.Present ? MaskWholeTexture(t.Width, t.Height) : nullptr;
}
