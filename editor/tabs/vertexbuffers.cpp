// The per-frame rebuild of the changed objects' vertex buffers with the
// editor's preview shading, and the reduced texture copies swapped by
// selection.
#include "editor/tabs/vertexbuffers.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>

#include "editor/state/hooks_tabs.h"
#include "editor/state/modes.h"  // Required for: TOGGLE_GREEN
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "editor/tabs/loadqel.h"
#include "editor/tools/shrinkwrap.h"  // Required for: FreeSpouzeCache()
#include "platform/kit/screen.h"  // Required for: kit::ClockSeconds()
#include "render/api.h"
#include "scene/anim.h"
#include "scene/properties.h"  // Required for: FSM_Execute()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

int lastWO = -1, lastsWO = -1, last_toggle = 0;
int toggle_added_nb = 0, toggle_world_nb = 0, toggle_added_prev = 0;
int oldsr = 0;
int SCALINGSPOS = 0;
int lodie = -1;
int dyn_selectedwo = -1, dyn_ancienwo = -1;
unsigned char textures_tags[448];
int ANIM_Update_Whole = 0;

namespace {

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld; }
int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }

void Release(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

// Before added entry i's buffer goes: an impostor's entry forgets its source's
// buffer; a buffer of its own is forgotten by every entry that copied it, those
// above the count as well, before it is freed.
void ReleaseAdded(int i) {
  if (!Scene.AddedVB[i]) return;
  Scene.ForgetSharedAddedBuffers(i);
  CVertexBuffer*& vb = Scene.AddedVB[i];
  if (!vb) return;
  if (Scene.AddedEdgesVB[i] == vb) Scene.AddedEdgesVB[i] = nullptr;
  Scene.ForgetAddedBuffer(vb, i);
  Release(vb);
}

float Clamp(float v, float lo) { return v < lo ? lo : v > 1.0f ? 1.0f : v; }

bool NamedNav(const CObject3D* o) { return strncmp(o->Name, "NAV", 3) == 0; }

// Multiple-selected objects of the current table show cyan.
float SelectionTint(int i, bool added) {
  const bool own = (TOGGLE_ADDED != 0) == added;
  return TOGGLE_SELECTION && own && i >= 0 && i < 8192 && WorldObjectSelected[i] ? 0.0f : 1.0f;
}

// Writes the shade into each vertex's colour vector (Stok0) and alpha (coef);
// the colour vectors are parked in Calc while the buffer is built.
void Shade(CObject3D* o, bool positive, float low, float m, float alpha, bool grey) {
  const CVector L = Scene.DayLightVector;
  for (int v = 0; v < o->nVertices; ++v) {
    CVertex& x = o->Vertices[v];
    const float d = x.NormCalc.x * L.x + x.NormCalc.y * L.y + x.NormCalc.z * L.z;
    const float s = Clamp(positive ? d : -d, low);
    x.Calc = x.Stok0;
    x.Stok0.Init(grey ? s : s * m, s, s);
    x.coef = alpha;
  }
}

void Unshade(CObject3D* o) {
  for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok0 = o->Vertices[v].Calc;
  o->Calculate();
}

void ClearFaceTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
}

void Radius(CObject3D* o, bool keptRadius) {
  if (!(keptRadius && o->Radius >= 0)) o->Radius = o->CalculateRadius();
}

// Builds added object i's buffer from `source` (its lower-detail child for lodie).
void BuildAdded(int i, CObject3D* o, float low, unsigned plain, unsigned alternate) {
  (void)alternate;  // no object carries the second vertex format yet
  CObject3D* source = i == lodie && o->child ? o->child : o;
  if (source != o) {
    source->Coo = o->Coo;
    source->Rot = o->Rot;
  }
  source->Calculate();
  const bool nav = NamedNav(o);
  Shade(source, false, low, SelectionTint(i, true), nav ? 0.5f : 1.0f, nav && low < 0.5f);
  ReleaseAdded(i);
  if (source->nFaces > 0) Scene.AddedVB[i] = Render.CreateMultiGroupFrom(source, plain);
  Unshade(source);
}

