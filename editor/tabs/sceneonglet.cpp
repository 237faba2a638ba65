// The tab records: saving the editor globals into a tab and loading them back,
// the record's own render containers, freeing a closing tab, and the per-frame
// upkeep of the current tab's containers.
#include "editor/tabs/sceneonglet.h"

#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memcpy, memset, strlen

#include <algorithm>    // Required for: std::sort, std::lower_bound
#include <new>          // Required for: std::bad_alloc
#include <type_traits>  // Required for: std::is_trivially_copyable
#include <utility>      // Required for: std::move

#include "editor/state/sprayundo.h"  // Required for: undo_manager
#include "editor/menus/menus.h"          // Required for: ValidateAnim()
#include "editor/state/extra_anim.h"     // Required for: INDEX_FLAG_OBJECT, INDEX_ADDED_FLAG_OBJECT
#include "editor/state/extra_drawing.h"  // Required for: camera tags, glow and render-target settings
#include "editor/state/extra_input.h"    // Required for: MAPPEREDIT_MANIA_MOVE_WINDOW
#include "editor/state/extra_modes.h"    // Required for: FILTER_CULLING, SELECT_OBJECT
#include "editor/state/extra_startup.h"  // Required for: TOGGLE_ARTIST_MESH, qel_file_directory
#include "editor/state/extra_tabs.h"     // Required for: TAG_ANIM_SHOWGRID, TOGGLE_GRID
#include "scene/secondaryscene.h"        // Required for: SCENES
#include "editor/state/extra_vframe.h"   // Required for: mini-play values, TAG_ANIM_OBJINFOS
#include "editor/state/extra_vguides.h"  // Required for: BACKGROUND, SETBACKGROUND, NameOfBackGroundImagePrev
#include "editor/state/extra_viewport.h"  // Required for: TAG_BUMP_TEXTURE, Window_tag
#include "editor/state/folders.h"        // Required for: QEL_FILENAME
#include "editor/state/hooks_tabs.h"     // Required for: TabsSetPanelItem()
#include "editor/state/interface.h"      // Required for: NUM_SCN_ONGLETS, CORRESPONDACE_TEXTURE, strip state
#include "editor/state/modes.h"          // Required for: tool modes, ANIM_DT, TAG_ANIM_CAMERA
#include "editor/state/queues.h"         // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"           // Required for: Decalage
#include "editor/tabs/animkeys.h"        // Required for: TAG_ANIM_SINGLE, anbwo, anbwoadd
#include "editor/tabs/loadqel.h"         // Required for: SCENE_CALCULATED, script_base_folder
#include "editor/tabs/scriptanim.h"      // Required for: StopScriptAnim()
#include "editor/tabs/scriptedit.h"      // Required for: script texts and programs
#include "editor/tabs/vertexbuffers.h"   // Required for: lastWO, lastsWO
#include "editor/text/edit.h"            // Required for: TextEditor
#include "editor/text/editinput.h"       // Required for: SCRIPT_PROG_USE_BYTECODE
#include "editor/text/publicvalues.h"    // Required for: DEFAULTCOLOR, LOADCOLOR
#include "editor/text/shaderhost.h"      // Required for: edscript, edshaders
#include "editor/toolkit/panel.h"        // Required for: script_panel_command
#include "editor/toolkit/toolkit.h"      // Required for: the in-view toolkit's tables
#include "editor/viewport/overlaytexts.h"  // Required for: TAG_ANIM_SHOWINFOS
#include "foundation/globals.h"          // Required for: ANIM, Camera, Target, fog and filter values
#include "foundation/random.h"           // Required for: pos_RAND
#include "script/program.h"              // Required for: Program::network_slot
#include "physics/steps.h"               // Required for: SKIPFRAMECAUSEPROCESSING
#include "render/api.h"                  // Required for: Render
#include "render/texture.h"              // Required for: CTextureAPIContainer
#include "render/texturestrip.h"         // Required for: NBRE_TEXTURES_TRENDER
#include "scene/fogbolts.h"              // Required for: BanksOfThunderBolts, ThunderBoltsBank
#include "scene/lookups.h"               // Required for: copyAnim()
#include "scene/particlebanks.h"         // Required for: ParticlesBanks, pParticules, particles_bank
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED, METABALLS_*, str_directory_qel
#include "scene/selection.h"             // Required for: TOGGLE_SELECTION
#include "scriptapi/script_anim.h"       // Required for: view matrices, CentreENV, DA_mat
#include "scriptapi/script_collision.h"  // Required for: the last collision result
#include "scriptapi/script_images.h"     // Required for: images
#include "scriptapi/script_scenes.h"     // Required for: freeSecondaryScene()

SceneOnglet* SCN_ONGLETS[SCN_ONGLETS_SLOTS];
int NUMBER_OF_FILESBAR = 1;
int NUM_SCN_ONGLETS_ACTIVE = 0;
SecondaryScene* SCENES_BAK[SCENE_OBJECTS];

