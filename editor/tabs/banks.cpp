// The object banks: the bank list, the banks' scenes with their decoding
// workers, the bank object files and the texture look-up of the edited scene.
#include "editor/tabs/banks.h"

#include <dirent.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "editor/state/banks.h"      // Required for: Bank_Object, BANK_SLOTS
#include "editor/text/editinput.h"   // Required for: LEVELEDIT_TIME_DT
#include "foundation/globals.h"      // Required for: ExecutablePath, SHADOW_LENGTH_VALUE
#include "foundation/list.h"         // Required for: CList
#include "foundation/text.h"         // Required for: str_clean
#include "image/imagedata.h"         // Required for: CFileReplace, ReadWholeFile
#include "mesh/object/object3d.h"
#include "platform/kit/log.h"        // Required for: kit::LogLine()
#include "render/api.h"              // Required for: Render, CLightmap
#include "render/texture.h"          // Required for: CTextureAPIContainer
#include "scene/anim.h"              // Required for: anim_class, AnimReleaseKeys
#include "scene/qel.h"               // Required for: QEL, Scene, SCENE_SLOTS

std::atomic<int> threadingtex{0};
std::vector<BANK*> BankFolder;
int BankFolderIndex = -1;
int BankFolderList = 0;
int texdam = 0;
int TAG_SELECT_BANKNAME = 0;

static_assert((int)BANK_TEXTURE_SLOTS == (int)SCENE_SLOTS, "a bank job per scene slot");

