// Script images and texture data.
#include "scriptapi/media/images.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "foundation/globals.h"       // Required for: SCENEMODULE
#include "foundation/runtime.h"       // Required for: ActualTextureScene
#include "foundation/scriptfiles.h"   // Required for: SCRIPT_FILES_READ_MAX
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "render/api.h"       // Required for: Render
#include "render/texture.h"   // Required for: TEXTURE_SLOTS, TEXTURE_KEEP_ALPHA
#include "scene/bumpmap.h"    // Required for: getnormalmapfromheightfield()
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES
#include "script/expression.h"      // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/script_images.h"  // Required for: images
#include "scriptapi/scriptfiles.h"
#include "scriptapi/tabstore.h"

namespace {

// "Error file %s not found.", kept as the pending message of its thread.
thread_local char missing_file[1200];

void RefuseMissing(const char* builtin, const char* name) {
  if (SCRIPT_RUNTIME_ERROR) return;
  snprintf(missing_file, sizeof missing_file, "Error file %.1100s not found.", name);
  ScriptRefuse(builtin, missing_file);
}

bool ImageSlot(int n, const char* name) {
  if (n >= 0 && n < SCRIPT_IMAGES) return true;
  ScriptRefuseOverbounds(name, n, SCRIPT_IMAGES);
  return false;
}

bool TextureSlotOk(int nt, const char* name) {
  if (nt >= 0 && nt < SCENE_SLOTS) return true;
  ScriptRefuseOverbounds(name, nt, SCENE_SLOTS);
  return false;
}

bool LibraryTexture(int nt, const char* name) {
  if (nt >= 0 && nt < TEXTURE_SLOTS) return true;
  ScriptRefuseOverbounds(name, nt, TEXTURE_SLOTS);
  return false;
}

bool SideOk(int side, const char* name) {
  if (side >= 1 && side <= SCRIPT_TEXTURE_SIDE_MAX) return true;
  ScriptRefuseOverbounds(name, side, SCRIPT_TEXTURE_SIDE_MAX);
  return false;
}

// A char array of the running function: 1 with its bytes, 0 for a variable of
// another type, -1 when none has that name.
int CharArray(const char* name, unsigned char** bytes, int* capacity) {
  Fonction* f = ScriptCallingFunction();
  Variable* v = f && name && name[0] ? f->QuelleVar(name) : nullptr;
  if (!v) return -1;
  if (v->type != VAR_STRING) return 0;
  *bytes = reinterpret_cast<unsigned char*>(v->text);
  *capacity = v->text && v->size > 0 ? v->size : 0;
  return 1;
}

// A char array with storage for need bytes (need >= 0): else -1 is the answer,
// with Overbounds for a short array.
bool ArrayFor(const char* var, long long need, const char* name, unsigned char** bytes) {
  int capacity = 0;
  if (CharArray(var, bytes, &capacity) != 1 || !*bytes || capacity <= 0) return false;
  if (need < 0 || need > capacity) {
    ScriptRefuseOverbounds(name, need, capacity);
    return false;
  }
  return true;
}

// w x h x bpp for sides within 0..8192, else -1 (Overbounds under name).
long long Bytes(int w, int h, int bpp, const char* name) {
  if (w < 0 || h < 0 || w > SCRIPT_TEXTURE_SIDE_MAX || h > SCRIPT_TEXTURE_SIDE_MAX) {
    ScriptRefuseOverbounds(name, w < 0 || w > SCRIPT_TEXTURE_SIDE_MAX ? w : h, SCRIPT_TEXTURE_SIDE_MAX);
    return -1;
  }
  return static_cast<long long>(w) * h * bpp;
}

size_t SlotBytes(const TextureSlot& t, int bpp) {
  return t.Width > 0 && t.Height > 0 ? static_cast<size_t>(t.Width) * static_cast<size_t>(t.Height) * bpp : 0;
}

// The slot's buffer, a zeroed one made when it has none; null without a size.
unsigned char* Buffer(TextureSlot& t, int bpp) {
  if (!t.Pixels) {
    const size_t n = ImageBytes(t.Width, t.Height, bpp);
    if (n) t.Pixels = static_cast<unsigned char*>(calloc(n, 1));
  }
  return t.Pixels;
}

unsigned BigEndian(const unsigned char* p) {
  return static_cast<unsigned>(p[0]) << 24 | static_cast<unsigned>(p[1]) << 16 | static_cast<unsigned>(p[2]) << 8 |
         p[3];
}

// The upper-cased extension of name.
int FormatOfName(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot ? ScriptImageFormat(dot + 1) : -1;
}

// The bytes a script names: a file stored in the acting scene first, then the
// scene folder's file, then the user data folder's. False when none reads.
bool ReadNamed(const char* builtin, const char* name, std::vector<unsigned char>* out) {
  if (!name || !name[0]) return false;
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(name) : nullptr) {
    if (!stored->data || stored->size <= 0) return false;
    out->assign(stored->data, stored->data + stored->size);
    return true;
  }
  for (int root : {SCRIPT_ROOT_SCENE, SCRIPT_ROOT_USER}) {
    if (!ScriptFileRoot(root)[0]) continue;
    long long size = 0;
    unsigned char* bytes = ScriptReadFile(builtin, root, name, SCRIPT_FILES_READ_MAX, &size);
    if (!bytes) continue;
    out->assign(bytes, bytes + (size > 0 ? size : 0));
    free(bytes);
    return true;
  }
  return false;
}

