// Fuzzes the second set of mesh operations (tile borders, rings and bridges,
// deformations, selection growth, broken faces, mappings, fur, probes,
// regrouping, outlines and the scene-wide forms) with the input layout of
// mesh_ops_one: an operation byte, twelve argument bytes, a source byte and
// then two primitive picks or object blocks (fuzz/mesh_ops_common.h). The scene
// operations run on a scene of one or two objects in each table; the probe
// operations read the bytes after the picks (or after the first block) as a
// PNG, TGA or BMP cross of at most 1024 x 1024. Every object an operation
// returns must have its corners inside its vertex array.
#include <unistd.h>

#include "foundation/list.h"
#include "foundation/random.h"
#include "fuzz/harness_limits.h"
#include "fuzz/mesh_ops_common.h"
#include "mesh/topology/edges.h"
#include "modelling/borders/bridge.h"
#include "modelling/borders/rings.h"
#include "modelling/borders/tileborders.h"
#include "modelling/deform/fitting.h"
#include "modelling/deform/randomize.h"
#include "modelling/deform/warp.h"
#include "modelling/generate/fur.h"
#include "modelling/generate/highlight.h"
#include "modelling/generate/probes.h"
#include "modelling/pointcloud/objectfits.h"  // Required for: ICP_FIT_VERTICESSEL()
#include "modelling/groups/jacobiaxes.h"
#include "modelling/groups/regroup.h"
#include "modelling/mapping/cylindrical.h"
#include "modelling/mapping/dispatch.h"
#include "modelling/mapping/distance.h"
#include "modelling/mapping/doubling.h"
#include "modelling/mapping/mp.h"
#include "modelling/mapping/relax.h"
#include "modelling/scene/elements.h"
#include "modelling/scene/mappings.h"
#include "modelling/scene/overlaps.h"
#include "modelling/scene/populate.h"
#include "modelling/scene/regroup.h"
#include "modelling/scene/scaling.h"
#include "modelling/scene/tableedits.h"
#include "modelling/scene/warp.h"
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "modelling/select/growth.h"
#include "modelling/select/overlaps.h"
#include "modelling/weld/buggyfaces.h"
#include "modelling/weld/cleanfaces.h"
#include "modelling/weld/weld.h"  // Required for: OBJScale()
#include "render/api.h"          // Required for: Render
#include "render/imagefiles.h"   // Required for: IMAGE_DATAS
#include "render/textureslot.h"  // Required for: SetCompressTexture()

