// The toolbar's button states: the table, the enabling rules, the resets of a
// scene's modes and the command classifications.
#include "editor/core/interface/toolbar.h"

#include <stddef.h>  // Required for: size_t

#include "editor/state/banks.h"     // Required for: toggle_bank_select
#include "editor/state/modes.h"     // Required for: the editing modes
#include "foundation/globals.h"     // Required for: ANIM
#include "mesh/object/object3d.h"   // Required for: CObject3D::Modified
#include "platform/duzod/bridge.h"  // Required for: UpdateToolbarC()
#include "scene/anim.h"             // Required for: Anim
#include "scene/qel.h"              // Required for: Scene
#include "scene/savestate.h"        // Required for: TOGGLE_ADDED
#include "scene/selection.h"        // Required for: TOGGLE_SELECTION

// clang-format off
// Rows: index, command, state, kind, two unused ints, the state last shown.
int buttons[TOOLBAR_BUTTONS][TOOLBAR_COLUMNS] = {
    {0, 40045, 1, 1, 0, 0, -1},  {1, 40051, 1, 1, 0, 0, -1},  {2, 40047, 1, 1, 0, 0, -1},
    {3, 40048, 1, 1, 0, 0, -1},  {4, 40049, 1, 1, 0, 0, -1},  {5, 40050, 1, 1, 0, 0, -1},
    {6, 40062, 1, 1, 0, 0, -1},  {7, 40063, 1, 1, 0, 0, -1},  {8, 40064, 1, 1, 0, 0, -1},
    {9, 40065, 1, 1, 0, 0, -1},  {10, 40066, 1, 1, 0, 0, -1}, {11, 40067, 1, 1, 0, 0, -1},
    {12, 40075, 1, 1, 0, 0, -1}, {13, 40076, 1, 1, 0, 0, -1}, {14, 40077, 1, 1, 0, 0, -1},
    {15, 40078, 1, 1, 0, 0, -1}, {16, 40079, 1, 1, 0, 0, -1}, {17, 40080, 1, 1, 0, 0, -1},
    {18, 40234, 1, 2, 0, 0, -1}, {19, 40236, 1, 2, 0, 0, -1}, {20, 40239, 1, 2, 0, 0, -1},
    {21, 40240, 1, 2, 0, 0, -1}, {22, 40241, 1, 2, 0, 0, -1}, {23, 40242, 1, 2, 0, 0, -1},
    {24, 40094, 3, 2, 0, 0, -1}, {25, 40095, 3, 2, 0, 0, -1}, {26, 40233, 1, 2, 0, 0, -1},
    {27, 40096, 1, 2, 0, 0, -1}, {28, 40202, 1, 2, 0, 0, -1}, {29, 40222, 1, 2, 0, 0, -1},
    {30, 45000, 1, 2, 0, 0, -1}, {31, 45001, 1, 2, 0, 0, -1}, {32, 40154, 1, 2, 0, 0, -1},
    {33, 57175, 1, 2, 0, 0, -1}, {34, 40115, 1, 2, 0, 0, -1}, {35, 40164, 1, 2, 0, 0, -1},
    {36, 40204, 1, 2, 0, 0, -1}, {37, 40304, 1, 2, 0, 0, -1}, {38, 40305, 1, 2, 0, 0, -1},
    {39, 40179, 1, 2, 0, 0, -1}, {40, 40230, 1, 2, 0, 0, -1}, {41, 40232, 1, 2, 0, 0, -1},
    {42, 57275, 1, 2, 0, 0, -1}, {43, 15563, 1, 2, 0, 0, -1}, {44, 15566, 1, 2, 0, 0, -1},
};
// clang-format on

