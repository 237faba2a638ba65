// Walk, run and jump cycles: the bone roles found from the tree's shape, the
// per-mode formulas of single Euler components and root translations, the key
// rotation and the height of a bone under a key.
#include "modelling/bones/walk.h"

#include <math.h>  // Required for: atanf(), sinf(), isnan()

#include <vector>

#include "modelling/bones/bonetree.h"

namespace {

const float kWalkPi = 3.1415927f;

int WalkChildCount(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

int WalkTimesListed(const CNode* parent, const CNode* child) {
  int c = 0;
  const int count = WalkChildCount(parent);
  for (int k = 0; k < count; ++k)
    if (parent->Childs[k] == child) ++c;
  return c;
}

struct WalkRoles {
  CNode* root = nullptr;
  CNode* elbowL = nullptr;
  CNode* elbowR = nullptr;
  CNode* kneeL = nullptr;
  CNode* kneeR = nullptr;
  CNode* shoulderL = nullptr;
  CNode* shoulderR = nullptr;
  CNode* hipL = nullptr;
  CNode* hipR = nullptr;
  CNode* footL = nullptr;
  CNode* footR = nullptr;
  CNode* handL = nullptr;
  CNode* handR = nullptr;
  CNode* pelvis = nullptr;
  CNode* torso = nullptr;
};

// One pass over the ids; where several bones fit, the highest id wins.
void WalkFindRoles(CNode** table, int entries, WalkRoles* r) {
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[id];
    if (!b) continue;
    if (!b->Prev) r->root = b;
    if (WalkTimesListed(b, r->elbowL)) r->shoulderL = b;
    if (WalkTimesListed(b, r->elbowR)) r->shoulderR = b;
    if (WalkTimesListed(b, r->kneeL)) r->hipL = b;
    if (WalkTimesListed(b, r->kneeR)) r->hipR = b;
    if (b->Prev == r->kneeL) r->footL = b;
    if (b->Prev == r->kneeR) r->footR = b;
    if (b->Prev == r->elbowL) r->handL = b;
    if (b->Prev == r->elbowR) r->handR = b;
  }
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[id];
    if (b && r->hipL && r->hipR && WalkTimesListed(b, r->hipL) + WalkTimesListed(b, r->hipR) == 2) r->pelvis = b;
  }
  if (!r->pelvis) return;
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[id];
    if (!b || b == r->hipL || b == r->hipR) continue;
    if (WalkTimesListed(b, r->pelvis) || b->Prev == r->pelvis) r->torso = b;
  }
}

// Writes of one generation: single Euler components and root translations of
// keys inside 0..1023.
struct WalkWriter {
  int W = 0;  // swing component (0 x, 2 z)
  int Y = 2;  // sway component

  static bool InKeys(long long k) { return k >= 0 && k < NODE_KEYS; }
  void Set(CNode* b, int axis, long long k, float v) const {
    if (b && InKeys(k)) (&b->KeyEuler[k].x)[axis] = v;
  }
  float Get(const CNode* b, int axis, long long k) const { return (&b->KeyEuler[k].x)[axis]; }
  void AddRootY(CNode* root, long long k, float v) const {
    if (root && InKeys(k)) root->KeyTranslate[k].y += v;
  }
};

struct WalkSavedPose {
  CQuaternion q;
  CVector e, s, t;
};

}  // namespace

