// Every draw the rendering interface sends to the installed back end, noted on
// its way: its geometry and effect with the effect's values as they were, the
// back end's blending and culling after it. For tests on the recording back end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

namespace seen {

// One draw as the back end received it: its geometry and effect, the effect's
// vector and matrix parameters by name, the stage-0 texture, the depth range
// and blending, and for the renderer's quad batch each quad's depth and colour.
struct Colour {
  float r, g, b, a;
};
struct Draw {
  const CVertexBuffer* geometry;
  const CVertexBuffer* effect;
  std::map<std::string, std::vector<float>> values;
  int texture;
  float zNear, zFar;
  bool blend;
  int source, destination, cull;
  std::vector<float> depth;
  std::vector<Colour> colour;
  // The effect's texture roles: the parameter named for each role, empty none.
  std::vector<std::string> roles;
  const std::vector<float>* Value(const char* name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  }
};

// While it lives every draw goes through the wrapped entry, which notes it
// before the recording back end takes it.
class SeenDraws {
 public:
  SeenDraws() {
    kept_ = MTLInstalled();
    MTLFunctions wrapped = kept_;
    wrapped.DrawPrimitives = Take;
    wrapped.DrawPrimitivesRangePass = TakeRange;
    MTLInstall(&wrapped);
    draws_.clear();
  }
  ~SeenDraws() { MTLInstall(&kept_); }
  SeenDraws(const SeenDraws&) = delete;
  SeenDraws& operator=(const SeenDraws&) = delete;
  static const std::vector<Draw>& All() { return draws_; }
  static void Clear() { draws_.clear(); }
  // The draws of the quad batch with texture t on stage 0.
  static std::vector<const Draw*> Quads(int t) {
    std::vector<const Draw*> out;
    for (const Draw& d : draws_)
      if (d.geometry == &Render.quads && d.texture == t) out.push_back(&d);
    return out;
  }
  static std::vector<const Draw*> Of(const CVertexBuffer* geometry) {
    std::vector<const Draw*> out;
    for (const Draw& d : draws_)
      if (d.geometry == geometry) out.push_back(&d);
    return out;
  }

 private:
  static void TakeRange(int pass, CVertexBuffer* geometry, int vertexMin, int vertexMax, int start, int end,
                        CVertexBuffer* effect) {
    Note(geometry, effect, [&] {
      if (kept_.DrawPrimitivesRangePass)
        kept_.DrawPrimitivesRangePass(pass, geometry, vertexMin, vertexMax, start, end, effect);
    });
  }
  static void Take(CVertexBuffer* geometry, CVertexBuffer* effect) {
    Note(geometry, effect, [&] {
      if (kept_.DrawPrimitives) kept_.DrawPrimitives(geometry, effect);
    });
  }
  template <class Call>
  static void Note(CVertexBuffer* geometry, CVertexBuffer* effect, Call call) {
    Draw d;
    d.geometry = geometry;
    d.effect = effect;
    if (effect && effect->effect)
      for (const CElement<Env>* e = effect->effect->parameters.First; e; e = e->next) {
        const Env& p = e->data;
        if (p.kind == 0) d.values[p.name].assign(p.value_vector, p.value_vector + 4);
        if (p.kind == 1) d.values[p.name].assign(p.value_matrix, p.value_matrix + 16);
      }
    if (effect)
      for (const char* r : effect->role_names) d.roles.push_back(r ? r : "");
    if (geometry == &Render.quads)
      for (int v = 0; v + 3 < geometry->vertex_count; v += 4) {
        d.depth.push_back(geometry->positions[3 * v + 2]);
        const float* c = geometry->colours + 4 * v;
        d.colour.push_back(Colour{c[0], c[1], c[2], c[3]});
      }
    d.texture = Render.textures[0];
    d.zNear = Render.zNear;
    d.zFar = Render.zFar;
    call();
    const DuzodState* s = DuzodGetState();
    d.blend = s->blend_on;
    d.source = s->blend_source;
    d.destination = s->blend_destination;
    d.cull = s->cull;
    draws_.push_back(d);
  }
  static inline MTLFunctions kept_;
  static inline std::vector<Draw> draws_;
};

}  // namespace seen
