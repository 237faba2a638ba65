// The tessellation, reduction and partial-edit commands: subdivisions whose
// result takes the object's slot, bevel, coplanar merges, reductions, the
// doubled-face tags and the partial scalings.
#include <math.h>    // Required for: fmod(), isfinite()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/commands/dispatcher.h"      // Required for: EditorSendMessage()
#include "editor/core/interface/toolbar.h"   // Required for: SetEnablingStateToolBar()
#include "editor/core/undo/undo.h"           // Required for: moveanimstring()
#include "editor/dialogs/bridges.h"          // Required for: TessRoundDialog, InfosRaw_raw, DialogWaitPass()
#include "editor/dialogs/commandbridges.h"   // Required for: LenghtC(), TessRoundC()
#include "editor/dialogs/displacement.h"     // Required for: pv_var, pv_var_scale
#include "editor/modelio/images.h"           // Required for: InfosRaw_x, InfosRaw_y, rawload
#include "editor/selection/grouptransforms.h"  // Required for: ScaleSelectedWOa()
#include "editor/state/editlog.h"            // Required for: ADDSCRIPT()
#include "editor/state/modes.h"              // Required for: TOGGLE_SELECTSHAPE, TOGGLE_SELECTPATHS
#include "editor/tabs/loadqel.h"             // Required for: StartTimeProcess(), EndTimeProcess()
#include "editor/text/editinput.h"           // Required for: TabKeys
#include "editor/textcommands/lines.h"       // Required for: ReplaceActive()
#include "editor/textcommands/selectiontransforms.h"  // Required for: setTagsBeforeApply()
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"
#include "modelling/objecttags.h"          // Required for: resetobjecttags()
#include "modelling/refine/maptess.h"      // Required for: mappingcoo_tesselate()
#include "modelling/refine/subdivision.h"  // Required for: nurbs(), nurbslow()
#include "modelling/scene/alphatest.h"     // Required for: AlphaTest()
#include "modelling/scene/insideobjects.h" // Required for: ScaleKeepingInsideObjects()
#include "modelling/select/doublons.h"     // Required for: SelectDoublonsVertical()
#include "modelling/select/levels.h"       // Required for: SelectDoublonsSel()
#include "modelling/weld/weld.h"           // Required for: ConvertLinear(), Optimize()
#include "platform/duzod/bridge.h"         // Required for: SetWaitMouseCursorC(), InitProgressBar()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kLeftShift = 329, kLeftOption = 335;

bool Added() { return TOGGLE_ADDED != 0; }
bool Selected(int i) { return WorldObjectSelected[i] && ActiveAt(i); }
int Held(int key) { return TabKeys[key] == 1 ? 1 : 0; }

void ClearFaceMarks(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2 = 0;
}

void Replace(int i, CObject3D* made) { ReplaceActive(&Scene, i, made); }

// ---- The replacing frame ----

typedef CObject3D* (*Whole)(CObject3D*);
typedef CObject3D* (*Part)(CObject3D*);  // the faces whose group value is non-zero

struct Subdivision {
  int id;
  const char* tooltip;
  Whole whole;
  Part part;  // null: the whole form in both modes
};

CObject3D* Tesselate(CObject3D* o) { return o->Tesselate2(); }
CObject3D* TesselatePart(CObject3D* o) { return o->TesselateSelected2(1); }
CObject3D* Patch(CObject3D* o) { return o->RTPatch2(-1.0f); }
CObject3D* PatchPart(CObject3D* o) { return o->RTPatchSelected2(1, -1.0f); }
CObject3D* MapTesselate(CObject3D* o) { return mappingcoo_tesselate(o); }
CObject3D* Nurbs(CObject3D* o) { return nurbs(o); }
CObject3D* NurbsLow(CObject3D* o) { return nurbslow(o); }

float tessellationLength = 0;
CObject3D* ByLength(CObject3D* o) { return o->TesselateLength2(tessellationLength); }
CObject3D* ByLengthPart(CObject3D* o) { return o->TesselateLengthSelected2(1, tessellationLength); }