namespace {

struct CommandRange {
  int first, last;
};

// clang-format off
// Commands that change the edited scene (657 numbers; ranges include both ends).
const CommandRange kOwnerCommands[] = {
    {0, 0}, {230, 230}, {233, 236}, {238, 239}, {241, 241}, {243, 244}, {246, 250}, {254, 254}, {258, 261},
    {263, 266}, {268, 271}, {276, 277}, {281, 282}, {284, 285}, {287, 287}, {289, 289}, {292, 293}, {296, 297},
    {301, 305}, {307, 310}, {315, 316}, {319, 320}, {322, 322}, {325, 325}, {327, 327}, {338, 338}, {340, 340},
    {342, 342}, {345, 349}, {351, 351}, {354, 354}, {359, 359}, {378, 378}, {441, 441}, {448, 448}, {451, 451},
    {453, 453}, {459, 459}, {470, 470}, {472, 472}, {478, 478}, {486, 486}, {490, 490}, {492, 492}, {494, 494},
    {496, 496}, {502, 502}, {504, 510}, {513, 515}, {519, 519}, {523, 523}, {532, 532}, {534, 537}, {541, 541},
    {543, 543}, {549, 550}, {555, 555}, {557, 559}, {565, 565}, {569, 571}, {574, 575}, {578, 579}, {581, 581},
    {587, 588}, {592, 593}, {595, 595}, {601, 604}, {608, 608}, {612, 612}, {614, 616}, {626, 626}, {628, 629},
    {633, 635}, {639, 642}, {644, 644}, {646, 647}, {649, 650}, {661, 661}, {663, 663}, {665, 668}, {673, 673},
    {678, 678}, {680, 683}, {686, 687}, {689, 689}, {692, 695}, {700, 700}, {704, 705}, {1464, 1473},
    {1500, 1531}, {15000, 15000}, {15110, 15110}, {15112, 15116}, {15331, 15331}, {15669, 15675},
    {15682, 15683}, {15688, 15691}, {15693, 15693}, {15696, 15699}, {15710, 15713}, {15720, 15720},
    {15729, 15729}, {15769, 15769}, {15771, 15771}, {15773, 15773}, {15797, 15805}, {15836, 15836},
    {15842, 15844}, {15851, 15851}, {15861, 15861}, {15865, 15867}, {16000, 16006}, {16009, 16011},
    {16016, 16016}, {16018, 16018}, {16024, 16024}, {16032, 16032}, {16035, 16035}, {16039, 16039},
    {16041, 16043}, {16045, 16045}, {16062, 16062}, {16064, 16066}, {16069, 16075}, {16077, 16078},
    {16081, 16082}, {16084, 16086}, {16093, 16093}, {16201, 16210}, {16215, 16216}, {16235, 16238},
    {16244, 16244}, {16250, 16263}, {16270, 16281}, {16287, 16290}, {16297, 16298}, {16300, 16319},
    {16324, 16324}, {16327, 16329}, {16348, 16356}, {16377, 16391}, {16399, 16404}, {16431, 16432},
    {16444, 16445}, {16447, 16449}, {16452, 16463}, {40001, 40004}, {40020, 40020}, {40022, 40022},
    {40024, 40024}, {40038, 40038}, {40045, 40045}, {40047, 40051}, {40055, 40055}, {40062, 40067},
    {40069, 40080}, {40082, 40086}, {40088, 40089}, {40092, 40096}, {40098, 40098}, {40100, 40103},
    {40109, 40110}, {40112, 40112}, {40115, 40121}, {40123, 40126}, {40129, 40129}, {40137, 40137},
    {40148, 40148}, {40150, 40157}, {40161, 40161}, {40164, 40166}, {40168, 40175}, {40178, 40179},
    {40181, 40187}, {40189, 40192}, {40195, 40200}, {40202, 40204}, {40206, 40213}, {40215, 40217},
    {40220, 40223}, {40225, 40230}, {40232, 40234}, {40236, 40236}, {40239, 40242}, {40304, 40305},
    {45000, 45001}, {45100, 45101}, {46000, 46002}, {46004, 46007}, {46009, 46010}, {46012, 46012},
    {46015, 46016}, {46018, 46018}, {46020, 46021}, {46100, 46100}, {46103, 46103}, {57000, 57006},
    {57008, 57009}, {57011, 57013}, {57016, 57019}, {57022, 57024}, {57101, 57105}, {57108, 57110},
    {57120, 57122}, {57130, 57130}, {57132, 57133}, {57140, 57140}, {57150, 57150}, {57161, 57164},
    {57170, 57170}, {57172, 57172}, {57175, 57175}, {57200, 57200}, {57202, 57202}, {57204, 57204},
    {57208, 57208}, {57211, 57221}, {57275, 57278}, {57285, 57287}, {58000, 58004}, {616616, 616616},
    {888111, 888111}, {3666777, 3666777},
};

// Commands that create or delete objects (124 numbers).
const CommandRange kCreateOrDelete[] = {
    {261, 261}, {264, 264}, {269, 269}, {277, 277}, {287, 287}, {327, 327}, {338, 338}, {342, 342}, {345, 346},
    {378, 378}, {459, 459}, {490, 490}, {514, 514}, {534, 537}, {549, 549}, {592, 593}, {626, 626}, {629, 629},
    {678, 678}, {680, 683}, {687, 687}, {692, 695}, {700, 700}, {1500, 1531}, {15110, 15110}, {15669, 15675},
    {15722, 15726}, {16018, 16018}, {40069, 40074}, {40086, 40086}, {40100, 40103}, {40109, 40110},
    {40119, 40119}, {40165, 40165}, {40170, 40170}, {40203, 40203}, {40206, 40206}, {40208, 40208},
    {40212, 40212}, {40215, 40215}, {46100, 46100}, {46103, 46103}, {57003, 57003}, {57005, 57006},
    {57024, 57024}, {57101, 57104}, {57133, 57133}, {57140, 57140}, {57150, 57150}, {57161, 57164},
    {57170, 57170}, {57213, 57213}, {57217, 57217}, {57276, 57276}, {58004, 58004}, {3666777, 3666777},
};

// Other commands that change objects (51 numbers).
const CommandRange kChangeObjects[] = {
    {293, 293}, {347, 349}, {486, 486}, {667, 668}, {15116, 15116}, {15682, 15682}, {15693, 15693},
    {15721, 15721}, {16003, 16006}, {16024, 16024}, {40020, 40020}, {40022, 40022}, {40024, 40024},
    {40045, 40045}, {40047, 40051}, {40062, 40067}, {40089, 40089}, {40092, 40093}, {40112, 40112},
    {40150, 40150}, {40189, 40192}, {40195, 40200}, {40225, 40227}, {57132, 57132}, {57278, 57278},
};

// clang-format on

template <size_t N>
bool InRanges(const CommandRange (&table)[N], int command) {
  size_t low = 0, high = N;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (table[mid].last < command)
      low = mid + 1;
    else
      high = mid;
  }
  return low < N && table[low].first <= command;
}

