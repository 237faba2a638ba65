#include "scriptapi/world/sceneswitches.h"

#include <limits.h>  // Required for: INT_MIN, INT_MAX
#include <math.h>    // Required for: isfinite(), truncf()

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse
#include "foundation/globals.h"     // Required for: SHADOW_LENGTH_VALUE, SHADOWS_GLOW, LOWRENDERBOOL
#include "foundation/random.h"      // Required for: FILE_RAND, pos_RAND
#include "foundation/text.h"        // Required for: str_cmp_match()
#include "mesh/object/object3d.h"
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"  // Required for: Anim
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/world/textlist.h"

int TruncToInt(float f) {
  if (!isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

namespace {

unsigned char LowByte(int v) { return static_cast<unsigned char>(v & 255); }

// Scene switches act on the acting scene; without one they do nothing.
template <class F>
int OnScene(F f) {
  if (ActualScene) f(*ActualScene);
  return 0;
}

int SetAddedByte(Variable* args, unsigned char (QEL::*bytes)[SCENE_OBJECTS], const char* name) {
  const int n = ArgInt(args, 0);
  if (AddedIndexOk(ActualScene, n, name)) (ActualScene->*bytes)[n] = LowByte(ArgInt(args, 1));
  return 0;
}

int SetWorldByte(Variable* args, unsigned char (QEL::*bytes)[SCENE_OBJECTS], const char* name) {
  const int n = ArgInt(args, 0);
  if (WorldIndexOk(ActualScene, n, name)) (ActualScene->*bytes)[n] = LowByte(ArgInt(args, 1));
  return 0;
}

// Every object of the table in the group gets state vs; empty entries are skipped.
int GroupVisible(Variable* args, CObject3D* const* table, int count, unsigned char* states) {
  const int group = ArgInt(args, 0);
  const unsigned char vs = LowByte(ArgInt(args, 1));
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  for (int n = 0; n < count; ++n)
    if (table[n] && table[n]->Layer == group) states[n] = vs;
  return 0;
}

// The box into the three vectors of arguments 1 to 3, checked before any is written.
int Boundings(Variable* args, CObject3D* obj, bool placed, const char* name) {
  if (!obj) return 0;
  float* out[3];
  for (int k = 0; k < 3; ++k)
    if (!(out[k] = ArgVector(args, 1 + k, name))) return 0;
  CVector mini, maxi;
  if (placed)
    BoxCalc(obj, mini, maxi);
  else
    Box(obj, mini, maxi);
  const CVector bound = maxi - mini;
  const CVector* values[3] = {&mini, &maxi, &bound};
  for (int k = 0; k < 3; ++k) {
    out[k][0] = values[k]->x;
    out[k][1] = values[k]->y;
    out[k][2] = values[k]->z;
  }
  return 0;
}

// The text record n, or null with the Overbounds message.
TextRecord* Record(int n, const char* name) {
  if (n < 0 || n >= TEXT_RECORDS) {
    ScriptRefuseOverbounds(name, n, TEXT_RECORDS);
    return nullptr;
  }
  return &list_text[n];
}

// Record n starts a sequence on the last object of the table whose name holds name.
int ResetSequence(Variable* args, CObject3D* const* table, int count, int flags, const char* fn) {
  TextRecord* r = Record(ArgInt(args, 0), fn);
  if (!r) return 0;
  const char* name = ArgText(args, 1);
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  r->target = -1;
  for (int n = 0; n < count; ++n)
    if (table[n] && str_cmp_match(table[n]->Name, name)) r->target = n;
  r->flags = flags;
  r->segments = 0;
  for (int k = 0; k < TEXT_SEGMENTS; ++k) r->segment_start[k] = r->segment_end[k] = r->zoom_start[k] = r->zoom_end[k] = -1;
  r->position_speed = ArgFloat(args, 2);
  return 0;
}

int AppendSegment(Variable* args, int flags, const char* fn) {
  TextRecord* r = Record(ArgInt(args, 0), fn);
  if (!r) return 0;
  const int i = r->segments;
  if (i < 0 || i >= TEXT_SEGMENTS) {
    ScriptRefuseOverbounds(fn, i, TEXT_SEGMENTS);
    return 0;
  }
  r->flags = flags;
  r->segment_start[i] = ArgInt(args, 1);
  r->segment_end[i] = ArgInt(args, 2);
  r->zoom_start[i] = ArgInt(args, 3);
  r->zoom_end[i] = ArgInt(args, 4);
  r->zoom_from[i] = ArgInt(args, 5) ? 1.0f : -1.0f;
  r->segments = i + 1;
  return 0;
}

// An indexed buffer's face range: its first range record, whose saved start
// and count take the current ones the first time.
CIndicesSE* SavedRange(CVertexBuffer* b) {
  if (!b || b->index_capacity <= 0 || !b->groups.First) return nullptr;
  CIndicesSE* r = &b->groups.First->data;
  if (r->reserved1 < 0) r->reserved1 = r->IndexStart;
  if (r->reserved2 < 0) r->reserved2 = r->IndexEnd;
  return r;
}

bool FullRange(const CIndicesSE* r, int faces) { return r->reserved1 == 0 && r->reserved2 == 3 * faces; }

// min(F, trunc(F x fraction)) faces, F when the product is negative, in indices.
int FractionIndices(int faces, float fraction) {
  int h = TruncToInt(static_cast<float>(faces) * fraction);
  if (h < 0) h = faces;
  return 3 * (h < faces ? h : faces);
}

void LimitRange(CIndicesSE* r, int faces, float limit) {
  const int count = FractionIndices(faces, limit);
  r->IndexEnd = count;
  if (r->IndexStart > count) r->IndexStart = count;
}

void StartRange(CIndicesSE* r, int faces, float start) {
  const int first = FractionIndices(faces, start);
  r->IndexStart = r->IndexEnd < first ? r->IndexEnd : first;
}

// The object's buffer and that of its level-of-detail object take the fraction.
int FacesFraction(Variable* args, void (*apply)(CIndicesSE*, int, float), const char* name) {
  const int wo = ArgInt(args, 0);
  CObject3D* obj = ScriptAddedObject(wo, name);
  if (!obj) return 0;
  CVertexBuffer* b = ActualScene->AddedVB[wo];
  CIndicesSE* r = SavedRange(b);
  if (!r || !FullRange(r, obj->nFaces)) return 0;
  const float fraction = ArgFloat(args, 1);
  apply(r, obj->nFaces, fraction);
  CIndicesSE* lod = SavedRange(b->lod_buffer);
  if (lod && obj->child && FullRange(lod, obj->child->nFaces)) apply(lod, obj->child->nFaces, fraction);
  return 1;
}

void RestoreRange(CVertexBuffer* b) {
  if (!b || b->index_capacity <= 0 || !b->groups.First) return;
  CIndicesSE& r = b->groups.First->data;
  if (r.reserved2 >= 0) r.IndexEnd = r.reserved2;
  if (r.reserved1 >= 0) r.IndexStart = r.reserved1;
}

}  // namespace

int script_draw_extreflocc(Variable* args) {
  return OnScene([&](QEL& q) { q.exteriorReflectionOcclusion = ArgFloat(args, 0); });
}

int script_draw_extrefl(Variable* args) {
  return OnScene([&](QEL& q) { q.noExteriorReflections = ArgInt(args, 0) == 0; });
}

int script_calc_extshadows(Variable* args) {
  return OnScene([&](QEL& q) { q.exteriorShadowsFrozen = ArgInt(args, 0) == 0; });
}

int script_activateLOD(Variable* args) {
  Render.SetLOD(ArgInt(args, 0) != 0);
  return 0;
}

int script_set_occlusion(Variable* args) {
  return OnScene([&](QEL& q) { q.aggressiveOcclusion = ArgInt(args, 0) == 1; });
}

int script_set_shadows_length(Variable* args) {
  SHADOW_LENGTH_VALUE = ArgFloat(args, 0);
  return 0;
}

int script_set_shadows_penumbra(Variable* args) {
  VECTOR_MULTI.y = ArgFloat(args, 0) * 0.4f;
  Scene.shaders_init();
  return 0;
}

int script_set_shadows_soft_penumbra(Variable* args) {
  const int nl = ArgInt(args, 0);
  if (nl < 0 || nl >= SCENE_PENUMBRAS) {
    ScriptRefuseOverbounds("setShadowsInteriorPenumbra", nl, SCENE_PENUMBRAS);
    return 0;
  }
  return OnScene([&](QEL& q) { q.LightPenumbra[nl] = ArgFloat(args, 1); });
}

int script_set_shadows_glow(Variable* args) {
  SHADOWS_GLOW = ArgInt(args, 0);
  return 0;
}

int script_reset_shaders(Variable*) { return 0; }

int script_set_method_shaders(Variable* args) {
  return OnScene([&](QEL& q) { q.UpdateVertexBufferInChangeOfShadowsMethod(ArgInt(args, 0)); });
}

int script_set_shadowmapping_precision(Variable* args) {
  const int onoff = ArgInt(args, 0);
  const int mode = onoff == 0 ? 1 : onoff == 1 ? 0 : onoff == -1 ? 2 : -1;
  if (mode < 0) return 0;
  return OnScene([&](QEL& q) { q.shadowMappingPrecision = mode; });
}

int script_set_shadowmapping_lowrender(Variable* args) {
  LOWRENDERBOOL = ArgInt(args, 0) != 0;
  return 0;
}

int script_set_shadows(Variable* args) {
  STENCILSHADOW_MANIA = ArgInt(args, 0);
  return 0;
}

// Scripts count scenes from 1, the scene stores the id minus one; the ends of int stay there.
int script_set_scene_id(Variable* args) {
  const int id = ArgInt(args, 0);
  return OnScene([&](QEL& q) { q.SceneID = id == INT_MIN ? INT_MIN : id - 1; });
}

int script_get_scene_id(Variable*) {
  if (!ActualScene) return 0;
  const int id = ActualScene->SceneID;
  return id == INT_MAX || id == INT_MIN ? id : id + 1;
}

int script_get_loop(Variable*) { return Anim.loops; }

int script_toggle_added_visible(Variable* args) {
  return SetAddedByte(args, &QEL::AddedVisible, "toggleAddedVisible");
}

int script_toggle_world_visible(Variable* args) {
  return SetWorldByte(args, &QEL::WorldVisible, "toggleWorldVisible");
}

int script_toggle_added_shadows(Variable* args) {
  return SetAddedByte(args, &QEL::AddedOnlyShadows, "toggleAddedShadows");
}

int script_toggle_world_shadows(Variable* args) {
  return SetWorldByte(args, &QEL::WorldOnlyShadows, "toggleWorldShadows");
}

int script_toggle_anim_on_added(Variable* args) { return SetAddedByte(args, &QEL::AddedAnimated, "toggleAddedAnim"); }

int script_toggle_anim_on_added_rot(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "toggleAddedAnimRotation")) return 0;
  if (ActualScene->AddedAnimated[n] != 0 && ArgInt(args, 1) == 0) ActualScene->AddedAnimated[n] = 111;
  return 0;
}

