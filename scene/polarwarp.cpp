// The polar warp mesh of the real-time probes, its per-face buffers and the
// six- and four-face probes drawn into a polar environment map.
#include "scene/probes.h"

// Placeholders until the stage lands.
const int nv_warp_polaris = 0, nf_warp_polaris = 0;
const float* WarpPolarisVertices() { return nullptr; }
const int* WarpPolarisFaces() { return nullptr; }
CVertexBuffer* vb_rt_probe[6] = {};
CVertexBuffer* vb_shader_rt_probe = nullptr;
CVertexBuffer* vb_shader_rt_probe4 = nullptr;
CVertexBuffer* ProbeFace(int) { return nullptr; }
void InitRealtimeProbe() {}
void DrawRealtimeProbeFace(int, int, int, int, int) {}
void DrawRealtimeProbeFace4(int, int, int, int, int) {}
int DrawSecondaryProbe(int, int, const CVector&, void*) { return 0; }
int DrawSecondaryProbe4(int, int, const CVector&, void*) { return 0; }
