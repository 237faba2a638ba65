// The editing-style drawing of one world or added object: its own buffer with
// the editor's states and the aids that belong to it (sub-object edges, bone
// colours, chosen-vertex markers, the fourth attribute's mark, the bone nodes,
// the approximation edges, the impostor and the ring of the hovered object).
#include "editor/viewport/objectdraw.h"

#include "editor/viewport/seleffects.h"  // Required for: eff_sel_added, eff_sel_addedN
#include "editor/viewport/boneframe.h"        // Required for: AltDOFrame()
#include "editor/state/extra_objdraw.h"
#include "editor/state/extra_vframe.h"  // Required for: TMPSELWO
#include "editor/state/extra_viewport.h"  // Required for: TAG_DONTDRAWIMP
#include "editor/state/extra_vlinks.h"  // Required for: DrawEdgesColourHook
#include "editor/state/modes.h"
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "editor/viewport/bonemarkers.h"  // Required for: DrawSingleNode()
#include "editor/viewport/guides.h"       // Required for: ShowFrustumOfInterest()
#include "editor/viewport/outline.h"      // Required for: DrawCircle(CObject3D*)
#include "editor/viewport/project.h"
#include "foundation/globals.h"  // Required for: ANIM, Camera, TAG_VIEW_WIREFRAME
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/builtin_effects.h"  // Required for: effect_hll_diffuse_nomap
#include "render/vertexbuffer.h"
#include "scene/bonetools.h"  // Required for: GetBoneIndices()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum {
  KEY_RIGHT_SHIFT = 330,
  ATTRIBUTE_FOURTH = 55,
  ATTRIBUTE_BALL_ADD = 666,
  ATTRIBUTE_BALL_SUB = 667,
  PLACED_BY_MATRIX = 512,
  SLOT_SPOT = 1022,
  SLOT_WHITE = 1023,
  SLOT_SELECTED = 1024,
  EDGE_LINES_FORMAT = 0x200003,  // positions and RGBA colours
};

// The view tells the two facings apart by the attribute: empty objects are
// seen from the other side.
int Facing(const CObject3D* o) { return o->Status == 0 ? 5 : 4; }

// Objects of groups 0 to 3 show only while the current group's mask has their bit.
bool GroupShown(const CObject3D* o) {
  if (o->Layer < 0 || o->Layer > 3) return true;
  if (Scene.CurrentGroup < 0 || Scene.CurrentGroup > 3) return true;
  return (Scene.GroupMasks[Scene.CurrentGroup] & (1 << o->Layer)) != 0;
}

CMatrix Placement(const CObject3D* o) {
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);
  return m;
}

bool SubObjectMode() {
  return Scene.FacesMode || Scene.FaceCreationMode || Scene.VertexTagsMode || MAPPEREDIT_MANIA;
}

void DrawEdges(CObject3D* o, float r, float g, float b) {
  if (DrawEdgesColourHook && o) DrawEdgesColourHook(o, r, g, b);
}

int NodeCount(int n) {
  const int count = Scene.WorldNodesCount[n];
  return count < SCENE_NODES ? count : SCENE_NODES;
}

// The bone colours as a line list: the three edges of every face in the
// colour of the mean bone index of its corners.
CVertexBuffer* BuildBoneColours(CObject3D* o) {
  return FaceEdgeLines(o, [o](const int c[3]) {
    unsigned short bones[3][4];
    for (int i = 0; i < 3; ++i) GetBoneIndices(o->Vertices[c[i]], bones[i]);
    const unsigned sum = (unsigned short)bones[0][0] + (unsigned short)bones[1][0] + (unsigned short)bones[2][0];
    return nodescolors[(unsigned short)(sum / 3) % NODES_COLOURS];
  });
}


