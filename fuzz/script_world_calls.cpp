// The world, rendering and effect built-ins called through the editor's table
// with argument records from the input: ints at their extremes and small,
// floats NaN and infinite, vectors and matrices null, short or whole, texts
// from a dictionary of "..", "/", "a/../b", names of 1,024 characters,
// stored-file names, font names and effect texts, probe orientations and the
// names of the calling function's variables (char arrays of 0, 3 and 4 w h - 1
// bytes, an int, a float, a vector, a text), and the names and references (65,536
// plus an index, up to and past the list) of a compiled program's functions of
// every parameter shape. The scene is small (named, tagged and grouped world and
// added objects, world object 0 skinned by a two-bone tree of four keys, added
// object 0 with two morph keys, a light, four clones: one with a palette, one with
// a physics body, a free slot and one of an object that is gone; a clone bank in
// use, two script shaders, a stored effect file and a stored "sky.png", two
// textures loaded from files of the scene's folder in slots 0 and 1, a backup of
// the objects, a filled script image slot) on the recording back end. After the
// calls one scene frame is drawn, then the calculated frame with the clones, the
// scene hooks and the draw callbacks, then the play stop, after which no hook,
// callback, selected shader function or clone record may still name a function.
// The scene folder and the user data folder's Fonts hold
// a symbolic link to a folder outside and a FIFO under names of the dictionary.
// No call may fault, a call may not replace a pending message, a refused call
// changes no table (the scene's, the renderer's lights, the particle banks and
// their counts, the 2D texts, fonts, quick balls, sprites, bolts and swarms; but
// a failed shader compile, whose slot keeps its buffer until freed; the texture
// slots' pixels), and the
// scene folder and the folder outside are the same after the input as before it.
// The user data folder (with a link to the folder outside and a FIFO where an
// export would go) may gain only what the FBX export writes: folders of mode 0700
// and regular ".fbx" and "texture_*.png" files in them; what was there stays, and
// what was written goes after the input.
// Input: calls of 15 bytes: the entry byte pair, a flags byte (bit 0 leaves a
// message pending before the call), one byte per argument (12 at most).
#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cube_object.h"
#include "key_chain.h"
#include "editor/prog/translate.h"
#include "editor/text/publicvalues.h"
#include "editor/toolkit/font3d.h"  // Required for: gen3d
#include "foundation/globals.h"     // Required for: ExecutablePath, parentdir
#include "foundation/runtime.h"     // Required for: IblissReset()
#include "mesh/object/object3d.h"
#include "recording_render.h"
#include "render/api.h"
#include "editor/toolkit/fonte.h"
#include "foundation/runtime.h"  // Required for: FONT
#include "scene/fogbolts.h"
#include "scene/particlebanks.h"
#include "modelling/bones/bonetree.h"
#include "mesh/object/physicobject.h"
#include "physics/prop.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene_fuzz.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/registry.h"
#include "scriptapi/script_images.h"
#include "scriptapi/view.h"
#include "fuzz/script_api.h"
#include "script/virtualtextfile.h"
#include "scriptapi/world/clonebanks.h"
#include "scriptapi/world/fonts.h"
#include "scriptapi/world/ibliss.h"  // Required for: InstallIbliss()
#include "scriptapi/world/quickballs.h"
#include "scriptapi/world/scenedata.h"
#include "scriptapi/world/shaders.h"
#include "scriptapi/world/sprites.h"
#include "scriptapi/world/text3d.h"
#include "scriptapi/world/textlist.h"
#include "scriptapi/world/worldtab.h"
#include "shader/vertexprogram.h"
#include "world_play.h"

namespace {

constexpr size_t kCallBytes = 15;
const char kStored[] = "plain.fx";
const char kPlainShader[] =
    "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[POSITION]\noPos = iPos *4 WORLD;\n[END]\n";
const char kPending[] = "Error pending before the call.";
const char kPendingFn[] = "fuzz";
const char kFailedCompile[] = "Can not compile shader: ";

// The registry lines of the family (tests/scriptapi/world/lines.txt) the table binds.
std::vector<int> Entries() {
  std::vector<int> entries;
  std::ifstream in(VELMORA_WORLD_LINES);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const int e = atoi(line.c_str());
    if (e < 0 || e >= REGISTRY_SIZE) __builtin_trap();
    const TranslationVars& row = Translate[e];
    if (row.kind == TR_FUNCTION && (row.int_function || row.float_function || row.program_function))
      entries.push_back(e);
  }
  if (entries.size() < 200) __builtin_trap();  // the list was not found
  return entries;
}

