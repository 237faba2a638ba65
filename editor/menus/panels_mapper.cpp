// The "Mapper/Painting" and "Metaballs Generation" panels: their rows, their
// handlers (painting adjusters, mapping-editor keys, mappers, brush options,
// object symmetrisation, metaball editing and fits), the bump-map smoothing
// filter and the per-frame reading of the metaball sliders.
#include "editor/menus/mapperpanels.h"
#include "editor/menus/menus.h"
#include "editor/menus/panelmodes.h"
#include "editor/menus/panelrows.h"

#include <math.h>    // Required for: sqrtf(), isfinite()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "editor/state/sprayundo.h"  // Required for: FreeSprayUndo()
#include "editor/core/undo/undo.h"       // Required for: backup_undo()
#include "editor/state/extra_input.h"    // Required for: SPRAY_WIDTH, SPRAY_OPACITY
#include "editor/state/extra_mapper.h"   // Required for: SPRAY_acc, the brush settings
#include "editor/state/extra_meta.h"     // Required for: METABALLS_ITER
#include "editor/state/extra_modes.h"    // Required for: NT_NUM_BUMPMAP
#include "editor/state/extra_undo.h"     // Required for: CALC_METABALLS
#include "editor/state/messages.h"       // Required for: DEFER_INFOS()
#include "editor/state/modes.h"          // Required for: SPRAY_MANIA, MAPPEREDIT_MANIA, SELECTION_ALPHA_QUADSELECT
#include "editor/text/editinput.h"       // Required for: TabKeys, Bouton, LEVELEDIT_TIME_DT
#include "editor/toolkit/panel.h"        // Required for: WItem, PROP_*, PANEL_*
#include "foundation/globals.h"          // Required for: command_act
#include "foundation/vector.h"           // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"  // Required for: METABALLS
#include "mesh/volumes/scaleobj.h"   // Required for: ScaleObj()
#include "scene/editorhooks.h"       // Required for: SendMessage()
#include "scene/qel.h"               // Required for: Scene
#include "scene/savestate.h"         // Required for: TOGGLE_ADDED, METABALLS_PERCENT, METABALLS_POTENTIEL

