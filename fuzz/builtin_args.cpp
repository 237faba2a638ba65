// The bound functions of the script built-in families called with argument
// records from the input: ints at their extremes, floats NaN and infinite,
// vector and matrix records null, short or whole, texts literal, zero-size or
// real (names of the scene, "..", "/", names of 1,024 characters), on a fixed
// scene (named, tagged and grouped world objects: one with a five-bone tree of
// four keys, a prop hung on it, one whose tree misses an id, one whose tree has
// 129 bones; added objects, one an impostor; clones, one a free slot). No call
// may fault, and no table may change beyond its count. The world family's clone,
// clone-shader, clone-animation, clone-bank, draw-callback, animation-key and
// tree-pose lines are called on the same scene. The scene also holds what breaks
// the collision family's queries: navigation proxies and impostor numbers outside
// the tables or naming their own object, a null entry below each count, faces
// whose corners lie outside the vertex array, clones whose sources are free or
// gone and whose keys lie past their object's, a navigation mesh whose neighbours
// name faces it lacks, and globals of 3 and 16 floats. Every second call starts
// with an error pending, whose message and function it must keep. After the
// calls the calculated frame is drawn (clones, hooks, callbacks), then the play
// stop, after which no hook, callback or clone record may still name a function.
// The object family's lines (tests/scriptapi/objects/lines.txt), the modelling
// and mesh families' lines (tests/scriptapi/modelling/ and meshes/lines.txt), the
// collision family's (tests/scriptapi/collision/lines.txt), the physics family's
// (tests/scriptapi/physics/lines.txt: environment 0 from the fixed geometry with
// a prop, a clone body and an impostor body in it, and eight particle slots of
// which three are active; 2D world 0 with a static outline, two jointed balls
// and a box outline, the first ball current, and texture slot 3 an 8 x 8
// sprite) and the mesh-generation
// table's built-ins, which act on the host's current object (the scene's last
// world object at the start). For the two later families an int byte below 128
// is a small number (-4 ... 47: slots, banks, forms, points, vertices, faces,
// keys and sizes), else an extreme; a text may name a bitmap of 8 x 8 pixels of
// four bytes taken from the input, for the marching built-ins. Files are read
// and written in a folder of the run's own, drawing goes to the recording back
// end. An input stops once the scene's objects hold more than 8,000 faces or
// vertices in all, so that the quadratic mapping and edge tools stay quick.
// The interface family's lines (tests/scriptapi/media/lines.txt) act on the
// toolkit's dialog, menu and menu-bar slots and event tables: a call of theirs
// refused with no error pending leaves them as they were. The stroke family's
// lines (tests/scriptapi/strokes/lines.txt) follow. After the input the play
// stop's frees run, the immediate-mode items included, and the recognition state
// goes back to its start. The data family's lines (texts, console, files and
// folders of the run's folder, saved states, lists, path graph, quaternions,
// memory, sorting, pads, platform, command scripts) come last; its tables go
// back to their start after the input. Then the lines of the secondary scenes,
// object jobs, shared values, script threads, searches and scene switching
// (the rest of tests/scriptapi/data/lines.txt): slots load files the other
// built-ins wrote or build over the scene's own objects, jobs sleep, pack and
// wake its objects beside the calls and the frame, and a step loop without an
// end stops at a lowered counter limit. After the input the jobs are waited
// for, every slot is freed, and the shared values and searches go back to
// their start.
// Input: repeated [entry byte pair][one byte per argument].
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "cube_object.h"
#include "key_chain.h"
#include "editor/prog/translate.h"
#include "foundation/globals.h"  // Required for: parentdir, ExecutablePath
#include "foundation/runtime.h"  // Required for: SOUND_STARTED
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "physics/physic.h"
#include "script/registryvars.h"  // Required for: NITER_ENVPHYSIC
#include "recording_render.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene/secondaryscene.h"  // Required for: SECONDARY_SCENES
#include "scratch_folder.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/registry.h"
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "editor/toolkit/toolkit.h"
#include "scriptapi/data/console.h"       // Required for: ResetConsole
#include "scriptapi/data/dictionaries.h"  // Required for: FreeAllDictionaries
#include "scriptapi/data/files.h"         // Required for: ScriptFilesPlayStop
#include "scriptapi/data/linkedlists.h"   // Required for: FreeAllScriptLinkedLists
#include "scriptapi/data/loads.h"         // Required for: DupBasicGeneralTexture
#include "scriptapi/data/pathgraph.h"     // Required for: ResetAstar
#include "scriptapi/data/platform.h"      // Required for: ResetScriptDebugLines
#include "scriptapi/data/searches.h"      // Required for: ScriptRecursiveStepLimit, ScriptResetSearches
#include "scriptapi/data/shared.h"        // Required for: ResetSceneStackValues
#include "scriptapi/script_jobs.h"        // Required for: WaitWorkTerminated
#include "scriptapi/script_scenes.h"      // Required for: freeSecondaryScene, RenderDefaultTextureContainer
#include "scriptapi/media/immediate.h"
#include "scriptapi/media/messagebox.h"
#include "scriptapi/media/text.h"
#include "scriptapi/strokes/shapes.h"  // Required for: RecgReset
#include "sound/effects.h"    // Required for: DeInitSound
#include "sound/mixer.h"      // Required for: FreeModPlayer
#include "sound/oggplayer.h"  // Required for: OGG_Stop
#include "sound/playstate.h"  // Required for: SONG
#include "scriptapi/meshes/current.h"
#include "scriptapi/modelling/forms.h"
#include "scriptapi/modelling/meshbuild.h"
#include "scriptapi/modelling/meshhost.h"
#include "scriptapi/modelling/metaballs.h"
#include "scriptapi/modelling/volumes.h"
#include "scriptapi/objects/props.h"
#include "physics/physic2d.h"
#include "scriptapi/physics/physics.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN
#include "world_play.h"

