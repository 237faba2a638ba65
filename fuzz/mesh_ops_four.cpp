// Fuzzes the fourth set of mesh operations (border fitting and the grid merge,
// artefact and unused-vertex clean-up, selections by levels, doubles, contours
// and mapping, ribbons and path shapes, quad replacement, the marching
// post-processing, group placement, orientation and alteration, clustering,
// plane fits, twist, relief maps and vertical probes, and their scene fronts)
// with the input layout of mesh_ops_one: an operation byte, twelve argument
// bytes, a source byte and then two primitive picks or object blocks
// (fuzz/mesh_ops_common.h). The bytes after the picks (or after the first
// block) give the property text (up to 8 KB), the ALTER words, the path
// points and the images (up to 256 x 256). Every object an operation returns
// must have its corners inside its vertex array.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>  // Required for: unlink(), rmdir()

#include <vector>

#include "foundation/globals.h"  // Required for: ExecutablePath
#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: pos_RAND
#include "fuzz/mesh_ops_common.h"
#include "modelling/borders/fitting.h"
#include "modelling/decimate/cluster.h"
#include "modelling/deform/planefit.h"
#include "modelling/deform/reliefmap.h"
#include "modelling/deform/reorient.h"
#include "modelling/deform/twist.h"
#include "modelling/deform/vertical.h"
#include "modelling/generate/marching.h"
#include "modelling/generate/pathshapes.h"
#include "modelling/generate/quadreplace.h"
#include "modelling/generate/ribbon.h"
#include "modelling/groups/alter.h"
#include "modelling/groups/orient.h"
#include "modelling/groups/placement.h"
#include "modelling/mapping/clamp.h"
#include "modelling/mapping/precalc.h"
#include "modelling/objecttags.h"
#include "modelling/scene/cluster.h"
#include "modelling/scene/drawflat.h"
#include "modelling/scene/grouporigin.h"
#include "modelling/scene/pathshapes.h"
#include "modelling/scene/planefit.h"
#include "modelling/scene/probes.h"
#include "modelling/scene/reliefmap.h"
#include "modelling/scene/reorient.h"
#include "modelling/scene/twist.h"
#include "modelling/select/contours.h"
#include "modelling/select/doubles.h"
#include "modelling/select/doublons.h"
#include "modelling/select/facetags.h"
#include "modelling/select/levels.h"
#include "modelling/weld/artefacts.h"
#include "modelling/weld/gridmerge.h"
#include "modelling/weld/unused.h"
#include "render/textureslot.h"  // Required for: TextureSlot
#include "scene/editorhooks.h"   // Required for: UndoRecordId

namespace {

constexpr int kMaxText = 8192;
constexpr int kMaxImage = 256;
constexpr int kMaxWord = 24;
constexpr int kMaxPathPoints = 32;
// The relief samples every reference face 128 x 128 times against every
// probed face: small pairs only.
constexpr int kMaxReliefPairs = 48;

// The nine views of the doubled-surface selection rasterise 2048 x 2048 each,
// a second per input under the sanitizers: they run for the first input of a
// process that asks for them.
bool NineViewsOnce() {
  static bool done = false;
  const bool first = !done;
  done = true;
  return first;
}

// The trailing bytes repeated to n bytes (zeros when there are none).
void Repeat(const Input& in, unsigned char* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = in.restSize ? in.rest[i % in.restSize] : 0;
}

// The property text of a: the trailing bytes repeated to a length of up to
// 8 KB, zeros inside splitting it into strings, and enough zeros at the end
// for one string a key; g[11] & 1 leaves a without a text.
void Text(const Args& g, const Input& in, CObject3D* a) {
  free(a->AnimString);
  a->AnimString = nullptr;
  if (g[11] & 1) return;
  const size_t n = size_t(g[10] | g[11] >> 1 << 8) % (kMaxText + 1);
  const size_t keys = a->nKeys > 0 ? size_t(a->nKeys) : 0;
  char* text = (char*)calloc(n + keys + 1, 1);
  Repeat(in, (unsigned char*)text, n);
  // Without zeros in the bytes the text is one line of them.
  if (g[11] & 2)
    for (size_t i = 0; i < n; ++i)
      if (text[i] == 0) text[i] = '\n';
  a->AnimString = text;
}

// Up to 32 path points: raw floats of the trailing bytes, or from the
// arguments when there are too few; the count.
int PathPoints(const Args& g, const Input& in, CVector* path) {
  const int n = g[8] % (kMaxPathPoints + 1);
  for (int k = 0; k < n; ++k) {
    if (size_t(12 * (k + 1)) <= in.restSize) memcpy(&path[k], in.rest + 12 * k, 12);
    else path[k] = Vec(g, k % 10) + CVector{float(k), 0, float(k % 3)};
  }
  return n;
}

// The scene of mesh_ops_three, the previous object from g[5] and g[6].
void Stage(const Args& g, CObject3D* a, CObject3D* b) {
  StageTables(g, a, b);
  Scene.FocusOld = g[6] & 1 ? Count(g[5]) : 1;
}

void CheckTables() {
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  for (int i = 0; i < Scene.nbAdded; ++i) CheckKept(Scene.Added[i]);
  ClearTables();
  Scene.FocusOld = 0;
  // The path copies mark their selection beyond the first three entries.
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
}

// An image of up to 256 x 256 texels of four bytes from the trailing bytes
// (malloc, the caller frees it); its sides.
unsigned char* Image(const Args& g, const Input& in, int* w, int* h) {
  *w = 1 + g[4] % kMaxImage;
  *h = 1 + g[5] % kMaxImage;
  const size_t n = size_t(*w) * size_t(*h) * 4;
  unsigned char* p = (unsigned char*)malloc(n);
  Repeat(in, p, n);
  return p;
}

void FreeSlots() {
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    free(Scene.Textures[s].Pixels);
    Scene.Textures[s] = TextureSlot{};
  }
}

