// The editor's 3D view frame: the edited scene and its editing aids drawn pass
// by pass, the list a caller may install to see which passes ran, and the group
// masks of the view.
#pragma once

#include "editor/viewport/camera.h"  // Required for: Process
#include "editor/viewport/background.h"    // Required for: DrawBack
#include "editor/viewport/guides.h"        // Required for: ClearMappingPOB
#include "editor/viewport/heightfilter.h"  // Required for: DontDraw, DontDrawAdd
#include "editor/viewport/passes.h"

class QEL;

// One line of the pass list: a pass or one of its steps by name, and whether it
// ran or its condition skipped it.
struct FramePass {
  const char* name;
  bool ran;
};

// The passes of the frames drawn while installed, in order; lines past the
// capacity are counted in dropped. Null (the default): nothing is recorded.
struct FramePassTrace {
  enum { CAPACITY = 256 };
  FramePass lines[CAPACITY];
  int count = 0;
  int dropped = 0;
};
extern FramePassTrace* PassTrace;

// Draws the edited scene into the current target: the frame head (clocks, hover
// counter, drag guard, states, environment sphere), then the scene passes and
// the passes of every frame, each under its own condition. mainView: the editor
// view (false for the glow version and the script's drawing to a texture).
// Neither begins nor ends the renderer's frame, nor clears the target.
void UpdateFrame(bool mainView);

// Whether the scene's current group mask shows objects of group `group`
// (groups 0 to 3; any other group, or a current tab out of range, is shown).
bool GroupShown(const QEL& scene, int group);