void RememberSelection() {
  lastWO = Scene.Focus;
  lastsWO = Scene.FocusOld;
  last_toggle = TOGGLE_ADDED;
}

// Marks the texture slots of the object's faces.
void MarkTextures(int table, int i) {
  CObject3D* o = nullptr;
  if (table == 1 && i >= 0 && i < AddedCount()) o = Scene.Added[i];
  if (table == 0 && i >= 0 && i < WorldCount()) o = Scene.World[i];
  if (o) TagTextures(o);
}

}  // namespace

void UpdateVertexBuffers() {
  anim_class* a = &Anim;
  if (ANIM_Update_Whole) {
    ANIM_Update_Whole = 0;
    const bool keys = a->allocated && a->positionKeys[0];
    for (int j = toggle_added_nb < 0 ? 0 : toggle_added_nb; j < AddedCount(); ++j) {
      CObject3D* o = Scene.Added[j];
      if (!o) continue;
      a->startPositionAdded[j] = o->Coo;
      a->startRotationAdded[j] = o->Rot;
      const bool slot = keys && a->morphAddedKeys[j] && a->positionAddedKeys[j] && a->rotationAddedKeys[j] &&
                        a->quaternionKeys[j];
      // The arrays hold frame + 1 keys.
      for (int k = 0; slot && k < a->nbFrames && k <= a->frame; ++k) {
        a->morphAddedKeys[j][k] = 0;
        a->positionAddedKeys[j][k] = o->Coo;
        a->rotationAddedKeys[j][k] = o->Rot;
        a->quaternionKeys[j][k].Id();
      }
    }
    for (int i = toggle_world_nb < 0 ? 0 : toggle_world_nb; i < WorldCount(); ++i) {
      CObject3D* o = Scene.World[i];
      if (!o) continue;
      a->startPosition[i] = o->Coo;
      a->startRotation[i] = o->Rot;
      const bool slot = keys && a->morphKeys[i] && a->positionKeys[i] && a->rotationKeys[i];
      for (int k = 0; slot && k < a->nbFrames && k <= a->frame; ++k) {
        a->morphKeys[i][k] = 0;
        a->positionKeys[i][k] = o->Coo;
        a->rotationKeys[i][k] = o->Rot;
      }
    }
  }
  if (Scene.SuperRendu) {
    if (SCALINGSPOS) TabsRun(UpdateAddedSuperRenduHook);
    SCALINGSPOS = 0;
    return;
  }
  const bool keptRadius = oldsr != 0;
  oldsr = 0;
  if (!TOGGLE_ADDED) TabsRun(UpdateTreeNamesAndNumsHook);

  for (int i = 0; i < WorldCount(); ++i) NameCorrect(Scene.World[i]);
  for (int j = 0; j < AddedCount(); ++j) aNameCorrect(Scene.Added[j]);

  if (!TOGGLE_GREEN && (Scene.Focus != lastWO || Scene.FocusOld != lastsWO || TOGGLE_ADDED != last_toggle)) {
    const int marks[4] = {lastWO, lastsWO, Scene.Focus, Scene.FocusOld};
    for (int k : marks) {
      if (k < 0) continue;
      CObject3D* o = TOGGLE_ADDED ? (k < AddedCount() ? Scene.Added[k] : nullptr)
                                  : (k < WorldCount() ? Scene.World[k] : nullptr);
      if (o) o->Modified = 1;
    }
  }
  toggle_added_prev = TOGGLE_ADDED;

  if (Scene.nbAdded != toggle_added_nb) Scene.CleanImpostors();
  toggle_added_nb = Scene.nbAdded;
  toggle_world_nb = Scene.nbWorld;

  bool worldChanged = false;
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || !o->Modified) continue;
    worldChanged = true;
    Release(o->VB);
    Release(o->VB2);
  }
  if (worldChanged) TabsRun(FreeReworkedMeshHook);
  for (int j = 0; j < AddedCount(); ++j)
    if (Scene.Added[j] && Scene.Added[j]->Modified) Release(Scene.Added[j]->VB);
  for (int i = 0; i < WorldCount(); ++i)
    if (Scene.World[i] && Scene.World[i]->Modified) Release(Scene.WorldVB[i]);

  const double start = kit::ClockSeconds();
  bool grouped = false;
  for (int j = 0; j < AddedCount(); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o || !o->Modified) continue;
    const bool flag = (o->Status2 & 16) != 0;
    if (!flag) {
      if (o->SmoothNormals) o->CalculateNormals(-1);
      o->SmoothNormals = 0;
    } else if (!o->SmoothNormals) {
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].nT;
      o->CalculateNormalsSmoothingGroups2();
      ClearFaceTags(o);
      o->SmoothNormals = 1;
      grouped = true;
    } else {
      o->SmoothNormals = 1;
    }
    ReleaseAdded(j);
  }
  if (grouped)
    snprintf(str_comment_velmora, sizeof str_comment_velmora, "Normals calculated in %3.4fs",
             (float)(kit::ClockSeconds() - start));

  bool exteriorRebuilt = false;
  for (int i = 0; i < WorldCount(); ++i) {
    CObject3D* o = Scene.World[i];
    if (!o || !o->Modified) continue;
    FreeSpouzeCache();
    if (o->NurbsLevel == 1 || o->NurbsLevel == 2) {
      if (CObject3D* child = TabsSubdivide(o, o->NurbsLevel)) {
        if (o->child1) {
          o->child1->Free();
          delete o->child1;
        }
        o->child1 = child;
      }
    }
    Radius(o, keptRadius);
    o->Modified = 0;
    o->Calculate();
    const bool nav = NamedNav(o);
    const bool tree = Scene.WorldTrees[i] != nullptr;
    const bool positive = tree || Scene.WorldNodesCount[i] != 0 || o->Status != 0;
    Shade(o, nav ? false : positive, 0.3f, SelectionTint(i, false), nav ? 0.5f : 1.0f, nav);
    if (o->nFaces > 0) {
      ClearFaceTags(o);
      Release(Scene.WorldVB[i]);
      Scene.WorldVB[i] = Render.CreateMultiGroupFrom(o, tree ? EDITOR_VB_TREE : EDITOR_VB_OBJECT);
    }
    Unshade(o);
    if (o->Status == 2) exteriorRebuilt = true;
  }

  bool addedRebuilt = false;
  for (int j = 0; j < AddedCount(); ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) {
      ReleaseAdded(j);
      continue;
    }
    if (!o->Modified) continue;
    Radius(o, keptRadius);
    o->Modified = 0;
    if (SCENE_CALCULATED && exteriorRebuilt) Scene.ExteriorLighted(o->Coo);
    BuildAdded(j, o, 0.3f, EDITOR_VB_OBJECT, EDITOR_VB_ADDED_ALTERNATE);
    addedRebuilt = true;
  }
  if (addedRebuilt && !Scene.SuperRendu)
    for (int j = 0; j < AddedCount(); ++j) FSM_Execute(&Scene, j);
  RememberSelection();
}