const Subdivision kSubdivisions[] = {
    {40151, "TESSELATE", Tesselate, TesselatePart},
    {15861, "TESSELATE 2X", Tesselate, TesselatePart},
    {46010, "TESSELATE LENGTH", ByLength, ByLengthPart},
    {46011, "TESSELATE", MapTesselate, nullptr},
    {704, "RTPATCH", Patch, PatchPart},
    {57011, "NURBS", Nurbs, nullptr},
    {57013, "NURBS", NurbsLow, nullptr},
};

bool AnyGroupValue(const CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f)
    if (o->Faces[f].tag) return true;
  return false;
}

// One pass (two for 15861) of the subdivision; the intermediate is released.
// The part form runs when `part` and some face carries a group value.
CObject3D* Subdivide(const Subdivision& s, CObject3D* o, bool part) {
  CObject3D* r = part && s.part && AnyGroupValue(o) ? s.part(o) : s.whole(o);
  if (s.id != 15861 || !r) return r;
  CObject3D* again = part && s.part && AnyGroupValue(r) ? s.part(r) : s.whole(r);
  DeleteObject(r);
  return again;
}

int Subdivisions(int id) {
  const Subdivision* s = nullptr;
  for (const Subdivision& k : kSubdivisions)
    if (k.id == id) s = &k;
  if (!s) return COMMON_END;
  if (id == 46010) {
    if (!ChoiceDialog("Choose Length !", LenghtC)) return COMMON_END;
    tessellationLength = choice_value;
    ADDSCRIPT("TESSELATELENGTH", tessellationLength);
  }
  SetWaitMouseCursorC();
  if (id == 46011) ADDSCRIPT("TESSELATECOOMAP");
  if (id == 704) CommandLine("RTPATCH");
  if (TOGGLE_SELECTION == 1) {
    CommandTooltip(s->tooltip);
    for (int i = 0; i < ActiveSize(); ++i)
      if (Selected(i)) Replace(i, Subdivide(*s, ActiveAt(i), false));
    return COMMON_END;
  }
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  CommandTooltip(s->tooltip);
  if (s->part) setTagsBeforeApply(o);
  const bool whole = !AnyGroupValue(o);
  CObject3D* r = Subdivide(*s, o, s->part != nullptr);
  if (!r) return COMMON_END;
  r->Coo = o->Coo;
  r->Rot = o->Rot;
  r->Status = o->Status;
  ClearFaceMarks(r);
  Replace(Scene.Focus, r);
  // The double pass on the whole object replays as two single ones (on a part
  // the second pass takes the first one's groups, which no line gives).
  if (id == 15861 && whole) {
    CommandLine("TESSELATE");
    ADDSCRIPT("TESSELATE");
  }
  return COMMON_END;
}

// The bump displacement by the texture's relief has no operation yet.
int TesselateBump(int) { return NothingToDo(); }

// ---- Tesselate Round ----

// The texel of size x coordinate c, truncated and wrapped into 0 .. size-1;
// the remainder is taken before the conversion so that no coordinate
// overflows an int.
int Wrapped(float c, int size) {
  const double t = (double)size * c;
  if (!isfinite(t)) return 0;
  int u = (int)fmod(t, size);
  if (u < 0) u += size;
  return u % size;
}

// The raw grey map's byte under a mapping coordinate.
int RawHeight(const CVector2& m, int w, int h) { return InfosRaw_raw[(size_t)Wrapped(m.y, h) * w + Wrapped(m.x, w)]; }

void RawDisplace(CObject3D* o, float k) {
  const int w = InfosRaw_x, h = InfosRaw_y;
  if (w <= 0 || h <= 0) return;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& p = o->Vertices[i];
    const float f = 1.0f + k * (RawHeight(p.Map, w, h) * (1.0f / 255.0f) - 0.5f);
    p.Stok += p.Norm * f;
  }
  o->CalculateNormals(-1);
  o->Modified = 1;
}

