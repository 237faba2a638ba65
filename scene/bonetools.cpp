// The scene's bone-tree tools: the segment walk of a tree, node picking and
// markers, mouse-ray tests, the segment-against-face test, bone bounding
// volumes, nearest-bone weights, bone-index smoothing, tree centres and the
// posing of a world object on its tree.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "foundation/debuglog.h"    // Required for: Log
#include "mesh/topology/normals.h"  // Required for: FaceNormalePrecalcBase2
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/bonetools.h"
#include "scene/qel.h"

int CircleArcCount(float r, float width) {
  int n = 0;
  if (r > 0 && width > 0) {
    const float k = sqrtf(r / width) * 32.0f;
    n = k >= 20.0f ? 20 : static_cast<int>(k);
  }
  return n + 12;
}

namespace {

int UsedChilds(const CNode* n) {
  if (n->NbChilds <= 0) return 0;
  return n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

// The palette matrix of an id; identity when the palette has none.
CMatrix PaletteOf(const CTree* tree, int id) {
  CMatrix m;
  if (tree->Matrices && id >= 0 && id < tree->MatrixCount) return tree->Matrices[id];
  m.Id();
  return m;
}

// One more record in the segment table, grown as needed; false (logged once a
// walk) when memory runs out.
bool AppendSegment(QEL* q, const CVector& a, const CVector& b, int node, int child, float weight) {
  NodeSegmentTable& t = q->Segments;
  if (q->SegmentCount >= t.Capacity) {
    const int capacity = t.Capacity > 0 ? 2 * t.Capacity : 256;
    void* grown = realloc(t.Records, sizeof(NodeSegment) * static_cast<size_t>(capacity));
    if (!grown) {
      Log("CalcSegmentsNode: no memory for more segment records");
      return false;
    }
    t.Records = static_cast<NodeSegment*>(grown);
    t.Capacity = capacity;
  }
  NodeSegment& s = t.Records[q->SegmentCount++];
  s.Start = a;
  s.End = b;
  s.Node = static_cast<short>(node);
  s.Child = static_cast<short>(child);
  s.Weight = weight;
  return true;
}

// The far end of the mouse ray from the camera; false without a renderer.
bool MouseRay(QEL* q, float mx, float my, const CVector& camera, CVector* far) {
  if (!q->Renderer) return false;
  const CVector p = q->PickViewSize[0] > 0 ? q->Renderer->PickVecteur(mx, my, q->PickViewSize[0], q->PickViewSize[1])
                                           : q->Renderer->PickVecteur(mx, my);
  *far = camera + (p - camera) * 1000.0f;
  return true;
}

bool RayHits(CObject3D* obj, const CVector& camera, const CVector& far) {
  CVector a = camera, b = far, c = camera;
  return obj->IntersectObjet(a, b, c);
}

// A point of view space through the projection and the viewport.
CVector ToScreen(C3DAPIBASE* api, const CVector& view) {
  CVector4 v;
  v.Init(view);
  v = v * api->proj;
  if (v.w != 0) {
    const float k = 1.0f / v.w;
    v.x *= k, v.y *= k, v.z *= k, v.w = 1;
  }
  v = v * api->screen;
  return CVector{v.x, v.y, v.z};
}

// The crossing test with the given normal; shared by both face tests.
inline int CrossFace(QEL* q, const CVector& A, const CVector& B, const CFace* face, const CVector& N) {
  CVector P;
  float t;
  if (!SegmentCrossesFace(A, B, face, N, &P, &t)) return 0;
  q->IntersectionPoint = P;
  return 1;
}

// The node of each id 0 .. n - 1 (null where the tree has none).
std::vector<CNode*> NodesById(CTree* tree) {
  std::vector<CNode*> nodes;
  if (!tree || !tree->Root) return nodes;
  int n = 0;
  tree->GetNbEntries(tree->Root, &n);
  nodes.assign(static_cast<size_t>(n), nullptr);
  for (int id = 0; id < n; ++id) tree->GetNodeById(tree->Root, &nodes[static_cast<size_t>(id)], id);
  return nodes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Segment walk, node picking and markers.

void QEL::CalcSegmentsNode(CTree* tree, CNode* node, int recursion) {
  if (!tree || !node) return;
  if (node->Id < 0 || node->Id >= TREE_MAX_IDS) return;
  // The palette is set first: its walks clear the visited flags.
  if (node == tree->Root && recursion == 0) {
    int n = 0;
    tree->GetNbEntries(tree->Root, &n);
    if (UseSavedPalette) {
      if (tree->GrowMatrices(n))
        for (int k = 0; k < n; ++k) tree->Matrices[k] = tree->Reference[k];
    } else {
      tree->MatrixPalette();
    }
    SegmentCount = 0;
  }
  if (node == tree->Root) tree->ResetFlags();
  if (tree->Visited[node->Id]) return;
  tree->Visited[node->Id] = 1;

  const CMatrix P = PaletteOf(tree, node->Id);
  const CVector A = node->Pivot * P;
  const int count = UsedChilds(node);
  for (int k = 0; k < count; ++k) {
    const CNode* c = node->Childs[k];
    if (!c) continue;
    const CVector B = c->Pivot * P;
    AppendSegment(this, A, B, node->Id, c->Id, static_cast<float>(count));
    if (SegmentLeafEnds && c->NbChilds <= 0) AppendSegment(this, B, B, node->Id, -1, 1.0f);
  }
  if (count == 0) AppendSegment(this, A, A, node->Id, -1, 1.0f);
  for (int k = 0; k < count; ++k)
    if (node->Childs[k] && node->Childs[k] != tree->Root) CalcSegmentsNode(tree, node->Childs[k], 1);
}

void QEL::CalcSegmentsNode(CTree* tree, CNode* node) { CalcSegmentsNode(tree, node, 0); }

int QEL::SelectNode(CTree* tree, CMatrix matrix, float mx, float my, CVector camera, float scale) {
  if (!tree || !tree->Root) return -1;
  SegmentLeafEnds = 0;
  UseSavedPalette = 0;
  CalcSegmentsNode(tree, tree->Root, 0);
  CVector far;
  if (!MouseRay(this, mx, my, camera, &far)) return -1;
  CObject3D* cube = new CObject3D;
  const float side = NodeCubeSize * scale;
  cube->Cube(side, side, side);
  int picked = -1;
  for (int i = 0; i < SegmentCount && picked < 0; ++i) {
    CMatrix M;
    M.Id();
    M.Translation(Segments[i].Start);
    M = M * matrix;
    CMatrix R = M.Transform();
    cube->Calculate(&M, &R);
    if (RayHits(cube, camera, far)) picked = Segments[i].Node;
  }
  DeleteObject(cube);
  return picked;
}

int QEL::AfficheTreeNodes(CTree* tree) {
  if (!tree || !tree->Root) return 0;
  UseSavedPalette = 0;
  SegmentLeafEnds = 0;
  CalcSegmentsNode(tree, tree->Root, 0);
  for (int i = 0; i < SegmentCount; ++i) DrawCircle(Segments[i].Start, NodeCubeSize * 0.5f, 1, 1, 0, 0);
  return 0;
}

void QEL::DrawCircle(CVector centre, float radius, float r, float g, float b, float bias) {
  C3DAPIBASE* api = Renderer;
  if (!api) return;
  const CVector view = centre * api->world * api->view;
  const float z = view.z;
  if (!(z > 0)) return;
  const CVector s = ToScreen(api, view);
  const float R = radius * api->focal / z;
  // The circle's depth: the centre moved `bias` view units towards the viewer.
  float depth = s.z;
  if (bias != 0) depth = z - bias > 0 ? ToScreen(api, view * ((z - bias) / z)).z : 0.0f;
  const int m = CircleArcCount(R, static_cast<float>(api->GetWidth()));
  const float step = 6.2831853f / static_cast<float>(m);
  const float offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const float outline = depth + SMALLF;
  for (int k = 0; k < m; ++k) {
    const float x1 = s.x + R * cosf(step * k), y1 = s.y + R * sinf(step * k);
    const float x2 = s.x + R * cosf(step * (k + 1)), y2 = s.y + R * sinf(step * (k + 1));
    for (const auto& o : offsets)
      api->Line(x1 + o[0], y1 + o[1], outline, 1, x2 + o[0], y2 + o[1], outline, 1, 0, 0, 0);
  }
  for (int k = 0; k < m; ++k) {
    const float x1 = s.x + R * cosf(step * k), y1 = s.y + R * sinf(step * k);
    const float x2 = s.x + R * cosf(step * (k + 1)), y2 = s.y + R * sinf(step * (k + 1));
    api->Line(x1, y1, depth, 1, x2, y2, depth, 1, r, g, b);
  }
}

void QEL::DrawCircle(CVector centre, float radius, float r, float g, float b) { DrawCircle(centre, radius, r, g, b, 0); }

// ---------------------------------------------------------------------------
// Mouse-ray and face tests.

int QEL::TestCube(CVector position, float sx, float sy, float sz, float mx, float my, CVector camera) {
  CVector far;
  if (!MouseRay(this, mx, my, camera, &far)) return 0;
  CObject3D* cube = new CObject3D;
  cube->Cube(sx, sy, sz);
  CMatrix M, R;
  M.Id();
  M.Translation(position);
  R.Id();
  cube->Calculate(&M, &R);
  const int hit = RayHits(cube, camera, far) ? 1 : 0;
  DeleteObject(cube);
  return hit;
}

int QEL::TestCubeVect(CVector point, float radius, int mx, int my) {
  C3DAPIBASE* api = Renderer;
  if (!api) return 0;
  const CVector view = point * api->view;
  if (!(view.z > 0)) return 0;
  const CVector s = ToScreen(api, view);
  const float dx = static_cast<float>(mx) - s.x, dy = static_cast<float>(my) - s.y;
  return sqrtf(dx * dx + dy * dy) < radius * api->focal / view.z ? 1 : 0;
}

int QEL::GetObject(CObject3D* obj, float mx, float my, CVector camera) {
  CVector far;
  if (!obj || !MouseRay(this, mx, my, camera, &far)) return 0;
  return RayHits(obj, camera, far) ? 1 : 0;
}

int QEL::IntersectFace(const CVector& a, const CVector& b, const CFace* face) {
  if (!face) return 0;
  return CrossFace(this, a, b, face, face->NormCalc);
}

int QEL::IntersectFaceSc(const CVector& a, const CVector& b, const CFace* face, float factor) {
  if (!face) return 0;
  return CrossFace(this, a, b, face, face->NormCalc * factor);
}

int QEL::IntSegment(const CVector& a, const CVector& b, const CVector& v) {
  CVector D = b - a;
  D.Normalise();
  const float den = D.dot(b) - D.dot(a);
  if (!(den != 0)) {
    ProjectedPoint = a;
    return 0;
  }
  const float t = (D.dot(v) - D.dot(a)) / den;
  ProjectedPoint = a + (b - a) * t;
  return t >= 0 && t < 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Skinning tools.

void QEL::CalcApproxCubes(CTree* tree, CMatrix matrix, CObject3D* obj, float factor) {
  if (!tree || !tree->Root || !obj) return;
  obj->Calculate();
  const std::vector<CNode*> nodes = NodesById(tree);
  const int n = static_cast<int>(nodes.size());
  for (int id = 0; id < n; ++id) {
    CNode* node = nodes[static_cast<size_t>(id)];
    if (!node) continue;
    const CVector S = node->Pivot * PaletteOf(tree, id) * matrix;
    auto influenced = [obj, id](int i) {
      unsigned short bones[4];
      GetBoneIndices(obj->Vertices[i], bones);
      return bones[0] == id || bones[1] == id;
    };
    const CNode* child = node->NbChilds == 1 ? node->Childs[0] : nullptr;
    if (child) {
      const CVector E = child->Pivot * PaletteOf(tree, child->Id) * matrix;
      CVector D = E - S;
      D.Normalise();
      const float den = D.dot(E) - D.dot(S);
      float largest = 0;
      for (int i = 0; i < obj->nVertices; ++i) {
        if (!influenced(i)) continue;
        const CVector& V = obj->Vertices[i].Calc;
        const float t = den != 0 ? (D.dot(V) - D.dot(S)) / den : 0.0f;
        const CVector P = S + (E - S) * t;
        ProjectedPoint = P;
        if ((V - S).Norme() > (V - E).Norme()) largest = std::max(largest, (P - V).Norme());
      }
      node->ApproxAxis = D;
      for (float& r : node->ApproxRadius) r = largest * factor;
      node->ApproxLength = (E - S).Norme();
    } else {
      float rx = 0, rz = 0, ry = 0;
      for (int i = 0; i < obj->nVertices; ++i) {
        if (!influenced(i)) continue;
        const CVector d = S - obj->Vertices[i].Calc;
        if (fabsf(d.x) > rx) rx = fabsf(d.x);
        if (fabsf(d.z) > rz) rz = fabsf(d.z);
        if (fabsf(d.y) > ry) ry = fabsf(d.y);
      }
      node->ApproxRadius[0] = node->ApproxRadius[2] = rx;
      node->ApproxRadius[1] = node->ApproxRadius[3] = rz;
      node->ApproxLength = ry;
      node->ApproxAxis.Init(0, 1, 0);
    }
  }
}

int QEL::AffectationWeights2(CObject3D* obj, CTree* tree) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices) {
    Log("AffectationWeights2: no object to weight");
    return -1;
  }
  const std::vector<CNode*> byId = NodesById(tree);
  std::vector<int> ids;
  std::vector<CVector> positions;
  for (size_t id = 0; id < byId.size(); ++id)
    if (byId[id]) {
      ids.push_back(static_cast<int>(id));
      positions.push_back(byId[id]->Pivot);
    }
  const int n = static_cast<int>(ids.size());
  if (n == 0) {
    Log("AffectationWeights2: the tree has no nodes");
    return -1;
  }
  std::vector<int> order(static_cast<size_t>(n));
  std::vector<float> dist(static_cast<size_t>(n));
  const int ranks = n < 3 ? n : 3;
  for (int v = 0; v < obj->nVertices; ++v) {
    CVertex& vx = obj->Vertices[v];
    for (int k = 0; k < n; ++k) {
      order[static_cast<size_t>(k)] = ids[static_cast<size_t>(k)];
      dist[static_cast<size_t>(k)] = (vx.Stok - positions[static_cast<size_t>(k)]).Norme();
    }
    // The first passes of the exchange sort: later positions strictly nearer
    // are swapped in, so equally near nodes keep their id order.
    for (int i = 0; i < ranks; ++i)
      for (int j = i + 1; j < n; ++j)
        if (dist[static_cast<size_t>(j)] < dist[static_cast<size_t>(i)]) {
          std::swap(dist[static_cast<size_t>(i)], dist[static_cast<size_t>(j)]);
          std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
        }
    // Ranks the tree cannot fill take the nearest node.
    const int first = order[0];
    const int second = n > 1 ? order[1] : first;
    const int third = n > 2 ? order[2] : first;
    const unsigned short bones[4] = {static_cast<unsigned short>(first), static_cast<unsigned short>(second),
                                     static_cast<unsigned short>(third), 0};
    SetBoneIndices(vx, bones);
    vx.Diffuse.Init(0.6f, 0.3f, 0.1f, 0.0f);
  }
  return 0;
}

int QEL::Fix_bugs(CObject3D* obj) {
  if (!obj || obj->nVertices <= 0 || !obj->Vertices || obj->nFaces <= 0 || !obj->Faces) return 0;
  const int nv = obj->nVertices;
  // Neighbours along the faces' edges, each vertex's list made distinct.
  std::vector<int> start(static_cast<size_t>(nv) + 1, 0);
  auto edges = [obj](int f, int e, int* a, int* b) {
    const CFace& face = obj->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    *a = c[e];
    *b = c[(e + 1) % 3];
  };
  for (int f = 0; f < obj->nFaces; ++f) {
    if (!FaceCornersValid(*obj, obj->Faces[f])) continue;
    for (int e = 0; e < 3; ++e) {
      int a, b;
      edges(f, e, &a, &b);
      ++start[static_cast<size_t>(a) + 1];
      ++start[static_cast<size_t>(b) + 1];
    }
  }
  for (int v = 0; v < nv; ++v) start[static_cast<size_t>(v) + 1] += start[static_cast<size_t>(v)];
  std::vector<int> list(static_cast<size_t>(start[static_cast<size_t>(nv)]));
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int f = 0; f < obj->nFaces; ++f) {
    if (!FaceCornersValid(*obj, obj->Faces[f])) continue;
    for (int e = 0; e < 3; ++e) {
      int a, b;
      edges(f, e, &a, &b);
      list[static_cast<size_t>(fill[static_cast<size_t>(a)]++)] = b;
      list[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = a;
    }
  }
  int changed = 0;
  std::vector<int> indices;
  for (int v = 0; v < nv; ++v) {
    int* first = list.data() + start[static_cast<size_t>(v)];
    int* last = list.data() + start[static_cast<size_t>(v) + 1];
    std::sort(first, last);
    last = std::unique(first, last);
    indices.clear();
    for (int* p = first; p != last; ++p) {
      if (*p == v) continue;
      unsigned short bones[4];
      GetBoneIndices(obj->Vertices[*p], bones);
      if (bones[0] <= 32767) indices.push_back(bones[0]);
    }
    std::sort(indices.begin(), indices.end());
    int best = -1, bestCount = 0;
    for (size_t i = 0; i < indices.size();) {
      size_t j = i;
      while (j < indices.size() && indices[j] == indices[i]) ++j;
      if (static_cast<int>(j - i) > bestCount) {
        bestCount = static_cast<int>(j - i);
        best = indices[i];
      }
      i = j;
    }
    unsigned short own[4];
    GetBoneIndices(obj->Vertices[v], own);
    if (best >= 0 && best != static_cast<short>(own[0]) && bestCount > 2) {
      own[0] = static_cast<unsigned short>(best);
      SetBoneIndices(obj->Vertices[v], own);
      changed = 1;
    }
  }
  return changed;
}

void QEL::TreesCenters() {
  const int n = nbWorld < SCENE_OBJECTS ? nbWorld : SCENE_OBJECTS;
  for (int i = 0; i < n; ++i)
    if (WorldTrees[i]) WorldTrees[i]->Centers();
}

void QEL::DOFrame(int n) {
  if (n < 0 || n >= nbWorld || n >= SCENE_OBJECTS) return;
  CObject3D* obj = World[n];
  CTree* tree = WorldTrees[n];
  if (!obj || !tree || !obj->Vertices) return;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    unsigned short bones[4];
    GetBoneIndices(v, bones);
    if (tree->Matrices && bones[0] < tree->MatrixCount)
      v.Calc = v.Stok * tree->Matrices[bones[0]];
    else
      v.Calc = v.Stok;
  }
  for (int f = 0; f < obj->nFaces; ++f) FaceNormalePrecalcBase2(&obj->Faces[f], obj);
}

bool SegmentCrossesFace(const CVector& A, const CVector& B, const CFace* face, const CVector& N, CVector* point,
                        float* t) {
  if (!face || !face->v[0] || !face->v[1] || !face->v[2]) return false;
  const CVector& C0 = face->v[0]->Calc;
  const CVector& C1 = face->v[1]->Calc;
  const CVector& C2 = face->v[2]->Calc;
  const float D0 = N.dot(C0);
  const float dA = N.dot(A) - D0;
  const float dB = N.dot(B) - D0;
  if (!(dA * dB < 0)) return false;
  const float f = dA / (dA - dB);
  const CVector P = A + (B - A) * f;
  const CVector* C[3] = {&C0, &C1, &C2};
  for (int e = 0; e < 3; ++e) {
    const CVector& Ci = *C[e];
    const CVector& Cj = *C[(e + 1) % 3];
    CVector c;
    c.cross(P - Ci, Cj - Ci);
    if (!(N.dot(c) >= 0)) return false;
  }
  *point = P;
  *t = f;
  return true;
}