namespace {

// The entries of the families that bind them (the object family's lines).
bool Family(int entry) {
  static const int ranges[][2] = {{589, 597},   {835, 835},   {851, 851},   {863, 864},   {1322, 1324},
                                  {1807, 1821}, {2031, 2061}, {2091, 2122}, {2224, 2225}, {2278, 2287},
                                  {2304, 2320}, {2323, 2326}, {2728, 2729}};
  for (const auto& r : ranges)
    if (entry >= r[0] && entry <= r[1]) return true;
  return false;
}

// The world family's clone, clone-shader, clone-animation, clone-bank,
// draw-callback, animation-key and tree-pose lines.
bool WorldLine(int entry) {
  static const int ranges[][2] = {
      {1097, 1166}, {1180, 1194}, {1197, 1203}, {1220, 1236}, {1241, 1243}, {1246, 1265}, {1268, 1307},
      {1309, 1344}, {1375, 1377}, {1679, 1687}, {1718, 1734}, {1736, 1750}, {2126, 2126}};
  for (const auto& r : ranges)
    if (entry >= r[0] && entry <= r[1]) return true;
  return false;
}

// The data family's text, console, file, folder, saved-state, list, path-graph,
// quaternion, memory, sorting, pad, platform and command-script lines.
bool DataLine(int entry) {
  static const int ranges[][2] = {
      {199, 202},   {205, 210},   {241, 243},   {431, 432},   {759, 761},   {813, 834},   {836, 850},
      {865, 897},   {900, 903},   {1308, 1308}, {1378, 1390}, {1419, 1421}, {1513, 1513}, {1786, 1787},
      {1842, 1891}, {1964, 1970}, {1991, 1992}, {2062, 2065}, {2439, 2439}, {2905, 2922}, {2940, 2942},
      {2978, 3028}};
  for (const auto& r : ranges)
    if (entry >= r[0] && entry <= r[1]) return true;
  return false;
}

// A bound row and whether it belongs to the modelling and mesh families.
struct Entry {
  const TranslationVars* row;
  bool modelling;
  bool media = false;
};

bool Bound(const TranslationVars& row) {
  return row.kind == TR_FUNCTION && (row.int_function || row.float_function || row.program_function);
}

// The registry lines a family's list names, those not taken already.
void Lines(const char* path, bool modelling, std::vector<Entry>* out, bool media = false, size_t least = 90) {
  std::ifstream in(path);
  size_t before = out->size();
  std::set<const TranslationVars*> taken;
  for (const Entry& e : *out) taken.insert(e.row);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const int e = atoi(line.c_str());
    if (e < 0 || e >= REGISTRY_SIZE) __builtin_trap();
    if (Bound(Translate[e]) && taken.insert(&Translate[e]).second) out->push_back({&Translate[e], modelling, media});
  }
  if (out->size() < before + least) __builtin_trap();  // the list was not found
}