namespace {

// Costs that grow without bound are capped: fur seeds, population copies.
constexpr double kMaxSeeds = 2000;
constexpr double kMaxCopyFaces = 20000;
constexpr int kMaxProbeSide = 1024;
constexpr int kMaxPath = 6;

// The panorama traces a fixed 2048 x 1536 picture, seconds under the
// sanitizers whatever the input: it runs for the first input of a process
// that asks for it.
bool PanoramaOnce() {
  static bool done = false;
  const bool first = !done;
  done = true;
  return first;
}

// The closed path of up to six points from the arguments; its count.
int Path(const Args& g, CVector* path) {
  const int n = g[0] % (kMaxPath + 1);
  for (int k = 0; k < n; ++k) path[k] = Vec(g, 2 + 2 * k);
  return n;
}

void TileBorders(int op, const Args& g, CObject3D* a) {
  const float sign = g[2] & 1 ? -1.0f : 1.0f;
  switch (op) {
    case 0: FlattenEdgesRaccordable(a, g[0] & 1, g[0] >> 1 & 1); break;
    case 1: BordersDetectLow(a, sign, Count(g[1])); break;
    case 2: BordersDetect(a, sign, Count(g[1])); break;
    case 3: {
      CVector table[4] = {Vec(g, 0), Vec(g, 3), Vec(g, 6), Vec(g, 9)};
      CVector p = Vec(g, 1);
      const int n = g[4] % 5;
      FER_closestX(table, n, p);
      FER_closestZ(table, n, p);
      sortVX(table, n);
      sortVZ(table, n);
      break;
    }
    default: {
      StartMeasureTime();
      a->Calculate();
      CVector p = Vec(g, 0), q = Vec(g, 3);
      IntersectObjectApprox(a, p, q);
      EndMeasureTime();
      break;
    }
  }
  CheckKept(a);
}

void Rings(int op, const Args& g, CObject3D* a) {
  a->Calculate();
  a->NormalSign = g[3] & 1 ? -1 : 1;
  const int v = Index(g[0], g[1], a->nVertices);
  switch (op) {
    case 0: SelectVerticesRing(a, v); break;
    case 1: SelectVerticesRingY(a, v); break;
    case 2:
    case 3: {
      EdgeList edges;
      edges.Init(3 * a->nFaces + 1);
      if (gInputsWhole)
        for (int i = 0; i < a->nFaces; ++i) {
          const CFace& f = a->Faces[i];
          edges.AddEdge2(f.v0, f.v1);
          edges.AddEdge2(f.v1, f.v2);
          edges.AddEdge2(f.v2, f.v0);
        }
      if (op == 2) StartingPointRingY(a, v, g[2] & 1 ? nullptr : &edges);
      else StartingPointRingYM(a, v, g[2] & 1 ? nullptr : &edges);
      break;
    }
    case 4: SelectVerticesCut(a); break;
    default: MapCoordSelect(a, Count(g[2]), Count(g[4])); break;
  }
  CheckKept(a);
}

void Bridge(int op, const Args& g, CObject3D* a) {
  if (op == 0) {
    Done(UnselectNonEdgesMergeSingle(a), a);
  } else {
    CVector p = Vec(g, 0);
    recursTag2(a, p);
  }
  CheckKept(a);
}

void Deform(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0:
      initrandom();
      Randomize(a, Number(g[0]));
      break;
    case 1:
      a->Calculate();
      b->Calculate();
      ICP_FIT_VERTICESSEL(a, b);
      FitFromSelectedVertices(a, g[0] & 1 ? a : g[0] & 2 ? nullptr : b);
      break;
    case 2: UnsetFromOrientedBox(a); break;
    case 3: StretchDown(a); break;
    default: StretchUp(a); break;
  }
  CheckKept(a);
  CheckKept(b);
}

void Warp(const Args& g, CObject3D* a) {
  CVector path[kMaxPath];
  const int n = Path(g, path);
  const float t = Number(g[1]);
  getShapinglen(path, n);
  getMiddle(path, n, t);
  getMiddleNext(path, n, t);
  getMiddleWeight(path, n, t);
  TransformWarpObject(a, path, n, g[11] & 1 ? Count(g[10]) : g[10] % 3);
  CheckKept(a);
}

void Growth(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0:
      if (g[2] & 1) a->SetF012();
      TagCloseFacesZ(a, Vec(g, 0), Index(g[3], g[4], a->nFaces));
      break;
    case 1: SelectContinuousSameNormals(a); break;
    case 2: CloseSelectionWithSelectedFaces(a); break;
    case 3:
      if (g[2] & 1) a->SetF012();
      TagCloseFaces(a, Index(g[3], g[4], a->nFaces));
      break;
    default: {
      a->Calculate();
      b->Calculate();
      CVector p = Vec(g, 0), n = Vec(g, 3);
      CoplanarConflict(a, p, n);
      CoplanarConflictObjects(a, b);
      break;
    }
  }
  CheckKept(a);
}

void BrokenFaces(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: Done(EraseBuggyFacesObject(a), a); break;
    case 1: Done(DEGEN(a), a); break;
    case 2:
      connected(a, Index(g[0], g[1], a->nFaces), Index(g[2], g[3], a->nFaces));
      absf(Number(g[4]));
      break;
    case 3: CleanFacesDegen(a); break;
    default: CleanNaNCoo(a); break;
  }
  CheckKept(a);
}

// The relaxer with the iteration counts the tools pass (at most 8 steps and
// 4 relaxations).
void Relaxer(const Args& g, CObject3D* a) {
  if (g[9] & 1) {
    for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = (i * (1 + g[8] % 4)) % 5;
  }
  MP mp;
  if (!mp.init(a)) return;
  const int group = g[2] % 6;
  mp.act(g[0] % 9, int(g[1] % 6) - 1, group, Number(g[3]), Number(g[4]), Number(g[5]), Number(g[6]));
  CVector2 from, to;
  from.x = Number(g[3]), from.y = Number(g[4]);
  to.x = Number(g[5]), to.y = Number(g[6]);
  mp.decal(from, to, Number(g[7]), group);
  mp.linear(Number(g[10]), Number(g[11]), group);
  mp.iterrelax(Number(g[11]), Number(g[10]), group);
  mp.Free();
}

