// One object drawn in the editing style, on the recording device: the group
// filter, the chosen-vertex markers, the bone colours, the bone node under the
// mouse, the fourth attribute's mark, the impostor tint, the ring of the
// hovered object, the edge requests and the wireframe fill.
#include "editor/viewport/objectdraw.h"

#include <math.h>

#include <memory>
#include <vector>

#include "../prims/prims_fixture.h"
#include "editor/commands/commands.h"    // Required for: FindCommand()
#include "editor/commands/dispatcher.h"  // Required for: EditorSendMessage()
#include "editor/viewport/seleffects.h"
#include "editor/state/extra_objdraw.h"
#include "editor/state/extra_vframe.h"
#include "editor/state/extra_vlinks.h"
#include "editor/state/extra_vprims.h"
#include "modelling/bones/bonetree.h"
#include "render/builtin_effects.h"
#include "scene/bonetools.h"

namespace {

const unsigned kEditorFormat = 144703623;  // the editor's object buffers

// Render states and the quads waiting in the batch when each state came.
std::vector<std::pair<int, int>> states;
std::vector<Rect> quads;
int quadsSeen = 0;
void Observe(int kind, int value) {
  states.push_back({kind, value});
  if (Render.quadCount < quadsSeen) quadsSeen = 0;
  const float sx = Render.screen.m[12], sy = Render.screen.m[13];
  for (int q = quadsSeen; q < Render.quadCount; ++q) {
    const float* p = Render.quads.positions + 12 * q;
    const float* c = Render.quads.colours + 16 * q;
    quads.push_back({p[0] + sx, p[1] + sy, p[3] - p[0], p[7] - p[1], p[2], c[0], c[1], c[2], c[3]});
  }
  quadsSeen = Render.quadCount;
}

struct EdgeCall {
  CObject3D* o;
  float r, g, b;
};
std::vector<EdgeCall> edgeCalls;
void RecordEdges(CObject3D* o, float r, float g, float b) { edgeCalls.push_back({o, r, g, b}); }

class ObjDraw : public ViewTest {
 protected:
  std::vector<std::unique_ptr<CNode>> nodes;

  void SetUp() override {
    ViewTest::SetUp();
    InitShadersSelection();
    ASSERT_TRUE(Render.BEGIN());
    StartRecordingDraws();
    states.clear();
    quads.clear();
    quadsSeen = 0;
    edgeCalls.clear();
    Render.paramsObserver = Observe;
    DrawEdgesColourHook = RecordEdges;
    Rest();
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.quadCount = 0;
    Render.LoadWorldMatrixId();
    Render.END();
    for (int i = 0; i < Scene.nbWorld; ++i) Scene.WorldNodesCount[i] = 0;
    memset(Scene.WorldNodes, 0, sizeof Scene.WorldNodes);
    Rest();
    DrawEdgesColourHook = nullptr;
    KillShadersSelection();
    varInitShadersSelection = 0;
    ViewTest::TearDown();
  }
  static void Rest() {
    TMPSELWO = -1;
    STATE_TOGGLE_ADDED = 0;
    SELECTIONNODE_TEMP = SELECTIONNODE_TEMP_BLUE = -1;
    TAG_VIEW_WIREFRAME = 0;
    BRUSH_MANIA = SPRAY_MANIA = MAPPEREDIT_MANIA = 0;
    TOGGLE_SHOWBONESANDJOINTS = 1;
    SELECTED_TEMP_NODE = -1;
    ANIM = 0;
    Scene.SuperRendu = 0;
    Scene.FaceCreationMode = 0;
  }

  // A box of side s at p with its buffer, in the world or the added table.
  static int World(CVector p, float s = 1, int layer = 0) {
    CObject3D* o = PlacedBox(p, s, layer);
    const int n = AddWorld(o);
    Scene.WorldVB[n] = Render.CreateMultiGroupFrom(o, kEditorFormat);
    Scene.WorldVisible[n] = 1;
    return n;
  }
  static int Added(CVector p, float s = 1, int layer = 0) {
    CObject3D* o = PlacedBox(p, s, layer);
    const int n = AddAdded(o);
    Scene.AddedVB[n] = Render.CreateMultiGroupFrom(o, kEditorFormat);
    Scene.AddedVisible[n] = 1;
    return n;
  }
  CNode* Node(CVector pivot) {
    nodes.push_back(std::make_unique<CNode>());
    CNode* n = nodes.back().get();
    n->Id = (int)nodes.size();
    n->Pivot = pivot;
    n->NbChilds = 0;
    return n;
  }

