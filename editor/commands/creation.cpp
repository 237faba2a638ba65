// The editor's object creation commands: the primitives of the generator
// parameters, bank and replicate copies, clouds, metaballs, elements, tag
// markers, and the landscape, vegetation and artist-mesh entries.
#include "editor/commands/creation.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "editor/commands/commands.h"
#include "editor/commands/placement.h"  // Required for: ProcessGenerateParameters()
#include "editor/state/editlog.h"   // Required for: ADDSCRIPT()
#include "editor/core/undo/undo.h"      // Required for: backup_undo()
#include "editor/dialogs/bridges.h"         // Required for: RETURNOFTHEREVENANT, InfosRaw_raw, DialogWaitPass()
#include "editor/dialogs/commandbridges.h"  // Required for: CloudsC(), GreenC(), LandC(), LandDialog
#include "editor/dialogs/generation.h"      // Required for: NT_GROUND, NT_GRASS, NT_ROCKS
#include "editor/modelio/images.h"          // Required for: InfosRaw_x, InfosRaw_y, rawload
#include "editor/state/banks.h"         // Required for: Bank_Object, ReplicateAdded
#include "editor/state/extra_creation.h"  // Required for: obj_generated
#include "editor/state/extra_drawing.h"   // Required for: ObjectBaseName
#include "editor/state/extra_startup.h"   // Required for: TOGGLE_ARTIST_MESH
#include "editor/state/extra_undo.h"      // Required for: CALC_METABALLS
#include "editor/state/interface.h"       // Required for: PGActif, PGEdit
#include "editor/state/messages.h"        // Required for: POK_CANNOT()
#include "editor/state/modes.h"           // Required for: TOGGLE_TEMPNOADDED
#include "editor/state/queues.h"          // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"            // Required for: Decalage
#include "editor/text/editinput.h"        // Required for: Bouton
#include "formats/basic3d.h"    // Required for: BASIC3D
#include "formats/import.h"     // Required for: DialogError()
#include "foundation/globals.h"  // Required for: array_elements, resourcedir
#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: initrandom()
#include "mesh/object/object3d.h"
#include "modelling/scene/meshops.h"  // Required for: CleanObj()
#include "platform/duzod/bridge.h"  // Required for: DialogInfos(), SetWaitMouseCursorC()
#include "render/api.h"            // Required for: Render
#include "render/textureslot.h"    // Required for: LoadTextureIM()
#include "scene/anim.h"             // Required for: Anim
#include "scene/qel.h"              // Required for: Scene
#include "scene/savestate.h"        // Required for: TOGGLE_ADDED
#include "scene/selection.h"        // Required for: TOGGLE_SELECTION
#include "world/scene/landscape.h"  // Required for: landscape_generator

namespace {

enum { TEXTURE_SLOTS = 448, TAG_TEXTURE = 1023, CLOUDS_UNDO = 6666667 };

const char kWorldFull[] = "Number of -World Objects- is overpassed.";
const char kAddedFull[] = "Number of -Additionnals- is overpassed.";
const char kCannot[] = "You can not apply this without overpassing face and vertex limitation.";

char tempstrpushpop[2048] = "";

// One creation id: its tooltip, whether the tooltip shows whatever
// TOGGLE_TEMPNOADDED says (those leave it as it is), the kind of the new
// object before and after a bevel, and whether the bevel applies.
struct Creation {
  int id;
  const char* tooltip;
  bool always;
  int kind;
  int bevelledKind;
  bool bevels;
};

const Creation kCreations[] = {
    {40069, "CREATE CUBE", false, 0, 0, true},
    {40070, "CREATE CYLINDER", false, 0, 0, true},
    {40071, "CREATE TUNNEL", false, 0, 0, false},
    {40072, "CREATE STAIRS", false, 0, 0, true},
    {40073, "CREATE TURNING STAIRS", false, 0, 0, true},
    {40074, "CREATE SPHERE", true, 1, 0, true},
    {342, "CREATE SPHERE TRIANGLE", false, 1, 0, true},
    {15110, "CREATE ENVIRO", true, 1, 1, false},
    {592, "CREATE TORE", false, 1, 1, true},
    {626, "CREATE CONE", false, 1, 0, true},
    {40170, "CREATE PRISM", false, 0, 0, true},
    {40203, "CREATE GRID", false, 2, 0, true},
    {40212, "CREATE ARC", false, 1, 0, true},
    {593, "CREATE HALF PIPE", false, 1, 0, true},
    {40100, "CREATE FROM BANK 1", true, 2, 2, true},
    {40101, "CREATE FROM BANK 2", true, 2, 2, true},
    {40102, "CREATE FROM BANK 3", true, 2, 2, true},
    {40103, "CREATE FROM BANK 4", true, 2, 2, true},
    {15320, "CREATE FROM REPLICATE", true, 0, 0, true},
    {678, "CREATE CLOUDS", true, 0, 0, true},
    {345, "METABALL ADD", true, 666, 666, false},
    {459, "METABALL SUB", true, 667, 667, false},
};

const Creation* Find(int id) {
  for (const Creation& c : kCreations)
    if (c.id == id) return &c;
  return nullptr;
}

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld; }

