// Fuzzes the skeleton tools on one bound object, its temporary nodes and a bone
// tree. The input layout is that of the mesh operation harnesses (an operation
// byte, twelve argument bytes, a source byte, then primitive picks or object
// blocks: fuzz/mesh_ops_common.h); the bytes after them give, in order: the
// node count (1 to 256), the link count and the (parent, child) pairs, which
// may make cycles, self-links, shared children and a 129th child; a binding
// byte stream (two slots per vertex, any 16-bit value among them); the tree's
// parent bytes, or with source bit 7 a 32-bit length and a stored tree record.
// The operation byte picks the tool (with source bit 6, a kernel of the bone
// panels), the arguments its node ids, modes, keys and counts. Afterwards
// every object must keep its corners inside its vertex array and the node
// table its count.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

// Not every helper of the shared header is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "fuzz/mesh_ops_common.h"
#include "fuzz/bone_staging.h"
#pragma GCC diagnostic pop
#include "foundation/matrix.h"
#include "modelling/bones/attach.h"
#include "modelling/bones/autoweights.h"
#include "modelling/bones/bonenaming.h"
#include "modelling/bones/boneoffsets.h"
#include "modelling/bones/boneposing.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/facegroups.h"
#include "modelling/bones/floods.h"
#include "modelling/bones/hairchains.h"
#include "modelling/bones/inversecinematic.h"
#include "modelling/bones/keyedit.h"
#include "modelling/bones/keyranges.h"
#include "modelling/bones/marker.h"
#include "modelling/bones/morphcompile.h"
#include "modelling/bones/nodal.h"
#include "modelling/bones/nodedelete.h"
#include "modelling/bones/nodelayouts.h"
#include "modelling/bones/nodereduce.h"
#include "modelling/bones/reducestrict.h"
#include "modelling/bones/rotations.h"
#include "modelling/bones/poses.h"
#include "modelling/bones/programmed.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/bones/smoothweights.h"
#include "modelling/bones/spikes.h"
#include "modelling/bones/templates.h"
#include "modelling/bones/tempnodes.h"
#include "modelling/bones/virtualground.h"
#include "modelling/bones/transforms.h"
#include "modelling/bones/treemirror.h"
#include "modelling/bones/treeseparate.h"
#include "modelling/bones/voxelaffect.h"
#include "modelling/bones/walk.h"

namespace bone_kernels_fuzz {

using namespace bone_staging;


void Lists(int form, const Args& g, CObject3D* o, const Nodes& t, CTree* tree) {
  switch (form) {
    case 0:
      REC_NB_NODES = 0;
      recursSkinNode(tree, tree->Root);
      for (int k = 0; k < REC_NB_NODES; ++k) PREV_RECNODES(k);
      break;
    case 1:
      REC_NB_NODES = 0;
      nodingSkinNode(NodeAt(t, NodeId(g[1], t.count)));
      break;
    case 2:
      N_NODENEXTS = NODENEXTS_DEPTH = 0;
      NEXTS(1, NodeAt(t, NodeId(g[1], t.count)));
      break;
    case 3: ReplaceIndexC(o, BoneValue(g[1], g[2]), BoneValue(g[3], g[4])); break;
    default: SizeIndex(o, BoneValue(g[1], g[2])); break;
  }
}

void Primitives(int form, const Args& g, CObject3D* o, Nodes& t) {
  CNode* a = NodeAt(t, NodeId(g[1], t.count));
  switch (form) {
    case 0: SetPrev(a); break;
    case 1: recursPivotsTag(a); break;
    case 2: deleteNode(o, t.n, t.count, a); break;
    case 3: RecursReplaceNodingNode(o, NodeId(g[2], t.count), a); break;
    case 4: ReplaceNodingIndex(o, BoneValue(g[2], g[3]), BoneValue(g[4], g[5])); break;
    case 5: FormatIndicesAndWeights(o); break;
    default: CopyDataNode(a, NodeAt(t, NodeId(g[2], t.count))); break;
  }
}


void Motion(int form, const Args& g, CObject3D* o, CTree* tree) {
  switch (form) {
    case 0:
      DoFrameWalkRunJump(tree, g[1] % 6, Key(g[2]), Count(g[3]) % 8, TreeId(g[4], tree), TreeId(g[5], tree),
                         Number(g[6]), Number(g[7]), Number(g[8]), TreeId(g[9], tree), TreeId(g[10], tree));
      break;
    case 1: cycletree(tree, Key(g[1]), Count(g[2])); break;
    case 2: hauteur_y(tree, TreeId(g[1], tree), Key(g[2])); break;
    case 3: InvertAnimBones(tree, g[3] & 1 ? Key(g[1]) : g[1] * 4 - 8, Key(g[2])); break;
    case 4: Unkeying(o); break;
    default: {
      const int count = 1 + g[1] % 4;
      CMatrix m[4];
      for (int k = 0; k < count; ++k) {
        m[k].Id();
        m[k].RotationDegre(Angle(g[2 + k]), Angle(g[3 + k]), 0);
        m[k].m[13] = Number(g[6 + k]);
      }
      const int n = g[5] % 3 == 0 ? Count(g[11]) : count;
      if (g[1] / 4 % 3 == 0) CalculatePosesHazard(o, m, n > count ? count : n);
      else if (g[1] / 4 % 3 == 1) CalculatePosesWind(o, m, n > count ? count : n, g[10] & 1);
      else CalculatePosesWind2(o, m, n > count ? count : n, g[10] & 1);
      Unkeying(o);
      break;
    }
  }
}

// Mirror scales: one axis, none, two, or odd factors.
CVector Mirror(uint8_t b) {
  static const CVector s[8] = {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}, {-2, 1, 1}, {1, 0, 1}};
  return s[b % 8];
}

