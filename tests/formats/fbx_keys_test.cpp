// FBX limb keys into bone keys: the sampling rule, 24 samples a take at the
// take's length, rotations against the rest rotation, translations in the
// bone's space, the take loop, and the merge of coinciding limbs (checked
// against a plain search of every pair).
#include <gtest/gtest.h>
#include <math.h>

#include <memory>
#include <random>
#include <vector>

#include "formats/basic3d.h"
#include "formats/fbx_keys.h"
#include "modelling/bones/bonetree.h"

namespace {

void AddKeys(CList<ANM>& list, std::initializer_list<ANM> keys) {
  for (const ANM& k : keys) list.Add(k);
}

// A mesh owning its limbs (the mesh's list does not own them).
struct Rig {
  BASIC3D model;
  BASIC3D_Mesh mesh;
  std::vector<std::unique_ptr<BASIC3D_Limb>> limbs;
  std::vector<std::unique_ptr<CNode>> bones;
  CNode* table[BASIC3D_MESH_NODES] = {};

  ~Rig() { mesh.limbRefs.Free(); }
  BASIC3D_Limb* Limb(int bone) {
    limbs.emplace_back(new BASIC3D_Limb());
    BASIC3D_Limb* l = limbs.back().get();
    l->BoneIndex = bone;
    mesh.limbRefs.Add(l);
    if (bone >= 0 && bone < BASIC3D_MESH_NODES && !table[bone]) {
      bones.emplace_back(new CNode());
      table[bone] = bones.back().get();
    }
    return l;
  }
  void Child(BASIC3D_Limb* parent, BASIC3D_Limb* child) {
    parent->Children[parent->nChildren++] = child;
    child->Parent = parent;
  }
};

// Reference rotation: q = (cos(a/2), axis sin(a/2)) in double, products in double.
struct Q {
  double s, x, y, z;
};
Q Mul(const Q& a, const Q& b) {
  return {a.s * b.s - a.x * b.x - a.y * b.y - a.z * b.z, a.s * b.x + a.x * b.s + a.y * b.z - a.z * b.y,
          a.s * b.y - a.x * b.z + a.y * b.s + a.z * b.x, a.s * b.z + a.x * b.y - a.y * b.x + a.z * b.s};
}
Q Axis(int axis, double degrees) {
  const double h = degrees * M_PI / 360.0;
  Q q{cos(h), 0, 0, 0};
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = sin(h);
  return q;
}
Q Euler(double x, double y, double z) { return Mul(Mul(Axis(2, z), Axis(1, y)), Axis(0, x)); }

void ExpectQ(const CQuaternion& got, const Q& want, const char* what) {
  EXPECT_NEAR(got.s, want.s, 1e-5) << what;
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TEST(FbxKeys, SamplingRuleTable) {
  CList<ANM> one, three, empty;
  AddKeys(one, {{100, 7}});
  AddKeys(three, {{0, 1}, {10, 3}, {20, -1}});
  struct Row {
    CList<ANM>* keys;
    float t, value;
  };
  const Row rows[] = {
      {&one, -5, 7},    {&one, 500, 7},    {&three, -1, 1},  {&three, 0, 1},   {&three, 10, 3},
      {&three, 5, 2},   {&three, 15, 1},   {&three, 20, -1}, {&three, 99, -1},
  };
  for (const Row& r : rows) EXPECT_FLOAT_EQ(FBXSampleKeys(r.keys, r.t), r.value) << r.t;
  FBXSampleKeys(&three, 15);
  EXPECT_EQ(three.Current, three.Last);  // the cursor stays on the key reached
  EXPECT_FLOAT_EQ(valueInterpolateScaleKeys(&three, 2.5f, 2, 9), 2);
  EXPECT_FLOAT_EQ(valueInterpolateScaleKeys(&empty, 2.5f, 2, 9), 9);
  EXPECT_FLOAT_EQ(valueNoInterpolateScaleKeys(&three, 1, 9), 3);
  EXPECT_FLOAT_EQ(valueNoInterpolateScaleKeys(&three, 7, 9), -1);
  EXPECT_FLOAT_EQ(valueNoInterpolateScaleKeys(&empty, 0, 9), 9);
}

TEST(FbxKeys, TakeLengthGivesTwentyFourSamplesEndingOnTheEnd) {
  Rig rig;
  rig.model.globalSettings[0] = 46186158000.0f;
  rig.model.globalSettingCount = 1;
  BASIC3D_Limb* l = rig.Limb(3);
  l->Translation.Init(1, 2, 3);
  AddKeys(l->Tracks[0][0], {{0, 1}, {46186158000.0f, 24}});
  CNode* bone = rig.table[3];
  bone->KeyTranslate[24].Init(7, 7, 7);
  EXPECT_EQ(FBXCompileANMMesh(&rig.model, &rig.mesh, 0, rig.table, 0), 24);
  for (int k = 0; k < 24; ++k) {
    // tx at k/23 of the take: 1 + 23 k / 23; d = (tx - 1, -2, -3), negated.
    EXPECT_NEAR(bone->KeyTranslate[k].x, -(float)k, 2e-4) << k;
    EXPECT_FLOAT_EQ(bone->KeyTranslate[k].y, 2) << k;
    EXPECT_FLOAT_EQ(bone->KeyTranslate[k].z, 3) << k;
  }
  EXPECT_NEAR(bone->KeyTranslate[23].x, -23, 1e-5);
  EXPECT_FLOAT_EQ(bone->KeyTranslate[24].x, 7);  // past the take: untouched
}

TEST(FbxKeys, RotationsAgainstTheRestRotation) {
  Rig rig;
  rig.model.globalSettings[0] = 1000;
  BASIC3D_Limb* yOnly = rig.Limb(0);
  yOnly->Rotation.Init(10, 20, 30);
  AddKeys(yOnly->Tracks[4][0], {{0, 40}, {1000, 86}});
  BASIC3D_Limb* none = rig.Limb(1);
  none->Rotation.Init(-15, 5, 60);
  rig.table[1]->KeyTranslate[5].Init(4, 5, 6);
  FBXCompileANMMesh(&rig.model, &rig.mesh, 0, rig.table, 0);
  for (int k : {0, 11, 23}) {
    const double y = 40 + 46.0 * k / 23;
    ExpectQ(rig.table[0]->KeyQuaternion[k], Mul(Euler(10, 20, 30), Euler(10, y, 30)), "keys on Y only");
    ExpectQ(rig.table[1]->KeyQuaternion[k], Euler(-15, 5, 60), "no rotation keys: the rest itself");
    EXPECT_FLOAT_EQ(rig.table[0]->KeyEuler[k].x + rig.table[0]->KeyEuler[k].y, 0);
  }
  // Without translation keys the positions stay.
  EXPECT_FLOAT_EQ(rig.table[1]->KeyTranslate[5].y, 5);
}

TEST(FbxKeys, TranslationsTurnIntoTheBoneSpaceAndMatricesAreKept) {
  Rig rig;
  rig.model.globalSettings[0] = 100;
  BASIC3D_Limb* l = rig.Limb(2);
  l->Translation.Init(1, 2, 3);
  AddKeys(l->Tracks[0][0], {{0, 5}});
  // Pose: a quarter turn about z (x -> y); link: a quarter turn about x (y -> z).
  l->PoseMatrix.Id();
  l->PoseMatrix.m[0] = 0, l->PoseMatrix.m[1] = 1, l->PoseMatrix.m[4] = -1, l->PoseMatrix.m[5] = 0;
  l->PoseMatrix.m[12] = 50;
  l->TransformLink.Id();
  l->TransformLink.m[5] = 0, l->TransformLink.m[6] = 1, l->TransformLink.m[9] = -1, l->TransformLink.m[10] = 0;
  l->TransformLink.m[14] = 9;
  l->Transform.Id();
  l->Transform.m[13] = 4;
  FBXCompileANMMesh(&rig.model, &rig.mesh, 0, rig.table, 0);
  // d = (5 - 1, -2, -3) -> pose (2, 4, -3) -> link (2, 3, 4), negated.
  const CVector& p = rig.table[2]->KeyTranslate[10];
  EXPECT_NEAR(p.x, -2, 1e-5);
  EXPECT_NEAR(p.y, -3, 1e-5);
  EXPECT_NEAR(p.z, -4, 1e-5);
  EXPECT_FLOAT_EQ(rig.table[2]->ImportMatrix[0].m[13], 4);
  EXPECT_FLOAT_EQ(rig.table[2]->ImportMatrix[1].m[14], 9);
  // The rotation axes are the link's rows: rest about its X, Y (world z), Z (world -y).
  BASIC3D_Limb* turned = rig.Limb(4);
  turned->Rotation.Init(0, 90, 0);
  turned->TransformLink = l->TransformLink;
  FBXCompileANMMesh(&rig.model, &rig.mesh, 0, rig.table, 0);
  ExpectQ(rig.table[4]->KeyQuaternion[0], Axis(2, 90), "Y about the link's second row");
}

TEST(FbxKeys, TakeLoopInactiveLimbsAndBounds) {
  Rig rig;
  rig.model.globalSettingCount = 3;
  for (int t = 0; t < 3; ++t) rig.model.globalSettings[t] = 230;
  BASIC3D_Limb* l = rig.Limb(0);
  for (int t = 0; t < 3; ++t) AddKeys(l->Tracks[0][t], {{0, (float)-t}});
  BASIC3D_Limb* off = rig.Limb(1);
  off->Active = 0;
  off->Transform.m[12] = 8;
  AddKeys(off->Tracks[0][0], {{0, -1}});
  rig.table[0]->KeyTranslate[72].Init(5, 5, 5);
  BASIC3D_Limb* outside = rig.Limb(BASIC3D_MESH_NODES + 5);  // no bone: skipped
  AddKeys(outside->Tracks[0][0], {{0, 1}});
  EXPECT_EQ(FBXCompileANM(&rig.model, &rig.mesh, rig.table), 72);
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 24; ++k) EXPECT_FLOAT_EQ(rig.table[0]->KeyTranslate[24 * t + k].x, (float)t) << t << " " << k;
  EXPECT_FLOAT_EQ(rig.table[0]->KeyTranslate[72].x, 5);
  EXPECT_FLOAT_EQ(rig.table[1]->KeyTranslate[0].x, 0);  // not sampled
  EXPECT_FLOAT_EQ(rig.table[1]->ImportMatrix[0].m[12], 8);  // matrices still set
  // Keys past the bone's arrays are dropped, the rest of the take written.
  EXPECT_EQ(FBXCompileANMMesh(&rig.model, &rig.mesh, 0, rig.table, NODE_KEYS - 4), 24);
  EXPECT_FLOAT_EQ(rig.table[0]->KeyTranslate[NODE_KEYS - 1].x, 0);
  BASIC3D empty;
  EXPECT_EQ(FBXCompileANM(&empty, &rig.mesh, rig.table), 0);
  // Binary form: the bone by NodeIndex.
  l->NodeIndex = 1;
  rig.table[1]->KeyTranslate[30].Init(3, 3, 3);
  EXPECT_EQ(FBXCompileBinaryANM(&rig.model, &rig.mesh, rig.table), 72);
  EXPECT_FLOAT_EQ(rig.table[1]->KeyTranslate[30].x, 1);
}

TEST(FbxKeys, CoincidingLeavesMergeAndComplexLimbsDoNot) {
  Rig rig;
  BASIC3D_Limb* root = rig.Limb(0);
  BASIC3D_Limb* a = rig.Limb(1);
  BASIC3D_Limb* b = rig.Limb(2);
  rig.Child(root, a);
  rig.Child(root, b);
  a->TransformLink.m[12] = 1;
  b->TransformLink.m[12] = 1.0005f;
  b->Translation.Init(3, 4, 5);
  b->Rotation.Init(1, 2, 3);
  b->PoseMatrix.m[0] = 2;
  a->nWeights = 0;
  b->nWeights = 4;
  for (int t = 0; t < BASIC3D_LIMB_TAKES; t += 7) AddKeys(a->Tracks[1][t], {{0, 1}});
  AddKeys(a->Tracks[4][0], {{0, 1}});
  int i = -1, j = -1;
  reaffectnodes(&rig.model, &rig.mesh);
  EXPECT_FLOAT_EQ(a->Pivot.x, 1);
  EXPECT_EQ(a->Parent, b);
  ASSERT_EQ(b->nChildren, 1);
  EXPECT_EQ(b->Children[0], a);
  ASSERT_EQ(root->nChildren, 1);
  EXPECT_EQ(root->Children[0], b);
  EXPECT_EQ(a->Merged, 1);
  EXPECT_EQ(a->Unmerged + b->Unmerged, 0);
  EXPECT_EQ(a->Active, 0);
  EXPECT_EQ(b->Active, 1);
  EXPECT_FLOAT_EQ(a->Translation.y, 4);
  EXPECT_FLOAT_EQ(a->Rotation.z, 3);
  EXPECT_FLOAT_EQ(a->PoseMatrix.m[0], 2);
  EXPECT_FLOAT_EQ(a->TransformLink.m[12], 1.0005f);
  for (int t = 0; t < BASIC3D_LIMB_TAKES; ++t) EXPECT_EQ(a->Tracks[1][t].Count(), 0);
  EXPECT_EQ(a->Tracks[4][0].Count(), 1);  // rotation lists stay
  EXPECT_EQ(SearchDouble(&rig.mesh, &i, &j), 0);
  // Compiled: the merged limb gets no keys.
  rig.model.globalSettingCount = 1;
  rig.model.globalSettings[0] = 10;
  rig.table[1]->KeyQuaternion[3].Init(9, 9, 9, 9);
  FBXCompileANM(&rig.model, &rig.mesh, rig.table);
  EXPECT_FLOAT_EQ(rig.table[1]->KeyQuaternion[3].s, 9);

  // One of the two has children that all have children: no merge.
  Rig other;
  BASIC3D_Limb* c = other.Limb(0);
  BASIC3D_Limb* d = other.Limb(1);
  BASIC3D_Limb* kid = other.Limb(2);
  BASIC3D_Limb* grandkid = other.Limb(3);
  other.Child(c, kid);
  other.Child(kid, grandkid);
  kid->TransformLink.m[12] = grandkid->TransformLink.m[12] = 50;
  kid->TransformLink.m[13] = 60;
  d->nWeights = 1;
  EXPECT_TRUE(ComplexLimb(c));
  EXPECT_FALSE(ComplexLimb(kid));
  reaffectnodes(&other.model, &other.mesh);
  EXPECT_EQ(d->Parent, nullptr);
  EXPECT_EQ(c->Merged + d->Merged, 0);
  EXPECT_EQ(getroot(&other.mesh), c);
  recursActive(c);
  EXPECT_EQ(c->Active + kid->Active + grandkid->Active, 0);
  EXPECT_EQ(d->Active, 1);
}

TEST(FbxKeys, MergeBelowItsPartnerMakesNoCycle) {
  Rig rig;
  BASIC3D_Limb* top = rig.Limb(0);
  BASIC3D_Limb* a = rig.Limb(1);
  BASIC3D_Limb* b = rig.Limb(2);
  rig.Child(top, a);
  rig.Child(a, b);  // b, a leaf, lies below a at the same place
  a->TransformLink.m[12] = b->TransformLink.m[12] = 5;
  top->TransformLink.m[12] = 100;
  b->nWeights = 1;
  reaffectnodes(&rig.model, &rig.mesh);
  EXPECT_EQ(a->Parent, b);
  EXPECT_EQ(b->Parent, top);
  int steps = 0;
  for (BASIC3D_Limb* p = a; p && steps < 10; p = p->Parent) ++steps;
  EXPECT_EQ(steps, 3);
}

// The merge as a plain search of every pair after each merge.
void PlainReaffect(BASIC3D_Mesh* mesh, std::vector<std::pair<int, int>>* merges) {
  std::vector<BASIC3D_Limb*> l;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) l.push_back(e->data);
  for (BASIC3D_Limb* x : l) x->Pivot = x->TransformLink.Translation(), x->Unmerged = 1, x->Active = 1;
  for (;;) {
    int a = -1, b = -1;
    for (int i = 0; i < (int)l.size() && a < 0; ++i)
      for (int j = i + 1; j < (int)l.size() && a < 0; ++j) {
        const CVector d = l[i]->Pivot - l[j]->Pivot;
        if (!(sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) >= SMALLF2) && !ComplexLimb(l[i]) && !ComplexLimb(l[j]) &&
            (l[i]->nWeights > 0 || l[j]->nWeights > 0) && l[i]->Unmerged && l[j]->Unmerged)
          a = i, b = j;
      }
    if (a < 0) return;
    merges->push_back({a, b});
    BASIC3D_Limb* A = l[a];
    BASIC3D_Limb* B = l[b];
    A->Unmerged = B->Unmerged = 0;
    for (BASIC3D_Limb* p = B->Parent; p; p = p->Parent)
      if (p == A) {  // as the merge does: B first takes A's place
        BASIC3D_Limb* q = B->Parent;
        for (int c = 0; c < q->nChildren; ++c)
          if (q->Children[c] == B) q->Children[c] = q->Children[--q->nChildren];
        B->Parent = A->Parent;
        if (A->Parent) A->Parent->Children[A->Parent->nChildren++] = B;
        break;
      }
    if (BASIC3D_Limb* p = A->Parent)
      for (int c = 0; c < p->nChildren; ++c)
        if (p->Children[c] == A) {
          p->Children[c] = p->Children[--p->nChildren];
          break;
        }
    A->Parent = B;
    bool has = false;
    for (int c = 0; c < B->nChildren; ++c) has = has || B->Children[c] == A;
    if (!has) B->Children[B->nChildren++] = A;
  }
}