bool WorldFull() { return WorldCount() >= SCENE_OBJECTS; }

void Release(CObject3D* o) { DeleteObject(o); }

// `made` through OptimizeMeshBoolean; the source is released.
CObject3D* Optimised(CObject3D* made) {
  CObject3D* o = made->OptimizeMeshBoolean();
  Release(made);
  return o ? o : new CObject3D;
}

// The shape of a primitive id from the generator parameters in force; never null.
CObject3D* Shape(int id) {
  const ParamGen& g = PGActif;
  const float dx = (float)g.dx, dy = (float)g.dy, dz = (float)g.dz, p = (float)g.p;
  CObject3D* o = new CObject3D;
  switch (id) {
    case 40069:
      o->Cube2(dx, dy, dz);  // kind 0 shows it as wound: outward
      break;
    case 40070:
      o->Cylindre2pair(dy, dx, 2 * g.num);
      break;
    case 40071:
      if (PGEdit.style == 1)
        o->Tunnel2(dx * 0.5f, dy, dz, g.num);
      else
        o->Tunnel(dx * 0.5f, dy, dz, g.num / 2);
      break;
    case 40072:
      o->Escalier(2.0f * dx, dy, dz, p * 0.5f, g.num, -1.0f, 0.0f);
      break;
    case 40073:
      // Without steps there is no turn to share out.
      o->Escalier(2.0f * dx, dy, dz, p * 0.5f, g.num, 0.75f * dz, g.num ? 45.0f * (float)g.dq / (float)g.num : 0.0f);
      break;
    case 40074:
      o->OpenSphere(dx, g.num);
      break;
    case 342:
      o->OpenSphereTri(dx, g.num);
      break;
    case 15110:
      o->OpenSphere3(dx, 32);
      o->InverseOrientation();
      break;
    case 592:
      o->Tore(dx, dz * 0.5f, 3 * g.num / 2);
      break;
    case 626:
      o->Cone(dy, dx, 2 * g.num);
      o->InverseOrientation();
      break;
    case 40170:
      o->Prism(dx, dy);
      o = Optimised(o);
      break;
    case 40203:
      o->Grid(dx * (float)g.num, dz * (float)g.num, g.num);
      break;
    case 40212: {
      // A zero divisor gives a flat arc rather than an infinite width.
      o->Arc(dx, g.p ? dx / p : 0.0f, g.num);
      CObject3D* copy = o->Duplicate2();
      Release(o);
      o = Optimised(copy ? copy : new CObject3D);
      o->InverseOrientation();
      break;
    }
    case 593: {
      o->Arc1(0.8f * dx, dx, 2.0f * dx, g.num);
      CMatrix m, r;
      m.Id();
      m.Scaling(1.0f, -1.0f, 1.0f);
      r.Id();
      r.Scaling(1.0f, -1.0f, 1.0f);
      o->Apply(m, r);
      o->Centered();
      CObject3D* inside = o->Inverse2();
      Release(o);
      o = Optimised(inside ? inside : new CObject3D);
      o->InverseOrientation();
      break;
    }
    case 345:
    case 459:
      o->OpenSphereTri(1.0f, 6);
      break;
    default:
      break;
  }
  return o;
}

