// Save front end of the editor: DoSaveQEL with the save dialog's options and a
// thumbnail, doNewQEL, ReadPreviewQEL for the load dialog, view captures.
#include "scene/savefront.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/globals.h"      // Required for: current_path
#include "foundation/regularfile.h"  // Required for: OpenRegularFile
#include "foundation/text.h"         // Required for: getExt
#include "image/png.h"
#include "render/api.h"              // Required for: Render
#include "render/imagefiles.h"       // Required for: READ_IMAGE, RESAMPLEIMGWH
#include "render/textureslot.h"      // Required for: InitTextureZero
#include "scene/editorhooks.h"       // Required for: POK_INFO
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/sceneio.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

IMAGE_DATAS im_thumb;
ViewGeometryFunction ViewGeometryHook = nullptr;
BeforeSaveFunction BeforeSaveHook = nullptr;

namespace {

enum { THUMBNAIL_WIDTH = 256, THUMBNAIL_WORK = 4 << 20, CAPTURE_WORK = 1000000 };

// The scene's thumbnail becomes a copy of the bytes (none for null).
void SetThumb(QEL* q, const unsigned char* bytes, int size) {
  free(q->Thumbnail.Data);
  q->Thumbnail.Data = nullptr;
  q->Thumbnail.Size = 0;
  if (!bytes || size <= 0) return;
  q->Thumbnail.Data = (unsigned char*)malloc((size_t)size);
  if (!q->Thumbnail.Data) return;
  memcpy(q->Thumbnail.Data, bytes, (size_t)size);
  q->Thumbnail.Size = size;
}

// The PNG of `image` in a new buffer of its exact size; null on failure.
unsigned char* EncodePng(IMAGE_DATAS* image, int work, int* size) {
  *size = 0;
  char* block = (char*)malloc((size_t)work);
  if (!block) return nullptr;
  int length = 0;
  COMPRESS_PNG(image, 2, block, work, &length);
  unsigned char* out = length > 0 ? (unsigned char*)malloc((size_t)length) : nullptr;
  if (out) {
    memcpy(out, block, (size_t)length);
    *size = length;
  }
  free(block);
  return out;
}

// The thumbnail from the chosen image file: 256 wide, its height in proportion.
unsigned char* ThumbnailFromFile(const char* name, int* size) {
  *size = 0;
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  if (!READ_IMAGE(name, &im, 0) || !im.data || im.width <= 0 || im.height <= 0) {
    free(im.data);
    return nullptr;
  }
  unsigned char* out = nullptr;
  if (RESAMPLEIMGWH(&im, THUMBNAIL_WIDTH, (int)((long long)im.height * THUMBNAIL_WIDTH / im.width)) && im.data)
    out = EncodePng(&im, THUMBNAIL_WORK, size);
  free(im.data);
  return out;
}

void GreyThumb() {
  free(im_thumb.data);
  memset(&im_thumb, 0, sizeof im_thumb);
  im_thumb.data = (unsigned char*)malloc(16 * 16 * 4);
  if (!im_thumb.data) return;
  memset(im_thumb.data, 64, 16 * 16 * 4);
  im_thumb.width = im_thumb.height = 16;
}

}  // namespace

void fnct_progress_saveqel(float fraction) { SetProgressBarC("Saving...", fraction); }