void Binding(int form, const Args& g, CObject3D* o, CObject3D* other, Nodes& t, CTree* tree) {
  switch (form) {
    case 0: ApplyTranslationTree(o, tree, Vec(g, 1)); break;
    case 1:
      o->Rot = CVector{Angle(g[1]), Angle(g[2]), Angle(g[3])};
      ApplyTransformTree(o, tree, Key(g[4]));
      break;
    case 2:
      o->Rot = CVector{Angle(g[1]), Angle(g[2]), Angle(g[3])};
      ApplyTransformNoding(o, t.n, t.count, Key(g[4]));
      break;
    case 3: ApplyTranslationNoding(t.n, t.count, Vec(g, 1)); break;
    case 4: ApplyScalingTreeMulM(o, tree, Mirror(g[1]), g[2] & 1); break;
    case 5: RecursNodingTag(o, t.n, t.count, NodeId(g[1], t.count)); break;
    case 6: {
      NodingSeparation out{};
      if (SeparateNodingTree(o, t.n, t.count, NodeId(g[1], t.count), &out) == 1) {
        Check(out.A);
        Check(out.B);
        DeleteObject(out.A);
        DeleteObject(out.B);
        for (int i = 0; i < out.count; ++i) delete out.nodes[i];
      }
      break;
    }
    case 7: {
      o->Calculate();
      other->Calculate();
      OBJAdjacent(o, other);
      OBJNear(o, other);
      break;
    }
    default: {
      char name[16];
      for (int i = 0; i < 15; ++i) name[i] = char(g[i % 12] | 1);
      name[15] = 0;
      downcase2(name);
      break;
    }
  }
}


// Face tags as the generators leave them before the voxel affectation: slot 0
// below the node count or 6666, faces tagged 1 when no corner has 6666.
void PrepareVoxel(const Args& g, CObject3D* o) {
  nRNT_Nodes = 1 + g[9] % 64;
  for (int i = 0; i < o->nVertices; ++i)
    if ((i + g[10]) % (2 + g[11] % 5) == 0) SetBoneIndex(o->Vertices[i], 0, 6666);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const int n = o->nVertices;
    const bool in = f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
    o->Faces[i].tag = in && BoneIndex(o->Vertices[f.v0], 0) != 6666 && BoneIndex(o->Vertices[f.v1], 0) != 6666 &&
                      BoneIndex(o->Vertices[f.v2], 0) != 6666;
  }
}