void cycletree(CTree* tree, int c, int d) {
  if (!tree || !tree->Root) return;
  const long long last = (long long)c + d - 1;
  if (c < 0 || c >= NODE_KEYS || last < 0 || last >= NODE_KEYS) return;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int entries = tree->Bones(table.data());
  for (int id = 0; id < entries; ++id) {
    CNode* b = table[id];
    if (!b) continue;
    if (d >= 2) {
      const CVector e = b->KeyEuler[c], t = b->KeyTranslate[c];
      const CQuaternion q = b->KeyQuaternion[c];
      for (int j = c; j < last; ++j) {
        b->KeyEuler[j] = b->KeyEuler[j + 1];
        b->KeyTranslate[j] = b->KeyTranslate[j + 1];
        b->KeyQuaternion[j] = b->KeyQuaternion[j + 1];
      }
      b->KeyEuler[last] = e;
      b->KeyTranslate[last] = t;
      b->KeyQuaternion[last] = q;
    } else {
      b->KeyEuler[last] = b->KeyEuler[c];
      b->KeyTranslate[last] = b->KeyTranslate[c];
      b->KeyQuaternion[last] = b->KeyQuaternion[c];
    }
  }
}

float hauteur_y(CTree* tree, int c, int d) {
  if (!tree || !tree->Root || c < 0 || c >= TREE_MAX_IDS) return 0;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int entries = tree->Bones(table.data());
  if (c >= entries || !table[c] || !tree->GrowMatrices(entries)) return 0;
  std::vector<WalkSavedPose> saved(entries);
  for (int id = 0; id < entries; ++id)
    if (CNode* b = table[id]) saved[id] = WalkSavedPose{b->Quaternion, b->Euler, b->Scale, b->Translate};
  CMatrix id;
  id.Id();
  tree->CalcMatrix(id, tree->Root);
  tree->ReadKey(d);
  tree->CalcMatrix(id, tree->Root);
  const float h = tree->Matrices[c].m[13];
  for (int k = 0; k < entries; ++k)
    if (CNode* b = table[k]) {
      b->Quaternion = saved[k].q;
      b->Euler = saved[k].e;
      b->Scale = saved[k].s;
      b->Translate = saved[k].t;
    }
  tree->CalcMatrix(id, tree->Root);
  return h;
}