  static std::vector<SeenDraw> DrawsOf(const CVertexBuffer* vb) {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == vb) out.push_back(d);
    return out;
  }
  // Whether a 2D line was drawn or waits in the batch (the hovered ring).
  static bool LinesDrawn() { return Render.lines2DCount > 0 || !DrawsOf(&Render.lines2D).empty(); }
  static int FillRequests(int value) {
    int n = 0;
    for (const auto& s : states) n += s.first == 37 && s.second == value;
    return n;
  }
  static void Restart() {
    StartRecordingDraws();
    states.clear();
    quads.clear();
    quadsSeen = Render.quadCount;
    Render.lines2DCount = 0;
  }
};

// Groups 0 to 3 follow the current group's mask; the metaball balls of the
// world table show whatever the mask; the visibility byte of added objects
// counts only in a calculated scene.
TEST_F(ObjDraw, GroupMaskVisibilityAndMetaballBalls) {
  const struct {
    bool added;
    int layer, status, mask, visible, calculated;
    bool drawn;
  } rows[] = {
      {false, 2, 0, 15 & ~4, 1, 0, false}, {false, 2, 666, 15 & ~4, 1, 0, true}, {false, 2, 667, 11, 1, 0, true},
      {false, 2, 0, 4, 1, 0, true},        {false, 0, 0, 14, 1, 0, false},       {false, 7, 0, 0, 1, 0, true},
      {false, 1, 0, 15, 0, 0, false},      {true, 2, 666, 11, 1, 0, false},      {true, 3, 0, 8, 1, 0, true},
      {true, 0, 0, 15, 0, 0, true},        {true, 0, 0, 15, 0, 1, false},
  };
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.Focus = Scene.FocusOld = -1;
    const int n = r.added ? Added({0, 0, 10}) : World({0, 0, 10});
    CObject3D* o = r.added ? Scene.Added[n] : Scene.World[n];
    o->Layer = r.layer;
    o->Status = r.status;
    (r.added ? Scene.AddedVisible : Scene.WorldVisible)[n] = (unsigned char)r.visible;
    Scene.GroupMasks[0] = r.mask;
    Scene.SuperRendu = r.calculated;
    Restart();
    if (r.added) do_aff_woadded(n);
    else do_aff_wo(n);
    CVertexBuffer* vb = r.added ? Scene.AddedVB[n] : Scene.WorldVB[n];
    EXPECT_EQ(DrawsOf(vb).size(), r.drawn ? 1u : 0u)
        << "added " << r.added << " layer " << r.layer << " status " << r.status << " mask " << r.mask;
  }
}

// Squares of side height / 180 centred on each chosen vertex: blue on the
// current object, magenta on the second, nothing behind the eye or without
// the vertex mode.
TEST_F(ObjDraw, VertexMarkers) {
  enum { CURRENT, SECOND, OTHER };
  const struct {
    bool added;
    int role;
    float z;
    int vertexMode;
    int count;
    float r, g, b;
  } rows[] = {
      {false, CURRENT, 10, 1, 1, 0, 0, 1}, {false, SECOND, 10, 1, 1, 1, 0, 1}, {false, OTHER, 10, 1, 0, 0, 0, 0},
      {false, CURRENT, -10, 1, 0, 0, 0, 0}, {false, CURRENT, 10, 0, 0, 0, 0, 0}, {true, CURRENT, 10, 1, 1, 0, 0, 1},
      {true, SECOND, 10, 1, 1, 1, 0, 1},   {true, SECOND, -10, 1, 0, 0, 0, 0},
  };
  const float side = VIEW_H / 180.0f;
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    const int n = r.added ? Added({0, 0, r.z}, 2) : World({0, 0, r.z}, 2);
    CObject3D* o = r.added ? Scene.Added[n] : Scene.World[n];
    TOGGLE_ADDED = r.added;
    Scene.VertexTagsMode = r.vertexMode;
    Scene.Focus = r.role == CURRENT ? n : 5;
    Scene.FocusOld = r.role == SECOND ? n : 6;
    o->Vertices[3].tag = 1;
    o->Calculate();  // added objects are drawn from their calculated positions as they stand
    Restart();
    if (r.added) do_aff_woadded(n);
    else do_aff_wo(n);
    Render.SetParams(1, 1);  // brings out the quads still batched
    const CVector p = o->Vertices[3].Calc;
    ASSERT_EQ((int)quads.size(), r.count) << "added " << r.added << " role " << r.role << " z " << r.z;
    if (!r.count) continue;
    float sx, sy;
    Expected(p.x, p.y, p.z, &sx, &sy);
    const Rect& q = quads[0];
    EXPECT_NEAR(q.w, side, 1e-3);
    EXPECT_NEAR(q.h, side, 1e-3);
    EXPECT_NEAR(q.x + q.w / 2, sx, 1e-2);
    EXPECT_NEAR(q.y + q.h / 2, sy, 1e-2);
    EXPECT_EQ(q.r, r.r);
    EXPECT_EQ(q.g, r.g);
    EXPECT_EQ(q.b, r.b);
  }
  Scene.VertexTagsMode = 0;
}