// The markers win against the surface: placed at the point, drawn 0.1 nearer.
void DrawVertexMarkers(const CObject3D* o, float r, float g, float b) {
  if (!o->Vertices) return;
  Render.SetTexture(SLOT_WHITE);
  Render.SetParams(4, 5);
  const float s = (float)Render.GetHeight() / 180.0f;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (!v.tag) continue;
    const ScreenPoint p = ProjectView(v.Calc);
    if (!(p.depth > 0)) continue;
    const float z = PulledDepthView(v.Calc, 0.1f);
    Render.QuadZ(z, 0, p.x - s / 2, p.y - s / 2, s, s, 0, 0, 1, 1, r, g, b);
  }
}

// A red spot one unit from the origin, opposite to the mean face normal.
void DrawFourthAttributeMark(const CObject3D* o, const CMatrix& M) {
  if (o->nFaces <= 0 || !o->Faces) return;
  CVector v = {0, 0, 0};
  for (int f = 0; f < o->nFaces; ++f) v = v + o->Faces[f].Norm;
  v = v * (-1.0f / (float)o->nFaces);
  v.Normalise();
  const ScreenPoint p = ProjectView(v * M);
  Render.SetParams(4, 5);
  Render.SetParams(6, 1);
  Render.SetParams(1, 0);
  Render.SetTexture(SLOT_SPOT);
  Render.QuadZ(p.z, 0, p.x - 15, p.y - 15, 30, 30, 0, 0, 1, 1, 1, 0, 0);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}

// The fill request: the wireframe view draws edges only.
void FillRequest() { Render.SetParams(37, TAG_VIEW_WIREFRAME == 1 ? 333 : 334); }

void DrawBuffer(CVertexBuffer* vb) {
  vb->centre = Camera;
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
}

void DrawBoneNodes(int n, const CObject3D* o, const CMatrix& M) {
  Render.SetParams(10, 0);
  Render.SetParams(1, 0);
  SELECTIONNODE_TEMP = -1;
  Render.LoadWorldMatrix(M);
  float best = 1000000.0f;
  const int count = NodeCount(n);
  for (int j = 0; j < count; ++j) {
    const float w = DrawSingleNode(Scene.WorldNodes[n][j], o->Radius, j == SELECTIONNODE_TEMP_BLUE);
    if (w > 0 && w < best) {
      SELECTIONNODE_TEMP_BLUE = SELECTIONNODE_TEMP = j;
      best = w;
    }
  }
  Render.SetParams(1, 1);
  Render.SetParams(6, 1);
}

int SpotSlot(int, int, int, int, int) { return SLOT_SPOT; }
int SelectedSlot(int, int, int, int, int) { return SLOT_SELECTED; }

bool Marked(int n) { return TOGGLE_SELECTION && WorldObjectSelected[n]; }

// The added object whose geometry stands for object o, or null.
CObject3D* ImpostorOf(const CObject3D* o) {
  const int i = o->Impostor;
  if (i < 0 || i >= SCENE_OBJECTS || i >= Scene.nbAdded) return nullptr;
  return Scene.Added[i];
}

void DrawImpostorMesh(int n, CObject3D* impostor, CVertexBuffer* vb) {
  Render.SetParams(6, 0);
  Render.SetParams(21, 265);
  vb->centre = Camera;
  Render.SetParams(21, 264);
  Render.SetParams(21, 16);
  CVertexBuffer* fx = impostor->Env ? eff_sel_addedN : eff_sel_added;
  if (fx) {
    fx->setMatrixViewProj("VIEWPROJ");
    fx->setMatrixWorld("WORLD");
    fx->setRGB("COLOR", Marked(n) ? 0.0f : 1.0f, 1.0f, 1.0f);
    Render.SetEffect(fx);
    Render.SetVertexBuffer(vb);
    Render.DrawVertexBuffer();
  }
  Render.SetEffect(nullptr);
  Render.SetParams(21, 265);
  Render.SetParams(6, 1);
}

