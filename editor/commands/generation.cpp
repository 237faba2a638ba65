// The generation commands: the replication dialogs (shaped copies, the grid,
// the fractal and the population, each from one of the four banks or from the
// current object), the sampled copies and the swept sections along the
// shaping path, the procedural details of a bank object, the break dialogs,
// the oriented fur, the added impostors and the hazard morph.
#include <math.h>   // Required for: cosf(), sinf()
#include <stdio.h>  // Required for: snprintf()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/dialogs/bridges.h"         // Required for: CG_BANK
#include "editor/dialogs/commandbridges.h"  // Required for: ShapedC(), GridC(), FractalC(), PopulatedC(), PlumeC()
#include "editor/dialogs/poses.h"           // Required for: REGARDSTOWINDMORPH
#include "editor/state/banks.h"             // Required for: Bank_Object
#include "editor/state/extra_drawing.h"     // Required for: BANK_OBJ_NUMBER, SHAPING
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/textcommands/lines.h"      // Required for: SelectedObject(), AddedRoom()
#include "editor/tools/shaping.h"           // Required for: SizeShaping()
#include "foundation/list.h"                // Required for: CList
#include "foundation/random.h"              // Required for: initrandom()
#include "modelling/cut/fracturecuts.h"     // Required for: SimiliVoronoiPatch, SimiliVoronoiPatchBroke
#include "modelling/scene/pathshapes.h"     // Required for: CreateShapedObjectSampled(), GenerateShapedObjectFromFig()
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"  // Required for: KEY_LEFT_SHIFT, KEY_LEFT_CONTROL
#include "scene/editorhooks.h"     // Required for: SendMessage
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

enum { MULTIPLE_SELECTION_BUTTON = 40179 };

const char kSetUpBank[] = "You must set up BANK objects first.";


bool WorldIndex(int i) { return i >= 0 && i < TableSize(Scene.nbWorld) && Scene.World[i]; }

// What the dialog of a generation command is opened with.
struct Generation {
  int bank1;         // the id of "From Bank1"; the next three ids are banks 2 to 4
  int selected;      // the id of "From Selected"
  bool restarts;     // the reproducible random sequence restarts first
  void (*dialog)();
};
const Generation kGenerations[] = {
    {534, 16344, false, ShapedC},
    {680, 16343, false, GridC},
    {692, 16346, true, FractalC},
    {57101, 16347, true, PopulatedC},
};

int Generate(int id) {
  for (const Generation& g : kGenerations) {
    if (id == g.selected) {
      BANK_OBJ_NUMBER = -1;
      if (Scene.Focus < 0) return NothingToDo();
    } else if (id >= g.bank1 && id < g.bank1 + BANK_SLOTS) {
      BANK_OBJ_NUMBER = id - g.bank1;
      if (!Bank_Object[BANK_OBJ_NUMBER]) return InformationMessage(kSetUpBank);
    } else {
      continue;
    }
    if (g.restarts) initrandom();
    g.dialog();
    return COMMON_END;
  }
  return COMMON_END;
}

// Copies of the bank object, or of the current object, at the points of the
// shaping path.
int Sampled(int id) {
  CObject3D* model = nullptr;
  if (id == 16345) {
    BANK_OBJ_NUMBER = -1;
    if (Scene.Focus < 0) return NothingToDo();
    model = SelectedObject(&Scene);
    if (!model) return NothingToDo();
  } else {
    BANK_OBJ_NUMBER = id - 15869;
    model = Bank_Object[BANK_OBJ_NUMBER];
    if (!model) return InformationMessage(kSetUpBank);
  }
  // One copy at every path point but the last, all or none.
  const int copies = SHAPING.Length - 1;
  if (copies > 0 && TableSize(Scene.nbAdded) + copies > SCENE_OBJECTS)
    return InformationMessage("Number of -Additionnals- is overpassed.");
  if (CreateShapedObjectSampled(&Scene, &SHAPING, model) <= 0) return COMMON_END;
  TOGGLE_SELECTION = 1;
  SendMessage(1, 12, MULTIPLE_SELECTION_BUTTON, 3);
  return COMMON_END;
}