// A 4 x 4 picture of (200, 0, 0), made by PIL.
const unsigned char kSky[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x3c, 0xc1, 0x80, 0x00, 0x4c, 0x0c, 0x44, 0x71, 0x00, 0x28, 0xdc, 0x00, 0xd0,
    0x40, 0x3e, 0x6c, 0xe1, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An 8 x 8 RGBA picture, texel (x, y) = (32 x, 32 y, 200), alpha 255 where x + y
// is even and 36 x elsewhere (written by python3's zlib).
const unsigned char kTexels[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x06, 0x00, 0x00, 0x00, 0xc4, 0x0f, 0xbe, 0x8b, 0x00, 0x00, 0x00, 0x8a, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x15, 0xcc, 0x31, 0x15, 0x03, 0x51, 0x08, 0x45, 0xc1, 0x27, 0x85, 0x22, 0x42, 0x28,
    0x23, 0x03, 0x01, 0x11, 0x81, 0x84, 0x95, 0x80, 0x88, 0x15, 0x40, 0x89, 0x84, 0x94, 0x08, 0xc9, 0x39, 0x9b, 0xfb,
    0xab, 0xe9, 0x46, 0xd2, 0x3c, 0xa6, 0x79, 0x39, 0x86, 0xe6, 0x93, 0x58, 0x9a, 0xbb, 0x71, 0x35, 0x3f, 0xc9, 0x46,
    0x66, 0xf3, 0xb8, 0xcd, 0x3b, 0x30, 0x6d, 0xae, 0xc2, 0xb6, 0xf9, 0x2e, 0x4a, 0xce, 0xe0, 0x0c, 0x18, 0xce, 0x80,
    0xe5, 0x0c, 0xb8, 0x7e, 0x86, 0x60, 0x08, 0x86, 0x60, 0xc0, 0x0c, 0x06, 0xec, 0x60, 0x88, 0x33, 0x24, 0x43, 0x32,
    0x60, 0x24, 0x03, 0x56, 0x32, 0xe0, 0xe6, 0x19, 0x8a, 0xa1, 0x18, 0x8a, 0x01, 0xb3, 0x18, 0xb0, 0x8b, 0xa1, 0xce,
    0xd0, 0x0c, 0xcd, 0x80, 0xd1, 0x0c, 0x58, 0xcd, 0x80, 0xdb, 0x67, 0x58, 0x86, 0x65, 0x58, 0x06, 0xcc, 0x65, 0xc0,
    0x5e, 0x06, 0xfc, 0x03, 0xc7, 0xf0, 0x99, 0xa1, 0x8c, 0xf4, 0x15, 0x98, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e,
    0x44, 0xae, 0x42, 0x60, 0x82};

// Texture slots the scene loads from files, and the slots a refused call must leave.
constexpr int kLoadedSlots = 2, kWatchedSlots = 4;

std::string base, sceneFolder, outside;

void WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  fwrite(data, 1, size, f);
  fclose(f);
}