// The ring of an object shown through its impostor: a copy of the impostor at
// the object's placement, released with its physics records.
void ImpostorRing(const CObject3D* o, CObject3D* impostor) {
  CObject3D* copy = impostor->Duplicate2();
  if (!copy) return;
  copy->Coo = o->Coo;
  copy->Rot = o->Rot;
  DrawCircle(copy);
  copy->Free();
  CPhysicObject& body = copy->Physic;
  if (body.pob) {
    body.FreePob(body.pob);
    body.pob = nullptr;
  }
  if (body.sphereTree) {
    body.sphereTree->Free();
    delete body.sphereTree;
    body.sphereTree = nullptr;
  }
  body.Release();
  delete copy;
}

}  // namespace

void do_aff_wo(int n, float, float, float, float) {
  if (n < 0 || n >= SCENE_OBJECTS || n >= Scene.nbWorld || !Scene.World[n]) return;
  CObject3D* o = Scene.World[n];
  const bool worldCurrent = TOGGLE_ADDED == 0;
  const bool current = n == Scene.Focus && worldCurrent;

  if (current && BRUSH_MANIA == 0 && TabKeys[KEY_RIGHT_SHIFT]) ShowFrustumOfInterest(o);
  if (!GroupShown(o) && o->Status != ATTRIBUTE_BALL_ADD && o->Status != ATTRIBUTE_BALL_SUB) return;
  if (Scene.WorldVisible[n] == 0) return;

  const CMatrix M = Placement(o);
  Render.LoadWorldMatrix(M);
  Render.SetParams(10, 0);
  Render.SetParams(6, 1);

  const int focus = Scene.Focus;
  if (focus >= 0 && focus < SCENE_OBJECTS && Scene.WorldTrees[focus]) AltDOFrame(focus);
  else o->Calculate();

  const int nodes = NodeCount(n);
  if (current && SubObjectMode() && (TOGGLE_GREEN || MAPPEREDIT_MANIA || SPRAY_MANIA || nodes <= 0))
    DrawEdges(o, 0, 0, 0);

  if (current) {
    if (!TOGGLE_GREEN && !SPRAY_MANIA && !MAPPEREDIT_MANIA && nodes >= 1 && o->nFaces > 0 && o->Faces &&
        o->Vertices) {
      if (!o->BoneColours) o->BoneColours = BuildBoneColours(o);
      DrawLineList(o->BoneColours);
    }
    if (Scene.VertexTagsMode) DrawVertexMarkers(o, 0, 0, 1);
  }
  if (Scene.VertexTagsMode && n == Scene.FocusOld && n != Scene.Focus && worldCurrent)
    DrawVertexMarkers(o, 1, 0, 1);

  if (o->Status == ATTRIBUTE_FOURTH) DrawFourthAttributeMark(o, M);

  Render.SetParams(4, Facing(o));
  if (CVertexBuffer* vb = Scene.WorldVB[n]) {
    if (!((n == Scene.Focus || n == Scene.FocusOld) && worldCurrent && TOGGLE_GREEN == 0)) FillRequest();
    Render.SetParams(1, 1);
    Render.SetParams(21, 264);
    Render.SetParams(21, 16);
    Render.SetParams(11, 0);
    DrawBuffer(vb);
    Render.SetParams(21, 265);
    if (n == TMPSELWO && STATE_TOGGLE_ADDED == 0) DrawCircle(o);
  }

  Render.SetParams(11, 0);
  if (current && nodes > 0) DrawBoneNodes(n, o, M);

  if (o->Approximated && o->Approximation) {
    Render.SetParams(1, 0);
    Render.SetParams(6, 0);
    Render.SetParams(11, 8);
    DrawEdges(o->Approximation, 0, 0, n == Scene.Focus ? 1.0f : 0.0f);
    Render.SetParams(11, 0);
  }
}

