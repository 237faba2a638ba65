// Reading a packed added object of 100,352 faces back into the scene
// (bufferReadObjectAdded) beside the bare object block read it wraps
// (CObject3D::read from a reader over the same bytes). Both sides copy the
// block into their reader, build a new object and release it again.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/datacontainer.h"
#include "mesh/object/object3d.h"
#include "net/pack.h"
#include "pairs.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/program.h"

namespace {

const char kOurs[] = "NetUnpackAdded/bufferReadObjectAdded";
const char kPeer[] = "NetUnpackAdded/CObject3D_read";

struct Stage {
  QEL* scene = nullptr;
  Fonction fn;
  Variable var;
  std::string block;  // the object block alone
  bool same = false;
};

Stage& Bench() {
  static Stage s;
  return s;
}

std::string Stored(CObject3D* o) {
  CDataContainer c;
  c.setRaw();
  o->store(&c);
  return std::string(c.getData(), c.getLength());
}

int ReadOurs(Stage& s) {
  Variable a[3];
  static char name[] = "rec";
  a[0].text = name;
  a[1].ival = 0;
  a[2].ival = s.var.size;
  return script_unpakadded(a);
}

CObject3D* ReadPeer(const Stage& s) {
  CDataReader r;
  r.setRaw();
  r.get(s.block.data(), (int)s.block.size());
  CObject3D* o = new CObject3D;
  if (!o->read(&r)) {
    DeleteObject(o);
    return nullptr;
  }
  return o;
}

void Register() {
  Stage& s = Bench();
  s.scene = new QEL;
  ActualScene = s.scene;
  CObject3D* source = new CObject3D;
  source->Grid(10, 10, 224);
  source->SetTexture(3);
  s.scene->Added[0] = source;
  s.scene->nbAdded = 1;
  s.block = Stored(source);

  static char name[] = "rec";
  s.var.name = name;
  s.var.type = VAR_STRING;
  s.fn.vars = &s.var;
  s.fn.nvars = 1;
  function_in_execution = &s.fn;
  Variable a[2];
  a[0].ival = 0;
  a[1].text = name;
  const int length = script_pakadded(a);

  // Both sides give the same object, which stores as the same block.
  const int n = length == 4 + (int)s.block.size() ? ReadOurs(s) : -1;
  CObject3D* peer = ReadPeer(s);
  s.same = n == 1 && peer && peer->nFaces == 100352 && Stored(s.scene->Added[1]) == Stored(peer);
  DeleteObject(peer);
  if (n == 1) {
    DeleteObject(s.scene->Added[1]);
    s.scene->Added[1] = nullptr;
    s.scene->nbAdded = 1;
  }

  benchmark::RegisterBenchmark(kOurs, [](benchmark::State& st) {
    Stage& b = Bench();
    if (!b.same) return st.SkipWithError("the two reads differ");
    ActualScene = b.scene;
    function_in_execution = &b.fn;
    for (auto _ : st) {
      const int at = ReadOurs(b);
      benchmark::DoNotOptimize(at);
      DeleteObject(b.scene->Added[at]);
      b.scene->Added[at] = nullptr;
      b.scene->nbAdded = 1;
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPeer, [](benchmark::State& st) {
    Stage& b = Bench();
    if (!b.same) return st.SkipWithError("the two reads differ");
    for (auto _ : st) {
      CObject3D* o = ReadPeer(b);
      benchmark::DoNotOptimize(o);
      DeleteObject(o);
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Packed added object of 100,352 faces: bufferReadObjectAdded vs CObject3D::read of its block", kOurs, kPeer,
          1.2);
}

const BenchSetup setup(Register);

}  // namespace
