// The mapping commands: automatic mapper, projections, unwrappers and painting layouts.
#include <stdlib.h>  // Required for: free()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/state/editlog.h"          // Required for: ADDSCRIPT()
#include "editor/state/messages.h"         // Required for: POK_WAIT()
#include "editor/text/editinput.h"         // Required for: TabKeys
#include "image/imagedata.h"               // Required for: IMAGE_DATAS
#include "mesh/object/object3d.h"
#include "modelling/groups/groupboxes.h"   // Required for: MappingInsideGroups()
#include "modelling/mapping/cylindrical.h" // Required for: OrientedBox(), OrientedCyl(), OrientedCyli(), ...
#include "modelling/mapping/doubling.h"    // Required for: DissociateVerticesMappingSelected()
#include "modelling/mapping/relax.h"       // Required for: MappingDoradove(), MappingDoradovePartial(), ...
#include "modelling/scene/automapping.h"   // Required for: WorldMapperSingle(), WorldMapperSingleA()
#include "modelling/scene/textureutils.h"  // Required for: GenereMappingPicture()
#include "modelling/scene/vertexcolours.h" // Required for: CalculateDissociateMapping()
#include "render/textureslot.h"            // Required for: LoadTextureIM()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329, kLeftControl = 332;
const int kPictureSide = 2048;  // the averaged painting layout's picture

bool Added() { return TOGGLE_ADDED != 0; }
bool Held(int key) { return TabKeys[key] == 1; }
bool Multiple() { return TOGGLE_SELECTION != 0; }

template <typename Each>
void EachSelected(Each each) {
  for (int i = 0; i < ActiveSize(); ++i)
    if (WorldObjectSelected[i] && ActiveSlots()[i]) each(ActiveSlots()[i]);
}

// ---- The projection frame ----

// How one object is mapped: alone (several = false) or as one of a selection.
typedef void (*Projector)(CObject3D* o, bool several);

struct Projection {
  int id;
  Projector run;
  bool shiftDissociates;  // left Shift splits the selected faces off first
  const char* tooltip;
  const char* line;
};

void Spherical(CObject3D* o, bool) { o->SphericalMapping(); }
void Planar(CObject3D* o, bool) { o->PlanarMapping(); }
void PlanarClose(CObject3D* o, bool) { o->PlanarMappingClose(); }
void PlanarRadial(CObject3D* o, bool) { o->PlanarMappingRadial(); }
void PlanarCloseRadial(CObject3D* o, bool) { o->PlanarMappingCloseRadial(); }
void CylindricalOrtho(CObject3D* o, bool) { o->CylindricalMappingOrtho(); }
void BoundXZ(CObject3D* o, bool) { o->MappingBoundsFixed(0); }
void Heavenly(CObject3D* o, bool) { MappingDoradove2(o); }
void BoundOrtho(CObject3D* o, bool) { o->PlanarMappingBoundOrtho(); }
void Bound(CObject3D* o, bool) { o->PlanarMappingBound(); }

void Cylindrical(CObject3D* o, bool several) {
  if (!several && Held(kLeftShift) && !Scene.FacesMode) {
    o->CylindricalMappingCenter();
    return;
  }
  if (!several && Held(kLeftShift)) DissociateVerticesMappingSelected(o);
  o->CylindricalMapping();
}

void Doradove(CObject3D* o, bool several) {
  if (!several && Scene.FacesMode)
    MappingDoradovePartial(o);
  else
    MappingDoradove(o);
}

const Projection kProjections[] = {
    {40216, Spherical, false, "APPLY MAPPING", "MAPPER SPHERICAL"},
    {40220, Cylindrical, false, "APPLY MAPPING", "MAPPER CYLINDRICAL"},
    {15692, CylindricalOrtho, true, "APPLY MAPPING", "MAPPER CYLINDRICALORTHO"},
    {40217, Planar, true, "APPLY MAPPING", "MAPPER PLANAR"},
    {15560, PlanarClose, true, "APPLY MAPPING CLOSE", "MAPPER CLOSE"},
    {15644, PlanarRadial, true, "APPLY MAPPING RADIAL", "MAPPER PLANAR RADIAL"},
    {15645, PlanarCloseRadial, true, "APPLY MAPPING CLOSE", "MAPPER CLOSE RADIAL"},
    {40221, Bound, true, "APPLY MAPPING", "MAPPER BOUND"},
    {16442, BoundXZ, true, "APPLY MAPPING", "MAPPER XZ"},
    {57214, BoundOrtho, true, "APPLY MAPPING ORTHO", "MAPPER BOUND ORTHO"},
    {15115, Doradove, true, "APPLY MAPPING DORADOVE", "MAPPER DORADOVE"},
    {15771, Heavenly, false, "APPLY MAPPING DORADOVE", "MAPPER DORADOVE HEAVENLY"},
};

const Projection* ProjectionOf(int id) {
  for (const Projection& p : kProjections)
    if (p.id == id) return &p;
  return nullptr;
}

// Several selected objects mapped into the one box that holds them all.
void CommonBound() {
  CVector lo = {100000, 100000, 100000}, hi = {-100000, -100000, -100000};
  EachSelected([&](CObject3D* o) {
    o->Calculate();
    for (int k = 0; k < o->nVertices; ++k) {
      const CVector& p = o->Vertices[k].Calc;
      lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
      hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
    }
  });
  EachSelected([&](CObject3D* o) {
    o->PlanarMappingBoundXYZ(lo, hi);
    o->Modified = 1;
  });
}