void Layout(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: {
      int c = 0, d = 0, e = 0, r = 0;
      PartGrid(Count(g[0]), &c, &d);
      PartCell(Count(g[1]), c, &e, &r);
      break;
    }
    case 1: MappingDoradove(a); break;
    case 2: MappingDoradove2(a); break;
    case 3: MappingParts(a); break;
    default: DecalMapping(a, Count(g[0]), Number(g[1]), Number(g[2]), Number(g[3]), Number(g[4])); break;
  }
  CheckKept(a);
}

void Dispatch(int op, const Args& g, CObject3D* a) {
  initrandom();
  const int c = g[1] & 1 ? Count(g[0]) : g[0] * 4;
  switch (op) {
    case 0: Done(DispatchMapCoord(a, c), a); break;
    case 1: Done(DispatchMapCoord1(a, c), a); break;
    case 2: AdaptToClamp2(a); break;
    case 3: Isolated(a, Count(g[0])); break;
    default: Decalouze(a, Vec(g, 0), Vec(g, 3), Number(g[6]), Count(g[7])); break;
  }
  CheckKept(a);
}

void Mappings(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: OrientedBox(a); break;
    case 1: OrientedNorms(a); break;
    case 2: OrientedCyl(a, g[0] & 1); break;
    case 3: OrientedCyli(a, Count(g[1]), g[0] & 1); break;
    case 4: modulo(Number(g[1]), Number(g[2])); break;
    case 5: Done(DoubleSelectedFaces(a), a); break;
    case 6: DissociateVerticesMappingSelected(a); break;
    default: DistanceMapping(a); break;
  }
  CheckKept(a);
}

// Twice the summed world area of the faces (Calc), a bound on the fur seeds
// per unit of density.
double Area2(const CObject3D* o) {
  double s = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
      continue;
    const CVector& p = o->Vertices[f.v0].Calc;
    const CVector u = o->Vertices[f.v1].Calc - p, w = o->Vertices[f.v2].Calc - p;
    const double x = double(u.y) * w.z - double(u.z) * w.y, y = double(u.z) * w.x - double(u.x) * w.z,
                 z = double(u.x) * w.y - double(u.y) * w.x;
    s += sqrt(x * x + y * y + z * z);
  }
  return s;
}

// The fur dialog's density, lowered until the seeds stay few.
int FurDensity(const Args& g, const CObject3D* base) {
  int density = g[4] & 1 ? Count(g[5]) : g[5] * 8;
  const double area = Area2(base);
  if (!(area == area) || area > 1e30) return 0;
  while (density > 0 && density * 0.0015 * area > kMaxSeeds) density /= 2;
  return density;
}

void Generate(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0: Done(Plume(Number(g[0]), Number(g[1]))); break;
    case 1: {
      a->Calculate();
      initrandom();
      CObject3D* strand = g[0] & 1 ? b : Plume(0.05f, 0.3f);
      Done(FurStrands(a, strand, Vec(g, 1), FurDensity(g, a), Count(g[6])), a, b);
      if (strand != b) DeleteObject(strand);
      break;
    }
    case 2: Done(Cube2(Number(g[0]), Number(g[1]), Number(g[2]))); break;
    case 3: {
      // A picture of up to 16 x 16 and tiles of it, some leaving it.
      const int w = 1 + g[0] % 16, h = 1 + g[1] % 16;
      unsigned char* pixels = (unsigned char*)malloc(size_t(w) * h * 4);
      for (int i = 0; i < w * h * 4; ++i) pixels[i] = uint8_t(i * g[2]);
      const int tx = Count(g[3]), ty = Count(g[4]), tw = Count(g[5]), th = Count(g[6]);
      free(CutXxX(pixels, tx, ty, tw, th, w, h));
      free(CutXxXi(pixels, tx, ty, tw, th, w, h));
      free(CutXxXf(pixels, tx, ty, tw, th, w, h));
      ProbeTileSize(Count(g[7]), Count(g[8]), g[9] & 1);
      unsigned char* tiles[PROBE_TILES];
      if (CutProbeTiles(pixels, w, h, g[9] & 1, tiles)) {
        const int T = ProbeTileSize(w, h, g[9] & 1);
        if (g[10] & 1 && PanoramaOnce()) free(ProbePanorama(tiles, g[10] & 2 ? Count(g[11]) : T));
        for (int q = 0; q < PROBE_TILES; ++q) free(tiles[q]);
      }
      free(pixels);
      break;
    }
    default: {
      CVector lights[4] = {Vec(g, 3), Vec(g, 6), Vec(g, 9), Vec(g, 1)};
      const int n = g[1] % 5;
      NearestLight(lights, n, Vec(g, 4), Count(g[5]));
      a->Calculate();
      a->Properties[0] = Count(g[6]);
      a->Properties[1] = Count(g[7]);
      const int choice = g[0] & 1 ? HIGHLIGHT_DAYLIGHT : g[0] & 2 ? Count(g[8]) : g[0] >> 2 & 1;
      Done(GenHighlightObj(a, choice, Number(g[2]), Vec(g, 9), lights, n), a);
      break;
    }
  }
  CheckKept(a);
  CheckKept(b);
}