int TesselateRound(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  free(InfosRaw_raw);
  InfosRaw_raw = nullptr;
  TessRoundDialog = 1;
  TessRoundC();
  while (TessRoundDialog)
    if (!DialogWaitPass()) {
      TessRoundDialog = 0;
      pv_var = 0;
    }
  SetWaitMouseCursorC();
  const float a = InfosRaw_raw ? 0.0f : (pv_var_scale - 1000) * 0.0005f;
  if (pv_var == 0) return COMMON_END;
  ADDSCRIPT("TESSELATEROUND", a);
  if (CObject3D* o = CurrentObject()) {
    CommandTooltip("TESSELATE ROUND");
    const int kind = Added() ? 0 : o->Status;
    CObject3D* r = setTagsBeforeApply(o) > 0 ? o->TesselateInfSelected2(-a) : o->TesselateInf2(-a);
    if (r) {
      r->Status = kind;
      Replace(Scene.Focus, r);
    }
  }
  rawload = 0;
  if (InfosRaw_raw)
    if (CObject3D* o = CurrentObject()) RawDisplace(o, (pv_var_scale - 1000) * 0.00125f);
  return COMMON_END;
}

// ---- Bevel ----

// The bevelled, welded and merged form of o, with o's name, placement and
// attributes and no face tag; null when a step fails. The bevel changes its
// source, so it works on a turned copy and o stays whole until it is replaced.
CObject3D* Bevelled(CObject3D* o, float width) {
  CObject3D* work = o->Duplicate2();
  if (!work) return nullptr;
  work->InverseOrientation();
  CObject3D* b = work->ApplyBevel2(width);
  DeleteObject(work);
  CObject3D* c = b ? ConvertLinear(b) : nullptr;
  DeleteObject(b);
  CObject3D* d = c ? Optimize(c) : nullptr;
  DeleteObject(c);
  if (!d) return nullptr;
  memcpy(d->Name, o->Name, OBJECT_NAME_SIZE);
  d->Name[OBJECT_NAME_SIZE - 1] = 0;
  for (int f = 0; f < d->nFaces; ++f) d->Faces[f].tag2 = 0;
  d->Coo = o->Coo;
  d->Rot = o->Rot;
  d->Status = o->Status;
  d->Status2 = o->Status2;
  d->Status3 = o->Status3;
  d->Status4 = o->Status4;
  d->Layer = o->Layer;
  d->Env = o->Env;
  return d;
}

// 0.4, or with Shift 0.2 x the smallest extent of the vertices' box.
float BevelWidth(const CObject3D* o) {
  if (!Held(kLeftShift)) return 0.4f;
  CVector mn = {100000, 100000, 100000}, mx = {-100000, -100000, -100000};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    if (p.x < mn.x) mn.x = p.x;
    if (p.y < mn.y) mn.y = p.y;
    if (p.z < mn.z) mn.z = p.z;
    if (p.x > mx.x) mx.x = p.x;
    if (p.y > mx.y) mx.y = p.y;
    if (p.z > mx.z) mx.z = p.z;
  }
  float e = mx.x - mn.x;
  if (mx.y - mn.y < e) e = mx.y - mn.y;
  if (mx.z - mn.z < e) e = mx.z - mn.z;
  return 0.2f * e;
}

void BevelSlot(int i) {
  CObject3D* d = Bevelled(ActiveAt(i), BevelWidth(ActiveAt(i)));
  if (!d) return;
  Replace(i, d);
  resetobjecttags(d);
}

int Bevel(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) {
    CommandTooltip("BEVEL");
    for (int i = 0; i < ActiveSize(); ++i)
      if (Selected(i)) BevelSlot(i);
    return COMMON_END;
  }
  ADDSCRIPT("BEVEL");
  if (!CurrentObject()) return COMMON_END;
  CommandTooltip("BEVEL");
  BevelSlot(Scene.Focus);
  return COMMON_END;
}

// ---- Coplanars and Optimize ----