namespace {

// The editor globals each group keeps, in the order of the record. A group's
// globals are plain values: they are copied as bytes, and pointers among them
// are shared, never followed.
#define GROUP_PLAY_VIEW(X)                                                                                 \
  X(ANIM) X(ANIM_DT) X(SELECTED_PIVOT) X(GEOMETRY_BLENDING) X(GEOMETRY_TAPING) X(TOGGLE_ADDED)           \
  X(TOGGLE_SELECTION) X(METABALLS_POTENTIEL) X(METABALLS_PERCENT) X(METABALLS_ITER) X(SELECTED_TEMP_NODE) \
  X(KEYFRAMER_KEYNUM) X(SETBACKGROUND) X(SCENE_CALCULATED) X(NBRE_TEXTURES_TRENDER) X(lastWO) X(lastsWO)   \
  X(TAG_ANIM_DRAWENV) X(TAG_ANIM_CAMERA) X(TAG_ANIM_SHOWINFOS) X(TAG_ANIM_SHOWGRID)                       \
  X(TAG_ANIM_EXECUTESCRIPT) X(TAG_ANIM_SINGLE) X(TAG_ANIM_LIGHTS) X(TAG_ANIM_OBJINFOS) X(MEGA_GLOW)       \
  X(angle_light) X(Camera) X(Target) X(MVIEW) X(WORLD_VIEW_PROJ_VIEWPORT) X(WORLD_VIEW_PROJ)              \
  X(WORLD_VIEW) X(VIEW_PROJ_VIEWPORT) X(VIEW_PROJ) X(VECTOR_MULTI)

#define GROUP_DRAW_FOG(X)                                                                                  \
  X(function_glow_draw) X(function_before_draw) X(function_after_draw) X(Decalage) X(TAG_VIEW_WIREFRAME)   \
  X(FOG_set) X(R_FOG) X(G_FOG) X(B_FOG) X(FOG_nt) X(FOG_zfar1) X(FOG_zfar2)

#define GROUP_PARTICLES(X)                                                                                 \
  X(ParticlesBanks) X(pParticules) X(particles_bank) X(FLAG_NEWOBJECT) X(INDEX_FLAG_OBJECT)              \
  X(INDEX_ADDED_FLAG_OBJECT) X(START_KEY_MINIPLAY) X(END_KEY_MINIPLAY) X(MINIPLAY) X(T_MINIPLAY)         \
  X(ThunderBoltsBank) X(BanksOfThunderBolts) X(toggle_draw_particle)

#define GROUP_PHYSICS_RENDER(X)                                                                           \
  X(GLOW_PARAM_VALUE_MISC) X(GLOW_PARAM_VALUE_MISC_K) X(ActualScene) X(pos_RAND) X(TIME_WATER)          \
  X(BROUILLARD_NB) X(SKIPFRAMECAUSEPROCESSING)

#define GROUP_TOOLKIT(X)                                                                                   \
  X(ContextMenuTmpItems) X(nContextMenuTmpItems) X(windowing_menus) X(windowing_menubars)                \
  X(windowing_dialogs) X(EVENT_ID) X(EVENT_SUB) X(CONTEXTUAL) X(events) X(nevents) X(eventstoolbar)       \
  X(neventstoolbar) X(eventsmenus) X(neventsmenus) X(eventsmenusctxt) X(neventsmenusctxt) X(toolbarfn)    \
  X(BITMAP_VIEWER_TEXTURE_NT) X(Window_tag)

#define GROUP_NAVIGATION(X) X(SHADOWS_GLOW) X(SHADOW_LENGTH_VALUE) X(MEGA_GLOW_FOCUS)

#define GROUP_ENVIRONMENT(X)                                                                      \
  X(CentreENV) X(images) X(script_vpointI) X(script_vnormalI) X(script_vresultI) X(script_vfaceI)        \
  X(script_vworldI) X(script_vaddedI) X(script_vtI) X(TexCoord) X(TexR) X(TexG) X(TexB) X(TexA)

#define GROUP_SCRIPT_DRAWING(X) X(script_panel_command) X(nscript_panel_commands)

#define GROUP_DRAW_AS(X) X(DA_mat)

#define GROUP_LIGHTS_THREADS(X) \
  X(ZFARGLOW) X(base_qel_variable) X(SCRIPT_PROG_USE_BYTECODE) X(BACKGROUND) X(NameOfBackGroundImagePrev)

#define GROUP_VIEW_CAMERA(X) \
  X(XCameraPosition) X(YCameraPosition) X(ZoomCameraPosition) X(CameraPosition) X(ROLL) X(anbwo) X(anbwoadd)

#define GROUP_EDITOR_WORDS(X) X(TextEditorline) X(TextEditorpostext) X(TextEditorposline) X(TextEditorscrollh)

#define GROUP_TOOLS(X)                                                                                     \
  X(TOGGLE_SELECTSHAPE) X(SCULPT_MANIA) X(BRUSH_MANIA) X(CALC_METABALLS) X(SELECT_OBJECT) X(SELECTVERTEX) \
  X(TOGGLE_GRID) X(TOGGLE_ARTIST_MESH) X(SPRAY_MANIA) X(TAG_BUMP_TEXTURE) X(MAPPEREDIT_MANIA)            \
  X(MAPPEREDIT_MANIA_MOVE_WINDOW) X(FILTER_VOID) X(FILTER_CULLING) X(FILTER_FULL) X(TOGGLE_GREEN)        \
  X(TOGGLE_POZGREEN) X(TOGGLE_POZADDED) X(TOGGLE_AMPOULES) X(TOGGLE_SELECTPATHS) X(BIDULE_SELECTED)

#define GROUP_SLOT_MISC(X) X(SELECTED_TEXTURE) X(TRENDER_POSX) X(STENCILSHADOW_MANIA)

#define GROUP_SIDE_LISTS(X) X(toggle_list) X(edscript) X(edshaders)

#define GROUP_COLOURS(X) X(DEFAULTCOLOR) X(LOADCOLOR)

#define GROUP_RENDER_ITEMS(X) X(Render.lights) X(Render.lightCount)

// Every group, in the order of the record.
#define ALL_GROUPS(X)                                                                                      \
  GROUP_PLAY_VIEW(X) GROUP_DRAW_FOG(X) GROUP_PARTICLES(X) GROUP_PHYSICS_RENDER(X) GROUP_TOOLKIT(X)        \
  GROUP_NAVIGATION(X) GROUP_ENVIRONMENT(X) GROUP_SCRIPT_DRAWING(X) GROUP_DRAW_AS(X) GROUP_LIGHTS_THREADS(X) \
  GROUP_VIEW_CAMERA(X) GROUP_EDITOR_WORDS(X) GROUP_TOOLS(X) GROUP_SLOT_MISC(X) GROUP_SIDE_LISTS(X)        \
  GROUP_COLOURS(X) GROUP_RENDER_ITEMS(X)

// One global of a group: where it lives and where its copy sits in the block.
struct Entry {
  void* address;
  long size;
};

#define CHECK_PLAIN(g)                                                                  \
  static_assert(std::is_trivially_copyable<std::remove_reference<decltype(g)>::type>::value, \
                #g " is kept as bytes");
ALL_GROUPS(CHECK_PLAIN)
#undef CHECK_PLAIN

#define ENTRY(g) {static_cast<void*>(&(g)), static_cast<long>(sizeof(g))},
const Entry kPlayView[] = {GROUP_PLAY_VIEW(ENTRY)};
const Entry kDrawFog[] = {GROUP_DRAW_FOG(ENTRY)};
const Entry kParticles[] = {GROUP_PARTICLES(ENTRY)};
const Entry kPhysicsRender[] = {GROUP_PHYSICS_RENDER(ENTRY)};
const Entry kToolkit[] = {GROUP_TOOLKIT(ENTRY)};
const Entry kNavigation[] = {GROUP_NAVIGATION(ENTRY)};
const Entry kEnvironment[] = {GROUP_ENVIRONMENT(ENTRY)};
const Entry kScriptDrawing[] = {GROUP_SCRIPT_DRAWING(ENTRY)};
const Entry kDrawAs[] = {GROUP_DRAW_AS(ENTRY)};
const Entry kLightsThreads[] = {GROUP_LIGHTS_THREADS(ENTRY)};
const Entry kViewCamera[] = {GROUP_VIEW_CAMERA(ENTRY)};
const Entry kEditorWords[] = {GROUP_EDITOR_WORDS(ENTRY)};
const Entry kTools[] = {GROUP_TOOLS(ENTRY)};
const Entry kSlotMisc[] = {GROUP_SLOT_MISC(ENTRY)};
const Entry kSideLists[] = {GROUP_SIDE_LISTS(ENTRY)};
const Entry kColours[] = {GROUP_COLOURS(ENTRY)};
const Entry kRenderItems[] = {GROUP_RENDER_ITEMS(ENTRY)};
#undef ENTRY

struct Group {
  const Entry* entries;
  int count;
};
#define GROUP(table) {table, static_cast<int>(sizeof table / sizeof table[0])}
enum GroupId {
  PLAY_VIEW, DRAW_FOG, PARTICLES, PHYSICS_RENDER, TOOLKIT, NAVIGATION, ENVIRONMENT, SCRIPT_DRAWING, DRAW_AS,
  LIGHTS_THREADS, VIEW_CAMERA, EDITOR_WORDS, TOOLS, SLOT_MISC, SIDE_LISTS, COLOURS, RENDER_ITEMS, GROUPS
};
const Group kGroups[GROUPS] = {
    GROUP(kPlayView),     GROUP(kDrawFog),      GROUP(kParticles),      GROUP(kPhysicsRender), GROUP(kToolkit),
    GROUP(kNavigation),   GROUP(kEnvironment),  GROUP(kScriptDrawing),  GROUP(kDrawAs),        GROUP(kLightsThreads),
    GROUP(kViewCamera),   GROUP(kEditorWords),  GROUP(kTools),          GROUP(kSlotMisc),      GROUP(kSideLists),
    GROUP(kColours),      GROUP(kRenderItems)};
#undef GROUP

#define SIZE_OF(g) +static_cast<long>(sizeof(g))
constexpr long kGlobalsBytes = 0 ALL_GROUPS(SIZE_OF);
#undef SIZE_OF

// Offset of each group's copies in a record's block.
long GroupOffset(int g) {
  long offset = 0;
  for (int k = 0; k < g; ++k)
    for (int e = 0; e < kGroups[k].count; ++e) offset += kGroups[k].entries[e].size;
  return offset;
}

void SaveGroup(SceneOnglet* so, int g) {
  unsigned char* p = so->globals + GroupOffset(g);
  for (int e = 0; e < kGroups[g].count; ++e) {
    const Entry& x = kGroups[g].entries[e];
    memcpy(p, x.address, x.size);
    p += x.size;
  }
}

void LoadGroup(const SceneOnglet* so, int g) {
  const unsigned char* p = so->globals + GroupOffset(g);
  for (int e = 0; e < kGroups[g].count; ++e) {
    const Entry& x = kGroups[g].entries[e];
    memcpy(x.address, p, x.size);
    p += x.size;
  }
}

// The copy of one global in a record's block (null when the global has none).
unsigned char* CopyOf(SceneOnglet* so, const void* global) {
  unsigned char* p = so->globals;
  for (int g = 0; g < GROUPS; ++g)
    for (int e = 0; e < kGroups[g].count; ++e) {
      const Entry& x = kGroups[g].entries[e];
      if (x.address == global) return p;
      p += x.size;
    }
  return nullptr;
}

// One global from the record (into the globals) or to it.
template <class T>
void TakeFromRecord(SceneOnglet* so, T& global) {
  if (const unsigned char* p = CopyOf(so, &global)) memcpy(static_cast<void*>(&global), p, sizeof global);
}
template <class T>
void PutIntoRecord(SceneOnglet* so, const T& global) {
  if (unsigned char* p = CopyOf(so, &global)) memcpy(p, static_cast<const void*>(&global), sizeof global);
}

// The particle-toggle block at its default, the value toggle_draw_particle
// starts with: no bank drawn until a script turns it on.
void DefaultParticleToggles(int* block) { memset(block, 0, sizeof toggle_draw_particle); }

static_assert(sizeof(SceneOnglet::SCENES) == sizeof SCENES, "a record keeps the whole secondary-scene table");

SceneOnglet* Slot(int row) { return row >= 0 && row < SCN_ONGLETS_SLOTS ? SCN_ONGLETS[row] : nullptr; }

// The record of a tab that is open: every slot below NUMBER_OF_FILESBAR has
// one, so the first tab's is made by its first save when start-up has not
// made it (a load never makes one: it would replace the scene with nothing).
SceneOnglet* OpenSlot(int row) {
  if (row == 0 && !SCN_ONGLETS[0] && NUMBER_OF_FILESBAR >= 1) InitSceneOnglet(0);
  return Slot(row);
}

// The parts added by libraries above the tabs, and where each block sits.
enum { PARTS = 32 };
SceneOngletPart parts[PARTS];
long partOffsets[PARTS];
int partCount = 0;
long partBytes = 0;
int recordsMade = 0;

void SaveParts(SceneOnglet* so) {
  for (int k = 0; k < partCount; ++k) parts[k].save(so->parts + partOffsets[k]);
}

void LoadParts(const SceneOnglet* so, int flag) {
  for (int k = 0; k < partCount; ++k) parts[k].load(so->parts + partOffsets[k], flag);
}

// The record whose state the globals hold now; null for none.
SceneOnglet* holder = nullptr;

// The main light-map list of the renderer, kept while a tab's list is current.
CList<CLightmap>* mainLightmaps = nullptr;
bool tabContainersOn = false;
SceneOnglet* onTab = nullptr;  // the tab whose containers are on

// The list the renderer holds now (a load or a new scene may have made it
// anew) goes back to the tab whose containers are on; on tab 0, which draws
// with the main containers, it is the main list.
void KeepOnTabList() {
  if (!tabContainersOn || !onTab) return;
  if (onTab->textures == Render.ownTextures) mainLightmaps = Render.lightmaps;
  onTab->lightmapList = Render.lightmaps;
}

void CopyText(char* dst, int size, const char* src) {
  if (!dst || size <= 0) return;
  if (!src) {
    dst[0] = 0;
    return;
  }
  const size_t n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
}

// dst (malloc) made a copy of the whole of src, however long; left as it was
// when memory runs out.
void KeepText(char*& dst, const char* src) {
  if (!src) src = "";
  const size_t n = strlen(src);
  char* copy = static_cast<char*>(realloc(dst, n + 1));
  if (!copy) return;
  memmove(copy, src, n + 1);
  dst = copy;
}

// The record's key arrays forgotten (not freed): another record holds them now.
void AnimForgetKeys(anim_class* a) {
  a->zoomKeys = nullptr;
  a->cameraKeys = a->targetKeys = a->decalKeys = nullptr;
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    a->positionKeys[i] = a->rotationKeys[i] = nullptr;
    a->positionAddedKeys[i] = a->rotationAddedKeys[i] = nullptr;
    a->quaternionKeys[i] = nullptr;
    a->morphKeys[i] = a->morphAddedKeys[i] = nullptr;
  }
  a->keyBlock = nullptr;
  a->allocated = 0;
}

// The scene's script text k made equal to text. The scene's texts are sized to
// what they hold (a scene file's are), so a different text gets a buffer of
// its own size; an equal one is left as it is.
void SetSceneText(int k, const char* text) {
  char*& t = Scene.ScriptTexts[k];
  if (t ? strcmp(t, text) == 0 : !text[0]) return;
  const size_t n = strlen(text);
  char* copy = static_cast<char*>(malloc(n + 1));
  if (!copy) return;
  memcpy(copy, text, n);
  copy[n] = 0;
  free(t);
  t = copy;
}

// True when the two texts differ at most by carriage returns: the editor keeps
// line feeds alone, so its text of an unedited script is the script without them.
bool SameTextButReturns(const char* a, const char* b) {
  for (;;) {
    while (*a == '\r') ++a;
    while (*b == '\r') ++b;
    if (*a != *b) return false;
    if (!*a) return true;
    ++a, ++b;
  }
}

// The parts that own what they point at and follow the tab they belong to:
// the undo ring, the edit log, the animation's key arrays, the script
// editor's undo lists and the texture painting's undo stores. The globals give
// them to the record of the tab they belonged to ...
void MovePartsToRecord(SceneOnglet* so) {
  so->undo = std::move(Undo);
  so->nb_Undo = nb_Undo;
  InitUndo();  // forgets the records' pointers, releasing nothing
  ScriptEditLogFree(&so->editLog);
  ScriptEditLogSave(&so->editLog);
  copyAnim(so->anim, &Anim);
  AnimForgetKeys(&Anim);
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    so->undoTexts[k] = std::move(TextEditor.undoTexts[k]);
    so->undoOffsets[k] = std::move(TextEditor.undoOffsets[k]);
  }
  memcpy(static_cast<void*>(so->sprayUndo), static_cast<const void*>(undo_manager), sizeof undo_manager);
  for (auto& pair : undo_manager)
    for (undo_spray_mgr& m : pair) m = undo_spray_mgr();
}