void Regroup(int op, const Args& g, CObject3D* a) {
  // Texture numbers as a model can carry them: odd ones on some faces.
  if (g[11] & 1)
    for (int i = 0; i < a->nFaces; i += 1 + g[10] % 4) a->Faces[i].nT = (short)Count(g[9 - i % 2]);
  switch (op) {
    case 0: {
      if (g[3] & 1) a->SetF012();
      TagyCoplanarFaces(a, Index(g[0], g[1], a->nFaces), Index(g[2], g[3], a->nFaces), Count(g[4]));
      int pairs[8] = {g[5], g[6], g[7], g[8], Count(g[5]), 1, 2, 3};
      getnRT(Count(g[6]), pairs, g[9] % 5);
      break;
    }
    case 1: RegroupByTexture(a); break;
    case 2: {
      for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = (i * (1 + g[0] % 5)) % (1 + g[1] % 6);
      CObject3D* parts[8] = {};
      const int n = g[2] & 1 ? Count(g[3]) : g[3] % 9;
      if (n >= 0 && n <= 9) SplitByFaceTags(a, n, parts);
      for (CObject3D* p : parts) Done(p, a);
      break;
    }
    case 3: {
      int count = 0;
      CObject3D** parts = SplitElements(a, &count);
      for (int i = 0; parts && i < count; ++i) Done(parts[i], a);
      delete[] parts;
      break;
    }
    default: {
      CVector A, B, C;
      CalcJacobiAxes(a, A, B, C);
      break;
    }
  }
  CheckKept(a);
}

// A scene of one or two objects in each table, with the switches and
// selections of g[7] and the current object of g[6].
void Stage(const Args& g, CObject3D* a, CObject3D* b) {
  const bool two = g[7] & 1;
  Scene.World[0] = a->Duplicate2();
  Scene.Added[0] = a->Duplicate2();
  if (two) {
    Scene.World[1] = b->Duplicate2();
    Scene.Added[1] = b->Duplicate2();
  }
  Scene.nbWorld = Scene.nbAdded = two ? 2 : 1;
  // Tables full but for a few slots, the rest empty objects.
  if (g[5] & 128) {
    const int room = g[5] % 4;
    for (int i = Scene.nbWorld; i < SCENE_OBJECTS - room; ++i) {
      Scene.World[i] = new CObject3D;
      Scene.Added[i] = new CObject3D;
    }
    Scene.nbWorld = Scene.nbAdded = SCENE_OBJECTS - room;
  }
  for (int i = 0; i < Scene.nbAdded; ++i) Scene.Added[i]->Impostor = -1;
  TOGGLE_ADDED = g[7] >> 1 & 1;
  TOGGLE_SELECTION = g[7] >> 2 & 1;
  WorldObjectSelected[0] = g[7] >> 3 & 1;
  WorldObjectSelected[1] = g[7] >> 4 & 1;
  Scene.Focus = g[7] & 32 ? Count(g[6]) : g[7] >> 6 & 1;
}

void CheckTables() {
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; ++i) CheckKept(Scene.Added[i]);
  ClearTables();
}

