// The dissociation into parts, arrangement in grids and random perturbation.
#include <math.h>    // Required for: sqrt()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memset()

#include <limits>
#include <set>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/core/undo/undo.h"          // Required for: backup_undo()
#include "editor/dialogs/commandbridges.h"  // Required for: DisplaceC()
#include "editor/selection/objecttables.h"  // Required for: DeleteWorldbyNum(), DeleteAddedbyNum()
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/state/modes.h"             // Required for: BIDULE_SELECTED, TOGGLE_SELECTSHAPE, TOGGLE_SELECTPATHS
#include "editor/textcommands/lines.h"      // Required for: ActiveCount(), ActiveObject(), SelectedObject()
#include "foundation/random.h"              // Required for: initrandom()
#include "mesh/builder/builder.h"           // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "modelling/deform/randomize.h"  // Required for: Randomize()
#include "modelling/junction/commands.h"  // Required for: JunctionEdgesClose2(), JunctionEdgesClose3()
#include "modelling/objecttags.h"         // Required for: resetobjecttags()
#include "modelling/scene/elements.h"     // Required for: DissociateElements()
#include "modelling/scene/junction.h"     // Required for: JunctionEdgesClose()
#include "modelling/scene/overlaps.h"     // Required for: DissociateCoplanarsWorld(), DissociateCoplanarsAdded()
#include "modelling/scene/regroup.h"      // Required for: DetachQuads()
#include "modelling/select/exterior.h"    // Required for: SelectExterior()
#include "platform/duzod/bridge.h"        // Required for: SetWaitMouseCursorC()
#include "render/api.h"                   // Required for: Render
#include "scene/editorhooks.h"            // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { MULTIPLE_SELECTION_BUTTON = 40179, JUNCTION_UNDO = 3666777 };

int Count() { return ActiveCount(&Scene); }
CObject3D** Table() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }
int WorldCount() { return TableSize(Scene.nbWorld); }
int AddedCount() { return TableSize(Scene.nbAdded); }

void MultipleSelectionOn() { SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 3); }

// ---- Create Grid of Partials ----------------------------------------------------

// The object split into quarters; the parts it appended join `made`.
void Quarters(CObject3D* o, std::set<CObject3D*>& made) {
  CObject3D** table = Table();
  for (int i = 0; i < Count(); ++i) {
    if (table[i] != o) continue;
    const int n = DetachQuads(i, TOGGLE_ADDED ? 1 : 0);
    for (int k = Count() - (n > 0 ? n : 0); k < Count(); ++k) made.insert(table[k]);
    return;
  }
}

int GridOfPartials(int) {
  std::vector<CObject3D*> sources;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < Count(); ++i)
      if (WorldObjectSelected[i] && Table()[i]) sources.push_back(Table()[i]);
  } else if (Count() > 0) {
    if (CObject3D* o = SelectedObject(&Scene)) sources.push_back(o);
  }
  std::set<CObject3D*> made;
  for (CObject3D* o : sources) Quarters(o, made);
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  for (int i = 0; i < Count(); ++i)
    if (made.count(Table()[i])) WorldObjectSelected[i] = 1;
  TOGGLE_SELECTION = 1;
  MultipleSelectionOn();
  return COMMON_END;
}

int Coplanars(int) {
  if (!TOGGLE_SELECTION) return NothingToDo();
  SetWaitMouseCursorC();
  TOGGLE_ADDED ? DissociateCoplanarsAdded() : DissociateCoplanarsWorld();
  return CommandTooltip("DISSOCIATE COPLANARS");
}

// ---- Dissociate Object to Elements ---------------------------------------------

void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

// The table's slots change objects: every slot's buffers are built again.
void ReleaseTableBuffers() {
  for (int i = 0; i < Count(); ++i) {
    if (TOGGLE_ADDED) {
      Scene.KillAddedVB(i);
      ReleaseBuffer(Scene.AddedEditVB[i]);
      ReleaseBuffer(Scene.AddedDiffuseVB[i]);
    } else {
      ReleaseBuffer(Scene.WorldVB[i]);
      ReleaseBuffer(Scene.WorldEdgesVB[i]);
    }
  }
}