std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  for (int e = REGISTRY_FIRST_FUNCTION; e < REGISTRY_LAST_END; e++)
    if ((Family(e) || WorldLine(e)) && Bound(Translate[e])) entries.push_back({&Translate[e], false});
  Lines(VELMORA_OBJECTS_LINES, false, &entries);
  Lines(VELMORA_MODELLING_LINES, true, &entries);
  Lines(VELMORA_MESHES_LINES, true, &entries);
  Lines(VELMORA_COLLISION_LINES, false, &entries);
  Lines(VELMORA_PHYSICS_LINES, false, &entries);
  Lines(VELMORA_MEDIA_LINES, false, &entries, true);
  Lines(VELMORA_STROKES_LINES, false, &entries, false, 20);
  std::set<const TranslationVars*> taken;
  for (const Entry& e : entries) taken.insert(e.row);
  const size_t before = entries.size();
  for (int e = REGISTRY_FIRST_FUNCTION; e < REGISTRY_LAST_END; e++)
    if (DataLine(e) && Bound(Translate[e]) && taken.insert(&Translate[e]).second)
      entries.push_back({&Translate[e], false});
  if (entries.size() < before + 240) __builtin_trap();  // the data family is not bound
  Lines(VELMORA_DATA_LINES, false, &entries, false, 150);
  for (const TranslationVars& row : TranslateMesh)
    if (Bound(row)) entries.push_back({&row, true});
  return entries;
}

// The loading switches as the run starts.
int gBasicTextures = 0;
unsigned gLoadFlags = 0;

void Open() {
  static bool opened = [] {
    FuzzOpenRecordingRender();
    static const std::string folder = scratch::MakeFolder("velmora_builtin_args_");
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
    ExecutablePath[0] = 0;  // no log file to grow
    // The containers the secondary-scene built-ins put back after each call.
    RenderDefaultTextureContainer = Render.textureContainer;
    RenderDefaultLightmapContainer = Render.lightmapContainer;
    RenderDefaultLightmaps = Render.lightmaps;
    SecondaryScenesCeiling = 128ll << 20;  // four slots at most: inputs stay light
    ScriptRecursiveStepLimit = 4096;  // a loop whose callbacks are not found has no end
    gBasicTextures = DupBasicGeneralTexture;
    gLoadFlags = DEFAULTFLAGSLOADQEL;
    return true;
  }();
  (void)opened;
}

CObject3D* Cube(float x, float s) {
  CObject3D* o = FuzzCube(x, s);
  o->AnimString = strdup("KEY : OPEN\n[start]\nINIT : CLOSE\n");
  return o;
}

// A chain of bones with the given ids, each with four keys.
CTree* Chain(const std::vector<int>& ids) { return FuzzKeyChain(ids, -1, 10); }

std::vector<int> Ids(int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; i++) ids.push_back(i);
  return ids;
}

constexpr int kWorld = 8;
// The null entries below the counts.
constexpr int kNullWorld = 5, kNullAdded = 4;

CObject3D* Named(CObject3D* o, const char* name, int layer) {
  snprintf(o->Name, sizeof o->Name, "%s", name);
  o->Layer = layer;
  return o;
}

