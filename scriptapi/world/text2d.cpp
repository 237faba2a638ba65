// The 2D text records' setters, clocks and playing.
#include "scriptapi/world/text2d.h"

#include <math.h>
#include <stdio.h>  // Required for: snprintf()

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "editor/toolkit/fonte.h"   // Required for: Rfont
#include "foundation/globals.h"     // Required for: ANIM_DT, KEYFRAMER_KEYNUM
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/world/textlist.h"
#include "scriptapi/world/worldhooks.h"

float TMP_r = 1, TMP_g = 1, TMP_b = 1, TMP_scale = 1;

namespace {

TextRecord* Record(int n, const char* name) {
  if (n >= 0 && n < TEXT_RECORDS) return &list_text[n];
  ScriptRefuseOverbounds(name, n, TEXT_RECORDS - 1);
  return nullptr;
}

bool Segment(int nb, const char* name) {
  if (nb >= 0 && nb < TEXT_SEGMENTS) return true;
  ScriptRefuseOverbounds(name, nb, TEXT_SEGMENTS - 1);
  return false;
}

int Frames() { return Anim.nbFrames; }

void Flag(TextRecord* r, int bit) {
  if (!(r->flags & bit)) r->flags += bit;
}

// x interpolated over [a, b) at fraction s.
float Lerp(float a, float b, float s) { return a + (b - a) * s; }

QEL* Acting() { return ActualScene ? ActualScene : &Scene; }

// The bone sequence: every segment whose window holds t shows its key and
// poses the target's tree; a target past the world table plays nothing.
void PlayBones(const TextRecord& r, float t) {
  QEL* q = Acting();
  if (r.target >= q->nbWorld || r.target >= SCENE_OBJECTS) return;
  for (int i = 0; i < TEXT_SEGMENTS && r.segment_start[i] >= 0; ++i) {
    float s = 0;
    if (!TextWindow(t, r.segment_start[i], r.segment_end[i], &s)) continue;
    const float K = Lerp((float)r.zoom_start[i], (float)r.zoom_end[i], s);
    const float whole = truncf(K);
    if (!(whole >= 0 && whole < NODE_KEYS - 1)) continue;
    const int k = (int)whole;
    KEYFRAMER_KEYNUM = k;
    if (SCRIPT_WORLD_HOOKS.ShowBoneKey) SCRIPT_WORLD_HOOKS.ShowBoneKey(k);
    if (r.target < 0 || !q->World[r.target]) continue;
    CTree* tree = q->WorldTrees[r.target];
    if (tree && tree->Root) tree->InterpolateKeys(k, k + 1, K - whole);
  }
}

// The morph sequence: every segment whose window holds t blends the target's
// positions between two of its keys; the normals stay.
void PlayMorph(const TextRecord& r, float t) {
  QEL* q = Acting();
  if (r.target < 0 || r.target >= q->nbAdded || r.target >= SCENE_OBJECTS) return;
  CObject3D* o = q->Added[r.target];
  if (!o || !o->Vertices || o->nVertices <= 0) return;
  const int keys = o->nKeys < MAX_KEYS ? o->nKeys : MAX_KEYS;
  for (int i = 0; i < TEXT_SEGMENTS && r.segment_start[i] >= 0; ++i) {
    float s = 0;
    if (!TextWindow(t, r.segment_start[i], r.segment_end[i], &s)) continue;
    const float K = Lerp((float)r.zoom_start[i], (float)r.zoom_end[i], s);
    const float whole = truncf(K);
    if (!(whole >= 0 && whole + 1 < (float)keys)) continue;
    const int k = (int)whole;
    const CShortVertex* a = o->Keys[k];
    const CShortVertex* b = o->Keys[k + 1];
    if (!a || !b) continue;
    const float w = K - whole;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = a[v].Stok * (1 - w) + b[v].Stok * w;
    o->Modified = 1;
    if (q->SuperRendu) {
      q->SRCleanWOAdded(r.target);
      q->CreateVertexBufferAdded(r.target);
    }
  }
}

// The position or zoom of the segments whose windows hold x: the last wins.
void Segments(TextRecord& r, const int* start, const int* end, float x, void (*apply)(TextRecord&, int, float)) {
  for (int i = 0; i < TEXT_SEGMENTS && start[i] >= 0; ++i) {
    float s = 0;
    if (TextWindow(x, start[i], end[i], &s)) apply(r, i, s);
  }
}

void SegmentPosition(TextRecord& r, int i, float s) {
  r.x = Lerp(r.segment_x1[i], r.segment_x2[i], s);
  r.y = Lerp(r.segment_y1[i], r.segment_y2[i], s);
}

void SegmentZoom(TextRecord& r, int i, float s) { r.zoom = Lerp(r.zoom_from[i], r.zoom_to[i], s); }

int SaturatedInt(float v) {
  if (v != v) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return (int)v;
}

}  // namespace