// The grey image as RGBA (a new buffer), or the image's own pixels.
std::vector<unsigned char> Rgba(const IMAGE_DATAS& im) {
  const size_t n = static_cast<size_t>(im.width) * im.height;
  if (!im.grayscale) return std::vector<unsigned char>(im.data, im.data + n * 4);
  std::vector<unsigned char> out(n * 4);
  for (size_t i = 0; i < n; ++i) out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = im.data[i], out[4 * i + 3] = 255;
  return out;
}

// Nearest-neighbour scaling of a picture of bpp bytes a pixel into a W x H buffer.
void Scale(const unsigned char* src, int sw, int sh, unsigned char* dst, int W, int H, int bpp) {
  for (int i = 0; i < H; ++i) {
    const long long sy = static_cast<long long>(sh) * i / H;
    for (int j = 0; j < W; ++j) {
      const long long sx = static_cast<long long>(j) * sw / W;
      memcpy(dst + (static_cast<size_t>(i) * W + j) * bpp, src + (static_cast<size_t>(sy) * sw + sx) * bpp,
             static_cast<size_t>(bpp));
    }
  }
}

// ---- Background loads ----

enum LoadKind { LOAD_TEXTURE = 0, LOAD_BUMP_HEIGHTS = 1, LOAD_BUMP_NORMALS = 2 };

void DecodeLoad(MediaJob& job) {
  int w = 0, h = 0;
  const long long count = static_cast<long long>(job.input.size());
  // Only a picture of the slot's size can land: no other is decoded.
  if (!ScriptImageHeaderSize(job.input.data(), count, job.param[1], &w, &h) || w != job.width || h != job.height)
    return;
  IMAGE_DATAS im = {};
  if (!ScriptDecodeImage(job.input.data(), static_cast<long long>(job.input.size()), job.param[1], &im)) return;
  const bool sized = im.width == job.width && im.height == job.height;
  const size_t n = static_cast<size_t>(im.width) * im.height;
  if (sized && job.param[0] == LOAD_BUMP_HEIGHTS && im.grayscale) {
    char* normals = getnormalmapfromheightfield(reinterpret_cast<char*>(im.data), im.width, im.height);
    if (normals) {
      job.output.assign(normals, normals + n * 4);
      job.ok = 1;
    }
    free(normals);
  } else if (sized && job.param[0] != LOAD_BUMP_HEIGHTS && !im.grayscale) {
    job.output.assign(im.data, im.data + n * 4);
    job.ok = 1;
  }
  ImageFree(&im);
}

// On the main thread: only into a scene that still exists, a slot still present
// at the image's size.
void ApplyLoad(MediaJob& job) {
  QEL* q = const_cast<QEL*>(static_cast<const QEL*>(job.scene));
  if (!job.ok || !MediaSceneExists(q) || job.slot < 0 || job.slot >= SCENE_SLOTS) return;
  const bool texture = job.param[0] == LOAD_TEXTURE;
  TextureSlot& t = texture ? q->Textures[job.slot] : q->BumpMaps[job.slot];
  if (t.Present != 1 || t.Width != job.width || t.Height != job.height) return;
  if (job.output.size() != SlotBytes(t, 4)) return;
  if (texture) {
    WaitTextureCompression(job.slot);
    unsigned char* p = Buffer(t, 4);
    if (!p) return;
    memcpy(p, job.output.data(), job.output.size());
    q->TextureUpdates[job.slot].TextureChanged = 1;
    return;
  }
  unsigned char* normals = static_cast<unsigned char*>(malloc(job.output.size()));
  if (!normals) return;
  memcpy(normals, job.output.data(), job.output.size());
  free(t.NormalMap);
  t.NormalMap = normals;
  q->TextureUpdates[job.slot].BumpChanged = 1;
}