// The 2D worlds fresh, world 0 current with its bodies and joints, and the sprite.
void Reset2D() {
  for (CPhysic2D& w : PH2Ds) w.Reset();
  PH2D = &PH2Ds[0];
  ph = nullptr;
  base_ph_px = base_ph_py = base_ph_w = 0;
}
void Build2D() {
  Reset2D();
  CPhysic2D& w = PH2Ds[0];
  w.gravity = 10;
  w.subStepCount = 2;
  CPhysicObject2D* floor = w.addStatic();
  floor->add(5, 0, -5, 0);
  CPhysicObject2D* a = w.addDynamicBall(0.5f);
  CPhysicObject2D* b = w.addDynamicBall(0.25f);
  a->position.y = 1, b->position.y = 2;
  CPhysicObject2D* box = w.addDynamic();
  box->add(-1, 1, -1, -1), box->add(1, 1, -1, 1), box->add(1, -1, 1, 1), box->add(-1, -1, 1, -1);
  box->position.x = 3, box->position.y = 2;
  w.addJoint(a, b, 0, 1.5f);
  w.addJointFixe(box, 3, 4);
  ph = a;
  TextureSlot& t = Scene.Textures[3];
  t = TextureSlot{};
  t.Pixels = static_cast<unsigned char*>(calloc(8 * 8, 4));
  if (!t.Pixels) return;
  for (int k = 0; k < 64; k++) t.Pixels[4 * k + 3] = (k % 8 >= 2 && k % 8 < 6 && k / 8 >= 2 && k / 8 < 6) ? 255 : 0;
  t.Width = t.Height = 8, t.Present = 1;
}