// The selected objects of the active table merged into one "MERGED" object,
// appended and made current. The generator holds exactly the selection, so no
// geometry is dropped; when it cannot be made nothing changes.
void MergeSelection() {
  const bool added = TOGGLE_ADDED != 0;
  CObject3D** table = Table();
  long long vertices = 0, faces = 0;
  bool empty = false, exterior = false;
  for (int i = 0; i < Count(); ++i) {
    CObject3D* o = table[i];
    if (!WorldObjectSelected[i] || !o) continue;
    empty = empty || o->Status == 0;
    exterior = exterior || o->Status == 2;
    vertices += o->nVertices > 0 ? o->nVertices : 0;
    faces += o->nFaces > 0 ? o->nFaces : 0;
  }
  const int kind = empty ? 0 : exterior ? 2 : 1;
  if (vertices > std::numeric_limits<int>::max() || faces > std::numeric_limits<int>::max()) return;
  CGenerator* g = NewGenerator((int)vertices, (int)faces);
  if (!g) return;
  for (int i = 0; i < Count(); ++i) {
    CObject3D* o = table[i];
    if (!WorldObjectSelected[i] || !o) continue;
    o->Set();
    const bool turned = !added && o->Status != 0;
    if (turned) o->InverseOrientation();
    g->Add(o);
    if (turned) o->InverseOrientation();
  }
  ReleaseTableBuffers();
  for (int i = 0; i < Count();) {
    if (WorldObjectSelected[i])
      added ? DeleteAddedbyNum(i) : DeleteWorldbyNum(i);  // the last object came into slot i: look again
    else
      ++i;
  }
  CObject3D* merged = g->pResObjet();
  DeleteGenerator(g);
  if (!merged) return;
  snprintf(merged->Name, OBJECT_NAME_SIZE, "%s", "MERGED");
  CObject3D* stored = !added && kind != 0 ? merged->Inverse2() : merged->Duplicate2();
  DeleteObject(merged);
  if (!stored) return;
  if (added) {
    stored->Status = 2;
    stored->Status2 = 2;
  } else {
    resetobjecttags(stored);
    stored->Status = kind;
  }
  stored->Layer = Scene.CurrentGroup;
  const int k = Count();
  table[k] = stored;
  (added ? Scene.nbAdded : Scene.nbWorld) = k + 1;
  Scene.Focus = k;
  const CVector mean = stored->Centered();
  stored->Coo = mean;
  stored->Rot = CVector{0, 0, 0};
  stored->Modified = 1;
}

int Elements(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    bool any = false;
    for (int i = 0; i < Count() && !any; ++i) any = WorldObjectSelected[i] && Table()[i];
    if (any)
      MergeSelection();
    else
      NothingToDo();  // the command goes on
    const int last = Count() - 1;
    if (Scene.Focus >= Count()) Scene.Focus = last;
    if (Scene.FocusOld >= Count()) Scene.FocusOld = last;
    for (int i = 0; i < WorldCount(); ++i)
      if (Scene.World[i]) Scene.World[i]->Modified = 1;
    for (int i = 0; i < AddedCount(); ++i)
      if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    TOGGLE_SELECTION = 0;
    BIDULE_SELECTED = 0;
  }
  if (!SelectedObject(&Scene)) return COMMON_END;
  DissociateElements();
  if (TOGGLE_SELECTION) MultipleSelectionOn();
  return CommandTooltip("DISSOCIATE ELEMENTS");
}

// ---- Exterior and junction ------------------------------------------------------

int Exterior(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION == 1) return NothingToDo();
  CObject3D* o = SelectedObject(&Scene);
  if (!o) return COMMON_END;
  SelectExterior(o, TOGGLE_ADDED != 0);
  Scene.FacesMode = 1;
  Scene.VertexTagsMode = Scene.FaceCreationMode = 0;
  TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = 0;
  SendMessage(1, 12, 40096, 3);
  SendMessage(1, 12, 40222, 1);
  SendMessage(1, 12, 40202, 1);
  SendMessage(1, 12, 45000, 1);
  SendMessage(1, 12, 45001, 1);
  return CommandTooltip("GET EXTERIOR");
}

// The join works on copies: it leaves its work marks on the objects it is
// given, and the objects joined stay as they were.
CObject3D* JoinSelected() {
  std::vector<CObject3D*> picked;
  for (int i = 0; i < WorldCount(); ++i)
    if (WorldObjectSelected[i] && Scene.World[i]) picked.push_back(Scene.World[i]);
  if (picked.size() > 3) {
    InformationMessage("Can not apply the junction fucntion with more than 3 selected objects.");
    return nullptr;
  }
  if (picked.size() < 2) {
    NothingToDo();
    return nullptr;
  }
  std::vector<CObject3D*> copies;
  for (CObject3D* o : picked)
    if (CObject3D* c = o->Duplicate2()) copies.push_back(c);
  CObject3D* r = nullptr;
  if (copies.size() == 3)
    r = JunctionEdgesClose3(copies[0], copies[1], copies[2], Scene.CurrentType);
  else if (copies.size() == 2)
    r = JunctionEdgesClose2(copies[0], copies[1], Scene.CurrentType);
  for (CObject3D* c : copies) DeleteObject(c);
  if (!r && picked.size() == 2) InformationMessage("Can not apply the junction edges function.");
  return r;
}

CObject3D* JoinVertices() {
  if (!Scene.VertexTagsMode) {
    InformationMessage("You must have vertex selection activated.");
    return nullptr;
  }
  if (Scene.Focus == Scene.FocusOld || Scene.Focus < 0 || Scene.FocusOld < 0) {
    InformationMessage("You must have vertex selected between two different objects.");
    return nullptr;
  }
  CObject3D* r = JunctionEdgesClose(Scene.Focus, Scene.FocusOld);
  if (!r) InformationMessage("Can not apply the junction edges function.");
  return r;
}

