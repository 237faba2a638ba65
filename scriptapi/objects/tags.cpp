#include "scriptapi/objects/tags.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), memcpy()

#include "foundation/rsqrt.h"  // Required for: RsqrtEstimate()
#include "foundation/text.h"   // Required for: str_match()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "script/expression.h"     // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"

int TAGWOBYNAME = -1, TAGADDBYNAME = -1;
char grr[1024];

namespace {

const char kNoWorld[] = "No World matching";
const char kNoAdded[] = "No Added matching";

struct TagsTab {
  int world = -1, added = -1;
};

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// One of the scene's two tables, as the built-ins walk it.
struct Table {
  CObject3D** objects;
  int count;
  int* tags;
  unsigned char* visible;
  unsigned char* animated;
  bool world;
};

Table World(QEL* q) { return {q->World, Count(q->nbWorld), q->WorldTags, q->WorldVisible, q->WorldAnimated, true}; }
Table Added(QEL* q) { return {q->Added, Count(q->nbAdded), q->AddedTags, q->AddedVisible, q->AddedAnimated, false}; }

bool IndexOk(const Table& t, int n, const char* name) {
  return t.world ? WorldIndexOk(ActualScene, n, name) : AddedIndexOk(ActualScene, n, name);
}

// "<what> [<name>]" in grr, set unless an error is pending.
void RefuseMatching(const char* fn, const char* what, const char* name) {
  if (SCRIPT_RUNTIME_ERROR) return;
  snprintf(grr, sizeof grr, "%s [%s]", what, name);
  ScriptRefuse(fn, grr);
}

int SetTag(Variable* args, bool world, const char* fn) {
  if (!ActualScene) return 0;
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  const int n = ArgInt(args, 0);
  if (IndexOk(t, n, fn)) t.tags[n] = ArgInt(args, 1);
  return 0;
}

int GetByte(Variable* args, bool world, int which, const char* fn) {
  if (!ActualScene) return 0;
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  const int n = ArgInt(args, 0);
  if (!IndexOk(t, n, fn)) return 0;
  return which == 0 ? t.tags[n] : which == 1 ? t.visible[n] : t.animated[n];
}

CVector Translation(const CObject3D* o) { return CVector{o->M.m[12], o->M.m[13], o->M.m[14]}; }

// Objects whose translation lies closer to v than their radius get tag 1; a
// radius that is not a number tags too.
int TagCloser(Variable* args, bool world, const char* fn) {
  const float* v = ArgVector(args, 0, fn);
  if (!v || !ActualScene) return 0;
  const CVector p = {v[0], v[1], v[2]};
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  for (int n = 0; n < t.count; ++n) {
    const CObject3D* o = t.objects[n];
    if (!o || (!world && t.visible[n] != 1)) continue;
    if (!(o->RadiusCalc <= ScriptDistance(Translation(o), p))) t.tags[n] = 1;
  }
  return 0;
}

// Objects in view whose visible flag is shown (1) or hidden (0) get tag.
int TagInView(Variable* args, bool world, unsigned char shown) {
  QEL* q = ActualScene;
  if (!q) return 0;
  const Table t = world ? World(q) : Added(q);
  const int tag = ArgInt(args, 0);
  for (int n = 0; n < t.count; ++n) {
    if (!t.objects[n] || t.visible[n] != shown) continue;
    if (world ? q->OcclusionWO(n, 1) : q->OcclusionADDED(n, 0)) t.tags[n] = tag;
  }
  return 0;
}

int TagName(Variable* args, bool world) {
  if (!ActualScene) return 0;
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  const char* name = ArgText(args, 0);
  const int tag = ArgInt(args, 1);
  for (int n = 0; n < t.count; ++n)
    if (t.objects[n] && strcmp(t.objects[n]->Name, name) == 0) t.tags[n] = tag;
  return 0;
}

// The first object named name from index first on, or -1.
int Find(const Table& t, const char* name, int first) {
  for (int n = first < 0 ? 0 : first; n < t.count; ++n)
    if (t.objects[n] && strcmp(t.objects[n]->Name, name) == 0) return n;
  return -1;
}

int ByName(Variable* args, bool world, bool next, const char* fn) {
  if (!ActualScene) return -1;
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  int& stored = world ? TAGWOBYNAME : TAGADDBYNAME;
  const char* name = ArgText(args, 0);
  if (next && !world && t.count == 0) {
    RefuseMatching(fn, kNoAdded, name);
    return -1;
  }
  stored = Find(t, name, next ? (stored < 0 ? 0 : stored + 1) : 0);
  return stored;
}

// The object wo of the table for the name checks; null with the table's message.
const CObject3D* Checked(const Table& t, int wo, const char* fn) {
  if (!IndexOk(t, wo, fn)) return nullptr;
  return t.objects[wo];
}

int CheckName(Variable* args, bool world, bool match, const char* fn) {
  if (!ActualScene) return match ? -1 : 0;
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  const char* name = ArgText(args, 1);
  if (match && t.count == 0) {
    RefuseMatching(fn, world ? kNoWorld : kNoAdded, name);
    return -1;
  }
  const CObject3D* o = Checked(t, ArgInt(args, 0), fn);
  if (!o) return match ? -1 : 0;
  if (match) return str_match(o->Name, name) ? 1 : 0;
  return strcmp(o->Name, name) == 0 ? 1 : 0;
}

int GetName(Variable* args, bool world, const char* fn) {
  if (!ActualScene) return -1;
  const Table t = world ? World(ActualScene) : Added(ActualScene);
  if (t.count == 0) {
    ScriptRefuse(fn, world ? "No World matching." : "No Added matching.");
    return -1;
  }
  const int wo = ArgInt(args, 0);
  if (wo >= 0 && wo < t.count && t.objects[wo]) ArgWriteText(args, 1, t.objects[wo]->Name, fn);
  return 0;
}

}  // namespace