void Build() {
  QEL& q = Scene;
  q.nbWorld = q.nbAdded = 0;
  // The character, a world object, the prop, a tree with a gap in its ids, and one of 129 bones.
  q.World[q.nbWorld++] = Named(Cube(0, 1), "Walker", 1);
  q.World[q.nbWorld++] = Named(Cube(3, 2), "door", 2);
  q.World[q.nbWorld++] = Named(Cube(0.5f, 0.5f), "door", 2);
  q.World[q.nbWorld++] = Named(Cube(-3, 1), "Walker2", 0);
  q.World[q.nbWorld++] = Named(Cube(-6, 1), "TAG", 1);
  for (int i = 0; i < q.World[0]->nVertices; i++) SetBoneIndex(q.World[0]->Vertices[i], 0, (unsigned short)(i % 7));
  q.WorldTrees[0] = Chain(Ids(5));
  q.WorldTrees[2] = Chain(Ids(1));
  q.WorldTrees[3] = Chain({0, 1, 3, 4});
  q.WorldTrees[4] = Chain(Ids(129));
  q.World[0]->nPlanes = 2;
  for (int i = 0; i < kWorld; i++) q.WorldTags[i] = i % 3, q.WorldVisible[i] = (unsigned char)(i != 1);
  // A null entry; a navigation mesh whose neighbours name faces it lacks or itself,
  // its proxy outside the table; faces with corners outside the vertex array, the
  // object its own proxy and impostor.
  q.World[q.nbWorld++] = nullptr;
  CObject3D* nav = Named(Cube(9, 2), "NAV", 0);
  nav->SetF012();
  nav->Faces[0].f01 = 5000, nav->Faces[1].f12 = nav->nFaces, nav->Faces[2].f20 = 2, nav->Faces[3].f01 = -7;
  nav->NavLink = 99;
  q.World[q.nbWorld++] = nav;
  CObject3D* broken = Named(Cube(-9, 1), "NAV7", 0);
  broken->Faces[0].v1 = broken->nVertices + 100, broken->Faces[1].v2 = -3, broken->Faces[2].v0 = broken->nVertices;
  broken->NavLink = broken->Impostor = 7;
  q.World[q.nbWorld++] = broken;
  q.Added[q.nbAdded++] = Named(Cube(1, 1), "door", 2);
  q.Added[q.nbAdded++] = Named(Cube(2, 0.5f), "TAG1", 0);
  q.Added[1]->Impostor = 0;
  // Substitutes naming the object itself or nothing in the table, and a null entry.
  q.Added[q.nbAdded++] = Named(Cube(4, 1), "NAVADD2", 0);
  q.Added[2]->Impostor = 2, q.Added[2]->NavLink = 50;
  q.Added[q.nbAdded++] = Named(Cube(-4, 1), "NAVADD3", 0);
  q.Added[3]->Impostor = 1000, q.Added[3]->NavLink = 3;
  q.Added[q.nbAdded++] = nullptr;
  q.AddedTags[0] = 1, q.AddedTags[1] = 0, q.AddedTags[2] = q.AddedTags[3] = 1;
  // Clone 1 a free slot; 2 and 3 keyed past their object's keys; 4 of the null
  // added entry, 5 of a world number past the table.
  const struct {
    short source;
    int kind, key1, key2;
  } clones[] = {{0, 0, 0, 3}, {-1, 0, 0, 3}, {0, 1, 50, 1000}, {1, 3, 4, -2}, {kNullAdded, 2, 0, 0}, {60, 1, 0, 1}};
  q.nbClones = int(sizeof clones / sizeof clones[0]);
  for (int c = 0; c < q.nbClones; c++) {
    Clone& k = q.Clones[c];
    k = Clone{};
    k.Source = clones[c].source;
    k.CloneKind = clones[c].kind;
    k.Scale.Init(1, 1, 1);
    k.Key1 = clones[c].key1, k.Key2 = clones[c].key2, k.Interpolation = 0.5f;
    k.WorldMatrix.Id();
  }
  ActualScene = &Scene;
  q.Renderer = &Render;
  // The collision trees' depth as a script starts with it: an input that deepens
  // it must not make every later input's environment slow to build.
  static const int kStartDepth = NITER_ENVPHYSIC;
  NITER_ENVPHYSIC = kStartDepth;
  // Environment 0 with the prop of added object 0, clone 0's body and impostor 0's.
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  Variable env[6];
  env[0].ival = 0, env[1].ival = 0, env[2].ival = 1;
  script_add_fixed_object(env);
  script_create_env_physic(env);
  script_add_prop(env);
  q.Clones[0].CloneKind = 2;
  script_add_prop_clone(env);
  float place[2][3] = {{0, 1, 0}, {0, 0, 0}};
  Variable imp[6];
  imp[0].ival = 0, imp[1].ival = 0, imp[2].ival = 0, imp[5].ival = 1;
  for (int k = 0; k < 2; k++) imp[3 + k].fdata = place[k], imp[3 + k].size = 12, imp[3 + k].type = VAR_STRUCT;
  for (Variable& v : imp) v.owns = 0;
  for (Variable& v : env) v.owns = 0;
  script_add_prop_imp(imp);
  if (CPhysic* particles = q.PhysicEnvironments[0]) {
    particles->ParticlesInit(8);
    for (int k = 0; k < 3; k++) {
      CVector p{float(k), 1, 0}, v{0, 0, 0};
      particles->ParticlesAdd(p, v, 1, false);
    }
  }
  // The play start keeps each object's own tree; the prop then takes the character's.
  q.StartTreePropsDuplicates();
  PropTreeNode(2, 0, 1);
  OBJECT_MESH_SCRIPT = q.World[4];
  Build2D();
}

// The calculated frame of the play, seen from above the objects.
void Frame() {
  ::Camera = CVector{0, -4, -12};
  ::Target = CVector{0, 0, 0};
  CMatrix view;
  view.View(::Camera, ::Target - ::Camera, 0);
  Render.SetViewport(0, 0, 64, 48);
  Render.SetProjection();
  FuzzPlayFrame(view);
}

