// Marker, light, vegetation and fur lines: "TAG" position markers, lights set
// from the light tools' lines or turned into markers, vegetals turned into
// markers or added meshes, and the fur strands.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strdup(), memcmp()

#include <vector>

#include "editor/dialogs/fur.h"            // Required for: GrowFur()
#include "editor/state/extra_creation.h"  // Required for: the fur parameters
#include "editor/textcommands/lines.h"
#include "mesh/builder/builder.h"  // Required for: CGenerator, NewGenerator()
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render, RENDER_LIGHTS
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "world/vegetal.h"

namespace {

enum { MARKER_TEXTURE = 1023, VEGETAL_BUILDER = 65536 };

// A marker box appended to the added table, or null (with the capacity
// message) when the table is full.
CObject3D* AddMarker(QEL* scene, const char* name, const CVector& at) {
  if (!AddedRoom(scene)) return nullptr;
  CObject3D* o = new CObject3D;
  o->Cube(0.5f, 0.5f, 0.5f);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = MARKER_TEXTURE;
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->nKeys = 0;
  o->Env = 0;
  o->Layer = scene->CurrentGroup;
  o->Rot = CVector{0, 0, 0};
  o->Coo = at;
  o->Status = 0;
  o->Modified = 1;
  scene->Added[scene->nbAdded++] = o;
  return o;
}

// The marker becomes the current object of the added table, as the editor's
// tag command leaves it.
int CreateTag(const LineWords& w, QEL* scene) {
  if (!AddMarker(scene, "TAG", CVector{RealOr(w, 1, 0), RealOr(w, 2, 0), RealOr(w, 3, 0)})) return 1;
  TOGGLE_ADDED = 1;
  scene->Focus = scene->nbAdded - 1;
  for (int i = 0; i < scene->nbWorld && i < SCENE_OBJECTS; ++i) scene->WorldVisible[i] = 1;
  for (int i = 0; i < scene->nbAdded && i < SCENE_OBJECTS; ++i) scene->AddedVisible[i] = 1;
  return 1;
}

int AddLight(const LineWords& w, QEL* scene) {
  int n = -1;
  if (!ReadInt(w[1], &n) || n < 0 || n >= RENDER_LIGHTS || n >= SCENE_PENUMBRAS) return 1;
  const CVector p{RealOr(w, 3, 0), RealOr(w, 4, 0), RealOr(w, 5, 0)};
  const float r = RealOr(w, 7, 0), g = RealOr(w, 8, 0), b = RealOr(w, 9, 0);
  const float att = RealOr(w, 11, 0.4f), range = RealOr(w, 12, 12.0f);
  scene->LightPenumbra[n] = w.Is(13, "FO") ? RealOr(w, 14, 0.042f) : 0.042f;
  Render.lights[n].color[0] = r;
  Render.lights[n].color[1] = g;
  Render.lights[n].color[2] = b;
  Render.SetLightPoint(n, p, r, g, b, att, range);
  // The line of a light the tools posed past the count brings the light back:
  // the count grows to hold it (a light inside the count keeps the count).
  if (n >= Render.lightCount) Render.lightCount = scene->nbLights = n + 1;
  return 1;
}

int LightCount() {
  return Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
}

// Lights 0 to made - 1 became markers: the others move down to take their place.
void DropFirstLights(QEL* scene, int made) {
  const int count = LightCount();
  for (int k = made; k < count; ++k) {
    Render.lights[k - made] = Render.lights[k];
    if (k < SCENE_PENUMBRAS) {
      scene->LightCopies[k - made] = scene->LightCopies[k];
      scene->LightPenumbra[k - made] = scene->LightPenumbra[k];
      scene->lodlight[k - made] = scene->lodlight[k];
    }
  }
  Render.lightCount = count - made;
  scene->nbLights = count - made;
}

int ReplaceLights(QEL* scene) {
  const int count = LightCount();
  int made = 0;
  for (; made < count; ++made) {
    const CLight3D& l = Render.lights[made];
    char text[160];
    snprintf(text, sizeof text,
             "INIT : LIGHT CENTER %2.2f %2.2f %2.2f RANGE %2.2f ATT %2.3f MEDIUMD PENUMBRA2 NOTTHIS", l.color[0],
             l.color[1], l.color[2], l.range, l.attenuation);
    CObject3D* o = AddMarker(scene, "LIGHTREPLACE", CVector{l.pos[0], l.pos[1], l.pos[2]});
    if (!o) break;
    o->AnimString = strdup(text);
    o->Status2 = 0;
  }
  DropFirstLights(scene, made);
  return 1;
}

int VegetalCount(const QEL* scene) {
  return scene->nbVegetals < 0 ? 0 : scene->nbVegetals > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbVegetals;
}

// A vegetal that shares the trees of `source` takes them over when the source
// goes while it stays (shared trees are the same level meshes and buffers).
void HandOver(CVegetal* source, QEL* scene, const std::vector<bool>& gone, bool far) {
  if (!source || source->shared) return;
  for (int j = 0; j < VegetalCount(scene); ++j) {
    if (gone[(size_t)j]) continue;
    CVegetal* v = far ? scene->Vegetals[j].Far : scene->Vegetals[j].Near;
    if (!v || v == source || !v->shared) continue;
    if (memcmp(v->objects, source->objects, sizeof v->objects) || memcmp(v->buffers, source->buffers, sizeof v->buffers))
      continue;
    v->shared = 0;
    source->shared = 1;  // the source only forgets them now
    return;
  }
}

void ReleaseVegetal(QEL* scene, int i, const std::vector<bool>& gone) {
  VegetalPair& p = scene->Vegetals[i];
  free(scene->VegetalData[i]);
  scene->VegetalData[i] = nullptr;
  HandOver(p.Near, scene, gone, false);
  if (p.Far != p.Near) HandOver(p.Far, scene, gone, true);
  if (p.Near) {
    p.Near->clean();
    if (p.Far && p.Far->params == p.Near->params) p.Far->params = nullptr;
    delete p.Near->params;
    p.Near->params = nullptr;
  }
  if (p.Far && p.Far != p.Near) {
    p.Far->clean();
    delete p.Far;
  }
  delete p.Near;
  p.Near = p.Far = nullptr;
  FreeVB(scene->VegetalShadowVB[i]);
  scene->VegetalShadowVB[i] = nullptr;
  free(scene->VegetalShadowMaps[i]);
  scene->VegetalShadowMaps[i] = nullptr;
}

// Releases the entries marked gone; the others close up in their order.
void DropVegetals(QEL* scene, const std::vector<bool>& gone) {
  const int count = VegetalCount(scene);
  for (int i = 0; i < count; ++i)
    if (gone[(size_t)i]) ReleaseVegetal(scene, i, gone);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (gone[(size_t)i]) continue;
    if (kept != i) {
      scene->Vegetals[kept] = scene->Vegetals[i];
      scene->VegetalData[kept] = scene->VegetalData[i];
      scene->VegetalShadowVB[kept] = scene->VegetalShadowVB[i];
      scene->VegetalShadowMaps[kept] = scene->VegetalShadowMaps[i];
      scene->VegetalShadowSizes[kept] = scene->VegetalShadowSizes[i];
      scene->Vegetals[i] = VegetalPair{nullptr, nullptr};
      scene->VegetalData[i] = nullptr;
      scene->VegetalShadowVB[i] = nullptr;
      scene->VegetalShadowMaps[i] = nullptr;
    }
    ++kept;
  }
  scene->nbVegetals = kept;
}