CObject3D* Merged(int id, CObject3D* o) { return id == 16062 ? o->PlanarOptimize() : Optimize(o); }

// The merged form takes slot i with the old object's name.
void PutMerged(int i, CObject3D* r) {
  if (!r) return;
  memcpy(r->Name, ActiveAt(i)->Name, OBJECT_NAME_SIZE);
  r->Name[OBJECT_NAME_SIZE - 1] = 0;
  Replace(i, r);
  resetobjecttags(r);
}

int Coplanars(int id) {
  const char* title = id == 16062 ? "Coplanars..." : "Optimize...";
  const char* tooltip = id == 16062 ? "COPLANARS" : "OPTIMIZE";
  if (TOGGLE_SELECTION == 1) {
    InitProgressBar(title);
    SetValueProgressBar(0);
    SetWaitMouseCursorC();
    const int n = ActiveSize();
    for (int i = 0; i < n; ++i) {
      if (Selected(i)) PutMerged(i, Merged(id, ActiveAt(i)));
      SetValueProgressBar((float)i / n);
    }
    EndProgressBar();
    CommandTooltip(tooltip);
    SetArrowMouseCursorC();
    return COMMON_END;
  }
  SetWaitMouseCursorC();
  CObject3D* o = CurrentObject();
  if (!o) {
    SetArrowMouseCursorC();
    return COMMON_END;
  }
  CommandTooltip(tooltip);
  if (!Scene.FacesMode) {
    PutMerged(Scene.Focus, Merged(id, o));
    SetArrowMouseCursorC();
    return COMMON_END;
  }
  if (setTagsBeforeApply(o) == 0) {
    SetArrowMouseCursorC();
    return InformationMessage("You must selct faces in order to optimize.");
  }
  CObject3D* r = o->DuplicateSelected2(0);
  CObject3D* s = o->DuplicateSelected2(1);
  CObject3D* m = r && s ? Merged(id, s) : nullptr;
  DeleteObject(s);
  if (!m) {
    // Nothing is lost when the merge of the tagged part fails.
    DeleteObject(r);
    SetArrowMouseCursorC();
    return COMMON_END;
  }
  r->Add(m);
  DeleteObject(m);
  PutMerged(Scene.Focus, r);
  SetArrowMouseCursorC();
  return COMMON_END;
}

// ---- Reduction ----

struct Reduction {
  int id;
  int percent;
  const char* text;
  const char* line;
  CObject3D* (*whole)(CObject3D*, int, bool);
  CObject3D* (*part)(CObject3D*, int, bool);
};
// The tooltips; the log lines are the forms the REDUCE line reads back.
const Reduction kReductions[] = {
    {297, 85, "REDUCE", "REDUCE", ReduceSimplyfier, ReduceSimplyfierSelect},
    {15729, 50, "REDUCE MORE", "REDUCE MORE", ReduceSimplyfier, ReduceSimplyfierSelect},
    {15836, 50, "REDUCE MORE AGGRESSIVE", "REDUCE AGGRESSIVE", ReduceSimplyfierAgressive,
     ReduceSimplyfierAggressiveSelect},
    {16093, 85, "REDUCE EDGES", "REDUCE EDGES", ReduceSimplyfierEdges, ReduceSimplyfierEdgesSelect},
    {16045, 50, "REDUCE EDGES MORE", "REDUCE EDGES MORE", ReduceSimplyfierEdges, ReduceSimplyfierEdgesSelect},
};

void PutReduced(int i, CObject3D* r) {
  if (!r) return;
  if (Added()) moveanimstring(r, ActiveAt(i));
  Replace(i, r);
}