void Clear() {
  Reset2D();
  free(Scene.Textures[3].Pixels);
  Scene.Textures[3] = TextureSlot{};
  MeshScriptDropCurrent();
  ScriptSetCurrentObject(nullptr, 0, -1);
  VolumReset();
  FormsReset();
  META.nBalls = META.nTubes = 0;
  QEL& q = Scene;
  // The physics: clones' and impostors' bodies, environments, props and collision copies.
  q.resetClones();
  q.CleanImpostorsClones();
  q.FreePhysicEnvironments();
  ScriptDeformablesStop(&q);  // the deformables, joint links and merge window of the input
  for (int i = 0; i < SCENE_OBJECTS; i++) {
    q.ReleaseAddedBody(i);
    DeleteObject(q.WorldPhysicObjects[i]), q.WorldPhysicObjects[i] = nullptr;
    DeleteObject(q.AddedPhysicObjects[i]), q.AddedPhysicObjects[i] = nullptr;
  }
  DeleteObject(q.VoxelObject), q.VoxelObject = nullptr;
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  // The play stop gives the prop its own tree back.
  q.ResetTreePropsDuplicates();
  std::set<CTree*> trees;
  for (int i = 0; i < SCENE_OBJECTS; i++) {
    if (q.WorldTrees[i] && trees.insert(q.WorldTrees[i]).second) DeleteTree(q.WorldTrees[i]);
    q.WorldTrees[i] = q.WorldTreesSaved[i] = nullptr;
  }
  for (int i = 0; i < q.nbWorld; i++) DeleteObject(q.World[i]), q.World[i] = nullptr;
  for (int i = 0; i < q.nbAdded; i++) DeleteObject(q.Added[i]), q.Added[i] = nullptr;
  for (int i = 0; i < kWorld; i++) q.WorldTags[i] = 0, q.WorldVisible[i] = 0;
  for (int i = 0; i < 4; i++) q.AddedTags[i] = 0;
  q.nbWorld = q.nbAdded = q.nbClones = 0;
}

bool TablesHold() {
  const QEL& q = Scene;
  if (q.nbWorld < 0 || q.nbWorld > SCENE_OBJECTS || q.nbAdded < 0 || q.nbAdded > SCENE_OBJECTS) return false;
  // The null entries may be filled; no other entry below a count may be emptied.
  for (int i = 0; i < q.nbWorld; i++)
    if (!q.World[i] && i != kNullWorld) return false;
  for (int i = 0; i < q.nbAdded; i++)
    if (!q.Added[i] && i != kNullAdded) return false;
  return true;
}

// Faces and vertices of every world and added object, the larger.
int SceneSize() {
  long long faces = 0, vertices = 0;
  for (int i = 0; i < Scene.nbWorld; i++)
    if (const CObject3D* o = Scene.World[i]) faces += o->nFaces, vertices += o->nVertices;
  for (int i = 0; i < Scene.nbAdded; i++)
    if (const CObject3D* o = Scene.Added[i]) faces += o->nFaces, vertices += o->nVertices;
  return int(std::min<long long>(std::max(faces, vertices), INT_MAX));
}

// The toolkit's slots and event tables as a refused call must leave them.
struct Toolkit {
  std::vector<const void*> slots;
  std::vector<EventRecord> events;
  static void Add(std::vector<EventRecord>* out, const EventRecord* table, int count) {
    out->push_back({count, -1, nullptr});
    for (int i = 0; i >= 0 && i < count && i < EVENT_TABLE_SIZE; ++i) out->push_back(table[i]);
  }
  static Toolkit Now() {
    Toolkit t;
    for (int i = 0; i < WINDOWING_SLOTS; ++i) {
      t.slots.push_back(windowing_dialogs[i]);
      t.slots.push_back(windowing_menus[i]);
      t.slots.push_back(windowing_menubars[i]);
    }
    Add(&t.events, ::events, nevents);
    Add(&t.events, eventsmenus, neventsmenus);
    Add(&t.events, eventsmenusctxt, neventsmenusctxt);
    Add(&t.events, eventstoolbar, neventstoolbar);
    return t;
  }
  bool operator==(const Toolkit& o) const {
    if (slots != o.slots || events.size() != o.events.size()) return false;
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].slot != o.events[i].slot || events[i].id != o.events[i].id || events[i].fn != o.events[i].fn)
        return false;
    return true;
  }
};