// ... and take them back from the record of the tab that becomes current.
void TakePartsFromRecord(SceneOnglet* so) {
  Undo = std::move(so->undo);
  nb_Undo = so->nb_Undo;
  for (Modification& r : so->undo) {
    r.kind = -1;
    r.copy = r.copy2 = nullptr;
    r.items.Free();
    r.tree = nullptr;
    r.boneCount = 0;
    r.addedMoves = r.worldMoves = nullptr;
  }
  so->nb_Undo = 0;
  ScriptEditLogLoad(&so->editLog);
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    TextEditor.undoTexts[k] = std::move(so->undoTexts[k]);
    TextEditor.undoOffsets[k] = std::move(so->undoOffsets[k]);
  }
  memcpy(static_cast<void*>(undo_manager), static_cast<const void*>(so->sprayUndo), sizeof undo_manager);
  for (int s = 0; s < SPRAY_SLOTS; ++s)
    for (int l = 0; l < 2; ++l) so->sprayUndo[s * 2 + l] = undo_spray_mgr();
}


// The script editor's list heads emptied, the nodes left to whoever holds them.
void ForgetEditorLists() {
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    CList<char*> texts = std::move(TextEditor.undoTexts[k]);
    CList<int> offsets = std::move(TextEditor.undoOffsets[k]);
    texts.First = texts.Last = nullptr;
    texts.Length = 0;
    offsets.First = offsets.Last = nullptr;
    offsets.Length = 0;
  }
}

}  // namespace

