// Pairs of benchmarks (our code and its peer on the same input) whose time
// ratio the benchmark program prints after the run: the two sides run in
// alternation over several rounds, and the minimum and median ratio are shown.
#pragma once

#include <string>

// Registers a pair by the names of its two benchmarks; target is the largest
// acceptable ratio ours / peer.
void AddPair(const std::string& label, const std::string& ours, const std::string& peer, double target);

// Registers a function that main calls before running, to make inputs and
// register benchmarks once every global of the program exists.
struct BenchSetup {
  explicit BenchSetup(void (*setup)());
};

// Installs the recording back end once for the whole program: installing it again
// would free the staging blocks of buffers that earlier benchmarks keep.
void InstallRecordingOnce();

// The editor's interface on the recording back end (640 x 480), drawing the
// editor's scene with its slots and animation bound and every object shown,
// as the editor starts; once for the program, but the renderer is bound to the
// scene again at every call.
void StartEditorSceneOnce();
