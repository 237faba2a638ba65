// Fuzzes the two bone panels' handlers on a scene of one or two world objects.
// The input layout is that of the mesh operation harnesses (an operation byte,
// twelve argument bytes, a source byte, then primitive picks or object blocks:
// fuzz/mesh_ops_common.h); the bytes after them give, in order: the temporary
// nodes with their links and the binding of both objects (fuzz/bone_staging.h),
// the first object's tree (a stored record with source bit 7) and the second
// object's, sixteen bytes of editor state (which object has a tree or nodes,
// the selections, the key, the mini player's range, the panel values "Ang",
// "Frms" and "x10", the keys held, the banks), then up to 32 command values, two
// bytes each: the panel and an entry of its table of values, or an odd value.
// Deferred actions are recorded and dropped; files go to a scratch folder.
// Afterwards every world object must keep its corners inside its vertex array
// and every node row its count.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Not every helper of the shared headers is used here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "fuzz/mesh_ops_common.h"
#include "fuzz/bone_staging.h"
#pragma GCC diagnostic pop
#include "foundation/globals.h"  // Required for: command_act, ExecutablePath
#include "formats/skeletons.h"
#include "foundation/matrix.h"
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanels.h"
#include "scratch_folder.h"

namespace bone_panels_fuzz {

using namespace bone_staging;

// The command values of "Bones Edit" and of "Bones and Props", in panel order.
const unsigned int kEditValues[] = {
    257,   258,   259,   513,   514,   515,   1025,  1026,  1027,  1281,  1282,  1283,  1793,  1794,  2305,  2306,
    2560,  2816,  3073,  3074,  3075,  3584,  3840,  4096,  4608,  4864,  5120,  36352, 31744, 37121, 37122, 37376,
    36609, 36610, 36611, 36865, 36866, 44032, 43008, 32001, 32002, 32003, 34049, 34050, 14081, 14082, 14083, 14337,
    14338, 14592, 14849, 14850, 32512, 12032, 12289, 12290, 29185, 29186, 29187, 32768, 23040, 25601, 25602, 35585,
    35586, 35587, 38657, 38658, 35840, 6656,  28928, 7169,  7170,  7171,  7425,  7426,  7427,  7681,  7682,  7683,
    39681, 39682, 39683, 39937, 39938, 39939, 40193, 40194, 32257, 32258, 32259, 28673, 28674, 28675, 43520, 7937,
    7938,  7939,  8192,  10496, 10752, 12544, 20737, 20738, 29441, 29442, 29443, 29697, 29698, 29699, 31233, 31234,
    31235, 31489, 31490, 31491, 40705, 40706, 40707, 40961, 40962, 40963, 41217, 41218, 41219, 41473, 41474, 41475,
    15617, 15618, 15619, 29953, 29954, 29955, 40449, 40450, 30720, 43776, 38145, 38146, 15872, 16128, 16384, 13569,
    13570, 13571, 30977, 30978, 30979, 41729, 41730, 39425, 39426, 39427, 41985, 41986, 41987, 15104, 37633, 37634,
    12801, 12802, 13056, 16897, 16898, 17152, 17408, 17664, 28161, 28162, 21505, 21506, 21507, 21761, 21762, 21763,
    20993, 20994, 20995, 8705,  8706,  23809, 23810, 33025, 33026, 85248, 24065, 24066};
const unsigned int kPropsValues[] = {
    6401,  6402,  42240, 25856, 28417, 28418, 30209, 30210, 30211, 30465, 30466, 30467, 33537, 33538, 33539, 38401,
    38402, 38403, 33793, 33794, 33795, 33281, 33282, 34305, 34306, 34817, 34818, 36096, 34561, 34562, 35072, 37888,
    38913, 38914, 38915, 42497, 42498, 42499, 43264, 39169, 39170, 42752, 19969, 19970, 19971, 20225, 20226, 35329,
    35330, 35331, 26113, 26114, 26115, 26369, 26370, 26371, 26881, 26882, 26883, 27137, 27138, 27139, 27649, 27650,
    27651, 22273, 22274, 22529, 22530, 19457, 19458, 18176, 18432, 18688, 18944, 8960,  9217,  9218,  9473,  9474,
    11009, 11010, 11265, 11266, 23809, 23810, 33025, 33026};
constexpr int kEditCount = sizeof kEditValues / sizeof kEditValues[0];
constexpr int kPropsCount = sizeof kPropsValues / sizeof kPropsValues[0];
// Values no item gives.
const unsigned int kOddValues[8] = {0, 1, 255, 256, 4, 0xFFFFFFFFu, 65536 * 256, 8193};

constexpr int kMaxCommands = 32;

// The editor the handlers see.
struct Editor {
  int selectedTempNode, nodeUnderMouse, createLink, deleteLink, optimize, paint, still, key, added;
  int keys[512];
  int buttons[2];
  int mouseX, mouseY, pivot, prevPivot, actSpace, miniplay, start, end, bankNumber;
  int loadTreeOnlyAnim, startXml, endXml;
  float tMiniplay;
  CObject3D* banks[4];
  int items[3][128];  // "Bones Edit", "Bones and Props" item values by action id (below 128)
};
Editor gEditor;

int* ItemSlot(const char* panel, int id) {
  if (id < 0 || id >= 128 || !panel) return nullptr;
  return &gEditor.items[strcmp(panel, "Bones Edit") == 0 ? 0 : strcmp(panel, "Bones and Props") == 0 ? 1 : 2][id];
}

void InstallEditor() {
  BoneEditor = {};
  Editor& e = gEditor;
  BoneEditor.selectedTempNode = &e.selectedTempNode;
  BoneEditor.selectionNodeTemp = &e.nodeUnderMouse;
  BoneEditor.createLink = &e.createLink;
  BoneEditor.deleteLink = &e.deleteLink;
  BoneEditor.optimize = &e.optimize;
  BoneEditor.paintWeights = &e.paint;
  BoneEditor.doNotAffectTempNode = &e.still;
  BoneEditor.keyNum = &e.key;
  BoneEditor.tabKeys = e.keys;
  BoneEditor.tabKeysCount = 512;
  BoneEditor.mouseButtons = e.buttons;
  BoneEditor.mouseX = &e.mouseX;
  BoneEditor.mouseY = &e.mouseY;
  BoneEditor.addedMode = &e.added;
  BoneEditor.selectedPivot = &e.pivot;
  BoneEditor.prevSelectedPivot = &e.prevPivot;
  BoneEditor.actSpace = &e.actSpace;
  BoneEditor.miniplay = &e.miniplay;
  BoneEditor.startKeyMiniplay = &e.start;
  BoneEditor.endKeyMiniplay = &e.end;
  BoneEditor.tMiniplay = &e.tMiniplay;
  BoneEditor.bankObject = e.banks;
  BoneEditor.bankSlots = 4;
  BoneEditor.bankObjNumber = &e.bankNumber;
  BoneEditor.itemValue = [](const char* panel, int id) {
    const int* v = ItemSlot(panel, id);
    return v ? *v : 0;
  };
  BoneEditor.setItemValue = [](const char* panel, int id, int value) {
    if (int* v = ItemSlot(panel, id)) *v = value;
  };
  BoneEditor.backupUndo = [](int, int) {};
  BoneEditor.loadSkeletonXml = LOADSKELETON_XML;
  BoneEditor.loadSkeletonXmlAnimOnly = LOADSKELETON_XML_ANIMONLY;
  BoneEditor.loadDataAnimAnimOnly = LOADSKELETON_DATAANIM_ANIMONLY;
  BoneEditor.writeSkeletonXml = WRITESKELETON_XML;
  BoneEditor.writeDataAnim = WRITESKELETON_DATAANIM;
  BoneEditor.loadTreeOnlyAnim = &e.loadTreeOnlyAnim;
  BoneEditor.startXmlAnim = &e.startXml;
  BoneEditor.endXmlAnim = &e.endXml;
}

// A scratch folder for the commands' files, made once.
void ScratchFolder() {
  static bool made = false;
  if (made) return;
  made = true;
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", scratch::MakeFolder("bone_panels_").c_str());
}

// A selection index from four bits: one of the table's, one past, or odd.
int Pick(uint8_t b, int count) {
  static const int odd[4] = {-1, -2, 8191, 0x7FFFFFFF};
  return b >= 12 ? odd[b - 12] : b % (count + 1);
}

// The editor's state from sixteen bytes; the scene's world objects are staged.
void StageEditor(Bytes& in, int nodes, const CTree* tree) {
  Editor& e = gEditor;
  memset(&e, 0, sizeof e);
  const uint8_t flags = in.Next(), focus = in.Next();
  TOGGLE_SELECTION = flags >> 4 & 1;
  e.added = flags >> 5 & 1;
  Scene.FacesMode = flags >> 6 & 1;
  Scene.VertexTagsMode = flags >> 7 & 1;
  Scene.Focus = Pick(focus & 15, Scene.nbWorld);
  Scene.FocusOld = Pick(focus >> 4, Scene.nbWorld);
  e.pivot = tree ? TreeId(in.Next(), tree) : -1 + in.Next() % 3;
  e.prevPivot = tree ? TreeId(in.Next(), tree) : -1;
  e.selectedTempNode = NodeId(in.Next(), nodes);
  e.nodeUnderMouse = -1;
  e.key = Key(in.Next());
  e.start = Key(in.Next());
  e.end = Key(in.Next());
  e.items[1][104] = int8_t(in.Next()) * 3;  // "Ang"
  e.items[1][107] = in.Next();              // "Frms"
  e.items[1][109] = in.Next() & 1;          // "x10"
  const uint8_t held = in.Next();
  const int keys[5] = {BONE_KEY_SPACE, BONE_KEY_LSHIFT, BONE_KEY_RSHIFT, BONE_KEY_LCONTROL, BONE_KEY_LOPTION};
  for (int k = 0; k < 5; ++k) e.keys[keys[k]] = held >> k & 1;
  const uint8_t play = in.Next();
  e.items[0][64] = play & 1;
  e.miniplay = play >> 1 & 1;
  e.items[0][32] = e.key;
  e.items[0][62] = e.start;
  e.items[0][63] = e.end;
  e.bankNumber = play >> 2 & 3;
  const uint8_t banks = in.Next();
  for (int s = 0; s < 4; ++s)
    if (banks >> s & 1 && Scene.nbWorld > 0) e.banks[s] = Scene.World[Scene.nbWorld - 1]->Duplicate2();
  const uint8_t links = in.Next();
  e.createLink = links & 1;
  e.deleteLink = links >> 1 & 1;
  e.optimize = links >> 2 & 3;
  e.paint = links >> 4 & 1;
  in.Next();  // spare
  InstallEditor();
}

// The commands that paint a voxel grid sized by the object's thinnest extent:
// as in bone_kernels, they run only on grids of at most 32^3 cells, so that no
// run takes seconds on one flat plate.
bool VoxelCommandSized(unsigned int code) {
  const bool nodal = code == 34305 || code == 34306 || code == 34817 || code == 34818 || code == 36096 ||
                     code == 34561 || code == 34562;
  if (!nodal && code != 35072) return true;
  const int o = Scene.Focus, p = Scene.FocusOld;
  const bool valid = o >= 0 && o < Scene.nbWorld && Scene.World[o];
  if (!valid) return true;
  if (nodal) return VoxelSized(Scene.World[o]);
  if (p < 0 || p >= Scene.nbWorld || p == o || !Scene.World[p]) return true;
  // The attached copy joins the object in its frame.
  CObject3D* both = Scene.World[o]->Duplicate2();
  CObject3D* x = Scene.World[p]->Duplicate2();
  CMatrix a, b;
  a.Id();
  a.RotationDegre(x->Rot);
  a.Translation(x->Coo);
  b.Id();
  b.RotationDegre(both->Rot);
  b.Translation(both->Coo);
  const CMatrix m = a * b.Inverse4x4();
  for (int i = 0; i < x->nVertices; ++i) x->Vertices[i].Stok = x->Vertices[i].Stok * m;
  both->Add(x);
  const bool sized = VoxelSized(both);
  DeleteObject(x);
  DeleteObject(both);
  return sized;
}

// The value of a command pair.
unsigned int Command(uint8_t hi, uint8_t lo, bool* props) {
  *props = hi & 128;
  const int index = (hi & 127) << 8 | lo;
  const int n = *props ? kPropsCount : kEditCount;
  const int pick = index % (n + 8);
  if (pick >= n) return kOddValues[pick - n];
  return *props ? kPropsValues[pick] : kEditValues[pick];
}

// Every world object whole, every node row within its count.
void CheckScene() {
  if (Scene.nbWorld < 0 || Scene.nbWorld > SCENE_OBJECTS) __builtin_trap();
  for (int i = 0; i < Scene.nbWorld; ++i) {
    if (gInputsWhole) Check(Scene.World[i]);
    const int n = Scene.WorldNodesCount[i];
    if (n < 0 || n > SCENE_NODES) __builtin_trap();
    for (int k = 0; k < n; ++k)
      if (!Scene.WorldNodes[i][k]) __builtin_trap();
  }
}

void EmptyTheScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
  for (CObject3D*& b : gEditor.banks) {
    DeleteObject(b);
    b = nullptr;
  }
  BoneEditor = {};
  TOGGLE_SELECTION = 0;
  command_act = 0;
}

}  // namespace bone_panels_fuzz