// Queues the load of bytes into slot nt of the texture scene.
int QueueLoad(int nt, int kind, int format, std::vector<unsigned char>&& bytes) {
  QEL* q = ScriptTextureScene();
  const TextureSlot& t = kind == LOAD_TEXTURE ? q->Textures[nt] : q->BumpMaps[nt];
  auto job = MediaJobFor(MEDIA_JOB_IMAGE, q, nt, t.Width, t.Height, DecodeLoad, ApplyLoad);
  job->param[0] = kind;
  job->param[1] = format;
  job->input = std::move(bytes);
  MediaPoolInstall();
  MediaPoolSubmit(std::move(job));
  return 0;
}

bool LoadSlotPresent(int nt, int kind, const char* name) {
  if (!TextureSlotOk(nt, name)) return false;
  const QEL* q = ScriptTextureScene();
  return (kind == LOAD_TEXTURE ? q->Textures[nt] : q->BumpMaps[nt]).Present == 1;
}

int LoadFile(Variable* args, int kind, const char* name) {
  const int nt = ArgInt(args, 0);
  if (!TextureSlotOk(nt, name)) return -1;
  if (!LoadSlotPresent(nt, kind, name)) return 0;
  const char* file = ArgText(args, 1);
  const int format = FormatOfName(file);
  std::vector<unsigned char> bytes;
  if (format < 0 || !ReadNamed(name, file, &bytes)) return 0;
  return QueueLoad(nt, kind, format, std::move(bytes));
}

int LoadMem(Variable* args, int kind, const char* name) {
  const int nt = ArgInt(args, 0);
  if (!TextureSlotOk(nt, name)) return -1;
  unsigned char* bytes = nullptr;
  int capacity = 0;
  const int found = CharArray(ArgText(args, 2), &bytes, &capacity);
  if (found < 0) return -1;
  if (!LoadSlotPresent(nt, kind, name)) return 0;
  const int format = ScriptImageFormat(ArgText(args, 1));
  const int len = ArgInt(args, 3);
  if (found == 0 || format < 0 || !bytes) return 0;
  if (len < 0 || len > capacity) {
    ScriptRefuseOverbounds(name, len, capacity);
    return -1;
  }
  return QueueLoad(nt, kind, format, std::vector<unsigned char>(bytes, bytes + len));
}

// ---- Slots ----

QEL* Actual() { return ActualScene ? ActualScene : &Scene; }

// The present slot nt of q (bump map when bump), else null; nt outside the
// table: Overbounds and *refused.
TextureSlot* Present(QEL* q, int nt, bool bump, const char* name, bool* refused) {
  *refused = !TextureSlotOk(nt, name);
  if (*refused) return nullptr;
  TextureSlot& t = bump ? q->BumpMaps[nt] : q->Textures[nt];
  return t.Present == 1 ? &t : nullptr;
}

int SizeOf(Variable* args, QEL* q, bool bump, bool height, const char* name) {
  bool refused = false;
  const TextureSlot* t = Present(q, ArgInt(args, 0), bump, name, &refused);
  if (refused) return -1;
  return t ? (height ? t->Height : t->Width) : 0;
}

int Used(Variable* args, bool bump, const char* name) {
  const int nt = ArgInt(args, 0);
  if (!TextureSlotOk(nt, name)) return -1;
  const QEL* q = ScriptTextureScene();
  return (bump ? q->BumpMaps[nt] : q->Textures[nt]).Present;
}

// The pixel (x, y) of a present slot, or null (nothing to read or write).
TextureSlot* At(Variable* args, bool bump, const char* name, bool* refused) {
  TextureSlot* t = Present(ScriptTextureScene(), ArgInt(args, 0), bump, name, refused);
  const int x = ArgInt(args, 1), y = ArgInt(args, 2);
  if (!t || x < 0 || y < 0 || x >= t->Width || y >= t->Height) return nullptr;
  return t;
}

size_t Offset(const TextureSlot& t, Variable* args) {
  return static_cast<size_t>(ArgInt(args, 1)) + static_cast<size_t>(ArgInt(args, 2)) * static_cast<size_t>(t.Width);
}

int Peek(Variable* args, int channel, const char* name) {
  bool refused = false;
  const TextureSlot* t = At(args, false, name, &refused);
  if (refused) return -1;
  return t && t->Pixels ? t->Pixels[Offset(*t, args) * 4 + channel] : 0;
}