// Folders of the run's own: the scene's (str_directory_qel), the user data
// folder (parentdir, with Fonts), the program's and one outside them all. The
// scene folder and Fonts hold a picture or the font, a link to the folder
// outside and a FIFO.
void Folders() {
  static char folder[] = "/tmp/velmora_world_calls_XXXXXX";
  if (!mkdtemp(folder)) __builtin_trap();
  base = folder;
  sceneFolder = base + "/scene", outside = base + "/outside";
  const std::string user = base + "/user", fonts = user + "/Fonts";
  for (const std::string& d : {sceneFolder, outside, user, fonts, base + "/program"})
    if (mkdir(d.c_str(), 0700) != 0) __builtin_trap();
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", sceneFolder.c_str());
  snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s/program", base.c_str());
  WriteFile(sceneFolder + "/disk.fx", kPlainShader, strlen(kPlainShader));
  WriteFile(sceneFolder + "/plain.png", kSky, sizeof kSky);
  WriteFile(sceneFolder + "/texels.png", kTexels, sizeof kTexels);
  WriteFile(outside + "/sky.png", kSky, sizeof kSky);
  std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
  WriteFile(fonts + "/tahoma.ttf", bytes.data(), bytes.size());
  WriteFile(outside + "/link.ttf", bytes.data(), bytes.size());
  if (symlink((outside + "/sky.png").c_str(), (sceneFolder + "/link.png").c_str()) != 0) __builtin_trap();
  if (symlink((outside + "/link.ttf").c_str(), (fonts + "/link.ttf").c_str()) != 0) __builtin_trap();
  if (symlink(outside.c_str(), (sceneFolder + "/out").c_str()) != 0) __builtin_trap();
  if (mkfifo((sceneFolder + "/fifo.png").c_str(), 0600) != 0) __builtin_trap();
  if (mkfifo((fonts + "/fifo.ttf").c_str(), 0600) != 0) __builtin_trap();
  if (symlink(outside.c_str(), (user + "/linked").c_str()) != 0) __builtin_trap();
  if (mkdir((user + "/pipe").c_str(), 0700) != 0) __builtin_trap();
  if (mkfifo((user + "/pipe/scene.fbx").c_str(), 0600) != 0) __builtin_trap();
  if (symlink((outside + "/sky.png").c_str(), (user + "/pipe/texture_scene_0.png").c_str()) != 0) __builtin_trap();
}

// A folder's entries with their kind, size and change time.
std::map<std::string, std::string> Listing(const std::string& folder) {
  std::map<std::string, std::string> out;
  DIR* d = opendir(folder.c_str());
  if (!d) __builtin_trap();
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (lstat((folder + "/" + e->d_name).c_str(), &st) != 0) continue;
    out[e->d_name] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                     std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  }
  closedir(d);
  return out;
}

// The entries below folder, by their path from it, each with its kind and,
// for a folder, its mode bits.
void Tree(const std::string& folder, const std::string& at, std::map<std::string, mode_t>* out) {
  DIR* d = opendir((folder + at).c_str());
  if (!d) __builtin_trap();
  while (dirent* e = readdir(d)) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    const std::string path = at + "/" + e->d_name;
    struct stat st;
    if (lstat((folder + path).c_str(), &st) != 0) __builtin_trap();
    (*out)[path] = st.st_mode;
    if (S_ISDIR(st.st_mode)) Tree(folder, path, out);
  }
  closedir(d);
}

// Whether a file name is one the export writes: "<name>.fbx" or "texture_<name>_<k>.png".
bool ExportName(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  auto ends = [&](const char* tail) {
    const size_t n = strlen(tail);
    return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
  };
  return ends(".fbx") || (name.compare(0, 8, "texture_") == 0 && ends(".png"));
}

// Checks the user data folder against its first listing and removes what the
// input wrote (deepest first), so that every input starts from the same folder.
void UserFolderAfter(const std::map<std::string, mode_t>& before) {
  const std::string user = base + "/user";
  std::map<std::string, mode_t> now;
  Tree(user, "", &now);
  for (const auto& [path, mode] : before) {
    const auto it = now.find(path);
    if (it == now.end() || (it->second & S_IFMT) != (mode & S_IFMT)) {
      fprintf(stderr, "the user data folder lost or changed %s\n", path.c_str());
      __builtin_trap();
    }
  }
  for (auto it = now.rbegin(); it != now.rend(); ++it) {
    const std::string& path = it->first;
    if (before.count(path)) continue;
    const bool folder = S_ISDIR(it->second) && (it->second & 07777) == 0700;
    const bool file = S_ISREG(it->second) && ExportName(path);
    if (!folder && !file) {
      fprintf(stderr, "the user data folder gained %s (mode %o)\n", path.c_str(), unsigned(it->second));
      __builtin_trap();
    }
    if ((folder ? rmdir((user + path).c_str()) : unlink((user + path).c_str())) != 0) __builtin_trap();
  }
}

// Functions of every parameter shape the names and references reach; their
// bodies call nothing.
const char kFunctions[] =
    "{\nint gi;\nvoid f0()\n{\n}\nint fi(int a)\n{\nreturn a + 1;\n}\nfloat ff(float x)\n{\n"
    "return x * 2.0;\n}\nvoid fii(int a, int b)\n{\ngi = a + b;\n}\n"
    "void owner(int a, int b, matrix m)\n{\ngi = a;\n}\nvoid fv(vector v)\n{\ngi = 1;\n}\n"
    "void LOOP()\n{\n}\n}\n";