// Bone colours: per face three segments coloured by the mean of the corner
// bone indices (a 16-bit quotient) modulo 24; built once and kept.
TEST_F(ObjDraw, BoneColourBufferFromTheCornerBones) {
  // The colours worked out by hand: entry (b0 + b1 + b2) / 3 mod 24 of the table.
  const struct {
    unsigned short b[3];
    int spray;
    bool built;
    float rgb[3];
  } rows[] = {
      {{5, 9, 20}, 0, true, {0.3f, 0.75f, 0}},           // 34 / 3 = 11
      {{30, 40, 50}, 0, true, {0.3f, 1, 0.5f}},          // 40 mod 24 = 16
      {{65535, 65535, 65535}, 0, true, {1, 0.2f, 1}},    // 65535 mod 24 = 15
      {{0, 1, 1}, 0, true, {0, 0.75f, 0.35f}},           // 2 / 3 = 0
      {{5, 9, 20}, 1, false, {0, 0, 0}},                 // a tool mode shows no colours
  };
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = new CObject3D;
    o->Init(3, 1);
    const CVector corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
      o->Vertices[i].Stok = corners[i];
      const unsigned short bones[4] = {(unsigned short)r.b[i], 0, 0, 0};
      SetBoneIndices(o->Vertices[i], bones);
    }
    o->Faces[0].Init(0, 1, 2);
    o->SetFaces();
    o->Coo = CVector{0, 0, 10};
    o->Impostor = -1;
    const int n = AddWorld(o);
    Scene.WorldVisible[n] = 1;
    Scene.WorldNodesCount[n] = 1;  // a node without record: no ring, but bones
    Scene.Focus = n;
    SPRAY_MANIA = r.spray;
    Restart();
    do_aff_wo(n);
    if (!r.built) {
      EXPECT_EQ(o->BoneColours, nullptr);
      continue;
    }
    CVertexBuffer* vb = o->BoneColours;
    ASSERT_NE(vb, nullptr);
    ASSERT_EQ(vb->vertex_count, 6);
    const int ends[6] = {0, 1, 1, 2, 2, 0};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(vb->positions[3 * k], corners[ends[k]].x);
      EXPECT_EQ(vb->positions[3 * k + 1], corners[ends[k]].y);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(vb->colours[4 * k + c], r.rgb[c]) << r.b[0];
      EXPECT_EQ(vb->colours[4 * k + 3], 1.0f);
    }
    const std::vector<SeenDraw> draws = DrawsOf(vb);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].effect, &effect_hll_diffuse_nomap);

    // New bone indices later change nothing: the buffer stays as built.
    const unsigned short other[4] = {23, 23, 23, 0};
    for (int i = 0; i < 3; ++i) SetBoneIndices(o->Vertices[i], other);
    do_aff_wo(n);
    EXPECT_EQ(o->BoneColours, vb);
    EXPECT_EQ(vb->colours[0], r.rgb[0]);
  }
  SPRAY_MANIA = 0;
}

