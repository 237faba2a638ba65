// The drawing buffers of the added objects: smoothing, second textures, the main
// buffer (with the buffer of the low-detail mesh attached), its effect and texture
// stages by the object's kind, and the stencil shadow volume.
#include <string.h>  // Required for: strcmp

#include <initializer_list>
#include <utility>  // Required for: std::pair

#include "foundation/globals.h"  // Required for: TAG_VERTEXBUFFER_SHADOWS_MERGED
#include "foundation/text.h"     // Required for: str_cmp_match
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

constexpr unsigned GLASS = 0xA0008Du;
constexpr unsigned GLASS_KEYS = 0x1A8008Du;
constexpr unsigned PLAIN = 0xA1008Du;
constexpr unsigned PLAIN_KEYS = 0x1A9008Du;
constexpr unsigned BONE_WEIGHTS = 0x8000u;
constexpr unsigned EDGES = 0x20100Du;
constexpr unsigned EDGES_KEYS = 0x128000Du;
constexpr short NO_TEXTURE = 1023;
constexpr int BUMP_SLOTS = 448;

int Faces(const CObject3D* o) { return o && o->Faces ? o->nFaces : 0; }

// Glass is the glass bit with no other kind bit.
bool Glass(const CObject3D* o) { return o->Status == 4; }

// Normals by smoothing groups (the texture slots) while the object's word asks
// for them, plain normals once it stops; nothing when the mesh already follows.
void FollowSmoothing(CObject3D* m, bool groups) {
  if (!m || !m->Vertices || !m->Faces) return;
  if (groups && m->SmoothNormals == 0) {
    for (int f = 0; f < Faces(m); ++f) m->Faces[f].tag = m->Faces[f].nT;
    m->CalculateNormalsSmoothingGroups2();
    for (int f = 0; f < Faces(m); ++f) m->Faces[f].tag = 0;
    m->SmoothNormals = 1;
  } else if (!groups && m->SmoothNormals == 1) {
    m->CalculateNormals(-1);
    m->SmoothNormals = 0;
  }
}

void SecondTexture(CObject3D* m, short value) {
  for (int f = 0; f < Faces(m); ++f) m->Faces[f].nT2 = value;
}

// The effect of slot `fx` (an empty slot gives none) and the stages "Tex" 1 and
// then `stages` (name, role) pairs.
void Dress(CVertexBuffer* vb, CVertexBuffer* fx, std::initializer_list<std::pair<const char*, int>> stages) {
  if (!vb) return;
  vb->CloneVertexProgram(fx);
  vb->resetAssignation();
  for (const auto& s : stages) vb->setTextureAssociation(s.first, s.second);
}

}  // namespace

void QEL::CreateVertexBufferAdded(int i) { CreateVertexBufferAdded(i, 0); }