// Writes channels first..first+count-1 from args[3..].
int Poke(Variable* args, int first, int count, const char* name) {
  bool refused = false;
  TextureSlot* t = At(args, false, name, &refused);
  if (refused) return -1;
  unsigned char* p = t ? Buffer(*t, 4) : nullptr;
  if (!p) return 0;
  const size_t at = Offset(*t, args) * 4;
  for (int k = 0; k < count; ++k) p[at + first + k] = static_cast<unsigned char>(ArgInt(args, 3 + k) & 0xFF);
  ScriptTextureScene()->TextureUpdates[ArgInt(args, 0)].TextureChanged = 1;
  return 0;
}

// floodTexture and floodBump: the slot's own size, w x h x bpp bytes of the array.
int Flood(Variable* args, bool bump, const char* name) {
  QEL* q = ScriptTextureScene();
  bool refused = false;
  TextureSlot* t = Present(q, ArgInt(args, 0), bump, name, &refused);
  if (refused) return -1;
  const int bpp = bump ? 1 : 4, w = ArgInt(args, 2), h = ArgInt(args, 3);
  if (!t || w != t->Width || h != t->Height) return 0;
  unsigned char* src = nullptr;
  if (!ArrayFor(ArgText(args, 1), static_cast<long long>(SlotBytes(*t, bpp)), name, &src)) return -1;
  unsigned char* p = Buffer(*t, bpp);
  if (!p) return 0;
  if (!bump) WaitTextureCompression(ArgInt(args, 0));
  memcpy(p, src, SlotBytes(*t, bpp));
  (bump ? q->TextureUpdates[ArgInt(args, 0)].BumpChanged : q->TextureUpdates[ArgInt(args, 0)].TextureChanged) = 1;
  return 0;
}

int FloodImage(Variable* args, bool bump, const char* name) {
  QEL* q = ScriptTextureScene();
  bool refused = false;
  TextureSlot* t = Present(q, ArgInt(args, 0), bump, name, &refused);
  if (refused) return -1;
  const int img = ArgInt(args, 1);
  if (!ImageSlot(img, name)) return -1;
  const IMAGE_DATAS& im = images[img];
  if (!t || !im.data || im.width <= 0 || im.height <= 0 || (im.grayscale != 0) != bump) return 0;
  const int bpp = bump ? 1 : 4;
  unsigned char* p = Buffer(*t, bpp);
  if (!p) return 0;
  if (!bump) WaitTextureCompression(ArgInt(args, 0));
  Scale(im.data, im.width, im.height, p, t->Width, t->Height, bpp);
  (bump ? q->TextureUpdates[ArgInt(args, 0)].BumpChanged : q->TextureUpdates[ArgInt(args, 0)].TextureChanged) = 1;
  return 0;
}

// getData (into the array) and setData (into the slot): w x h x bpp bytes
// within both the array and the slot.
int Data(Variable* args, bool bump, bool intoSlot, const char* name) {
  bool refused = false;
  TextureSlot* t = Present(ScriptTextureScene(), ArgInt(args, 0), bump, name, &refused);
  if (refused) return -1;
  const int bpp = bump ? 1 : 4;
  const long long n = Bytes(ArgInt(args, 2), ArgInt(args, 3), bpp, name);
  if (n < 0) return -1;
  unsigned char* array = nullptr;
  if (!ArrayFor(ArgText(args, 1), n, name, &array)) return -1;
  if (!t || n == 0) return 0;
  if (n > static_cast<long long>(SlotBytes(*t, bpp))) {
    ScriptRefuseOverbounds(name, n, static_cast<long long>(SlotBytes(*t, bpp)));
    return -1;
  }
  if (intoSlot) {
    unsigned char* p = Buffer(*t, bpp);
    if (!p) return 0;
    if (!bump) WaitTextureCompression(ArgInt(args, 0));
    memcpy(p, array, static_cast<size_t>(n));
  } else if (t->Pixels) {
    memcpy(array, t->Pixels, static_cast<size_t>(n));
  } else {
    memset(array, 0, static_cast<size_t>(n));
  }
  return 0;
}

