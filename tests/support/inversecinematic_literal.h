// The bone solver written step by step: the whole reduced chain recomputed
// after every turned joint. The tests compare the solver with it bit for bit.
#pragma once

#include <math.h>

#include "foundation/quaternion.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/inversecinematic.h"
#include "modelling/bones/rotations.h"

// scaled: target = bone + 8 x offset, else bone - offset.
inline void InverseCinematicLiteral(CTree* tree, int id, CVector offset, bool scaled) {
  if (!tree || !tree->Root) return;
  CNode* bone = nullptr;
  tree->GetNodeById(tree->Root, &bone, id);
  if (!bone || BuildBoneChain(bone, tree->Root) == 0) return;
  CalcMatricesAndLengthsIC();
  if (nlist < 3) return;
  const CVector target = scaled ? positions[0] + 8.0f * offset : positions[0] - offset;
  int last = nlist - 2;
  if (listnode[nlist - 1]->NbChilds == 1) --last;
  for (int sweep = 0; sweep < 10; ++sweep)
    for (int j = 1; j <= last; ++j) {
      const CVector end = positions[0];
      if ((target - end).Norme() <= 0.001f) continue;
      CVector a = target - positions[j];
      CVector b = end - positions[j];
      CVector axis;
      axis.cross(a, b);
      const float la = a.Norme(), lb = b.Norme(), lc = axis.Norme();
      if (!(la > 0) || !(lb > 0) || !(lc > 0) || !isfinite(1 / la) || !isfinite(1 / lb) || !isfinite(1 / lc))
        continue;
      axis *= 1 / lc;
      a *= 1 / la;
      b *= 1 / lb;
      const float angle = -acosf(fmaxf(-1.0f, fminf(1.0f, a.dot(b))));
      if (fabsf(angle) <= 0.001f) continue;
      const CVector w = angle * axis;
      CQuaternion& q = listnode[j]->Quaternion;
      CQuaternion pure;
      pure.Init(0, w.x, w.y, w.z);
      const CQuaternion d = HamiltonProduct(pure, q);  // q + 1/2 (0, w) (x) q
      q.Init(q.s + 0.5f * d.s, q.x + 0.5f * d.x, q.y + 0.5f * d.y, q.z + 0.5f * d.z);
      q.Normalise();
      CalcMatricesAndLengthsIC();
    }
}
