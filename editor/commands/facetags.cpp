// The face tag commands by alpha, random subsets, radius, mapping, length, texture and colour.
#include <stdlib.h>  // Required for: rand()

#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/bridges.h"          // Required for: choice_value
#include "editor/dialogs/commandbridges.h"   // Required for: LenghtC(), TextureTagC()
#include "editor/state/editlog.h"            // Required for: ADDSCRIPT()
#include "editor/state/extra_drawing.h"      // Required for: vertexbuffer_edges_mapping_select
#include "editor/state/modes.h"              // Required for: SELECT_FACES_MAPPING_COO
#include "editor/text/editinput.h"           // Required for: TabKeys
#include "editor/textcommands/tagsubsets.h"  // Required for: ShuffledOrder(), SwapPasses()
#include "foundation/random.h"               // Required for: pos_RAND
#include "mesh/object/object3d.h"
#include "modelling/scene/alphatest.h"    // Required for: TagFacesAlpha(), TagFacesFullAlpha()
#include "modelling/scene/colourselect.h"  // Required for: SelectColoured(), SelectColouredNorm()
#include "modelling/select/facetags.h"     // Required for: MappingCoordClosed()
#include "modelling/select/growth.h"       // Required for: CloseSelectionWithSelectedFaces()
#include "modelling/select/levels.h"       // Required for: TagDepthSelectFaces(), SelectFacesTagDepth()
#include "platform/duzod/bridge.h"         // Required for: SetWaitMouseCursorC()
#include "render/vertexbuffer.h"           // Required for: CVertexBuffer
#include "scene/editorhooks.h"             // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

enum { SUBSET_PERIOD = 10000 };  // the shuffled list's size on large objects

int FaceCount(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

// The tag-command test: the object to tag, or null with the command over.
CObject3D* TagTarget(int id, int* end) {
  *end = COMMON_END;
  if (Scene.nbWorld <= 0 && Scene.nbAdded <= 0) {
    *end = NothingToDo();
    return nullptr;
  }
  if (TOGGLE_SELECTION) {
    *end = id == 15774 ? InformationMessage("You can not apply this without overpassing face and vertex limitation.")
                       : NothingToDo();
    return nullptr;
  }
  return CurrentObject();
}

// ---- Alpha ----

int FullAlpha(int id) {
  int end;
  CObject3D* o = TagTarget(id, &end);
  if (!o) return end;
  TagFacesFullAlpha(o);
  o->Modified = 1;
  ADDSCRIPT("SETTAGFULLALPHA");
  SwitchToFaces();
  return COMMON_END;
}

int Alpha(int id) {
  int end;
  CObject3D* o = TagTarget(id, &end);
  if (!o) return end;
  TagFacesAlpha(o, AlphaTagThreshold(TabKeys[329] != 0, TabKeys[332] != 0));
  o->Modified = 1;
  ADDSCRIPT("SETTAGALPHA");
  SwitchToFaces();
  return COMMON_END;
}

// ---- Random subsets ----

int RandomSubset(int id) {
  const int fraction = id == 57220 ? 5 : id == 57221 ? 10 : 25;
  int end;
  CObject3D* o = TagTarget(id, &end);
  if (!o) return end;
  const int n = FaceCount(o);
  SetWaitMouseCursorC();
  pos_RAND = rand() & 65535;
  if (n > SUBSET_PERIOD) {
    std::vector<int> order = ShuffledOrder(SUBSET_PERIOD);
    SwapPasses(order);
    const int limit = SUBSET_PERIOD / fraction;
    for (int i = 0; i < n; ++i) o->Faces[i].tag2 = order[i % SUBSET_PERIOD] < limit ? 1 : 0;
  } else {
    std::vector<int> order = ShuffledOrder(n);
    if (fraction == 5) ADDSCRIPT("SETTAG15", pos_RAND);
    if (fraction == 10) ADDSCRIPT("SETTAG110", pos_RAND);
    SwapPasses(order);
    for (int i = 0; i < n; ++i) o->Faces[i].tag2 = 0;
    if (n >= fraction)
      for (int k = 0; k < n / fraction; ++k) o->Faces[order[k]].tag2 = 1;
  }
  SwitchToFaces();
  o->Modified = 1;
  return COMMON_END;
}

// ---- Normal radius ----

int NormalRadius(int id) {
  int end;
  CObject3D* o = TagTarget(id, &end);
  if (!o) return end;
  const float s = !TOGGLE_ADDED && o->Status > 0 ? -1.0f : 1.0f;
  SetWaitMouseCursorC();
  ADDSCRIPT("SETTAGNORMALRADIUS");
  for (int i = 0; i < FaceCount(o); ++i) {
    CFace& f = o->Faces[i];
    f.tag2 = 0;
    if (!FaceCornersValid(*o, f)) continue;
    CVector c = o->Vertices[f.v0].Stok + o->Vertices[f.v1].Stok + o->Vertices[f.v2].Stok;
    c *= 1.0f / 3.0f;
    c.Normalise();
    if (s * (c.x * f.Norm.x + c.y * f.Norm.y + c.z * f.Norm.z) > 0.9f) f.tag2 = 1;
  }
  o->Modified = 1;
  SwitchToFaces();
  return COMMON_END;
}

// ---- Mapping view, length, texture ----

int MappingView(int) {
  CObject3D* o = CurrentObject();
  if (!o) return NothingToDo();
  for (int i = 1; i < FaceCount(o); ++i)
    if (o->Faces[i].nT != o->Faces[0].nT)
      return InformationMessage("Multi-textured object can not be edited like this.");
  if (vertexbuffer_edges_mapping_select) {
    vertexbuffer_edges_mapping_select->Release();
    delete vertexbuffer_edges_mapping_select;
    vertexbuffer_edges_mapping_select = nullptr;
  }
  SELECT_FACES_MAPPING_COO ^= 1;
  if (!(SELECT_FACES_MAPPING_COO & 1)) {
    Scene.FacesMode = 1;
    SendMessage(1, 12, 40096, 3);
  }
  return COMMON_END;
}

int UnderLength(int) {
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  if (!ChoiceDialog("Choose Length !", LenghtC)) return COMMON_END;
  const float length = choice_value;
  CObject3D* o = CurrentObject();
  if (!o || FaceCount(o) == 0) return COMMON_END;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (!FaceCornersValid(*o, f)) continue;
    const CVector& p = o->Vertices[f.v0].Stok;
    const CVector& q = o->Vertices[f.v1].Stok;
    const CVector& r = o->Vertices[f.v2].Stok;
    if ((q - p).Norme() < length && (r - q).Norme() < length && (p - r).Norme() < length) f.tag2 = 1;
  }
  return COMMON_END;
}

