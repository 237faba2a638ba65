// Bone markers: rings and links in the 2D line batch; sizes are fractions of
// the object's radius passed by the caller.
#include "editor/viewport/bonemarkers.h"

#include <math.h>  // Required for: sqrtf(), cosf(), sinf()

#include "editor/state/extra_vprims.h"  // Required for: TOGGLE_SHOWBONESANDJOINTS, PREV_SELECTED_PIVOT, SELECTED_TEMP_NODE
#include "editor/state/modes.h"         // Required for: SELECTED_PIVOT
#include "editor/text/editinput.h"      // Required for: xMouse, yMouse
#include "editor/viewport/lines.h"      // Required for: DrawLine(), DrawLine2()
#include "editor/viewport/project.h"    // Required for: ProjectFull(), PulledDepthFull()
#include "modelling/bones/bonetree.h"         // Required for: CNode, CTree
#include "render/api.h"                 // Required for: Render
#include "scene/qel.h"                  // Required for: Scene (its ring)

float DrawCircle(CVector p, float radius, float r, float g, float b, float pull) {
  const ScreenPoint c = ProjectFull(p);
  const float z = c.depth;
  if (!(z > 0)) return NODE_NO_HIT;
  const float s = radius * Render.focal / z;
  const float dx = (float)xMouse - c.x, dy = (float)yMouse - c.y;
  const float result = sqrtf(dx * dx + dy * dy) < s ? z : NODE_NO_HIT;
  const float d = PulledDepthFull(p, pull);
  if (!(s >= 0)) return result;  // a negative radius draws nothing
  const float W = (float)Render.width;
  // Capped before the cast, so that a huge ring (or an empty view) stays at 32.
  const int k = W > 0 ? (int)fminf(32 * sqrtf(s / W), 16) : 16;
  const int N = k + 16;
  const float step = 6.2831853f / (float)N;
  const float shifts[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int j = 0; j < N; ++j) {
    const float x1 = c.x + s * cosf(step * j), y1 = c.y + s * sinf(step * j);
    const float x2 = c.x + s * cosf(step * (j + 1)), y2 = c.y + s * sinf(step * (j + 1));
    for (const auto& o : shifts) Render.Line(x1 + o[0], y1 + o[1], d + SMALLF, 1, x2 + o[0], y2 + o[1], d, 1, 0, 0, 0);
  }
  for (int j = 0; j < N; ++j) {
    const float x1 = c.x + s * cosf(step * j), y1 = c.y + s * sinf(step * j);
    const float x2 = c.x + s * cosf(step * (j + 1)), y2 = c.y + s * sinf(step * (j + 1));
    Render.Line(x1, y1, d, 1, x2, y2, d, 1, r, g, b);
  }
  return result;
}

float DrawSingleNode(CNode* node, float size, int highlight) {
  if (!node || !TOGGLE_SHOWBONESANDJOINTS) return NODE_NO_HIT;
  const CVector p = node->Pivot;
  float result;
  if (node->Id == SELECTED_TEMP_NODE) {
    result = DrawCircle(p, kRing * size, 1, 0, 0, kBonePull);
    const float h = kCross * size;
    const CVector axes[3] = {{h, 0, 0}, {0, h, 0}, {0, 0, h}};
    for (const CVector& e : axes) DrawLine2(p - e, p + e, 1, 0, 0, kBonePull);
  } else if (highlight) {
    result = DrawCircle(p, kRing * size, 0, 0.4f, 1, kBonePull);
  } else {
    result = DrawCircle(p, kRing * size, 1, 1, 0, kBonePull);
  }
  const ScreenPoint a = ProjectFull(p);
  const int n = NodeChildCount(node);
  for (int i = 0; i < n; ++i) {
    const CNode* child = node->Childs[i];
    if (!child) continue;
    const ScreenPoint e = ProjectFull(child->Pivot);
    DrawLine(a.x, a.y, e.x, e.y);
  }
  return result;
}

void DrawNodeOld(CTree* tree, CNode* node, float size) {
  if (!FirstVisit(tree, node)) return;
  const CVector p = PosedPivot(tree, node);
  if (node->Id == SELECTED_PIVOT || node->Id == PREV_SELECTED_PIVOT) {
    Scene.DrawCircle(p, kCross * size, 1, 0, 0, kBonePull);
    Scene.DrawCircle(p, kRing * size, 1, 0, 0, kBonePull);
    Scene.DrawCircle(p, kBigRing * size, 1, 0, 0, kBonePull);
  } else {
    Scene.DrawCircle(p, kRing * size, 1, 1, 0, kBonePull);
  }
  const int n = NodeChildCount(node);
  const ScreenPoint a = ProjectFull(p);
  if (a.depth > 0) {
    for (int i = 0; i < n; ++i) {
      const CNode* child = node->Childs[i];
      if (!child) continue;
      const ScreenPoint e = ProjectFull(PosedPivot(tree, child));
      if (e.depth > 0) Render.Line(a.x, a.y, e.x, e.y, 0.75f, 0.75f, 0.75f);
    }
  }
  for (int i = 0; i < n; ++i) {
    CNode* child = node->Childs[i];
    if (child && child != tree->Root) DrawNodeOld(tree, child, size);
  }
}

int NodeChildCount(const CNode* n) {
  if (n->NbChilds < 0) return 0;
  return n->NbChilds < NODE_MAX_CHILDS ? n->NbChilds : NODE_MAX_CHILDS;
}

CVector PosedPivot(const CTree* tree, const CNode* n) {
  if (!tree->Matrices || n->Id < 0 || n->Id >= tree->MatrixCount) return n->Pivot;
  return n->Pivot * tree->Matrices[n->Id];
}

bool FirstVisit(CTree* tree, CNode* node) {
  if (!tree || !node || !TOGGLE_SHOWBONESANDJOINTS) return false;
  if (node == tree->Root) tree->ResetFlags();
  if (node->Id < 0 || node->Id >= TREE_MAX_IDS) return false;  // no flag to keep: not drawn
  if (tree->Visited[node->Id]) return false;
  tree->Visited[node->Id] = 1;
  return true;
}
