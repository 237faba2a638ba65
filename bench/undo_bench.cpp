// The editor's undo: one object's snapshot and undo beside a copy deflated and
// inflated with zlib; the all-objects snapshot of the command line beside a
// plain copy of every object; 32,768 edit-log appends beside a vector of strings.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/core/undo/undocopy.h"
#include "empty_scene.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

// A grid of side x side quads (2 side^2 faces), with mapping and normals.
CObject3D* Grid(int side, const char* name) {
  CObject3D* o = new CObject3D;
  const int row = side + 1;
  o->Init(row * row, 2 * side * side);
  for (int j = 0; j < row; ++j)
    for (int i = 0; i < row; ++i) {
      CVertex& v = o->Vertices[j * row + i];
      v.Stok.Init((float)i, 0.01f * (float)((i * 7 + j * 3) % 11), (float)j);
      v.Norm.Init(0, 1, 0);
      v.Map.Init((float)i / side, (float)j / side);
    }
  int f = 0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const int a = j * row + i;
      o->Faces[f].Init(a, a + 1, a + row);
      o->Faces[f++].nT = (short)(i % 4);
      o->Faces[f].Init(a + 1, a + row + 1, a + row);
      o->Faces[f++].nT = (short)(i % 4);
    }
  o->SetFaces();
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  return o;
}

bool SameFaces(const CObject3D* a, const CObject3D* b) {
  if (a->nFaces != b->nFaces) return false;
  for (int f = 0; f < a->nFaces; ++f) {
    const CFace &x = a->Faces[f], &y = b->Faces[f];
    if (x.v0 != y.v0 || x.v1 != y.v1 || x.v2 != y.v2 || x.nT != y.nT || x.tag != y.tag || x.flags != y.flags)
      return false;
  }
  return true;
}
bool SameObject(const CObject3D* a, const CObject3D* b) {
  return a->nVertices == b->nVertices &&
         memcmp(a->Vertices, b->Vertices, sizeof(CVertex) * (size_t)a->nVertices) == 0 && SameFaces(a, b);
}


// ---- One object --------------------------------------------------------------

// The peer: the object copied, its vertex and face arrays deflated (level 1,
// the fastest) and freed, then inflated back; the copy replaces the object.
struct Deflated {
  std::vector<unsigned char> vertices, faces;
};
Deflated Deflate(CObject3D* c) {
  Deflated d;
  const uLong nv = sizeof(CVertex) * (uLong)c->nVertices, nf = sizeof(CFace) * (uLong)c->nFaces;
  uLongf lv = compressBound(nv), lf = compressBound(nf);
  d.vertices.resize(lv);
  d.faces.resize(lf);
  compress2(d.vertices.data(), &lv, (const Bytef*)c->Vertices, nv, 1);
  compress2(d.faces.data(), &lf, (const Bytef*)c->Faces, nf, 1);
  d.vertices.resize(lv);
  d.faces.resize(lf);
  d.vertices.shrink_to_fit();
  d.faces.shrink_to_fit();
  delete[] c->Vertices;
  delete[] c->Faces;
  c->Vertices = nullptr;
  c->Faces = nullptr;
  return d;
}
void Inflate(CObject3D* c, const Deflated& d, int nv, int nf) {
  c->Vertices = new CVertex[nv];
  c->Faces = new CFace[nf];
  uLongf lv = sizeof(CVertex) * (uLongf)nv, lf = sizeof(CFace) * (uLongf)nf;
  uncompress((Bytef*)c->Vertices, &lv, d.vertices.data(), d.vertices.size());
  uncompress((Bytef*)c->Faces, &lf, d.faces.data(), d.faces.size());
  c->SetFaces();
}
void PeerCopyUndo() {
  CObject3D* o = Scene.World[0];
  CObject3D* c = o->Duplicate2();
  const int nv = c->nVertices, nf = c->nFaces;
  const Deflated d = Deflate(c);
  Inflate(c, d, nv, nf);
  DeleteObject(o);
  Scene.World[0] = c;
}

// Ours: the snapshot of an object-copy command and its undo.
void OursCopyUndo() {
  backup_undo(40038, 0);
  execute_undo();
}

// ---- The command line's snapshot ---------------------------------------------

std::vector<CObject3D*> PeerCopies() {
  std::vector<CObject3D*> copies;
  copies.reserve(Scene.nbWorld);
  for (int i = 0; i < Scene.nbWorld; ++i) copies.push_back(Scene.World[i]->Duplicate2());
  return copies;
}

long long ItemBytes(const Modification& r) {
  long long n = 0;
  for (const CElement<UndoItem>* e = r.items.First; e; e = e->next)
    if (const CObject3D* c = e->data.copy)
      n += (long long)sizeof(CVertex) * c->nVertices + (long long)sizeof(CFace) * c->nFaces + (long long)sizeof(CObject3D);
  return n;
}