int InitSlot(Variable* args, bool bump, const char* name) {
  if (ScriptRefuseOnScriptThread(name)) return -1;
  const int nt = ArgInt(args, 0), w = ArgInt(args, 2), h = ArgInt(args, 3);
  if (!TextureSlotOk(nt, name) || !SideOk(w, name) || !SideOk(h, name)) return -1;
  unsigned char* src = nullptr;
  if (!ArrayFor(ArgText(args, 1), static_cast<long long>(w) * h * (bump ? 1 : 4), name, &src)) return -1;
  QEL* q = ScriptTextureScene();
  if (bump) {
    q->InitBump(nt, reinterpret_cast<char*>(src), w, h);
    if (q->TextureUpdates[nt].BumpChanged == 1) {
      q->TextureUpdates[nt].BumpChanged = 0;
      q->CreateBumpMap(nt, reinterpret_cast<char*>(q->BumpMaps[nt].Pixels), w, h);
    }
  } else {
    q->InitTexture(nt, reinterpret_cast<char*>(src), w, h);
    if (q->TextureUpdates[nt].TextureChanged == 1) {
      q->TextureUpdates[nt].TextureChanged = 0;
      q->UpdateTextureFromRaw(nt);
    }
  }
  return 0;
}

int LibTexture(Variable* args, bool mipmaps, const char* name) {
  if (ScriptRefuseOnScriptThread(name)) return -1;
  const int nt = ArgInt(args, 0), w = ArgInt(args, 2), h = ArgInt(args, 3);
  if (!LibraryTexture(nt, name)) return -1;
  const long long n = Bytes(w, h, 4, name);
  if (n < 0) return -1;
  unsigned char* src = nullptr;
  if (n > 0 && !ArrayFor(ArgText(args, 1), n, name, &src)) return -1;
  if (Render.IsActiveTexture(nt)) Render.FreeTexture(nt);
  if (n == 0) return 0;
  if (!mipmaps) Render.SetParams(7, 16);
  Render.CreateTexture(nt, w, h, reinterpret_cast<char*>(src), w, h, TEXTURE_KEEP_ALPHA);
  if (!mipmaps) Render.SetParams(7, 15);
  return 0;
}

// ---- The tab part ----

struct ImageTab {
  IMAGE_DATAS slots[SCRIPT_IMAGES] = {};
  ImageTab() = default;
  ImageTab(const ImageTab&) = delete;
  ImageTab& operator=(const ImageTab&) = delete;
  ~ImageTab() {
    for (IMAGE_DATAS& im : slots) ImageFree(&im);
  }
};

void ExchangeImageTab(ImageTab& other) {
  for (int k = 0; k < SCRIPT_IMAGES; ++k) {
    const IMAGE_DATAS kept = images[k];
    images[k] = other.slots[k];
    other.slots[k] = kept;
  }
}

using ImagesPart = TabPart<ImageTab, ExchangeImageTab>;

}  // namespace

long ImagesTabBytes() { return ImagesPart::Bytes(); }
void SaveImagesTab(void* block) { ImagesPart::Save(block); }
void LoadImagesTab(const void* block, int flag) { ImagesPart::Load(block, flag); }
void ReleaseImagesTab(void* block) { ImagesPart::Release(block); }

QEL* ScriptTextureScene() { return ActualTextureScene ? ActualTextureScene : &Scene; }

bool MediaSceneExists(const QEL* q) {
  if (!q) return false;
  if (q == &Scene) return true;
  const SecondaryScene* module = static_cast<const SecondaryScene*>(SCENEMODULE);
  if (module && module->scene == q) return true;
  for (const SecondaryScene* s : SCENES)
    if (s && s->scene == q) return true;
  return false;
}

int ScriptImageFormat(const char* ext) {
  if (!ext) return -1;
  char up[8] = {};
  for (int i = 0; i < 7 && ext[i]; ++i) up[i] = static_cast<char>(toupper(static_cast<unsigned char>(ext[i])));
  if (strlen(ext) > 3) return -1;
  if (!strcmp(up, "PNG")) return SCRIPT_IMAGE_FORMAT_PNG;
  if (!strcmp(up, "JP2") || !strcmp(up, "J2K")) return SCRIPT_IMAGE_FORMAT_J2K;
  return -1;
}