// The parts of a vegetal as one added mesh at its position; null when the
// parts do not fit the builder. The caller made sure the table has room.
CObject3D* VegetalMesh(QEL* scene, const CVegetal* v, CGenerator* g) {
  long vertices = 0, faces = 0;
  for (int k = 0; k < VEGETAL_LEVELS; ++k)
    if (const CObject3D* part = v->objects[k])
      if (part->nFaces > 0) vertices += part->nVertices, faces += part->nFaces;
  if (vertices > VEGETAL_BUILDER || faces > VEGETAL_BUILDER) return nullptr;
  g->nVertices = g->nFaces = 0;
  for (int k = 0; k < VEGETAL_LEVELS; ++k) {
    CObject3D* part = v->objects[k];
    if (!part || part->nFaces <= 0) continue;
    CObject3D* d = part->Duplicate2();
    if (!d) continue;
    d->Rot = CVector{0, 0, 0};
    d->Coo = CVector{0, 0, 0};
    for (int f = 0; f < d->nFaces; ++f) {
      CFace& face = d->Faces[f];
      face.tag = 0;
      face.tag2 = 0;
      face.ref = 0;
      face.nT = (short)(v->tex[k] & 0xffff);
      face.nT2 = 0;
    }
    g->Add(d);
    DeleteObject(d);
  }
  CObject3D* o = g->pResObjet();
  if (!o) return nullptr;
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", "VEGETAL");
  o->nKeys = 0;
  o->Env = 0;
  o->Layer = scene->CurrentGroup;
  o->Rot = CVector{0, 0, 0};
  o->Coo = v->position;
  o->Status = 0;
  o->Modified = 1;
  scene->Added[scene->nbAdded++] = o;
  return o;
}

