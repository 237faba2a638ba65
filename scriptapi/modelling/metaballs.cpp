#include "scriptapi/modelling/metaballs.h"

#include <utility>

#include "foundation/matrix.h"
#include "mesh/volumes/isosurface.h"  // Required for: IsoSurfaceBufferHook
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/script_anim.h"  // Required for: CentreENV
#include "scriptapi/tabstore.h"

float RadiusENV = 10.0f;

namespace {

enum { kTextures = 448, kSecondary1 = 50038, kSecondary21 = 50058 };

bool Inside(const CVector& p) { return (p - CentreENV).Norme2() < RadiusENV; }

// Adds a ball when p lies inside the sphere; a full set refuses.
int Ball(const CVector& p, float r, bool add, const char* name) {
  if (!Inside(p)) return 0;
  if (META.nBalls >= METABALLS_MAX_BALLS) {
    ScriptRefuseOverbounds(name, META.nBalls, METABALLS_MAX_BALLS);
    return 0;
  }
  if (add) META.AddMetaball(p, r * 1000.0f);
  else META.SubMetaball(p, r * 1000.0f);
  return 0;
}

int Tube(Variable* a, bool add, const char* name) {
  const float* A = ArgVector(a, 0, name);
  const float* B = A ? ArgVector(a, 1, name) : nullptr;
  if (!B) return 0;
  const CVector pa{A[0], A[1], A[2]}, pb{B[0], B[1], B[2]};
  if (!Inside(pa) && !Inside(pb)) return 0;
  if (META.nTubes >= METABALLS_MAX_TUBES) {
    ScriptRefuseOverbounds(name, META.nTubes, METABALLS_MAX_TUBES);
    return 0;
  }
  if (add) META.AddMetaballTube(pa, pb, ArgFloat(a, 2) * 1000.0f, ArgFloat(a, 3) * 1000.0f);
  else META.SubMetaballTube(pa, pb, ArgFloat(a, 2) * 1000.0f, ArgFloat(a, 3) * 1000.0f);
  return 0;
}

bool TextureOk(int nt, const char* name) {
  if (nt >= 0 && nt < kTextures) return true;
  ScriptRefuseOverbounds(name, nt, kTextures);
  return false;
}

// An environment texture: a slot, or the off-screen surfaces 1 to 21 (-1 to -21).
bool EnvOk(int env, const char* name, int* slot) {
  if (env >= kSecondary1 && env <= kSecondary21) {
    *slot = -(env - kSecondary1 + 1);
    return true;
  }
  if (!TextureOk(env, name)) return false;
  *slot = env;
  return true;
}

void Draw(int stage0, int stage1) {
  Render.SetParams(1, 1);
  if (META.Result.nFaces < 1 || !META.VB) return;
  CMatrix w;
  w.Id();
  w.Translation(META.Result.Coo);
  Render.LoadWorldMatrix(w);
  Render.SetTexture(stage0);
  if (stage1 != -1000) Render.SetTexture2(stage1);
  Render.SetVertexBuffer(META.VB);
  Render.DrawVertexBuffer();
}

}  // namespace

namespace {

// A tab's metaball set while another tab's is current; its mesh and drawable
// copy go with it.
struct MetaballsTab {
  CMetaballs set;
  MetaballsTab() = default;
  MetaballsTab(const MetaballsTab&) = delete;
  MetaballsTab& operator=(const MetaballsTab&) = delete;
  ~MetaballsTab() {
    if (set.VB && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&set.VB, nullptr, set.Normals, 1);
    set.Result.Free();
  }
};

void ExchangeMetaballs(MetaballsTab& t) {
  CMetaballs& a = META;
  CMetaballs& b = t.set;
  std::swap(a.Scale, b.Scale);
  std::swap(a.Equipotentielle, b.Equipotentielle);
  std::swap(a.Balls, b.Balls);
  std::swap(a.nBalls, b.nBalls);
  std::swap(a.Tubes, b.Tubes);
  std::swap(a.nTubes, b.nTubes);
  std::swap(a.nCells, b.nCells);
  std::swap(a.Centring, b.Centring);
  std::swap(a.VertexBuffer, b.VertexBuffer);
  std::swap(a.Normals, b.Normals);
  std::swap(*static_cast<CObject3DFields*>(&a.Result), *static_cast<CObject3DFields*>(&b.Result));
  std::swap(a.VB, b.VB);
  std::swap(a.Centre, b.Centre);
  std::swap(a.Iter, b.Iter);
  std::swap(a.CellMin, b.CellMin);
  std::swap(a.CellMax, b.CellMax);
  std::swap(a.WorldMin, b.WorldMin);
  std::swap(a.WorldMax, b.WorldMax);
  std::swap(a.CellSize, b.CellSize);
  std::swap(a.Built, b.Built);
  std::swap(a.Extent, b.Extent);
}

using Part = TabPart<MetaballsTab, ExchangeMetaballs>;

}  // namespace