void Welds(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: BorderFit(a); break;
    case 1: FitCloseVertices(a); break;
    case 2: minDistanceVerticesFaces(a); break;
    case 3: MergeClose(a); break;
    case 4: {
      CVector v = Vec(g, 0);
      magnet(&v, Tolerance(g[3]));
      magnet(&v, Number(g[4]));
      if (!gInputsWhole) break;
      fv(a, Index(g[5], g[6], a->nVertices), Index(g[7], g[8], a->nVertices));
      if (a->nFaces > 0) normie(a, g[9] % a->nFaces);
      break;
    }
    case 5: DeleteDoubleEdgesVoid(a); break;
    case 6: DeleteDegenNormals(a); break;
    case 7: {
      const int i = Index(g[0], g[1], a->nFaces), j = Index(g[2], g[3], a->nFaces);
      StrangeFace(a, i);
      StrangeIntersect(a, i, j);
      a->SetF012Near();
      NormNeightboor(a, i);
      if (!gInputsWhole || a->nFaces == 0) break;
      a->SetFaces();
      for (int k = 0; k < a->nVertices; ++k) a->Vertices[k].Calc = a->Vertices[k].Stok;
      CVector p = Vec(g, 4), q = Vec(g, 7);
      IntersectMerge(a, p, q, &a->Faces[g[0] % a->nFaces]);
      break;
    }
    default: CleanVertices(a); break;
  }
  CheckKept(a);
}

void Levels(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0:
      for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = a->Faces[i].tag2;
      DepthLinearTag(a);
      break;
    case 1: DepthLinearMappingY(a); break;
    case 2: TagDepthSelectFaces(a); break;
    case 3:
      TagDepthSelectFaces(a);
      SelectFacesTagDepth(a);
      break;
    case 4: CloseFaceGroups(a, g[0] & 1); break;
    case 5: TagGroupCloseToCloseObjectTag(a); break;
    case 6: VerticesCloseToFaces(a, Number(g[0])); break;
    default: SelectDoublonsSel(a, Number(g[0])); break;
  }
  CheckKept(a);
}

void Doubles(int op, const Args& g, CObject3D* a) {
  switch (op) {
    case 0: {
      CMatrix M;
      M.Id();
      M.RotationDegre(Angle(g[1]), Angle(g[2]), Angle(g[3]));
      SelectView(a, M, g[0] & 1 ? -1.0f : 1.0f);
      break;
    }
    case 1: SelectDoublonsDiscrim(a, Number(g[0])); break;
    case 2:
      if (NineViewsOnce()) aaSelectDoublonsDiscrim(a, g[0] & 1 ? -1.0f : 1.0f);
      break;
    case 3: TagFacesNormals(a, Index(g[0], g[1], a->nFaces), Count(g[2])); break;
    case 4: TagWithNormals(a); break;
    case 5: SelectVerticesOnContours(a); break;
    case 6: SelectDoublonsVertical(a, Count(g[0])); break;
    case 7: doublons(a, Index(g[0], g[1], a->nFaces), Index(g[2], g[3], a->nFaces)); break;
    default: Tag2VerticesWithSelected(a); break;
  }
  CheckKept(a);
}

