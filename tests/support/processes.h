#pragma once

// What /proc tells about a running process.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Whether a process still runs (a zombie that nobody reaped yet counts as gone).
bool processRunning(pid_t pid);

// Whether a process is stopped, by a stop signal or by job control.
bool processStopped(pid_t pid);

// Whether a process holds the file at `path` open, seen through its descriptors.
bool processHasFileOpen(pid_t pid, const std::string& path);

// Every running process whose program is the file at `path`.
std::vector<pid_t> processesRunning(const std::string& path);

// Every process below `root` with its command name, parents before their children.
std::vector<std::pair<pid_t, std::string>> descendantsOf(pid_t root);

// The bytes a process has read so far; -1 when that cannot be seen.
long long bytesReadBy(pid_t pid);

// The write system calls a process has made so far; -1 when that cannot be seen.
long long writeCallsBy(pid_t pid);

// The time a process has spent on a processor, in nanoseconds; -1 when unknown.
long long cpuNanoseconds(pid_t pid);

// The signals a process ignores, as the mask in which signal n is bit n - 1.
unsigned long long ignoredSignals(pid_t pid);