namespace {

const char* const MAPPER_PANEL = "Mapper/Painting";
const char* const METABALLS_PANEL = "Metaballs Generation";

const PanelRow MAPPER_PAINTING_ROWS[] = {
#include "editor/menus/data/mapperpainting.inc"
};

// The sliders' values are set from the metaball settings whenever the table is
// taken, so the table itself is writable.
PanelRow METABALLS_ROWS[] = {
#include "editor/menus/data/metaballs.inc"
};

enum { ATTRIBUTE_METABALL = 666, ATTRIBUTE_DIGGING = 667 };

// Ids of the rows the handlers read or rewrite.
enum {
  ID_FADE = 38,
  ID_SLIDE_FADE = 40,
  ID_TWIST_SCALE = 44,
  ID_SYMETRY = 33,
  ID_DEGRADE = 36,
  ID_SLIDE_DEGRADE = 41,
  ID_WITH_SLIDE = 35,
  ID_WITH_TWIST = 42,
  ID_THICKNESS = 55,
  ID_ALPHA_SELECT = 60,
  ID_DIV = 6,
  ID_VAL = 7,
  ID_ITER = 11,
};

// Key-table entries the mapping editor reads.
enum {
  KEY_RETURN = 13,
  KEY_SPACE = 32,
  KEY_D = 68,
  KEY_M = 77,
  KEY_P = 80,
  KEY_R = 82,
  KEY_S = 83,
  KEY_Z = 122,
  KEY_PAGE_UP = 300,
  KEY_PAGE_DOWN = 301,
};

// Fit of "Div": the span of the selected vertices mapped to a cell division.
const float DIV_SCALE = 10.050251f, DIV_OFFSET = 5.0251255f;
const int DIV_MIN = 1, DIV_MAX = 50, VAL_MIN = 0, VAL_MAX = 50;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// A float clamped to lo..hi, then truncated toward zero; not a number gives lo.
int TruncClamped(float v, int lo, int hi) {
  if (!(v >= (float)lo)) return lo;
  if (v >= (float)hi) return hi;
  return (int)v;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

WItem* MapperItem(int id) { return GetPanelItem(GetPanelByName(MAPPER_PANEL), id); }
WItem* MetaballsItem(int id) { return GetPanelItem(GetPanelByName(METABALLS_PANEL), id); }

void ReleaseMouse() { Bouton[0] = 0; }

// The slot of the current object of the edited table (added objects while
// TOGGLE_ADDED is set), or null when the index lies outside it.
CObject3D** SelectedSlot() {
  const int n = Scene.Focus;
  if (TOGGLE_ADDED) return n >= 0 && n < Count(Scene.nbAdded) ? &Scene.Added[n] : nullptr;
  return n >= 0 && n < Count(Scene.nbWorld) ? &Scene.World[n] : nullptr;
}

CObject3D* SelectedObject() {
  CObject3D** slot = SelectedSlot();
  return slot ? *slot : nullptr;
}

CObject3D* WorldObject(int n) { return n >= 0 && n < Count(Scene.nbWorld) ? Scene.World[n] : nullptr; }

float& Axis(CVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// --- painting ------------------------------------------------------------------

// The adjusters speed up once held for 5 time units.
void StartHold() {
  if (SPRAY_acc < 0) SPRAY_acc = 1;
}
void Hold() { SPRAY_acc += LEVELEDIT_TIME_DT; }

void SprayWidth(int sign) {
  StartHold();
  const int step = SPRAY_acc >= 5 ? 4 : 1;
  SPRAY_WIDTH += sign * step;
  if (SPRAY_WIDTH > 64) SPRAY_WIDTH = 64;
  if (SPRAY_WIDTH < 1) SPRAY_WIDTH = 1;
  Hold();
}

void SprayOpacity(float sign) {
  StartHold();
  const float step = SPRAY_acc > 5 ? 0.05f : 0.005f;
  SPRAY_OPACITY = Clamp(SPRAY_OPACITY + sign * step, 0, 1);
  Hold();
}

void SmoothBumpMap() {
  ReleaseMouse();
  const int n = NT_NUM_BUMPMAP;
  if (n < 0 || n >= SCENE_SLOTS) return;
  // The strokes recorded so far no longer match the smoothed heights.
  FreeSprayUndo();
  TextureSlot& slot = Scene.BumpMaps[n];
  if (!slot.Pixels || slot.Width < 1 || slot.Height < 1) return;
  CalculeBigSmooth(slot.Pixels, slot.Width, slot.Height);
  // A normal map a decoding worker left would be taken instead of the new
  // heights: drop it first.
  free(slot.NormalMap);
  slot.NormalMap = nullptr;
  Scene.CreateBumpMap(n, (char*)slot.Pixels, slot.Width, slot.Height);
}

bool Painting(unsigned int code) {
  switch (code) {
    case 257: SprayWidth(1); return true;
    case 258: SprayWidth(-1); return true;
    case 513: SprayOpacity(1); return true;
    case 514: SprayOpacity(-1); return true;
    case 768: ReleaseMouse(); return true;
    case 1024: SmoothBumpMap(); return true;
    default: return false;
  }
}

// --- mapping editor and mappers -------------------------------------------------

struct KeyPress {
  unsigned int code;
  int keys[2];  // 0 for none
  bool mouse;
};
const KeyPress MAPPING_KEYS[] = {
    {1537, {KEY_Z, KEY_PAGE_DOWN}, false},  // "Zoom+"
    {1538, {KEY_Z, KEY_PAGE_UP}, false},    // "Zoom-"
    {1793, {KEY_SPACE, 0}, true},           // "Fit"
    {1794, {KEY_RETURN, 0}, true},          // "Plain"
    {1795, {KEY_M, 0}, true},               // "Merge"
    {2049, {KEY_S, 0}, true},               // "Save Coo"
    {2050, {KEY_R, 0}, true},               // "Read Coo"
    {2304, {KEY_P, 0}, true},               // "Apply Planar Mapping"
    {2560, {KEY_D, 0}, true},               // "Duplicate Vertices"
};

void MappingEditorKeys(unsigned int code) {
  for (const KeyPress& k : MAPPING_KEYS) {
    if (k.code != code) continue;
    for (int key : k.keys)
      if (key) TabKeys[key] = 1;
    if (k.mouse) Bouton[0] = 1;
    return;
  }
}

struct Command {
  unsigned int code;
  int id;
};
const Command MAPPER_COMMANDS[] = {
    {5376, 15115},                               // "Mapping Doradove"
    {5889, 15500}, {5890, 15501}, {5891, 15502},  // "/XZ", "/YZ", "/XY"
    {6145, 15510}, {6146, 15511},                // 90 degrees left, right
    {6401, 15520}, {6402, 15521},                // "Inverse X", "Inverse Y"
    {6657, 15550}, {6658, 15551}, {6659, 15552},  // x2, x4, x8
    {6913, 15553}, {6914, 15555},                // /2, y map /2
    {7169, 15561}, {7170, 15562},                // 90 degrees left, right local
    {7425, 15556}, {7426, 15557},                // "Inverse local X", "Inverse local Y"
    {7680, 15620},                               // "Adapt to Clamp"
    // The automatic mappers, world to object projection.
    {3072, 40088}, {3328, 40157}, {3584, 40216}, {3840, 40220}, {4096, 40217},
    {4352, 40221}, {4608, 249}, {4864, 270}, {5120, 276},
};

void MapperCommands(unsigned int code) {
  for (const Command& c : MAPPER_COMMANDS) {
    if (c.code != code) continue;
    SendMessage(0, 666, c.id, 0);
    ReleaseMouse();
    return;
  }
}

// --- brush ----------------------------------------------------------------------

void ReadFadeSliders() {
  if (WItem* it = MapperItem(ID_FADE)) DEGRADE_BRUSH_COUNT = it->value;
  if (WItem* it = MapperItem(ID_SLIDE_FADE)) SLIDE_DEGRADE_BRUSH_COUNT = it->value;
  if (WItem* it = MapperItem(ID_TWIST_SCALE)) TWIST_DEGRADE_BRUSH_COUNT = it->value;
}

struct Toggle {
  unsigned int code;
  int* option;
};
const Toggle BRUSH_TOGGLES[] = {
    {8192, &BRUSH_DONT_CREATE_MORE_FACES}, {8704, &BRUSH_WITH_JOINED},   {14592, &BRUSH_WITHOUT_EDGES},
    {15104, &BRUSH_WITH_COLLAPSE},         {13568, &BRUSH_WITH_AVGNORMALS}, {13824, &BRUSH_WITH_BOUNDS},
    {14336, &BRUSH_WITH_FORMS},            {14848, &BRUSH_WITH_REPLICATE},
};

// Slide, twist and thickness: at most one is on.
struct Exclusive {
  unsigned int code;
  int* option;
  int id;
};
const Exclusive BRUSH_EXCLUSIVE[] = {
    {8960, &BRUSH_WITH_SLIDE, ID_WITH_SLIDE},
    {10752, &BRUSH_WITH_TWIST, ID_WITH_TWIST},
    {14080, &BRUSH_WITH_THICK, ID_THICKNESS},
};

// The three-button check items that choose one value of three, or none.
struct Choice {
  unsigned int base;  // code of button 0: id x 256
  int* setting;
  int id;
};
const Choice BRUSH_CHOICES[] = {
    {ID_SYMETRY * 256, &BRUSH_SYMETRY, ID_SYMETRY},
    {ID_DEGRADE * 256, &BRUSH_DEGRADE, ID_DEGRADE},
    {ID_SLIDE_DEGRADE * 256, &SLIDE_BRUSH_DEGRADE, ID_SLIDE_DEGRADE},
};

struct Step {
  unsigned int code;
  float* setting;
  float delta, lo, hi;
};
const float UNBOUNDED = 3.0e38f;
const Step BRUSH_STEPS[] = {
    {11521, &angle_brush_slide, 16, -UNBOUNDED, UNBOUNDED},
    {11522, &angle_brush_slide, -16, -UNBOUNDED, UNBOUNDED},
    {11777, &FORCE_BRUSH, 0.01f, -0.2f, 0.2f},
    {11778, &FORCE_BRUSH, -0.01f, -0.2f, 0.2f},
    {12033, &SCALE_BRUSH, 0.025f, 0.05f, 1},
    {12034, &SCALE_BRUSH, -0.025f, 0.05f, 1},
    {12289, &FORCE_SLIDE_BRUSH, 0.01f, 0, 0.2f},
    {12290, &FORCE_SLIDE_BRUSH, -0.01f, 0, 0.2f},
};

// The current object made symmetric across the plane a = 0: the part on the
// positive side (a face with a corner above SMALLF) and its mirror image.
void SymetrizeObject(int axis) {
  CObject3D** slot = SelectedSlot();
  if (!slot || !*slot) return;
  backup_undo(888111, 0);
  CObject3D* o = *slot;
  if (!o->Faces || !o->Vertices) return;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    if (!FaceCornersValid(*o, f)) continue;
    const int corners[3] = {f.v0, f.v1, f.v2};
    for (int c : corners)
      if (Axis(o->Vertices[c].Stok, axis) > SMALLF) f.tag = 1;
  }
  CObject3D* half = o->DuplicateSelected2(1);
  if (!half) return;
  CObject3D* mirror = half->Duplicate2();
  if (!mirror) {
    // Without its mirror the half would replace the whole object.
    DeleteObject(half);
    return;
  }
  DeleteObject(o);
  for (int i = 0; mirror->Vertices && i < mirror->nVertices; ++i) {
    float& a = Axis(mirror->Vertices[i].Stok, axis);
    a = -a;
  }
  mirror->InverseOrientation();
  half->Add(mirror);
  DeleteObject(mirror);
  half->CalculateNormals(-1);
  half->Modified = 1;
  *slot = half;
}

bool Brush(unsigned int code) {
  for (const Toggle& t : BRUSH_TOGGLES) {
    if (t.code != code) continue;
    ReleaseMouse();
    *t.option = !*t.option;
    BRUSH_UPDATE_OBJ = 1;
    return true;
  }
  for (const Exclusive& e : BRUSH_EXCLUSIVE) {
    if (e.code != code) continue;
    for (const Exclusive& other : BRUSH_EXCLUSIVE) {
      if (&other == &e) continue;
      *other.option = 0;
      if (WItem* it = MapperItem(other.id)) it->value = 0;
    }
    *e.option = !*e.option;
    BRUSH_UPDATE_OBJ = 1;
    return true;
  }
  for (const Choice& c : BRUSH_CHOICES) {
    if (code <= c.base || code > c.base + 3) continue;
    const int k = (int)(code - c.base);
    *c.setting = *c.setting == k ? 0 : k;
    if (WItem* it = MapperItem(c.id)) {
      it->first = it->second = it->third = 0;
      int* states[3] = {&it->first, &it->second, &it->third};
      if (*c.setting == k) *states[k - 1] = -10;
    }
    ReleaseMouse();
    BRUSH_UPDATE_OBJ = 1;
    return true;
  }
  for (const Step& s : BRUSH_STEPS) {
    if (s.code != code) continue;
    *s.setting = Clamp(*s.setting + s.delta, s.lo, s.hi);
    return true;
  }
  switch (code) {
    case 12800: SymetrizeObject(0); return true;
    case 13056: SymetrizeObject(1); return true;
    case 13312: SymetrizeObject(2); return true;
    default: return false;
  }
}

// --- metaballs ------------------------------------------------------------------

// The previous and the current world object, when both exist and differ.
bool TubePair(int* a, int* b) {
  if (TOGGLE_ADDED) return false;
  const int cur = Scene.Focus, prev = Scene.FocusOld;
  if (cur == prev || !WorldObject(cur) || !WorldObject(prev)) return false;
  *a = prev;
  *b = cur;
  return true;
}

bool WorldLinked(int parent, int child) {
  const int n = Scene.nbLinks < 0 ? 0 : Scene.nbLinks > SCENE_LINKS ? SCENE_LINKS : Scene.nbLinks;
  for (int r = 0; r < n; ++r) {
    const LinkRecord& rec = Scene.Links[r];
    if (rec.IsWorld == 0 || rec.Parent != parent) continue;
    const int m = rec.nbChildren < (int)SCENE_LINK_CHILDREN ? rec.nbChildren : (int)SCENE_LINK_CHILDREN;
    for (int k = 0; k < m; ++k)
      if (rec.Children[k] == child) return true;
  }
  return false;
}

void Tube(float weight) {
  int a, b;
  if (!TubePair(&a, &b)) return;
  Scene.setlink(a, b, CVector{0, 0, 0}, weight);
  CALC_METABALLS = 1;
}

// Removing a child the parent's record lacks still reports success, so the
// loop watches the links themselves; each pass removes one, and there are at
// most SCENE_LINKS x SCENE_LINK_CHILDREN.
void TubeDelete() {
  int a, b;
  if (!TubePair(&a, &b)) return;
  const int most = SCENE_LINKS * SCENE_LINK_CHILDREN;
  for (int guard = 0; guard < most && WorldLinked(a, b); ++guard) Scene.unlinkWorld(a, b);
  for (int guard = 0; guard < most && WorldLinked(b, a); ++guard) Scene.unlinkWorld(b, a);
  CALC_METABALLS = 1;
}

void FitDiv(int axis) {
  CObject3D* o = SelectedObject();
  float lo = 0, hi = 0;
  bool any = false;
  for (int i = 0; o && o->Vertices && i < o->nVertices; ++i) {
    if (o->Vertices[i].tag == 0) continue;
    const float c = Axis(o->Vertices[i].Stok, axis);
    if (!any || c < lo) lo = c;
    if (!any || c > hi) hi = c;
    any = true;
  }
  if (!any) {
    DEFER_INFOS("You can not apply such operation without select vertices.");
    return;
  }
  const int d = TruncClamped((hi - lo) * DIV_SCALE - DIV_OFFSET, DIV_MIN, DIV_MAX);
  if (WItem* it = MetaballsItem(ID_DIV)) it->value = d;
  CALC_METABALLS = 1;
}

float Distance(const CVector& a, const CVector& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return sqrtf(x * x + y * y + z * z);
}

// "Val" chosen so that the surface passes near the last selected vertex.
void FitVal() {
  if (TOGGLE_ADDED) DEFER_INFOS("Toggle Added mode not allowed.");
  CObject3D* o = WorldObject(Scene.Focus);
  if (!o || !o->Vertices || METABALLS.Result.nFaces <= 0) return;
  int last = -1;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag != 0) last = i;
  if (last < 0) return;
  const CVector P = o->Vertices[last].Stok;
  float w = 100000;
  const CObject3D& surface = METABALLS.Result;
  if (surface.Vertices && surface.nVertices > 0) {
    w = Distance(P, surface.Vertices[0].Stok);
    for (int k = 1; k < surface.nVertices; ++k) {
      const float d = Distance(P, surface.Vertices[k].Stok);
      if (d < w) w = d;
    }
  }
  float b = 1000000;
  bool found = false;
  for (int i = 0; i < Count(Scene.nbWorld); ++i) {
    CObject3D* m = Scene.World[i];
    if (!m || m->Status != ATTRIBUTE_METABALL) continue;
    const float r = m->CalculateRadius();
    // A ball without size has no distance in radii.
    if (!(r > 0)) continue;
    const float d = Distance(P, m->Coo);
    if (d < b) {
      b = d / r;
      found = true;
    }
  }
  if (!found) {
    DEFER_INFOS("You can not apply such operation only with a metaball.");
    return;
  }
  METABALLS_POTENTIEL = TruncClamped(70 / (b + w), VAL_MIN, VAL_MAX);
  CALC_METABALLS = 1;
  if (WItem* it = MetaballsItem(ID_VAL)) it->value = METABALLS_POTENTIEL;
}

void ScaleAll(int attribute, float factor) {
  for (int i = 0; i < Count(Scene.nbWorld); ++i)
    if (Scene.World[i] && Scene.World[i]->Status == attribute) ScaleObj(Scene.World[i], factor);
  CALC_METABALLS = 1;
}

}  // namespace

