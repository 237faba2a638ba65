// Fuzzes the mesh operations on objects as scene and model files give them and
// with arguments as the dialogs and the edit log's keywords pass them. An input
// is an operation byte, twelve argument bytes, a source byte and then either
// two primitive picks (source bit 0 clear) or object blocks: a 16-bit length,
// the first block, the second (source bit 1: blocks without their full
// vertex and face records). Objects of more than 300 faces are skipped; faces
// with corners outside the vertex array are kept, for the operations to
// refuse. Source bit 2 replaces the stored selections with a pattern of the
// arguments, bit 3 gives the first object key frames, bit 4 spoils it (a
// corner outside the vertex array, a position or its placement not a number
// or huge). Every object an operation returns must have its corners inside
// its vertex array.
#include "fuzz/mesh_ops_common.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/borders/flatten.h"
#include "modelling/borders/openedges.h"
#include "modelling/cut/boolcut.h"
#include "modelling/cut/fracturecuts.h"
#include "modelling/cut/planecuts.h"
#include "modelling/cut/planesplit.h"
#include "modelling/groups/groupboxes.h"
#include "modelling/groups/grouptags.h"
#include "modelling/groups/innergroups.h"
#include "modelling/groups/replicas.h"
#include "modelling/refine/maptess.h"
#include "modelling/refine/relief.h"
#include "modelling/refine/subdivision.h"
#include "modelling/scene/alphatess.h"
#include "modelling/scene/overlaps.h"
#include "modelling/scene/fracture.h"
#include "modelling/scene/innergroups.h"
#include "modelling/scene/insideobjects.h"
#include "modelling/scene/meshops.h"
#include "modelling/scene/scenecuts.h"
#include "modelling/select/exterior.h"
#include "modelling/select/ground.h"
#include "modelling/weld/compare.h"
#include "modelling/weld/postbool.h"
#include "modelling/weld/weld.h"

namespace {

// A w x h texture in the fuzz slot with alpha bytes from the arguments.
void SetTexture(const Args& g) {
  TextureSlot& t = Scene.Textures[kTextureSlot];
  const int w = 1 + g[8] % 8, h = 1 + g[9] % 8;
  t = TextureSlot{};
  t.Pixels = (unsigned char*)calloc(size_t(w) * h * 4, 1);
  for (int i = 0; i < w * h; ++i) t.Pixels[i * 4 + 3] = (g[10] >> (i % 8)) & 1 ? 255 : (uint8_t)(g[11] * (i + 1));
  t.Width = w;
  t.Height = h;
  t.Present = 1;
}

void ClearTexture() {
  free(Scene.Textures[kTextureSlot].Pixels);
  Scene.Textures[kTextureSlot] = TextureSlot{};
}

void Welds(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0: Done(ConvertLinear(a, Tolerance(g[0]), Tolerance(g[1]), g[2] & 1)); break;
    case 1:
      Done(g[2] % 3 == 0   ? ConvertLinear(a, Tolerance(g[0]), Tolerance(g[1]))
           : g[2] % 3 == 1 ? ConvertLinear(a)
                           : ConvertLinearA(a, Tolerance(g[0]), Tolerance(g[1])));
      break;
    case 2: Done(ConvertLinearSel(a, Tolerance(g[0]), Tolerance(g[1])), a); break;
    case 3: Done(g[2] & 1 ? Degen(a) : Optimize(a)); break;
    case 4:
      MarkDegenerateFaces(a, Tolerance(g[0]), Tolerance(g[1]));
      CleanNaN(a);
      CheckKept(a);
      CleanNaNCoo(a);
      CheckKept(a);
      break;
    case 5: Done(ReMakeVertices(a)); break;
    case 6: {
      CObject3D* ref = a->Duplicate2();
      OBJScale(ref);
      OBJRestore(a, ref);
      DeleteObject(ref);
      break;
    }
    case 7: {
      const float keep = COEF_MUL_OPTIMIZEFROM_LOCAL;
      COEF_MUL_OPTIMIZEFROM_LOCAL = g[3] & 1 ? 100.0f : 1.0f;
      Done(g[2] & 1 ? OptimizeCPX(a) : OptimizeCP(a, Tolerance(g[0])));
      COEF_MUL_OPTIMIZEFROM_LOCAL = keep;
      break;
    }
    case 8: Done(g[2] & 1 ? DEF_Function(a) : PostBoolCP(a)); break;
    case 9: Done(g[2] & 1 ? ConvertLinearTag2(a) : ConvertLinearTag(a, Tolerance(g[0]), Tolerance(g[1]))); break;
    default: OBJ_Compare(a, b); break;
  }
}