// The bone node under the mouse: the nearest hit, the first of equal depths.
TEST_F(ObjDraw, FirstOfEqualNodeDepthsIsTheNodeUnderTheMouse) {
  const CVector miss = {100, 0, 0};
  const struct {
    std::vector<CVector> pivots;  // in the object's frame, the object at z = 10
    int expected;
  } rows[] = {
      {{{0, 0, 0}, {0, 0, 0}}, 0},
      {{{0, 0, 0}, {0, 0, -5}}, 1},
      {{miss, {0, 0, 0}, {0, 0, 0}}, 1},
      {{miss}, -1},
  };
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    nodes.clear();
    const int n = World({0, 0, 10});
    Scene.Focus = n;
    TOGGLE_GREEN = 1;  // no bone colours
    for (size_t j = 0; j < r.pivots.size(); ++j) Scene.WorldNodes[n][j] = Node(r.pivots[j]);
    Scene.WorldNodesCount[n] = (short)r.pivots.size();
    SELECTIONNODE_TEMP_BLUE = 7;
    do_aff_wo(n);
    EXPECT_EQ(SELECTIONNODE_TEMP, r.expected) << r.pivots.size();
    EXPECT_EQ(SELECTIONNODE_TEMP_BLUE, r.expected < 0 ? 7 : r.expected);
    memset(Scene.WorldNodes[n], 0, sizeof Scene.WorldNodes[n]);
    Scene.WorldNodesCount[n] = 0;
  }
  TOGGLE_GREEN = 0;
}

// The fourth attribute's mark: a red 30 x 30 spot at the point one unit from
// the origin opposite to the mean face normal; none without faces.
TEST_F(ObjDraw, FourthAttributeMark) {
  const struct {
    int faces;
    int status;
    int marks;
  } rows[] = {{1, 55, 1}, {0, 55, 0}, {1, 1, 0}};
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = new CObject3D;
    o->Init(3, r.faces);
    if (r.faces) {
      o->Faces[0].Init(0, 1, 2);
      o->Faces[0].Norm = CVector{-1, 0, 0};
      o->SetFaces();
    }
    o->Coo = CVector{0, 0, 10};
    o->Status = r.status;
    o->Impostor = -1;
    const int n = AddWorld(o);
    Scene.WorldVisible[n] = 1;
    Scene.Focus = Scene.FocusOld = -1;
    Restart();
    do_aff_wo(n);
    Render.SetParams(1, 1);
    ASSERT_EQ((int)quads.size(), r.marks) << r.faces << " " << r.status;
    if (!r.marks) continue;
    float sx, sy;
    Expected(1, 0, 10, &sx, &sy);  // (1, 0, 0) placed at (0, 0, 10)
    const Rect& q = quads[0];
    EXPECT_NEAR(q.x, sx - 15, 1e-2);
    EXPECT_NEAR(q.y, sy - 15, 1e-2);
    EXPECT_NEAR(q.w, 30, 1e-3);
    EXPECT_EQ(q.r, 1);
    EXPECT_EQ(q.g, 0);
    EXPECT_EQ(q.b, 0);
  }
}

// An impostor in the multiple selection is tinted (0, 1, 1), otherwise white;
// a multi-textured impostor takes the effect with normals.
TEST_F(ObjDraw, ImpostorTint) {
  const struct {
    int selection, marked, env, hidden;
    float r;
    bool drawn;
  } rows[] = {{1, 1, 0, 0, 0, true}, {1, 0, 0, 0, 1, true}, {0, 1, 0, 0, 1, true},
              {1, 1, 1, 0, 0, true}, {0, 0, 0, 1, 1, false}};
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    const int n = Added({0, 0, 10});
    const int imp = Added({0, 0, 20});
    Scene.Added[n]->Impostor = imp;
    Scene.Added[imp]->Env = (unsigned char)r.env;
    TOGGLE_SELECTION = r.selection;
    WorldObjectSelected[n] = r.marked;
    TAG_DONTDRAWIMP = r.hidden;
    Scene.Focus = Scene.FocusOld = -1;
    Restart();
    do_aff_woadded(n);
    const std::vector<SeenDraw> draws = DrawsOf(Scene.AddedVB[imp]);
    EXPECT_EQ(DrawsOf(Scene.AddedVB[n]).size(), 1u);
    ASSERT_EQ(draws.size(), r.drawn ? 1u : 0u);
    if (!r.drawn) continue;
    EXPECT_EQ(draws[0].effect, r.env ? eff_sel_addedN : eff_sel_added);
    float colour[4];
    ASSERT_TRUE(DrawVector(draws[0], "COLOR", colour));
    EXPECT_EQ(colour[0], r.r);
    EXPECT_EQ(colour[1], 1);
    EXPECT_EQ(colour[2], 1);
  }
  TOGGLE_SELECTION = TAG_DONTDRAWIMP = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
}