PanelTable MapperPaintingPanel() { return PANEL_TABLE(MAPPER_PANEL, MAPPER_PAINTING_ROWS); }

PanelTable MetaballsGenerationPanel() {
  for (PanelRow& row : METABALLS_ROWS) {
    if (row.kind != PROP_SLIDER) continue;
    if (row.id == ID_DIV) row.value = METABALLS_PERCENT;
    if (row.id == ID_VAL) row.value = METABALLS_POTENTIEL;
    if (row.id == ID_ITER) row.value = METABALLS_ITER;
  }
  return PANEL_TABLE(METABALLS_PANEL, METABALLS_ROWS);
}

void command_mapper_painting(unsigned int code) {
  if (code == ID_ALPHA_SELECT * 256) {
    Scene.FacesMode = 0;
    Scene.FaceCreationMode = 0;
    Scene.VertexTagsMode = 0;
    SendMessage(1, 12, 40096, 1);
    SendMessage(1, 12, 40222, 1);
    SendMessage(1, 12, 40202, 1);
    SELECTION_ALPHA_QUADSELECT = SELECTION_ALPHA_QUADSELECT == -1 ? 0 : -1;
    ReleaseMouse();
  }
  if (SPRAY_MANIA) Painting(code);
  if (MAPPEREDIT_MANIA) MappingEditorKeys(code);
  MapperCommands(code);
  ReadFadeSliders();
  Brush(code);
}

