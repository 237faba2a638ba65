// Fuzzes the tools that carry mappings and colours from one object to another:
// two objects (object blocks or primitives, at most 300 faces, with mappings,
// colours and bone bindings from the bytes) and a few small textures, then the
// nearest-face grid and the box tests, the two mapping projections, the face
// samplers and texel writers at points from the bytes, the flood fills, the
// vertex-colour textures, the cylindrical re-texturing over a pattern slot,
// the dissociated mapping, the radial inversion, the mapping edge pictures, the
// chart bakers (reference, fixed resolution, the mapping transfer; small sizes)
// and the keyword rows MAPPING APPROX, COLORMAP, IMPOSTOR TEXTURE and ETOILE
// TEXTURE.
// Layout: the mesh operation input (fuzz/mesh_ops_common.h), then after the
// objects, at its end, eight texture side bytes, sixteen painting bytes, the
// points (three bytes each) and their count.
#include <dirent.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "foundation/globals.h"  // Required for: current_path
#include "fuzz/mesh_ops_common.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "modelling/mapping/negative.h"
#include "modelling/scene/combinetex.h"
#include "modelling/scene/normalmaps.h"  // Required for: CalculateBumpMapColorRef
#include "modelling/scene/slotsampling.h"
#include "modelling/scene/texturebake.h"
#include "modelling/scene/textureutils.h"
#include "modelling/scene/vertexcolours.h"
#include "modelling/transfer/bakefixed.h"
#include "modelling/transfer/bakeref.h"
#include "modelling/transfer/dissociate.h"
#include "modelling/transfer/grid3d.h"
#include "modelling/transfer/projection.h"
#include "modelling/transfer/sampling.h"
#include "modelling/transfer/vertexcolours.h"
#include "render/textureslot.h"
#include "scene/qel.h"