void Floods(int form, const Args& g, CObject3D* o, CObject3D* other) {
  switch (form) {
    case 0:
      if (o->nFaces > 0 && AllFaceCornersValid(*o)) {
        o->SetFaces();
        SArea(&o->Faces[g[1] % o->nFaces]);
      }
      break;
    case 1: {
      CVector a = Vec(g, 1), b = Vec(g, 4), n = Vec(g, 7), q = Vec(g, 9);
      DistancePlan(a, b, n);
      MarkerBoxBox(a, b, n, q);
      break;
    }
    case 2:
      for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = (i + g[1]) % (1 + g[2] % 4);
      ReorderTag10(o);
      break;
    case 3:
      if (!VoxelSized(o)) break;
      PrepareVoxel(g, o);
      start_percent = 0.6f, length_percent = 0.2f;
      AffectCloseVoxel(o);
      break;
    case 4:
      if (AllFaceCornersValid(*o) && o->nFaces > 0) {
        PrepareVoxel(g, o);
        for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag ? 0 : 1;
        closiecorres.Build(o);
        TagClosieToClosie(o, Index(g[1], g[2], o->nFaces), 2 + g[3] % 4);
        if (o->nVertices > 0) FillIt(o, g[4] % o->nVertices, 7);
        closiecorres.Release();
      }
      break;
    default: {
      // The marker: a sphere probed into the object.
      if (!AllFaceCornersValid(*o) || o->nFaces == 0) break;
      CObject3D* marker = new CObject3D;
      marker->Sphere(1.0f, 4 + g[1] % 12);
      marker->SetFaces();
      o->SetFaces();
      o->Calculate();
      marker->Calculate();
      MarkerMarks marks;
      marks.Prepare(o);
      const CVector p = Vec(g, 2);
      const float r = fabsf(Number(g[5])) + 0.01f;
      if (g[6] & 1)
        IntersectMarkerFacesRelax(p, Vec(g, 7), r, marker, o, marks);
      else
        IntersectMarkerFaces(p, Vec(g, 7), r, marker, o, marks);
      CVector centres[MARKER_MAX_OPENINGS];
      float sizes[MARKER_MAX_OPENINGS];
      const int n = GetSelectedGroupNodes(marker, o, centres, sizes, marks);
      if (n < 0 || n > MARKER_MAX_OPENINGS) __builtin_trap();
      if (g[6] & 2) {
        for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
        std::vector<unsigned short> mark((size_t)o->nFaces, 1);
        TagCloseToCloseFaces2(o, Index(g[8], g[9], o->nFaces), 3, mark.data());
      }
      (void)other;
      DeleteObject(marker);
      break;
    }
  }
}

void Reductions(int form, const Args& g, CObject3D* o, CTree* tree) {
  switch (form) {
    case 0: ReduceTreeStrict(o, tree->Root, Count(g[1])); break;
    case 1: TagGroupCloseToCloseObjectTagFull(o); break;
    case 2: RecalculateIndexAndWeightsGroups(o, g[1] % 4 - 1 + (g[1] > 250 ? 10 : 0)); break;
    case 3: RecalculateIndexAndWeightsMore(o, g[1] & 1); break;
    case 4: {
      int marks[256] = {};
      recursTreeObject(o, tree->Root, marks);
      Shared(o, tree->Root, Count(g[2]));
      break;
    }
    default:
      for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
      if (o->nFaces > 0) TagCloseToCloseFacesFull(o, Index(g[1], g[2], o->nFaces), 0, 1 + g[3] % 5);
      break;
  }
}

CNode* TreeBone(CTree* t, int id) {
  CNode* out = nullptr;
  if (t->Root) {
    t->ResetFlags();
    t->GetNodeById(t->Root, &out, id);
  }
  return out;
}

void Kinematics(int form, const Args& g, CObject3D* o, CTree* tree) {
  switch (form) {
    case 0: {
      CVector out;
      CQuaternion q;
      q.SetEuler(Angle(g[4]), Angle(g[5]), Angle(g[6]));
      CNVEulers(Vec(g, 1), q, &out);
      break;
    }
    case 1: tree->Fix2Eulers(); break;
    case 2: tree->Fix2Quats(); break;
    case 3:
      tree->MatrixPalette();
      tree->FixThePose();
      break;
    case 4:
      BuildBoneChain(TreeBone(tree, TreeId(g[1], tree)), tree->Root);
      if (g[2] & 1) CalcMatricesAndLengths();
      else CalcMatricesAndLengthsIC();
      break;
    case 5:
      if (g[4] & 1) DoInverseCinematic(tree, TreeId(g[1], tree), Number(g[2]), Number(g[3]), Number(g[5]));
      else DoInverseCinematicNoScale(tree, TreeId(g[1], tree), Number(g[2]), Number(g[3]), Number(g[5]));
      break;
    default: {
      CTree* t = new CTree;
      if (g[1] & 1) t->Biped();
      else t->Quadriped();
      if (g[1] & 1) FitBiped(o, t);
      else FitQuadriped(o, t);
      FreeTree(t);
      break;
    }
  }
}

