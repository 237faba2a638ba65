// Cloud layers from grey pictures and grass over world objects.
#include "scriptapi/world/particlelayers.h"

#include <stdlib.h>  // Required for: free()
#include <string.h>

#include "foundation/debuglog.h"
#include "image/imagedata.h"
#include "image/jpeg2000.h"  // Required for: READ_JPEG2000_FROM_MEM()
#include "image/png.h"       // Required for: READ_PNG_FROM_MEM()
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/imagefiles.h"  // Required for: FileExtension()
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"
#include "scriptapi/world/emitters.h"
#include "scriptapi/world/particledraw.h"
#include "scriptapi/world/particles.h"

namespace {

// Largest picture file a layer reads.
constexpr long long kPictureFileBytes = 64LL << 20;

bool SlotInRange(int cnt, const char* name) {
  if (cnt >= 0 && cnt < PARTICLE_SLOTS && pParticules) return true;
  ScriptRefuseOverbounds(name, cnt, PARTICLE_SLOTS - 1);
  return false;
}

// The system in slot cnt replaced by s; the one it held goes after its step.
void Store(int cnt, particules* s) {
  if (particules* old = pParticules[cnt]) {
    old->release();
    delete old;
  }
  pParticules[cnt] = s;
}

// The picture decoded from bytes by the name's extension (PNG, JPEG 2000).
bool Decode(const char* name, const unsigned char* bytes, long long size, IMAGE_DATAS* image) {
  memset(image, 0, sizeof *image);
  if (!bytes || size <= 0 || size > kPictureFileBytes) return false;
  if (FileExtension(name, "PNG"))
    READ_PNG_FROM_MEM(reinterpret_cast<const char*>(bytes), int(size), image, 0);
  else if (FileExtension(name, "JP2") || FileExtension(name, "J2K"))
    READ_JPEG2000_FROM_MEM(bytes, size_t(size), image, 0);
  return image->data != nullptr;
}

// The cloud picture: a file stored in the scene, else one of the scene's folder.
bool ReadCloudPicture(const char* name, IMAGE_DATAS* image) {
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(name) : nullptr)
    return Decode(name, stored->data, stored->size, image);
  long long size = 0;
  unsigned char* bytes = ScriptReadFile("petalsCreateClouds", SCRIPT_ROOT_SCENE, name, kPictureFileBytes, &size);
  const bool ok = Decode(name, bytes, size, image);
  free(bytes);
  return ok;
}

// Bytes of the decoded picture's pixels.
long long PictureBytes(const IMAGE_DATAS& image) {
  if (!image.data || image.width <= 0 || image.height <= 0) return 0;
  return (long long)image.width * image.height * (image.grayscale ? 1 : 4);
}

bool Strictly(float v, float lo, float hi) { return v > lo && v < hi; }

}  // namespace

int FillClouds(particules* s, const unsigned char* pixels, int nt, float dim, float high) {
  const float t = 8 * dim, o = 0.0016f * dim;
  int placed = 0;
  for (int draws = 0; placed < CLOUDS_COUNT; ++draws) {
    if (draws == CLOUDS_MAX_DRAWS) {
      Logg("script", "petalsCreateClouds: stopped after 1048576 draws");
      break;
    }
    const int f = TableValue() % 10000, h = TableValue() % 10000;
    const int l = pixels[int(0.0256f * (float)f) + 256 * int(0.0256f * (float)h)];
    if (l <= 230) continue;
    const float grey = (float)l / 256.0f;
    addClouds(s, t - (float)f * o, high, t - (float)h * o, grey, grey, grey, 35, nt);
    ++placed;
  }
  return placed;
}

int TextureObjectForGrass(int n, CVector p, int nt) {
  QEL* q = ActualScene;
  if (!q) return 0;
  for (int m = 0; m < q->nbWorld && m < SCENE_OBJECTS; ++m) {
    CObject3D* o = q->World[m];
    if (m == n || !o || o->nFaces <= 0) continue;
    if (!Strictly(p.x, o->Mini.x, o->Maxi.x) || !Strictly(p.z, o->Mini.z, o->Maxi.z)) continue;
    CVector a{p.x, p.y - 2, p.z}, b{p.x, p.y + 2, p.z};
    if (!o->IntersectObjet(a, b, a)) continue;
    if (o->HitPoint.y < p.y && o->HitFace >= 0 && o->HitFace < o->nFaces && o->Faces[o->HitFace].nT != nt)
      return 1;
  }
  return 0;
}