// The play stop's frees of the interface family, its sound (the streams' threads,
// then the device) and the recognition state.
void MediaStop() {
  if (SONG.load() || ModPlayerRunning()) FreeModPlayer();
  if (OGG_Playing.load()) OGG_Stop();
  if (SOUND_STARTED) DeInitSound(), SOUND_STARTED = 0;
  RecgReset();
  FREE_WINDOWING();
  INIT_WINDOWING();
  MessageBoxReset();
  script_reset_text_param(nullptr);
  for (ImmediateItem& it : items)
    if (it.kind || it.lines) {
      ImmediateFree(&it);
      it = ImmediateItem{};
    }
}

// The play stop of the data family: files closed, the dictionaries, lists,
// path graph, console and traces back to their start.
void DataStop() {
  ScriptFilesPlayStop();
  FreeAllDictionaries();
  FreeAllScriptLinkedLists();
  ResetAstar();
  ResetConsole();
  ResetScriptDebugLines();
  load_another_qel = 0;
}

// The play stop of the secondary scenes, jobs and searches: the jobs waited
// for, every slot freed (duplicates before the slots they share), the compile
// and loading switches, the shared values and the searches at their start.
void SecondaryStop() {
  WaitWorkTerminated();
  ActualScene = &Scene;
  BackSwitch = nullptr;
  nstackSecondaries = 0;
  for (int k = SECONDARY_SCENES - 1; k >= 0; --k) freeSecondaryScene(k);
  JoinSecondaryCompiles();
  SelectDefaultContainers();
  Scene.SecondaryScenes.Free();
  MultiThreadCompileScript = 0;
  SceneDeferredActive = 0;
  DupBasicGeneralTexture = gBasicTextures;
  DEFAULTFLAGSLOADQEL = gLoadFlags;
  ResetSceneStackValues();
  ScriptResetSearches();
  for (Fonction*& f : Scene.AddedMethods) f = nullptr;
  for (Fonction*& f : Scene.WorldMethods) f = nullptr;
}

const int kInts[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, INT_MAX, 1024, 8192, 257};
const float kFloats[] = {NAN, INFINITY, -INFINITY, 0.0f, 0.5f, 2.0f, -3.0f, 1e30f};
// The later families' extremes: past the slot, bank, key, rez, point and count limits.
const int kExtremes[] = {INT_MIN, -1, INT_MAX, 32, 64, 448, 513, 1024, 1025, 4096, 4097, 4194305};