// Releases the n nodes a generator left in RNT_Nodes.
void DropGenerated(int n) {
  for (int i = 0; i < n && i < RNT_NODES_MAX; ++i) {
    delete RNT_Nodes[i];
    RNT_Nodes[i] = nullptr;
  }
  nRNT_Nodes = 0;
}

void Generators(int form, const Args& g, CObject3D* o, CObject3D* other, Nodes& t) {
  if (!VoxelSized(o) || !VoxelSized(other)) return;
  if (g[1] & 1)  // base faces: every k-th from a start
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = (short)(i % (1 + g[2] % 9) == g[3] % 3);
  switch (form) {
    case 0:
      DropGenerated(NodalTreeFromFaces(o, 1 + g[4] % 4));
      break;
    case 1:
      DropGenerated(NodalSpikeFromFaces(o, 1 + g[4] % 2));
      break;
    default:
      other->Coo = Vec(g, 5);
      other->Rot = CVector{Angle(g[8]), Angle(g[9]), Angle(g[10])};
      AddObjectToNoding(o, t.n, t.count, other->Duplicate2());
      nRNT_Nodes = 0;
      break;
  }
}

void TableTools(int form, const Args& g, CObject3D* o, Nodes& t) {
  const int id = NodeId(g[1], t.count);
  switch (form) {
    case 0: OptimizeNode(o, t.n, t.count, NodeAt(t, id), NodeAt(t, NodeId(g[2], t.count))); break;
    case 1: DeleteNode(o, t.n, t.count, id); break;
    case 2: SanitizerAndCleaning(o, t.n, t.count); break;
    case 3: DeleteWOPivotsAfter(o, t.n, t.count, id); break;
    case 4: MergePrevNext(o, t.n, t.count, id); break;
    case 5: {
      CNode* n = NodeAt(t, id);
      CountNextNode(n);
      HauteurNextNode(n);
      DistanceNextNode(n);
      IsNode(o, id);
      break;
    }
    case 6: ReduceTreeStrictClose(o, t.n, t.count); break;
    case 7: ReduceTreeEnding(o, t.n, t.count, g[2] & 1, Count(g[3])); break;
    case 8: ReduceTreeEndingFromSelected(o, t.n, t.count, g[2] & 1, Count(g[3]), id); break;
    case 9: ReduceTreeEndingFromSelectedLast(o, t.n, t.count, g[2] & 1, Count(g[3]), id); break;
    case 10: ReduceTreeSons(o, t.n, t.count); break;
    case 11: DeleteFirstNode(o, t.n, t.count); break;
    case 12: MergeNode(o, t.n, t.count, NodeAt(t, id), NodeAt(t, NodeId(g[2], t.count))); break;
    case 13: OPTIMIZEBONES(o, t.n, t.count); break;
    case 14: OPTIMIZEBONESMORE(o, t.n, t.count); break;
    default: SUBDIVISEBONES(o, t.n, t.count); break;
  }
}

void Weights(int form, const Args& g, CObject3D* o, Nodes& t, CTree* tree) {
  switch (form) {
    case 0: CalculateWeightsTree(o, t.n, t.count); break;
    case 1: APPROXBONES(o, t.n, t.count); break;
    case 2: NodeClose(t.n, t.count, Vec(g, 1)); break;
    case 3: SmoothWeights(o); break;
    case 4: SmoothWeightsFromSelected(o, g[1] & 1, g[1] & 2); break;
    case 5:
      if (InitLinkedVertices(o) && o->nVertices > 0) {
        int out[64], n = 0;
        GetListLinkedVertices(o, g[1] % o->nVertices, out, &n, 64);
      }
      FreeLinkedVertices();
      break;
    case 6: {
      tree->MatrixPalette();
      CNode* a = TreeBone(tree, TreeId(g[1], tree));
      CNode* b = TreeBone(tree, TreeId(g[2], tree));
      if (g[3] & 1) CalcWeights(o, a, b);
      else CalcWeightsMore(o, a, b, TreeBone(tree, TreeId(g[4], tree)));
      break;
    }
    case 7:
      tree->MatrixPalette();
      SmoothWeightsBones(o, tree, g[1] % 4);
      break;
    case 8:
      tree->MatrixPalette();
      SmoothWeightsBonesCalc(o, tree, g[1] % 4);
      break;
    case 9:
      tree->MatrixPalette();
      SmoothWeightsBonesMore(o, tree, g[1] % 4);
      break;
    default: SmoothWeightsNoding(o, t.n, t.count, g[1] % 4); break;
  }
}