long MetaballsTabBytes() { return Part::Bytes(); }
void SaveMetaballsTab(void* block) { Part::Save(block); }
void LoadMetaballsTab(const void* block, int flag) { Part::Load(block, flag); }
void ReleaseMetaballsTab(void* block) { Part::Release(block); }
int MetaballsTabsParked() { return Part::Parked(); }

int script_reset_metaball(Variable* a) {
  META.nBalls = 0;
  META.nTubes = 0;
  CentreENV.Init(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
  RadiusENV = ArgFloat(a, 3) * ArgFloat(a, 3);
  return 0;
}

int script_add_metaball(Variable* a) {
  return Ball(CVector{ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2)}, ArgFloat(a, 3), true, "metaballAdd");
}
int script_sub_metaball(Variable* a) {
  return Ball(CVector{ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2)}, ArgFloat(a, 3), false, "metaballSub");
}
int script_add_metaballv(Variable* a) {
  const float* p = ArgVector(a, 0, "metaballAddV");
  return p ? Ball(CVector{p[0], p[1], p[2]}, ArgFloat(a, 1), true, "metaballAddV") : 0;
}
int script_sub_metaballv(Variable* a) {
  const float* p = ArgVector(a, 0, "metaballSubV");
  return p ? Ball(CVector{p[0], p[1], p[2]}, ArgFloat(a, 1), false, "metaballSubV") : 0;
}
int script_add_metaball_tube(Variable* a) { return Tube(a, true, "metaballAddTube"); }
int script_sub_metaball_tube(Variable* a) { return Tube(a, false, "metaballSubTube"); }

int script_calculate_metaball(Variable* a) {
  const int envmap = ArgInt(a, 2);
  META.VertexBuffer = 1;
  const bool env = envmap == 1;
  if (env != (META.Normals == 0)) META.Free();
  // The environment-mapped form carries no normals of its own.
  META.Normals = env ? 0 : 1;
  META.SetEquipotentielle(ArgFloat(a, 0) * 1000.0f, 0.0001f);
  META.CellSize = ArgFloat(a, 1) * 0.099999994f;
  META.Init();
  META.Calculate();
  return 0;
}

int script_upload_metaball(Variable* a) {
  const char* name = "metaballUploadAdded";
  const int nt = ArgInt(a, 0);
  int env = 0;
  if (!TextureOk(nt, name) || !EnvOk(ArgInt(a, 1), name, &env)) return -1;
  QEL* q = ActualScene;
  if (!q || q->nbAdded >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return -1;
  }
  CObject3D* o = META.Result.Duplicate2();
  if (!o) return -1;
  o->Coo = META.Result.Coo;
  o->Rot.Init(0, 0, 0);
  for (int i = 0; i < o->nFaces; i++) {
    o->Faces[i].nT = (short)nt;
    o->Faces[i].nT2 = (short)ArgInt(a, 1);
    o->Faces[i].tag = 0;
  }
  const int n = ScriptAppendObject(q, SCRIPT_ADDED_TABLE, o, name);
  if (n < 0) DeleteObject(o);
  return n;
}

float script_potentiel_metaball(Variable* a) {
  const float* p = ArgVector(a, 0, "metaballPotential");
  return p ? META.Potentiel(CVector{p[0], p[1], p[2]}) : 0.0f;
}

int script_gradiant_metaball(Variable* a) {
  const float* p = ArgVector(a, 0, "metaballGradiant");
  float* g = p ? ArgVector(a, 1, "metaballGradiant") : nullptr;
  if (!g) return 0;
  const CVector v = META.Gradiant(CVector{p[0], p[1], p[2]});
  g[0] = v.x, g[1] = v.y, g[2] = v.z;
  return 0;
}

int script_draw_metaball(Variable* a) {
  const int nt = ArgInt(a, 0);
  if (!TextureOk(nt, "metaballDraw")) return 0;
  Draw(nt, -1000);
  return 0;
}

int script_draw_metaball_env(Variable* a) {
  const int nt = ArgInt(a, 0);
  int env = 0;
  if (!TextureOk(nt, "metaballDrawEnvmap") || !EnvOk(ArgInt(a, 1), "metaballDrawEnvmap", &env)) return 0;
  Draw(env, nt);
  return 0;
}

int script_free_metaball(Variable*) {
  META.Free();
  return 0;
}
