// Fuzzes the third set of mesh operations (decimation, junctions, thickness,
// hole closing and loop bridges, the depth raster and hidden faces, radius,
// volume and colour selections, sorting, population on vertices, overlap
// cutting, the small object operations and height smoothing) with the input
// layout of mesh_ops_one: an operation byte, twelve argument bytes, a source
// byte and then two primitive picks or object blocks (fuzz/mesh_ops_common.h).
// The colour operations read a texture of at most 8 x 8 from the bytes after
// the picks (or after the first block). Every object an operation returns
// must have its corners inside its vertex array.
#include <stdlib.h>

#include <vector>

#include "foundation/matrix.h"
#include "fuzz/mesh_ops_common.h"
#include "modelling/borders/holes.h"
#include "modelling/borders/loopbridge.h"
#include "modelling/cut/overlapcut.h"
#include "modelling/decimate/decimate.h"
#include "modelling/junction/commands.h"
#include "modelling/raster/depth.h"
#include "modelling/raster/heights.h"
#include "modelling/raster/hidden.h"
#include "modelling/scene/colourselect.h"
#include "modelling/scene/cutlocal.h"
#include "modelling/scene/junction.h"
#include "modelling/scene/thickness.h"
#include "modelling/scene/vertexpopulate.h"
#include "modelling/select/radius.h"
#include "modelling/select/sorting.h"
#include "modelling/select/volume.h"
#include "modelling/thickness/scanned.h"
#include "modelling/thickness/thickness.h"
#include "modelling/weld/smallops.h"
#include "render/textureslot.h"  // Required for: TextureSlot

namespace {

constexpr int kMaxRaster = 64;
constexpr int kMaxTexture = 8;
constexpr int kMaxPercent = 200;

// A percent: 0 to 200, or an odd count when the object is tiny.
int Percent(uint8_t b, const CObject3D* o) {
  const int p = Count(b);
  return p >= -kMaxPercent && p <= kMaxPercent ? p : o->nFaces <= 12 ? p : b % (kMaxPercent + 1);
}

void Decimate(int op, const Args& g, CObject3D* a) {
  const int percent = Percent(g[0], a);
  const bool shift = g[1] & 1;
  CObject3D* r = nullptr;
  switch (op) {
    case 0: r = ReduceSimplyfier(a, percent, shift); break;
    case 1: r = ReduceSimplyfierAgressive(a, percent, shift); break;
    case 2: r = ReduceSimplyfierEdges(a, percent, shift); break;
    case 3: r = ReduceSimplyfierSelect(a, percent, shift); break;
    case 4: r = ReduceSimplyfierAggressiveSelect(a, percent, shift); break;
    case 5: r = ReduceSimplyfierEdgesSelect(a, percent, shift); break;
    case 6: r = ReduceSimplyfierAgressiveSelect(a, percent, g[1] & 2, shift); break;
    case 7: r = ReduceSimplyfierAgressiveEdgesSelect(a, percent, g[1] & 2, shift); break;
    default: LinearMappingApprox(a, shift); break;
  }
  Done(r, a);
  CheckKept(a);
}

void CheckTables() {
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; ++i) CheckKept(Scene.Added[i]);
  ClearTables();
  // The population marks its added copies selected beyond the world table.
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
}

void Junctions(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0: Done(JunctionEdgesClose2(a, b, Count(g[0])), a, b); break;
    case 1: {
      CObject3D* c = b->Duplicate2();
      const CVector d = Vec(g, 1);
      for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Stok += d;
      Done(JunctionEdgesClose3(a, b, c, Count(g[0])), a, b);
      DeleteObject(c);
      break;
    }
    case 2: {
      CVector p = Vec(g, 1);
      UnSelect(a, p);
      distminiU(a, p);
      distmaxiU(a, p);
      break;
    }
    case 3:
      StageTables(g, a, b);
      Done(JunctionEdgesClose(Index(g[0], g[1], 2), Index(g[2], g[3], 2)));
      CheckTables();
      break;
    default:
      StageTables(g, a, b);
      JunctionEdgesClosing(g[4] & 1, Index(g[0], g[1], 2), Index(g[2], g[3], 2));
      CheckTables();
      break;
  }
  CheckKept(a);
  CheckKept(b);
}

void Thickness(int op, const Args& g, CObject3D* a, CObject3D* b) {
  const int axis = g[1] & 8 ? Count(g[2]) : g[2] % 3;
  switch (op) {
    case 0: Done(MakeThickNessRaw(a, Number(g[0])), a); break;
    case 1: Done(MakeThickNess(a, Number(g[0])), a); break;
    case 2: MakeThicknessScan(a, axis, g[1] & 4 ? Count(g[3]) : g[3] % 3); break;
    case 3: MakeThicknessScanLess(a, axis); break;
    case 4: MakeThicknessScanLessOld(a, axis); break;
    case 5: CompleteThickness(a, axis, g[1] & 1); break;
    case 6: CompleteThicknessDlg(a, axis, g[1] & 1); break;
    default:
      StageTables(g, a, b);
      AddThicknessToObject(Index(g[4], g[5], 2), Number(g[0]));
      CheckTables();
      break;
  }
  CheckKept(a);
}