namespace {

const int kTextures = 4;
const int kTextureSideBytes = 2 * kTextures;
const int kPaintBytes = 16;
const int kMaxPoints = 24;
const int kSceneSlots = 6;

char gFolder[96];

// The tail of the input after the objects.
struct Tail {
  uint8_t sides[kTextureSideBytes] = {};
  uint8_t paint[kPaintBytes] = {};
  CVector points[kMaxPoints];
  int nbPoints = 0;
};

// The tail is read from the end of the input, after whatever the second
// object block holds: the last byte counts the points, before them their three
// bytes each, before those the painting and the texture side bytes.
Tail ReadTail(const uint8_t* p, size_t n) {
  Tail t;
  const int count = n > 0 ? p[n - 1] % (kMaxPoints + 1) : 0;
  const size_t want = kTextureSideBytes + kPaintBytes + 3 * (size_t)count + 1;
  const size_t skip = n > want ? n - want : 0;
  p += skip;
  n -= skip;
  size_t at = 0;
  for (int i = 0; i < kTextureSideBytes && at < n; ++i) t.sides[i] = p[at++];
  for (int i = 0; i < kPaintBytes && at < n; ++i) t.paint[i] = p[at++];
  while (t.nbPoints < count && at + 3 < n) {
    t.points[t.nbPoints++] = CVector{Number(p[at]), Number(p[at + 1]), Number(p[at + 2])};
    at += 3;
  }
  if (t.nbPoints == 0) t.points[t.nbPoints++] = CVector{0.25f, 0.0f, 0.5f};
  return t;
}

// Painting records (vertex, what, value, face): mappings, colours, bindings
// and face slots the objects may carry, odd values included.
void Paint(CObject3D* o, const uint8_t* b) {
  if (!o->Vertices || o->nVertices <= 0) return;
  for (int r = 0; r < kPaintBytes / 4; ++r, b += 4) {
    CVertex& v = o->Vertices[b[0] % o->nVertices];
    const float x = Number(b[2]);
    switch (b[1] % 8) {
      case 0: v.Map.x = x; break;
      case 1: v.Map.y = x * 16.0f; break;
      case 2: v.Diffuse.r = x; break;
      case 3: v.Diffuse.g = x, v.Diffuse.b = -x; break;
      case 4: {
        // Four 16-bit bone words.
        uint16_t w[4] = {(uint16_t)(b[2] * 257), (uint16_t)Count(b[3]), 300, 0xFFFF};
        memcpy(&v.Map2, w, sizeof w);
        break;
      }
      case 5: v.Diffuse.a = x; break;
      case 6:
        if (o->Faces && o->nFaces > 0) o->Faces[b[3] % o->nFaces].nT = (short)Count(b[2]);
        break;
      default:
        if (o->Faces && o->nFaces > 0) o->Faces[b[3] % o->nFaces].mp1.x = x;
        break;
    }
  }
}

// Textures of 0 to 16 texels a side (0: empty), texel (x, y) = (x 16, y 16, i, 255 - x).
struct Textures {
  TexturePixels t[kTextures];
  explicit Textures(const uint8_t* sides) {
    for (int i = 0; i < kTextures; ++i) {
      const int w = sides[2 * i] % 17, h = sides[2 * i + 1] % 17;
      unsigned char* p = w && h ? (unsigned char*)malloc((size_t)w * h * 4) : nullptr;
      for (int y = 0; p && y < h; ++y)
        for (int x = 0; x < w; ++x) {
          unsigned char* q = p + ((size_t)y * w + x) * 4;
          q[0] = (unsigned char)(x * 16), q[1] = (unsigned char)(y * 16), q[2] = (unsigned char)i;
          q[3] = (unsigned char)(255 - x);
        }
      t[i] = TexturePixels{p, p ? w : 0, p ? h : 0};
    }
  }
  ~Textures() {
    for (TexturePixels& x : t) free(x.Pixels);
  }
};

// The scene's first slots take the same textures (slot i from texture i % 4),
// the ones the scene forms sample, write and draw over.
void StageSlots(const Textures& tex, int used) {
  for (int s = 0; s < kSceneSlots; ++s) {
    TextureSlot& t = Scene.Textures[s];
    t = TextureSlot{};
    const TexturePixels& src = tex.t[s % kTextures];
    if (s >= used || !src.Pixels) continue;
    const size_t bytes = (size_t)src.Width * src.Height * 4;
    t.Pixels = (unsigned char*)malloc(bytes);
    if (!t.Pixels) continue;
    memcpy(t.Pixels, src.Pixels, bytes);
    t.Width = src.Width, t.Height = src.Height, t.Present = 1;
  }
}

void FreeSlots() {
  for (int s = 0; s < SLOT_COUNT; ++s) {
    TextureSlot& t = Scene.Textures[s];
    free(t.Pixels);
    free(t.Packed);
    free(t.PackedJ2K);
    free(t.Reduced);
    free(t.Glow);
    free(t.NormalMap);
    t = TextureSlot{};
  }
  for (int s = 0; s < SLOT_COUNT; ++s) {
    TextureSlot& b = Scene.BumpMaps[s];
    free(b.Pixels);
    free(b.Packed);
    free(b.NormalMap);
    b = TextureSlot{};
  }
}

void RemovePictures() {
  DIR* d = opendir(gFolder);
  if (!d) return;
  char path[sizeof gFolder + 300];
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    snprintf(path, sizeof path, "%s/%s", gFolder, e->d_name);
    unlink(path);
  }
  closedir(d);
}

void RemoveFolder() {
  RemovePictures();
  rmdir(gFolder);
}

CVector2 Pair(float x, float y) {
  CVector2 v;
  v.Init(x, y);
  return v;
}

// A count times a factor, held inside an int.
int Scaled(int count, int factor) {
  const long long v = (long long)count * factor;
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF - 1 ? -0x7FFFFFFF - 1 : (int)v;
}