bool ScriptImageHeaderSize(const unsigned char* bytes, long long size, int format, int* width, int* height) {
  long long w = 0, h = 0, tiles = 1;
  if (!bytes || size <= 0) return false;
  if (format == SCRIPT_IMAGE_FORMAT_PNG) {
    static const unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (size < 33 || memcmp(bytes, kSignature, 8) != 0 || memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    w = BigEndian(bytes + 16), h = BigEndian(bytes + 20);
  } else if (format == SCRIPT_IMAGE_FORMAT_J2K) {
    // The codestream's start and size markers, bare or inside the JP2 boxes.
    static const unsigned char kStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
    const unsigned char* end = bytes + size;
    const unsigned char* p = bytes;
    while (p + 40 <= end && memcmp(p, kStart, 4) != 0) ++p;
    if (p + 40 > end) return false;
    const long long X = BigEndian(p + 8), Y = BigEndian(p + 12), X0 = BigEndian(p + 16), Y0 = BigEndian(p + 20);
    const long long TX = BigEndian(p + 24), TY = BigEndian(p + 28), TX0 = BigEndian(p + 32), TY0 = BigEndian(p + 36);
    if (X <= X0 || Y <= Y0 || TX <= 0 || TY <= 0 || TX0 > X0 || TY0 > Y0) return false;
    w = X - X0, h = Y - Y0;
    const long long across = (X - TX0 + TX - 1) / TX, down = (Y - TY0 + TY - 1) / TY;
    const bool many = across > SCRIPT_IMAGE_TILES_MAX || down > SCRIPT_IMAGE_TILES_MAX;
    tiles = many ? SCRIPT_IMAGE_TILES_MAX + 1 : across * down;
  } else {
    return false;
  }
  if (w < 1 || h < 1 || w > SCRIPT_TEXTURE_SIDE_MAX || h > SCRIPT_TEXTURE_SIDE_MAX || tiles > SCRIPT_IMAGE_TILES_MAX)
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool ScriptDecodeImage(const unsigned char* bytes, long long size, int format, IMAGE_DATAS* out) {
  if (!bytes || size <= 0 || size > SCRIPT_FILES_READ_MAX) return false;
  int w = 0, h = 0;
  if (!ScriptImageHeaderSize(bytes, size, format, &w, &h)) return false;
  IMAGE_DATAS im = {};
  if (format == SCRIPT_IMAGE_FORMAT_PNG) {
    _READ_PNG_FROM_MEM(reinterpret_cast<const char*>(bytes), static_cast<int>(size), &im, 0, 255);
  } else {
    READ_JPEG2000(bytes, static_cast<size_t>(size), &im, 0);
  }
  // The reader's placeholder is not the picture the header announces.
  if (im.data && (im.width != w || im.height != h)) ImageFree(&im);
  if (!im.data || im.width <= 0 || im.height <= 0) {
    free(im.data);
    return false;
  }
  *out = im;
  return true;
}

// ---- Image slots ----

int script_loadimage(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ImageSlot(n, "loadImage")) return -1;
  ImageFree(&images[n]);
  const char* name = ArgText(args, 1);
  std::vector<unsigned char> bytes;
  if (!ReadNamed("loadImage", name, &bytes)) {
    RefuseMissing("loadImage", name);
    return -1;
  }
  ScriptDecodeImage(bytes.data(), static_cast<long long>(bytes.size()), FormatOfName(name), &images[n]);
  return 0;
}

int script_loadimage_mem(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ImageSlot(n, "loadImageMem")) return -1;
  unsigned char* bytes = nullptr;
  int capacity = 0;
  const int found = CharArray(ArgText(args, 2), &bytes, &capacity);
  if (found < 0) return -1;
  ImageFree(&images[n]);
  const int format = ScriptImageFormat(ArgText(args, 1));
  if (found == 0 || !bytes || format < 0) return 0;
  // PNG streams end by themselves: the whole array; JPEG 2000 its first len bytes.
  long long len = capacity;
  if (format == SCRIPT_IMAGE_FORMAT_J2K) {
    len = ArgInt(args, 3);
    if (len < 0 || len > capacity) {
      ScriptRefuseOverbounds("loadImageMem", len, capacity);
      return -1;
    }
  }
  ScriptDecodeImage(bytes, len, format, &images[n]);
  return 0;
}

int script_image_free(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ImageSlot(n, "freeImage")) return -1;
  ImageFree(&images[n]);
  return 0;
}

int script_image_x(Variable* args) {
  const int n = ArgInt(args, 0);
  return ImageSlot(n, "valueImageW") ? (images[n].data ? images[n].width : 0) : -1;
}

int script_image_y(Variable* args) {
  const int n = ArgInt(args, 0);
  return ImageSlot(n, "valueImageH") ? (images[n].data ? images[n].height : 0) : -1;
}

int script_image_type(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ImageSlot(n, "typeImage")) return -1;
  return images[n].data && !images[n].grayscale ? 1 : 0;
}

int script_image_copy(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ImageSlot(n, "copyImage")) return -1;
  const IMAGE_DATAS& im = images[n];
  const long long bytes = im.data ? static_cast<long long>(im.width) * im.height * (im.grayscale ? 1 : 4) : 0;
  unsigned char* dest = nullptr;
  if (!ArrayFor(ArgText(args, 1), bytes, "copyImage", &dest)) return -1;
  if (bytes > 0) memcpy(dest, im.data, static_cast<size_t>(bytes));
  return 0;
}