void FaceTags(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0: MappingCoordClosed(a); break;
    case 1: TagWithNeartoNear(a); break;
    case 2: Done(Cleaner(a), a); break;
    case 3: {
      CVector p = Vec(g, 0), q = Vec(g, 3), r = Vec(g, 6), s = Vec(g, 9);
      _BoxBoxK(p, q, r, s);
      if (!gInputsWhole || a->nFaces == 0 || b->nFaces == 0) break;
      a->SetFaces();
      b->SetFaces();
      a->Calculate();
      b->Calculate();
      K_CFCK = Number(g[2]);
      for (int i = 0; i < a->nFaces; ++i) CalcFacesCollisionK(&a->Faces[i], &b->Faces[(i + g[1]) % b->nFaces], Number(g[3]));
      K_CFCK = 0.0f;
      break;
    }
    case 4: ClampObjectToZeroOne(a); break;
    case 5: PrecalcDistFaces(a); break;
    case 6:
      if (g[1] & 1) a->SetF012Near();
      for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = g[1] & 2 ? a->Faces[i].tag2 : 0;
      TagCloseToClose(a, Index(g[2], g[3], a->nFaces), Count(g[4]));
      break;
    default:
      resetobjecttags(a);
      TurnTaggedFacesOver(a);
      break;
  }
  CheckKept(a);
}

void Ribbons(int op, const Args& g, const Input& in, CObject3D* a) {
  switch (op) {
    case 0: Done(MakeRibbon(a, Number(g[0])), a); break;
    case 1: {
      int count = 0;
      delete[] MakeRibbonShape(a, &count);
      break;
    }
    case 2: {
      if (!gInputsWhole) break;
      a->SetF012Near();
      for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0;
      RibbonLine line;
      line.Records.resize(size_t(2 * (a->nFaces > 0 ? a->nFaces : 1)));
      const int start = Index(g[0], g[1], a->nFaces);
      ParseRecObj(&line, a, start, start);
      // The closing copy the callers make.
      if (line.nribbon >= int(line.Records.size())) line.Records.resize(size_t(line.nribbon) + 1);
      if (line.nribbon > 0) line.Records[(size_t)line.nribbon] = line.Records[0];
      SmoothRibbon(&line, Count(g[2]));
      SmoothRibbon(&line, g[3] & 1);
      break;
    }
    case 3: {
      CVector section[16];
      const int n = ShapeSection(g[9] & 1 ? Count(g[1]) : 2 + g[1] % 15, Number(g[2]), section);
      CVector path[kMaxPathPoints];
      const int m = PathPoints(g, in, path);
      Done(ShapedObjectFromFig(path, m, section, n));
      break;
    }
    default: {
      CVector p = Vec(g, 0), q = Vec(g, 3);
      ShapedSampleRotation(p, q);
      Done(ShapedSampleCopy(a, g[6] & 1, p, q, Count(g[7])), a);
      break;
    }
  }
  CheckKept(a);
}

void Quads(int op, const Args& g, CObject3D* a, CObject3D* b) {
  switch (op) {
    case 0: ReplaceQuadsByMeshOriented(a, b, g[0] & 1, Count(g[1]), g[2] & 1); break;
    case 1: ReplaceQuadsByMeshOriented(a, a, g[0] & 1, 0, 0); break;
    case 2: {
      a->SetF012();
      for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = a->Faces[i].tag2 ? i / 2 + 1 : 0;
      CVector A, B, C, D;
      CVector2 offset;
      QuadFromSelectedTag(a, Count(g[0]), &A, &B, &C, &D, &offset);
      QuadFromSelectedTag(a, Count(g[0]), nullptr, &B, &C, &D, &offset);
      break;
    }
    default: {
      const int face = Index(g[0], g[1], a->nFaces);
      const int u = Index(g[2], g[3], a->nVertices), v = Index(g[4], g[5], a->nVertices);
      FaceCompletion(a, face, u, v);
      FaceCompletionMap(a, face, u, v);
      break;
    }
  }
  CheckKept(a);
  CheckKept(b);
}