int DoFrameWalkRunJump(CTree* tree, int mode, int key, int n, int elbowL, int elbowR, float steplen,
                       float bassin, float gap, int kneeL, int kneeR) {
  if (isnan(steplen) || steplen < 0) return 0;
  if (!tree || !tree->Root) return -1;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int entries = tree->Bones(table.data());
  const int ids[4] = {elbowL, elbowR, kneeL, kneeR};
  for (int id : ids)
    if (id < 0 || id >= entries || !table[id]) return -1;
  WalkRoles r;
  r.elbowL = table[elbowL];
  r.elbowR = table[elbowR];
  r.kneeL = table[kneeL];
  r.kneeR = table[kneeR];
  WalkFindRoles(table.data(), entries, &r);
  if (!r.root) r.root = tree->Root;
  // An elbow or knee without a listing parent leaves its shoulder or hip undefined.
  if (!r.shoulderL || !r.shoulderR || !r.hipL || !r.hipR) return -1;
  if (mode < 0 || mode > 4) return 1;

  float ymax = -10000000.0f, ymin = 10000000.0f;
  for (int id = 0; id < entries; ++id)
    if (CNode* b = table[id]) {
      if (b->Pivot.y > ymax) ymax = b->Pivot.y;
      if (b->Pivot.y < ymin) ymin = b->Pivot.y;
    }
  const float H = ymax - ymin;
  if (!(H != 0) || isnan(H)) return 0;
  if (key < 0 || key >= NODE_KEYS || n < 1) return 1;

  const float A = atanf(steplen / H);
  const float Ah = A * 57.29578f;
  WalkWriter w;
  float S, m;
  const float dx = r.shoulderL->Pivot.x - r.shoulderR->Pivot.x;
  const float dz = r.shoulderL->Pivot.z - r.shoulderR->Pivot.z;
  if (fabsf(dx) > fabsf(dz)) {
    w.W = 0, w.Y = 2;
    S = dx < 0 ? -1.0f : 1.0f;
    m = dz;
  } else {
    w.W = 2, w.Y = 0;
    S = dz < 0 ? -1.0f : 1.0f;
    m = dx;
  }
  const float T = m >= 0 ? 1.0f : -1.0f;
  const float G = S * T * gap;
  const float B = bassin;
  const int W = w.W, Y = w.Y;
  // Poses whose first-half key lies past 1023 write nothing.
  const int poses = n < NODE_KEYS - key ? n : NODE_KEYS - key;
  const float inv = 1.0f / (float)n;

  if (mode == 4) {
    static const float P[8][6] = {
        {-0.2f, -0.13f, 0, 0, -0.25f, 0},    // root
        {0.4f, 0.3f, 0, 0, 0.6f, 0},         // left hip
        {0.4f, 0, 0, -0.05f, 0.6f, 0},       // right hip
        {-0.5f, -0.4f, 0.1f, 0, -0.65f, 0},  // left knee
        {-0.5f, 0, 0.1f, 0, -0.65f, 0},      // right knee
        {0.4f, 0, -0.4f, -0.4f, 0.4f, 0},    // each foot
        {-0.45f, 0, 0.5f, 0.9f, 0.3f, 0},    // left shoulder
        {-0.45f, 0.3f, 0.5f, 0.9f, 0.3f, 0}, // right shoulder
    };
    const float J = -260.0f * S * steplen / H;
    const int foot = r.footL ? r.footL->Id : -1;
    const float h0 = foot >= 0 ? hauteur_y(tree, foot, key) : 0.0f;
    for (int i = 0; i < poses; ++i) {
      const float u = (float)i * inv;
      int g = (int)truncf(5.0f * u);
      if (g > 4) g = 4;
      const float t = 5.0f * u - (float)g;
      float v[8];
      for (int row = 0; row < 8; ++row) v[row] = J * (P[row][g] + t * (P[row][g + 1] - P[row][g]));
      const int k = key + i;
      w.Set(r.root, W, k, v[0]);
      w.Set(r.hipL, W, k, v[1]);
      w.Set(r.hipR, W, k, v[2]);
      w.Set(r.kneeL, W, k, v[3]);
      w.Set(r.kneeR, W, k, v[4]);
      w.Set(r.footL, W, k, v[5]);
      w.Set(r.footR, W, k, v[5]);
      w.Set(r.shoulderL, W, k, v[6]);
      w.Set(r.shoulderR, W, k, v[7]);
      w.Set(r.elbowL, W, k, 0.2f * J);
      w.Set(r.elbowR, W, k, 0.2f * J);
      const float h = foot >= 0 ? hauteur_y(tree, foot, k) : 0.0f;
      const float a = 1.5f * u < 1.0f ? 1.5f * u : 1.0f;
      w.AddRootY(r.root, k, steplen * sinf(-kWalkPi * a) - h + h0);
    }
    return 1;
  }

  float R = 0;
  switch (mode) {
    case 0: R = 0.125f * H * sinf(A); break;
    case 1: R = 0.075f * H * sinf(0.3f * A); break;
    case 2: R = 0.35f * H * sinf(0.7f * A); break;
    default: R = 0.225f * H * sinf(2.0f * A); break;
  }
  for (int i = 0; i < poses; ++i) {
    const float u = (float)i * inv;
    const float s = sinf(kWalkPi * u);
    const long long k0 = (long long)key + i, k1 = (long long)key + n + i;
    const float a = 1.0f - 2.0f * u, b = 2.0f * u - 1.0f;  // falling and rising ramps
    const float ru = 1.0f - u;
    w.AddRootY(r.root, k0, -(R * (1.0f - s)));
    w.AddRootY(r.root, k1, -(R * (1.0f - s)));
    if (mode == 2) {
      w.Set(r.root, W, k0, -0.35f * Ah * u);
      w.Set(r.root, W, k1, 0.35f * Ah * u);
      w.Set(r.pelvis, Y, k0, S * B * (u - 0.5f));
      w.Set(r.pelvis, Y, k1, S * B * (0.5f - u));
    } else {
      w.Set(r.pelvis, Y, k0, S * B * b);
      w.Set(r.pelvis, Y, k1, S * B * a);
    }
    w.Set(r.torso, Y, k0, S * 1.05f * B * a);
    w.Set(r.torso, Y, k1, S * 1.05f * B * b);
    if (mode == 0 || mode == 3 || mode == 1) {
      // hip, knee, foot, shoulder, elbow coefficients
      const float ch = mode == 0 ? 1.0f : mode == 3 ? 2.0f : 0.3f;
      const float ck = mode == 0 ? 1.6f : mode == 3 ? 4.4f : 0.48f;
      const float cf = mode == 0 ? 0.6f : mode == 3 ? 2.2f : -0.3f;
      const float cs = mode == 0 ? 0.6f : mode == 3 ? 2.2f : 0.18f;
      w.Set(r.hipL, W, k0, S * ch * Ah * a);
      w.Set(r.hipL, W, k1, S * ch * Ah * b);
      w.Set(r.hipL, Y, k0, -G * (1.0f - s));
      w.Set(r.hipL, Y, k1, -G * (1.0f - s));
      w.Set(r.hipR, W, k0, -S * ch * Ah * a);
      w.Set(r.hipR, W, k1, -S * ch * Ah * b);
      w.Set(r.hipR, Y, k0, G * (1.0f - s));
      w.Set(r.hipR, Y, k1, G * (1.0f - s));
      w.Set(r.kneeR, W, k1, S * ck * Ah * s);
      w.Set(r.kneeL, W, k0, S * ck * Ah * s);
      w.Set(r.footL, W, k0, S * cf * Ah * u);
      w.Set(r.footL, W, k1, S * cf * Ah * ru);
      w.Set(r.footR, W, k0, S * cf * Ah * u);
      w.Set(r.footR, W, k1, S * cf * Ah * ru);
      if (mode == 1) {
        w.Set(r.shoulderL, W, k0, S * cs * Ah * b);
        w.Set(r.shoulderL, W, k1, S * cs * Ah * a);
        w.Set(r.shoulderR, W, k0, S * cs * Ah * a);
        w.Set(r.shoulderR, W, k1, S * cs * Ah * b);
        w.Set(r.elbowL, W, k0, S * 0.612f * Ah * u);
        w.Set(r.elbowL, W, k1, S * 0.612f * Ah * ru);
        w.Set(r.elbowR, W, k0, S * 0.612f * Ah * ru);
        w.Set(r.elbowR, W, k1, S * 0.612f * Ah * u);
        w.Set(r.handR, W, k0, S * 0.3f * Ah * u);
        w.Set(r.handR, W, k1, S * 0.3f * Ah * ru);
        w.Set(r.handL, W, k0, S * 0.3f * Ah * u);
        w.Set(r.handL, W, k1, S * 0.3f * Ah * ru);
      } else {
        const float ce = mode == 0 ? 2.04f : 3.08f;
        w.Set(r.shoulderR, W, k0, S * cs * Ah * a);
        w.Set(r.shoulderR, W, k1, S * cs * Ah * b);
        w.Set(r.shoulderL, W, k0, S * cs * Ah * b);
        w.Set(r.shoulderL, W, k1, S * cs * Ah * a);
        w.Set(r.elbowR, W, k0, -S * ce * Ah * u);
        w.Set(r.elbowR, W, k1, -S * ce * Ah * ru);
        w.Set(r.elbowL, W, k0, -S * ce * Ah * ru);
        w.Set(r.elbowL, W, k1, -S * ce * Ah * u);
        if (mode == 3 && W == 0) {
          // Elbow twist: Euler y follows the swing just written.
          const long long ks[2] = {k0, k1};
          for (long long k : ks) {
            if (!WalkWriter::InKeys(k)) continue;
            r.elbowR->KeyEuler[k].y -= w.Get(r.elbowR, W, k);
            r.elbowL->KeyEuler[k].y += w.Get(r.elbowL, W, k);
          }
        }
      }
    } else {
      w.Set(r.hipL, W, k0, S * 0.5f * Ah * a);
      w.Set(r.hipL, W, k1, S * 0.5f * Ah * b);
      w.Set(r.hipL, Y, k0, -G * (1.0f - s));
      w.Set(r.hipL, Y, k1, -G * (1.0f - s));
      w.Set(r.hipR, W, k0, S * 0.9f * Ah * a);
      w.Set(r.hipR, W, k1, S * 0.9f * Ah * b);
      w.Set(r.hipR, Y, k0, -G * (1.0f - s));
      w.Set(r.hipR, Y, k1, -G * (1.0f - s));
      w.Set(r.footL, W, k0, -S * 0.9f * Ah * u);
      w.Set(r.footL, W, k1, -S * 0.9f * Ah * ru);
      w.Set(r.footR, W, k0, -S * 0.9f * Ah * u);
      w.Set(r.footR, W, k1, -S * 0.9f * Ah * ru);
      w.Set(r.shoulderR, W, k0, S * 0.24f * Ah * b);
      w.Set(r.shoulderR, W, k1, S * 0.24f * Ah * a);
      w.Set(r.elbowR, W, k0, S * 0.816f * Ah * u);
      w.Set(r.elbowR, W, k1, S * 0.816f * Ah * ru);
      w.Set(r.handR, W, k0, S * 0.4f * Ah * u);
      w.Set(r.handR, W, k1, S * 0.4f * Ah * ru);
      w.Set(r.shoulderL, W, k0, S * 0.35f * Ah * b);
      w.Set(r.shoulderL, W, k1, S * 0.35f * Ah * a);
      w.Set(r.elbowL, W, k0, S * 1.19f * Ah * u);
      w.Set(r.elbowL, W, k1, S * 1.19f * Ah * ru);
      w.Set(r.handL, W, k0, S * 0.5f * Ah * u);
      w.Set(r.handL, W, k1, S * 0.5f * Ah * ru);
    }
  }
  const int turns = mode == 0 || mode == 2 ? 1 : mode == 3 ? 3 : 0;
  // The rotation covers the keys written, cut at 1023.
  const long long span = 2LL * n < NODE_KEYS - key ? 2LL * n : NODE_KEYS - key;
  for (int t = 0; t < turns; ++t) cycletree(tree, key, (int)span);
  return 1;
}