void ShowScriptSlot(int s) {
  WPanel* panel = GetPanelByName("Animation Script Options");
  for (int item = 1; item <= 2; ++item)
    if (WItem* it = GetPanelItem(panel, item)) {
      it->first = s == (item - 1) * 2 ? -10 : 0;
      it->second = s == (item - 1) * 2 + 1 ? -10 : 0;
    }
}

void ShowAnimation() {
  const char* panel = "Render Parameters / Animations";
  TabsSetPanelItem(panel, 15, (float)ANIM);
  TabsSetPanelItem(panel, 10, (float)Anim.nbFrames);
  TabsSetPanelItem(panel, 3, (float)Anim.key);
  if (WItem* it = GetPanelItem(GetPanelByName(panel), 3)) it->second = 0;
  TabsSetPanelItem(panel, 4, (float)Anim.prev);
  TabsSetPanelItem(panel, 8, (float)Anim.speed);
  ShowPlayParameters();
}

void ShowPlayParameters() {
  const int switches[8] = {TAG_ANIM_SHOWGRID, TAG_ANIM_SHOWINFOS, TAG_ANIM_EXECUTESCRIPT, TAG_ANIM_SINGLE,
                           TAG_ANIM_LIGHTS,   TAG_ANIM_OBJINFOS,  TAG_ANIM_DRAWENV,       TAG_ANIM_CAMERA};
  for (int k = 0; k < 8; ++k) TabsSetPanelItem("Render Parameters / Animations", 17 + k, (float)switches[k]);
}

namespace {

// Frees the nodes of a record's script-editor lists (their texts with them).
void FreeRecordLists(SceneOnglet* so) {
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    for (CElement<char*>* e = so->undoTexts[k].First; e; e = e->next) free(e->data);
    so->undoTexts[k].Free();
    so->undoOffsets[k].Free();
  }
  so->debugList = {};
}

// One world object as the ground search reads it: the box p must lie in
// (interior: y range raised by 5 % of the height; exterior: grown by 2.5), and
// for exteriors the x and z ranges grown by 6 of the last resort.
struct GroundBox {
  float box[6];
  float wide[4];
  int index;
  int exterior;
};

struct GroundBoxes {
  GroundBox boxes[SCENE_OBJECTS];  // by the lower x of the box
  int count;
  float widest;                    // largest x extent of a box
  GroundBox* wides[SCENE_OBJECTS];  // exteriors, by the lower x of the wide range
  int wideCount;
  float widestWide;
  int hits[SCENE_OBJECTS];
};