void DoSaveQEL(const char* chosen) {
  if (BeforeSaveHook) BeforeSaveHook();
  if (!chosen) chosen = "";
  char name[VELMORA_PATH_SIZE + 8];
  const char* ext = getExt(chosen);
  const bool known = ext && (strcmp(ext, "QEL") == 0 || strcmp(ext, "QELVR") == 0);
  snprintf(name, sizeof name, known ? "%s" : "%s.qel", chosen);
  // The folder: the name cut before its last separator after the first character.
  int cut = -1;
  for (int i = (int)strlen(name) - 1; i > 0; --i)
    if (name[i] == '/' || name[i] == '\\') {
      cut = i;
      break;
    }
  snprintf(str_directory_qel, sizeof str_directory_qel, "%.*s", cut > 0 ? cut : 0, name);
  // A bare name goes to the current folder, or stays relative to the working
  // folder while there is none; never to the root. Both parts always fit.
  char path[2 * VELMORA_PATH_SIZE + 16];
  CurrentFolderFile(name, path, sizeof path);

  SaveLEVELEDITConfig();
  SetNameFile(path);
  AddRecentFiles(path);
  QEL* q = &Scene;
  q->MetaballsPercent = METABALLS_PERCENT;
  q->MetaballsPotential = METABALLS_POTENTIEL;
  q->ScriptParameters[0] = PARAMETER_1;
  q->ScriptParameters[1] = PARAMETER_2;
  q->ScriptParameters[2] = PARAMETER_3;
  q->ScriptParameters[3] = PARAMETER_4;
  q->ObjectMode = TOGGLE_ADDED;

  InitProgressBarC();
  q->saveProgress = fnct_progress_saveqel;
  SetThumb(q, nullptr, 0);
  int options = 0;
  if (saveqel_sethighcompression) options += 0x4;
  if (!saveqel_dontsavelightmaps) options += 0x8;
  if (saveqel_packindex16) options += 0x40;
  if (saveqel_packindex32) options += 0x80;
  if (saveqel_rawtexture) options += 0x800;
  const bool lighting = saveqel_savelightingandshadows != 0;
  bool saved;
  if (saveqel_objectsonly) {
    saved = q->Save(path, lighting, saveqel_compresswithjpeg2000, false, options + 0x2);
  } else if (saveqel_texturebank) {
    saved = q->Save(path, lighting, saveqel_compresswithjpeg2000, false, options + 0x1);
  } else {
    if (thumbnailoption) {
      if (thumbnails_filename[0] && QELfexist(thumbnails_filename)) {
        int size = 0;
        unsigned char* png = ThumbnailFromFile(thumbnails_filename, &size);
        SetThumb(q, png, size);
        free(png);
      } else {
        SetThumb(q, image_thumbnail, size_thumbnail);
      }
    }
    saved = q->Save(path, lighting, saveqel_compresswithjpeg2000, false, options);
    SetThumb(q, nullptr, 0);
  }
  CloseProgressBarC();
  if (!saved) POK_INFO(q->SaveErrorText[0] ? q->SaveErrorText : "The scene could not be saved.");
}

void doNewQEL() {
  QEL* q = &Scene;
  ResetEditorForNewScene();
  q->RunScriptsMask = 0;
  q->CleanWorld = 1 - tag_preserve1;
  q->QELFields::CleanAdded = 1 - tag_preserve2;
  q->CleanLights = 1 - tag_preserve5;
  q->CleanVegetals = 1 - tag_preserve3;
  q->CleanTextures = 1 - tag_preserve4;
  q->CleanInsideFiles = tag_preserve7 == 1 ? 0 : 1;
  q->Clean();
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = q->CleanTextures = 1;
  q->CleanInsideFiles = q->CleanLightmapData = 1;
  Render.ReleaseLightmaps();
  if (!tag_preserve4) InitTextureZero(0, 128);
  q->Focus = q->FocusOld = -1;
  if (TextureStripShown()) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  q->MappingDisplay = 0;
  if (!tag_preserve3) q->MetaVegetation = 1;
  q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = 2;
  VECTOR_MULTI.y = 10.0f;
  q->shaders_init();
  METABALLS_POTENTIEL = 7;
  METABALLS_PERCENT = 25;
  // A new scene starts in single selection: its edit log replays from there.
  TOGGLE_ADDED = TOGGLE_SELECTION = 0;
  q->CamXDep = 512;
  q->CamYDep = -128;
  q->CamZoom = 15.0f;
}