void Place(CObject3D* o, const CVector& p, int kind) {
  o->Rot = CVector{0, 0, 0};
  o->Coo = p;
  o->Status = kind;
}

// The bevelled form of o (released); o itself when a step gives nothing. With
// keepName the bevelled object keeps o's name.
CObject3D* Bevelled(CObject3D* o, const CVector& p, int kind, float bevel = 0.4f, bool keepName = false) {
  CObject3D* b = o->ApplyBevel2(bevel);
  if (!b) return o;
  Release(o);
  CObject3D* l = _ConvertLinear(b);
  if (!l) {
    Release(b);
    return new CObject3D;
  }
  CObject3D* n = l->OptimizeMeshBoolean();
  Release(l);
  if (!n) n = new CObject3D;
  if (keepName) memcpy(n->Name, b->Name, sizeof n->Name);
  Release(b);
  Place(n, p, kind);
  for (int f = 0; f < n->nFaces; ++f) n->Faces[f].tag = 0;
  return n;
}

// The new object appended to the world table and made current.
int Store(CObject3D* o, bool baseName) {
  const int n = WorldCount();
  TOGGLE_ADDED = 0;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = n;
  Scene.CamZoom = 10.0f;
  o->Layer = Scene.CurrentGroup;
  if (baseName) snprintf(o->Name, OBJECT_NAME_SIZE, "%s", ObjectBaseName);
  ResetRefTag(o);
  o->Modified = 1;
  Scene.World[n] = o;
  Scene.nbWorld = n + 1;
  Decalage = CVector{0, 0, 0};
  return n;
}

void Tooltip(const Creation& c) {
  if (c.always) {
    CommandTooltip(c.tooltip);
    return;
  }
  if (TOGGLE_TEMPNOADDED == 0) CommandTooltip(c.tooltip);
  TOGGLE_TEMPNOADDED = 0;
}

// The source object of a copying id (bank slot or replicate), null for the others.
CObject3D* CopySource(int id, bool& copies) {
  copies = true;
  if (id >= 40100 && id <= 40103) return Bank_Object[id - 40100];
  if (id == 15320) return ReplicateAdded;
  copies = false;
  return nullptr;
}

// The object of a copying id, already placed; null for an empty source.
CObject3D* Copy(int id, CObject3D* source) {
  CObject3D* o = id == 15320 ? source->Duplicate2() : source->Inverse2();
  if (!o) return nullptr;
  VerifTextures(o);
  return o;
}

// The clouds dialog: false when it made nothing (nothing is created then).
bool CloudsAnswered() {
  if (TOGGLE_TEMPNOADDED == 0) initrandom();
  ChoiceDialog("", CloudsC);
  if (RETURNOFTHEREVENANT == 2 || !obj_generated) return false;
  backup_undo(CLOUDS_UNDO, 0);
  return true;
}