void Marching(int op, const Args& g, const Input& in, CObject3D* a) {
  int w = 0, h = 0;
  unsigned char* image = Image(g, in, &w, &h);
  switch (op) {
    case 0: {
      const int iw = g[6] & 1 ? Count(g[7]) : w, ih = g[6] & 2 ? Count(g[8]) : h;
      // Odd sizes past the image would read beyond it: those stay negative.
      PostProcessMarching(a, g[6] & 4 ? nullptr : (char*)image, iw > w ? -iw : iw, ih > h ? -ih : ih, Count(g[0]));
      break;
    }
    case 1: DiscreteSmooth((char*)image, w, h); break;
    default:
      if (g[1] & 1) a->SetF012Near();
      for (int i = 0; i < a->nFaces; ++i) a->Faces[i].tag = 0;
      if (op == 2) TagCloseToCloseFacesX(a, Index(g[2], g[3], a->nFaces), Count(g[4]));
      else TagCloseToCloseFacesA(a, Index(g[2], g[3], a->nFaces), Count(g[4]));
      break;
  }
  free(image);
  CheckKept(a);
}

// The ALTER words: from a table of the edit log's words and odd numbers, or
// two words of up to 24 bytes taken from the trailing bytes (split at the
// first space or zero), or null.
void Words(const Args& g, const Input& in, char* direction, char* amount) {
  static const char* const kWords[20] = {"X",      "Y",   "Z",   "SCALEX", "SCALEY", "SCALEZ", "SCALE",
                                         "OBJECT", "DIV", "MUL", "1.5",    "-3",     "nan",    "inf",
                                         "1e40",   "",    "x",   "0.0001", "-1e-40", "12abc"};
  if (g[0] & 1) {
    snprintf(direction, kMaxWord + 1, "%s", kWords[g[1] % 20]);
    snprintf(amount, kMaxWord + 1, "%s", kWords[g[2] % 20]);
    return;
  }
  size_t at = 0, n = 0;
  while (at < in.restSize && n < kMaxWord && in.rest[at] != ' ' && in.rest[at] != 0) direction[n++] = char(in.rest[at++]);
  direction[n] = 0;
  ++at;
  n = 0;
  while (at < in.restSize && n < kMaxWord && in.rest[at] != ' ' && in.rest[at] != 0) amount[n++] = char(in.rest[at++]);
  amount[n] = 0;
}

void Groups(int op, const Args& g, const Input& in, CObject3D* a) {
  switch (op) {
    case 0:
      BoundingCenterH(a);
      BoundingCenteredH(a);
      break;
    case 1: BoundHorizontal(a); break;
    case 2: SetWorldOrigin(a, Vec(g, 0)); break;
    case 3: OrientationVertical(a); break;
    case 4: SelectDeeper(a); break;
    case 5: AlterWorldObject(a, Number(g[0]), Vec(g, 1)); break;
    case 6: AlterScaleWorldObject(a, Number(g[0]), Vec(g, 1)); break;
    default: {
      char direction[kMaxWord + 1], amount[kMaxWord + 1];
      Words(g, in, direction, amount);
      AlterByWords(a, g[3] & 1 ? nullptr : direction, g[3] & 2 ? nullptr : amount);
      break;
    }
  }
  CheckKept(a);
}