Program* Functions() {
  static Program* p = [] {
    Program* prog = new Program();
    VirtualTextFile f;
    f.Mem(kFunctions);
    if (!prog->ReadProgramFromFile(&f) || !prog->Prepare(Translate, script_fuzz::kClasses) || !prog->loop)
      __builtin_trap();
    f.Free();
    return prog;
  }();
  return p;
}

// The registry row whose text starts with head.
const TranslationVars& Row(const char* head) {
  for (int e = 0; e < REGISTRY_SIZE; e++)
    if (Translate[e].text && !strncmp(Translate[e].text, head, strlen(head))) return Translate[e];
  __builtin_trap();
}

void Open() {
  static bool opened = [] {
    InstallSceneFunctionRunner();
    ShaderInstallCompiler();
    InstallIbliss();
    FuzzOpenRecordingRender();
    Folders();
    return true;
  }();
  (void)opened;
}

void Build() {
  QEL& q = Scene;
  FuzzCleanScene(&q);
  q.Renderer = &Render;
  ActualScene = &Scene;
  LoadViewTab(nullptr, 0);
  LoadWorldTab(nullptr, 0);
  Camera.Init(0, 4, -12);
  Target.Init(0, 0, 0);
  q.World[q.nbWorld++] = FuzzCube(0, 1);
  q.World[q.nbWorld++] = FuzzCube(3, 2);
  q.Added[q.nbAdded++] = FuzzCube(-2, 1);
  q.Added[q.nbAdded++] = FuzzCube(1, 0.5f);
  // Names, tags, groups and visibility.
  const char* names[] = {"Walker", "door", "door", "TAG"};
  CObject3D* objects[] = {q.World[0], q.World[1], q.Added[0], q.Added[1]};
  for (int k = 0; k < 4; k++) {
    snprintf(objects[k]->Name, sizeof objects[k]->Name, "%s", names[k]);
    objects[k]->Layer = k % 2 + 1;
  }
  q.WorldTags[0] = 1, q.AddedTags[1] = 2;
  q.WorldVisible[0] = q.WorldVisible[1] = q.AddedVisible[0] = q.AddedVisible[1] = 1;
  // World object 0 skinned by a root and a bone pivoting at (0, 2, 0), four keys each.
  CTree* tree = FuzzKeyChain({0, 1}, 2, 30);
  q.WorldTrees[0] = tree;
  for (int i = 0; i < q.World[0]->nVertices; i++)
    SetBoneIndex(q.World[0]->Vertices[i], 0, (unsigned short)(q.World[0]->Vertices[i].Stok.y > 0 ? 1 : 0));
  // Added object 0 with two morph keys, the second twice the first.
  CObject3D* morph = q.Added[0];
  morph->nKeys = 2;
  for (int k = 0; k < 2; k++) {
    morph->Keys[k] = new CShortVertex[size_t(morph->nVertices)];
    for (int i = 0; i < morph->nVertices; i++) {
      morph->Keys[k][i].Stok = morph->Vertices[i].Stok * float(k + 1);
      morph->Keys[k][i].Norm = morph->Vertices[i].Norm;
    }
  }
  // Clones: 0 of the skinned object with a palette, 1 with a physics body, 2 a
  // free slot, 3 of an added object that is gone.
  const short sources[] = {0, 1, -1, 9};
  for (int c = 0; c < 4; c++) {
    q.resetClone(c);
    Clone& k = q.Clones[c];
    k.Source = sources[c];
    k.CloneKind = c == 3 ? 2 : 0;
    k.Position.Init(float(c), 1, 0);
    k.Scale.Init(1, 1, 1);
    k.WorldMatrix.Id();
  }
  q.Clones[0].Pivots = new CMatrix[2];
  q.Clones[0].Pivots[0].Id();
  q.Clones[0].Pivots[1].Id();
  q.clonePivotsLength[0] = 2;
  q.Clones[0].PivotsMode = 2;
  q.Clones[1].Prop = new CPhysicProp{new CPhysicObject, nullptr};
  q.nbClones = 4;
  memset(Render.lights, 0, sizeof Render.lights);
  CLight3D& l = Render.lights[0];
  l.pos[1] = 4;
  l.color[0] = l.color[1] = l.color[2] = 1;
  l.range = 12;
  l.enabled = 1;
  Render.lightCount = 1;
  // Textures read from files, as the scene's load does: slot 0 the red picture, slot 1
  // the 8 x 8 one with its alpha.
  SceneSlotsBind(&q);
  const std::string files[kLoadedSlots] = {sceneFolder + "/plain.png", sceneFolder + "/texels.png"};
  for (int slot = 0; slot < kLoadedSlots; ++slot)
    if (LoadTexture(slot, files[slot].c_str(), 100, 0, 0, 0, 0) != 1 || !q.Textures[slot].Pixels) __builtin_trap();
  q.SavingInsideFile(kStored, kPlainShader, int(strlen(kPlainShader)));
  q.SavingInsideFile("sky.png", reinterpret_cast<const char*>(kSky), int(sizeof kSky));
  // A backup of the objects and lights, and a script image of 4 x 4 pixels.
  script_save_scene(nullptr);
  IMAGE_DATAS& image = images[0];
  image.data = static_cast<unsigned char*>(malloc(64));
  for (int k = 0; k < 64; k++) image.data[k] = (unsigned char)(k % 4 == 0 ? 200 : k % 4 == 3 ? 255 : 0);
  image.width = image.height = 4;
  image.alpha = 1, image.grayscale = 0;
  // Bank 3 holds the clones; script shaders 0 and 1 the stored effect.
  Variable a[2];
  a[0].ival = 3;
  Row("int bankClonesSet(").int_function(a);
  for (int n = 0; n < 2; n++) {
    a[0] = Variable();
    a[0].ival = n;
    a[1] = Variable();
    a[1].text = const_cast<char*>(kStored);
    a[1].size = int(sizeof kStored);
    a[1].literal = 1;
    a[1].type = VAR_STRING;
    a[1].owns = 0;
    Row("int createShader(").int_function(a);
  }
  if (!q.ScriptShaders[0] || !q.ScriptShaders[1] || SCRIPT_RUNTIME_ERROR) __builtin_trap();
}

