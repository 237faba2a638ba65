// The play indicator, the freehand stroke and the object information tooltip.
#include "editor/viewport/overlaytexts.h"

#include <stdio.h>
#include <string.h>

#include "editor/state/capture.h"      // Required for: SAVE_ANIM_DIRECTX_RENDERING
#include "editor/state/extra_drawing.h"  // Required for: cligno
#include "editor/state/extra_input.h"    // Required for: TAG_DRAW_TOOLTIP
#include "editor/state/extra_startup.h"  // Required for: TOGGLE_ARTIST_MESH
#include "scriptapi/modelling/meshhost.h"  // Required for: shape_artistmesh
#include "editor/state/extra_viewport.h"  // Required for: TEXTURE_FACE_POINTER, TEXTURE_FACE_POINTER2
#include "editor/state/extra_vover.h"    // Required for: TAG_ANIM_SINGLE, NavigationLinksAdded
#include "editor/state/messages.h"       // Required for: str_context_help_warning, CreateToolTipDynamicInfo
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED
#include "editor/toolkit/fonte.h"        // Required for: Rfont
#include "foundation/globals.h"          // Required for: ANIM
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"


namespace {

enum { TEXTURE_SLOTS_COUNTED = 448, TEXTURE_WHITE = 1023 };

const char* const kGroups[4] = {"FIRST SCENE", "SECOND SCENE", "THIRD SCENE", "FOURTH SCENE"};

CObject3D* Added(int i) { return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? Scene.Added[i] : nullptr; }

int NavigationLink(int i) {
  return NavigationLinksAdded && i >= 0 && i < NAVIGATION_LINKS ? NavigationLinksAdded[i] : -1;
}

bool TextureProblem(const CObject3D* o) {
  for (int k = 0; k < o->nFaces; ++k)
    if (!Render.IsActiveTexture(o->Faces[k].nT)) return true;
  return false;
}

int TexturesUsed(const CObject3D* o) {
  bool used[TEXTURE_SLOTS_COUNTED] = {};
  int n = 0;
  for (int k = 0; k < o->nFaces; ++k) {
    unsigned short slot = (unsigned short)o->Faces[k].nT;
    if (slot < TEXTURE_SLOTS_COUNTED && !used[slot]) {
      used[slot] = true;
      ++n;
    }
  }
  return n;
}

const char* WorldKind(int status) {
  switch (status) {
    case 667: return "SUB METABALL";
    case 666: return "ADD METABALL";
    case 2: return "EXTERIOR";
    case 1: return "PLAIN";
    default: return "EMPTY";
  }
}

const char* AddedRendering(const CObject3D* o) {
  if (o->Status & 4) return "GLASS";
  if (o->Env) return "ENV MAPPING";
  switch (o->Shading & 3) {
    case 2: return "NORMAL SHADING";
    case 1: return "SPECIFIC";
    default: return "INTERIOR SHADING";
  }
}

const char* AddedPhysics(int status) {
  switch (status & 3) {
    case 2: return "FIXED";
    case 1: return "UNBREAKABLE";
    default: return "DYNAMIC";
  }
}

// A link of 0 or more names a real navigation object; -1 is none.
const char* AddedNavigation(const CObject3D* o, int i) {
  if (NavigationLink(i) >= 0) return "NAV MESHED";
  const CObject3D* imp = Added(o->Impostor);
  if (o->Impostor < 0 || !imp) return "NO NAV";
  return NavigationLink(o->Impostor) >= 0 ? "IMP NAV MESHED" : "NO NAV";
}

const char* AddedDetail(const CObject3D* o) {
  if (o->child) return "WITH L.O.D.";
  const CObject3D* imp = Added(o->Impostor);
  if (o->Impostor < 0 || !imp) return "NORMAL";
  return imp->child ? "IMP WITH L.O.D." : "NORMAL";
}

// Writes the description of o (current index i) into out, cut to its size.
void Describe(char* out, size_t size, const CObject3D* o, int i, bool added) {
  const char* p = TextureProblem(o) ? "TEXTURE PROBLEM" : nullptr;
  char sizes[96], textures[64];
  if (o->nKeys >= 1)
    snprintf(sizes, sizeof sizes, "VERTS:%d FACES:%d KEYS:%d", o->nVertices, o->nFaces, o->nKeys);
  else
    snprintf(sizes, sizeof sizes, "VERTS:%d FACES:%d", o->nVertices, o->nFaces);
  const int n = TexturesUsed(o);
  if (TEXTURE_FACE_POINTER2 < 0)
    snprintf(textures, sizeof textures, "%d of %d", TEXTURE_FACE_POINTER, n);
  else
    snprintf(textures, sizeof textures, "%d/%d of %d", TEXTURE_FACE_POINTER, TEXTURE_FACE_POINTER2, n);
  const char* group = o->Layer >= 0 && o->Layer < 4 ? kGroups[o->Layer] : "";
  const int nameLen = (int)strnlen(o->Name, sizeof o->Name);
  const char cr = 13, lf = 10;

  if (!added) {
    const char* lighting = Scene.WorldLightingMode[i] ? "DYNAMIC LIGHTING" : "LIGHTMAPS";
    if (p)
      snprintf(out, size, "(%d) \"%.*s\" %c%cWORLD%c%c%s%c%c%s%c%c%s%c%cnT:%s%c%c%s%c%c%s", i, nameLen, o->Name,
               cr, lf, cr, lf, sizes, cr, lf, WorldKind(o->Status), cr, lf, lighting, cr, lf, textures, cr, lf,
               group, cr, lf, p);
    else
      snprintf(out, size, "(%d) \"%.*s\" %c%cWORLD%c%c%s%c%c%s%c%c%s%c%cnT:%s%c%c%s", i, nameLen, o->Name, cr,
               lf, cr, lf, sizes, cr, lf, WorldKind(o->Status), cr, lf, lighting, cr, lf, textures, cr, lf, group);
    return;
  }

  const char* rendering = AddedRendering(o);
  const char* physics = AddedPhysics(o->Status);
  const char* shadows = (o->Shading & 8) ? "DO NOT CAST SHADOWS" : "CAST SHADOWS";
  const char* overclass = (o->Shading & 3) == 2 ? "OVERCLASS EXTERIOR" : "OVERCLASS INTERIOR";
  const char* nav = AddedNavigation(o, i);
  const char* detail = AddedDetail(o);
  const char* a = o->AnimString ? o->AnimString : "";
  if (a[0] && p)
    snprintf(out, size,
             "(%d) \"%.*s\" %c%cADDED%c%c%s%c%c%s%c%c\"%s\"%c%c%s%c%c%s%c%cnT:%s%c%c%s%c%c%s%c%c%s%c%c%s%c%c%s", i,
             nameLen, o->Name, cr, lf, cr, lf, sizes, cr, lf, rendering, cr, lf, a, cr, lf, physics, cr, lf,
             shadows, cr, lf, textures, cr, lf, group, cr, lf, overclass, cr, lf, p, cr, lf, nav, cr, lf, detail);
  else if (a[0])
    snprintf(out, size, "(%d) \"%.*s\" %c%cADDED%c%c%s%c%c%s%c%c\"%s\"%c%c%s%c%c%s%c%cnT:%s%c%c%s%c%c%s%c%c%s%c%c%s",
             i, nameLen, o->Name, cr, lf, cr, lf, sizes, cr, lf, rendering, cr, lf, a, cr, lf, physics, cr, lf,
             shadows, cr, lf, textures, cr, lf, group, cr, lf, overclass, cr, lf, nav, cr, lf, detail);
  else if (p)
    snprintf(out, size, "(%d) \"%.*s\" %c%cADDED%c%c%s%c%c%s%c%c%s%c%c%s%c%cnT:%s%c%c%s%c%c%s%c%c%s%c%c%s%c%c%s",
             i, nameLen, o->Name, cr, lf, cr, lf, sizes, cr, lf, rendering, cr, lf, physics, cr, lf, shadows, cr,
             lf, textures, cr, lf, group, cr, lf, overclass, cr, lf, p, cr, lf, nav, cr, lf, detail);
  else
    snprintf(out, size, "(%d) \"%.*s\" %c%cADDED%c%c%s%c%c%s%c%c%s%c%c%s%c%cnT:%s%c%c%s%c%c%s%c%c%s%c%c%s", i,
             nameLen, o->Name, cr, lf, cr, lf, sizes, cr, lf, rendering, cr, lf, physics, cr, lf, shadows, cr, lf,
             textures, cr, lf, group, cr, lf, overclass, cr, lf, nav, cr, lf, detail);
}

}  // namespace