void UpdateVertexBufferAdded(int i) {
  if (i < 0 || i >= SCENE_OBJECTS) return;
  CObject3D* o = i < AddedCount() ? Scene.Added[i] : nullptr;
  if (!o) {
    ReleaseAdded(i);
    return;
  }
  if (o->Modified) {
    o->Radius = o->CalculateRadius();
    o->Modified = 0;
    BuildAdded(i, o, 0.5f, EDITOR_VB_SCRIPT_ADDED, EDITOR_VB_SCRIPT_ADDED_ALTERNATE);
  }
  RememberSelection();
}

void ResetDyn() {
  dyn_ancienwo = dyn_selectedwo = -1;
  memset(Scene.TextureDetails[0], 0, sizeof Scene.TextureDetails[0]);
}

void EditorProcessCompressTextures(int i) {
  if (i < 0 || i >= AddedCount() || !Scene.Added[i]) return;
  CObject3D* o = Scene.Added[i];
  ResetDyn();
  memset(textures_tags, 0, sizeof textures_tags);
  memset(Scene.TextureStatus, 0, sizeof Scene.TextureStatus);
  memset(Scene.BumpStatus, 0, sizeof Scene.BumpStatus);
  Scene.StatusIT(o);
  TagTextures(o);
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (!textures_tags[s]) continue;
    struct Kind {
      TextureSlot& slot;
      int request;
      unsigned char* (*reduce)(const unsigned char*, int, int);
    };
    Kind kinds[2] = {{Scene.Textures[s], Scene.TextureStatus[s], QEL::StrechRGBATo512},
                     {Scene.BumpMaps[s], Scene.BumpStatus[s], QEL::StrechGrayTo512}};
    for (Kind& k : kinds) {
      TextureSlot& t = k.slot;
      if (!t.Present) continue;
      int r = k.request;
      if (r & 1) {
        if (t.Status & 1) continue;
        // A side of 1024 or less gains nothing from the reduced copy.
        if (t.Width <= 1024 || t.Height <= 1024) r &= ~1;
        t.Status = (short)r;
        if (r & 1) {
          free(t.Reduced);
          t.Reduced = t.Pixels ? k.reduce(t.Pixels, t.Width, t.Height) : nullptr;
          t.FullOnRenderer = 0;
        }
      } else {
        if (t.Status & 1) {
          free(t.Reduced);
          t.Reduced = nullptr;
        }
        t.Status = (short)r;
        t.FullOnRenderer = 1;
      }
    }
  }
}