// The bone panels' kernels: key editing, naming, node layouts and the
// programmed animations (source bit 6).
void PanelKernels(int form, const Args& g, CObject3D* o, Nodes& t, CTree* tree) {
  const int sel = TreeId(g[1], tree), K = Key(g[2]);
  switch (form) {
    case 0: KeyGet(tree, K), KeySet(tree, Key(g[3])); break;
    case 1: KeySetAll(tree), KeyResetPose(tree), KeyResetNode(tree, sel); break;
    case 2: KeyResetAll(tree), KeyResetNodeAllKeys(tree, sel, K), KeySetNodeAllKeys(tree, sel, K); break;
    case 3: KeyDeleteFrame(tree, K); break;
    case 4:
      CopyRecursNode(tree, sel);
      PasteRecurs(tree, TreeId(g[3], tree));
      PasteAll(tree, TreeId(g[4], tree), K);
      break;
    case 5: KeyframeInterpolation(tree, K), InsertKeyframeInterpolation(tree, Key(g[3])); break;
    case 6:
      tree->MatrixPalette();
      FixThePoseObject(o, tree);
      break;
    case 7: ApplyTransformKey(o, tree, K); break;
    case 8: ConvertToEulers(tree), ConvertToQuaternions(tree); break;
    case 9:
      BackupAnimation(tree);
      RestoreBackupAnim(tree, K);
      FreeBackupAnim();
      break;
    case 10: ResetEulersKeys(tree, sel, K, Count(g[3])), ResetTranslateKeys(tree, sel, K, Count(g[4])); break;
    case 11:
      BipedNodeNames(o, tree, g[3] & 1);
      ResetNodeNames(tree);
      break;
    case 12:
      NodeLayoutCommand(30209u + g[3] % 8 + 256u * (g[4] % 32), o, t.n, t.count, g[5] & 1, g[5] & 2);
      break;
    case 13: ConvertBonesTreeNames(tree); break;
    case 14: PoseRandom(tree, 35329 + g[3] % 4, sel); break;
    case 15: {
      const int S = g[4] & 1 ? Key(g[3]) : g[3] * 4, E = Key(g[5]);
      switch (g[6] % 8) {
        case 0: MiniplayCrop(tree, S, E, K); break;
        case 1: MiniplayMove(tree, S, E, K); break;
        case 2: MiniplayCopyKeys(tree, S, E, K); break;
        case 3: MiniplayAnimTimes(tree, S, E, K, 2 + g[7] % 3); break;
        case 4: MiniplayAnimSymetry(tree, S, E, K, g[7] % 3); break;
        case 5: MiniplayLessAmplitude(tree, S, E, K, g[7] & 1); break;
        case 6: MiniplayRepeat(tree, sel, S, E, K, 1 + g[7] % 4, g[8] & 1); break;
        default:
          tree->MatrixPalette();
          AnimateRecursLikeHairs(tree, sel, S, E);
          break;
      }
      break;
    }
    case 16: {
      BonePosingKeys keys;
      keys.space = g[7] & 1, keys.leftShift = g[7] & 2, keys.rightShift = g[7] & 4;
      keys.leftControl = g[7] & 8, keys.leftOption = g[7] & 16;
      const int prev = TreeId(g[3], tree), axis = g[4] % 4, sign = g[5] & 1 ? 1 : -1;
      const float r = fabsf(Number(g[6]));
      switch (g[8] % 7) {
        case 0: BonePosingTranslate(tree, sel, prev, r, axis, sign, keys); break;
        case 1: BonePosingRotate(tree, sel, prev, axis, sign, keys); break;
        case 2: BonePosingLength(tree, sel, sign); break;
        case 3: BonePosingAllFramesTranslate(tree, sel, r, K, axis, sign, keys); break;
        case 4: BonePosingAllFramesScale(tree, sel, K, axis, sign, keys); break;
        case 5: BonePosingTorsion(tree, sel, axis, sign); break;
        default: BonePosingAllFramesTorsion(tree, sel, K, axis, sign); break;
      }
      break;
    }
    case 17:
      switch (g[8] % 14) {
        case 0: FixActualNode(tree, sel, K); break;
        case 1: ActualNodeAxis(tree, sel, K, g[4] % 4); break;
        case 2: TransNodeAxis(tree, sel, K, g[4] % 4); break;
        case 3: AdaptNode(tree, sel, K); break;
        case 4: NodePoseDifferences(tree, sel, K, g[5] & 1); break;
        case 5: DifferencesStartEnd(tree, sel, Key(g[3]), Key(g[4]), g[5] & 1); break;
        case 6: AdaptGround(tree, sel, K); break;
        case 7: FixAndAdaptGround(tree, sel, K); break;
        case 8: ApplyGround(tree, sel, K); break;
        case 9: RecenterTree(o, tree, sel, K); break;
        case 10: AdaptTranslate(tree, sel, K); break;
        case 11: AddTranslate(tree, sel, K); break;
        default: ResetTranslate(tree, sel, K, g[5] & 1); break;
      }
      break;
    case 18: {
      // The ground: the selected faces of the object's copy (or none).
      for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = (short)((i + g[3]) % (1 + g[4] % 5) == 0);
      float y = 0, h = 0;
      CObject3D* ground = nullptr;
      VirtualGroundPick(o, g[5] & 1, y, ground);
      VirtualGroundHeight(ground, Number(g[6]), Number(g[7]), h);
      tree->MatrixPalette();
      CVector point;
      if (g[8] & 1) VirtualGroundFit(o, tree, sel, ground, y);
      else VirtualGroundSet(o, tree, sel, ground, g[8] & 2, y, point);
      if (ground) VirtualGroundRelease(ground);
      break;
    }
    case 19: {
      std::vector<CObject3D*> morphs;
      CompileMorphing(o, tree, 1 + (g[3] & 1), g[4] & 128 ? Key(g[4]) % 9 : g[4] % 9, g[5] & 1, g[6], &morphs);
      for (CObject3D* m : morphs) {
        Check(m);
        DeleteObject(m);
      }
      break;
    }
    default:
      SinusoidKeys(tree, 26113 + g[3] % 3 + 256 * (g[4] % 7), sel, K, Angle(g[5]), Count(g[6]), Count(g[7]));
      break;
  }
}

}  // namespace bone_kernels_fuzz