char* ReadPreviewQEL(const char* path) {
  char* text = (char*)calloc(PREVIEW_TEXT_SIZE, 1);
  if (!text) return nullptr;
  if (!path) path = "";
  long long left = 0;
  FILE* f = OpenRegularFile(path, &left);
  unsigned char header[SCENE_HEADER_SIZE];
  if (!f || fread(header, 1, sizeof header, f) != sizeof header) {
    if (f) fclose(f);
    GreyThumb();
    snprintf(text, PREVIEW_TEXT_SIZE, "File [.QEL] : \"%s\"\r\n%s", path,
             f ? "The file is shorter than a scene file header." : "The file cannot be read.");
    return text;
  }
  left -= SCENE_HEADER_SIZE;

  char description[SCENE_COMMENT];
  description[0] = 0;
  const bool hasDescription = header[336] != 0;
  if (hasDescription) {
    const size_t n = fread(description, 1, SCENE_COMMENT, f);
    left -= (long long)n;
    description[n < SCENE_COMMENT ? n : SCENE_COMMENT - 1] = 0;  // at most 4095 bytes of it
  }
  bool decoded = false;
  int size = 0;
  if (header[339] && left >= 4 && fread(&size, 1, 4, f) == 4 && size > 0 && size <= left - 4) {
    unsigned char* png = (unsigned char*)malloc((size_t)size);
    if (png && fread(png, 1, (size_t)size, f) == (size_t)size) {
      free(im_thumb.data);
      memset(&im_thumb, 0, sizeof im_thumb);
      READ_PNG_FROM_MEM((const char*)png, size, &im_thumb, 0);
      decoded = im_thumb.data != nullptr;
    }
    free(png);
  }
  fclose(f);
  if (!decoded) GreyThumb();

  char headerText[257];
  memcpy(headerText, header + 4, 256);
  headerText[256] = 0;
  if (hasDescription) {
    char line[88];
    for (int k = 0; k < 87; ++k) line[k] = (k & 1) ? ' ' : '-';
    line[87] = 0;
    snprintf(text, PREVIEW_TEXT_SIZE, "File [.QEL] : \"%s\"%c%c%s%s%c%c%s%c%c", path, 13, 10, headerText, line, 13, 10,
             description, 13, 10);
  } else {
    snprintf(text, PREVIEW_TEXT_SIZE, "File [.QEL] : \"%s\"%c%c%s", path, 13, 10, headerText);
  }
  return text;
}

void ThumbnailSize(int viewWidth, int viewHeight, int* width, int* height) {
  int w = viewWidth / 4;
  if (w > 350) w = 350;
  *width = w;
  *height = viewWidth > 0 ? (int)((long long)viewHeight * w / viewWidth) : 0;
}

unsigned char* CaptureView(const IMAGE_DATAS* screen, int viewWidth, int barHeight, int w, int h) {
  if (!screen || !screen->data || w <= 0 || h <= 0 || screen->width <= 0 || screen->height <= 0) return nullptr;
  if (viewWidth < 1 || viewWidth > screen->width) viewWidth = screen->width;
  if (barHeight < 0 || barHeight + 2 > screen->height) barHeight = 0;
  unsigned char* out = (unsigned char*)malloc((size_t)w * h * 4);
  if (!out) return nullptr;
  const long long rows = screen->height - barHeight - 2 > 0 ? screen->height - barHeight - 2 : 0;
  for (int j = 0; j < h; ++j) {
    long long sy = j * rows / h + barHeight + 1;
    if (sy >= screen->height) sy = screen->height - 1;
    for (int i = 0; i < w; ++i) {
      const long long sx = (long long)i * (viewWidth - 1) / w;
      const unsigned char* s = screen->data + (sy * screen->width + sx) * 4;
      unsigned char* d = out + ((size_t)j * w + i) * 4;
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    }
  }
  return out;
}

unsigned char* makeRenderingCapture(int w, int h) {
  IMAGE_DATAS screen;
  memset(&screen, 0, sizeof screen);
  Render.GetScreenRAW(&screen);
  int viewWidth = screen.width, barHeight = 0;
  if (ViewGeometryHook) ViewGeometryHook(&viewWidth, &barHeight);
  unsigned char* out = CaptureView(&screen, viewWidth, barHeight, w, h);
  free(screen.data);
  return out;
}

bool makeThumbnail(unsigned char** bytes, int* size) {
  *bytes = nullptr;
  *size = 0;
  int w, h;
  ThumbnailSize(Render.GetWidth(), Render.GetHeight(), &w, &h);
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  im.data = makeRenderingCapture(w, h);
  if (!im.data) return false;
  im.width = w;
  im.height = h;
  *bytes = EncodePng(&im, CAPTURE_WORK, size);
  free(im.data);
  return *bytes != nullptr;
}

void ShowTreeSaveError(QEL* q) {
  if (!q || !q->TreeSaveError) return;
  POK_INFO("Error saving bone trees, too many sons for nodes.");
  q->TreeSaveError = 0;
}