int TextureTag(int) {
  TextureTagC();
  return COMMON_END;
}

// ---- Growth of the selection ----

int Depth(int id) {
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  if (!Scene.FacesMode) return InformationMessage("You must select base faces.");
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (id == 16487)
    TagDepthSelectFaces(o);
  else
    SelectFacesTagDepth(o);
  o->Modified = 1;
  return COMMON_END;
}

int ClosingFaces(int) {
  if (!Scene.FacesMode) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CloseSelectionWithSelectedFaces(o);
  o->Modified = 1;
  return COMMON_END;
}

int ClosingMapping(int) {
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  MappingCoordClosed(o);
  o->Modified = 1;
  return COMMON_END;
}

int ClosingGroups(int) {
  if (!Scene.FacesMode) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CloseFaceGroups(o, TabKeys[329] ? 1 : 0);
  o->Modified = 1;
  return COMMON_END;
}

// ---- Colour selections ----

struct ColourRow {
  int id;
  bool normals;
  int whole, partial;
};

const ColourRow kColourRows[] = {
    {15882, false, 0, 0}, {15883, true, 0, 0}, {16028, false, 0, 1}, {16029, true, 0, 1},
    {16026, false, 1, 0}, {16027, true, 1, 0}, {16030, false, 1, 1}, {16031, true, 1, 1},
};

int Colour(int id) {
  const ColourRow* row = nullptr;
  for (const ColourRow& r : kColourRows)
    if (r.id == id) row = &r;
  if (!row || !Scene.FacesMode || TOGGLE_SELECTION == 1) return NothingToDo();
  SetWaitMouseCursorC();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (row->normals)
    SelectColouredNorm(o, row->whole, row->partial);
  else
    SelectColoured(o, row->whole, row->partial);
  o->Modified = 1;
  return COMMON_END;
}

// ---- Reset of every mark of the scene ----

void ClearMarks(CObject3D* o) {
  if (!o) return;
  for (int i = 0; i < FaceCount(o); ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
}

int ResetSceneTags(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  for (int i = 0; i < TableSize(Scene.nbWorld); ++i) ClearMarks(Scene.World[i]);
  for (int i = 0; i < TableSize(Scene.nbAdded); ++i) ClearMarks(Scene.Added[i]);
  return COMMON_END;
}

}  // namespace

void RegisterFaceTagCommands() {
  AddCommand(15774, FullAlpha);
  AddCommand(57211, Alpha);
  AddCommands(57220, 57221, RandomSubset);
  AddCommand(16466, RandomSubset);
  AddCommand(57276, NormalRadius);
  AddCommand(15859, MappingView);
  AddCommand(16038, UnderLength);
  AddCommand(46015, TextureTag);
  AddCommands(16487, 16488, Depth);
  AddCommand(15766, ClosingFaces);
  AddCommand(16240, ClosingMapping);
  AddCommand(16425, ClosingGroups);
  for (const ColourRow& r : kColourRows) AddCommand(r.id, Colour);
  AddCommand(40120, ResetSceneTags);
}