int script_toggle_anim_on_world(Variable* args) { return SetWorldByte(args, &QEL::WorldAnimated, "toggleWorldAnim"); }

int script_toggle_added_visible_group(Variable* args) {
  if (!ActualScene) return 0;
  return GroupVisible(args, ActualScene->Added, ActualScene->nbAdded, ActualScene->AddedVisible);
}

int script_toggle_world_visible_group(Variable* args) {
  if (!ActualScene) return 0;
  return GroupVisible(args, ActualScene->World, ActualScene->nbWorld, ActualScene->WorldVisible);
}

int script_is_added_morph(Variable* args) {
  const CObject3D* obj = ScriptAddedObject(ArgInt(args, 0), "isAddedMorph");
  return obj ? obj->nKeys : 0;
}

int script_is_added_impostor(Variable* args) {
  const CObject3D* obj = ScriptAddedObject(ArgInt(args, 0), "isAddedImpostor");
  return obj ? obj->Impostor : 0;
}

int script_has_added_lod(Variable* args) {
  const CObject3D* obj = ScriptAddedObject(ArgInt(args, 0), "hasAddedLOD");
  return obj && obj->child ? 1 : 0;
}

int script_mini_maxi_bound_world(Variable* args) {
  return Boundings(args, ScriptWorldObject(ArgInt(args, 0), "boundingsWorld"), false, "boundingsWorld");
}

