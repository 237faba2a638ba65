// The bone tree of the selected object: a ring at each posed pivot, glow links to
// the children, the chosen bone's cross and, with right Alt held, the names.
#include "editor/viewport/bonetree.h"

#include <string.h>  // Required for: memcpy()

#include "editor/state/extra_vprims.h"  // Required for: TOGGLE_SHOWBONESANDJOINTS, PREV_SELECTED_PIVOT
#include "editor/state/modes.h"         // Required for: SELECTED_PIVOT
#include "editor/text/editinput.h"      // Required for: TabKeys
#include "editor/toolkit/fonte.h"       // Required for: Rfont
#include "editor/viewport/bonemarkers.h"  // Required for: NodeChildCount(), PosedPivot()
#include "editor/viewport/lines.h"      // Required for: DrawLine(), DrawLineSel(), DrawLine2()
#include "editor/viewport/project.h"    // Required for: ProjectFull()
#include "modelling/bones/bonetree.h"         // Required for: CNode, CTree
#include "render/api.h"                 // Required for: Render
#include "scene/qel.h"                  // Required for: Scene (its ring)

namespace {

const int kRightAlt = 336;

// Names come from scene files: copied with an end, whatever the record held.
void DrawName(const CNode* n, const ScreenPoint& s) {
  char name[sizeof n->Name];
  memcpy(name, n->Name, sizeof name);
  name[sizeof name - 1] = 0;
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Rfont.AffString2(s.x - 16, s.y, name, 1, 1, 0.7f, 0.3f);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}

}  // namespace

void DrawNode(CTree* tree, CNode* node, float size) {
  if (!FirstVisit(tree, node)) return;

  const CVector p = PosedPivot(tree, node);
  const bool selected = node->Id == SELECTED_PIVOT;
  if (selected) {
    Scene.DrawCircle(p, kCross * size, 1, 0, 0, kBonePull);
    Scene.DrawCircle(p, kRing * size, 1, 0, 0, kBonePull);
    Scene.DrawCircle(p, kBigRing * size, 1, 0, 0, kBonePull);
  } else if (node->Id == PREV_SELECTED_PIVOT) {
    Scene.DrawCircle(p, kCross * size, 1, 0, 0, kBonePull);
  } else {
    Scene.DrawCircle(p, kRing * size, 1, 1, 0, kBonePull);
  }

  const ScreenPoint a = ProjectFull(p);
  const int n = NodeChildCount(node);
  if (a.depth > 0) {
    if (TabKeys[kRightAlt]) DrawName(node, a);
    if (selected) {
      const float h = kCross * size;
      const CVector axes[3] = {{h, 0, 0}, {0, h, 0}, {0, 0, h}};
      for (const CVector& e : axes) DrawLine2(p - e, p + e, 1, 0, 0, kBonePull);
    }
    for (int i = 0; i < n; ++i) {
      const CNode* child = node->Childs[i];
      if (!child) continue;
      const ScreenPoint c = ProjectFull(PosedPivot(tree, child));
      if (!(c.depth > 0)) continue;
      if (selected)
        DrawLineSel(a.x, a.y, c.x, c.y);
      else
        DrawLine(a.x, a.y, c.x, c.y);
    }
  }
  for (int i = 0; i < n; ++i) {
    CNode* child = node->Childs[i];
    if (child && child != tree->Root) DrawNode(tree, child, size);
  }
}