int ProjectionFrame(int id) {
  const Projection* p = ProjectionOf(id);
  if (!p) return COMMON_END;
  POK_WAIT();
  if (Multiple()) {
    CommandTooltip(p->tooltip);
    if (id == 40221) {
      CommonBound();
    } else {
      if (id == 57214) EachSelected([](CObject3D* o) { o->Calculate(); });
      EachSelected([p](CObject3D* o) {
        p->run(o, true);
        o->Modified = 1;
      });
    }
  } else if (CObject3D* o = CurrentObject()) {
    CommandTooltip(p->tooltip);
    if (p->shiftDissociates && Held(kLeftShift)) DissociateVerticesMappingSelected(o);
    p->run(o, false);
    o->Modified = 1;
  }
  CommandLine(p->line);
  return COMMON_END;
}

// ---- The automatic mapper ----

void MapperOf(int i) {
  if (Added())
    WorldMapperSingleA(i, 0.5f);
  else
    WorldMapperSingle(i, 0.5f);
  if (CObject3D* o = ActiveAt(i)) o->Modified = 1;
}

int AutomaticMapper(int) {
  if (Multiple()) {
    for (int i = 0; i < ActiveSize(); ++i)
      if (WorldObjectSelected[i] && ActiveSlots()[i]) MapperOf(i);
  } else if (CurrentObject()) {
    MapperOf(Scene.Focus);
  } else {
    NothingToDo();
  }
  return CommandTooltip("OBJECT MAPPER");
}

// ---- One-object mappings ----

int PlanarCloseFur(int) {
  POK_WAIT();
  if (Multiple()) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CommandTooltip("APPLY MAPPING CLOSE");
  MappingInsideGroups(o, 0);
  return COMMON_END;
}

struct Oriented {
  int id;
  const char* tooltip;
};
const Oriented kOriented[] = {
    {15711, "APPLY MAPPING ORIENTED"},       {15710, "APPLY MAPPING ORIENTED"},
    {15712, "APPLY MAPPING ORIENTED DEPTH"}, {15713, "APPLY MAPPING ORIENTED DEPTH"},
    {16489, "APPLY MAPPING ORIENTED"},
};

int OrientedProjection(int id) {
  POK_WAIT();
  if (Multiple()) return NothingToDo();
  for (const Oriented& r : kOriented)
    if (r.id == id) CommandTooltip(r.tooltip);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (Held(kLeftShift)) DissociateVerticesMappingSelected(o);
  const bool control = Held(kLeftControl);
  switch (id) {
    case 15711: OrientedBox(o); break;
    case 15710: OrientedCyl(o, control); break;
    case 15712: OrientedCyli(o, 0, control); break;
    case 15713: OrientedCyli(o, 1, control); break;
    default: OrientedNorms(o); break;
  }
  return COMMON_END;
}

int MappingDissociate(int) {
  if (Multiple()) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  const float r = o->CalculateRadius();
  const bool sphere = Held(kLeftShift);
  CObject3D* guide = new CObject3D;
  if (sphere)
    guide->OpenSphere3(2 * r, 6, 0);
  else
    guide->Grid(2 * r, 2 * r, 8);
  const float sign = !Added() && o->Status != 0 ? -1.0f : 1.0f;
  CalculateDissociateMapping(o, guide, sign, sphere ? 0 : 1);
  o->Modified = 1;
  DeleteObject(guide);
  return COMMON_END;
}

int MappingForPainting(int) {
  POK_WAIT();
  CObject3D* o = Multiple() ? nullptr : CurrentObject();
  if (!o) return COMMON_END;
  o->PlanarMappingBoundPainting(-1, -1);
  if (Held(kLeftShift)) GenereMappingPicture(o);
  return COMMON_END;
}

int FreeSlot() {
  for (int k = 0; k < SCENE_SLOTS; ++k)
    if (!Scene.Textures[k].Present) return k;
  return -1;
}

int MappingForForms(int) {
  POK_WAIT();
  CObject3D* o = Multiple() ? nullptr : CurrentObject();
  if (!o) return COMMON_END;
  const bool shift = Held(kLeftShift);
  unsigned char* picture = o->PlanarMappingBoundPaintingAvg(-1, -1);
  const int k = shift && picture ? FreeSlot() : -1;
  if (k >= 0) {
    const IMAGE_DATAS image = {picture, kPictureSide, kPictureSide, 0, 0, 0};
    // The faces take the slot only once the picture is in it.
    if (LoadTextureIM(k, &image, 100, 0, 0, 0, 0))
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)k;
  }
  free(picture);
  return COMMON_END;
}

}  // namespace

void RegisterMappingCommands() {
  for (const Projection& p : kProjections) AddCommand(p.id, ProjectionFrame);
  AddCommand(40157, AutomaticMapper);
  AddCommand(16428, PlanarCloseFur);
  for (const Oriented& r : kOriented) AddCommand(r.id, OrientedProjection);
  AddCommand(16330, MappingDissociate);
  AddCommand(270, MappingForPainting);
  AddCommand(16032, MappingForForms);
}
