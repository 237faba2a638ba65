// Dynamic texture detail.
#include "scriptapi/media/detail.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <vector>

#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/media/images.h"  // Required for: MediaSceneExists()
#include "scriptapi/media/pool.h"

namespace {

struct Loading {
  short texture[SCENE_SLOTS] = {};
  short bump[SCENE_SLOTS] = {};
};

// The loading states of the scenes that have had a switch started.
std::map<const QEL*, Loading>& States() {
  static std::map<const QEL*, Loading> states;
  return states;
}

short& State(const QEL* q, int slot, bool bump) {
  Loading& l = States()[q];
  return bump ? l.bump[slot] : l.texture[slot];
}

// States of scenes that are gone are dropped.
void Prune() {
  for (auto it = States().begin(); it != States().end();)
    it = MediaSceneExists(it->first) ? std::next(it) : States().erase(it);
}

bool Dynamic(const TextureSlot& t) { return (t.Status & 1) != 0; }

enum { DECODE_TEXTURE = 0, DECODE_BUMP = 1 };

// Worker: the texture's PNG copy then its JPEG 2000 copy (the later one
// wins), both with the slot's opacity as an argument; the bump's JPEG 2000 copy.
void Decode(MediaJob& job) {
  const int pngBytes = job.param[1], j2kBytes = job.param[2], opacity = job.param[3];
  IMAGE_DATAS best = {};
  int w = 0, h = 0;
  // A copy whose header announces another size is not decoded.
  auto sized = [&](const unsigned char* p, int n, int format) {
    return ScriptImageHeaderSize(p, n, format, &w, &h) && w == job.width && h == job.height;
  };
  if (job.param[0] == DECODE_TEXTURE && pngBytes > 0 && sized(job.input.data(), pngBytes, SCRIPT_IMAGE_FORMAT_PNG)) {
    _READ_PNG_FROM_MEM(reinterpret_cast<const char*>(job.input.data()), pngBytes, &best, 6, opacity);
    if (best.data && (best.width != job.width || best.height != job.height || best.grayscale)) ImageFree(&best);
  }
  if (j2kBytes > 0 && sized(job.input.data() + pngBytes, j2kBytes, SCRIPT_IMAGE_FORMAT_J2K)) {
    IMAGE_DATAS im = {};
    READ_JPEG2000(job.input.data() + pngBytes, static_cast<size_t>(j2kBytes), &im, JPEG2000_ALPHA_OPACITY, opacity);
    const bool grey = job.param[0] == DECODE_BUMP;
    if (im.data && im.width == job.width && im.height == job.height && (im.grayscale != 0) == grey) {
      ImageFree(&best);
      best = im;
    } else {
      free(im.data);
    }
  }
  if (!best.data) return;
  const size_t n = static_cast<size_t>(best.width) * best.height * (job.param[0] == DECODE_BUMP ? 1 : 4);
  job.output.assign(best.data, best.data + n);
  job.ok = 1;
  ImageFree(&best);
}

// Main thread: the pixels go to a slot still without any, of the decoded size;
// the state becomes 1 when they did or the slot has pixels, else 0 again.
void Apply(MediaJob& job) {
  QEL* q = const_cast<QEL*>(static_cast<const QEL*>(job.scene));
  if (!MediaSceneExists(q)) return;
  const bool bump = job.param[0] == DECODE_BUMP;
  TextureSlot& t = bump ? q->BumpMaps[job.slot] : q->Textures[job.slot];
  short& state = State(q, job.slot, bump);
  if (state != DETAIL_DECODING) return;
  if (job.ok && !t.Pixels && t.Present == 1 && t.Width == job.width && t.Height == job.height) {
    t.Pixels = static_cast<unsigned char*>(malloc(job.output.size()));
    if (t.Pixels) memcpy(t.Pixels, job.output.data(), job.output.size());
  }
  state = t.Pixels ? DETAIL_DECODED : DETAIL_IDLE;
}

// Starts the decode of slot (texture or bump) from its packed copies; false,
// the state left idle, when the slot has no copy to decode.
bool StartDecode(QEL* q, int slot, bool bump) {
  const TextureSlot& t = bump ? q->BumpMaps[slot] : q->Textures[slot];
  const int png = !bump && t.Packed && t.PackedSize > 0 ? t.PackedSize : 0;
  const int j2k = t.PackedJ2K && t.PackedJ2KSize > 0 ? t.PackedJ2KSize : 0;
  if (png == 0 && j2k == 0) return false;
  auto job = MediaJobFor(MEDIA_JOB_DETAIL, q, slot, t.Width, t.Height, Decode, Apply);
  job->param[0] = bump ? DECODE_BUMP : DECODE_TEXTURE;
  job->param[1] = png;
  job->param[2] = j2k;
  job->param[3] = t.Opacity * 255 / 100;
  job->input.reserve(static_cast<size_t>(png) + j2k);
  if (png) job->input.insert(job->input.end(), t.Packed, t.Packed + png);
  if (j2k) job->input.insert(job->input.end(), t.PackedJ2K, t.PackedJ2K + j2k);
  MediaPoolInstall();
  if (!MediaPoolSubmit(std::move(job))) return false;
  State(q, slot, bump) = DETAIL_DECODING;
  return true;
}

// The sorted dynamic texture slots the object's faces use.
std::vector<int> DynamicSlots(const QEL* q, const CObject3D* o) {
  std::vector<int> slots;
  if (!o || !o->Faces) return slots;
  bool used[SCENE_SLOTS] = {};
  for (int f = 0; f < o->nFaces; ++f) {
    const int nt = o->Faces[f].nT;
    if (nt >= 0 && nt < SCENE_SLOTS) used[nt] = true;
  }
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (used[s] && Dynamic(q->Textures[s])) slots.push_back(s);
  return slots;
}

// The wishes of near (1) and far (0) objects, then the switches they ask for.
int ApplyWishes(QEL* q, const signed char* wish) {
  int n = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (wish[s] >= 0) n += TextureDynamicallyTexturesDetails(q, s, wish[s]);
  return n;
}

void Wish(signed char* wish, const std::vector<int>& slots, bool near) {
  for (int s : slots)
    if (near)
      wish[s] = 1;
    else if (wish[s] < 0)
      wish[s] = 0;
}

QEL* Acting() { return ActualScene ? ActualScene : &Scene; }

// The distance choice: each (object, position) pair that users gives wishes
// full detail for the object's dynamic slots when nearer than r to p, else low
// (full wins); then every slot with a wish is switched. The switches made.
template <class Users>
int Choose(Variable* args, const char* name, Users users) {
  const float* p = ArgVector(args, 0, name);
  if (!p) return -1;
  const float r = ArgFloat(args, 1);
  QEL* q = Acting();
  signed char wish[SCENE_SLOTS];
  memset(wish, -1, sizeof wish);
  users(q, [&](const CObject3D* o, const CVector& at) {
    const std::vector<int> slots = DynamicSlots(q, o);
    const float dx = at.x - p[0], dy = at.y - p[1], dz = at.z - p[2];
    if (!slots.empty()) Wish(wish, slots, dx * dx + dy * dy + dz * dz < r * r);
  });
  return ApplyWishes(q, wish);
}

}  // namespace

