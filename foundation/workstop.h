// The stop request of long work: an operation that may run for seconds on the
// host's thread (a mesh operation of a command) asks now and then whether the
// user wants it stopped, as a running script does when the main window is
// closed. The host installs the question at start-up; unset, nothing stops.
#pragma once

typedef bool (*WorkStopFunction)();
extern WorkStopFunction WorkStopHook;

// True when the running work is to stop; it then ends with its failure result
// and leaves its input as a failure would. The installed question may look at
// the host's events (some microseconds): ask every few thousand steps.
bool WorkStopRequested();