void command_metaballs(unsigned int code) {
  if (!Bouton[0]) return;
  switch (code) {
    case 257: SendMessage(0, 666, 345, 0); break;
    case 258: SendMessage(0, 666, 459, 0); break;
    case 513: Tube(1); break;
    case 514: Tube(-1); break;
    case 515: TubeDelete(); break;
    case 1024: command_act = 5; break;
    case 1536: CALC_METABALLS = 1; break;
    // Approximating keeps the button: the deferred action reads it.
    case 2048: command_act = 10; return;
    case 2305: FitDiv(0); break;
    case 2306: FitDiv(1); break;
    case 2307: FitDiv(2); break;
    case 2560: FitVal(); break;
    case 3073: ScaleAll(ATTRIBUTE_METABALL, 2); break;
    case 3074: ScaleAll(ATTRIBUTE_METABALL, 1.5f); break;
    case 3075: ScaleAll(ATTRIBUTE_METABALL, 0.5f); break;
    case 3329: ScaleAll(ATTRIBUTE_DIGGING, 2); break;
    case 3330: ScaleAll(ATTRIBUTE_DIGGING, 1.5f); break;
    case 3331: ScaleAll(ATTRIBUTE_DIGGING, 0.5f); break;
    default: return;
  }
  ReleaseMouse();
}