// Each vegetal becomes a marker (or one added mesh) and goes once it exists; the
// walk stops when the added table is full.
int ReplaceVegetals(QEL* scene, bool asAdded) {
  const int count = VegetalCount(scene);
  if (count == 0) return LINE_GOES_ON;
  std::vector<bool> gone((size_t)count, false);
  CGenerator* g = asAdded ? NewGenerator(VEGETAL_BUILDER, VEGETAL_BUILDER) : nullptr;
  if (asAdded && !g) return LINE_GOES_ON;
  bool acted = false;
  for (int i = 0; i < count; ++i) {
    const CVegetal* v = scene->Vegetals[i].Near;
    if (!v) continue;
    if (!asAdded && !AddMarker(scene, "VEGETAL", v->position)) break;
    if (asAdded) {
      if (!AddedRoom(scene)) break;
      if (!VegetalMesh(scene, v, g)) continue;  // too large for the builder: the vegetal stays
    }
    gone[(size_t)i] = true;
    acted = true;
  }
  DeleteGenerator(g);
  DropVegetals(scene, gone);
  return acted ? 1 : LINE_GOES_ON;
}

int Replace(const LineWords& w, QEL* scene) {
  if (w.Is(1, "VEGETALS")) return ReplaceVegetals(scene, w.Is(2, "AS") && w.Is(3, "ADDED"));
  if (w.Is(1, "LIGHTS")) return ReplaceLights(scene);
  return LINE_GOES_ON;
}

// PLUME and PLUME4 x y z nt pc1 pc2 density sizex sizey: the fur settings
// (a word that is no number keeps its setting), then fur grown over the
// current world object, in one direction or four. The line goes on.
int Plume(const LineWords& w, QEL* scene) {
  ReadFloat(w[1], &furdir.x);
  ReadFloat(w[2], &furdir.y);
  ReadFloat(w[3], &furdir.z);
  int slot = 0;
  ReadInt(w[4], &slot);
  ReadInt(w[5], &furdens);
  ReadInt(w[6], &furdens2);
  ReadInt(w[7], &furdensity);
  ReadInt(w[8], &furhazard);
  ReadInt(w[9], &furseed);
  GrowFur(scene, furdir, slot, w.Is(0, "PLUME4"), false);
  return LINE_GOES_ON;
}

}  // namespace

const CommandRow kMarkerRows[] = {
    {"REPLACE", nullptr, Replace},   {"PLUME4", nullptr, Plume},     {"PLUME", nullptr, Plume},
    {"CREATETAG", nullptr, CreateTag}, {"ADDLIGHT", nullptr, AddLight},
    {nullptr, nullptr, nullptr},
};