int script_image_create_texture(Variable* args) {
  if (ScriptRefuseOnScriptThread("textureImage")) return -1;
  const int n = ArgInt(args, 0), nt = ArgInt(args, 1);
  if (!ImageSlot(n, "textureImage") || !LibraryTexture(nt, "textureImage")) return -1;
  if (Render.IsActiveTexture(nt)) Render.FreeTexture(nt);
  const IMAGE_DATAS& im = images[n];
  if (!im.data || im.width <= 0 || im.height <= 0) return 0;
  std::vector<unsigned char> rgba = Rgba(im);
  Render.CreateTexture(nt, im.width, im.height, reinterpret_cast<char*>(rgba.data()), im.width, im.height,
                       im.alpha ? TEXTURE_KEEP_ALPHA : 0);
  return 0;
}

// ---- The texture scene and slot queries ----

int script_set_texture_scene(Variable* args) {
  const int scn = ArgInt(args, 0);
  if (scn == -666) {
    ActualTextureScene = &Scene;
  } else if (scn == -1) {
    ActualTextureScene = ActualScene ? ActualScene : &Scene;
  } else if (scn >= 0 && scn < SECONDARY_SCENES && SCENES[scn] && SCENES[scn]->scene) {
    ActualTextureScene = SCENES[scn]->scene;
  }
  return 0;
}

int script_is_texture_nt_used(Variable* args) { return Used(args, false, "isTextureUsed"); }
int script_is_bump_nt_used(Variable* args) { return Used(args, true, "isBumpUsed"); }
int script_free_res_texture(Variable* args) { return Used(args, false, "freeRessourceTexture") == 1 ? 1 : 0; }

int script_get_texture_nt_x(Variable* args) {
  return SizeOf(args, ScriptTextureScene(), false, false, "getTextureX");
}
int script_get_texture_nt_y(Variable* args) { return SizeOf(args, ScriptTextureScene(), false, true, "getTextureY"); }
int script_get_texture_ntact_x(Variable* args) { return SizeOf(args, Actual(), false, false, "getTextureWidth"); }
int script_get_texture_ntact_y(Variable* args) { return SizeOf(args, Actual(), false, true, "getTextureHeight"); }
int script_get_bump_nt_x(Variable* args) { return SizeOf(args, ScriptTextureScene(), true, false, "getBumpX"); }
int script_get_bump_nt_y(Variable* args) { return SizeOf(args, ScriptTextureScene(), true, true, "getBumpY"); }

// ---- Pixels ----

int script_peekR(Variable* args) { return Peek(args, 0, "peekR"); }
int script_peekG(Variable* args) { return Peek(args, 1, "peekG"); }
int script_peekB(Variable* args) { return Peek(args, 2, "peekB"); }
int script_peekA(Variable* args) { return Peek(args, 3, "peekA"); }

int script_peekBump(Variable* args) {
  bool refused = false;
  const TextureSlot* t = At(args, true, "peekBump", &refused);
  if (refused) return -1;
  return t && t->Pixels ? t->Pixels[Offset(*t, args)] : 0;
}

int script_pokeR(Variable* args) { return Poke(args, 0, 1, "pokeR"); }
int script_pokeG(Variable* args) { return Poke(args, 1, 1, "pokeG"); }
int script_pokeB(Variable* args) { return Poke(args, 2, 1, "pokeB"); }
int script_pokeA(Variable* args) { return Poke(args, 3, 1, "pokeA"); }
int script_pokeRGBA(Variable* args) { return Poke(args, 0, 4, "pokeRGBA"); }
int script_pokeRGB(Variable* args) { return Poke(args, 0, 3, "pokeRGB"); }

int script_pokeBump(Variable* args) {
  bool refused = false;
  TextureSlot* t = At(args, true, "pokeBump", &refused);
  if (refused) return -1;
  unsigned char* p = t ? Buffer(*t, 1) : nullptr;
  if (!p) return 0;
  p[Offset(*t, args)] = static_cast<unsigned char>(ArgInt(args, 3) & 0xFF);
  ScriptTextureScene()->TextureUpdates[ArgInt(args, 0)].BumpChanged = 1;
  return 0;
}

// ---- Whole slots ----