int IntArg(uint8_t b, bool modelling) {
  if (!modelling) return kInts[b % (sizeof kInts / sizeof kInts[0])];
  if (b & 128) return kExtremes[(b & 127) % (sizeof kExtremes / sizeof kExtremes[0])];
  return int(b % 52) - 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Entry> entries = Entries();
  Open();
  Build();
  DuzodClearLog();
  RENDERX = 640, RENDERY = 480;
  // bubbleSort's arrays and the marching bitmap, found by name in the running function.
  static char nname[] = "n", zname[] = "z", bname[] = "bmp", lname[] = "LOOP";
  int32_t ints[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  float keys[6] = {3, NAN, 1, 2, INFINITY, -1};
  char bitmap[8 * 8 * 4];
  for (size_t i = 0; i < sizeof bitmap; i++) bitmap[i] = size ? char(data[i % size]) : 0;
  // The quarter built-ins' globals: 3 floats, and 16.
  float three[3] = {1, 2, 3}, sixteen[16] = {};
  static char threeName[] = "q3", sixteenName[] = "q16";
  Variable globals[2];
  globals[0].name = threeName, globals[0].type = VAR_FLOAT_ARRAY, globals[0].fdata = three, globals[0].size = 3;
  globals[1].name = sixteenName, globals[1].type = VAR_FLOAT_ARRAY, globals[1].fdata = sixteen;
  globals[1].size = 16;
  for (Variable& g : globals) g.owns = 0;
  Variable vars[3];
  vars[0].name = nname, vars[0].type = VAR_INT_ARRAY, vars[0].idata = ints, vars[0].size = 8, vars[0].owns = 0;
  vars[1].name = zname, vars[1].type = VAR_FLOAT_ARRAY, vars[1].fdata = keys, vars[1].size = 6, vars[1].owns = 0;
  vars[2].name = bname, vars[2].type = VAR_STRING, vars[2].text = bitmap, vars[2].size = int(sizeof bitmap);
  vars[2].owns = 0;
  Fonction loop;
  loop.name = lname;
  loop.vars = vars;
  loop.nvars = 3;
  loop.globals = globals;
  loop.nglobals = 2;
  Program program;
  program.running = &loop;
  function_in_execution = &loop;
  size_t p = 0;
  int calls = 0;
  while (p + 2 <= size) {
    const Entry& entry = entries[((data[p] << 8) | data[p + 1]) % entries.size()];
    p += 2;
    const TranslationVars& row = *entry.row;
    Variable args[MAX_PARAMETERS];
    float floats[MAX_PARAMETERS][16];
    char texts[MAX_PARAMETERS][1100];
    const char* s = strchr(row.text, '(');
    for (int i = 0; s && *s && *s != ')' && i < MAX_PARAMETERS; i++) {
      s++;
      const uint8_t b = p < size ? data[p++] : 0;
      Variable& a = args[i];
      a.owns = 0;
      if (!strncmp(s, "int", 3)) {
        a.ival = IntArg(b, entry.modelling);
      } else if (!strncmp(s, "float", 5)) {
        a.fval = kFloats[b % (sizeof kFloats / sizeof kFloats[0])];
      } else if (!strncmp(s, "vector", 6) || !strncmp(s, "matrix", 6)) {
        for (float& f : floats[i]) f = kFloats[(b >> 3) % 8];
        a.fdata = (b & 3) == 0 ? nullptr : floats[i];
        a.size = (b & 3) == 1 ? 8 : (s[0] == 'v' ? 12 : 64);
        a.type = VAR_STRUCT;
      } else {
        static const std::string words[] = {"n",   "z",     "start", "KEY",  "",    "head",          "bmp",
                                            "../up.erl", "door", "Walker", "oo", "TAG", "TAG1", "..", "/",
                                            "a/../b", std::string(1024, 'd')};
        const size_t count = sizeof words / sizeof words[0];
        // The mesh families' words, then the object family's names as well.
        snprintf(texts[i], sizeof texts[i], "%s", words[(b >> 2) % (entry.modelling ? 8 : count)].c_str());
        a.text = (b & 3) == 3 ? nullptr : texts[i];
        a.size = (b & 3) == 1 ? 0 : int(sizeof texts[i]);
        a.literal = (b & 3) == 2;
        a.type = VAR_STRING;
      }
      s = strchr(s, ',');
      if (!s) break;
    }
    // Every second call with an error pending: its message and function stay.
    static const char pending[] = "pending", pendingFn[] = "earlier";
    const bool errorPending = (calls++ & 1) != 0;
    SCRIPT_RUNTIME_ERROR = errorPending ? pending : nullptr;
    SCRIPT_RUNTIME_ERROR_FN = errorPending ? pendingFn : nullptr;
    const Toolkit before = entry.media && !errorPending ? Toolkit::Now() : Toolkit{};
    if (row.int_function) row.int_function(args);
    else if (row.float_function) row.float_function(args);
    else if (row.program_function) row.program_function(args, &program);
    if (errorPending && (SCRIPT_RUNTIME_ERROR != pending || SCRIPT_RUNTIME_ERROR_FN != pendingFn)) abort();
    if (!TablesHold()) abort();
    if (entry.media && !errorPending && SCRIPT_RUNTIME_ERROR && !(Toolkit::Now() == before)) {
      fprintf(stderr, "%s was refused (%s) and changed the toolkit's tables\n", row.text, SCRIPT_RUNTIME_ERROR);
      abort();
    }
    if (SceneSize() > 8000) break;
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  Frame();
  FuzzPlayStop();
  MediaStop();
  DataStop();
  SecondaryStop();
  DA_wo = DA_ns = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  function_in_execution = nullptr;
  program.running = nullptr;
  loop.name = nullptr;
  loop.vars = nullptr;
  loop.nvars = 0;
  loop.globals = nullptr;
  loop.nglobals = 0;
  Clear();
  return 0;
}