// The ground world object of every added object, the one QEL::WO_w_added finds.
// The world objects' boxes are read once and ordered along x, so each added
// object tests only the boxes whose x range can hold it; the hits are then
// taken in table order, as the walk of the table takes them. A position with
// both an interior and an exterior candidate is left to WO_w_added itself,
// which settles it with rays.
void GroundOfAddedObjects(QEL& q) {
  static GroundBoxes g;
  const int nw = q.nbWorld < 0 ? 0 : q.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q.nbWorld;
  g.count = g.wideCount = 0;
  g.widest = g.widestWide = 0;
  for (int i = 0; i < nw; ++i) {
    const CObject3D* o = q.World[i];
    if (!o || o->nKeys != 0 || q.WorldTrees[i]) continue;
    const float* b = o->Bounds;
    // A box with a NaN bound holds no point (and would not sort).
    if (b[0] != b[0] || b[1] != b[1] || b[2] != b[2] || b[3] != b[3] || b[4] != b[4] || b[5] != b[5]) continue;
    GroundBox& x = g.boxes[g.count++];
    x.index = i;
    x.exterior = o->Status == 2;
    if (!x.exterior) {
      const float raise = 0.05f * (b[3] - b[2]);
      const float box[6] = {b[0], b[1], b[2] + raise, b[3] + raise, b[4], b[5]};
      memcpy(x.box, box, sizeof box);
    } else {
      const float m = 2.5f;
      const float box[6] = {b[0] - m, b[1] + m, b[2] - m, b[3] + m, b[4] - m, b[5] + m};
      const float wide[4] = {b[0] - 6, b[1] + 6, b[4] - 6, b[5] + 6};
      memcpy(x.box, box, sizeof box);
      memcpy(x.wide, wide, sizeof wide);
    }
    if (x.box[1] - x.box[0] > g.widest) g.widest = x.box[1] - x.box[0];
  }
  std::sort(g.boxes, g.boxes + g.count, [](const GroundBox& l, const GroundBox& r) { return l.box[0] < r.box[0]; });
  for (int k = 0; k < g.count; ++k)
    if (g.boxes[k].exterior) {
      GroundBox* x = &g.boxes[k];
      g.wides[g.wideCount++] = x;
      if (x->wide[1] - x->wide[0] > g.widestWide) g.widestWide = x->wide[1] - x->wide[0];
    }
  std::sort(g.wides, g.wides + g.wideCount, [](const GroundBox* l, const GroundBox* r) { return l->wide[0] < r->wide[0]; });

  const int na = q.nbAdded < 0 ? 0 : q.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q.nbAdded;
  for (int a = 0; a < na; ++a) {
    const CObject3D* added = q.Added[a];
    if (!added) continue;
    const CVector p = added->Coo;
    // Boxes starting below p.x, and not so far below that they cannot reach it
    // (the window is kept wide of the largest box, rounding aside).
    const GroundBox* first = g.boxes;
    const GroundBox* end = std::lower_bound(first, first + g.count, p.x,
                                            [](const GroundBox& x, float v) { return x.box[0] < v; });
    const GroundBox* begin = std::lower_bound(first, end, p.x - 2 * g.widest - 1,
                                              [](const GroundBox& x, float v) { return x.box[0] < v; });
    int c = 0;
    for (const GroundBox* x = begin; x < end; ++x) {
      const float* b = x->box;
      if (b[0] < p.x && p.x < b[1] && b[2] < p.y && p.y < b[3] && b[4] < p.z && p.z < b[5]) g.hits[c++] = x->index;
    }
    std::sort(g.hits, g.hits + c);
    int inner = -1, outer = -1;
    float top = 0.0f, nearest = 0.0f;
    for (int j = 0; j < c; ++j) {
      const int i = g.hits[j];
      const CObject3D* o = q.World[i];
      if (o->Status != 2) {
        if (inner < 0 || o->Bounds[3] > top) {
          top = o->Bounds[3];
          inner = i;
        }
        continue;
      }
      const CVector& e = o->Coo;
      const float d = (e.x - p.x) * (e.x - p.x) + (e.y - p.y) * (e.y - p.y) + (e.z - p.z) * (e.z - p.z);
      if (outer < 0 || d < nearest) {
        nearest = d;
        outer = i;
      }
    }
    int ground = inner >= 0 ? inner : outer;
    if (inner >= 0 && outer >= 0) ground = q.WO_w_added(p);
    if (inner < 0 && outer < 0) {
      // The first exterior in table order whose wide x and z ranges hold p.
      GroundBox* const* wfirst = g.wides;
      GroundBox* const* wend = std::lower_bound(wfirst, wfirst + g.wideCount, p.x,
                                                [](const GroundBox* x, float v) { return x->wide[0] < v; });
      GroundBox* const* wbegin = std::lower_bound(wfirst, wend, p.x - 2 * g.widestWide - 1,
                                                  [](const GroundBox* x, float v) { return x->wide[0] < v; });
      for (GroundBox* const* w = wbegin; w < wend; ++w) {
        const float* b = (*w)->wide;
        if (b[0] < p.x && p.x < b[1] && b[2] < p.z && p.z < b[3] && (ground < 0 || (*w)->index < ground))
          ground = (*w)->index;
      }
    }
    q.AddedGround[a] = ground;
  }
}

}  // namespace

long SceneOngletGlobalsSize() { return kGlobalsBytes; }

bool AddSceneOngletPart(const SceneOngletPart& part) {
  if (recordsMade || partCount >= PARTS || part.size <= 0 || !part.save || !part.load) return false;
  partOffsets[partCount] = partBytes;
  parts[partCount++] = part;
  partBytes += part.size;
  return true;
}

void RebuildTextureCorrespondence() {
  int n = 0;
  for (int s = 0; s < SCENE_SLOTS && n < STRIP_ENTRIES; ++s)
    if (Scene.Textures[s].Present) CORRESPONDACE_TEXTURE[n++] = s;
  for (int k = n; k < STRIP_ENTRIES; ++k) CORRESPONDACE_TEXTURE[k] = 0;
}