void do_aff_woadded(int n, float, float, float, float) {
  if (n < 0 || n >= SCENE_OBJECTS || n >= Scene.nbAdded || !Scene.Added[n]) return;
  CObject3D* o = Scene.Added[n];
  const bool addedCurrent = TOGGLE_ADDED == 1;

  if (!GroupShown(o)) return;
  if (Scene.SuperRendu == 1 && Scene.AddedVisible[n] == 0) return;

  const CMatrix M = ANIM && o->Flags == PLACED_BY_MATRIX ? o->M : Placement(o);
  Render.LoadWorldMatrix(M);
  Render.SetParams(10, 0);
  Render.SetParams(6, 1);
  Render.SetParams(4, 5);

  if (n == Scene.Focus && addedCurrent) {
    if (SubObjectMode()) DrawEdges(o, 0, 0, 0);
    if (Scene.VertexTagsMode) DrawVertexMarkers(o, 0, 0, 1);
  }
  if (n == Scene.FocusOld && n != Scene.Focus && addedCurrent && Scene.VertexTagsMode)
    DrawVertexMarkers(o, 1, 0, 1);

  CVertexBuffer* vb = Scene.AddedVB[n];
  if (!vb) return;
  if (o->Env) {
    Render.SetAmbient(0, 0, 0);
    // Selected objects would take the selection slot, but draw with the spot
    // like the others.
    if (Marked(n) || (n == Scene.Focus && addedCurrent && TOGGLE_SELECTION))
      Render.SetFixedContextParameters(0, SelectedSlot);
    Render.SetFixedContextParameters(0, SpotSlot);
  }

  CObject3D* impostor = ImpostorOf(o);
  CVertexBuffer* impostorVB = impostor ? Scene.AddedVB[o->Impostor] : nullptr;
  if (impostorVB && TAG_DONTDRAWIMP == 0) DrawImpostorMesh(n, impostor, impostorVB);

  Render.SetParams(21, 264);
  Render.SetParams(21, 16);
  FillRequest();
  Render.SetParams(1, 1);
  Render.SetParams(11, 0);
  DrawBuffer(vb);
  Render.SetParams(21, 265);
  Render.SetFixedContextParameters(0, nullptr);

  if (n == TMPSELWO && STATE_TOGGLE_ADDED == 1) {
    if (o->Impostor < 0) DrawCircle(o);
    else if (impostor) ImpostorRing(o, impostor);
  }
}

CVertexBuffer* FaceEdgeLines(const CObject3D* o, const std::function<const float*(const int corners[3])>& colourOf) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = EDGE_LINES_FORMAT;
  vb->SetAPI(&Render);
  vb->Init(6 * o->nFaces, 3);
  vb->LockVertices();
  int k = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    bool inside = true;
    for (int i : c) inside = inside && i >= 0 && i < o->nVertices;
    if (!inside) continue;  // damaged faces add no segment
    const float* rgb = colourOf(c);
    for (int e = 0; e < 3; ++e)
      for (int end = 0; end < 2; ++end) {
        vb->SetVertex(k, o->Vertices[c[(e + end) % 3]].Stok);
        vb->SetColor(k, rgb[0], rgb[1], rgb[2], 1.0f);
        ++k;
      }
  }
  vb->vertex_count = k;
  vb->UnlockVertices();
  return vb;
}

void DrawLineList(CVertexBuffer* vb) {
  if (!vb || vb->vertex_count <= 0) return;
  effect_hll_diffuse_nomap.setMatrixWorldViewProj("MODEL");
  DrawLineListWith(vb, &effect_hll_diffuse_nomap);
}

void DrawLineListWith(CVertexBuffer* vb, CVertexBuffer* effect) {
  if (!vb || vb->vertex_count <= 0) return;
  const unsigned char keptBatch = Render.drawingBatch;
  CVertexBuffer* keptBuffer = Render.vertexBuffer;
  CVertexBuffer* keptEffect = Render.effect;
  Render.drawingBatch = 1;
  Render.effect = effect;
  Render.drawingLines = 1;
  Render.vertexBuffer = vb;
  Render.DrawVertexBuffer();
  Render.drawingLines = 0;
  Render.drawingBatch = keptBatch;
  Render.vertexBuffer = keptBuffer;
  Render.effect = keptEffect;
}