// The ring of the hovered object shows only in frames it is drawn, and the
// table flag tells a world object from the added object of the same index.
TEST_F(ObjDraw, RingOfTheHoveredObject) {
  const struct {
    bool added;
    int stateAdded;
    bool hidden;
    bool impostor;
    bool ring;
  } rows[] = {
      {false, 0, false, false, true}, {false, 1, false, false, false}, {true, 1, false, false, true},
      {true, 0, false, false, false}, {false, 0, true, false, false},  {true, 1, true, false, false},
      {true, 1, false, true, true},
  };
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    World({0, 0, 10});
    Added({0, 0, 10});
    if (r.impostor) {
      const int imp = Added({0, 0, 30});
      Scene.Added[0]->Impostor = imp;
      TAG_DONTDRAWIMP = 1;
    }
    Scene.Focus = Scene.FocusOld = -1;
    TMPSELWO = 0;
    STATE_TOGGLE_ADDED = r.stateAdded;
    Scene.GroupMasks[0] = r.hidden ? 14 : 15;
    Restart();
    if (r.added) do_aff_woadded(0);
    else do_aff_wo(0);
    EXPECT_EQ(LinesDrawn(), r.ring) << "added " << r.added << " state " << r.stateAdded << " hidden " << r.hidden;
  }
  TAG_DONTDRAWIMP = 0;
}

// The black edges of the sub-object modes and the approximation's edges,
// through the edge slot; blue approximation edges on the current object.
TEST_F(ObjDraw, EdgeRequests) {
  const struct {
    int faces, vertices, mapper, green, nodes;
    bool current;
    int approximated;
    std::vector<float> blues;  // the blue of each edge call, the object's first
  } rows[] = {
      {1, 0, 0, 0, 0, true, 0, {0}},   {0, 1, 0, 0, 0, true, 0, {0}},    {0, 0, 1, 0, 0, true, 0, {0}},
      {0, 0, 0, 0, 0, true, 0, {}},    {1, 0, 0, 0, 0, false, 0, {}},    {1, 0, 0, 0, 1, true, 0, {}},
      {1, 0, 0, 1, 1, true, 0, {0}},   {0, 0, 0, 0, 0, true, 1, {1}},    {0, 0, 0, 0, 0, false, 1, {0}},
  };
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    const int n = World({0, 0, 10});
    CObject3D* o = Scene.World[n];
    CObject3D* approx = nullptr;
    if (r.approximated) {
      approx = PlacedBox({0, 0, 0}, 1);
      o->Approximated = 1;
      o->Approximation = approx;
    }
    Scene.FacesMode = r.faces;
    Scene.VertexTagsMode = r.vertices;
    MAPPEREDIT_MANIA = r.mapper;
    TOGGLE_GREEN = r.green;
    Scene.WorldNodesCount[n] = (short)r.nodes;
    Scene.Focus = r.current ? n : 3;
    edgeCalls.clear();
    do_aff_wo(n);
    ASSERT_EQ(edgeCalls.size(), r.blues.size());
    for (size_t k = 0; k < r.blues.size(); ++k) {
      EXPECT_EQ(edgeCalls[k].o, r.approximated ? approx : o);
      EXPECT_EQ(edgeCalls[k].r, 0);
      EXPECT_EQ(edgeCalls[k].b, r.blues[k]);
    }
    Scene.WorldNodesCount[n] = 0;
  }
  Scene.FacesMode = Scene.VertexTagsMode = MAPPEREDIT_MANIA = TOGGLE_GREEN = 0;
  // Without an installed edge drawing nothing is drawn and nothing breaks.
  DrawEdgesColourHook = nullptr;
  Scene.FacesMode = 1;
  do_aff_wo(0);
  Scene.FacesMode = 0;
}