int script_resize_texture(Variable* args) {
  if (ScriptRefuseOnScriptThread("resizeTexture")) return -1;
  QEL* q = ScriptTextureScene();
  const int nt = ArgInt(args, 0), w = ArgInt(args, 1), h = ArgInt(args, 2);
  bool refused = false;
  TextureSlot* t = Present(q, nt, false, "resizeTexture", &refused);
  if (refused || !SideOk(w, "resizeTexture") || !SideOk(h, "resizeTexture")) return -1;
  if (!t) return 0;
  unsigned char* pixels = static_cast<unsigned char*>(calloc(static_cast<size_t>(w) * h, 4));
  if (!pixels) return 0;
  WaitTextureCompression(nt);
  free(t->Pixels);
  free(t->Packed);
  free(t->PackedJ2K);
  t->Pixels = pixels;
  t->Packed = t->PackedJ2K = nullptr;
  t->PackedSize = t->PackedJ2KSize = 0;
  t->Width = w;
  t->Height = h;
  q->UpdateTextureFromRaw(nt);
  return 0;
}

int script_texture_flood(Variable* args) { return Flood(args, false, "floodTexture"); }
int script_bump_flood(Variable* args) { return Flood(args, true, "floodBump"); }
int script_texture_flood_image(Variable* args) { return FloodImage(args, false, "floodTextureImage"); }
int script_bump_flood_image(Variable* args) { return FloodImage(args, true, "floodBumpImage"); }

int script_update_texture(Variable* args) {
  bool refused = false;
  QEL* q = ScriptTextureScene();
  if (Present(q, ArgInt(args, 0), false, "updateTextureWith", &refused))
    q->TextureUpdates[ArgInt(args, 0)].TextureChanged = 1;
  return refused ? -1 : 0;
}

int script_update_bump(Variable* args) {
  bool refused = false;
  QEL* q = ScriptTextureScene();
  if (Present(q, ArgInt(args, 0), true, "updateBumpWith", &refused))
    q->TextureUpdates[ArgInt(args, 0)].BumpChanged = 1;
  return refused ? -1 : 0;
}

int script_init_texture(Variable* args) { return InitSlot(args, false, "initTexture"); }
int script_init_bump(Variable* args) { return InitSlot(args, true, "initBump"); }
int script_getdata_texture(Variable* args) { return Data(args, false, false, "getDataTexture"); }
int script_getdata_bump(Variable* args) { return Data(args, true, false, "getDataBump"); }
int script_setdata_texture(Variable* args) { return Data(args, false, true, "setDataTexture"); }
int script_setdata_bump(Variable* args) { return Data(args, true, true, "setDataBump"); }

int script_free_texture(Variable* args) {
  if (ScriptRefuseOnScriptThread("freeTexture")) return -1;
  const int nt = ArgInt(args, 0);
  if (!TextureSlotOk(nt, "freeTexture")) return -1;
  ScriptTextureScene()->EraseTexture(nt);
  return 0;
}

int script_free_bump(Variable* args) {
  if (ScriptRefuseOnScriptThread("freeBump")) return -1;
  const int nt = ArgInt(args, 0);
  if (!TextureSlotOk(nt, "freeBump")) return -1;
  ScriptTextureScene()->EraseBump(nt);
  return 0;
}

// ---- Background loads ----

int script_loadimage_tex(Variable* args) { return LoadFile(args, LOAD_TEXTURE, "loadImageTexture"); }
int script_loadimage_bump(Variable* args) { return LoadFile(args, LOAD_BUMP_HEIGHTS, "loadImageBump"); }
int script_loadimage_normals(Variable* args) { return LoadFile(args, LOAD_BUMP_NORMALS, "loadImageNormals"); }
int script_loadimage_tex_mem(Variable* args) { return LoadMem(args, LOAD_TEXTURE, "loadImageTextureMem"); }
int script_loadimage_bump_mem(Variable* args) { return LoadMem(args, LOAD_BUMP_HEIGHTS, "loadImageBumpMem"); }
int script_loadimage_normals_mem(Variable* args) {
  return LoadMem(args, LOAD_BUMP_NORMALS, "loadImageNormalsMem");
}

// ---- Library textures ----

int script_init_lib_texture(Variable* args) { return LibTexture(args, true, "initLIBTexture"); }
int script_update_lib_texture(Variable* args) { return LibTexture(args, true, "updateLIBTexture"); }
int script_init_lib_texture_no_mipmap(Variable* args) { return LibTexture(args, false, "initLIBTextureNoMipmap"); }

int script_kill_lib_texture(Variable* args) {
  if (ScriptRefuseOnScriptThread("killLIBTexture")) return -1;
  const int nt = ArgInt(args, 0);
  if (!LibraryTexture(nt, "killLIBTexture")) return -1;
  if (Render.IsActiveTexture(nt)) Render.FreeTexture(nt);
  return 0;
}
