// The editor in process, headless, for the editor tests: SDL's dummy video
// driver, the recording GPU (VELMORA_GPU=record), a 640 x 480 main window with
// its 3D view, HOME and XDG_DATA_HOME in a temporary folder beside small
// resources (the build's fonts, a Modules folder of two scene files, an Elements
// folder), the shell's clock and sleep seams (each frame one step of TimeGet,
// no sleep taken) and input as drive-file lines, pushed as SDL events before
// each frame so that the shell's real translation runs (capture lines are not
// served: the recording GPU shows no window).
//
// A test opens the harness, runs the editor's start-up, frames through Frame,
// then the editor's end, and closes the harness:
//   EditorHarness h;
//   ASSERT_TRUE(h.Open()) << h.error();
//   GAMES_PROGRAMME_PRINCIPAL_INIT();
//   h.Drive("frame 2 key F3\n");
//   for (int i = 0; i < 3; i++) h.Frame(GAMES_PROGRAMME_PRINCIPAL_PLAY);
//   GAMES_PROGRAMME_PRINCIPAL_KILL();
//   h.Close();
#pragma once

#include <string>
#include <vector>

class EditorHarness {
 public:
  enum { WIDTH = 640, HEIGHT = 480 };
  // Clock seconds of one frame: TimeGet reads 1.0 after each.
  static const double kFrameSeconds;
  // The modules written into the resources: file name and the name they list as.
  static const char* const kModuleFiles[2];
  static const char* const kModuleNames[2];

  EditorHarness() = default;
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  // Builds the folders and the resources, sets the environment and the seams,
  // makes the user data folders (the shell's InitWindowC, which also mirrors
  // the resources' data folders into them) and opens the window and view (the
  // shell's OpenWindowC and AppInit, without the editor's start-up). False
  // with the reason in error(); Close then undoes what was done.
  bool Open();
  // Destroys the view and window, puts back the seams, the environment and
  // the working folder, and removes the temporary folder.
  void Close();
  bool open() const { return opened; }
  const std::string& error() const { return why; }

  // The temporary folder, HOME, XDG_DATA_HOME and the resources.
  const std::string& base() const { return root; }
  std::string home() const { return root + "/home"; }
  std::string dataHome() const { return root + "/home/data"; }
  std::string resources() const { return root + "/share/velmora"; }

  // Drive-file lines for the frames to come (frame 1 is the first Frame call
  // after Open); replaces what was given before.
  void Drive(const char* lines);
  // One pass of the main loop: the clock moves one frame, this pass's drive
  // input is pushed, then `frame` runs (the editor's frame step, which reads
  // the input). Returns what it returned.
  int Frame(int (*frame)());
  int pass() const { return passes; }
  // Sleeps asked for since Open (none is taken).
  int sleeps() const;
  // Their milliseconds, added up.
  int sleptMilliseconds() const;

 private:
  bool Fail(const std::string& reason);
  bool BuildTree();
  bool WriteModules();

  bool opened = false;
  bool cwdSaved = false;
  bool sdl = false;
  bool window = false;
  std::string root;
  std::string why;
  std::string startFolder;
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> environment;
  int passes = 0;
};