// One row's enabled bit moved toward the rule; true when it changed.
bool Apply(int command, bool enabled) {
  const int row = getIndexTB(command);
  if (row < 0) return false;
  int& state = buttons[row][TB_STATE];
  if ((state & TB_ENABLED) && !enabled) {
    state -= 1;
    return true;
  }
  if (!(state & TB_ENABLED) && enabled) {
    state += 1;
    return true;
  }
  return false;
}

// The slot the current index names in the active table, null when none.
CObject3D* CurrentObject() {
  const int n = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (Scene.Focus < 0 || Scene.Focus >= n || Scene.Focus >= SCENE_OBJECTS) return nullptr;
  return TOGGLE_ADDED ? Scene.Added[Scene.Focus] : Scene.World[Scene.Focus];
}

}  // namespace

int getIndexTB(int command) {
  for (int i = 0; i < TOOLBAR_BUTTONS; i++)
    if (buttons[i][TB_COMMAND] == command) return i;
  return -1;
}

void TBset(unsigned int command, bool enabled) { Apply((int)command, enabled); }

void SetEnablingStateToolBar() {
  const bool superRender = Scene.SuperRendu != 0;
  const bool current = !superRender && CurrentObject() != nullptr;
  const bool vegetation = TOGGLE_GREEN != 0;
  const bool lightsOn = TOGGLE_AMPOULES != 0, lightsOne = TOGGLE_AMPOULES == 1;
  const bool sceneLights = Scene.LightsMode != 0;
  const bool faces = Scene.FacesMode != 0, vertices = Scene.VertexTagsMode != 0;
  const bool creation = Scene.FaceCreationMode != 0;
  const bool placing = TOGGLE_POZADDED != 0 || TOGGLE_POZGREEN != 0;
  const bool blending = GEOMETRY_BLENDING != 0, taping = GEOMETRY_TAPING != 0;
  const bool mapper = MAPPEREDIT_MANIA != 0, spray = SPRAY_MANIA != 0, brush = BRUSH_MANIA != 0;
  const bool shape = SELECTSHAPE == 1 || TOGGLE_SELECTSHAPE == 1, path = TOGGLE_SELECTPATHS == 1;
  const bool playing = ANIM != 0, multiple = TOGGLE_SELECTION != 0;

  const bool ready = !vegetation && current;
  const bool target = vegetation || current || (superRender && TOGGLE_ADDED);
  const bool editable = !vegetation && (superRender || current);
  const bool movable = !blending && !taping && !mapper && !spray && !creation && !faces && !placing;
  const bool noSubMode = !creation && !faces && !vertices && !placing;
  const bool quiet = !vegetation && !blending && !taping && !mapper && !spray && !sceneLights && !lightsOn;
  const bool idle = !blending && !taping && !mapper && !spray && !sceneLights && !lightsOn && noSubMode;
  const bool bankReady = !superRender && idle && !brush && !playing && !shape && !path;
  const bool bendBase = target && !vegetation && !spray && !creation && !faces && !placing && !brush && !mapper &&
                        !sceneLights && !lightsOn;

  bool changed = false;
  auto rule = [&](int command, bool enabled) { changed |= Apply(command, enabled); };
  for (int c : {40045, 40051, 40047, 40048, 40049, 40050})
    rule(c, movable && !brush && (SelectedLight >= 0 || !lightsOne) && (target || lightsOne || path || shape));
  for (int c = 40062; c <= 40067; c++) rule(c, movable && !brush && !lightsOn && (target || path || shape));
  for (int c = 40075; c <= 40080; c++) rule(c, movable && !brush && !lightsOn && (target || shape));
  for (int c : {40234, 40236, 40239}) rule(c, bendBase && !taping);
  for (int c : {40240, 40241, 40242}) rule(c, bendBase && !blending);
  for (int c : {40096, 40202, 40222}) rule(c, ready && !brush && !placing && quiet);
  rule(45000, !superRender && !brush);
  rule(45001, !brush && Anim.nbFrames >= 1);
  rule(57175, !brush);
  rule(40154, editable && noSubMode && !vegetation && !blending && !taping && !mapper && !spray && !brush);
  rule(40179, ready && !brush && noSubMode && quiet);
  rule(40230,
       ready && !brush && noSubMode && !vegetation && !blending && !taping && !mapper && !sceneLights && !lightsOn);
  rule(40232,
       ready && !brush && noSubMode && !vegetation && !spray && !sceneLights && !lightsOn && !blending && !taping);
  rule(40204, idle && Scene.nbVegetals > 0);
  rule(40304, Scene.nbWorld >= 1 && !TOGGLE_ADDED && VEGETAL_SELECTED >= 0 && Scene.nbVegetals > 0);
  rule(40305, Scene.nbWorld >= 1 || Scene.nbAdded >= 1);
  rule(40164, Scene.nbAdded >= 1);
  rule(40115,
       !vegetation && !blending && !taping && !mapper && !sceneLights && !lightsOn && noSubMode && !brush && !playing);
  rule(40233, ready);
  rule(57275, !superRender && !lightsOn && movable && (target || shape));
  rule(15563, !TOGGLE_ADDED && !multiple && bankReady);
  rule(15566, !multiple && bankReady);
  if (changed) UpdateToolbarC();
}

