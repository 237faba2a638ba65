// What the view's marker passes sent to the recording device, counted from its
// call log: line vertices per line batch, batched quads, and draws of a buffer.
#pragma once

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "../view_fixture.h"

// Vertices drawn from a line batch (2D: Render.lines2D, 3D: Render.lines3D),
// pending lines included.
inline int LineVertices(const CVertexBuffer* batch) {
  Render.UpdateLines();
  int n = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strcmp(c->name, "MTLDrawPrimitivesLines") == 0 && c->pointer_count > 0 && c->pointers[0] == batch)
      n += c->ints[0];
  }
  return n;
}

// Quads drawn from the quad batch, pending quads included.
inline int QuadsDrawn() {
  Render.Flush();
  int n = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strcmp(c->name, "MTLDrawPrimitives") == 0 && c->pointer_count > 0 && c->pointers[0] == &Render.quads)
      n += c->ints[0] / 6;
  }
  return n;
}

// Draws of a vertex buffer.
inline int DrawsOf(const CVertexBuffer* vb) {
  int n = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strncmp(c->name, "MTLDraw", 7) == 0 && c->pointer_count > 0 && c->pointers[0] == vb) ++n;
  }
  return n;
}

// Every logged call name, for a failing test's message.
inline std::string LoggedNames() {
  std::string s;
  for (int i = 0; i < DuzodLogCount(); ++i) s += std::string(DuzodLogAt(i)->name) + " ";
  return s;
}

// The (kind, value) pairs given to C3DAPIBASE::SetParams while a recording is
// alive, leaving out those of the interface's own batch draws.
typedef std::vector<std::pair<int, int>> ParamList;
inline ParamList& SeenParams() {
  static ParamList seen;
  return seen;
}
inline void NoteParam(int kind, int value) {
  if (!Render.drawingBatch && !Render.drawingLines) SeenParams().push_back({kind, value});
}
struct ParamsRecording {
  ParamsRecording() {
    SeenParams().clear();
    Render.paramsObserver = NoteParam;
  }
  ~ParamsRecording() { Render.paramsObserver = nullptr; }
};