int DetailLoadingState(const QEL* q, int slot, bool bump) {
  if (!q || slot < 0 || slot >= SCENE_SLOTS) return DETAIL_IDLE;
  auto it = States().find(q);
  return it == States().end() ? DETAIL_IDLE : bump ? it->second.bump[slot] : it->second.texture[slot];
}

void DetailResetLoading() { States().clear(); }

int TextureDynamicallyTexturesDetails(QEL* q, int s, int state) {
  if (!q || s < 0 || s >= SCENE_SLOTS) return 0;
  TextureSlot& t = q->Textures[s];
  TextureSlot& b = q->BumpMaps[s];
  if (!Dynamic(t)) return 0;
  if (state == 1) {
    if (t.FullOnRenderer) return 0;
    bool did = false;
    if (State(q, s, false) == DETAIL_IDLE) {
      if (t.Pixels) {
        q->SetTextureTo(s, 1);
        did = true;
      } else {
        did = StartDecode(q, s, false);
      }
    }
    if (b.Present == 1 && State(q, s, true) == DETAIL_IDLE) {
      if (b.Pixels) {
        q->SetBumpTo(s, 1);
        did = true;
      } else {
        did = StartDecode(q, s, true) || did;
      }
    }
    return did ? 1 : 0;
  }
  if (state != 0 || !t.FullOnRenderer || State(q, s, false) != DETAIL_IDLE || State(q, s, true) != DETAIL_IDLE)
    return 0;
  q->SetTextureTo(s, 0);
  q->SetBumpTo(s, 0);
  return 1;
}