void Holes(int op, const Args& g, CObject3D* a, CObject3D* b) {
  if (op == 0) CloseObjectSelectedVertex(a, Number(g[0]), g[1] & 1);
  else Done(CalulatejonctionReplace(a, b, Vec(g, 0)), a, b);
  CheckKept(a);
  CheckKept(b);
}

// TriZ on a raster of up to 64 x 64 filled from the arguments, with corners
// of any floats and every mode.
void Raster(Args g, const Input& in) {
  static const int kModes[6] = {TRIZ_FARTHER, TRIZ_WRITE, TRIZ_HIDDEN, TRIZ_MOSTLY, TRIZ_FEW, TRIZ_NOT_HIDDEN};
  const int size = g[9] & 128 ? Count(g[9]) : 1 + g[9] % kMaxRaster;
  const int n = size > 0 && size <= kMaxRaster ? size * size : 0;
  std::vector<float> buffer((size_t)n + 1);
  for (int i = 0; i < n; ++i) buffer[(size_t)i] = Number(uint8_t(g[10] + i));
  const uint8_t* p = in.rest;
  size_t left = in.restSize;
  CVector t[3] = {Vec(g, 0), Vec(g, 3), Vec(g, 6)};
  // Each further 37 bytes: nine raw floats for the corners and a mode byte.
  for (int k = 0; k < 32; ++k) {
    const int mode = g[11] & 1 ? Count(uint8_t(g[11] + k)) : kModes[(g[11] / 2 + k) % 6];
    const float cull = Number(uint8_t(g[10] + 7 * k));
    TriZ(t[0], t[1], t[2], size <= kMaxRaster ? buffer.data() : nullptr, size, mode, cull);
    TriZCull(t[0], t[1], t[2], cull);
    if (left < 37) break;
    float f[9];
    memcpy(f, p, sizeof f);
    for (int c = 0; c < 3; ++c) t[c] = CVector{f[3 * c], f[3 * c + 1], f[3 * c + 2]};
    g.b[11] = p[36];
    p += 37;
    left -= 37;
  }
  TriZ(t[0], t[1], t[2], nullptr, size, TRIZ_WRITE, 0);
}

// The single views only: the entries of 37 views and more take seconds per
// input under the sanitizers.
void Hidden(int op, const Args& g, CObject3D* a) {
  const float s = Number(g[0]);
  CMatrix M;
  M.Id();
  M.RotationDegre(Angle(g[1]), Angle(g[2]), Angle(g[3]));
  switch (op) {
    case 0: OptimizeUnseenProj2(a, M, s); break;
    default: OptimizeVerticalUpperView2(a, s, Vec(g, 4)); break;
  }
  CheckKept(a);
}

void Selections(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0:
      a->Calculate();
      SelectVerticesFromRadiusCLoseAndCompletion(a, Number(g[0]));
      break;
    case 1: SortByDepth(a); break;
    case 2: SortByDepthAlea(a); break;
    case 3: SortByCloseClose(a); break;
    case 4: SelectFacesVolum(a, b, g[0] & 1 ? -1 : 1, g[0] >> 1 & 1); break;
    case 5: SelectVerticesVolum(a, b, g[0] & 1 ? -1 : 1, g[0] >> 1 & 1); break;
    case 6: {
      // The pyramid from the arguments (FrustumOfInterest itself runs inside
      // TagFacesObjectInside: its scene least form has the same symbol).
      CVector points[5] = {Vec(g, 0), Vec(g, 1), Vec(g, 2), Vec(g, 3), Vec(g, 4)};
      for (int i = 0; i < b->nFaces && gInputsWhole; ++i) InsideFrustum(&b->Faces[i], points);
      break;
    }
    default: TagFacesObjectInside(a, b); break;
  }
  CheckKept(a);
  CheckKept(b);
}

void Populate(int op, const Args& g, CObject3D* a, CObject3D* b) {
  StageTables(g, a, b);
  CObject3D* model = g[3] & 1 ? nullptr : b->Duplicate2();
  const int percent = Percent(g[0], a);
  if (op == 0) PopulateVertices(model, percent, Count(g[1]), g[2] & 1);
  else PopulateVerticesHorizontal(model, percent, Count(g[1]), g[2] & 1);
  DeleteObject(model);
  CheckTables();
}

