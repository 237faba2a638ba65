// Strokes of the 2D line batch since the draws began to be recorded: those the
// batch already drew (when full or before a state change) and those waiting.
#pragma once

#include "../prims/prims_fixture.h"

inline int AllStrokes() {
  int vertices = 0;
  for (const SeenDraw& d : SeenDraws())
    if (d.geometry == &Render.lines2D) vertices += (int)d.record->count;
  return (vertices + Render.lines2DCount) / 2;
}

// Draws the waiting strokes, then records from nothing.
inline void RestartRecording() {
  Render.UpdateLines();
  StartRecordingDraws();
}

// The states set by the code under test, not those of the batches it drew.
class OwnStatesTest : public PrimsTest {
 protected:
  static void Own(int kind, int value) {
    if (!Render.drawingLines && !Render.drawingBatch) States().push_back({kind, value});
  }
  void SetUp() override {
    PrimsTest::SetUp();
    Render.paramsObserver = Own;
  }
};