void Clear() {
  QEL& q = Scene;
  // The play stop: the backup, the script images, the swarms and the 3D text go.
  ScriptCleanSceneData();
  IblissReset();
  ScriptFreeImages();
  if (VB_3DTEXT) DELETEVERTEXBUFFER(VB_3DTEXT);
  VB_3DTEXT = VB_3DTEXTEDGES = nullptr;
  gen3d.clean();
  gen3dloaded = 0;
  namefontactual[0] = 0;
  for (int k = 0; k < 4; k++) q.WorldTags[k] = q.AddedTags[k] = 0, q.WorldVisible[k] = q.AddedVisible[k] = 0;
  script_free_all_shaders(nullptr);
  // Every slot: a palette or an object may be given past the count.
  q.resetClones();
  FreeCloneBanks();
  q.CleanWorld = q.QELFields::CleanAdded = q.CleanLights = q.CleanVegetals = 1;
  q.CleanTextures = q.CleanInsideFiles = q.CleanLightmapData = 1;
  q.Clean();
  memset(Render.lights, 0, sizeof Render.lights);
  Render.lightCount = 0;
  // The particle systems, swarms, bolts, fonts and 2D texts of the run.
  for (int b = 0; b < PARTICLE_BANKS; ++b) freeParticlesBank(b);
  pParticules = ParticlesBanks[0].systems;
  particles_bank = 0;
  IblissResetAll();
  for (ThunderBoltBank& bank : BanksOfThunderBolts) bank.ResetThunder();
  ThunderBoltsBank = 0;
  for (Fonte& font : fonts) {
    font.Free();
    font = Fonte();
  }
  FONT = -1;
  memset(list_text, 0, sizeof list_text);
  LoadViewTab(nullptr, 0);
  LoadWorldTab(nullptr, 0);
}