int ObjectDynamicallyTexturesDetails(QEL* q, CObject3D* o, int state) {
  int changed = 0;
  for (int s : DynamicSlots(q, o)) {
    const TextureSlot& t = q->Textures[s];
    const bool wanted = state == 1 ? !t.FullOnRenderer
                                   : t.FullOnRenderer && State(q, s, false) == DETAIL_IDLE &&
                                         State(q, s, true) == DETAIL_IDLE;
    if (wanted && TextureDynamicallyTexturesDetails(q, s, state)) changed = 1;
  }
  return changed;
}

int script_poll_added_textures_low(Variable*) {
  Prune();
  QEL* q = Acting();
  auto it = States().find(q);
  if (it == States().end()) return 0;
  int switched = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    if (q->Textures[s].Present != 1) continue;
    if (it->second.texture[s] == DETAIL_DECODED) {
      it->second.texture[s] = DETAIL_IDLE;
      q->SetTextureTo(s, 1);
      switched = 1;
    }
    if (it->second.bump[s] == DETAIL_DECODED) {
      it->second.bump[s] = DETAIL_IDLE;
      q->SetBumpTo(s, 1);
      switched = 1;
    }
  }
  return switched;
}

int script_set_added_textures_low(Variable* args) {
  QEL* q = Acting();
  const int wo = ArgInt(args, 0), state = ArgInt(args, 1);
  if (!AddedIndexOk(q, wo, "setAddedTexturesDetails")) return 0;
  if (state != 0 && state != 1) return 0;
  return ObjectDynamicallyTexturesDetails(q, q->Added[wo], state);
}

int script_set_texture_added_textures_low(Variable* args) {
  const int nt = ArgInt(args, 0), state = ArgInt(args, 1);
  if (nt < 0 || nt >= SCENE_SLOTS) {
    ScriptRefuseOverbounds("setTexturesDetails", nt, SCENE_SLOTS);
    return -1;
  }
  QEL* q = Acting();
  if (q->Textures[nt].Present != 1 || (state != 0 && state != 1)) return 0;
  return TextureDynamicallyTexturesDetails(q, nt, state);
}

int script_get_texture_added_textures_low(Variable* args) {
  const int nt = ArgInt(args, 0);
  if (nt < 0 || nt >= SCENE_SLOTS) {
    ScriptRefuseOverbounds("getTexturesDetails", nt, SCENE_SLOTS);
    return -1;
  }
  const TextureSlot& t = Acting()->Textures[nt];
  return t.Present == 1 ? (t.FullOnRenderer ? 1 : 0) : -1;
}

int script_process_added_textures_low(Variable* args) {
  return Choose(args, "processAddedTexturesDetails", [](QEL* q, auto&& visit) {
    for (int n = 0; n < q->nbAdded && n < SCENE_OBJECTS; ++n) {
      const CObject3D* o = q->Added[n];
      if (o && q->AddedVisible[n]) visit(o, CVector{o->M.m[12], o->M.m[13], o->M.m[14]});
    }
  });
}

int script_process_clones_textures_low(Variable* args) {
  return Choose(args, "processClonesTexturesDetails", [](QEL* q, auto&& visit) {
    for (int c = 0; c < q->nbClones && c < SCENE_CLONES; ++c) {
      const Clone& k = q->Clones[c];
      if (k.CloneKind == 2 && k.Visible && k.Source >= 0 && k.Source < q->nbAdded && k.Source < SCENE_OBJECTS)
        visit(q->Added[k.Source], k.Position);
    }
  });
}