void Splits(int op, const Args& g, CObject3D* a, CObject3D* b) {
  CObject3D *first = nullptr, *second = nullptr;
  const float s = g[6] & 1 ? -1.0f : g[6] & 2 ? 0.0f : 1.0f;
  switch (op) {
    case 0: CuttingPlane(a, Number(g[0]), Number(g[1]), Number(g[2]), Number(g[3]), &first, &second); break;
    case 1: {
      const int keep = SplitObjectDown;
      SplitObjectDown = g[7] & 1;
      SplitObject(a, Count(g[0]), s, Angle(g[1]), Angle(g[2]), Angle(g[3]), &first, &second);
      SplitObjectDown = keep;
      break;
    }
    case 2: SplitObjectPN(a, Vec(g, 0), Vec(g, 3), s, &first, &second); break;
    case 3: SplitObjectPNTest(a, Vec(g, 0), Vec(g, 3), s, &first, &second); break;
    case 4: Done(g[0] & 1 ? AddObjsI(a, b) : AddObjs(a, b)); break;
    case 5: GetLargerFace(a, Angle(g[0]), Angle(g[1]), Angle(g[2]), s); break;
    default: {
      CObject3D* c = a->Duplicate2();
      OBJScale(c);
      Done(PostBoolCPS(c));
      DeleteObject(c);
      break;
    }
  }
  Done(first, a, b);
  Done(second, a, b);
}

// The fracture on a scene holding the object (and, in the patch form, b).
void Fracture(const Args& g, CObject3D* a, CObject3D* b) {
  const int iterations = SimiliVoronoiIterations, workers = BrokenNBTH;
  const float sign = SIGNSPLIT;
  SimiliVoronoiIterations = int(g[0] % 7) - 2;  // -2 .. 4
  BrokenNBTH = 1 + g[1] % 2;
  SIGNSPLIT = g[2] & 1 ? -1.0f : 1.0f;
  Scene.World[0] = a->Duplicate2();
  Scene.nbWorld = 1;
  if (g[2] & 2) {
    Scene.World[1] = b->Duplicate2();
    Scene.nbWorld = 2;
    SimiliVoronoiPatch = g[3] & 1 ? 1 : Count(g[4]);
    SimiliVoronoiPatchBroke = g[3] & 2 ? 0 : Count(g[5]);
  }
  if (g[2] & 4)
    SimiliVoronoi(&Scene, Count(g[6]));
  else
    fnSimiliVoronoi(&Scene, Count(g[6]), g[7] & 1);
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  ClearTables();
  SimiliVoronoiIterations = iterations;
  BrokenNBTH = workers;
  SIGNSPLIT = sign;
  SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
}

void AddedCut(const Args& g, CObject3D* a) {
  Scene.Added[0] = a->Duplicate2();
  Scene.nbAdded = 1;
  AddedSimiliVoronoi(&Scene, Count(g[0]) & 3 ? 0 : Count(g[1]), Vec(g, 2), Vec(g, 5), Number(g[8]));
  for (int i = 0; i < Scene.nbAdded; ++i) CheckKept(Scene.Added[i]);
  ClearTables();
}