int FaceOf(uint8_t b, const CObject3D* o) { return o->nFaces > 0 ? b % o->nFaces : 0; }

// Grid cells, box tests, the distance fill, segment hits and the two small
// constructions.
void Queries(CObject3D* a, const Args& g, const Tail& t) {
  const float margin = RAYON_MINIMAL_COLLIDE_REMODEL;
  RAYON_MINIMAL_COLLIDE_REMODEL = Number(g[0]);
  PrecalcDistFacesCalc(a);
  Grid3D* grid = new Grid3D;
  grid->Affect(a);
  for (int k = 0; k < t.nbPoints; ++k) {
    CVector p = t.points[k];
    const int c = grid->CellIndex(p);
    if (c < 0 || c >= GRID3D_CELLS) __builtin_trap();
    CList<int>* cell = grid->Cell(p);
    int seen = 0;
    for (int* f = cell->GetFirst(); f && seen < 64; f = cell->GetNext(), ++seen) {
      if (*f < 0 || *f >= a->nFaces) __builtin_trap();
      ClosieFace(a, *f, p);
      ClosieFaceX(a, *f, p);
      ClosieFaceY(a, *f, p);
      ClosieFaceZ(a, *f, p);
      ClosieFaceXYZ(a, *f, p);
    }
    // Face indices past either end.
    const int odd = Index(g[1 + k % 4], g[5], a->nFaces);
    if (ClosieFaceXYZ(a, odd, p) && (odd < 0 || odd >= a->nFaces)) __builtin_trap();
    CVector q = t.points[(k + 1) % t.nbPoints];
    CVector r = t.points[(k + 2) % t.nbPoints];
    CVector centre;
    float r2 = 0;
    circumCenter(p, q, r, centre, r2);
    if (isnan(r2)) __builtin_trap();
    Intersection(p, q, r);
    if (k < 4) IntersectObjet(a, p, q);
  }
  if (a->nFaces > 0 && a->Faces) {
    for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0;
    int face = FaceOf(g[2], a);
    CVector c = t.points[0];
    float limit2 = Number(g[3]) * fabsf(Number(g[3]));
    TagCloseFaceDistance(0, *a, face, c, limit2);
    UCVector uc{c.x, c.y, c.z};
    for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0;
    TagCloseFaceDistance(0, *a, face, uc, limit2);
  }
  delete grid;
  RAYON_MINIMAL_COLLIDE_REMODEL = margin;
}