int Junction(int) {
  CObject3D* r = TOGGLE_SELECTION == 1 ? JoinSelected() : JoinVertices();
  if (!r) return COMMON_END;
  if (Count() >= SCENE_OBJECTS) {
    DeleteObject(r);
    return InformationMessage(TOGGLE_ADDED ? "Number of -Additionnals- is overpassed."
                                           : "Number of -World Objects- is overpassed.");
  }
  r->Coo = r->Coo + r->BoundingCentered();
  backup_undo(JUNCTION_UNDO, 0);
  const int k = Count();
  Table()[k] = r;
  (TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld) = k + 1;
  return CommandTooltip("JUNCTION EDGES CLOSE");
}

// ---- Arrangement -----------------------------------------------------------------

int Grid(int) {
  if (!TOGGLE_SELECTION || AddedCount() == 0 || !TOGGLE_ADDED) return NothingToDo();
  int n = 0;
  float r = 0;
  for (int i = 0; i < AddedCount(); ++i)
    if (WorldObjectSelected[i] && Scene.Added[i]) {
      ++n;
      const float radius = Scene.Added[i]->CalculatePlanarRadius();
      if (radius > r) r = radius;
    }
  if (n == 0) return NothingToDo();
  const int side = (int)sqrt((double)n);
  const float s = 1.5f * r;
  const int half = side / 2;
  int k = 0;
  for (int i = 0; i < AddedCount(); ++i)
    if (WorldObjectSelected[i] && Scene.Added[i]) {
      Scene.Added[i]->Coo = CVector{(float)(k / side - half) * s, 0, (float)(k % side - half) * s};
      ++k;
    }
  return COMMON_END;
}

int BoundingScene(int) {
  SetWaitMouseCursorC();
  CVector min{1000000, 1000000, 1000000}, max{-1000000, -1000000, -1000000};
  auto grow = [&](CObject3D* o) {
    if (!o) return;
    o->Calculate();
    for (int v = 0; v < o->nVertices; ++v) {
      const CVector& p = o->Vertices[v].Calc;
      for (int a = 0; a < 3; ++a) {
        if ((&p.x)[a] < (&min.x)[a]) (&min.x)[a] = (&p.x)[a];
        if ((&p.x)[a] > (&max.x)[a]) (&max.x)[a] = (&p.x)[a];
      }
    }
  };
  for (int i = 0; i < WorldCount(); ++i) grow(Scene.World[i]);
  for (int i = 0; i < AddedCount(); ++i) grow(Scene.Added[i]);
  const CVector centre = (min + max) * 0.5f;
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i]) Scene.World[i]->Coo = Scene.World[i]->Coo - centre;
  for (int i = 0; i < AddedCount(); ++i) {
    if (Scene.Added[i]) Scene.Added[i]->Coo = Scene.Added[i]->Coo - centre;
    for (AddedPlacement* p : Scene.AddedPlacements[i])
      if (p) p->Position = p->Position - centre;
  }
  const int lights = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
  for (int n = 0; n < lights; ++n) {
    const CLight3D& l = Render.lights[n];
    const CVector at = CVector{l.pos[0], l.pos[1], l.pos[2]} - centre;
    Render.SetLightPoint(n, at, l.color[0], l.color[1], l.color[2], 0.4f, 50);
  }
  return COMMON_END;
}

int Displace(int) {
  DisplaceC();
  return COMMON_END;
}

// ---- Random perturbation ---------------------------------------------------------

const struct Perturbation {
  int id;
  float strength;
  const char* line;
} kPerturbations[] = {
    {15688, 1.0f, "RANDOMIZE"},
    {15689, 2.0f, "RANDOMIZE2"},
    {15690, 4.0f, "RANDOMIZE4"},
    {15691, 0.5f, "RANDOMIZE05"},
};

int Perturb(int id) {
  const Perturbation* p = &kPerturbations[0];
  for (const Perturbation& c : kPerturbations)
    if (c.id == id) p = &c;
  SetWaitMouseCursorC();
  initrandom();
  auto shake = [p](CObject3D* o) {
    Randomize(o, p->strength);
    o->Modified = 1;
  };
  if (TOGGLE_SELECTION) {
    CommandTooltip("RANDOMIZE");
    for (int i = 0; i < Count(); ++i)
      if (WorldObjectSelected[i] && Table()[i]) shake(Table()[i]);
  } else if (CObject3D* o = SelectedObject(&Scene)) {
    CommandTooltip("RANDOMIZE");
    shake(o);
  }
  ADDSCRIPT(p->line);
  return COMMON_END;
}

}  // namespace

void RegisterDissociateCommands() {
  AddCommand(15658, GridOfPartials);
  AddCommand(15682, Coplanars);
  AddCommand(15717, Elements);
  AddCommand(15718, Exterior);
  AddCommand(15767, Junction);
  AddCommand(15641, Grid);
  AddCommand(667, BoundingScene);
  AddCommand(668, Displace);
  for (const Perturbation& p : kPerturbations) AddCommand(p.id, Perturb);
}