// What a refused call may not change: the scene's tables, the renderer's lights and
// the tables of the particle, text, font, quick-ball, sprite, bolt and swarm built-ins.
struct Tables {
  int world = 0, added = 0, clones = 0, lights = 0, renderLights = 0;
  std::vector<CObject3D*> objects;
  std::vector<CVertexBuffer*> shaders;
  std::string names;
  std::string lightBytes;
  std::vector<const void*> systems;  // every bank's slots, then the swarms
  std::vector<int> counts;           // live particles of each system, bolts of each bank, balls, sprites, fonts
  std::string texts;
  std::string texels;  // presence, size and pixels of the first texture slots

  static Tables Of() {
    const QEL& q = Scene;
    Tables t;
    t.world = q.nbWorld, t.added = q.nbAdded, t.clones = q.nbClones, t.lights = q.nbLights;
    t.renderLights = Render.lightCount;
    if (q.nbWorld < 0 || q.nbWorld > SCENE_OBJECTS || q.nbAdded < 0 || q.nbAdded > SCENE_OBJECTS) __builtin_trap();
    if (q.nbClones < 0 || q.nbClones > SCENE_CLONES) __builtin_trap();
    if (Render.lightCount < 0 || Render.lightCount > RENDER_LIGHTS) __builtin_trap();
    for (int i = 0; i < q.nbWorld; i++) t.objects.push_back(q.World[i]);
    for (int i = 0; i < q.nbAdded; i++) t.objects.push_back(q.Added[i]);
    for (CObject3D* o : t.objects)
      if (!o) __builtin_trap();
    t.shaders.assign(q.ScriptShaders, q.ScriptShaders + SCENE_SCRIPT_SHADERS);
    t.names.assign(&q.ScriptShaderNames[0][0], sizeof q.ScriptShaderNames);
    t.lightBytes.assign(reinterpret_cast<const char*>(Render.lights), sizeof(CLight3D) * size_t(Render.lightCount));
    t.counts.push_back(particles_bank);
    for (const BaseParticles& bank : ParticlesBanks)
      for (const particules* s : bank.systems) {
        t.systems.push_back(s);
        if (!s) continue;
        s->waitCalculation();  // a step may still run on its thread
        if (s->count < 0 || s->count > s->capacity) __builtin_trap();
        t.counts.push_back(s->count);
      }
    for (const WhiteMoon* w : Ibliss) t.systems.push_back(w);
    for (const ThunderBoltBank& bank : BanksOfThunderBolts) t.counts.push_back(bank.GetNBThunder());
    if (nQuickBalls < 0 || nQuickBalls > QUICKBALLS_MAX || nSpriteList < 0 || nSpriteList > SPRITES) __builtin_trap();
    t.counts.push_back(nQuickBalls);
    t.counts.push_back(nSpriteList);
    t.counts.push_back(FONT);
    for (const Fonte& font : fonts) t.counts.push_back(font.lastPage);
    t.texts.assign(reinterpret_cast<const char*>(list_text), sizeof list_text);
    for (int slot = 0; slot < kWatchedSlots; ++slot) {
      const TextureSlot& x = q.Textures[slot];
      const int head[3] = {x.Present, x.Width, x.Height};
      t.texels.append(reinterpret_cast<const char*>(head), sizeof head);
      if (x.Pixels && x.Width > 0 && x.Height > 0)
        t.texels.append(reinterpret_cast<const char*>(x.Pixels), size_t(x.Width) * size_t(x.Height) * 4);
    }
    return t;
  }
  // The same tables; with failedCompile, one empty shader slot may hold the buffer of
  // the failed compile, which it keeps until freed.
  bool Same(const Tables& o, bool failedCompile) const {
    int filled = 0;
    for (size_t k = 0; k < shaders.size(); ++k)
      if (shaders[k] != o.shaders[k]) filled += failedCompile && !shaders[k] && o.shaders[k] ? 1 : 2;
    return world == o.world && added == o.added && clones == o.clones && lights == o.lights &&
           renderLights == o.renderLights && objects == o.objects && filled <= 1 && names == o.names &&
           lightBytes == o.lightBytes && systems == o.systems && counts == o.counts && texts == o.texts &&
           texels == o.texels;
  }
};

const int kInts[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 13, 23, 24, 63, 64, 1023, 1024, 65536, INT_MAX,
                     65537, 65539, 65541, 70000, 16384, 16383};
const float kFloats[] = {NAN, INFINITY, -INFINITY, 0.0f, 0.5f, 1.0f, -1.0f, 12.0f, 1e30f, -1e-40f};