// The samplers and writers at the points, on the harness's textures and on
// the scene's slots.
void Samplers(CObject3D* a, const Args& g, const Tail& t, Textures& tex) {
  CRGBA colour;
  const CVector c = Vec(g, 0);
  colour.Init(c.x, c.y, c.z, 1.0f);
  for (int k = 0; k < t.nbPoints; ++k) {
    CVector p = t.points[k];
    const int face = Index(g[3 + k % 3], g[6], a->nFaces);
    float w[3];
    CVector q = t.points[(k + 1) % t.nbPoints], r = t.points[(k + 2) % t.nbPoints];
    FaceWeights(p, q, r, t.points[(k + 3) % t.nbPoints], w);
    CVector2 m = FaceMapCoord(a, face, p);
    float most = 0;
    FaceMapCoordRemap(a, face, p, k & 1 ? &most : nullptr);
    FaceColorie(a, face, p, tex.t, kTextures);
    int cr, cg, cb;
    FaceColorieStok(a, face, p, tex.t, kTextures, cr, cg, cb);
    if ((unsigned)cr > 255 || (unsigned)cg > 255 || (unsigned)cb > 255) __builtin_trap();
    const TexturePixels& one = tex.t[k % kTextures];
    FaceColorie(a, face, p, one);
    FaceColorieStok(a, face, p, one, cr, cg, cb);
    // Scene slots: the face's own slot.
    FaceColorie(a, face, p);
    FaceColorieStok(a, face, p, cr, cg, cb);
    // Mappings written at the sampled pair and at odd ones from the points.
    CVector2 at = k & 2 ? Pair(p.x * 64.0f, p.z * 64.0f) : m;
    SetTex(tex.t[(k + 1) % kTextures], colour, at);
    UCVector2 uat{at.x, at.y};
    SetTex(tex.t[(k + 2) % kTextures], colour, uat);
    SetTex(k % kSceneSlots, colour, at);
    SetTex((k + 1) % kSceneSlots, colour, uat);
    IMAGE_DATAS image = {tex.t[k % kTextures].Pixels, tex.t[k % kTextures].Width, tex.t[k % kTextures].Height,
                         0, 1, 0};
    SetTex(&image, colour, at);
    const TexturePixels& px = tex.t[(k + 3) % kTextures];
    SetCol((char*)px.Pixels, px.Width * px.Height, Count(g[7 + k % 3]), colour);
  }
  // The bit set and the growth pass on a grid of n x n from the bytes.
  const int n = g[8] % 33;
  unsigned char* bits = (unsigned char*)calloc((size_t)n * n / 8 + 1, 1);
  CVector2* cells = (CVector2*)malloc(sizeof(CVector2) * (n ? n * n : 1));
  if (bits && cells) {
    for (int k = 0; k < t.nbPoints; ++k) {
      const float px = t.points[k].x;
      const int x = Count((uint8_t)(g[(9 + k) % kArgs] + k)), y = px > -100.0f && px < 100.0f ? (int)(px * 5) : -1;
      HASHSET(bits, x, y, n);
      const int v = HASHGET(bits, x, y, n);
      if (v != 0 && v != 1 && v != 666) __builtin_trap();
    }
    for (int i = 0; i < n * n; ++i) cells[i] = i % 7 == g[10] % 7 ? Pair(0.5f, 0.5f) : Pair(-666.0f, -666.0f);
    Propagation(cells, n, g[11] & 1 ? n : n / 2 + (n & 1));
  }
  free(bits);
  free(cells);
}

// The fills over face neighbours and the rim list.
void Fills(CObject3D* a, const Args& g, bool neighbours) {
  if (!a->Faces || a->nFaces <= 0) return;
  for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0, a->Faces[i].tag3 = (short)(i % 3 == g[0] % 3);
  TagCloseToCloseFacesN(a, FaceOf(g[1], a), 1 + g[2] % 5, Number(g[3]));
  NormalPlane(a, 1 + g[2] % 5);
  NormalPlane2(a, g[4] % 3);
  if (neighbours) {
    const int groups = TagSelectingFacesCloseNear(a);
    if (groups < 1 || groups > a->nFaces + 1) __builtin_trap();
  }
  for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0;
  nbMapCoordFaces = 0;
  TagCloseFaceMapCoord(a, FaceOf(g[5], a));
  short* remapped = (short*)calloc((size_t)a->nFaces, sizeof(short));
  if (remapped) {
    for (int i = 0; i < a->nFaces; ++i) remapped[i] = (short)(i % 4 == g[6] % 4), a->Faces[i].tag = 0;
    nbMapCoordFaces = 0;
    TagCloseFaceMapCoord(a, FaceOf(g[7], a), remapped);
    free(remapped);
  }
  for (int i = 0; i < nbMapCoordFaces; ++i)
    if (MapCoordFaces[i] < 0 || MapCoordFaces[i] >= a->nFaces) __builtin_trap();
  // The list grows past its first places.
  if (g[8] & 1)
    for (int i = 0; i < 9000; ++i) AddMapCoordFace(i);
  FreeMapCoordFaces();
}

