// Fuzzes the buffers built from a mesh: arbitrary bytes read as an object block,
// then the whole and by-tag vertex buffers, the draw groups (with and without
// light maps) and the four shadow-volume edge buffers built from it over the
// recording back end. Every index a buffer holds
// must point inside it.
#include <stdint.h>

#include "foundation/datacontainer.h"
#include "harness_limits.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/vertexbuffer.h"

namespace {

// Meshes above these sizes are skipped in the default mode.
constexpr int kFuzzVertices = 4096;
constexpr int kFuzzFaces = 8192;

// An interface for the draw-group builds, with two light maps in its list.
C3DAPI* Interface() {
  static C3DAPI* api = [] {
    DuzodInstallRecording();
    C3DAPI* a = new C3DAPI;
    a->lightmaps = new CList<CLightmap>;
    a->lightmaps->Add(CLightmap{2, 1, 1, nullptr, nullptr, 0, 0, 4, 4, 0});
    a->lightmaps->Add(CLightmap{6, 3, 3, nullptr, nullptr, 2, 2, 2, 2, 0});
    return a;
  }();
  return api;
}

void CheckIndices(const CVertexBuffer& vb) {
  if (vb.index_count > 0 && !vb.indices) __builtin_trap();
  for (int i = 0; i < vb.index_count; ++i)
    if (vb.indices[i] < 0 || vb.indices[i] >= vb.vertex_count) __builtin_trap();
}

void Drop(CVertexBuffer& vb) {
  CheckIndices(vb);
  if (vb.cap_buffer && vb.cap_buffer != &vb) CheckIndices(*vb.cap_buffer);
  // Release deletes the cap buffer too.
  vb.Release();
  DuzodClearLog();
}

// Format words of the builders, chosen by the first input byte.
const int kWholeWords[4] = {VB_POSITIONS | VB_NORMALS | VB_TEX0,
                            VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_TEX1 | VB_MAPPING | VB_SKINNING,
                            VB_POSITIONS | VB_NORMALS | VB_MORPH | VB_KEY_STREAMS | VB_ALTERNATIVE_COLOUR,
                            VB_ALL_ATTRIBUTES | VB_MORPH | VB_NORMALS};
const unsigned kEdgeWord = VB_POSITIONS | VB_TEX0 | VB_NORMALS | VB_SHADOW_VOLUME;
const unsigned kEdgeWords[4] = {kEdgeWord, kEdgeWord | VB_EDGE_SOURCES | VB_NO_CAPS,
                                kEdgeWord | VB_EDGE_SOURCES | VB_MORPH | VB_KEY_STREAMS | VB_SKINNING,
                                kEdgeWord | VB_MORPH | VB_SKINNING};

// Each build in a record of its own (Release leaves the counts behind).
void Build(CObject3D* o, uint8_t how) {
  {
    CVertexBuffer vb;
    vb.CreateFrom2(o, kWholeWords[how & 3]);
    Drop(vb);
  }
  {
    CVertexBuffer vb;
    vb.CreateFrom(o, (how >> 2) & 7, kWholeWords[(how >> 5) & 3]);
    Drop(vb);
  }
  const unsigned word = kEdgeWords[(how >> 6) & 3];
  void (CVertexBuffer::*const builders[4])(CObject3D*, unsigned) = {
      &CVertexBuffer::CreateDegeneratedEdges, &CVertexBuffer::CreateDegeneratedEdgesDynamic,
      &CVertexBuffer::CreateDegeneratedEdgesDynamicMerged, &CVertexBuffer::CreateDegeneratedEdgesDynamicFacing};
  for (auto build : builders) {
    CVertexBuffer vb;
    (vb.*build)(o, word);
    Drop(vb);
  }
}

// Draw groups: plain, light-mapped split by tag, light-mapped with the other
// handedness sharing vertices, and key streams; with and without light maps.
void BuildGroups(CObject3D* o, bool withLightmaps) {
  C3DAPI* api = Interface();
  CList<CLightmap>* held = api->lightmaps;
  if (!withLightmaps) api->lightmaps = nullptr;
  const unsigned words[4] = {0x8d, 0x200687, 0x200687 | 0x40000 | 0x800000, 0xa0008d};
  for (unsigned word : words) {
    CVertexBuffer* vb = api->CreateMultiGroupFrom(o, word);
    if (!vb) continue;
    CheckIndices(*vb);
    DELETEVERTEXBUFFER(vb);
    DuzodClearLog();
  }
  api->lightmaps = held;
}

}  // namespace

// First byte: bit 0 the object's Full, bits 0-1 the whole build's format, 2-4
// the tag of the by-tag build, 5-6 its format, 6-7 the edge builders' format.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Interface();
  if (size < 1) return 0;
  const uint8_t how = data[0];
  CDataReader r;
  r.get(data + 1, (int)(size - 1));
  CObject3D o;
  o.Full = how & 1;
  if (o.read(&r) == 1) {
    const bool small = o.nVertices <= kFuzzVertices && o.nFaces <= kFuzzFaces;
    if (small || FuzzLargeMode()) {
      Build(&o, how);
      BuildGroups(&o, size & 1);
    }
  }
  o.Free();
  return 0;
}