const char* PlayIndicatorText(float blink) {
  if (blink < 0) return nullptr;
  if (blink < 25) return "PLAY";
  if (blink < 50) return "PLAY>";
  if (blink < 75) return "PLAY>>";
  return "PLAY>>>";
}

void DrawOverlayTexts(bool mainView) {
  if (SAVE_ANIM_DIRECTX_RENDERING) return;
  if (ANIM && mainView && TAG_ANIM_SHOWINFOS) {
    Render.SetParams(6, 1);
    if (const char* t = PlayIndicatorText(cligno)) Rfont.AffString2(10, 0, t, 1, 1, 1, 0.5f);
    Rfont.AffString2(10, 30, TAG_ANIM_SINGLE ? "(single)" : "(looping)", 1, 1, 1, 0.35f);
    Render.SetParams(6, 0);
  }
  if (TOGGLE_ARTIST_MESH == 2) {
    for (CElement<ArtistPoint>* e = shape_artistmesh.First; e; e = e->next) {
      const ArtistPoint& a = e->data;
      const ArtistPoint& b = e->next ? e->next->data : a;
      Render.SetTexture(TEXTURE_WHITE);
      Render.Line((float)a.x, (float)a.y, (float)b.x, (float)b.y, 0, 0, 0.7f);
    }
  }
}

void DrawObjectInfoTooltip() {
  if (!TAG_DRAW_TOOLTIP || SAVE_ANIM_DIRECTX_RENDERING) return;
  TAG_DRAW_TOOLTIP = 0;
  const int i = Scene.Focus;
  const bool added = TOGGLE_ADDED != 0;
  CObject3D* o = nullptr;
  if (added)
    o = Added(i);
  else if (i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS)
    o = Scene.World[i];
  if (!o) return;
  Describe(str_context_help_warning, sizeof str_context_help_warning, o, i, added);
  CreateToolTipDynamicInfo();
}