int script_mini_maxi_bound_world_calc(Variable* args) {
  return Boundings(args, ScriptWorldObject(ArgInt(args, 0), "boundingsWorldCalc"), true, "boundingsWorldCalc");
}

int script_mini_maxi_bound_added(Variable* args) {
  return Boundings(args, ScriptAddedObject(ArgInt(args, 0), "boundingsAdded"), false, "boundingsAdded");
}

int script_mini_maxi_bound_added_calc(Variable* args) {
  return Boundings(args, ScriptAddedObject(ArgInt(args, 0), "boundingsAddedCalc"), true, "boundingsAddedCalc");
}

int script_mouse_on_added(Variable* args) {
  CObject3D* obj = ScriptAddedObject(ArgInt(args, 0), "isMouseOnAdded");
  if (!obj || !obj->Vertices || obj->nVertices <= 0) return 0;
  if (obj->Flags == 512)
    obj->Calculate(&obj->M, &obj->MR);
  else
    obj->Calculate();
  int minx = Render.width, miny = Render.height, maxx = 0, maxy = 0;
  const CMatrix m = Render.view * Render.proj * Render.screen;
  for (int k = 0; k < obj->nVertices; ++k) {
    CVector4 p;
    p.Init(obj->Vertices[k].Calc);
    const CVector4 s = p * m;
    const int x = TruncToInt(s.x / s.w), y = TruncToInt(s.y / s.w);
    if (x < minx) minx = x;
    if (y < miny) miny = y;
    if (x > maxx) maxx = x;
    if (y > maxy) maxy = y;
  }
  return xMouse > minx && yMouse > miny && xMouse < maxx && yMouse < maxy ? 1 : 0;
}