TEST(FbxKeys, GridMergeFindsThePairsOfThePlainSearch) {
  std::mt19937 random(85);
  for (int round = 0; round < 20; ++round) {
    Rig grid, plain;
    const int n = 40 + round * 3;
    std::vector<int> parent(n);
    for (int i = 0; i < n; ++i) {
      // Pivots on a coarse lattice with a little noise: many near pairs.
      const float x = (float)(random() % 4) + (float)(random() % 3) * 0.0004f;
      const float y = (float)(random() % 3) + (round % 4 == 3 && random() % 5 == 0 ? NAN : 0.0f);
      const float z = (float)(random() % 2) * 0.0007f;
      const int w = random() % 3 == 0 ? 1 : 0;
      parent[i] = i > 0 && random() % 3 ? (int)(random() % i) : -1;
      for (Rig* r : {&grid, &plain}) {
        BASIC3D_Limb* l = r->Limb(i);
        l->TransformLink.m[12] = x, l->TransformLink.m[13] = y, l->TransformLink.m[14] = z;
        l->nWeights = w;
        if (parent[i] >= 0 && r->limbs[parent[i]]->nChildren < 8) r->Child(r->limbs[parent[i]].get(), l);
      }
    }
    std::vector<std::pair<int, int>> merges;
    PlainReaffect(&plain.mesh, &merges);
    reaffectnodes(&grid.model, &grid.mesh);
    int merged = 0;
    for (int i = 0; i < n; ++i) {
      BASIC3D_Limb* g = grid.limbs[i].get();
      BASIC3D_Limb* p = plain.limbs[i].get();
      merged += g->Merged;
      EXPECT_EQ(g->Unmerged, p->Unmerged) << round << " limb " << i;
      const int gp = g->Parent ? g->Parent->BoneIndex : -1, pp = p->Parent ? p->Parent->BoneIndex : -1;
      EXPECT_EQ(gp, pp) << round << " limb " << i;
    }
    EXPECT_EQ(merged, (int)merges.size()) << round;
  }
}

}  // namespace