using namespace bone_kernels_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  const Args& g = in.g;
  CObject3D* o = in.a;
  Bytes rest{in.rest, in.rest ? in.restSize : 0};
  nRNT_Nodes = 0;
  Nodes nodes;
  StageNodes(rest, &nodes);
  StageBinding(rest, o);
  CTree* tree = StageTree(rest, in.source & 128);
  const int op = in.op;
  if (in.source & 64) {
    PanelKernels(op % 21, g, o, nodes, tree);
  } else {
    switch (op % 10) {
      case 0: Lists(op / 10 % 5, g, o, nodes, tree); break;
      case 1: Primitives(op / 10 % 7, g, o, nodes); break;
      case 2: Motion(op / 10 % 6, g, o, tree); break;
      case 3: Binding(op / 10 % 9, g, o, in.b, nodes, tree); break;
      case 4: Floods(op / 10 % 6, g, o, in.b); break;
      case 5: Reductions(op / 10 % 6, g, o, tree); break;
      case 6: Kinematics(op / 10 % 7, g, o, tree); break;
      case 7: Generators(op / 10 % 3, g, o, in.b, nodes); break;
      case 8: TableTools(op / 10 % 16, g, o, nodes); break;
      default: Weights(op / 10 % 11, g, o, nodes, tree); break;
    }
  }
  CheckKept(o);
  CheckNodes(nodes);
  nodes.Free();
  FreeTree(tree);
  DeleteObject(in.a);
  DeleteObject(in.b);
  return 0;
}