int Reduce(int id) {
  const Reduction* k = nullptr;
  for (const Reduction& r : kReductions)
    if (r.id == id) k = &r;
  if (!k) return COMMON_END;
  const int p = id == 297 ? 85 + 10 * Held(kLeftShift) : k->percent;
  StartTimeProcess();
  if (p != k->percent)
    ADDSCRIPT("REDUCE", p);
  else
    ADDSCRIPT(k->line);
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveSize(); ++i)
      if (Selected(i)) PutReduced(i, k->whole(ActiveAt(i), p, false));
  } else {
    if (CObject3D* o = CurrentObject()) {
      SetWaitMouseCursorC();
      CommandTooltip(k->text);
      PutReduced(Scene.Focus, Scene.FacesMode ? k->part(o, p, false) : k->whole(o, p, false));
    }
    if (CObject3D* o = CurrentObject()) ClearFaceMarks(o);
  }
  EndTimeProcess("Reduce done");
  return COMMON_END;
}

// ---- Doubled faces ----

// Face-selection mode on, the other selection modes off, the toolbar told.
int SwitchToFaceMode() {
  Scene.FaceCreationMode = 0;
  Scene.VertexTagsMode = 0;
  Scene.FacesMode = 1;
  TOGGLE_SELECTSHAPE = 0;
  TOGGLE_SELECTPATHS = 0;
  const int states[5][2] = {{40096, 3}, {40222, 1}, {40202, 1}, {45000, 1}, {45001, 1}};
  for (const auto& s : states) EditorSendMessage(1, 12, s[0], s[1]);
  SetEnablingStateToolBar();
  return COMMON_END;
}

int Doublons(int id) {
  if ((TableSize(Scene.nbWorld) == 0 && TableSize(Scene.nbAdded) == 0) || TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (id == 16007) {
    const float sign = !Added() && o->Status != 0 ? -1.0f : 1.0f;
    SetWaitMouseCursorC();
    if (!SelectDoublonsSel(o, sign)) NothingToDo();
  } else if (id == 16008) {
    SelectDoublonsVertical(o, Held(kLeftShift));
    if (AllFaceCornersValid(*o))
      for (int f = 0; f < o->nFaces; ++f) {
        CFace& face = o->Faces[f];
        if (face.tag2 != 1) continue;
        CVector2 a = o->Vertices[face.v0].Map, b = o->Vertices[face.v1].Map, c = o->Vertices[face.v2].Map;
        if (!AlphaTest(face.nT, a, b, c)) face.tag2 = 0;
      }
  } else {
    SelectDoublonsVertical(o, 1);
  }
  o->Modified = 1;
  return SwitchToFaceMode();
}

// ---- Partial scaling ----

struct Scaling {
  int id;
  float x, y, z;
};
const Scaling kScalings[] = {
    {16065, 1, 0.5f, 1}, {16066, 1, 2, 1},     {16084, 2, 1, 2},
    {16085, 1.5f, 1, 1.5f}, {16086, 0.5f, 1, 0.5f}, {16282, 0.75f, 1, 0.75f},
};

int PartialScale(int id) {
  const Scaling* s = nullptr;
  for (const Scaling& k : kScalings)
    if (k.id == id) s = &k;
  if (!s) return COMMON_END;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < ActiveSize(); ++i) {
      if (!Selected(i)) continue;
      Scene.Focus = i;
      ScaleSelectedWOa(s->x, s->y, s->z);
      ActiveAt(i)->Modified = 1;
    }
  } else if (TabKeys[kLeftOption]) {
    ScaleKeepingInsideObjects(s->x, s->y, s->z, Held(kLeftShift));
  } else {
    ScaleSelectedWOa(s->x, s->y, s->z);
  }
  return COMMON_END;
}

}  // namespace

void RegisterTessellationCommands() {
  for (const Subdivision& s : kSubdivisions) AddCommand(s.id, Subdivisions);
  AddCommand(57130, TesselateBump);
  AddCommand(40210, TesselateRound);
  AddCommand(519, Bevel);
  AddCommand(16062, Coplanars);
  AddCommand(40085, Coplanars);
  for (const Reduction& r : kReductions) AddCommand(r.id, Reduce);
  AddCommand(16007, Doublons);
  AddCommand(16008, Doublons);
  AddCommand(16362, Doublons);
  for (const Scaling& s : kScalings) AddCommand(s.id, PartialScale);
}
