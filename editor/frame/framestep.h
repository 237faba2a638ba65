// One step of the editor's main loop: the window and tooltip upkeep, the work
// queued since the last step, the function keys, the input read, the mouse in
// the 3D view, the start of a movie capture and the drawn frame.
#pragma once

extern int nbwo, nbwoadd;  // the object counts the step last recorded
// Editors to reopen when play stops: 0 none, 1 the script editor, 2 both.
extern int RELOAD_EDITSCRIPT_STOPANIM;
// 1 once a transform ran with the space bar held; cleared when it is released.
extern int ACT_SPACE;

// One step; the shell's loop would end on 1, which the step never returns.
int GAMES_PROGRAMME_PRINCIPAL_PLAY();

// F3: starts or stops play (refused with a message while a world object has
// temporary bone nodes). Nothing while faces or vertices are selected, in the
// mapping editor or while a scene module runs; the key then stays set.
void ServePlayKey();
// Play starts: from the open script editor the script is compiled first ("Error(s)
// in script." and no play when it does not compile).
void StartPlay();
// Play stops; `full` also shows every object again and reopens the editors
// that the start closed.
void StopPlay(bool full);

// The strip list: the used texture slots in slot order, their count.
void RebuildStripList();

// Movie capture timing for the animation's speed and key count: frames per key
// (0.5 / max(0.001 x speed, 0.1), at least 1), the time step of a captured
// frame and the frame count n x keys - 1.
struct CaptureTiming {
  int framesPerKey;
  float timeStep;  // animation time per captured frame
  float frameTime;  // the fixed frame time while capturing
  int frames;
};
CaptureTiming MovieCaptureTiming(int speed, int keys);

// The freehand stroke's part of the mouse in the 3D view; true while the
// stroke takes the mouse (onInteractions is then not run).
bool FreehandStroke();