long long GrassPerFace(const CObject3D* o) {
  const double area = ((double)o->Maxi.x - o->Mini.x) * ((double)o->Maxi.z - o->Mini.z);
  const double k = 0.048828125 * area;
  if (!(k >= 1)) return 0;
  return k < 9e18 ? (long long)k : 9000000000000000000LL;
}

void FillGrass(particules* s, int n, int nt, int ntgrass) {
  QEL* q = ActualScene;
  const CObject3D* o = q ? q->World[n] : nullptr;
  if (!o || !o->Faces || !o->Vertices) return;
  const long long k = GrassPerFace(o);
  for (int i = 0; i < o->nFaces && k > 0; ++i) {
    const CFace& face = o->Faces[i];
    if (face.nT != nt) continue;
    if (face.v0 < 0 || face.v1 < 0 || face.v2 < 0 || face.v0 >= o->nVertices || face.v1 >= o->nVertices ||
        face.v2 >= o->nVertices)
      continue;
    const CVector A = o->Vertices[face.v0].Calc, B = o->Vertices[face.v1].Calc, C = o->Vertices[face.v2].Calc;
    for (long long blade = 0; blade < k; ++blade) {
      bool placed = false;
      CVector P;
      for (int tries = 0; tries < 5 && !placed; ++tries) {
        const float a1 = float(TableValue() % 80 + 10) * 0.01f;
        const float a2 = float(TableValue() % 80 + 10) * 0.01f;
        const float a3 = float(TableValue() % 80 + 10) * 0.01f;
        P = (1 - a3) * ((1 - a2) * A + a2 * C) + a3 * ((1 - a1) * A + a1 * B);
        placed = !TextureObjectForGrass(n, P, nt);
      }
      if (!placed) break;
      const CRGBA& c = q->DayLightColor;
      const float lit = q->ExteriorLighted(P) ? 1.0f : 0.15f;
      addGrass(s, P.x, P.y, P.z, c.r * lit, c.g * lit, c.b * lit, ntgrass);
    }
  }
}

int script_create_clouds(Variable* args) {
  const char* name = "petalsCreateClouds";
  const int cnt = ArgInt(args, 0);
  if (!SlotInRange(cnt, name)) return -1;
  const char* file = ArgText(args, 1);
  IMAGE_DATAS image;
  if (!ReadCloudPicture(file, &image)) return 0;
  if (PictureBytes(image) < CLOUDS_PICTURE_BYTES) {
    char line[1200];
    snprintf(line, sizeof line, "%s: \"%s\" holds fewer than 65536 bytes of pixels", name, file);
    Logg("script", line);
    ImageFree(&image);
    return 0;
  }
  particules* s = new particules(CLOUDS_COUNT);
  s->renderer = &Render;
  s->cloud = 1;
  FillClouds(s, image.data, ArgInt(args, 2), ArgFloat(args, 3), ArgFloat(args, 4));
  ImageFree(&image);
  SetStaticParticles(s);
  Store(cnt, s);
  return 0;
}

int script_create_fur_or_grass(Variable* args) {
  const char* name = "petalsCreateFurOrGrass";
  const int cnt = ArgInt(args, 0), n = ArgInt(args, 1), nt = ArgInt(args, 2);
  if (!SlotInRange(cnt, name)) return -1;
  QEL* q = ActualScene;
  if (!q || n < 0 || n >= q->nbWorld || n >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptWorldOverpassed);
    return -1;
  }
  CObject3D* o = q->World[n];
  if (!o) return 0;
  o->Calculate();
  o->CalculateOptimalRadius();
  long long faces = 0;
  for (int i = 0; i < o->nFaces; ++i) faces += o->Faces[i].nT == nt;
  const double capacity = (double)GrassPerFace(o) * (double)faces;
  if (capacity > PARTICLES_MAX_CAPACITY) {
    ScriptRefuseOverbounds(name, capacity < 9e18 ? (long long)capacity : 9000000000000000000LL,
                           PARTICLES_MAX_CAPACITY);
    return -1;
  }
  particules* s = new particules(int(capacity));
  s->renderer = &Render;
  FillGrass(s, n, nt, ArgInt(args, 3));
  SetStaticParticles(s);
  Store(cnt, s);
  return 0;
}