using namespace bone_panels_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchFolder();
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  Bytes rest{in.rest, in.rest ? in.restSize : 0};
  EmptyTheScene();
  Nodes nodes;
  StageNodes(rest, &nodes);
  StageBinding(rest, in.a);
  StageBinding(rest, in.b);
  CTree* first = StageTree(rest, in.source & 128);
  CTree* second = StageTree(rest, false);
  // World object 0 with a tree, nodes or both; object 1 when asked, with a tree when asked.
  const uint8_t layout = in.g[0];
  Scene.World[0] = in.a;
  Scene.Added[0] = in.a->Duplicate2();
  Scene.Added[0]->Impostor = -1;
  Scene.nbWorld = Scene.nbAdded = 1;
  if (layout & 1) {
    Scene.WorldTrees[0] = first;
    first = nullptr;
  }
  if (!(layout & 1) || layout & 2) {
    for (int k = 0; k < nodes.count; ++k) Scene.WorldNodes[0][k] = nodes.n[k];
    Scene.WorldNodesCount[0] = nodes.count;
    nodes = Nodes{};
  }
  if (layout & 4) {
    Scene.World[1] = in.b;
    Scene.nbWorld = 2;
    in.b = nullptr;
    if (layout & 8) {
      Scene.WorldTrees[1] = second;
      second = nullptr;
    }
  }
  const CTree* tree = Scene.WorldTrees[0] ? Scene.WorldTrees[0] : Scene.WorldTrees[Scene.nbWorld - 1];
  StageEditor(rest, Scene.WorldNodesCount[0], tree);
  for (int c = 0; c < kMaxCommands && rest.Left() >= 2; ++c) {
    bool props = false;
    const unsigned int code = Command(rest.Next(), rest.Next(), &props);
    if (props && !VoxelCommandSized(code)) continue;
    if (props)
      command_wotree_misc(code);
    else
      command_wotree(code);
    command_act = 0;  // recorded, never run
    CheckScene();
  }
  CheckScene();
  nodes.Free();
  if (first) FreeTree(first);
  if (second) FreeTree(second);
  DeleteObject(in.b);
  EmptyTheScene();
  return 0;
}