void SceneEdits(int op, const Args& g, CObject3D* a, CObject3D* b) {
  Stage(g, a, b);
  switch (op) {
    case 0: {
      CVector path[kMaxPath];
      const int n = Path(g, path);
      CList<CVector> list;
      for (int k = 0; k < n; ++k) list.Add(path[k]);
      void (*warps[3])(QEL*, CList<CVector>*) = {TransformWarpObjectX, TransformWarpObjectY, TransformWarpObjectZ};
      warps[g[1] % 3](&Scene, g[1] & 4 ? nullptr : &list);
      break;
    }
    case 1: g[0] & 1 ? DissociateCoplanarsAdded() : DissociateCoplanarsWorld(); break;
    case 2: EraseBuggyFaces(); break;
    case 3: ExtrudeEdges(); break;
    case 4: DissociateElements(); break;
    case 5: RemodelizeTex(Index(g[0], g[1], 2), g[2] & 1); break;
    case 6: DetachQuads(Index(g[0], g[1], 2), g[2] & 1); break;
    case 7: DetachAllFacesGroupingSelected(); break;
    case 8:
      if (g[0] & 1) Scene.World[0]->Free();
      if (g[0] & 2) Scene.Added[0]->Free();
      CleanAll();
      break;
    case 9: isThereAnObjectWithNT(Count(g[0])); break;
    default: {
      const int added = g[0] & 1;
      TableDeleteCount(added);
      switch (g[1] % 3) {
        case 0: TableDeletebyNum(added, Index(g[2], g[3], 2)); break;
        case 1: TableDeleteSelected(added); break;
        default: TableDelete(added); break;
      }
      break;
    }
  }
  CheckTables();
}

// Render's lights from the arguments; their count.
int SetLights(const Args& g) {
  const int n = g[8] % 4;
  for (int i = 0; i < n; ++i) {
    const CVector p = Vec(g, 3 * i);
    Render.SetLightPoint(i, p, 1, 1, 1, 1, Number(g[9]));
  }
  Render.lightCount = n;
  return n;
}

void SceneGenerate(int op, const Args& g, CObject3D* a, CObject3D* b) {
  Stage(g, a, b);
  switch (op) {
    case 0: {
      CObject3D* strand = Plume(0.05f, 0.3f);
      CObject3D* base = Scene.Focus >= 0 && Scene.Focus < Scene.nbWorld ? Scene.World[Scene.Focus] : nullptr;
      int density = 0;
      if (base) {
        base->Calculate();
        density = FurDensity(g, base);
      }
      initrandom();
      CreatePlumes(&Scene, g[0] & 1 ? nullptr : strand, Vec(g, 1), Count(g[8]), Count(g[9]), density, Count(g[10]),
                   Count(g[6]));
      DeleteObject(strand);
      break;
    }
    case 1: {
      // Copies of the other object over a table's object, when few enough.
      const int isAdded = g[0] & 1;
      const int index = g[3] & 2 ? Count(g[4]) : Index(g[1], g[2], 2);
      CObject3D* model = b->Duplicate2();
      if (g[3] & 1) OBJScale(model);
      CObject3D* base = index >= 0 && index < (isAdded ? Scene.nbAdded : Scene.nbWorld)
                            ? (isAdded ? Scene.Added : Scene.World)[index]
                            : nullptr;
      if (base && isAdded && g[4] & 1) base->Impostor = Count(g[5]);
      bool few = true;
      if (base && AllFaceCornersValid(*base) && AllFaceCornersValid(*model)) {
        CVector lo, hi, mlo, mhi;
        BoxCalc(base, lo, hi);
        Box(model, mlo, mhi);
        const double cx = 0.4 * double(mhi.x - mlo.x), cz = 0.4 * double(mhi.z - mlo.z);
        // A model without width or depth is refused whatever the base.
        if (cx > 0 && cz > 0) {
          const double cells = fmax(0.0, double(hi.x - lo.x) / cx) * fmax(0.0, double(hi.z - lo.z) / cz);
          few = cells == cells && cells * (model->nFaces + 1) <= kMaxCopyFaces;
        }
      }
      initrandom();
      if (few) {
        if (base && g[6] & 1) Done(PopulateSurface(base, g[6] & 2 ? -1.0f : 1.0f, model), base, model);
        else GeneratePopulated(isAdded, index, model);
      }
      DeleteObject(model);
      break;
    }
    case 2: {
      const int n = SetLights(g);
      GetLightAdded1(Vec(g, 1));
      GetLightAdded2(Count(g[10]), Vec(g, 2));
      Scene.Added[0]->Properties[0] = g[11] & 1 ? Count(g[10]) : g[10] % (n + 1);
      Scene.Added[0]->Properties[1] = Count(g[11]);
      const int choice = g[0] & 1 ? HIGHLIGHT_DAYLIGHT : g[0] & 2 ? Count(g[5]) : g[0] >> 2 & 1;
      AddHighlightObject(&Scene, choice, Number(g[4]));
      Render.lightCount = 0;
      break;
    }
    case 3:
      for (int i = 0; i < Scene.nbAdded; ++i) Scene.Added[i]->Impostor = g[i] & 1 ? -1 : Count(g[i + 1]);
      RestoreImpostors(&Scene);
      break;
    default:
      SetLights(g);
      FullSceneScaling(&Scene, Number(g[0]), Number(g[1]), Number(g[2]), Number(g[3]), g[4] & 1, g[4] >> 1 & 1);
      Render.lightCount = 0;
      break;
  }
  CheckTables();
}