namespace {

// Longest bank line kept: the path and name fields hold 2047 characters.
constexpr size_t kLongestLine = BANK_TEXT_SIZE - 1;
// Whole bank object files above this size are refused.
constexpr size_t kLargestBankFile = size_t(1) << 30;
// Flags of a bank's scene load: textures stay packed, no animation installed.
constexpr unsigned kBankLoadFlags = 0xA8004;

void SleepMs(int ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

// Side of the placeholders and flat bump maps.
constexpr int kFlat = 16;
// The browser's checkerboard and the surface a thumbnail is drawn into.
constexpr int kChecker = 1089;
constexpr int kThumbnailTarget = 50039;
// Vertex format of a thumbnail's buffer.
constexpr unsigned kThumbnailFormat = 0xA0008D;

// Key frames a bank's scene file carries are read here and dropped.
anim_class BankAnim;

void TakeAtlas(BankAtlas& to) {
  to.list = Render.lightmaps;
  memcpy(to.grid, Render.lightmapGrid, sizeof to.grid);
  to.cells = Render.lightmapCells;
  to.lane = Render.lightmapLane;
  to.current = Render.currentLightmap;
  memcpy(to.lanePage, Render.lanePage, sizeof to.lanePage);
}

void PutAtlas(const BankAtlas& from) {
  Render.lightmaps = from.list;
  memcpy(Render.lightmapGrid, from.grid, sizeof Render.lightmapGrid);
  Render.lightmapCells = from.cells;
  Render.lightmapLane = from.lane;
  Render.currentLightmap = from.current;
  memcpy(Render.lanePage, from.lanePage, sizeof Render.lanePage);
}

void UseContainers(CTextureAPIContainer* textures, CTextureAPIContainer* lightmaps) {
  Render.Flush();
  if (textures) Render.SetTextureContainer(textures);
  else Render.textureContainer = nullptr;
  if (lightmaps) Render.SetLightmapContainer(lightmaps);
  else Render.lightmapContainer = nullptr;
}

CVertexBuffer* thumbnailEffect = nullptr;
bool thumbnailTried = false;

// Lit from "LightDir" over the "Ambient" floor, the texture times the light.
const char kThumbnailEffect[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX WORLD;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR LightDir;\n"
    "VECTOR Color;\n"
    "VECTOR Ambient;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "oPos = p *4 VIEWPROJ;\n"
    "[DIFFUSE]\n"
    "n = iNorm *3 WORLD;\n"
    "n.w = 0.0;\n"
    "l = LightDir;\n"
    "l.w = 0.0;\n"
    "k.x = l | n;\n"
    "k.x = clamp(k.x, 0.0, 1.0);\n"
    "c = Color * k.x;\n"
    "c = c + Ambient;\n"
    "c = clamp(c, 0.0, 1.0);\n"
    "c.w = 1.0;\n"
    "oDiffuse = c;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = iTexture0.xy;\n"
    "[SHADER]\n"
    "t = sample(0, Tex0.xy);\n"
    "t.xyz = t.xyz * Diffuse.xyz;\n"
    "Out = t;\n"
    "[RENDER_STATE]\n"
    "Blend False\n"
    "Texture[0] Tex\n"
    "ZBuffer True\n"
    "ZBufferWrite True\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

}  // namespace

CVertexBuffer* BankThumbnailEffect() {
  if (thumbnailEffect || thumbnailTried) return thumbnailEffect;
  thumbnailTried = true;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->BasicEffect();
  // The compiler may write into its text: it gets its own copy.
  std::string text(kThumbnailEffect);
  FreeShaderMessage(vb->SetVertexProgram(&text[0]));
  if (!vb->effect || !(vb->format & VB_EFFECT)) {
    vb->Release();
    delete vb;
    return nullptr;
  }
  vb->resetAssignation();
  vb->setTextureAssociation("Tex", CVertexBuffer::TEXTURE_NT);
  thumbnailEffect = vb;
  return vb;
}

void ReleaseBankThumbnailEffect() {
  if (thumbnailEffect) {
    thumbnailEffect->Release();
    delete thumbnailEffect;
  }
  thumbnailEffect = nullptr;
  thumbnailTried = false;
}

BankParts& BANK::Parts() {
  if (!parts) parts = new BankParts;
  return *parts;
}

void BANK::enter() {
  if (depth++ > 0) return;
  if (!textures) textures = new CTextureAPIContainer;
  if (!lightmaps) lightmaps = new CTextureAPIContainer;
  savedTextures = Render.textureContainer;
  savedLightmaps = Render.lightmapContainer;
  BankParts& p = Parts();
  TakeAtlas(p.saved);
  UseContainers(textures, lightmaps);
  PutAtlas(p.atlas);
}

void BANK::leave() {
  if (depth <= 0 || --depth > 0) return;
  BankParts& p = Parts();
  TakeAtlas(p.atlas);
  UseContainers(savedTextures, savedLightmaps);
  PutAtlas(p.saved);
  savedTextures = savedLightmaps = nullptr;
}

void BANK::uploadSlot(int j) {
  if (!scene || j < 0 || j >= BANK_TEXTURE_SLOTS) return;
  enter();
  const TextureSlot& t = scene->Textures[j];
  Render.FreeTexture(j);
  if (t.Present && t.Pixels && t.Width > 0 && t.Height > 0)
    Render.CreateTexture(j, t.Width, t.Height, (char*)t.Pixels, t.Width, t.Height, TEXTURE_KEEP_ALPHA);
  const TextureSlot& b = scene->BumpMaps[j];
  if (b.Present && b.Pixels && b.Width > 0 && b.Height > 0) {
    scene->CreateBumpMap(j, (char*)b.Pixels, b.Width, b.Height);
  } else {
    char flat[kFlat * kFlat];
    memset(flat, 0x80, sizeof flat);
    scene->CreateBumpMap(j, flat, kFlat, kFlat);
  }
  leave();
}

void* threadunpack(void* p) {
  BankJob* job = static_cast<BankJob*>(p);
  job->decoded = job->scene->UnpackTexture(job->slot);
  job->state.store(BANK_JOB_DONE, std::memory_order_release);
  return nullptr;
}

int BANK::startUnpack(int slot) {
  if (!scene || slot < 0 || slot >= BANK_TEXTURE_SLOTS) return 0;
  BankJob& job = Parts().jobs[slot];
  if (job.started || job.state.load(std::memory_order_acquire) != BANK_JOB_IDLE) return 0;
  if (scene->TextureUnpacked[slot] == 1) return 0;
  job.scene = scene;
  job.slot = slot;
  job.decoded = 0;
  job.state.store(BANK_JOB_RUNNING, std::memory_order_relaxed);
  if (pthread_create(&job.thread, nullptr, threadunpack, &job) != 0) {
    job.state.store(BANK_JOB_IDLE, std::memory_order_relaxed);
    return 0;
  }
  job.started = true;
  threadingtex.fetch_add(1);
  return 1;
}

int BANK::handOver(bool upload) {
  if (!parts) return 0;
  int n = 0;
  for (int j = 0; j < BANK_TEXTURE_SLOTS; ++j) {
    BankJob& job = parts->jobs[j];
    if (job.state.load(std::memory_order_acquire) != BANK_JOB_DONE) continue;
    if (job.started) {
      pthread_join(job.thread, nullptr);
      threadingtex.fetch_sub(1);
    }
    job.started = false;
    job.state.store(BANK_JOB_HANDED, std::memory_order_relaxed);
    if (job.decoded) LEVELEDIT_TIME_DT = 1.0f;
    if (upload) uploadSlot(j);
    ++n;
  }
  return n;
}

void BANK::joinWorkers(bool upload) {
  if (!parts) return;
  for (BankJob& job : parts->jobs) {
    if (!job.started) continue;
    pthread_join(job.thread, nullptr);
    job.started = false;
    threadingtex.fetch_sub(1);
  }
  handOver(upload);
}

void BANK::showObject(int i) {
  if (!scene || leaving || i < 0 || i >= BANK_SHOWN_OBJECTS || i >= scene->nbAdded) return;
  unsigned char& shown = Parts().objectShown[i];
  if (shown) return;
  shown = 1;
  const CObject3D* o = scene->Added[i];
  if (!o || !o->Faces) return;
  for (int f = 0; f < o->nFaces; ++f) startUnpack(o->Faces[f].nT);
}

int BANK::load() {
  leaving = 0;
  unpackNext = 0;
  joinWorkers(false);
  enter();
  if (scene) releaseScene();
  scene = new QEL;
  BankParts& p = Parts();
  memset(p.objectShown, 0, sizeof p.objectShown);
  scene->Renderer = &Render;
  scene->anim = &BankAnim;
  scene->ResetWorldObjectsAndTextures();
  scene->SetEnviroPrecalc(scene->environmentTexture);
  for (int code : {18, 16, 3, 6, 27}) scene->SetParams(code);
  scene->SetShadowVolumeLength(SHADOW_LENGTH_VALUE);
  scene->SuperRendu = Scene.SuperRendu;
  unsigned flags = Scene.loadOptions + kBankLoadFlags;
  if (Scene.SuperRendu == 1) flags += 16384;
  const int read = scene->Load(path, flags);
  if (BankAnim.allocated) AnimReleaseKeys(&BankAnim);
  memset(&BankAnim, 0, sizeof BankAnim);
  if (!read) {
    releaseScene();
    leave();
    return 0;
  }
  // The scene's own deferred decoding stops here: the bank's workers decode
  // its slots, and a slot decoded meanwhile is handed over like theirs.
  scene->WaitDeferredTextures();
  scene->DeferredPending = 0;
  unsigned char decoded[BANK_TEXTURE_SLOTS] = {};
  for (int s = 0; s < BANK_TEXTURE_SLOTS; ++s) {
    decoded[s] = scene->DeferredJobs[s].State.load(std::memory_order_acquire) == 666;
    scene->DeferredJobs[s].State.store(-1, std::memory_order_relaxed);
  }
  usedTextureCount = 0;
  unsigned char white[kFlat * kFlat * 4];
  memset(white, 0xFF, sizeof white);
  for (int s = 0; s < BANK_TEXTURE_SLOTS; ++s) {
    const bool used = scene->Textures[s].Present != 0;
    if (used) {
      p.usedTextures[usedTextureCount++] = s;
      Render.CreateTexture(s, kFlat, kFlat, (char*)white, kFlat, kFlat, 0);
      scene->CreateBumpMap(s, (char*)white, kFlat, kFlat);
    }
    p.jobs[s].state.store(!used ? BANK_JOB_HANDED : decoded[s] ? BANK_JOB_DONE : BANK_JOB_IDLE,
                          std::memory_order_relaxed);
  }
  // Only the objects the bank has.
  for (int i = 0; i < 2 && i < scene->nbAdded; ++i) showObject(i);
  // Every worker started here ends before the bank is shown.
  for (;;) {
    bool running = false;
    for (const BankJob& job : p.jobs)
      if (job.state.load(std::memory_order_acquire) == BANK_JOB_RUNNING) running = true;
    if (!running) break;
    SleepMs(5);
  }
  joinWorkers();
  LEVELEDIT_TIME_DT = 1.0f;
  leave();
  loaded = 1;
  return 1;
}

void BANK::releaseScene() {
  if (!scene) return;
  scene->CleanWorld = scene->QELFields::CleanAdded = scene->CleanLights = scene->CleanVegetals = 1;
  scene->CleanTextures = scene->CleanInsideFiles = scene->CleanLightmapData = 1;
  scene->Clean();
  delete scene;
  scene = nullptr;
}

void BANK::free() {
  // A worker may still write into the scene: it ends before the scene does.
  joinWorkers(false);
  if (scene || textures || lightmaps) {
    enter();
    releaseScene();
    Render.ReleaseLightmaps();
    textures->clean();
    leave();
  }
  delete textures;
  delete lightmaps;
  textures = lightmaps = nullptr;
  // Every worker has ended: the parts go (unless an enter is still open).
  if (depth == 0) {
    delete parts;
    parts = nullptr;
  } else if (parts) {
    parts->atlas = BankAtlas{};
    for (BankJob& job : parts->jobs) job.state.store(BANK_JOB_HANDED, std::memory_order_relaxed);
  }
  loaded = 0;
  selectedTexture = selectedObject = -1;
  angle = objectScroll = objectSpeed = textureScroll = textureSpeed = 0;
  usedTextureCount = 0;
}

int BANK::draw(int i) {
  if (!scene || i < 0 || i >= scene->nbAdded || i >= SCENE_OBJECTS) return 0;
  CObject3D* o = scene->Added[i];
  if (!o || !o->Vertices || !o->Faces || o->nVertices <= 0 || o->nFaces <= 0) return 0;
  if (!scene->AddedVB[i]) {
    enter();
    o->Radius = o->CalculateRadius();
    o->CalculateNormals(-1);
    scene->AddedVB[i] = Render.CreateMultiGroupFrom(o, kThumbnailFormat);
    leave();
  }
  const CMatrix savedView = Render.view, savedProj = Render.proj;

  // The surface over the checkerboard, in the editor's textures.
  Render.SetParams(9, kThumbnailTarget);
  Render.SetParams(8, 37);
  Render.ClearVideoAndZBuffer();
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  const int k = kThumbnailTarget - RENDER_TARGET_SURFACE;
  const float sw = (float)Render.secondaryWidth[k], sh = (float)Render.secondaryHeight[k];
  Render.SetTexture(kChecker);
  Render.Quad(0, 0, sw, sh, 0, 0, 1, 1, 1, 1, 1, 1);
  Render.Flush();

  enter();
  if (!Parts().objectShown[i] && !leaving) showObject(i);

  // The camera from the box: a flat object is seen from higher up.
  CVector lo = o->Vertices[0].Stok, hi = lo;
  for (int v = 1; v < o->nVertices; ++v) {
    const CVector& p = o->Vertices[v].Stok;
    lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
    hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
  }
  const float dx = hi.x - lo.x, dz = hi.z - lo.z, height = hi.y - lo.y;
  float t = sqrtf(dx * dx + dz * dz);
  if (t < 2) t = 2;
  const float h = height / 2, c = hi.y - h;
  const float D = o->Radius * 2 / 3 + h + t;
  const bool flat = !(height >= 0.2f * t || t <= 0.5f);
  const CVector eye = flat ? CVector{0, c - 3.2f, D / 6} : CVector{0, c - 0.5f, D / 2};
  const CVector target{0, c, 0};

  CVertexBuffer* fx = BankThumbnailEffect();
  CVertexBuffer* vb = scene->AddedVB[i];
  if (fx && vb) {
    CMatrix view;
    view.View(eye, target - eye, 0);
    Render.LoadViewMatrix(view);
    Render.SetProjection();
    CMatrix id;
    id.Id();
    fx->setMatrix("REFLEC", id);
    fx->setMatrixViewProj("VIEWPROJ");
    CMatrix world;
    world.Id();
    world.RotationDegre(0, i * 0.973894f + angle, 0);
    fx->setMatrix("WORLD", world);
    CVector light{1, -1, 0};
    light.Normalise();
    fx->setVector("LightDir", light);
    fx->setRGB("Color", 1, 1, 1);
    fx->setRGB("Ambient", 0.5f, 0.5f, 0.5f);
    for (int code : {264, 16, 257}) Render.SetParams(21, code);
    Render.SetParams(6, 1);
    Render.SetParams(1, 1);
    Render.SetParams(4, 0);
    Render.SetEffect(fx);
    Render.SetVertexBuffer(vb);
    Render.DrawVertexBuffer();
    Render.SetParams(4, 1);
    Render.SetParams(4, 5);
    Render.SetParams(21, 265);
  }
  Render.SetEffect(nullptr);
  Render.SetEffectContext(nullptr);
  Render.SetParams(9, RENDER_TARGET_WINDOW);
  leave();
  Render.LoadViewMatrix(savedView);
  Render.LoadProjMatrix(savedProj);
  return 1;
}

int BANK::set() {
  char* dot = strchr(name, '.');
  if (!dot) return (int)strlen(name);
  *dot = 0;
  return (int)(dot - name);
}

void freeBankFolder() {
  for (BANK* b : BankFolder) delete b;
  BankFolder.clear();
  BankFolderIndex = -1;
  BankFolderList = 0;  // read again when the browser next opens
}

int loadBankFolder() {
  freeBankFolder();
  char listPath[BANK_TEXT_SIZE];
  if (snprintf(listPath, sizeof listPath, "%s/Banks/banklist.txt", ExecutablePath) >= (int)sizeof listPath) return 0;
  FILE* f = fopen(listPath, "rb");
  if (!f) return 0;
  std::string line;
  bool more = true;
  while (more) {
    line.clear();
    int c;
    // A line too long to be a bank is skipped: its characters past the longest
    // kept are not held.
    while ((c = fgetc(f)) != EOF && c != '\n')
      if (line.size() <= kLongestLine) line.push_back((char)c);
    more = c != EOF;
    if (line.size() > kLongestLine || line.find('\0') != std::string::npos) continue;
    char text[BANK_TEXT_SIZE];
    memcpy(text, line.data(), line.size());
    text[line.size()] = 0;
    str_clean(text);
    if (!text[0]) continue;
    if ((int)BankFolder.size() >= BANK_LIST_MAX) {
      char note[96];
      snprintf(note, sizeof note, "Bank list: the lines past its first %d banks are left out", BANK_LIST_MAX);
      kit::LogLine("banks", note);
      break;
    }
    BANK* b = new BANK;
    if (snprintf(b->path, sizeof b->path, "%s/Banks/%s", ExecutablePath, text) >= (int)sizeof b->path) {
      delete b;  // a path that does not fit is refused
      continue;
    }
    snprintf(b->name, sizeof b->name, "%s", text);
    BankFolder.push_back(b);
  }
  fclose(f);
  for (BANK* b : BankFolder) b->set();
  BankFolderIndex = BankFolder.empty() ? -1 : 0;
  return (int)BankFolder.size();
}

int isDirUnix(const struct dirent* entry) {
  struct stat info;
  if (!entry || stat(entry->d_name, &info) != 0) return -1;
  return (info.st_mode & S_IFMT) == S_IFDIR ? 1 : 0;
}

int GetTextureIdentical(const char* a, const char* b, int width, int height) {
  if (width <= 0) return 1;
  if (height <= 0) return 1;
  return memcmp(a, b, (size_t)width * (size_t)height * 4) == 0;
}

int GetTextureIfExist(const char* pixels, int width, int height) {
  if (width <= 0 || height <= 0) {
    int last = -1;
    for (int s = 0; s < SCENE_SLOTS; ++s)
      if (Scene.Textures[s].Present && Scene.Textures[s].Width == width && Scene.Textures[s].Height == height)
        last = s;
    return last;
  }
  if (!pixels) return -1;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const TextureSlot& t = Scene.Textures[s];
    if (!t.Present || !t.Pixels || t.Width != width || t.Height != height) continue;
    if (GetTextureIdentical((const char*)t.Pixels, pixels, width, height)) return s;
  }
  return -1;
}

namespace {

bool BankFileName(int n, char* out, size_t size) {
  if (n < 0 || n >= BANK_SLOTS) return false;
  return snprintf(out, size, "%s/bank%d.tmp", ExecutablePath, n) < (int)size;
}

// Bounded little-endian reads over the whole file.
struct BankReader {
  const unsigned char* p;
  size_t size, at = 0;
  int32_t Int() {
    int32_t v;
    memcpy(&v, p + at, 4);
    at += 4;
    return v;
  }
  float Float() {
    float v;
    memcpy(&v, p + at, 4);
    at += 4;
    return v;
  }
};

// V, F, K, kind, bits, environment, reflection and L; then the script,
// vertices, keys and faces.
constexpr int64_t kHeaderBytes = 8 * 4;

}  // namespace

CObject3D* LoadBank(int n) {
  char name[BANK_TEXT_SIZE];
  if (!BankFileName(n, name, sizeof name)) return nullptr;
  size_t size = 0;
  unsigned char* data = ReadWholeFile(name, &size, kLargestBankFile);
  if (!data) return nullptr;
  BankReader r{data, size};
  if ((int64_t)size < kHeaderBytes) {
    ::free(data);
    return nullptr;
  }
  const int32_t V = r.Int(), F = r.Int(), K = r.Int();
  const int32_t kind = r.Int(), bits = r.Int(), env = r.Int(), reflection = r.Int();
  const int32_t L = r.Int();
  const int64_t script = L > 0 ? L : 0;
  const bool counts = V > 0 && F > 0 && K >= 0 && K <= MAX_KEYS;
  // With the counts in range the sum stays far inside 64 bits.
  const int64_t total =
      counts ? kHeaderBytes + script + (int64_t)V * 20 + (int64_t)K * V * 12 + (int64_t)F * 32 : -1;
  if (total != (int64_t)size) {
    ::free(data);
    return nullptr;
  }
  // Faces first: a corner outside the vertices refuses the file.
  const size_t faces = size - (size_t)F * 32;
  for (int32_t f = 0; f < F; ++f) {
    BankReader q{data, size, faces + (size_t)f * 32};
    for (int c = 0; c < 3; ++c) {
      const int32_t v = q.Int();
      if (v < 0 || v >= V) {
        ::free(data);
        return nullptr;
      }
    }
  }
  CObject3D* o = new CObject3D;
  o->Init(V, F);
  o->Status = kind;
  o->Status2 = bits;
  o->Env = env == 1;
  o->ReflectBuild = reflection;
  // K names, one terminator each: zeros after the data keep every name inside
  // the buffer when the data holds fewer terminators.
  o->AnimString = (char*)calloc((size_t)script + (size_t)K + 1, 1);
  memcpy(o->AnimString, data + r.at, (size_t)script);
  r.at += (size_t)script;
  for (int32_t i = 0; i < V; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok.x = r.Float(), v.Stok.y = r.Float(), v.Stok.z = r.Float();
    v.Map.x = r.Float(), v.Map.y = r.Float();
  }
  o->nKeys = K;
  for (int32_t k = 0; k < K; ++k) {
    o->Keys[k] = new CShortVertex[V]();
    for (int32_t i = 0; i < V; ++i) {
      const float x = r.Float(), y = r.Float(), z = r.Float();
      o->Keys[k][i].InitStok(x, y, z);
    }
  }
  for (int32_t f = 0; f < F; ++f) {
    CFace& c = o->Faces[f];
    c.v0 = r.Int(), c.v1 = r.Int(), c.v2 = r.Int();
    c.nT = (short)r.Int();
    c.nT2 = (short)r.Int();
    c.ref = (unsigned char)r.Int();
    c.tag = r.Int();
    c.nL = r.Int();
  }
  ::free(data);
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

void SaveBank(int n) {
  char name[BANK_TEXT_SIZE];
  if (!BankFileName(n, name, sizeof name)) return;
  CObject3D* o = Bank_Object[n];
  if (!o) return;
  std::string out;
  auto putInt = [&](int32_t v) { out.append((const char*)&v, 4); };
  auto putFloat = [&](float v) { out.append((const char*)&v, 4); };
  const int V = o->Vertices ? o->nVertices : 0, F = o->Faces ? o->nFaces : 0;
  const int K = o->nKeys > 0 && o->nKeys <= MAX_KEYS ? o->nKeys : 0;
  for (int k = 0; k < K; ++k)
    if (!o->Keys[k]) return;
  putInt(V), putInt(F), putInt(K);
  putInt(o->Status), putInt(o->Status2);
  putInt(o->Env == 1 ? 1 : 0);
  putInt(o->ReflectBuild);
  const int L = anim_stringlen(o);
  putInt(L);
  if (L > 0) out.append(o->AnimString, (size_t)L);
  for (int i = 0; i < V; ++i) {
    const CVertex& v = o->Vertices[i];
    putFloat(v.Stok.x), putFloat(v.Stok.y), putFloat(v.Stok.z);
    putFloat(v.Map.x), putFloat(v.Map.y);
  }
  for (int k = 0; k < K; ++k)
    for (int i = 0; i < V; ++i) putFloat(o->Keys[k][i].Stok.x), putFloat(o->Keys[k][i].Stok.y), putFloat(o->Keys[k][i].Stok.z);
  for (int f = 0; f < F; ++f) {
    const CFace& c = o->Faces[f];
    putInt(c.v0), putInt(c.v1), putInt(c.v2);
    putInt(c.nT), putInt(c.nT2), putInt(c.ref), putInt(c.tag), putInt(c.nL);
  }
  CFileReplace file;
  if (!file.Begin(name)) return;
  if (fwrite(out.data(), 1, out.size(), file.File()) != out.size()) {
    file.Abort();
    return;
  }
  file.Commit();
}