bool Create(const Creation& c) {
  if (WorldFull()) {
    InformationMessage(kWorldFull);
    return true;
  }
  bool copies = false;
  CObject3D* source = CopySource(c.id, copies);
  if (copies && !source) {
    NothingToDo();
    Decalage = CVector{0, 0, 0};
    return true;
  }
  if (c.id == 678 && !CloudsAnswered()) return true;
  if (c.id == 345 || c.id == 459) TOGGLE_TEMPNOADDED = 0;
  Tooltip(c);
  if (c.id == 678) TOGGLE_TEMPNOADDED = 0;

  CVector p{0, 0, 0};
  if (c.id == 459) {
    const int f = Scene.Focus;
    if (f >= 0 && f < WorldCount() && Scene.World[f]) p = Scene.World[f]->Coo;
  } else {
    p = ProcessGenerateParameters();
  }

  CObject3D* o = nullptr;
  if (copies) {
    o = Copy(c.id, source);
  } else if (c.id == 678) {
    o = obj_generated->Duplicate2();
    Release(obj_generated);
    obj_generated = nullptr;
  } else {
    o = Shape(c.id);
  }
  if (!o) {
    Decalage = CVector{0, 0, 0};
    return true;
  }
  // Copies keep the textures VerifTextures checked; a built shape starts plain.
  if (!copies && c.id != 678) o->SetRefTexture();
  Place(o, p, c.kind);
  if (c.bevels && PGEdit.style == 1) o = Bevelled(o, p, c.bevelledKind);
  const int n = Store(o, c.id != 15320);
  if (copies) CleanObj(n);
  if (c.id == 345 || c.id == 459) CALC_METABALLS = 1;
  return true;
}

// Tag: a small marker cube among the added objects, at the current object.
int CreateTag(int) {
  CommandTooltip("CREATE TAG OBJECT");
  const int m = Scene.nbAdded < 0 ? 0 : Scene.nbAdded;
  if (m >= SCENE_OBJECTS) return InformationMessage(kAddedFull);
  CObject3D* o = new CObject3D;
  o->Cube(0.5f, 0.5f, 0.5f);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = TAG_TEXTURE;
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", "TAG");
  o->Layer = Scene.CurrentGroup;
  const int f = Scene.Focus;
  CObject3D* current = nullptr;
  if (TOGGLE_ADDED) {
    if (f >= 0 && f < m) current = Scene.Added[f];
  } else if (f >= 0 && f < WorldCount()) {
    current = Scene.World[f];
  }
  Place(o, current ? current->Coo : CVector{0, 0, 0}, 0);
  ADDSCRIPTEXACT("CREATETAG", o->Coo);
  o->Modified = 1;
  Scene.Added[m] = o;
  TOGGLE_ADDED = 1;
  Scene.Focus = m;
  Scene.nbAdded = m + 1;
  Scene.CamZoom = 8.0f;
  for (int i = 0; i < WorldCount() && i < SCENE_OBJECTS; ++i) Scene.WorldVisible[i] = 1;
  for (int i = 0; i <= m; ++i) Scene.AddedVisible[i] = 1;
  return COMMON_END;
}

const char kNoHeightMap[] = "You must selected a height map image to generate a landscape.";
const char kNoFreeSlot[] = "Can not insert a new texture.";

// The landscape dialog's height map made a terrain: world object number count,
// textured by the typed slots or by a colour map in the first free slot.
int CreateLandscape(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  LandDialog = 1;
  LandC();
  while (LandDialog)
    if (!DialogWaitPass()) {  // asked to quit: as a cancel
      free(InfosRaw_raw);
      InfosRaw_raw = nullptr;
      LandDialog = 0;
    }
  struct Release {  // the height map goes however the command ends
    ~Release() {
      free(InfosRaw_raw);
      InfosRaw_raw = nullptr;
      rawload = 0;
      SetWaitMouseCursorC();
    }
  } release;
  if (!InfosRaw_raw || InfosRaw_x <= 0 || InfosRaw_y <= 0) {
    DialogInfos(kNoHeightMap);
    return COMMON_END;
  }
  if (WorldFull()) return InformationMessage(kWorldFull);
  const int slot = NT_GROUND >= 0 ? -1 : Scene.GetIndexTextureNotUsed();
  if (NT_GROUND < 0 && slot < 0) return InformationMessage(kNoFreeSlot);
  const size_t pixels = (size_t)InfosRaw_x * (size_t)InfosRaw_y;
  unsigned char* rgba = (unsigned char*)malloc(pixels * 4);
  if (!rgba) return InformationMessage(kCannot);
  for (size_t i = 0; i < pixels; ++i) {
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = InfosRaw_raw[i];
    rgba[4 * i + 3] = 255;
  }
  landscape_generator g;
  g.image.data = rgba;
  g.image.width = InfosRaw_x;
  g.image.height = InfosRaw_y;
  const CVector at = ProcessGenerateParameters();
  CObject3D* o = slot < 0 ? g.generate(NT_GROUND, NT_GRASS, NT_ROCKS, 0) : g.generate(slot, slot, slot, 1);
  free(rgba);
  if (!o) {
    ImageFree(&g.colourmap);
    return InformationMessage(kCannot);
  }
  if (slot >= 0) LoadTextureIM(slot, &g.colourmap, 100, 0, 0, 0, 0);
  ImageFree(&g.colourmap);
  const int n = WorldCount();
  Scene.World[n] = o;
  o->Rot.Init(0, 0, 0);
  o->Coo = at;
  o->Status = 0;
  o->Modified = 1;
  Scene.nbWorld = n + 1;
  return COMMON_END;
}

