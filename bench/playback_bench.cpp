// One play frame of the editor scene's key frames (ANIM_Play) with 8,192 animated
// added objects, beside Eigen on the same keys: for every object the position
// and the Euler angles are interpolated, the orientation slerped, and the
// placement matrix composed (Euler rotation, then the orientation, then the
// position). The matrices of both sides are compared before timing.
#include <benchmark/benchmark.h>
#include <math.h>

#include <Eigen/Geometry>
#include <vector>

#include "editor/state/modes.h"
#include "editor/tabs/animkeys.h"
#include "editor/tabs/animplay.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"

namespace {

const int kObjects = 8192;
const int kLastKey = 99;
const float kStart = 12.25f;  // play time before the frame
const float kFrameMs = 16.0f;
const float kDegrees = 0.017453294f;  // the placement's degrees to radians

// The keys of object i at key k: a circling path, turning Euler angles and an
// orientation about a tilted axis, different for every object.
void FillKeys() {
  for (int i = 0; i < kObjects; ++i)
    for (int k = 0; k <= kLastKey; ++k) {
      const float u = 0.05f * (float)k + 0.37f * (float)i;
      Anim.positionAddedKeys[i][k].Init(10.0f * cosf(u), 0.1f * (float)(i % 17), 10.0f * sinf(u));
      Anim.rotationAddedKeys[i][k].Init(30.0f * sinf(u), 7.0f * (float)k, 45.0f * cosf(0.5f * u));
      Eigen::Vector3f axis(sinf(0.3f * (float)i), 1.0f, cosf(0.2f * (float)i));
      axis.normalize();
      const Eigen::Quaternionf q(Eigen::AngleAxisf(0.9f * u, axis));
      CQuaternion& c = Anim.quaternionKeys[i][k];
      c.s = q.w(), c.x = q.x(), c.y = q.y(), c.z = q.z();
    }
}

void Setup() {
  Scene.nbAdded = kObjects;
  for (int i = 0; i < kObjects; ++i) {
    Scene.Added[i] = new CObject3D;
    Scene.Added[i]->Init(0, 0);
    Scene.AddedAnimated[i] = 1;
    Scene.AddedVisible[i] = 0;  // the frame's visibility pass only clears flags
    Scene.AddedEnvironments[i] = -666;
  }
  ANIM_SetNbFrames(kLastKey);
  FillKeys();
  TAG_ANIM_EXECUTESCRIPT = 0;
  TAG_ANIM_CAMERA = 0;
  TAG_ANIM_SINGLE = 0;
  LEVELEDIT_TIME_DT = kFrameMs;
  ANIM = 1;
}

void Teardown() {
  ANIM_SetNbFrames(0);
  for (int i = 0; i < kObjects; ++i) {
    Scene.Added[i]->Free();
    delete Scene.Added[i];
    Scene.Added[i] = nullptr;
    Scene.AddedAnimated[i] = 0;
  }
  Scene.nbAdded = 0;
  ANIM = 0;
  ANIM_DT = 0;
  LEVELEDIT_TIME_DT = 1;
}

void OurFrame() {
  ANIM_DT = kStart;
  ANIM_Play();
}

// The peer's objects: position, angles and placement.
struct Placed {
  std::vector<Eigen::Vector3f> position, angles;
  std::vector<Eigen::Affine3f> placement;
  Placed() : position(kObjects), angles(kObjects), placement(kObjects) {}
};

Eigen::Vector3f V(const CVector& v) { return Eigen::Vector3f(v.x, v.y, v.z); }
Eigen::Quaternionf Q(const CQuaternion& q) { return Eigen::Quaternionf(q.s, q.x, q.y, q.z); }

void PeerFrame(Placed* out, int k0, int k1, float t) {
  for (int i = 0; i < kObjects; ++i) {
    const Eigen::Vector3f p0 = V(Anim.positionAddedKeys[i][k0]), p1 = V(Anim.positionAddedKeys[i][k1]);
    const Eigen::Vector3f r0 = V(Anim.rotationAddedKeys[i][k0]), r1 = V(Anim.rotationAddedKeys[i][k1]);
    const Eigen::Vector3f p = p0 + (p1 - p0) * t;
    const Eigen::Vector3f r = r0 + (r1 - r0) * t;
    const Eigen::Quaternionf q = Q(Anim.quaternionKeys[i][k0]).slerp(t, Q(Anim.quaternionKeys[i][k1]));
    out->position[i] = p;
    out->angles[i] = r;
    // Points as columns: the Euler rotation (x, then y, then z turns, each the
    // other way round), then the orientation, then the position.
    out->placement[i] = Eigen::Translation3f(p) * q * Eigen::AngleAxisf(-r.z() * kDegrees, Eigen::Vector3f::UnitZ()) *
                        Eigen::AngleAxisf(-r.y() * kDegrees, Eigen::Vector3f::UnitY()) *
                        Eigen::AngleAxisf(-r.x() * kDegrees, Eigen::Vector3f::UnitX());
  }
}

// The played time after our frame gives the keys and the fraction of both sides.
struct Frame {
  int k0, k1;
  float t;
};

Frame Played() {
  const int e = kLastKey + 1;
  return Frame{(int)ANIM_DT % e, ((int)ANIM_DT % e + 1) % e, ANIM_DT - (float)(int)ANIM_DT};
}

// Our matrices (rows, points on the left) against the peer's (columns, points on
// the right): the same 16 numbers in memory order.
bool SamePlacements(const Placed& peer) {
  for (int i = 0; i < kObjects; ++i) {
    const float* ours = Scene.Added[i]->M.m;
    const float* theirs = peer.placement[i].matrix().data();
    for (int j = 0; j < 16; ++j)
      if (fabsf(ours[j] - theirs[j]) > 1e-4f * (1.0f + fabsf(theirs[j]))) return false;
    const CVector c = Scene.Added[i]->Coo;
    if (fabsf(c.x - peer.position[i].x()) > 1e-5f || fabsf(c.z - peer.position[i].z()) > 1e-5f) return false;
  }
  return true;
}

void Register() {
  benchmark::RegisterBenchmark("anim_play_frame/8192_added", [](benchmark::State& s) {
    Setup();
    OurFrame();
    const Frame f = Played();
    Placed peer;
    PeerFrame(&peer, f.k0, f.k1, f.t);
    if (f.k0 != 12 || f.t <= 0.0f || !SamePlacements(peer)) s.SkipWithError("placements differ");
    for (auto _ : s) OurFrame();
    Teardown();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("eigen_lerp_slerp_affine/8192", [](benchmark::State& s) {
    Setup();
    OurFrame();
    const Frame f = Played();
    Placed peer;
    for (auto _ : s) {
      PeerFrame(&peer, f.k0, f.k1, f.t);
      benchmark::DoNotOptimize(peer.placement.data());
    }
    Teardown();
  })->Unit(benchmark::kMicrosecond);
  AddPair("ANIM_Play frame, 8,192 added objects (lerp, slerp, matrix) vs Eigen 3 slerp + Affine3f",
          "anim_play_frame/8192_added", "eigen_lerp_slerp_affine/8192", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