void QEL::CreateVertexBufferAdded(int i, int mode) {
  if (!Renderer || i < 0 || i >= SCENE_OBJECTS || i >= nbAdded || !Added[i]) return;
  CObject3D* o = Added[i];
  CObject3D* second = o->child;
  // What this object held before: copies of another's are forgotten, its own
  // main buffer goes (its shadow volume goes only when it is replaced).
  ForgetSharedAddedBuffers(i);
  if (AddedEdgesVB[i] == AddedVB[i]) AddedEdgesVB[i] = nullptr;
  ReleaseVertexBuffer(AddedVB[i]);

  AddedGround[i] = WO_w_added(o->Coo);
  for (CObjectLight& l : o->Lights) {
    l.Att = -1.0f;
    if (l.Type == 666) l.Type = 0;
  }

  const bool groups = (o->Status2 & 16) != 0;
  FollowSmoothing(o, groups);
  FollowSmoothing(second, groups);

  const bool glass = Glass(o);
  const bool env = o->Env == 1;
  const bool keys = o->nKeys > 0;
  if (glass) {
    const short t = (short)(environmentTexture & 0xFFFF);
    SecondTexture(o, t);
    SecondTexture(second, t);
  } else if (!env) {
    for (int f = 0; f < Faces(o); ++f) o->Faces[f].nT2 = (short)(o->Faces[f].nT + BUMP_SLOTS);
    SecondTexture(second, NO_TEXTURE);
  }
  if (strcmp(o->Name, "TAG") == 0 || str_cmp_match(o->Name, "NAV"))
    for (int f = 0; f < Faces(o); ++f) o->Faces[f].nT = o->Faces[f].nT2 = NO_TEXTURE;
  for (int f = 0; f < Faces(o); ++f) o->Faces[f].tag = 0;
  AddedDrawingCode[i] = 0;

  const unsigned weights = mode == 666 && !keys ? BONE_WEIGHTS : 0u;
  if (glass) {
    AddedDrawingCode[i] = -1;
    AddedVB[i] = Renderer->CreateMultiGroupFrom(o, keys ? GLASS_KEYS : GLASS);
    Dress(AddedVB[i], SceneEffects[keys ? FX_REF_MORPH : FX_REF],
          {{"Tex", CVertexBuffer::TEXTURE_NT}, {"Phong", CVertexBuffer::TEXTURE_0}});
  } else {
    for (int f = 0; f < Faces(o); ++f) o->Faces[f].tag = o->Faces[f].tag2 = 0;
    CVertexBuffer* main = AddedVB[i] = Renderer->CreateMultiGroupFrom(o, keys ? PLAIN_KEYS : PLAIN | weights);
    CVertexBuffer* low = !keys && second ? Renderer->CreateMultiGroupFrom(second, PLAIN) : nullptr;
    if (low && !main) ReleaseVertexBuffer(low);
    if (low) {
      main->lod_buffer = low;
      main->lod_owned = 1;
    }
    if (env) {
      AddedDrawingCode[i] = -1;
    } else {
      for (int f = 0; f < Faces(o); ++f)
        if (o->Faces[f].ref) AddedDrawingCode[i] = 1;
    }
    if (main) {
      using VB = CVertexBuffer;
      if (env) {
        CVertexBuffer* fx = SceneEffects[keys ? FX_BUMP_ENVMAP_MORPH_BASIC : FX_BUMP_ENVMAP_BASIC];
        Dress(main, fx, {{"Tex", VB::TEXTURE_NT}, {"Bump", VB::TEXTURE_BUMP}, {"Env", VB::TEXTURE_NT2}});
        Dress(low, fx, {{"Tex", VB::TEXTURE_NT}, {"Bump", VB::TEXTURE_BUMP}, {"Env", VB::TEXTURE_NT2}});
      } else {
        const int bump = (o->Status & 4) ? VB::TEXTURE_NT2 : VB::TEXTURE_BUMP;
        Dress(main, SceneEffects[FX_BUMP], {{"Tex", VB::TEXTURE_NT}, {"Bump", bump}});
        Dress(low, SceneEffects[FX_BUMP], {{"Tex", VB::TEXTURE_NT}, {"Bump", VB::TEXTURE_BUMP}});
      }
    }
  }

  // The stencil shadow volume. After ForgetSharedAddedBuffers whatever is left
  // in the entry is the object's own.
  if (TAG_VERTEXBUFFER_SHADOWS_MERGED != 1 || shadowsMethod != 0) {
    if (o->ExtP2 == o) o->ExtP2 = nullptr;
    ReleaseVertexBuffer(AddedEdgesVB[i]);
    return;
  }
  const int s = o->Impostor;
  if (s >= 0 && s < nbAdded && s < SCENE_OBJECTS && s != i && Added[s]) {
    o->ExtP2 = nullptr;
    ReleaseVertexBuffer(AddedEdgesVB[i]);
    AddedEdgesVB[i] = AddedEdgesVB[s];
    return;
  }
  if (o->Status2 & 8) {
    o->ExtP2 = nullptr;
    ReleaseVertexBuffer(AddedEdgesVB[i]);
    return;
  }
  if (!Renderer->videoReady) return;
  ReleaseVertexBuffer(AddedEdgesVB[i]);
  CVertexBuffer* edges = AddedEdgesVB[i] = new CVertexBuffer;
  edges->SetAPI(Renderer);
  o->ExtP2 = o;
  o->InverseOrientation();
  if (keys) {
    edges->CreateDegeneratedEdgesDynamicMerged(o, EDGES_KEYS);
    edges->CloneVertexProgram(SceneEffects[FX_SHADOW_MORPH]);
  } else {
    edges->CreateDegeneratedEdgesDynamicMerged(o, EDGES);
  }
  o->InverseOrientation();
}