int TextKey(int key, int stored, int frames) {
  if (key == -100) return 0;
  if (key == -101) return frames;
  if (key == -102) return frames / 2;
  return key < 0 ? stored : key;
}

float TextClock(float speed, float T, int frames) {
  const float e = speed * T;
  if (frames < 1 || !isfinite(e)) return e;
  const float whole = truncf(e);
  return (e - whole) + fmodf(whole, (float)frames);
}

bool TextWindow(float x, int a, int b, float* s) {
  if (!(x >= (float)a && x < (float)b)) return false;
  *s = (x - (float)a) / (float)(b - a);
  return true;
}

void TextDrawPoint(const TextRecord& r, int w, int h, float fontHeight, float* x, float* y) {
  const int w2 = w / 2, h2 = h / 2;
  *x = (r.x + 1) * (float)w2;
  *y = h2 > 0 ? (float)h2 * ((0.5f - 0.5f * r.zoom) * fontHeight / (float)h2 + r.y + 1) : 0.0f;
}

void PlayTextRecord(TextRecord& r, int anim) {
  const float t = TextClock(r.position_speed, ANIM_DT, Frames());
  if (r.flags & TEXT_BONES_SEQUENCE) {
    PlayBones(r, t);
    return;
  }
  if (r.flags & TEXT_MORPH_SEQUENCE) {
    PlayMorph(r, t);
    return;
  }
  r.x = r.rest_x;
  r.y = r.rest_y;
  if (anim != 0) {
    const float tz = TextClock(r.zoom_speed, ANIM_DT, Frames());
    float s = 0;
    if ((r.flags & 4) && TextWindow(t, r.move_key1, r.move_key2, &s)) {
      r.x = Lerp(r.move_x1, r.move_x2, s);
      r.y = Lerp(r.move_y1, r.move_y2, s);
    }
    if (r.flags & 16) Segments(r, r.segment_start, r.segment_end, t, SegmentPosition);
    if ((r.flags & 8) && TextWindow(tz, r.zoom_key1, r.zoom_key2, &s)) r.zoom = Lerp(r.zoom1, r.zoom2, s);
    if (r.flags & 32) Segments(r, r.zoom_start, r.zoom_end, tz, SegmentZoom);
  }
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  float x = 0, y = 0;
  TextDrawPoint(r, RENDERX, RENDERY, (float)Rfont.bitmapHeight, &x, &y);
  Rfont.AffString_c2(x, y, r.text, r.r, r.g, r.b, r.zoom);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
}

void ResetTextStates() {
  for (TextRecord& r : list_text) r.state = 1;
}

int script_set_color(Variable* args) {
  TMP_r = ArgFloat(args, 0);
  TMP_g = ArgFloat(args, 1);
  TMP_b = ArgFloat(args, 2);
  return 0;
}

int script_set_scale(Variable* args) {
  TMP_scale = ArgFloat(args, 0);
  return 0;
}

int script_add_text(Variable* args) {
  TextRecord* r = Record(ArgInt(args, 0), "addText");
  if (!r) return 0;
  snprintf(r->text, sizeof r->text, "%s", ArgText(args, 1));
  r->r = TMP_r, r->g = TMP_g, r->b = TMP_b;
  r->zoom = TMP_scale;
  r->flags = 1;
  r->position_speed = 1.0f;
  for (int i = 0; i < TEXT_SEGMENTS; ++i) {
    r->segment_x1[i] = r->segment_y1[i] = r->segment_x2[i] = r->segment_y2[i] = 0;
    r->segment_start[i] = r->segment_end[i] = r->zoom_start[i] = r->zoom_end[i] = -1;
  }
  return 0;
}