std::string Text(uint8_t b) {
  static const std::string words[] = {"..",
                                      "/",
                                      "../disk.fx",
                                      "a/../../disk.fx",
                                      std::string(200, 'n') + ".fx",
                                      kStored,
                                      "disk.fx",
                                      "missing.fx",
                                      "",
                                      "LOOP",
                                      kPlainShader,
                                      "[TECHNIQUE]\n[PASS0\n[POSITION]\noPos = ;",
                                      "/etc/passwd",
                                      "plain.fx/..",
                                      "\\..\\x",
                                      std::string(127, 'a'),
                                      "sky.png",
                                      "plain.png",
                                      "link.png",
                                      "fifo.png",
                                      "out/sky.png",
                                      "../outside/sky.png",
                                      "tahoma.ttf",
                                      "link.ttf",
                                      "fifo.ttf",
                                      "../Fonts/tahoma.ttf",
                                      "a/../b",
                                      std::string(1024, 'n'),
                                      "door",
                                      "Walker",
                                      "TAG",
                                      "I",
                                      "-y",
                                      "+Z",
                                      "Q",
                                      "-x",
                                      "+yy",
                                      "buf0",
                                      "buf3",
                                      "buf4x4",
                                      "buf64x48",
                                      "buf64x64",
                                      "gi",
                                      "gf",
                                      "gv",
                                      "gt",
                                      "exports",
                                      "scene",
                                      "exports/deep",
                                      "linked",
                                      "pipe",
                                      "Fonts",
                                      "exports/../linked",
                                      "f0",
                                      "fi",
                                      "ff",
                                      "fii",
                                      "owner",
                                      "fv"};
  return words[b % (sizeof words / sizeof words[0])];
}

// The calling function's variables the built-ins find by name: char arrays one
// byte short of 4 w h for pictures of 4 x 4, the 64 x 48 window and 64 x 64
// (and of 0 and 3 bytes), and globals of each published kind. Their values are
// put back before each input.
struct Names {
  std::string arrays[5];
  float vector[4] = {};
  Variable locals[5], globals[4];

  void Reset() {
    static const char* names[] = {"buf0", "buf3", "buf4x4", "buf64x48", "buf64x64"};
    static const int sizes[] = {0, 3, 4 * 4 * 4 - 1, 4 * 64 * 48 - 1, 4 * 64 * 64 - 1};
    for (int k = 0; k < 5; k++) {
      arrays[k].assign(size_t(sizes[k]) + 1, '\0');
      Variable& v = locals[k];
      v = Variable();
      v.name = const_cast<char*>(names[k]);
      v.type = VAR_STRING;
      v.text = &arrays[k][0];
      v.size = sizes[k];
      v.owns = 0;
    }
    static const char* globalNames[] = {"gi", "gf", "gv", "gt"};
    static const int types[] = {VAR_INT, VAR_FLOAT, VAR_STRUCT, VAR_STRING};
    for (int k = 0; k < 4; k++) {
      Variable& v = globals[k];
      v = Variable();
      v.name = const_cast<char*>(globalNames[k]);
      v.type = types[k];
      v.owns = 0;
    }
    globals[0].ival = 3;
    globals[1].fval = 0.5f;
    for (int k = 0; k < 4; k++) vector[k] = float(k);
    globals[2].struct_type = 0;
    globals[2].fdata = vector;
    globals[2].size = 12;
    globals[3].text = &arrays[1][0];
    globals[3].size = 3;
  }
};