void Overlaps(int op, const Args& g, CObject3D* a, CObject3D* b) {
  if (op == 0) {
    Done(TreatmentFacesOverlap(a, b), a, b);
    NbCountFacesTag(a, Count(g[0]));
  } else {
    StageTables(g, a, b);
    CutLocal(Index(g[0], g[1], 3), g[2] & 1);
    CheckTables();
  }
  CheckKept(a);
  CheckKept(b);
}

// Slots from g[8] on hold textures of up to 8 x 8 read from the bytes; a's faces use them.
void Textures(const Args& g, const Input& in, CObject3D* a) {
  const int w = 1 + g[8] % kMaxTexture, h = 1 + g[8] / kMaxTexture % kMaxTexture;
  const int slot = kTextureSlot;
  TextureSlot& t = Scene.Textures[slot];
  t = TextureSlot{};
  t.Pixels = (unsigned char*)calloc((size_t)w * h * 4, 1);
  for (int i = 0; i < w * h * 4 && size_t(i) < in.restSize; ++i) t.Pixels[i] = in.rest[i];
  t.Width = g[9] & 1 ? 0 : w;
  t.Height = h;
  t.Present = g[9] & 2 ? 0 : 1;
  for (int i = 0; i < a->nFaces; ++i)
    if (g[9] & 4) a->Faces[i].nT = (short)Count(g[9]);
    else if (a->Faces[i].nT < 0 || a->Faces[i].nT >= SCENE_SLOTS) a->Faces[i].nT = (short)slot;
}

void Colours(int op, const Args& g, const Input& in, CObject3D* a, CObject3D* b) {
  Textures(g, in, a);
  switch (op) {
    case 0: SelectColouredBasic(a, g[0] & 1, g[0] >> 1 & 1, g[0] >> 2 & 1); break;
    case 1: SelectColoured(a, g[0] & 1, g[0] >> 1 & 1); break;
    case 2: SelectColouredNorm(a, g[0] & 1, g[0] >> 1 & 1); break;
    case 3: {
      ObjectWithAlpha(a);
      CVector2 m;
      m.x = Number(g[1]);
      m.y = Number(g[2]);
      ColorMapping(g[3] & 1 ? Count(g[4]) : kTextureSlot, m);
      break;
    }
    case 4: Done(Rebuild(a), a); break;
    case 5:
      Attribs(a, b);
      CloseTagTagged(a, b);
      break;
    case 6: ScaleObjectMappingY(a, Count(g[1]), Number(g[2]), Number(g[3])); break;
    default:
      if (g[1] & 1) SymetricZ(a);
      else SymetricX(a);
      break;
  }
  free(Scene.Textures[kTextureSlot].Pixels);
  Scene.Textures[kTextureSlot] = TextureSlot{};
  CheckKept(a);
  CheckKept(b);
}

void Heights(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: SmoothVertical(a, Number(g[0])); break;
    case 1: MergeBordersFromObject(a, Number(g[0])); break;
    default: {
      const int w = 1 + g[1] % 16, h = 1 + g[2] % 16;
      std::vector<float> grid((size_t)w * h);
      for (int i = 0; i < w * h; ++i) grid[(size_t)i] = Number(uint8_t(g[3] + i));
      const int x = g[4] & 1 ? Count(g[5]) : g[5] % w, y = g[4] & 2 ? Count(g[6]) : g[6] % h;
      const int rx = Count(g[7]), ry = Count(g[8]);
      moyennefloatclip(g[4] & 4 ? nullptr : grid.data(), x, y, rx, ry, w, h);
      moyennefloat(g[4] & 4 ? nullptr : grid.data(), x, y, rx, ry, w, h);
      break;
    }
  }
  CheckKept(a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  const Args& g = in.g;
  CObject3D* a = in.a;
  CObject3D* b = in.b;
  const int op = in.op;
  srand(g[0]);
  switch (op % 16) {
    case 0: Decimate(op / 16 % 9, g, a); break;
    case 1: Junctions(op / 16 % 5, g, a, b); break;
    case 2: Thickness(op / 16 % 8, g, a, b); break;
    case 3: Holes(op / 16 % 2, g, a, b); break;
    case 4: Raster(g, in); break;
    case 5: Hidden(op / 16 % 2, g, a); break;
    case 6: Selections(op / 16 % 8, g, a, b); break;
    case 7: Populate(op / 16 % 2, g, a, b); break;
    case 8: Overlaps(op / 16 % 2, g, a, b); break;
    case 9: Colours(op / 16 % 8, g, in, a, b); break;
    default: Heights(op / 16 % 3, g, a); break;
  }
  DeleteObject(a);
  DeleteObject(b);
  return 0;
}
