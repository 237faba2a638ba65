// What the scene's draws sent to the recording device: each device draw with the
// back-end call that issued it, the effect it drew with (by the scene's effect
// names) and its parameter values as the draw's constant blocks held them.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/duzod/recording.h"
#include "platform/duzodkit/duzod_record.h"
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "shader/vertexprogram.h"

struct SeenDraw {
  const DuzodCall* call;                      // MTLDrawPrimitives...
  const duzod::record::DrawRecord* record;    // what the device drew with
  const CVertexBuffer* geometry;
  CVertexBuffer* effect;
};

// Empties both logs and has the device keep its draws (it does not by default).
inline void StartRecordingDraws() {
  DuzodClearLog();
  duzod::record::ClearLog();
  duzod::record::SetLogging(true);
}

// The device draws in order (since StartRecordingDraws). Every applied draw call of the back end issues one
// device draw; a test fails when the two logs disagree.
inline std::vector<SeenDraw> SeenDraws() {
  std::vector<SeenDraw> out;
  const std::vector<duzod::record::DrawRecord>& records = duzod::record::Draws();
  size_t next = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (!c->applied || strncmp(c->name, "MTLDraw", 7) != 0) continue;
    if (next >= records.size()) break;
    SeenDraw d;
    d.call = c;
    d.record = &records[next++];
    d.geometry = c->pointer_count > 0 ? static_cast<const CVertexBuffer*>(c->pointers[0]) : nullptr;
    d.effect = c->pointer_count > 1 ? const_cast<CVertexBuffer*>(static_cast<const CVertexBuffer*>(c->pointers[1]))
                                    : nullptr;
    out.push_back(d);
  }
  EXPECT_EQ(out.size(), records.size()) << "back-end draws and device draws differ";
  return out;
}

// The draws made while render target `target` was current.
inline std::vector<SeenDraw> DrawsInto(int target) {
  std::vector<SeenDraw> out;
  const std::vector<SeenDraw> draws = SeenDraws();
  size_t next = 0;
  int current = -1;
  for (int i = 0; i < DuzodLogCount() && next < draws.size(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strcmp(c->name, "MTLSetRenderTarget") == 0) current = c->ints[0];
    if (draws[next].call != c) continue;
    if (current == target) out.push_back(draws[next]);
    ++next;
  }
  return out;
}

// The scene's name of an effect: a named effect's log name ("EFFECT_SCRIPT_AMBIENT"),
// else a selector position's name, "script shader n", or "?".
inline std::string EffectName(QEL* q, const CVertexBuffer* effect) {
  if (!effect) return "?";
  for (int k = 0; k < FX_POSITIONS; ++k)
    if (NamedEffectAt(k) && q->SceneEffects[k] == effect) return NamedEffectAt(k)->logName;
  for (int k = 0; k < FX_POSITIONS; ++k)
    if (q->SceneEffects[k] == effect) return EffectPositionName(k);
  for (int s = 0; s < SCENE_SCRIPT_SHADERS; ++s)
    if (q->ScriptShaders[s] == effect) return "script shader " + std::to_string(s);
  return "?";
}

namespace drawfixture {
inline const Env* Parameter(const CVertexBuffer* effect, const char* name) {
  if (!effect || !effect->effect) return nullptr;
  for (const CElement<Env>* e = effect->effect->parameters.First; e; e = e->next)
    if (strncmp(e->data.name, name, sizeof e->data.name) == 0) return &e->data;
  return nullptr;
}
// The draw's vertex constant block: its first inline binding.
inline const std::vector<unsigned char>* VertexBlock(const SeenDraw& d) {
  for (const duzod::record::Binding& b : d.record->vertexBuffers)
    if (b.inlineBytes) return &b.bytes;
  return nullptr;
}
inline bool Read(const SeenDraw& d, const char* name, float* out, int floats) {
  const Env* p = Parameter(d.effect, name);
  if (!p) return false;
  if (p->vertex_offset >= 0) {
    const std::vector<unsigned char>* block = VertexBlock(d);
    const size_t at = (size_t)p->vertex_offset * 4, n = (size_t)floats * 4;
    if (!block || at + n > block->size()) return false;
    memcpy(out, block->data() + at, n);
    return true;
  }
  if (p->fragment_offset >= 0 && floats == 4) {
    const std::vector<unsigned char>& block = d.record->fragmentBuffers[0].bytes;
    const size_t at = (size_t)p->fragment_offset * 4;
    if (at + 16 > block.size()) return false;
    memcpy(out, block.data() + at, 16);
    return true;
  }
  return false;
}
}  // namespace drawfixture

// A vector parameter as the draw ran with it; false when the effect has no such
// parameter or it was never given a value.
inline bool DrawVector(const SeenDraw& d, const char* name, float out[4]) {
  return drawfixture::Read(d, name, out, 4);
}
// A matrix parameter as the draw ran with it, in CMatrix::m order.
inline bool DrawMatrix(const SeenDraw& d, const char* name, float out[16]) {
  return drawfixture::Read(d, name, out, 16);
}

// Element i of a matrix-array parameter as the draw ran with it.
inline bool DrawArrayMatrix(const SeenDraw& d, const char* name, int i, float out[16]) {
  const Env* p = drawfixture::Parameter(d.effect, name);
  const std::vector<unsigned char>* block = drawfixture::VertexBlock(d);
  if (!p || p->vertex_offset < 0 || !block || i < 0) return false;
  const size_t at = ((size_t)p->vertex_offset + 16 * (size_t)i) * 4;
  if (at + 64 > block->size()) return false;
  memcpy(out, block->data() + at, 64);
  return true;
}

// A cube object of side s placed at p (position, matrix, box, radius s), with
// status `status`, in view, and no lights of its own.
inline CObject3D* PlacedCube(const char* name, CVector p, float s, int status = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  o->Coo = p;
  o->Rot = CVector{0, 0, 0};
  o->M.Id();
  o->M.Translation(p);
  o->Status = status;
  o->InView = 1;
  o->Radius = s;
  const float h = s / 2;
  const float box[6] = {p.x - h, p.x + h, p.y - h, p.y + h, p.z - h, p.z + h};
  memcpy(o->Bounds, box, sizeof box);
  for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;
  return o;
}

// A new scene drawn with api, registered with q as a secondary scene placed by the
// identity; both kept (and freed) by the caller's lists.
inline SecondaryScene* RegisterSecondary(QEL* q, C3DAPIBASE* api, std::vector<std::unique_ptr<QEL>>& others,
                                         std::vector<std::unique_ptr<SecondaryScene>>& slots) {
  others.emplace_back(new QEL);
  QEL* s = others.back().get();
  s->Renderer = api;
  slots.emplace_back(new SecondaryScene);
  SecondaryScene* slot = slots.back().get();
  slot->scene = s;
  slot->savedMatrix.Id();
  q->registerSecondaryScene(slot);
  return slot;
}