void DynamicallyTexturesDetails() {
  bool rebuilt = false;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureSlot& t = Scene.Textures[s];
    if (t.Pixels != Scene.ReducedTextureSource[s]) {
      Scene.ReducedTextureSource[s] = t.Pixels;
      if (t.Reduced && t.Pixels) {
        free(t.Reduced);
        t.Reduced = QEL::StrechRGBATo512(t.Pixels, t.Width, t.Height);
        Scene.TextureDetails[0][s] = -666;
        rebuilt = true;
      }
    }
    TextureSlot& b = Scene.BumpMaps[s];
    if (b.Pixels != Scene.ReducedBumpSource[s]) {
      Scene.ReducedBumpSource[s] = b.Pixels;
      if (b.Reduced && b.Pixels) {
        free(b.Reduced);
        b.Reduced = QEL::StrechGrayTo512(b.Pixels, b.Width, b.Height);
        Scene.TextureDetails[0][s] = -666;
        rebuilt = true;
      }
    }
  }
  if (rebuilt)
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      if (Scene.TextureDetails[0][s] != -666) continue;
      Scene.TextureDetails[0][s] = 0;
      if (Scene.Textures[s].Present && (Scene.Textures[s].Status & 1)) {
        Scene.SetTextureTo(s, 666);
        Scene.SetBumpTo(s, 666);
      }
    }
  if (TOGGLE_ADDED && (Scene.Focus != dyn_selectedwo || Scene.FocusOld != dyn_ancienwo)) {
    dyn_selectedwo = Scene.Focus;
    dyn_ancienwo = Scene.FocusOld;
    memset(textures_tags, 0, sizeof textures_tags);
    MarkTextures(1, Scene.Focus);
    MarkTextures(1, Scene.FocusOld);
    for (int s = 0; s < SCENE_SLOTS; ++s) {
      if (!Scene.Textures[s].Present || !(Scene.Textures[s].Status & 1)) continue;
      const int mode = textures_tags[s] ? 1 : 0;
      Scene.SetTextureTo(s, mode);
      Scene.SetBumpTo(s, mode);
    }
  }
}
