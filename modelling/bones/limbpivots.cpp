// Limb pivots from the oriented boxes of a limb's faces or from the density of
// its vertices along the limb, bound in slices along the new chain.
#include "modelling/bones/limbpivots.h"

#include <math.h>  // Required for: floorf()

#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB, CPhysicObject::FreePob
#include "modelling/bones/tempnodes.h"  // Required for: TEMP_NODES_MAX

namespace {

enum { LIMB_BINS = 32 };

void LimbFreeBoxes(CPOB* root) {
  CPhysicObject holder;
  holder.FreePob(root);
}

// The four leaf centres of a depth-2 box tree in the order second-second,
// second-first, first-first, first-second; false when a branch is missing.
bool LimbQuarterCentres(const CPOB* root, CVector c[4]) {
  if (!root || !root->first || !root->second) return false;
  const CPOB* leaves[4] = {root->second->second, root->second->first, root->first->first, root->first->second};
  for (int k = 0; k < 4; k++) {
    if (!leaves[k]) return false;
    c[k] = leaves[k]->centre;
  }
  return true;
}

// Compare-and-swap over every pair (i before j): a later entry moves forward
// only when its key is strictly smaller.
template <typename Key>
void LimbSortFour(CVector c[4], Key key) {
  for (int i = 0; i < 3; i++)
    for (int j = i + 1; j < 4; j++)
      if (key(c[i]) > key(c[j])) {
        const CVector s = c[i];
        c[i] = c[j];
        c[j] = s;
      }
}

float LimbDistance(const CVector& a, const CVector& b) {
  CVector d = a - b;
  return d.Norme();
}

// The first bin above avg, then the first one after it below avg; false when
// either is missing.
bool LimbBinPair(const int bins[LIMB_BINS], int avg, int& first, int& second) {
  first = -1;
  for (int b = 0; b < LIMB_BINS && first < 0; b++)
    if (bins[b] > avg) first = b;
  if (first < 0) return false;
  for (int b = first + 1; b < LIMB_BINS; b++)
    if (bins[b] < avg) {
      second = b;
      return true;
    }
  return false;
}

// The height measure of a vertex along the limb from S over the extent E.
float LimbHeight(const CVector& p, const CVector& S, const CVector& E) { return (p.y - S.y) * 0.5f / E.y; }

// The mean position of the tagged vertices whose height lies strictly within
// centre +- 0.05; false when none does.
bool LimbWindowMean(const CObject3D* obj, const CVector& S, const CVector& E, float centre, CVector& out) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < obj->nVertices; i++) {
    const CVertex& v = obj->Vertices[i];
    if (v.tag != 1) continue;
    const float t = LimbHeight(v.Stok, S, E);
    if (t > centre - 0.05f && t < centre + 0.05f) {
      sum[0] += v.Stok.x, sum[1] += v.Stok.y, sum[2] += v.Stok.z;
      n++;
    }
  }
  if (n == 0) return false;
  out.Init((float)(sum[0] / n), (float)(sum[1] / n), (float)(sum[2] / n));
  return true;
}

// The three nodes of "Arm and Leg pivots and Links" from one box of the limb.
bool LimbDensityChain(CObject3D* obj, const CPOB& box, CVector chain[3]) {
  int a = 0;
  for (int k = 1; k < 3; k++)
    if (box.extentMax[k] > box.extentMax[a]) a = k;
  CVector axis = box.axis[a];
  if (axis.y < 0) axis = axis * -1.0f;
  const CVector E = axis * box.extentMax[a];
  if (!(E.y != 0)) return false;  // no height along the limb to measure by
  const CVector S = box.centre - E, T = box.centre + E;

  for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].tag = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    const CFace& t = obj->Faces[f];
    if (t.tag != 1) continue;
    obj->Vertices[t.v0].tag = obj->Vertices[t.v1].tag = obj->Vertices[t.v2].tag = 1;
  }

  int bins[LIMB_BINS] = {};
  int sum = 0;
  for (int i = 0; i < obj->nVertices; i++) {
    const CVertex& v = obj->Vertices[i];
    if (v.tag != 1) continue;
    const float t = LimbHeight(v.Stok, S, E);
    if (t > 0.3f && t < 0.7f) bins[(int)floorf(LIMB_BINS * t)]++, sum++;
  }
  int i1, i2;
  if (!LimbBinPair(bins, sum / 13, i1, i2)) return false;
  CVector N1;
  if (!LimbWindowMean(obj, S, E, (float)(i1 + i2) / 64.0f, N1)) return false;

  const float span = T.y - N1.y;
  if (!(span != 0)) return false;
  int bins2[LIMB_BINS] = {};
  sum = 0;
  for (int i = 0; i < obj->nVertices; i++) {
    const CVertex& v = obj->Vertices[i];
    if (v.tag != 1) continue;
    const float u = (v.Stok.y - N1.y) / span;
    if (u > 0.4f && u < 0.95f) bins2[(int)floorf(LIMB_BINS * u)]++, sum++;
  }
  int j1, j2;
  if (!LimbBinPair(bins2, sum / 15, j1, j2)) return false;
  const float f = (0.2f * j2 + 0.8f * j1) / LIMB_BINS;
  CVector N2;
  if (!LimbWindowMean(obj, S, E, f, N2)) return false;

  chain[0] = S;
  chain[1] = N1;
  chain[2] = N2;
  return true;
}

}  // namespace