SceneOnglet::SceneOnglet() {
  memset(links, -1, sizeof links);
  for (Modification& r : undo) {
    r.kind = -1;
    r.savedCount = r.savedCount2 = -1;
  }
  globals = new unsigned char[kGlobalsBytes]();
  parts = new unsigned char[partBytes > 0 ? partBytes : 1]();
  ++recordsMade;
  anim = new anim_class();
  sprayUndo = new undo_spray_mgr[SPRAY_SLOTS * 2];
  for (char*& t : scriptTexts) {
    t = static_cast<char*>(calloc(1, 1));
    if (t) continue;
    for (char* u : scriptTexts) free(u);
    delete[] sprayUndo;
    delete anim;
    delete[] parts;
    delete[] globals;
    --recordsMade;
    throw std::bad_alloc();
  }
  // The copies that do not start at zero.
  QEL* own = &scene;
  memcpy(CopyOf(this, &ActualScene), &own, sizeof own);
  const CMatrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  for (const CMatrix* m : {&MVIEW, &WORLD_VIEW_PROJ_VIEWPORT, &WORLD_VIEW_PROJ, &WORLD_VIEW, &VIEW_PROJ_VIEWPORT,
                           &VIEW_PROJ, &DA_mat})
    memcpy(CopyOf(this, m), &identity, sizeof identity);
  const float zfar = 10000.0f;
  memcpy(CopyOf(this, &ZFARGLOW), &zfar, sizeof zfar);
  const int one = 1;
  memcpy(CopyOf(this, &BACKGROUND), &one, sizeof one);
  DefaultParticleToggles(reinterpret_cast<int*>(CopyOf(this, toggle_draw_particle)));
}

SceneOnglet::~SceneOnglet() {
  // A record whose state the globals hold shares every pointer of its scene
  // copy with Scene: the copy is forgotten, not released.
  if (holder == this) {
    memset(static_cast<void*>(&scene), 0, sizeof scene);
    holder = nullptr;
  }
  FreeRecordLists(this);
  for (char* t : scriptTexts) free(t);
  delete[] sprayUndo;
  delete anim;
  delete[] parts;
  delete[] globals;
  --recordsMade;
}

void InitSceneOnglet(int row) {
  if (row < 0 || row >= SCN_ONGLETS_SLOTS || SCN_ONGLETS[row]) return;
  SceneOnglet* so = new SceneOnglet;
  so->scene.SuperRendu = 0;
  so->init_anim_prog = 0;
  so->AnimProg = nullptr;
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    so->init_anim_prog_check[k] = 0;
    so->AnimProgCheck[k] = nullptr;
    so->scriptTexts[k][0] = 0;
  }
  so->scriptSlot = 0;
  if (row == 0) {
    so->textures = Render.ownTextures;
    so->lightmaps = Render.ownLightmaps;
    so->lightmapList = Render.lightmaps;
  } else {
    so->textures = new CTextureAPIContainer;
    so->textures->init(&Render);
    so->lightmaps = new CTextureAPIContainer;
    so->lightmaps->init(&Render);
    so->lightmapList = new CList<CLightmap>;
  }
  CopyText(so->current_path[0], SCN_ONGLET_PATH, current_path);
  CopyText(so->str_directory_qel, SCN_ONGLET_PATH, str_directory_qel);
  CopyText(so->qel_file_directory, SCN_ONGLET_PATH, qel_file_directory);
  CopyText(so->script_base_folder, SCN_ONGLET_PATH, script_base_folder);
  SCN_ONGLETS[row] = so;
}

long SaveSceneOnglet(int row) {
  SceneOnglet* so = OpenSlot(row);
  if (!so) return 0;
  SaveGroup(so, SIDE_LISTS);
  PutIntoRecord(so, STENCILSHADOW_MANIA);
  PutIntoRecord(so, SPRAY_MANIA);

  CopyText(so->str_directory_qel, SCN_ONGLET_PATH, str_directory_qel);
  CopyText(so->current_path[0], SCN_ONGLET_PATH, current_path);
  CopyText(so->QEL_FILENAME, sizeof so->QEL_FILENAME, QEL_FILENAME);
  CopyText(so->script_base_folder, SCN_ONGLET_PATH, script_base_folder);
  CopyText(so->qel_file_directory, SCN_ONGLET_PATH, qel_file_directory);

  // The scene, as one block, once no worker writes into it any more. A record
  // that was never the globals' still owns
  // what its scene's constructor made: that goes first.
  if (so->fresh) {
    free(so->scene.ScaleBuffer);
    so->scene.ScaleBuffer = nullptr;
    so->fresh = 0;
  }
  Scene.WaitThreads();
  Scene.SnapshotTo(so->scene);

  SaveGroup(so, COLOURS);

  // Script texts: the editor's text into the slot being edited, then every slot
  // into the record and into the scene's own texts.
  const int slot = SCRIPT_CHECK >= 0 && SCRIPT_CHECK < SCN_ONGLET_SCRIPTS ? SCRIPT_CHECK : 0;
  // An empty editor has been given no script to give back.
  const char* edited = TextEditor.getText();
  if (edited && edited[0] && !SameTextButReturns(edited, Text_script_anim))
    Text_script_anim.Set(edited);
  Text_script_anim_stack[slot].Set(Text_script_anim);
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    KeepText(so->scriptTexts[k], Text_script_anim_stack[k]);
    SetSceneText(k, Text_script_anim_stack[k]);
    so->scene.ScriptTexts[k] = Scene.ScriptTexts[k];
  }
  so->scriptSlot = slot;

  SaveGroup(so, EDITOR_WORDS);
  so->init_anim_prog = init_anim_prog;
  so->AnimProg = AnimProg;
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    so->init_anim_prog_check[k] = init_anim_prog_check[k];
    so->AnimProgCheck[k] = AnimProgCheck[k];
  }
  for (int g : {PLAY_VIEW, DRAW_FOG, PARTICLES, PHYSICS_RENDER, TOOLKIT, NAVIGATION, ENVIRONMENT, SCRIPT_DRAWING,
                DRAW_AS, LIGHTS_THREADS, VIEW_CAMERA, TOOLS, SLOT_MISC})
    SaveGroup(so, g);
  memcpy(static_cast<void*>(so->SCENES), static_cast<const void*>(SCENES), sizeof so->SCENES);
  SaveParts(so);
  copyAnim(so->anim, &Anim);
  SaveGroup(so, RENDER_ITEMS);

  holder = so;
  return 1;
}

