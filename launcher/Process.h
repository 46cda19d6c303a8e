// Starting a game as a process of its own, waiting for it and letting it go.
#pragma once

#include <string>

#include <sys/types.h>

struct ProcessInfo {
    pid_t pid = -1;  // -1: nothing started
};

// Starts `executable` (a path from our own working directory) with `folder` as its
// working directory, no arguments beyond its own path, our environment, and no open
// file but standard input, output and error. False when it could not be started
// (missing, not runnable, or the folder missing); `info` is then empty.
bool StartProcess(const std::string& executable, const std::string& folder, ProcessInfo& info);

// Waits, with no time limit, until the started process has ended. Signals that
// interrupt the wait do not end it.
void WaitForProcess(const ProcessInfo& info);

// Gives back what StartProcess handed out.
void CloseProcess(ProcessInfo& info);

// Makes the folder that holds the running program the working directory, so
// that its relative paths hold wherever it was started from. False when that
// folder cannot be found or entered; the working directory is then unchanged.
bool ChangeToOwnFolder();
