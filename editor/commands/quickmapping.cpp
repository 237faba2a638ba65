// The quick mapping functions: turns, mirrors, scales, clamps and transfers.
#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/bridges.h"           // Required for: TEXModifierC()
#include "editor/dialogs/commandbridges.h"    // Required for: ScalingMappingC()
#include "editor/dialogs/texturetable.h"      // Required for: TAG_ALL, TAG_GROUND, TAG_WHOLE_SCENE
#include "editor/selection/projection.h"      // Required for: ProjectMapping(), PasteTexture3d()
#include "editor/state/editlog.h"             // Required for: ADDSCRIPT()
#include "editor/state/interface.h"           // Required for: RENDER_SELECTED_TEXTURE
#include "editor/state/messages.h"            // Required for: POK_WAIT()
#include "editor/text/editinput.h"            // Required for: TabKeys
#include "editor/textcommands/lines.h"        // Required for: ReplaceActive()
#include "editor/textcommands/mappingsteps.h" // Required for: MappingHalfAndUp()
#include "mesh/object/object3d.h"
#include "modelling/mapping/clamp.h"          // Required for: ClampObjectToZeroOne()
#include "modelling/mapping/dispatch.h"       // Required for: AdaptToClamp2(), DispatchMapCoord(), DispatchMapCoord1()
#include "modelling/mapping/doubling.h"       // Required for: DissociateVerticesMappingSelected()
#include "modelling/mapping/relax.h"          // Required for: MappingParts()
#include "modelling/scene/alphatess.h"        // Required for: AdaptToClamp()
#include "modelling/scene/textureutils.h"     // Required for: GenereMappingPicture()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329;
const int kDispatchThreshold = 500;

bool Added() { return TOGGLE_ADDED != 0; }
bool Held(int key) { return TabKeys[key] == 1; }
bool Multiple() { return TOGGLE_SELECTION != 0; }

// ---- The quick-function frame ----

struct QuickRow {
  int id;
  void (*run)(CObject3D* o);
  const char* line;  // null: none
  bool lineLast;     // the line after the work
  bool dissociates;  // left Shift splits the selected faces off first
};

void InvertX(CObject3D* o) { o->InvertXMap(); }
void InvertY(CObject3D* o) { o->InvertYMap(); }
void InvertLocalX(CObject3D* o) { o->InvertXMapL(); }
void InvertLocalY(CObject3D* o) { o->InvertYMapL(); }
void RotateLeft(CObject3D* o) { o->RotateLeftMap(); }
void RotateRight(CObject3D* o) { o->RotateRightMap(); }
void RotateLocalLeft(CObject3D* o) { o->RotateLeftMapL(); }
void RotateLocalRight(CObject3D* o) { o->RotateRightMapL(); }
void RotateHalfLeft(CObject3D* o) { o->RotateMapL(45.0f); }
void RotateHalfRight(CObject3D* o) { o->RotateMapL(-45.0f); }
void BoundXZ(CObject3D* o) { o->MappingBoundsFixed(0); }
void BoundYZ(CObject3D* o) { o->MappingBoundsFixed(1); }
void BoundXY(CObject3D* o) { o->MappingBoundsFixed(2); }
void Scale2(CObject3D* o) { o->MappingScale(2.0f, 2.0f); }
void Scale4(CObject3D* o) { o->MappingScale(4.0f, 4.0f); }
void Scale8(CObject3D* o) { o->MappingScale(8.0f, 8.0f); }
void ScaleHalf(CObject3D* o) { o->MappingScale(0.5f, 0.5f); }
void ScaleY2(CObject3D* o) { o->MappingScale(1.0f, 2.0f); }
void ScaleYHalf(CObject3D* o) { o->MappingScale(1.0f, 0.5f); }
void AdaptClamp(CObject3D* o) {
  if (Held(kLeftShift))
    AdaptToClamp(o);
  else
    AdaptToClamp2(o);
}

const QuickRow kQuickRows[] = {
    {15520, InvertX, "MAPPER INVERTX", true, true},
    {15521, InvertY, "MAPPER INVERTY", true, true},
    {15556, InvertLocalX, "MAPPER INVERTLOCALX", true, true},
    {15557, InvertLocalY, "MAPPER INVERTLOCALY", true, true},
    {15510, RotateLeft, "MAPPER ROTATELEFT90", false, true},
    {15511, RotateRight, "MAPPER ROTATERIGHT90", false, true},
    {15561, RotateLocalLeft, "MAPPER ROTATELOCALLEFT90", false, true},
    {15562, RotateLocalRight, "MAPPER ROTATELOCALRIGHT90", false, true},
    {15567, RotateHalfLeft, "MAPPER ROTATELOCALLEFT45", false, true},
    {15568, RotateHalfRight, "MAPPER ROTATELOCALRIGHT45", false, true},
    {15500, BoundXZ, "MAPPER XZ", false, true},
    {15501, BoundYZ, "MAPPER YZ", false, true},
    {15502, BoundXY, "MAPPER XY", false, true},
    {15550, Scale2, "MAPPER SCALE2", false, true},
    {15551, Scale4, "MAPPER SCALE4", false, true},
    {15552, Scale8, "MAPPER SCALE8", false, true},
    {15553, ScaleHalf, "MAPPER SCALEDIV2", false, true},
    {15554, ScaleY2, "MAPPER SCALEY2", false, true},
    {15555, ScaleYHalf, "MAPPER SCALEYDIV2", false, true},
    {15684, MappingHalfAndUp, "MAPPER SCALEYDIV2ANDHALF", false, true},
    {15620, AdaptClamp, nullptr, false, false},
};