void Refine(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: Done(nurbs(a)); break;
    case 1: Done(nurbslow(a)); break;
    case 2: Done(levelnurbs(a)); break;
    case 3: Done(levelnurbslow(a)); break;
    case 4: Done(mappingcoo_tesselate(a)); break;
    default: Done(ConvertMptoUV(a)); break;
  }
  (void)g;
}

void Borders(int op, const Args& g, CObject3D* a) {
  const int check = g[1] & 1;
  switch (op) {
    case 0: FlattenEdges(a, Number(g[0]), check); break;
    case 1: FlattenEdges(a, check); break;
    case 2: FlattenEdgesShort(a, Number(g[0]), check); break;
    case 3: FlattenEdgesShort(a, check); break;
    case 4: FlattenEdgesT(a, Number(g[0]), check, Number(g[2])); break;
    case 5: g[2] & 1 ? FlattenEdgesZero(a, check) : FlattenEdgesShortZero(a, check); break;
    case 6: FlattenEdgesAverage(a, g[2] & 1, check); break;
    case 7: FlattenEdgesPob(a, check); break;
    default: {
      const CVector axis[3] = {Vec(g, 3), Vec(g, 6), Vec(g, 9)};
      FlattenEdgesInFrame(a, Vec(g, 0), axis, check);
      break;
    }
  }
  CheckKept(a);
}

void Selections(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: FlattenEdgesSelect(a, Count(g[0]), g[1] & 1); break;
    case 1: JustCloseEdgesSelect(a); break;
    case 2: JustOnlyCloseEdgesSelect(a); break;
    case 3: g[0] & 1 ? UnselectNonEdgesNear(a) : UnselectNonEdges(a); break;
    case 4:
      IsInFace(a, Count(g[0]), Count(g[1]));
      NonLinkNonEdgesMergeSingle(a, Count(g[2]), Count(g[3]));
      break;
    case 5: {
      CVector table[4] = {Vec(g, 0), Vec(g, 3), Vec(g, 6), Vec(g, 9)};
      CVector p = Vec(g, 1);
      indexTabSupX(p, table, g[4] % 5);
      indexTabSupZ(p, table, g[5] % 5);
      break;
    }
    default: {
      CVector p = Vec(g, 0), q = Vec(g, 3);
      CheckFaceEdge(a, p, q, Count(g[6]));
      break;
    }
  }
  CheckKept(a);
}

void GroupFits(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: tagNL(a); break;
    case 1: delete POBFromBaseRaw(a, Count(g[0])); break;
    case 2: delete POBFromBase(a, Count(g[0])); break;
    case 3: delete[] POBsFromBase(a, g[0] & 1 ? Count(g[1]) : a->nFaces / 2 + 1); break;
    default: MappingInsideGroups(a, Count(g[0])); break;
  }
  CheckKept(a);
}

void GroupEdits(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: ScaleInsideGroups(a, Number(g[0]), Count(g[1]), g[2] & 1); break;
    case 1: ScaleInsideGroupsVertical(a, Number(g[0]), Count(g[1]), g[2] & 1); break;
    case 2: RotateInsideGroups(a, Angle(g[0]), Count(g[1])); break;
    case 3: HorizontalInsideGroups(a, Count(g[1])); break;
    case 4: ScaleKeepingInsideObjectsBasic(a, Number(g[0]), Number(g[1]), Number(g[2]), Count(g[3])); break;
    default: InsideRandomFactor(Number(g[0])); break;
  }
  CheckKept(a);
}