void ResetAlphaSelect() {
  if (WItem* item = MapperItem(ID_ALPHA_SELECT)) item->value = 0;
  SELECTION_ALPHA_QUADSELECT = -1;
}

void ReadMetaballSliders() {
  WPanel* p = GetPanelByName(METABALLS_PANEL);
  struct Reading {
    int id;
    int* setting;
  };
  const Reading readings[] = {{ID_ITER, &METABALLS_ITER}, {ID_DIV, &METABALLS_PERCENT}, {ID_VAL, &METABALLS_POTENTIEL}};
  for (const Reading& r : readings) {
    WItem* it = GetPanelItem(p, r.id);
    if (!it || it->value == *r.setting) continue;
    *r.setting = it->value;
    CALC_METABALLS = 1;
  }
}

// The weights of the 7 x 7 neighbourhood, rows and columns -3 to +3; they sum
// to 128.
static const int SMOOTH_KERNEL[7][7] = {
    {0, 1, 1, 2, 1, 1, 0}, {1, 2, 3, 5, 3, 2, 1}, {1, 3, 5, 6, 5, 3, 1}, {2, 5, 6, 8, 6, 5, 2},
    {1, 3, 5, 6, 5, 3, 1}, {1, 2, 3, 5, 3, 2, 1}, {0, 1, 1, 2, 1, 1, 0},
};