int script_reset_bones_anim(Variable* args) {
  if (!ActualScene) return 0;
  return ResetSequence(args, ActualScene->World, ActualScene->nbWorld, TEXT_BONES_SEQUENCE, "resetBonesAnim");
}

int script_reset_morph_anim(Variable* args) {
  if (!ActualScene) return 0;
  return ResetSequence(args, ActualScene->Added, ActualScene->nbAdded, TEXT_MORPH_SEQUENCE, "resetMorphAnim");
}

int script_set_bones_anim(Variable* args) { return AppendSegment(args, TEXT_BONES_SEQUENCE, "setBonesAnim"); }

int script_set_morph_anim(Variable* args) { return AppendSegment(args, TEXT_MORPH_SEQUENCE, "setMorphAnim"); }

int script_limit_nfaces(Variable* args) { return FacesFraction(args, LimitRange, "limitFacesVertexBuffer"); }

int script_start_nfaces(Variable* args) { return FacesFraction(args, StartRange, "startFacesVertexBuffer"); }

int script_limit_nfaces_reset(Variable*) {
  if (!ActualScene) return 1;
  const int count = ActualScene->nbAdded < SCENE_OBJECTS ? ActualScene->nbAdded : SCENE_OBJECTS;
  for (int n = 0; n < count; ++n) {
    CVertexBuffer* b = ActualScene->AddedVB[n];
    if (!b || b->index_capacity <= 0 || !b->groups.First) continue;
    RestoreRange(b);
    RestoreRange(b->lod_buffer);
  }
  return 1;
}

int script_hasard_positions(Variable* args) {
  static const char kName[] = "hasardPositions";
  Variable* tab = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 0), VAR_FLOAT_ARRAY);
  if (!tab || !tab->fdata) return -1;
  const int nb = ArgInt(args, 1), dx = ArgInt(args, 2), dy = ArgInt(args, 3), dz = ArgInt(args, 4);
  long long points = 0;
  if (dx >= 0 && dy >= 0 && dz >= 0) points = (dx + 1LL) * (dy + 1LL) * (dz + 1LL);
  if (points > HASARD_GRID_POINTS) {
    ScriptRefuseOverbounds(kName, points, HASARD_GRID_POINTS);
    return 0;
  }
  const long long room = ScriptVariableElements(tab) / 3;
  if (nb > points || nb > room) {
    ScriptRefuseOverbounds(kName, nb, points < room ? points : room);
    return 0;
  }
  const int n = static_cast<int>(points);
  int* grid = new int[static_cast<size_t>(n) * 3 + 1];
  int k = 0;
  for (int i = 0; i <= dx && n > 0; ++i)
    for (int j = 0; j <= dy; ++j)
      for (int l = 0; l <= dz; ++l, ++k) {
        grid[3 * k] = i;
        grid[3 * k + 1] = j;
        grid[3 * k + 2] = l;
      }
  int pos = pos_RAND & (FILE_RAND_SIZE - 1);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const int r = FILE_RAND[pos];
      pos = (pos + 1) & (FILE_RAND_SIZE - 1);
      if (r % 100 > 50)
        for (int c = 0; c < 3; ++c) {
          const int t = grid[3 * a + c];
          grid[3 * a + c] = grid[3 * b + c];
          grid[3 * b + c] = t;
        }
    }
  pos_RAND = pos;
  const float half[3] = {dx / 2.0f, dy / 2.0f, dz / 2.0f};
  for (int p = 0; p < nb; ++p)
    for (int c = 0; c < 3; ++c) tab->fdata[3 * p + c] = static_cast<float>(grid[3 * p + c]) - half[c];
  delete[] grid;
  return 0;
}

int script_modi(Variable* args) {
  const int n = ArgInt(args, 0), m = ArgInt(args, 1);
  if (m == 0 || (m == -1 && n == INT_MIN)) return 0;
  return n % m;
}

float script_fmodun(Variable* args) {
  const float x = ArgFloat(args, 0);
  return x > 0 ? x - truncf(x) : 1 + x - truncf(x);
}