void VertexColours(CObject3D* a, const Args& g) {
  const int k = VerticesColorGridK(Scaled(Count(g[0]), g[1] + 1));
  if (k < 0) __builtin_trap();
  switch (g[2] % 4) {
    case 0: {
      int side = 0;
      unsigned char* grid = VerticesColorGridImage(a, &side);
      if (grid) {
        if (side < 32 || side > VCOLOR_GRID_MAX_SIDE) __builtin_trap();
        for (size_t i = 3; i < (size_t)side * side * 4; i += 4)
          if (grid[i] != 255) __builtin_trap();
      }
      free(grid);
      VerticesColorGridMapping(a, Count(g[3]));
      break;
    }
    case 1: {
      IMAGE_DATAS out = {};
      out.width = 7;
      if (GenerateTextureFromVerticesColorImageDatas(a, &out)) {
        if (!out.data || out.width < 1 || out.height < 1) __builtin_trap();
        size_t s = 0;
        for (size_t i = 0; i < (size_t)out.width * out.height * 4; ++i) s += out.data[i];
        (void)s;
      } else if (out.data || out.width != 7) {
        __builtin_trap();
      }
      free(out.data);
      break;
    }
    case 2: {
      const int slot = GenerateTextureFromVerticesColor(a);
      if (slot >= 0 && (slot >= SLOT_COUNT || !Scene.Textures[slot].Pixels)) __builtin_trap();
      break;
    }
    default: {
      // The pattern: a staged slot, an empty one or one outside the table.
      const int pattern = g[3] % (kSceneSlots + 3) - 2;
      const int slot = RemodelizeCombineTex(a, pattern, g[4] % 3 - 1);
      if (slot >= 0) {
        const TextureSlot& p = Scene.Textures[pattern];
        const TextureSlot& t = Scene.Textures[slot];
        if (slot >= SLOT_COUNT || !t.Pixels || t.Width != p.Width || t.Height != p.Height) __builtin_trap();
        for (int f = 0; f < a->nFaces; ++f)
          if (a->Faces[f].nT != slot) __builtin_trap();
      }
      CheckKept(a);
      break;
    }
  }
}

void Dissociate(CObject3D* a, CObject3D* b, const Args& g) {
  const float distance = Number(g[0]);
  const int mode = g[1] % 3;
  srand(g[2]);
  if (g[3] & 1) {
    const int slot = CalculateDissociateMapping(a, b, distance, mode);
    if (slot >= SLOT_COUNT) __builtin_trap();
    return;
  }
  DissociatedMapping m;
  const DissociateResult r = PrepareDissociateMapping(a, b, distance, mode, &m);
  if (r != DISSOCIATE_OK) return;
  if (m.Charts < 1 || m.Charts > DISSOCIATE_MAX_CHARTS || (int)m.Chart.size() != a->nFaces ||
      (int)m.Pairs.size() != 3 * a->nFaces || !m.Atlas)
    __builtin_trap();
  for (const CVector2& p : m.Pairs)
    if (!(p.x >= -1e-4f && p.x <= 1.0001f && p.y >= -1e-4f && p.y <= 1.0001f)) __builtin_trap();
  ApplyDissociateMapping(a, m, g[4] % SLOT_COUNT);
  CheckKept(a);
}

void Negative(CObject3D* a) {
  CObject3D* n = NegativeMesh(a);
  if (!n) return;
  if (n->nFaces != a->nFaces || n->nVertices != a->nVertices) __builtin_trap();
  Done(n, a);
}

void Pictures(CObject3D* a) {
  const int written = GenereMappingPicture(a);
  if (written < 0 || written > kSceneSlots) __builtin_trap();
  RemovePictures();
}

int OneProcessor() { return 1; }
int ThreeProcessors() { return 3; }