int AddVegetal(int) {
  DropCommandLine();  // the dialog's OK logs the tree it makes
  GreenC();
  return COMMON_END;
}

int ArtistMesh(int) {
  TOGGLE_ARTIST_MESH = 1;
  Bouton[0] = Bouton[1] = 0;
  return COMMON_END;
}

}  // namespace

bool CreateObjectWorldFunction(int id, int) {
  Bouton[0] = Bouton[1] = 0;
  const Creation* c = Find(id);
  return c ? Create(*c) : false;
}

bool InsertElement(int id, CVector p) {
  const int i = id - 1500;
  if (i < 0 || i >= n_array_elements || !array_elements || !array_elements[i]) return false;
  if (WorldFull()) {
    POK_CANNOT();
    return false;
  }
  char path[VELMORA_PATH_SIZE + 1100];
  snprintf(path, sizeof path, "%s/Elements/%s.3d", resourcedir, array_elements[i]);
  BASIC3D model;
  model.render = &Render;
  model.Load(path);
  CObject3D* o = nullptr;
  for (BASIC3D_Mesh* m = model.meshes.GetFirst(); m && !o; m = model.meshes.GetNext())
    if (m->object) o = m->object->Duplicate2();
  model.Free();
  if (!o) {
    DialogError();
    return false;
  }
  for (int v = 0; v < o->nVertices; ++v) {
    o->Vertices[v].Stok.y = -o->Vertices[v].Stok.y;
    o->Vertices[v].Stok.z = -o->Vertices[v].Stok.z;
  }
  o->InverseOrientation();
  o->SetRefTexture();
  Place(o, p, 1);
  if (PGEdit.style == 1) {
    o = Bevelled(o, p, 1, 0.1f, true);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].ref = 0;
  }
  const int n = WorldCount();
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = n;
  Scene.CamZoom = 10.0f;
  o->CalculateNormals(-1);
  o->Modified = 1;
  o->Layer = Scene.CurrentGroup;
  Scene.World[n] = o;
  Scene.nbWorld = n + 1;
  Decalage = CVector{0, 0, 0};
  if (Anim.nbFrames == 1) FLAG_NEWOBJECT = 888;
  return true;
}

void ResetRefTag(CObject3D* o) {
  if (!o) return;
  for (int i = 0; o->Vertices && i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    f.tag = 0;
    f.tag2 = 0;
    f.tag3 = 0;
  }
}

void VerifTextures(CObject3D* o) {
  if (!o) return;
  auto check = [](short& nt) {
    if (nt >= 0 && nt < TEXTURE_SLOTS && !Scene.Textures[nt].Present) nt = 0;
  };
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    check(o->Faces[i].nT);
    check(o->Faces[i].nT2);
  }
}

void pushstr(const char* text) { snprintf(tempstrpushpop, sizeof tempstrpushpop, "%s", text ? text : ""); }

void popstr(char* text, int size) {
  if (text && size > 0) snprintf(text, (size_t)size, "%s", tempstrpushpop);
}

void RegisterCreationCommands() {
  AddCommand(15615, CreateLandscape);
  AddCommand(40215, CreateTag);
  AddCommand(40206, AddVegetal);
  AddCommand(490, ArtistMesh);
}