void Draw() {
  Render.SetViewport(0, 0, 64, 48);
  Render.SetProjection();
  CMatrix view;
  view.View(Camera, Target - Camera, 0);
  Render.LoadViewMatrix(view);
  if (!Render.BEGIN()) __builtin_trap();
  Scene.Draw(Camera, Target, 64, 48, 0, false, false, false, false, 0, false);
  Render.END();
  FuzzPlayFrame(view);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> entries = Entries();
  Open();
  static const std::map<std::string, std::string> sceneBefore = Listing(sceneFolder), outsideBefore = Listing(outside);
  static const std::map<std::string, mode_t> userBefore = [] {
    std::map<std::string, mode_t> m;
    Tree(base + "/user", "", &m);
    return m;
  }();
  Build();
  static char lname[] = "LOOP";
  Fonction loop;
  loop.name = lname;
  // The compiled program's functions, found by name and by reference.
  loop.list_head = Functions()->loop->list_head;
  loop.table = Functions()->loop->table;
  static Names names;
  names.Reset();
  loop.vars = names.locals;
  loop.nvars = 5;
  loop.globals = names.globals;
  loop.nglobals = 4;
  Program program;
  program.running = &loop;
  function_in_execution = &loop;
  for (size_t p = 0; p + 3 <= size; p += kCallBytes) {
    const int e = entries[((data[p] << 8) | data[p + 1]) % entries.size()];
    const bool pending = data[p + 2] & 1;
    const TranslationVars& row = Translate[e];
    Variable args[MAX_PARAMETERS];
    float floats[MAX_PARAMETERS][16];
    std::string texts[MAX_PARAMETERS];
    const char* s = strchr(row.text, '(');
    for (int i = 0; s && *s && *s != ')' && i < MAX_PARAMETERS; i++) {
      s++;
      while (*s == ' ') s++;
      const uint8_t b = i < 12 && p + 3 + i < size ? data[p + 3 + i] : 0;
      Variable& a = args[i];
      a.owns = 0;
      if (!strncmp(s, "int", 3)) {
        a.ival = kInts[b % (sizeof kInts / sizeof kInts[0])];
      } else if (!strncmp(s, "float", 5)) {
        a.fval = kFloats[b % (sizeof kFloats / sizeof kFloats[0])];
      } else if (!strncmp(s, "vector", 6) || !strncmp(s, "matrix", 6)) {
        for (float& f : floats[i]) f = kFloats[(b >> 2) % (sizeof kFloats / sizeof kFloats[0])];
        a.fdata = (b & 3) == 0 ? nullptr : floats[i];
        a.size = (b & 3) == 1 ? 8 : (s[0] == 'v' ? 12 : 64);
        a.type = VAR_STRUCT;
      } else if (*s != ')') {
        texts[i] = Text(b >> 2);
        texts[i].resize(texts[i].size() + 256);  // room for a text the call writes
        a.text = (b & 3) == 3 ? nullptr : &texts[i][0];
        a.size = (b & 3) == 1 ? 0 : int(texts[i].size());
        a.literal = (b & 3) == 2;
        a.type = VAR_STRING;
      }
      s = strchr(s, ',');
      if (!s) break;
    }
    SCRIPT_RUNTIME_ERROR = pending ? kPending : nullptr;
    SCRIPT_RUNTIME_ERROR_FN = pending ? kPendingFn : nullptr;
    const Tables before = Tables::Of();
    if (row.int_function) row.int_function(args);
    else if (row.float_function) row.float_function(args);
    else row.program_function(args, &program);
    const Tables after = Tables::Of();
    if (pending && (SCRIPT_RUNTIME_ERROR != kPending || SCRIPT_RUNTIME_ERROR_FN != kPendingFn)) {
      fprintf(stderr, "entry %d replaced the pending message with \"%s\"\n", e, SCRIPT_RUNTIME_ERROR);
      __builtin_trap();
    }
    const bool failedCompile = SCRIPT_RUNTIME_ERROR && !strncmp(SCRIPT_RUNTIME_ERROR, kFailedCompile,
                                                                 sizeof kFailedCompile - 1);
    if (!pending && SCRIPT_RUNTIME_ERROR && !before.Same(after, failedCompile)) {
      fprintf(stderr, "entry %d refused (\"%s\") and changed a table\n", e, SCRIPT_RUNTIME_ERROR);
      __builtin_trap();
    }
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Draw();
  FuzzPlayStop();
  function_in_execution = nullptr;
  program.running = nullptr;
  loop.name = nullptr;
  loop.list_head = nullptr;
  loop.table = nullptr;
  loop.vars = loop.globals = nullptr;
  loop.nvars = loop.nglobals = 0;
  nShaderVariables = 0;
  Clear();
  if (Listing(sceneFolder) != sceneBefore || Listing(outside) != outsideBefore) {
    fprintf(stderr, "the scene folder or the folder outside changed\n");
    __builtin_trap();
  }
  UserFolderAfter(userBefore);
  return 0;
}