// The wireframe view through the back end's fill mode: other objects ask for
// lines (333) or fill (334); the current and second world objects ask nothing.
TEST_F(ObjDraw, FillModeOfTheWireframeView) {
  const struct {
    bool added;
    int wireframe;
    bool current;
    int expected;  // 0: no request
  } rows[] = {{false, 1, false, 333}, {false, 0, false, 334}, {false, 1, true, 0},
              {true, 1, false, 333},  {true, 0, true, 334}};
  for (const auto& r : rows) {
    EmptyEditorScene();
    Scene.Renderer = &Render;
    const int n = r.added ? Added({0, 0, 10}) : World({0, 0, 10});
    TOGGLE_ADDED = r.added;
    Scene.Focus = r.current ? n : 4;
    Scene.FocusOld = 5;
    TAG_VIEW_WIREFRAME = r.wireframe;
    Restart();
    DuzodClearLog();
    if (r.added) do_aff_woadded(n);
    else do_aff_wo(n);
    int logged = 0, last = 0;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLFillMode") == 0 && DuzodLogAt(i)->applied) {
        ++logged;
        last = DuzodLogAt(i)->ints[0];
      }
    EXPECT_EQ(logged, r.expected ? 1 : 0);
    if (r.expected) {
      EXPECT_EQ(last, r.expected);
      EXPECT_EQ(DuzodGetState()->fill_mode, r.expected);
    }
  }
  TOGGLE_ADDED = 0;
}

// The renderer's kind 37 reaches the back end for its two values only.
TEST_F(ObjDraw, KindThirtySevenSetsTheFillMode) {
  const struct {
    int value;
    bool sent;
  } rows[] = {{333, true}, {334, true}, {335, false}, {0, false}};
  for (const auto& r : rows) {
    DuzodClearLog();
    Render.SetParams(37, r.value);
    int sent = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) sent += strcmp(DuzodLogAt(i)->name, "MTLFillMode") == 0;
    EXPECT_EQ(sent, r.sent ? 1 : 0) << r.value;
  }
  Render.SetParams(37, 334);
}

// "Wireframe" (604) and "Solid" (603) show in the object drawing.
TEST_F(ObjDraw, WireframeAndSolidCommandsShow) {
  FindCommand(0);
  const int n = World({0, 0, 10});
  Scene.Focus = Scene.FocusOld = -1;
  for (int command : {604, 603, 604}) {
    EditorSendMessage(0, 666, command, 0);
    do_aff_wo(n);
    EXPECT_EQ(DuzodGetState()->fill_mode, command == 604 ? 333 : 334) << command;
  }
}

// A multi-textured added object draws with the spot slot as context
// parameter 0, cleared after; a playing object placed by its matrix uses it.
TEST_F(ObjDraw, MultiTexturedAndMatrixPlacedAddedObjects) {
  const int n = Added({0, 0, 10});
  CObject3D* o = Scene.Added[n];
  o->Env = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[n] = 1;
  Scene.Focus = Scene.FocusOld = -1;
  int slotAtDraw = -1;
  static int* slot;
  slot = &slotAtDraw;
  Render.paramsObserver = [](int kind, int value) {
    if (kind == 1 && value == 1 && Render.contextFunctions[1]) *slot = Render.contextFunctions[1](0, 0, 0, 0, 0);
  };
  do_aff_woadded(n);
  EXPECT_EQ(slotAtDraw, 1022);
  EXPECT_EQ(Render.contextFunctions[1], nullptr);

  CMatrix placed;
  placed.Id();
  placed.Translation(3, 4, 20);
  o->M = placed;
  o->Flags = 512;
  const struct {
    int anim;
    float x;
  } rows[] = {{1, 3}, {0, 0}};
  for (const auto& r : rows) {
    ANIM = r.anim;
    static float* x;
    float seen = -1;
    x = &seen;
    Render.paramsObserver = [](int kind, int value) {
      if (kind == 10 && value == 0) *x = Render.world.m[12];
    };
    do_aff_woadded(n);
    EXPECT_EQ(seen, r.x) << r.anim;
  }
  ANIM = 0;
  TOGGLE_SELECTION = 0;
  WorldObjectSelected[n] = 0;
}

}  // namespace