// The two projections of b's mapping onto a, at a resolution from the bytes,
// on one or three workers, and the worker ranges for counts from the bytes.
void Projections(CObject3D*& a, CObject3D* b, const Args& g) {
  int (*cores)() = RemapProcessorCount;
  RemapProcessorCount = g[0] & 1 ? ThreeProcessors : OneProcessor;
  const int mode = REMAP_CLOSE_TO_CLOSE;
  REMAP_CLOSE_TO_CLOSE = g[0] >> 1 & 1;
  const int resolution = g[1] & 128 ? Count(g[2]) : 1 + g[2] % 24;
  const bool refused = !b || b->nFaces <= 0 || !AllFaceCornersValid(*a) || !AllFaceCornersValid(*b);
  if (g[0] & 4) {
    CObject3D* r = ProjectMappingFromSplit(a, b, resolution);
    if (r) {
      if (refused) __builtin_trap();
      a = r;  // the target was deleted
      Check(a);
    }
  } else {
    const bool ok = ProjectMappingFrom(a, g[0] & 8 ? a : b, resolution);
    if (ok && refused && !(g[0] & 8)) __builtin_trap();
    CheckKept(a);
  }
  int first[64], end[64];
  const int n = Scaled(Count(g[3]), g[4] + 1), c = Count(g[5]);
  const int ranges = RemapRanges(n, c, g[6] & 1, first, end);
  if (ranges < 0 || ranges > 32) __builtin_trap();
  for (int i = 0; i < ranges; ++i)
    if (first[i] < 0 || end[i] < first[i] || (n >= 0 && end[i] > n)) __builtin_trap();
  RemapCellDiagonal(Number(g[7]), Number(g[8]), Number(g[9]), Number(g[10]), Count(g[11]));
  RemapProcessorCount = cores;
  REMAP_CLOSE_TO_CLOSE = mode;
}

// A prepared baking must name its charts within the atlas and the faces.
void CheckBaked(const CObject3D* a, const BakedAtlas& m) {
  if (m.Charts < 1 || !m.Pixels || m.Width < 1 || m.Height < 1 || m.Width > BAKE_ATLAS_SIDE ||
      m.Height > BAKE_ATLAS_SIDE || (int)m.Placements.size() != m.Charts || (int)m.Chart.size() != a->nFaces ||
      (int)m.Pairs.size() != 3 * a->nFaces)
    __builtin_trap();
  for (short c : m.Chart)
    if (c < -1 || c >= m.Charts) __builtin_trap();
}

// The chart bakers on the harness's textures (budgets of at most 64 texels) or
// the scene's slots, at small resolutions (0 and negative ones included), on
// one to three workers. The mapping transfer draws every reference face in a
// chart's box over a 1024 x 1024 buffer, a chart after another: it gets small
// pairs of objects only.
bool SmallPair(const CObject3D* a, const CObject3D* b) { return (long long)a->nFaces * b->nFaces <= 64; }

void Bakers(CObject3D* a, CObject3D* b, const Args& g, const Textures& tex) {
  const bool heights = g[0] & 1, bones = g[0] & 2;
  const int workers = 1 + g[1] % 3;
  const int resolution = g[2] & 128 ? -(int)(g[2] & 7) : g[2] % 96;
  const int slot = g[3] % SLOT_COUNT;
  BakedAtlas m;
  switch (g[4] % 6) {
    case 0:
      if (BakeFromReference(a, b, tex.t, kTextures, heights, workers, &m) != BAKE_OK) return;
      CheckBaked(a, m);
      if (heights != (m.Heights != nullptr)) __builtin_trap();
      ApplyBakedAtlas(a, m, slot, g[5] & 1);
      break;
    case 1:
      if (BakeFixedResolution(a, b, tex.t, kTextures, resolution, bones, &m) != BAKE_OK) return;
      if (resolution < 1) __builtin_trap();
      CheckBaked(a, m);
      ApplyBakedAtlas(a, m, slot, true);
      break;
    case 2:
      if (SmallPair(a, g[5] & 2 ? a : b)) TransferMappingFromReference(a, g[5] & 2 ? a : b, tex.t, kTextures);
      break;
    case 3: {
      CalculateBumpMapColorRef = heights;
      GenerateTextureFromVerticesColorRef(a, b, workers);
      CalculateBumpMapColorRef = 1;
      break;
    }
    case 4: {
      const int s = GenerateTextureFromVerticesColorRefTotal(a, b, resolution, bones);
      if (s >= SLOT_COUNT || (s >= 0 && (resolution < 1 || !Scene.Textures[s].Pixels))) __builtin_trap();
      break;
    }
    default:
      if (SmallPair(a, b)) GenerateTextureFromVerticesColorRefMapCoo(a, b);
      break;
  }
  CheckKept(a);
}