// Delaunay over an image of up to 256 x 256 from the trailing bytes, in the
// slot the faces name (kTextureSlot) and, as g[9] asks, in a few more.
void Clusters(int op, const Args& g, const Input& in, CObject3D* a) {
  int w = 0, h = 0;
  unsigned char* image = Image(g, in, &w, &h);
  for (int i = 0; i < a->nFaces; ++i)
    if (g[9] & 4) a->Faces[i].nT = (short)Count(uint8_t(g[9] + i));
  switch (op) {
    case 0: {
      ClusterTexelOffset(g[1] & 1 ? Count(g[2]) : w, g[1] & 2 ? Count(g[3]) : h, Number(g[6]), Number(g[7]));
      int r, gr, bl;
      ClusterSample(ClusterImage{image, w, h}, Number(g[6]), Number(g[7]), &r, &gr, &bl);
      ClusterSample(ClusterImage{nullptr, 0, 0}, Number(g[6]), Number(g[7]), &r, &gr, &bl);
      free(image);
      break;
    }
    case 1: {
      const int n = 1 + g[1] % 6;
      std::vector<ClusterImage> slots((size_t)n, ClusterImage{nullptr, 0, 0});
      for (int s = 0; s < n; ++s)
        if (g[2] >> s & 1) slots[(size_t)s] = ClusterImage{image, w, h};
      ClusterTexture texture{};
      if (Delaunay(a, slots.data(), g[3] & 1 ? 0 : n, g[3] & 2 ? Count(g[6]) : n, &texture)) free(texture.Pixels);
      free(image);
      break;
    }
    default: {
      TextureSlot& t = Scene.Textures[kTextureSlot];
      t.Pixels = image;
      t.Width = g[9] & 1 ? 0 : w;
      t.Height = h;
      t.Present = g[9] & 2 ? 0 : 1;
      // Slots up to g[8] taken, so that the new texture goes further on.
      for (int s = 0; s < g[8] % 8; ++s) Scene.Textures[s].Present = 1;
      if (g[10] & 1)
        for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = 1;
      if (op == 2) Delaunay(a);
      int r, gr, bl;
      ColorTex(Count(g[1]), Number(g[6]), Number(g[7]), &r, &gr, &bl);
      ColorTex(kTextureSlot, Number(g[6]), Number(g[7]), &r, &gr, &bl);
      if (a->nVertices > 0) SetTex(g[1] & 1 ? kTextureSlot : Count(g[1]), g[2], g[3], g[6], &a->Vertices[g[11] % a->nVertices]);
      SetTex(kTextureSlot, g[2], g[3], g[6], nullptr);
      FreeSlots();
      break;
    }
  }
  CheckKept(a);
}

void PlaneFits(int op, const Args& g, CObject3D* a) {
  FittedPlane fit;
  switch (op) {
    case 0:
      PlaneFitSelection(a);
      FitPlane(a, &fit);
      break;
    case 1: PlaneOrientation(Vec(g, 0)); break;
    case 2: FitObjectPlane(a, &fit); break;
    case 3: OrientationPlane(a); break;
    case 4: Done(FittedPlaneQuad(a), a); break;
    case 5: Twist(a, Angle(g[0]), Angle(g[1]), Vec(g, 2)); break;
    default: OrientationHighVertical(a); break;
  }
  CheckKept(a);
}

void Probes(int op, const Args& g, CObject3D* a, CObject3D* b) {
  CVector p = Vec(g, 0), d = Vec(g, 3);
  switch (op) {
    case 0:
      a->Calculate();
      PrecalcDistFaces(a);
      CalcTagCloser(a, p, d, Number(g[6]));
      a->Radius = Number(g[7]);
      CalcIntersection(a, p, d);
      CalcCloser(a, p);
      if (a->nVertices > 0) a->Vertices[g[8] % a->nVertices].tag = 1;
      CalcCloser2(a, p);
      break;
    case 1: SubstractDiffy(a, b); break;
    case 2: {
      ReliefTexel(Number(g[0]));
      if (a->nFaces * b->nFaces > kMaxReliefPairs) break;
      float* raster = ReliefDistances(a, b);
      if (raster && g[1] & 1) raster[g[2]] = Number(g[3]);
      unsigned char* grey = ReliefGrey(raster);
      free(grey);
      free(raster);
      break;
    }
    case 3: FlattenVerticalPose(a); break;
    case 4: {
      a->Calculate();
      PrecalcDistFaces(a);
      RAYON_MINIMAL_COLLIDE_REMODEL = Number(g[6]);
      yDown(a, p, Number(g[7]));
      a->Radius = g[8] & 1 ? Number(g[9]) : 0.0f;
      GetUpperObject(a, p.x, p.z, Index(g[10], g[11], a->nFaces));
      if (!gInputsWhole || a->nFaces == 0) break;
      a->SetFaces();
      IntersectFaceApprox(a, p, d, &a->Faces[g[8] % a->nFaces]);
      IntersectFaceApprox(nullptr, p, d, &a->Faces[g[9] % a->nFaces]);
      break;
    }
    default:
      fnvoc(Number(g[0]));
      Done(DoubleVerticesSelected(a), a);
      break;
  }
  CheckKept(a);
  CheckKept(b);
}

void RemoveReliefFolder() { rmdir(ExecutablePath); }