// The inner-group commands and the scalings that keep inner objects, on a
// scene holding the object (in the added table too).
void SceneGroups(const Args& g, CObject3D* a) {
  Scene.World[0] = a->Duplicate2();
  Scene.Added[0] = a->Duplicate2();
  Scene.nbWorld = Scene.nbAdded = 1;
  WorldObjectSelected[0] = g[7] & 1;
  TOGGLE_ADDED = g[7] >> 1 & 1;
  TOGGLE_SELECTION = g[7] >> 2 & 1;
  Scene.Focus = g[7] & 8 ? Count(g[6]) : 0;
  switch (g[5] % 8) {
    case 0: BasicScaleInsideObjects(Number(g[0]), Count(g[1])); break;
    case 1: BasicScaleInsideObjectsRandom(Number(g[0]), Count(g[1])); break;
    case 2: BasicScaleInsideObjectsVertical(Number(g[0]), Count(g[1])); break;
    case 3: BasicScaleInsideObjectsRandomVertical(Number(g[0]), Count(g[1])); break;
    case 4: BasicRotationInsideObjectsRandom(Angle(g[0]), Count(g[1])); break;
    case 5: ScaleKeepingInsideObjects(Number(g[0]), Number(g[1]), Number(g[2]), Count(g[3])); break;
    case 6: CleanObj(Count(g[1])); break;
    default: CurrentInsideObject(); break;
  }
  CheckKept(Scene.World[0]);
  CheckKept(Scene.Added[0]);
  ClearTables();
}

// The relief with the dialog's and the keywords' settings. Grids finer than
// a few tens of lines a mapping unit are passed over: they only take longer.
void Relief(const Args& g, CObject3D* base, CObject3D* pattern) {
  const int scale = pmesh_var_scale, grid = pmesh_var_grid, decal = pmesh_var_decal;
  const int keep = pmesh_var_keepmapping;
  pmesh_var_scale = g[0] & 1 ? Count(g[1]) : g[1] * 4;
  pmesh_var_grid = g[0] & 2 ? Count(g[2]) : g[2] * 3;
  pmesh_var_decal = g[0] & 4 ? Count(g[3]) : g[3] * 4;
  pmesh_var_keepmapping = g[0] & 8 ? Count(g[4]) : g[4] & 1;
  CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < pattern->nVertices; ++i) {
    const CVector& p = pattern->Vertices[i].Stok;
    lo.x = fminf(lo.x, p.x), lo.z = fminf(lo.z, p.z);
    hi.x = fmaxf(hi.x, p.x), hi.z = fmaxf(hi.z, p.z);
  }
  float span = 1;  // mapping units the base spans
  if (pmesh_var_keepmapping != 0) {
    float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    for (int i = 0; i < base->nVertices; ++i) {
      const CVector2& m = base->Vertices[i].Map;
      u0 = fminf(u0, m.x), u1 = fmaxf(u1, m.x), v0 = fminf(v0, m.y), v1 = fmaxf(v1, m.y);
    }
    span = fmaxf(u1 - u0, v1 - v0);
  }
  const double area = pattern->nVertices > 0 ? double(hi.x - lo.x) * double(hi.z - lo.z) : 0;
  const double lines = pmesh_var_grid == 0 ? 0 : sqrt(fabs(area)) / fabs(pmesh_var_grid * 0.01) * span;
  if (lines == lines && lines <= 64) Done(ProceduralMesh(base, pattern), base, pattern);
  pmesh_var_scale = scale;
  pmesh_var_grid = grid;
  pmesh_var_decal = decal;
  pmesh_var_keepmapping = keep;
}

void PlaneCuts(int op, const Args& g, CObject3D* a) {
  CObject3D *first = nullptr, *second = nullptr;
  switch (op) {
    case 0: Done(CutPlane(a, Number(g[0]), Number(g[1]), Number(g[2]), Number(g[3]))); break;
    case 1: SplitObjectCUT(a, Vec(g, 0), Vec(g, 3), Number(g[6]), &first, g[7] & 1 ? nullptr : &second); break;
    case 2: g[0] & 1 ? ApplyToTop(a) : ApplyToGround(a); break;
    default: {
      const int appended = Cutting3x3VerticalPlanes(a, Number(g[0]), Number(g[1]), Number(g[2]), Number(g[3]),
                                                    Number(g[4]));
      if (appended > 9 || appended != (appended < 0 ? -1 : Scene.nbAdded)) __builtin_trap();
      for (int i = 0; i < Scene.nbAdded; ++i) Check(Scene.Added[i]);
      ClearTables();
      break;
    }
  }
  CheckKept(a);
  Done(first, a);
  Done(second, a);
}