static int WalkSetup(CTree* tree, int mode, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                     float steplen, float bassin, float gap) {
  if (nbposes < 3) nbposes = 2;
  return DoFrameWalkRunJump(tree, mode, key, nbposes, elbowL, elbowR, steplen, bassin, gap, kneeL, kneeR);
}

int setupWalkBiped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                   float steplen, float bassin, float gap) {
  return WalkSetup(tree, 0, key, elbowL, elbowR, kneeL, kneeR, nbposes, steplen, bassin, gap);
}

int setupWalkQuadriped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                       float steplen, float bassin, float gap) {
  return WalkSetup(tree, 1, key, elbowL, elbowR, kneeL, kneeR, nbposes, steplen, bassin, gap);
}

int setupRunQuadriped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                      float steplen, float bassin, float gap) {
  return WalkSetup(tree, 2, key, elbowL, elbowR, kneeL, kneeR, nbposes, steplen, bassin, gap);
}

int setupRunBiped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                  float steplen, float bassin, float gap) {
  return WalkSetup(tree, 3, key, elbowL, elbowR, kneeL, kneeR, nbposes, steplen, bassin, gap);
}

int setupJumpBiped(CTree* tree, int key, int elbowL, int elbowR, int kneeL, int kneeR, int nbposes,
                   float steplen, float bassin, float gap) {
  return WalkSetup(tree, 4, key, elbowL, elbowR, kneeL, kneeR, nbposes, steplen, bassin, gap);
}