float ScriptDistance(const CVector& a, const CVector& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const float s = dx * dx + dy * dy + dz * dz;
  if (!(s >= 1.1754944e-38f)) return s != s ? s : 0.0f;
  float r = RsqrtEstimate(s);
  r = 0.5f * r * (3.0f - s * r * r);
  return s * r;
}

long TagsTabBytes() { return long(sizeof(TagsTab)); }

void SaveTagsTab(void* block) {
  TagsTab t;
  t.world = TAGWOBYNAME;
  t.added = TAGADDBYNAME;
  memcpy(block, &t, sizeof t);
}

void LoadTagsTab(const void* block, int flag) {
  TagsTab t;
  if (flag) memcpy(&t, block, sizeof t);
  TAGWOBYNAME = t.world;
  TAGADDBYNAME = t.added;
}

int script_world_set(Variable* args) { return SetTag(args, true, "setTagWorld"); }
int script_added_set(Variable* args) { return SetTag(args, false, "setTagAdded"); }
int script_gettag_world(Variable* args) { return GetByte(args, true, 0, "getTagWorld"); }
int script_gettag_added(Variable* args) { return GetByte(args, false, 0, "getTagAdded"); }
int script_tag_world_closer(Variable* args) { return TagCloser(args, true, "tagWorldCloser"); }
int script_tag_added_closer(Variable* args) { return TagCloser(args, false, "tagAddedCloser"); }
int script_tag_world_visible(Variable* args) { return TagInView(args, true, 1); }
int script_tag_added_visible(Variable* args) { return TagInView(args, false, 1); }
int script_tag_world_nonvisible(Variable* args) { return TagInView(args, true, 0); }
int script_tag_added_nonvisible(Variable* args) { return TagInView(args, false, 0); }
int script_tag_world_name(Variable* args) { return TagName(args, true); }
int script_tag_added_name(Variable* args) { return TagName(args, false); }
int script_is_visible_world(Variable* args) { return GetByte(args, true, 1, "isWorldVisible"); }
int script_is_visible_added(Variable* args) { return GetByte(args, false, 1, "isAddedVisible"); }
int script_is_animated_world(Variable* args) { return GetByte(args, true, 2, "isWorldAnimated"); }
int script_is_animated_added(Variable* args) { return GetByte(args, false, 2, "isAddedAnimated"); }

int script_set_clipping(Variable* args) {
  if (ActualScene) ActualScene->Clipping = ArgFloat(args, 0);
  return 0;
}

int script_snd_scene_clipping(Variable* args) {
  const int scn = ArgInt(args, 0);
  if (scn < 0 || scn >= SECONDARY_SCENES || !SCENES[scn] || !SCENES[scn]->scene) {
    ScriptRefuse("secondarySceneClipping", kScriptNotInitialized);
    return -1;
  }
  SCENES[scn]->scene->Clipping = ArgFloat(args, 1);
  return 0;
}

int script_getwo_by_name(Variable* args) { return ByName(args, true, false, "getWOByName"); }
int script_getwoadded_by_name(Variable* args) { return ByName(args, false, false, "getWOAddedByName"); }
int script_getwo_by_name_next(Variable* args) { return ByName(args, true, true, "getWOByNameNext"); }
int script_getwoadded_by_name_next(Variable* args) { return ByName(args, false, true, "getWOAddedByNameNext"); }
int script_check_wo_name(Variable* args) { return CheckName(args, true, false, "checkWOName"); }
int script_check_woadded_name(Variable* args) { return CheckName(args, false, false, "checkWOAddedName"); }
int script_check_match_wo_name(Variable* args) { return CheckName(args, true, true, "checkMatchWOName"); }
int script_check_match_woadded_name(Variable* args) { return CheckName(args, false, true, "checkMatchWOAddedName"); }
int script_get_wo_name(Variable* args) { return GetName(args, true, "getWOName"); }
int script_get_woadded_name(Variable* args) { return GetName(args, false, "getWOAddedName"); }
