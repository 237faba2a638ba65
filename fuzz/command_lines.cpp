// Fuzzes the keyword command language with lines built from its own words: every
// row keyword, the words of the tail keywords and of the command line's hints,
// the fixed words and modifiers, and numbers of every size, run on a scene that
// holds world and added objects with tags, morph keys and a bone tree, lights,
// a vegetal, filled bank slots, a shaping path and an animation. The tables must
// stay within their 8,192 slots and hold only whole objects; the scene is
// emptied after each input, so that a leak shows.
// Input: byte 0 the modes (bit 0 TOGGLE_ADDED, bit 1 TOGGLE_SELECTION, bit 2
// vertex mode, bit 3 face mode, bits 4-5 the current index 0 to 3, bit 6 lights
// mode, bit 7 vegetation mode), then tokens:
//   0x0A             ends the line
//   0x20-0x7E        a character as it is (so a stored log is an input as it is)
//   0x80-0xEF, b     a word of the dictionary, (first - 0x80) * 256 + b modulo its
//                    size, after a space when the line has text
//   0xF0, 4 bytes    a signed 32-bit integer
//   0xF1, b          a small signed integer
//   0xF2, 4 bytes    a real from its bits (%g)
//   0xF3, b          one of the edge numbers (counts, slots and limits)
//   other bytes      nothing
// In the default mode the meshes the lines build are kept within the time and
// memory of a run: the remaining lines are skipped once the scene holds more than
// 4,000 vertices and faces (a bevel grows an object fourfold, and its weld costs
// the square of the vertices it makes). The large mode takes inputs of every size
// and lets scenes grow to sizes users make, where the editor's own budgets hold.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/frame/commandline.h"  // Required for: script_prototypes
#include "editor/state/banks.h"        // Required for: Bank_Object
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/textcommands/lines.h"
#include "editor/textcommands/textcommands.h"
#include "editor/tools/shaping.h"  // Required for: InitShaping(), SHAPING
#include "harness_limits.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "world/vegetal.h"

namespace {

constexpr size_t kMaxInput = 1 << 14;
constexpr long kMaxElements = 4000;
constexpr long kLargeMaxElements = 4000000;

const std::vector<std::string>& Dictionary() {
  static const std::vector<std::string> words = [] {
    std::set<std::string> set = {"OBJS", "VECTOR", "POSITION", "TAG", "BANK", "SPACE", "CTRL", "++", "RETURN",
                                 "STAY", "COLOR", "AR", "FO", "ADDED", "WORLD", "SELECTION", "(1 2 3)", ""};
    auto add = [&set](const char* text) {
      std::istringstream in(text);
      std::string w;
      while (in >> w) set.insert(w);
    };
    for (const CommandRow* r : AllRows()) set.insert(r->word);
    for (int i = 0; script_strings[i]; ++i) add(script_strings[i]);
    for (int i = 0; script_prototypes[i]; ++i) add(script_prototypes[i]);
    return std::vector<std::string>(set.begin(), set.end());
  }();
  return words;
}

const char* const kEdgeNumbers[] = {"0",    "1",    "2",     "3",     "-1",   "-666", "4",     "5",
                                    "9",    "10",   "11",    "128",   "129",  "255",  "256",   "447",
                                    "448",  "1023", "4096",  "4097",  "8191", "8192", "65535", "65536",
                                    "1e30", "-1e30", "2147483647", "-2147483648", "0.5", "-0.5", "1e-30", "nan"};

uint32_t Read32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  const std::vector<std::string>& dict = Dictionary();
  std::vector<std::string> lines(1);
  auto word = [&lines](const std::string& w) {
    std::string& l = lines.back();
    if (!l.empty()) l += ' ';
    l += w;
  };
  for (size_t i = 0; i < size;) {
    const uint8_t b = data[i++];
    char number[64];
    if (b == 0x0A) {
      lines.emplace_back();
    } else if (b >= 0x20 && b <= 0x7E) {
      lines.back() += (char)b;
    } else if (b >= 0x80 && b <= 0xEF && i < size) {
      word(dict[((size_t)(b - 0x80) * 256 + data[i++]) % dict.size()]);
    } else if (b == 0xF0 && i + 4 <= size) {
      snprintf(number, sizeof number, "%d", (int32_t)Read32(data + i));
      i += 4;
      word(number);
    } else if (b == 0xF1 && i < size) {
      snprintf(number, sizeof number, "%d", (int8_t)data[i++]);
      word(number);
    } else if (b == 0xF2 && i + 4 <= size) {
      float f;
      const uint32_t bits = Read32(data + i);
      memcpy(&f, &bits, sizeof f);
      i += 4;
      snprintf(number, sizeof number, "%g", f);
      word(number);
    } else if (b == 0xF3 && i < size) {
      word(kEdgeNumbers[data[i++] % (sizeof kEdgeNumbers / sizeof *kEdgeNumbers)]);
    }
  }
  return lines;
}