// One output pixel near a border: the neighbours inside the image, by their
// own weights.
static unsigned char SmoothBorder(const unsigned char* src, int w, int h, int x, int y) {
  int sum = 0, weights = 0;
  for (int j = -3; j <= 3; ++j) {
    const int yy = y + j;
    if (yy < 0 || yy >= h) continue;
    const unsigned char* row = src + (size_t)yy * w;
    for (int i = -3; i <= 3; ++i) {
      const int xx = x + i;
      if (xx < 0 || xx >= w) continue;
      const int k = SMOOTH_KERNEL[j + 3][i + 3];
      sum += k * row[xx];
      weights += k;
    }
  }
  // The centre's weight is never left out, so weights > 0.
  return (unsigned char)(sum / weights);
}

void CalculeBigSmooth(unsigned char* pixels, int width, int height) {
  if (!pixels || width < 1 || height < 1) return;
  const size_t n = (size_t)width * (size_t)height;
  unsigned char* out = (unsigned char*)malloc(n);
  if (!out) return;
  const unsigned char* src = pixels;
  for (int y = 0; y < height; ++y) {
    unsigned char* dst = out + (size_t)y * width;
    const bool inner = y >= 3 && y + 3 < height;
    for (int x = 0; x < width; ++x) {
      if (!inner || x < 3 || x + 3 >= width) {
        dst[x] = SmoothBorder(src, width, height, x, y);
        continue;
      }
      // All 49 neighbours inside: the weights sum to 128.
      int sum = 0;
      for (int j = 0; j < 7; ++j) {
        const unsigned char* row = src + (size_t)(y + j - 3) * width + (x - 3);
        const int* k = SMOOTH_KERNEL[j];
        sum += k[0] * row[0] + k[1] * row[1] + k[2] * row[2] + k[3] * row[3] + k[4] * row[4] + k[5] * row[5] +
               k[6] * row[6];
      }
      dst[x] = (unsigned char)(sum >> 7);
    }
  }
  memcpy(pixels, out, n);
  free(out);
}
