// The clone table in a file: the writer, and a reader that takes a file only
// when it holds every record it announces.
#include "scriptapi/data/savefiles.h"

#include <stdint.h>  // Required for: int16_t, int32_t
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "scene/qel.h"           // Required for: ActualScene, Clone, SCENE_CLONES
#include "script/execute.h"      // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/data/files.h"  // Required for: the file table and its records

namespace {

static_assert(sizeof(CVector) == 12 && sizeof(CVector4) == 16 && sizeof(CMatrix) == 64, "packed fields");

enum { FUNCTIONS = 6, CLONE_FIXED_BYTES = 48 + 2 + 2 + 1 + 1 + 4 + 4 + 4 + 4 + 4 + 3 + 4 + 24 + 64 + 4 + 6 + 5 + 4 +
                                          32 + 16 + 16 + 4 + 8 + 12 + 4 };

Fonction** Functions(Clone& c, int k) {
  Fonction** f[FUNCTIONS] = {&c.ShaderFunction, &c.ShadowShaderFunction, &c.PreShader, &c.PreShaderShadows,
                             &c.GenerateFunction, &c.Method};
  return f[k];
}

// The node count of the bone tree of a clone's source world object, -1 none.
int SourceNodes(const QEL* scene, const Clone& c) {
  if (c.CloneKind > 1 || c.Source < 0 || c.Source >= scene->nbWorld || c.Source >= SCENE_OBJECTS) return -1;
  CTree* tree = scene->WorldTrees[c.Source];
  return tree ? QEL::TreeNodeCount(tree) : -1;
}

struct Out {
  std::vector<unsigned char> bytes;
  void Put(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Int(int32_t v) { Put(&v, 4); }
};

struct In {
  WARPFILE* f;
  bool ok = true;
  void Get(void* p, int n) { ok = ok && WARPfread(p, 1, n, f) == n; }
  long long Left() const { return (long long)WARPfsize(f) - WARPftell(f); }
};

// A clone as the file holds it, before it is checked against the scene.
struct Read {
  Clone c;
  int32_t functions[FUNCTIONS];
  int32_t pivots = -1;
  std::vector<CMatrix> matrices;
};

template <class T>
void Fields(T& io, Clone& c, int32_t* functions) {
  io(&c.Position, 12);
  io(&c.Rotation, 12);
  io(&c.Scale, 12);
  io(&c.TagPosition, 12);
  io(&c.TagPending, 1);
  io(&c.Drawn, 1);
  io(&c.Source, 2);
  io(&c.CloneKind, 1);
  io(&c.CastShadow, 1);
  io(&c.Key1, 2);
  io(&c.Key2, 2);
  io(&c.FirstInterpolation, 4);
  io(&c.SecondKey1, 2);
  io(&c.SecondKey2, 2);
  io(&c.SecondInterpolation, 4);
  io(&c.Interpolation, 4);
  io(&c.TwoAnimations, 1);
  io(&c.PivotsMode, 1);
  io(&c.GroundPlaced, 1);
  io(&c.ShaderIndex, 2);
  io(&c.ShadowShaderIndex, 2);
  io(functions, 4 * FUNCTIONS);
  io(&c.WorldMatrix, 64);
}

template <class T>
void Tail(T& io, Clone& c) {
  io(&c.Tag, 2);
  io(&c.DeformablePivot, 2);
  io(&c.Deformable, 2);
  io(&c.Visible, 1);
  io(&c.ShadowMapVisible, 1);
  io(&c.DrawEnviro, 1);
  io(&c.ExteriorDrawn, 1);
  io(&c.OnlyShadow, 1);
  io(&c.ForceDraw, 4);
  io(&c.VSParam, 16);
  io(&c.PSParam, 16);
  io(c.Values, 16);
  io(c.FloatValues, 16);
  io(&c.Param, 4);
  io(&c.OptimizedOcclusion, 4);
  io(&c.OcclusionRadius, 4);
  io(&c.OcclusionCentre, 12);
  io(&c.Height, 4);
}

}  // namespace

int script_file_write_clones_data(Variable* args) {
  ScriptFileLock lock;
  FILE* f = ScriptFileWriter(ArgInt(args, 0), "fileWriteClonesData");
  if (!f) return -1;
  QEL* scene = ActualScene;
  const int n = scene && scene->nbClones > 0 ? (scene->nbClones < SCENE_CLONES ? scene->nbClones : SCENE_CLONES) : 0;
  Out out;
  out.Int(n);
  Fonction* running = function_in_execution;
  auto put = [&out](const void* p, int bytes) { out.Put(p, size_t(bytes)); };
  for (int i = 0; i < n; ++i) {
    Clone& c = scene->Clones[i];
    int32_t functions[FUNCTIONS];
    for (int k = 0; k < FUNCTIONS; ++k) {
      Fonction* fn = *Functions(c, k);
      functions[k] = fn && running ? running->QuelleFonctionFromPtr(fn) : -1;
    }
    Fields(put, c, functions);
    const int nodes = SourceNodes(scene, c);
    if (c.Pivots && nodes >= 0 && scene->clonePivotsLength[i] >= nodes) {
      out.Int(nodes);
      out.Put(c.Pivots, size_t(nodes) * sizeof(CMatrix));
    } else {
      out.Int(-1);
    }
    Tail(put, c);
  }
  fwrite(out.bytes.data(), 1, out.bytes.size(), f);
  return 1;
}

int script_file_read_clones_data(Variable* args) {
  ScriptFileLock lock;
  WARPFILE* f = ScriptFileRecord(ArgInt(args, 0), "fileReadClonesData");
  if (!f) return -1;
  QEL* scene = ActualScene;
  if (!scene) return -1;
  In in{f};
  int32_t n = 0;
  in.Get(&n, 4);
  if (!in.ok || n > SCENE_CLONES) return -1;
  if (n < 1) {
    scene->resetClones();
    scene->nbClones = n < 0 ? 0 : n;
    return n;
  }
  if ((long long)n * CLONE_FIXED_BYTES > in.Left()) return -1;
  std::vector<Read> read(static_cast<size_t>(n));
  auto get = [&in](void* p, int bytes) { in.Get(p, bytes); };
  for (Read& r : read) {
    r.c = Clone();
    Fields(get, r.c, r.functions);
    in.Get(&r.pivots, 4);
    if (!in.ok) return -1;
    if (r.pivots > 0) {
      if ((long long)r.pivots * 64 > in.Left()) return -1;
      r.matrices.resize(size_t(r.pivots));
      in.Get(r.matrices.data(), r.pivots * 64);
    }
    Tail(get, r.c);
    if (!in.ok) return -1;
  }
  // The file is whole: the clones are replaced.
  scene->resetClones();
  scene->nbClones = n;
  for (int i = 0; i < n; ++i) {
    Read& r = read[size_t(i)];
    Clone& c = scene->Clones[i];
    CMatrix* pivots = c.Pivots;
    CPhysicProp* prop = c.Prop;
    c = r.c;
    c.Pivots = pivots;
    c.Prop = prop;
    const int table = c.CloneKind <= 1 ? scene->nbWorld : scene->nbAdded;
    if (c.CloneKind > 3 || c.Source < 0 || c.Source >= table || c.Source >= SCENE_OBJECTS) c.Source = -1;
    if (c.ShaderIndex < 0 || c.ShaderIndex >= SCENE_SCRIPT_SHADERS) c.ShaderIndex = -1;
    if (c.ShadowShaderIndex < 0 || c.ShadowShaderIndex >= SCENE_SCRIPT_SHADERS) c.ShadowShaderIndex = -1;
    for (int k = 0; k < FUNCTIONS; ++k)
      *Functions(c, k) = r.functions[k] >= 0 ? ScriptFunctionByReference(SCRIPT_FUNCTION_REFERENCE + r.functions[k])
                                             : nullptr;
    const int nodes = c.Source >= 0 ? SourceNodes(scene, c) : -1;
    if (r.pivots >= 0 && r.pivots == nodes) {
      delete[] c.Pivots;
      c.Pivots = new CMatrix[size_t(nodes > 0 ? nodes : 1)];
      for (int k = 0; k < nodes; ++k) c.Pivots[k] = r.matrices[size_t(k)];
      scene->clonePivotsLength[i] = nodes;
    }
    c.Prop = nullptr;
  }
  return n;
}