// The relief image goes to a folder of its own under /dev/shm, removed at exit.
bool ReliefFolder() {
  static bool made = false;
  if (made) return true;
  char name[] = "/dev/shm/velmora_fuzz_relief_XXXXXX";
  if (!mkdtemp(name)) return false;
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", name);
  atexit(RemoveReliefFolder);
  made = true;
  return true;
}

void SceneFronts(int op, const Args& g, const Input& in, CObject3D* a, CObject3D* b) {
  if (op == 12) Text(g, in, a);
  Stage(g, a, b);
  switch (op) {
    case 0:
    case 1: {
      CVector path[kMaxPathPoints];
      const int m = PathPoints(g, in, path);
      CList<CVector> list;
      for (int k = 0; k < m; ++k) list.Add(path[k]);
      if (op == 0) {
        CreateShapedObjectSampled(g[9] & 1 ? nullptr : &Scene, &list, g[9] & 2 ? nullptr : b);
      } else {
        CVector section[16];
        const int n = ShapeSection(2 + g[1] % 15, Number(g[2]), section);
        GenerateShapedObjectFromFig(&Scene, &list, section, g[9] & 1 ? Count(g[3]) % 17 : n);
      }
      break;
    }
    case 2: MakeRibbonAdded(&Scene, Number(g[0])); break;
    case 3: {
      CList<CVector> list;
      list.Add(Vec(g, 0));
      MakeRibbonShapePath(&Scene, &list);
      break;
    }
    case 4: CenterGroupObjects(&Scene, g[0] & 1); break;
    case 5: BoundCenterGroupObjects(&Scene); break;
    case 6: g[0] & 1 ? GroundGroupObjects(&Scene) : UpperGroupObjects(&Scene); break;
    case 7: BoundHorizontalGroupObjects(&Scene); break;
    case 8: {
      const int at = OrientationPlaneGrid(g[0] & 1 ? b : a);
      if (at >= 0) Check(Scene.World[at]);
      break;
    }
    case 9: Twist(Angle(g[0]), Angle(g[1]), Vec(g, 2)); break;
    case 10: OrientationObjects(Count(g[0])); break;
    case 11: {
      const int p = Scene.Focus, q = Scene.FocusOld;
      if (p >= 0 && p < Scene.nbWorld && q >= 0 && q < Scene.nbWorld &&
          Scene.World[p]->nFaces * Scene.World[q]->nFaces > kMaxReliefPairs)
        break;
      if (!ReliefFolder()) break;
      SubstractDiffCurrent();
      char path[VELMORA_PATH_SIZE + 16];
      snprintf(path, sizeof path, "%s/relief.png", ExecutablePath);
      unlink(path);
      break;
    }
    case 12: ToggleDrawFlatCurrent(); break;
    default: FlattenVerticalCurrent(); break;
  }
  CheckTables();
  CheckKept(a);
  CheckKept(b);
}

// The flat-drawing toggle on the property text, twice, and on a copy.
void DrawFlat(const Args& g, const Input& in, CObject3D* a) {
  Text(g, in, a);
  ToggleDrawFlat(a);
  anim_stringlen(a);
  CObject3D* c = a->Duplicate2();
  ToggleDrawFlat(c);
  ToggleDrawFlat(c);
  DeleteObject(c);
  ToggleDrawFlat(a);
  ToggleDrawFlat(nullptr);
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
  pos_RAND = 0;
  K_CFCK = 0.0f;
  RAYON_MINIMAL_COLLIDE_REMODEL = 0.1f;
  upperY = 0.0f;
  UndoRecordId = 0;
  switch (op % 16) {
    case 0: Welds(op / 16 % 9, g, a); break;
    case 1: Levels(op / 16 % 8, g, a); break;
    case 2: Doubles(op / 16 % 9, g, a); break;
    case 3: FaceTags(op / 16 % 8, g, a, b); break;
    case 4: Ribbons(op / 16 % 5, g, in, a); break;
    case 5: Quads(op / 16 % 4, g, a, b); break;
    case 6: Marching(op / 16 % 4, g, in, a); break;
    case 7: Groups(op / 16 % 8, g, in, a); break;
    case 8: Clusters(op / 16 % 3, g, in, a); break;
    case 9: PlaneFits(op / 16 % 7, g, a); break;
    case 10: Probes(op / 16 % 6, g, a, b); break;
    case 11: SceneFronts(op / 16 % 14, g, in, a, b); break;
    default: DrawFlat(g, in, a); break;
  }
  DeleteObject(a);
  DeleteObject(b);
  return 0;
}