int QuickFrame(int id) {
  const QuickRow* r = nullptr;
  for (const QuickRow& q : kQuickRows)
    if (q.id == id) r = &q;
  if (!r) return COMMON_END;
  if (ActiveSize() == 0) return NothingToDo();
  if (r->line && !r->lineLast) ADDSCRIPT(r->line);
  if (Multiple()) {
    for (int i = 0; i < ActiveSize(); ++i) {
      CObject3D* o = WorldObjectSelected[i] ? ActiveSlots()[i] : nullptr;
      if (!o) continue;
      r->run(o);
      o->Modified = 1;
    }
  } else if (CObject3D* o = CurrentObject()) {
    if (r->dissociates && Held(kLeftShift)) DissociateVerticesMappingSelected(o);
    r->run(o);
    o->Modified = 1;
  }
  if (r->line && r->lineLast) ADDSCRIPT(r->line);
  return COMMON_END;
}

// ---- Mapping groups scattered by whole units ----

void SelectAllFaces(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 1;
}

// The scattered copy takes the object's slot; a refused one leaves it.
void Scatter(int id, int i, int threshold) {
  CObject3D* o = ActiveAt(i);
  CObject3D* made = id == 16433 ? DispatchMapCoord(o, threshold) : DispatchMapCoord1(o, threshold);
  ReplaceActive(&Scene, i, made);
}

int DispatchCoordinates(int id) {
  if (ActiveSize() == 0) return NothingToDo();
  if (Multiple()) {
    for (int i = 0; i < ActiveSize(); ++i) {
      if (!WorldObjectSelected[i] || !ActiveSlots()[i]) continue;
      SelectAllFaces(ActiveSlots()[i]);
      Scatter(id, i, kDispatchThreshold);
    }
  } else if (CObject3D* o = CurrentObject()) {
    if (!Scene.FacesMode) SelectAllFaces(o);
    Scatter(id, Scene.Focus, Scene.FacesMode ? 0 : kDispatchThreshold);
  }
  return COMMON_END;
}

// ---- One-object functions ----

int Clamp(int) {
  if (Multiple()) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return NothingToDo();
  ClampObjectToZeroOne(o);
  return CommandTooltip("CLAMP MAPPING COORD");
}

int OrganizeMapping(int) {
  if (CObject3D* o = Multiple() ? nullptr : CurrentObject()) MappingParts(o);
  return COMMON_END;
}

int DumpTextureMapping(int) {
  if (CObject3D* o = Multiple() ? nullptr : CurrentObject()) GenereMappingPicture(o);
  return COMMON_END;
}

int FullSceneScaling(int) {
  if (Scene.nbWorld <= 0 && Scene.nbAdded <= 0) return NothingToDo();
  ScalingMappingC();
  return COMMON_END;
}

int SetTexture(int) {
  if (Multiple()) {
    WholeSceneTexture();
    return COMMON_END;
  }
  CObject3D* o = CurrentObject();
  if (!o) return NothingToDo();
  TAG_ALL = 1;
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag2 == 1) TAG_ALL = 0;
  RENDER_SELECTED_TEXTURE = -1;
  TAG_WHOLE_SCENE = 0;
  TAG_GROUND = 0;
  TEXModifierC(1);
  return COMMON_END;
}

// ---- Two objects: the previous one onto the current one ----

int Projection(int) {
  CObject3D* a = CurrentObject();
  CObject3D* b = ActiveAt(Scene.FocusOld);
  if (!a || !b || a == b) return NothingToDo();
  CommandTooltip("MAPPING PROJECTION");
  ProjectMapping(a, b);
  a->Modified = 1;
  return COMMON_END;
}

int PasteTexture(int) {
  CObject3D* a = CurrentObject();
  CObject3D* b = ActiveAt(Scene.FocusOld);
  if (!a || !b) return COMMON_END;
  POK_WAIT();
  CommandTooltip("TEXTURE PROJECTION");
  PasteTexture3d(a, b);
  return COMMON_END;
}

// ---- Stored poses of added objects ----

void TakePose(int i, int k) {
  CObject3D* o = i >= 0 && i < TableSize(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  const AddedPlacement* pose = o ? Scene.AddedPlacements[i][k] : nullptr;
  if (!pose) return;
  o->Coo = pose->Position;
  o->Rot = pose->Rotation;
}

int ReadPosition(int id) {
  static const char* const kTexts[4] = {"GET POSITION 1", "GET POSITION 2", "GET POSITION 3", "GET POSITION 4"};
  const int k = id - 40189;
  if (!Added() || k < 0 || k > 3) return COMMON_END;
  if (Multiple()) {
    for (int i = 0; i < TableSize(Scene.nbAdded); ++i)
      if (WorldObjectSelected[i]) TakePose(i, k);
  } else {
    TakePose(Scene.Focus, k);
  }
  return CommandTooltip(kTexts[k]);
}

}  // namespace

void RegisterQuickMappingCommands() {
  for (const QuickRow& q : kQuickRows) AddCommand(q.id, QuickFrame);
  AddCommand(16433, DispatchCoordinates);
  AddCommand(16467, DispatchCoordinates);
  AddCommand(16044, Clamp);
  AddCommand(15772, OrganizeMapping);
  AddCommand(249, DumpTextureMapping);
  AddCommand(289, FullSceneScaling);
  AddCommand(40116, SetTexture);
  AddCommand(276, Projection);
  AddCommand(271, PasteTexture);
  AddCommands(40189, 40192, ReadPosition);
}