void Register() {
  // One object of 500,000 faces.
  benchmark::RegisterBenchmark("undo_object_copy/500k_faces", [](benchmark::State& s) {
    CleanScene();
    Scene.World[0] = Grid(500, "grid");
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    CObject3D* before = Scene.World[0]->Duplicate2();
    OursCopyUndo();
    if (!SameObject(Scene.World[0], before) || nb_Undo != 0 || nScriptEdit_Log != 0) s.SkipWithError("undo differs");
    for (auto _ : s) OursCopyUndo();
    s.counters["faces"] = Scene.World[0]->nFaces;
    DeleteObject(before);
    CleanScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("duplicate_zlib_level1/500k_faces", [](benchmark::State& s) {
    CleanScene();
    Scene.World[0] = Grid(500, "grid");
    Scene.nbWorld = 1;
    CObject3D* before = Scene.World[0]->Duplicate2();
    PeerCopyUndo();
    if (!SameObject(Scene.World[0], before)) s.SkipWithError("copy differs");
    for (auto _ : s) PeerCopyUndo();
    DeleteObject(before);
    CleanScene();
  })->Unit(benchmark::kMillisecond);
  AddPair("Undo of one object (snapshot and undo) vs Duplicate2 + zlib level 1", "undo_object_copy/500k_faces",
          "duplicate_zlib_level1/500k_faces", 1.5);

  // The command line's all-objects record on 2,000 objects of 5,000 faces.
  auto Objects = [] {
    CleanScene();
    for (int i = 0; i < 2000; ++i) Scene.World[i] = Grid(50, "tile");
    Scene.nbWorld = 2000;
    Scene.Focus = 0;
  };
  benchmark::RegisterBenchmark("undo_all_objects/2000x5000_faces", [Objects](benchmark::State& s) {
    Objects();
    long long held = 0;
    for (auto _ : s) {
      backup_undo(99999, 0);
      s.PauseTiming();
      held = ItemBytes(Undo[0]);
      if (Undo[0].copyCount != 2000) s.SkipWithError("not every object kept");
      ForgetUndo();
      ScriptEditLogReset();
      MemoryStrReset();
      s.ResumeTiming();
    }
    s.counters["held_MB"] = (double)held / 1048576.0;
    CleanScene();
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("duplicate2_each/2000x5000_faces", [Objects](benchmark::State& s) {
    Objects();
    for (auto _ : s) {
      std::vector<CObject3D*> copies = PeerCopies();
      s.PauseTiming();
      for (CObject3D* c : copies) DeleteObject(c);
      s.ResumeTiming();
    }
    CleanScene();
  })->Unit(benchmark::kMillisecond);
  AddPair("Command-line snapshot (record 99999) vs Duplicate2 of each", "undo_all_objects/2000x5000_faces",
          "duplicate2_each/2000x5000_faces", 1.2);

  // 32,768 lines appended to the edit log.
  benchmark::RegisterBenchmark("addscript/32768_lines", [](benchmark::State& s) {
    ScriptEditLogReset();
    for (int i = 0; i < 32768; ++i) ADDSCRIPT("SELECTED", i);
    char want[32];
    snprintf(want, sizeof want, "SELECTED %d", 32767);
    if (nScriptEdit_Log != 32768 || strcmp(ScriptEdit_Log[32767], want) != 0) s.SkipWithError("log differs");
    for (auto _ : s) {
      s.PauseTiming();
      ScriptEditLogReset();
      s.ResumeTiming();
      for (int i = 0; i < 32768; ++i) ADDSCRIPT("SELECTED", i);
      benchmark::DoNotOptimize(ScriptEdit_Log);
    }
    ScriptEditLogReset();
  })->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("vector_of_strings/32768_lines", [](benchmark::State& s) {
    auto Fill = [](std::vector<std::string>& lines) {
      for (int i = 0; i < 32768; ++i) {
        char line[520];
        snprintf(line, sizeof line, "%s %d", "SELECTED", i);
        lines.emplace_back(line);
      }
    };
    {
      std::vector<std::string> lines;
      Fill(lines);
      if (lines.size() != 32768 || lines.back() != "SELECTED 32767") s.SkipWithError("lines differ");
    }
    for (auto _ : s) {
      s.PauseTiming();
      std::vector<std::string>* lines = new std::vector<std::string>;
      s.ResumeTiming();
      Fill(*lines);
      benchmark::DoNotOptimize(lines->data());
      s.PauseTiming();
      delete lines;
      s.ResumeTiming();
    }
  })->Unit(benchmark::kMicrosecond);
  AddPair("Edit log: 32,768 ADDSCRIPT vs std::vector<std::string>", "addscript/32768_lines",
          "vector_of_strings/32768_lines", 2.0);
}

const BenchSetup setup(Register);

}  // namespace