int LimbPivotsWorkRegion(CObject3D* obj, bool faceMode, bool vertexMode) {
  if (!obj || !AllFaceCornersValid(*obj)) return 0;
  int marked = 0;
  for (int f = 0; f < obj->nFaces; f++) {
    CFace& t = obj->Faces[f];
    bool in = true;
    if (faceMode)
      in = t.tag2 != 0;
    else if (vertexMode)
      in = obj->Vertices[t.v0].tag2 != 0 || obj->Vertices[t.v1].tag2 != 0 || obj->Vertices[t.v2].tag2 != 0;
    t.tag = in ? 1 : 0;
    marked += in;
  }
  return marked;
}

bool LimbPivotsChain(CObject3D* obj, CNode** nodes, short& count, CNode* selected, const CVector* pos, int n) {
  if (!obj || !nodes || !pos || n < 2 || n > 4 || count < 0 || count > TEMP_NODES_MAX - n) return false;
  if (!AllFaceCornersValid(*obj)) return false;
  CNode* made[4];
  for (int i = 0; i < n; i++) {
    made[i] = new CNode(i == 0 ? selected : made[i - 1], count + i);
    made[i]->Pivot = pos[i];
  }
  for (int i = 0; i < n; i++) {
    CNode* node = made[i];
    CVector Q, D;
    if (i < n - 1) {
      Q = pos[i] * 0.95f + pos[i + 1] * (1.0f - 0.95f);
      D = pos[i + 1] - pos[i];
    } else {
      Q = pos[i];
      D = pos[i] - pos[i - 1];
    }
    D.Normalise();
    for (int f = 0; f < obj->nFaces; f++) {
      const CFace& t = obj->Faces[f];
      if (t.tag != 1) continue;
      const int corners[3] = {t.v0, t.v1, t.v2};
      for (int c : corners) {
        CVertex& v = obj->Vertices[c];
        if (D.dot(v.Stok - Q) <= 0) continue;
        for (int k = 0; k < 4; k++) {
          SetBoneIndex(v, k, k == 0 ? (unsigned short)node->Id : 0);
          SetBoneWeight(v, k, k == 0 ? 1.0f : 0.0f);
        }
      }
    }
    if (i < n - 1) node->Add(made[i + 1]);
    nodes[count++] = node;
  }
  if (selected) selected->Add(made[0]);
  return true;
}

LimbPivotsResult LimbPivots(CObject3D* obj, CNode** nodes, short& count, CNode* selected, unsigned int code,
                            bool faceMode, bool vertexMode) {
  if (code != LIMB_PIVOTS_LINKS && code != LIMB_PIVOTS_HIP && code != LIMB_PIVOTS_LINKS_X2 &&
      code != LIMB_PIVOTS_ARM_LEG)
    return LIMB_PIVOTS_NO_COMMAND;
  if (!obj || !nodes || !AllFaceCornersValid(*obj)) return LIMB_PIVOTS_UNUSABLE;
  const int length = code == LIMB_PIVOTS_LINKS ? 2 : code == LIMB_PIVOTS_LINKS_X2 ? 4 : 3;
  if (count < 0 || count > TEMP_NODES_MAX - length) return LIMB_PIVOTS_FULL;
  if (LimbPivotsWorkRegion(obj, faceMode, vertexMode) == 0) return LIMB_PIVOTS_NO_FACES;

  const CVector P = selected ? selected->Pivot : CVector{0, 0, 0};
  CPOBGenerator gen;
  CPOB* boxes = gen.POBFrom2F(obj, 1, code == LIMB_PIVOTS_ARM_LEG ? 0 : 2);
  if (!boxes) return LIMB_PIVOTS_UNUSABLE;
  CVector chain[4];
  CVector c[4];
  bool placed;
  if (code == LIMB_PIVOTS_ARM_LEG) {
    placed = LimbDensityChain(obj, *boxes, chain);
  } else if ((placed = LimbQuarterCentres(boxes, c)) && code == LIMB_PIVOTS_LINKS_X2) {
    LimbSortFour(c, [&P](const CVector& v) { return LimbDistance(v, P); });
    for (int k = 0; k < 4; k++) chain[k] = c[k];
  } else if (placed) {
    LimbSortFour(c, [](const CVector& v) { return v.y; });
    const CVector m = (c[1] + c[2]) * 0.5f;
    if (code == LIMB_PIVOTS_LINKS) {
      // The middle pair and the top leaf, the one nearer P first.
      const bool topFirst = LimbDistance(c[3], P) < LimbDistance(m, P);
      chain[0] = topFirst ? c[3] : m;
      chain[1] = topFirst ? m : c[3];
    } else {
      chain[0] = c[0] + (c[0] - m) * 0.13f;
      chain[1] = m;
      chain[2] = c[3];
    }
  }
  LimbFreeBoxes(boxes);
  if (!placed) return LIMB_PIVOTS_NO_PLACE;
  LimbPivotsChain(obj, nodes, count, selected, chain, length);
  return LIMB_PIVOTS_DONE;
}