CObject3D* Box(float x, float y) {
  CObject3D* o = new CObject3D;
  o->Cube2i(1, 1, 1);
  o->Coo = CVector{x, y, 0};
  return o;
}

// Two world cubes (the first with morph keys and tagged vertices and faces, the
// second with a bone tree), one empty world slot count of three with a sphere, two
// added cubes (the second showing the first's mesh), two lights, a vegetal, the
// four banks, the default shaping path and four animation keys.
void FillScene(uint8_t modes) {
  CObject3D* a = Box(0, 0);
  a->nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    a->Keys[k] = new CShortVertex[a->nVertices];
    for (int v = 0; v < a->nVertices; ++v) a->Keys[k][v] = CShortVertex{a->Vertices[v].Stok, a->Vertices[v].Norm};
  }
  for (int v = 0; v < a->nVertices; v += 2) a->Vertices[v].tag = 1;
  for (int f = 0; f < a->nFaces; f += 3) a->Faces[f].tag = a->Faces[f].tag2 = 1;
  Scene.World[0] = a;
  Scene.World[1] = Box(2, 0);
  Scene.WorldTrees[1] = new CTree;
  Scene.WorldTrees[1]->Root = new CNode(nullptr, 0);
  CObject3D* s = new CObject3D;
  s->OpenSphere(1, 6);
  s->Coo = CVector{0, 3, 0};
  Scene.World[2] = s;
  Scene.nbWorld = 3;
  Scene.Added[0] = Box(5, 0);
  Scene.Added[1] = Box(7, 0);
  Scene.Added[1]->Impostor = 0;  // an instance showing the first one's mesh
  Scene.nbAdded = 2;
  for (int i = 0; i < 2; ++i) {
    CLight3D& l = Render.lights[i];
    l.pos[0] = (float)i, l.pos[1] = 4, l.pos[2] = 0;
    l.color[0] = l.color[1] = l.color[2] = 1;
    l.range = 10, l.attenuation = 0.5f;
  }
  Render.lightCount = Scene.nbLights = 2;
  Scene.Vegetals[0].Near = new CVegetal;
  Scene.nbVegetals = 1;
  for (int k = 0; k < BANK_SLOTS; ++k) Bank_Object[k] = Box((float)k, -3);
  InitShaping();
  if (AnimCarveKeys(&Anim, 4)) Anim.nbFrames = 3;

  Scene.Focus = (modes >> 4) & 3;
  Scene.FocusOld = 0;
  Scene.VertexTagsMode = (modes >> 2) & 1;
  Scene.FacesMode = (modes >> 3) & 1;
  TOGGLE_ADDED = modes & 1;
  TOGGLE_SELECTION = (modes >> 1) & 1;
  TOGGLE_AMPOULES = (modes >> 6) & 1;
  TOGGLE_GREEN = (modes >> 7) & 1;
  SelectedLight = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
}

void EmptyScene() {
  for (CObject3D*& b : Bank_Object) DeleteObject(b), b = nullptr;
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Renderer = nullptr;
  Scene.Clean();
  Scene.nbWorld = Scene.nbAdded = Scene.nbVegetals = 0;
  Render.lightCount = Scene.nbLights = 0;
  Scene.Focus = Scene.FocusOld = -1;
  Scene.VertexTagsMode = Scene.FacesMode = 0;
  TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_AMPOULES = TOGGLE_GREEN = TOGGLE_TREEEDIT = 0;
  PGActif.style = PGActif.application = 0;
  memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  AnimReleaseKeys(&Anim);
  Anim.nbFrames = 0;
  SHAPING.Free();
}

void Check(bool ok) {
  if (!ok) abort();
}

long Elements(CObject3D* const* table, int count) {
  long n = 0;
  for (int i = 0; i < count; ++i)
    if (table[i]) n += (long)table[i]->nVertices + table[i]->nFaces;
  return n;
}

void CheckTable(CObject3D* const* table, int count) {
  Check(count >= 0 && count <= SCENE_OBJECTS);
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = table[i];
    if (!o) continue;
    Check(o->nVertices >= 0 && o->nFaces >= 0 && (o->nFaces == 0 || o->Faces));
    for (int f = 0; f < o->nFaces; ++f) Check(FaceCornersValid(*o, o->Faces[f]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > FuzzInputRoom(kMaxInput)) return 0;
  const long most = FuzzLargeMode() ? kLargeMaxElements : kMaxElements;
  FillScene(data[0]);
  for (const std::string& line : Lines(data + 1, size - 1)) {
    if (Elements(Scene.World, Scene.nbWorld) + Elements(Scene.Added, Scene.nbAdded) > most) break;
    std::vector<char> copy(line.begin(), line.end());
    copy.push_back(0);
    const unsigned char r = script_command(copy.data(), &Scene);
    Check(r == 0 || r == 1);
    CheckTable(Scene.World, Scene.nbWorld);
    CheckTable(Scene.Added, Scene.nbAdded);
    Check(Render.lightCount >= 0 && Render.lightCount <= RENDER_LIGHTS);
  }
  EmptyScene();
  return 0;
}