// The keyword rows that reach these tools, their size words from the bytes:
// MAPPING APPROX (word 2, the current object from the previous one), COLORMAP
// (word 1), IMPOSTOR TEXTURE and ETOILE TEXTURE (word 2, the companion of the
// current object), on a scene of a and b.
void Keywords(CObject3D* a, CObject3D* b, const Args& g) {
  static const char* const kWords[16] = {"0",  "1",    "7",      "-3", "64",  "2147483647", "99999999999", "abc",
                                         "",   "1e9",  "nan",    "12", "-0",  "0x10",       "3.7",         "256"};
  Args stage = g;
  stage.b[7] |= 1;  // both objects in the tables
  StageTables(stage, a, b);
  Scene.FocusOld = g[8] & 64 ? Count(g[9]) : 1 - (Scene.Focus & 1);
  char line[96];
  // The baking row takes the small sizes: a huge one asks for charts of 2048
  // texels a side each, more than the harness's memory.
  static const char* const kSmall[8] = {"0", "1", "7", "-3", "64", "abc", "", "-0"};
  static const char* const kCompanions[4] = {"COLORMAP", "COLORMAP", "IMPOSTOR TEXTURE", "ETOILE TEXTURE"};
  if (g[10] & 1)
    snprintf(line, sizeof line, "%s %s", kCompanions[g[10] >> 1 & 3], kSmall[g[11] % 8]);
  else
    snprintf(line, sizeof line, "MAPPING APPROX %s", kWords[g[11] % 16]);
  const unsigned char r = script_command(line, &Scene);
  if (r > 1) __builtin_trap();
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; ++i) CheckKept(Scene.Added[i]);
  Scene.FocusOld = -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gFolder[0]) {
    snprintf(gFolder, sizeof gFolder, "/dev/shm/velmora_fuzz_transfer_%d", (int)getpid());
    mkdir(gFolder, 0700);
    snprintf(current_path, sizeof current_path, "%s", gFolder);
    atexit(RemoveFolder);
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
  }
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  const Tail tail = ReadTail(in.rest, in.restSize);
  CObject3D* a = in.a;
  CObject3D* b = in.b;
  Paint(a, tail.paint);
  Paint(b, tail.paint + kPaintBytes / 2);
  // Working positions; the corner pointers and neighbours only on whole objects.
  a->Calculate();
  b->Calculate();
  const bool whole = AllFaceCornersValid(*a) && AllFaceCornersValid(*b);
  if (whole) {
    a->SetFaces();
    b->SetFaces();
    a->SetF012();
    b->SetF012();
  }
  Textures tex(tail.sides);
  StageSlots(tex, 1 + in.g[11] % kSceneSlots);
  srand(in.g[10]);
  switch (in.op % 10) {
    case 0: Queries(a, in.g, tail); break;
    case 1: Samplers(a, in.g, tail, tex); break;
    case 2: Fills(a, in.g, whole); break;
    case 3: VertexColours(a, in.g); break;
    case 4: Dissociate(a, b, in.g); break;
    case 5: Negative(a); break;
    case 6: Pictures(a); break;
    case 7: Keywords(a, b, in.g); break;
    case 8: Bakers(a, b, in.g, tex); break;
    default: Projections(a, b, in.g); break;
  }
  FreeSlots();
  ClearTables();
  DeleteObject(a);
  DeleteObject(b);
  return 0;
}