long LoadSceneOnglet(int row, int flag) {
  SceneOnglet* so = Slot(row);
  if (!so) return 0;
  // The owning parts follow their tab: the tab the globals held takes its own
  // back, and this one's come out of its record.
  const bool switching = holder != so;
  if (switching && holder) MovePartsToRecord(holder);
  if (switching && !holder) {
    // No tab will take the globals' parts back (theirs was closed or never
    // saved): they are released before this tab's come in.
    FreeUndo();  // the spray stores with it
    ScriptEditLogReset();
    AnimReleaseKeys(&Anim);
    Anim.allocated = 0;
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
      for (CElement<char*>* e = TextEditor.undoTexts[k].First; e; e = e->next) free(e->data);
      TextEditor.undoTexts[k].Free();
      TextEditor.undoOffsets[k].Free();
    }
  }

  CopyText(str_directory_qel, sizeof str_directory_qel, so->str_directory_qel);
  CopyText(current_path, sizeof current_path, so->current_path[0]);
  CopyText(QEL_FILENAME, sizeof QEL_FILENAME, so->QEL_FILENAME);
  CopyText(script_base_folder, sizeof script_base_folder, so->script_base_folder);
  CopyText(qel_file_directory, sizeof qel_file_directory, so->qel_file_directory);
  Scene.WaitThreads();  // no decoding thread may write into the scene replaced
  const bool bound = SceneSlotsBound(&Scene);
  if (switching && !holder) {
    // Nor the scene in the globals (what a closed tab left): its objects,
    // textures and buffers are released before it is replaced.
    Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
    Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
    Scene.Clean();
    Scene.~QEL();
  }
  so->scene.SnapshotTo(Scene);
  if (bound) SceneSlotsBind(&Scene);
  so->fresh = 0;
  GroundOfAddedObjects(Scene);
  LoadGroup(so, COLOURS);

  if (switching) TakePartsFromRecord(so);

  if (flag == 1) {
    TakeFromRecord(so, SPRAY_MANIA);
    TakeFromRecord(so, STENCILSHADOW_MANIA);
    LoadGroup(so, SIDE_LISTS);

    // Script texts and the editor on the record's slot.
    const int slot = so->scriptSlot >= 0 && so->scriptSlot < SCN_ONGLET_SCRIPTS ? so->scriptSlot : 0;
    Text_script_anim.Set(so->scriptTexts[slot]);
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) Text_script_anim_stack[k].Set(so->scriptTexts[k]);
    TextEditor.zero();
    TextEditor.setText(Text_script_anim);
    LoadGroup(so, EDITOR_WORDS);
    PopTextEditor(slot);  // the slot current, its cursor words back, the run-time errors gone
    TextEditor.scrollX = 0;
    SCRIPT_CHECK = slot;
    TextEditor.slot = slot;
    ShowScriptSlot(slot);
    TextEditor.messages.Free();

    LoadGroup(so, TOOLS);
    init_anim_prog = so->init_anim_prog;
    AnimProg = so->AnimProg;
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
      init_anim_prog_check[k] = so->init_anim_prog_check[k];
      AnimProgCheck[k] = so->AnimProgCheck[k];
    }
    LoadGroup(so, VIEW_CAMERA);
    LoadGroup(so, PHYSICS_RENDER);
    LoadGroup(so, PLAY_VIEW);
    memcpy(static_cast<void*>(SCENES), static_cast<const void*>(so->SCENES), sizeof so->SCENES);
    for (int g : {PARTICLES, TOOLKIT, NAVIGATION, ENVIRONMENT, SCRIPT_DRAWING, DRAW_AS, LIGHTS_THREADS, DRAW_FOG,
                  SLOT_MISC})
      LoadGroup(so, g);
    LoadParts(so, 1);
    copyAnim(&Anim, so->anim);
    if (switching) AnimForgetKeys(so->anim);
    ShowAnimation();
    ValidateAnim();
    LoadGroup(so, RENDER_ITEMS);
    RebuildTextureCorrespondence();
  } else {
    // A fresh tab: the state a new scene starts from, in the globals and in
    // the record alike.
    function_glow_draw = function_before_draw = function_after_draw = nullptr;
    nContextMenuTmpItems = nevents = neventstoolbar = neventsmenus = neventsmenusctxt = 0;
    toolbarfn = nullptr;
    SELECTED_PIVOT = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    nb_Undo = 0;
    particles_bank = 0;
    Render.lightCount = 0;
    ThunderBoltsBank = 0;
    TakeFromRecord(so, ParticlesBanks);
    TakeFromRecord(so, BanksOfThunderBolts);
    DefaultParticleToggles(toggle_draw_particle);
    AnimProg = nullptr;
    init_anim_prog = 0;
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
      AnimProgCheck[k] = nullptr;
      init_anim_prog_check[k] = 0;
    }
    TakeFromRecord(so, START_KEY_MINIPLAY);
    TakeFromRecord(so, END_KEY_MINIPLAY);
    TakeFromRecord(so, MINIPLAY);
    TakeFromRecord(so, T_MINIPLAY);
    TakeFromRecord(so, STENCILSHADOW_MANIA);
    LoadParts(so, 0);
    for (int g : {DRAW_FOG, TOOLKIT, PLAY_VIEW, PARTICLES, RENDER_ITEMS}) SaveGroup(so, g);
    so->AnimProg = nullptr;
    so->init_anim_prog = 0;
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
      so->AnimProgCheck[k] = nullptr;
      so->init_anim_prog_check[k] = 0;
    }
  }
  holder = so;
  return 1;
}

long LoadSceneOnglet(int row) { return LoadSceneOnglet(row, 1); }

void UpdateSceneFilesBar() { SaveSceneOnglet(NUM_SCN_ONGLETS); }

int SavedANIM(const SceneOnglet* tab) {
  if (!tab || !tab->globals) return 0;
  int value = 0;
  memcpy(&value, tab->globals + GroupOffset(PLAY_VIEW), sizeof value);  // ANIM leads the group
  return value;
}