void Exterior(int op, const Args& g, CObject3D* a, CObject3D* b) {
  CVector lo{1e7f, 1e7f, 1e7f}, hi{-1e7f, -1e7f, -1e7f};
  switch (op) {
    case 0: SelectExterior(a, g[0] & 1); break;
    case 1: BoxCalc(a, lo, hi); break;
    case 2: BoxCalcSel(a, lo, hi); break;
    case 3: SetToUpper(a); break;
    case 4:
      a->SetF012();
      RecursTagExt(Count(g[0]), a, Count(g[1]));
      break;
    case 5: {
      CGroundFaces ground;
      ground.Build(b);
      CVector p = Vec(g, 0), q = Vec(g, 3);
      ground.Lower(p, q);
      break;
    }
    default: {
      // Impostors and objects over the ground of the world table.
      Scene.World[0] = b->Duplicate2();
      Scene.nbWorld = 1;
      Scene.Added[0] = a->Duplicate2();
      Scene.Added[1] = a->Duplicate2();
      Scene.Added[0]->Impostor = Count(g[0]);
      Scene.Added[1]->Impostor = g[1] & 1 ? 0 : Count(g[2]);
      Scene.Added[1]->Coo = Vec(g, 3);
      Scene.nbAdded = 2;
      TOGGLE_ADDED = g[6] & 1;
      TOGGLE_SELECTION = g[6] >> 1 & 1;
      WorldObjectSelected[0] = g[6] >> 2 & 1;
      Scene.Focus = g[6] & 8 ? Count(g[7]) : 0;
      if (g[6] & 16)
        ResetToGround(Scene.Added[g[6] >> 5 & 1]);
      else
        ResetToGround();
      ClearTables();
      break;
    }
  }
  CheckKept(a);
}

void Alpha(int op, const Args& g, CObject3D* a) {
  SetTexture(g);
  switch (op) {
    case 0: Done(AlphaTess(a)); break;
    case 1: Done(AlphaTess2(a)); break;
    default: AdaptToClamp(a); break;
  }
  CheckKept(a);
  ClearTexture();
}

void Replicas(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0: ReplaceInsideReplicate(a, b, g[0] & 1, g[0] >> 1 & 1, g[0] >> 2 & 1); break;
    case 1: ReplaceInsideQuads(a, g[0] & 1, g[0] >> 2 & 1); break;
    case 2: ReplaceLeavesByReplicate(a, b, Count(g[1])); break;
    case 3: ReplaceGroupByReplicate(a, b); break;
    default: ApplyCylindrical(a, Angle(g[1]), Count(g[2])); break;
  }
  CheckKept(a);
  CheckKept(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  const uint8_t op = in.op;
  const Args& g = in.g;
  CObject3D* a = in.a;
  CObject3D* b = in.b;

  switch (op % 16) {
    case 0: Welds(op / 16 % 11, g, a, b); break;
    case 1: Splits(op / 16 % 7, g, a, b); break;
    case 2: Fracture(g, a, b); break;
    case 3: AddedCut(g, a); break;
    case 4: Refine(op / 16 % 6, g, a); break;
    case 5: Borders(op / 16 % 9, g, a); break;
    case 6: Selections(op / 16 % 7, g, a); break;
    case 7: GroupFits(op / 16 % 5, g, a); break;
    case 8: GroupEdits(op / 16 % 6, g, a); break;
    case 9: SceneGroups(g, a); break;
    case 10: Relief(g, a, b); break;
    case 11: PlaneCuts(op / 16 % 4, g, a); break;
    case 12: Exterior(op / 16 % 7, g, a, b); break;
    case 13: Alpha(op / 16 % 3, g, a); break;
    case 14: Replicas(op / 16 % 5, g, a, b); break;
    default: Welds(op / 16 % 11, g, b, a); break;
  }
  DeleteObject(a);
  DeleteObject(b);
  return 0;
}
