#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/types.h>

#include <ctime>
#include <memory>

// The few calls that only some systems have. Each has its Linux form in system_calls_linux.cpp
// and a form of plain POSIX in system_calls_posix.cpp; the build links one of them
// (BLOCKCLOCK_SYSTEM_CALLS), so that no caller needs to know which.

// The signals of a set, read from a descriptor instead of being delivered: they stay blocked in
// every thread (takeOverSignals), and each one that comes makes the descriptor readable until it
// is taken. Linux: a signalfd. POSIX: a pipe, written by a thread that takes the signals with
// sigwait.
class SignalDescriptor {
 public:
  SignalDescriptor();  // where the feeder is known, as the destructor
  ~SignalDescriptor();
  SignalDescriptor(const SignalDescriptor&) = delete;
  SignalDescriptor& operator=(const SignalDescriptor&) = delete;

  // False, with errno saying why, when the descriptor cannot be made.
  bool open(const sigset_t& signals);
  // For poll: readable while a signal waits to be taken; -1 before open.
  int descriptor() const { return descriptor_; }
  // The next signal that came, or 0 when none waits. Never blocks.
  int take();
  // Whether a signal came that waits to be taken, one that the kernel holds for the process
  // included, and then the descriptor is readable. Never blocks for long.
  bool waiting();

 private:
  struct Feeder;  // what the POSIX form runs to fill its pipe
  int descriptor_ = -1;
  std::unique_ptr<Feeder> feeder_;
};

// A descriptor that one thread makes readable to end another's poll. Linux: an eventfd. POSIX: a
// pipe.
class WakeDescriptor {
 public:
  WakeDescriptor() = default;
  ~WakeDescriptor();
  WakeDescriptor(const WakeDescriptor&) = delete;
  WakeDescriptor& operator=(const WakeDescriptor&) = delete;

  // False, with errno saying why, when it cannot be made.
  bool open();
  int descriptor() const { return descriptor_; }
  // Makes the descriptor readable for good. False when that failed.
  bool wake();

 private:
  int descriptor_ = -1;
  int writeEnd_ = -1;  // what wake() writes to: the pipe's other end, or the eventfd itself
};

// poll with a timeout to the nanosecond, none when `timeout` is null. Linux: ppoll. POSIX: poll,
// the timeout rounded up to a whole millisecond, so that a wait never ends before it is due.
int pollFor(pollfd* watched, nfds_t count, const timespec* timeout);

// A file of the process's own, which no other process can open by a name and which is gone when
// it is closed; closed on exec. -1, with errno saying why, when it cannot be made. Linux: a file
// in memory (memfd). POSIX: a temporary file (in TMPDIR, else /tmp), unlinked once open.
int openPrivateFile(const char* name);

// The clock that a count is kept on: steady, and counting the time the machine was suspended
// where the system has such a clock. Linux: CLOCK_BOOTTIME. POSIX: CLOCK_MONOTONIC, which on most
// systems stands still while the machine sleeps.
timespec uptimeClockNow();

// Sends `number` to the process once its parent is no longer `parent`, or at once when it is no
// longer now. Linux: the kernel's parent-death signal. POSIX: a thread that looks each second.
void signalWhenParentEnds(pid_t parent, int number);