int script_set_text_state(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "setTextState")) r->state = ArgInt(args, 1);
  return 0;
}

int script_set_text_pos(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "setTextPos")) r->x = ArgFloat(args, 1), r->y = ArgFloat(args, 2);
  return 0;
}

int script_set_text_off_pos(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "setTextOffPos"))
    r->rest_x = ArgFloat(args, 1), r->rest_y = ArgFloat(args, 2);
  return 0;
}

int script_set_text_off_zoom(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "setTextOffZoom")) r->rest_zoom = ArgFloat(args, 1);
  return 0;
}

int script_set_anim_speed(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "setTextAnimSpeed")) r->position_speed = ArgFloat(args, 1);
  return 0;
}

int script_set_zanim_speed(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "setTextAnimZoomSpeed")) r->zoom_speed = ArgFloat(args, 1);
  return 0;
}

int script_set_anim_speed_full(Variable* args) {
  Anim.speed = SaturatedInt(ArgFloat(args, 0));
  return 0;
}

int script_set_text_anim(Variable* args) {
  TextRecord* r = Record(ArgInt(args, 0), "setTextAnim");
  if (!r) return 0;
  r->move_key1 = TextKey(ArgInt(args, 1), r->move_key1, Frames());
  r->move_key2 = TextKey(ArgInt(args, 2), r->move_key2, Frames());
  r->move_x1 = ArgFloat(args, 3), r->move_y1 = ArgFloat(args, 4);
  r->move_x2 = ArgFloat(args, 5), r->move_y2 = ArgFloat(args, 6);
  Flag(r, 4);
  return 0;
}

int script_set_text_zoom_anim(Variable* args) {
  TextRecord* r = Record(ArgInt(args, 0), "setTextZoomAnim");
  if (!r) return 0;
  r->zoom_key1 = TextKey(ArgInt(args, 1), r->zoom_key1, Frames());
  r->zoom_key2 = TextKey(ArgInt(args, 2), r->zoom_key2, Frames());
  r->zoom1 = ArgFloat(args, 3), r->zoom2 = ArgFloat(args, 4);
  Flag(r, 8);
  return 0;
}

int script_set_text_anim_multiple(Variable* args) {
  const char* name = "setTextAnimMulti";
  TextRecord* r = Record(ArgInt(args, 0), name);
  const int nb = ArgInt(args, 1);
  if (!r || !Segment(nb, name)) return 0;
  r->segment_start[nb] = TextKey(ArgInt(args, 2), r->segment_start[nb], Frames());
  r->segment_end[nb] = TextKey(ArgInt(args, 3), r->segment_end[nb], Frames());
  r->segment_x1[nb] = ArgFloat(args, 4), r->segment_y1[nb] = ArgFloat(args, 5);
  r->segment_x2[nb] = ArgFloat(args, 6), r->segment_y2[nb] = ArgFloat(args, 7);
  Flag(r, 16);
  return 0;
}

int script_set_text_zoom_anim_multiple(Variable* args) {
  const char* name = "setTextZoomAnimMulti";
  TextRecord* r = Record(ArgInt(args, 0), name);
  const int nb = ArgInt(args, 1);
  if (!r || !Segment(nb, name)) return 0;
  r->zoom_start[nb] = TextKey(ArgInt(args, 2), r->zoom_start[nb], Frames());
  r->zoom_end[nb] = TextKey(ArgInt(args, 3), r->zoom_end[nb], Frames());
  r->zoom_from[nb] = ArgFloat(args, 4), r->zoom_to[nb] = ArgFloat(args, 5);
  Flag(r, 32);
  return 0;
}

int script_play_text_anim(Variable* args) {
  if (TextRecord* r = Record(ArgInt(args, 0), "playTextAnim")) PlayTextRecord(*r, ArgInt(args, 1));
  return 0;
}