void SetToolbarButtonState(int command, int state) {
  const int row = getIndexTB(command);
  if (row < 0) return;
  buttons[row][TB_STATE] = state;
  UpdateToolbarC();
}

void ToolbarBank() { SetToolbarButtonState(15566, toggle_bank_select ? 3 : 1); }

void ResetToolBarAndFunctions() {
  BIDULE_SELECTED = 0;
  TOGGLE_SELECTION = 0;
  TOGGLE_AMPOULES = 0;
  TOGGLE_ADDED = 0;
  Scene.LightsMode = 0;
  Scene.FacesMode = 0;
  SPRAY_MANIA = 0;
  MAPPEREDIT_MANIA = 0;
  TOGGLE_GREEN = 0;
  TOGGLE_POZGREEN = 0;
  Scene.VertexTagsMode = 0;
  SELECT_VERTICES_COUNT_UNLOAD = 0;
  for (int c : {40232, 40230, 40204, 40304, 40305, 40179, 40202, 40154, 40096}) SetToolbarButtonState(c, 1);
  SetToolbarButtonState(40115, Scene.SuperRendu ? 3 : 1);
  SetEnablingStateToolBar();
}

void UpdateSelctionToolbar() {
  SetToolbarButtonState(40179, TOGGLE_SELECTION ? 3 : 1);
  SetEnablingStateToolBar();
  Touch();
}

void Touch() {
  const int world = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
  const int added = Scene.nbAdded < SCENE_OBJECTS ? Scene.nbAdded : SCENE_OBJECTS;
  for (int i = 0; i < world; i++)
    if (Scene.World[i]) Scene.World[i]->Modified = 1;
  for (int i = 0; i < added; i++)
    if (Scene.Added[i]) Scene.Added[i]->Modified = 1;
}

bool is_owner_command(int command, int) { return InRanges(kOwnerCommands, command); }

int is_animation_modifier(int command, int) {
  if (InRanges(kCreateOrDelete, command)) return 55;
  if (InRanges(kChangeObjects, command)) return 111;
  return 0;
}
