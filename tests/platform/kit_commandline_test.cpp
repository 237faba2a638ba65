// The programs' command line: --help and --version, unknown options, and paths
// that name no regular file the program can read.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/kit/commandline.h"
#include "temp_dir.h"

namespace {

const kit::ProgramUsage kViewerUsage = {
    "viewer",
    "velmora-viewer",
    "1.2.3",
    "[FILE]...",
    "Shows files.\n",
    "  VIEWER_DRIVE=FILE  a drive file\n",
    "  DATA/viewer.cfg  the settings\n",
};

struct ArgsOutcome {
  int status;
  std::string out, err;
};

ArgsOutcome CheckArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "viewer");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  char *out = nullptr, *err = nullptr;
  size_t outSize = 0, errSize = 0;
  FILE* o = open_memstream(&out, &outSize);
  FILE* e = open_memstream(&err, &errSize);
  ArgsOutcome r;
  r.status = kit::CheckCommandLine((int)args.size(), argv.data(), kViewerUsage, o, e);
  fclose(o);
  fclose(e);
  r.out.assign(out, outSize);
  r.err.assign(err, errSize);
  free(out);
  free(err);
  return r;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(scene, {'Q', 'E', 'L', 0});
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  }
  TempDir dir;
  const std::string scene = dir.File("scene.qel"), folder = dir.File("folder"), pipe = dir.File("pipe"),
                    missing = dir.File("missing.qel");
};

// --help and --version answer on standard output and end the program with 0,
// wherever they stand; the help names the command, the options, the
// environment and the files.
TEST_F(CommandLine, HelpAndVersionPrintAndEndWithZero) {
  const std::string help =
      "Usage: velmora-viewer [OPTION]... [FILE]...\n"
      "Shows files.\n"
      "\nOptions:\n"
      "  -h, --help     show this help and exit\n"
      "      --version  show the version and exit\n"
      "\nEnvironment:\n  VIEWER_DRIVE=FILE  a drive file\n"
      "\nFiles:\n  DATA/viewer.cfg  the settings\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, help},
      {{"-h"}, help},
      {{missing, "--help"}, help},
      {{"--version"}, "velmora-viewer 1.2.3\n"},
      {{scene, "--version", "--help"}, "velmora-viewer 1.2.3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ArgsOutcome r = CheckArgs(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// A refusal is one line on standard error: 2 for an option the program does not
// know, 1 for a path that is missing, empty, a folder, a pipe or under a file;
// every path is checked before the program starts.
TEST_F(CommandLine, RefusalsAreOneLineOnStandardError) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--frobnicate"}, 2, "viewer: unknown option --frobnicate (velmora-viewer --help lists the options)\n"},
      {{"-"}, 2, "viewer: unknown option - (velmora-viewer --help lists the options)\n"},
      {{"-x", "--help"}, 2, "viewer: unknown option -x (velmora-viewer --help lists the options)\n"},
      {{missing}, 1, "viewer: cannot read " + missing + ": No such file or directory\n"},
      {{scene, missing}, 1, "viewer: cannot read " + missing + ": No such file or directory\n"},
      {{""}, 1, "viewer: an empty path cannot be read\n"},
      {{folder}, 1, "viewer: cannot read " + folder + ": Is a directory\n"},
      {{pipe}, 1, "viewer: cannot read " + pipe + ": not a regular file\n"},
      {{scene + "/inside"}, 1, "viewer: cannot read " + scene + "/inside: Not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ArgsOutcome r = CheckArgs(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// Readable files, or none, let the program start without a word.
TEST_F(CommandLine, ReadableFilesLetTheProgramStart) {
  for (const auto& args : {std::vector<std::string>{}, {scene}, {scene, scene}}) {
    const ArgsOutcome r = CheckArgs(args);
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.out + r.err, "");
  }
}

}  // namespace