// A line, triangle, quad or circle of 8 or 16 points in the plane z = 0,
// swept along the shaping path.
int Section(int id) {
  float s = SizeShaping() * (TabKeys[KEY_LEFT_SHIFT] ? 0.25f : 0.5f);
  if (TabKeys[KEY_LEFT_CONTROL]) s *= 2;
  CVector p[16];
  int n = 0;
  switch (id) {
    case 15873:
      p[n++] = CVector{0, -s, 0};
      p[n++] = CVector{0, s, 0};
      break;
    case 15874:
      p[n++] = CVector{0, -2 * s, 0};
      p[n++] = CVector{2 * s, s, 0};
      p[n++] = CVector{-2 * s, s, 0};
      break;
    case 15875:
      p[n++] = CVector{-s, -s, 0};
      p[n++] = CVector{s, -s, 0};
      p[n++] = CVector{s, s, 0};
      p[n++] = CVector{-s, s, 0};
      break;
    default: {
      n = id == 15876 ? 8 : 16;
      const float pi = 3.14159265358979f;
      for (int k = 0; k < n; ++k) {
        const float a = 2.0f * pi * (float)k / (float)n;
        p[k] = CVector{s * cosf(a), s * sinf(a), 0};
      }
    }
  }
  if (!AddedRoom(&Scene)) return COMMON_END;
  GenerateShapedObjectFromFig(&Scene, &SHAPING, p, n);
  return COMMON_END;
}

// The procedural details of bank object id - 503 over the current object, by its dialog.
int ProceduralMesh(int id) {
  if (TOGGLE_SELECTION || !SelectedObject(&Scene)) return NothingToDo();
  const int n = id - 504;
  if (!Bank_Object[n]) return InformationMessage("You must set Bank object relative.");
  BANK_OBJ_NUMBER = n;
  PMeshesC();  // its OK logs the line with the settings it uses
  return COMMON_END;
}

const char kPlainOnly[] = "Broke function applies only to a PLAIN/EXTERIOR world object.";
const char kPlainOnlyObject[] = "Broke function applies only to a PLAIN/EXTERIOR world Object.";
const char kDualOnly[] = "Broke patch function applies only to a dual selected world Object.";

int Broken(int) {
  SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
  if (TOGGLE_ADDED) return InformationMessage(kPlainOnly);
  if (TOGGLE_SELECTION) {
    CommandTooltip("BREAKING OBJECTS");
    BrokenC();
    return COMMON_END;
  }
  if (!WorldIndex(Scene.Focus)) return NothingToDo();
  if (Scene.World[Scene.Focus]->Status == 0) return InformationMessage(kPlainOnlyObject);
  CommandTooltip("BREAKING OBJECT");
  BrokenC();
  return COMMON_END;
}

// The current world object receives the pieces of the previous one.
int BrokenPatch(int) {
  SimiliVoronoiPatch = Scene.Focus;
  SimiliVoronoiPatchBroke = Scene.FocusOld;
  if (TOGGLE_ADDED) return InformationMessage(kPlainOnly);
  if (TOGGLE_SELECTION) return InformationMessage(kDualOnly);
  if (!WorldIndex(Scene.Focus) || !WorldIndex(Scene.FocusOld)) return NothingToDo();
  if (Scene.World[Scene.FocusOld]->Status == 0) return InformationMessage(kPlainOnlyObject);
  if (Scene.FocusOld == Scene.Focus) return InformationMessage(kDualOnly);
  CommandTooltip("BREAKING OBJECT");
  BrokenC();
  return COMMON_END;
}

// Fur grows on a world object only.
int OrientedFur(int) {
  if (TOGGLE_ADDED || !WorldIndex(Scene.Focus)) return NothingToDo();
  PlumeC();
  return COMMON_END;
}

int AddedImpostors(int) {
  CG_BANK = -1;
  const int w = Scene.Focus;
  if (w < 0 || w >= TableSize(Scene.nbWorld)) return NothingToDo();
  MeshImpC();
  return COMMON_END;
}

int HazardMorph(int) {
  if (TableSize(Scene.nbWorld) == 0 && TableSize(Scene.nbAdded) == 0) return NothingToDo();
  REGARDSTOWINDMORPH = 0;
  GenerateHazardMorphC();
  return COMMON_END;
}

}  // namespace

void RegisterGenerationCommands() {
  for (const Generation& g : kGenerations) {
    AddCommands(g.bank1, g.bank1 + BANK_SLOTS - 1, Generate);
    AddCommand(g.selected, Generate);
  }
  AddCommands(15869, 15872, Sampled);
  AddCommand(16345, Sampled);
  AddCommands(15873, 15877, Section);
  AddCommands(504, 507, ProceduralMesh);
  AddCommand(57024, Broken);
  AddCommand(57217, BrokenPatch);
  AddCommand(57133, OrientedFur);
  AddCommand(57150, AddedImpostors);
  AddCommand(57170, HazardMorph);
}