void FreeSO(SceneOnglet* tab, int ownContainers) {
  if (!tab || tab->freed) return;  // a freed tab holds nothing more
  // Closing the tab the globals hold (the usual case: the caller has just
  // saved it) also ends what the globals hold for it.
  const bool live = holder == tab;
  if (live) {
    MovePartsToRecord(tab);
    StopScriptAnim(0);
  }
  for (int k = 0; k < partCount; ++k)
    if (parts[k].release) parts[k].release(tab->parts + partOffsets[k]);
  // 1. The tab's undo ring and spray stores.
  for (Modification& r : tab->undo) {
    ReleaseUndoRecord(&r);
    r.kind = -1;
    r.copy = r.copy2 = nullptr;
    r.tree = nullptr;
    r.addedMoves = r.worldMoves = nullptr;
  }
  tab->nb_Undo = 0;
  for (int s = 0; s < SPRAY_SLOTS * 2; ++s) tab->sprayUndo[s].release();

  // 2. and 3. Its containers current; its scene releases every object and texture.
  KeepOnTabList();
  CList<CLightmap>* mainList = tabContainersOn ? mainLightmaps : Render.lightmaps;
  Render.Flush();
  Render.textureContainer = ownContainers ? tab->textures : Render.ownTextures;
  Render.lightmapContainer = ownContainers ? tab->lightmaps : Render.ownLightmaps;
  Render.lightmaps = ownContainers ? tab->lightmapList : mainList;
  QEL& sc = tab->scene;
  sc.CleanWorld = sc.QELFields::CleanAdded = sc.CleanLights = sc.CleanVegetals = 1;
  sc.CleanTextures = sc.CleanInsideFiles = sc.CleanLightmapData = 1;
  sc.Renderer = &Render;
  sc.ResetWorldObjectsAndTextures();
  if (ownContainers) Render.FreeAllTextures();

  // 5. The script texts.
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    tab->scriptTexts[k][0] = 0;
    free(sc.ScriptTexts[k]);
    sc.ScriptTexts[k] = nullptr;
  }
  // 6. The animation's key arrays.
  AnimReleaseKeys(tab->anim);
  tab->anim->allocated = 0;

  // 7. The compiled programs of the four slots and of the scene (each once).
  Program* programs[SCN_ONGLET_SCRIPTS + 1] = {tab->AnimProgCheck[0], tab->AnimProgCheck[1], tab->AnimProgCheck[2],
                                               tab->AnimProgCheck[3], tab->AnimProg};
  for (int k = 0; k <= SCN_ONGLET_SCRIPTS; ++k) {
    if (!programs[k]) continue;
    for (int j = k + 1; j <= SCN_ONGLET_SCRIPTS; ++j)
      if (programs[j] == programs[k]) programs[j] = nullptr;
    FreeScriptProgram(programs[k]);
  }
  for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
    tab->AnimProgCheck[k] = nullptr;
    tab->init_anim_prog_check[k] = 0;
  }
  tab->AnimProg = nullptr;
  tab->init_anim_prog = 0;
  if (live) {
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k) {
      AnimProgCheck[k] = nullptr;
      init_anim_prog_check[k] = 0;
    }
    AnimProg = nullptr;
    init_anim_prog = 0;
  }

  // 8. The scene's remaining state; 9. the tab's own containers.
  sc.Clean();
  if (ownContainers) {
    // The tab's list is the renderer's now (a release may have replaced it).
    Render.ReleaseLightmaps();
    tab->lightmapList = nullptr;
    if (tab->textures) tab->textures->clean();
    if (tab->lightmaps) tab->lightmaps->clean();
    delete tab->textures;
    delete tab->lightmaps;
    tab->textures = tab->lightmaps = nullptr;
  }

  // 10. The script editor's lists.
  FreeRecordLists(tab);
  ScriptEditLogFree(&tab->editLog);
  tab->scriptSlot = 0;
  if (live) {
    TextEditor.messages.Free();
    SCRIPT_CHECK = 0;
  }

  // 11. Its secondary scenes.
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    SecondaryScene* lent = tab->SCENES[i];
    if (!lent) continue;
    // Freed through the live table, whose slot is put back afterwards: a record
    // a tab lent goes alone, any other with its scene, containers and program.
    SecondaryScene* const kept = live ? nullptr : SCENES[i];
    SCENES[i] = lent;
    freeSecondaryScene(i);
    SCENES[i] = kept;
    tab->SCENES[i] = nullptr;
  }

  // The emptied scene goes to the globals, which held the tab's: the record
  // keeps nothing its destructor could release twice.
  if (live) {
    sc.SnapshotTo(Scene);
    memset(static_cast<void*>(&sc), 0, sizeof sc);
  }

  // 12. The renderer's main containers.
  Render.Flush();
  Render.textureContainer = Render.ownTextures;
  Render.lightmapContainer = Render.ownLightmaps;
  Render.lightmaps = ownContainers ? mainList : Render.lightmaps;
  tabContainersOn = false;
  onTab = nullptr;
  if (live) holder = nullptr;
  tab->freed = 1;
}

void SceneOngletCleaner() {
  ForgetEditorLists();
  TextEditor.messages.First = TextEditor.messages.Last = nullptr;
  TextEditor.messages.Length = 0;
}

void ClearDebugBeforeCompile() {
  for (int k = 0; k < SCN_ONGLETS_OPEN; ++k)
    if (SCN_ONGLETS[k]) SCN_ONGLETS[k]->debugList = {};
}

void ContextFilesbarON() {
  SceneOnglet* so = Slot(NUM_SCN_ONGLETS);
  if (!so) return;
  Render.Flush();
  if (tabContainersOn)
    KeepOnTabList();
  else
    mainLightmaps = Render.lightmaps;
  // Every drawing stage reads the tab's containers.
  Render.SetTextureContainer(so->textures ? so->textures : Render.ownTextures);
  Render.SetLightmapContainer(so->lightmaps ? so->lightmaps : Render.ownLightmaps);
  Render.lightmaps = so->textures == Render.ownTextures ? mainLightmaps : so->lightmapList;
  tabContainersOn = true;
  onTab = so;
}

void ContextFilesbarOFF() {
  Render.Flush();
  if (tabContainersOn) {
    KeepOnTabList();
    Render.lightmaps = mainLightmaps;
  }
  Render.SetTextureContainer(Render.ownTextures);
  Render.SetLightmapContainer(Render.ownLightmaps);
  tabContainersOn = false;
  onTab = nullptr;
}

void BackupFilesBarContext() {
  SceneOnglet* so = Slot(NUM_SCN_ONGLETS);
  if (!so) return;
  if (!ANIM) {
    bool changed = so->AnimProg != AnimProg || so->init_anim_prog != init_anim_prog;
    for (int k = 0; k < SCN_ONGLET_SCRIPTS; ++k)
      changed = changed || so->AnimProgCheck[k] != AnimProgCheck[k] ||
                so->init_anim_prog_check[k] != init_anim_prog_check[k];
    if (changed) SaveSceneOnglet(NUM_SCN_ONGLETS);
  }
  RenderDefaultTextureContainer = so->textures;
  RenderDefaultLightmapContainer = so->lightmaps;
  RenderDefaultLightmaps = so->textures == Render.ownTextures ? Render.lightmaps : so->lightmapList;
  // Each tab's scripts hold their network session in the slot of the tab
  // number; the tab in view has its programs in the globals, its record's
  // copies may be older.
  for (int tab = 0; tab < 4; ++tab) {
    SceneOnglet* t = Slot(tab);
    const bool current = tab == NUM_SCN_ONGLETS;
    if (!t && !current) continue;
    if (Program* p = current ? AnimProg : t->AnimProg) p->network_slot = tab;
    for (Program* p : current ? AnimProgCheck : t->AnimProgCheck)
      if (p) p->network_slot = tab;
  }
}