// Whether a PNG, TGA or BMP header gives a picture larger than the probe
// limit (or none that can be told).
bool ProbeTooLarge(int kind, const uint8_t* p, size_t n) {
  long long w = 0, h = 0;
  if (kind == 0 && n >= 24) {
    w = (long long)p[16] << 24 | p[17] << 16 | p[18] << 8 | p[19];
    h = (long long)p[20] << 24 | p[21] << 16 | p[22] << 8 | p[23];
  } else if (kind == 1 && n >= 18) {
    w = p[12] | p[13] << 8, h = p[14] | p[15] << 8;
  } else if (kind == 2 && n >= 26) {
    w = (int32_t)(p[18] | p[19] << 8 | p[20] << 16 | (uint32_t)p[21] << 24);
    h = (int32_t)(p[22] | p[23] << 8 | p[24] << 16 | (uint32_t)p[25] << 24);
    if (h < 0) h = -h;
  } else {
    return true;
  }
  return w > kMaxProbeSide || h > kMaxProbeSide;
}

// The probe commands on the picture in the bytes after the objects, with the
// texture slots from g[2] on in use.
void Probes(const Args& g, const Input& in) {
  static const char* const kExtension[3] = {"png", "tga", "bmp"};
  const int kind = g[0] % 3;
  if (ProbeTooLarge(kind, in.rest, in.restSize)) return;
  char name[80];
  snprintf(name, sizeof name, "/dev/shm/velmora_fuzz_probe_%d.%s", (int)getpid(), kExtension[kind]);
  if (!WriteFile(name, in.rest, in.restSize)) return;
  SceneSlotsBind(&Scene);
  SetCompressTexture(0);
  const int used = g[1] & 1 ? SCENE_SLOTS - 1 - g[2] % 8 : g[2] % 4 - 1;
  if (used >= 0) Scene.Textures[used].Present = 1;
  if (g[3] & 1) {
    if (PanoramaOnce()) GenerateFromProbeCyl(name);
  } else {
    GenerateFromProbe(name);
    CheckTables();
  }
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (Scene.Textures[s].Present) Scene.FreeTexture(s);
  SceneSlotsBind(nullptr);
  unlink(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  const Args& g = in.g;
  CObject3D* a = in.a;
  CObject3D* b = in.b;
  const int op = in.op;
  switch (op % 16) {
    case 0: TileBorders(op / 16 % 5, g, a); break;
    case 1: Rings(op / 16 % 6, g, a); break;
    case 2: Bridge(op / 16 % 2, g, a); break;
    case 3: Deform(op / 16 % 5, g, a, b); break;
    case 4: Warp(g, a); break;
    case 5: Growth(op / 16 % 5, g, a, b); break;
    case 6: BrokenFaces(op / 16 % 5, g, a); break;
    case 7: Relaxer(g, a); break;
    case 8: Layout(op / 16 % 5, g, a); break;
    case 9: Dispatch(op / 16 % 5, g, a); break;
    case 10: Mappings(op / 16 % 8, g, a); break;
    case 11: Generate(op / 16 % 5, g, a, b); break;
    case 12: Regroup(op / 16 % 5, g, a); break;
    case 13: SceneEdits(op / 16 % 11, g, a, b); break;
    case 14: SceneGenerate(op / 16 % 5, g, a, b); break;
    default: Probes(g, in); break;
  }
  DeleteObject(a);
  DeleteObject(b);
  return 0;
}
