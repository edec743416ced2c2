#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/system_calls.h"
#include "tests/support/sound_capture.h"

// The calls only some systems have, in whichever form this build has (the plain build the Linux
// ones, the posix preset the POSIX ones): each must behave the same.

namespace {
using namespace std::chrono_literals;

// Whether the descriptor becomes readable within a generous deadline.
bool readableWithin(int descriptor, std::chrono::milliseconds deadline) {
  pollfd watched{descriptor, POLLIN, 0};
  return poll(&watched, 1, static_cast<int>(deadline.count())) == 1 &&
         (watched.revents & POLLIN) != 0;
}

// SIGUSR1 and SIGUSR2 blocked for the test's length, as the clock blocks the signals it reads.
class BlockedSignals : public ::testing::Test {
 protected:
  BlockedSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGUSR1);
    sigaddset(&signals_, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &signals_, &before_);
  }
  ~BlockedSignals() override {
    // What the test sent and did not take is taken here, never delivered.
    const timespec none{};
    while (sigtimedwait(&signals_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }

  sigset_t signals_{};
  sigset_t before_{};
};
}  // namespace

TEST_F(BlockedSignals, EachSignalSentToTheProcessIsTakenFromTheDescriptorInTurn) {
  SignalDescriptor descriptor;
  ASSERT_TRUE(descriptor.open(signals_));
  EXPECT_EQ(descriptor.take(), 0) << "nothing was sent yet";

  kill(getpid(), SIGUSR1);
  ASSERT_TRUE(readableWithin(descriptor.descriptor(), 5000ms));
  EXPECT_EQ(descriptor.take(), SIGUSR1);
  kill(getpid(), SIGUSR2);
  ASSERT_TRUE(readableWithin(descriptor.descriptor(), 5000ms));
  EXPECT_EQ(descriptor.take(), SIGUSR2);
  EXPECT_EQ(descriptor.take(), 0) << "each signal is taken once";
  EXPECT_FALSE(readableWithin(descriptor.descriptor(), 0ms));
}

TEST_F(BlockedSignals, ASignalOutsideTheSetIsNotTaken) {
  sigset_t first;
  sigemptyset(&first);
  sigaddset(&first, SIGUSR1);
  SignalDescriptor descriptor;
  ASSERT_TRUE(descriptor.open(first));
  kill(getpid(), SIGUSR2);
  EXPECT_FALSE(readableWithin(descriptor.descriptor(), 200ms));
  EXPECT_EQ(descriptor.take(), 0);
}

TEST(WakeDescriptor, ReadableOnlyOnceWoken) {
  WakeDescriptor wake;
  ASSERT_TRUE(wake.open());
  EXPECT_FALSE(readableWithin(wake.descriptor(), 0ms));
  ASSERT_TRUE(wake.wake());
  EXPECT_TRUE(readableWithin(wake.descriptor(), 0ms));
}

TEST(PollFor, AWaitWithNothingReadyNeverEndsBeforeItsTimeout) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  pollfd watched{ends[0], POLLIN, 0};
  // Less than a millisecond, and a millisecond and a half: neither is cut short.
  for (const long nanoseconds : {300'000L, 1'500'000L}) {
    const timespec timeout{0, nanoseconds};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pollFor(&watched, 1, &timeout), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::nanoseconds(nanoseconds));
  }
  const char byte = 'x';
  ASSERT_EQ(write(ends[1], &byte, 1), 1);
  EXPECT_EQ(pollFor(&watched, 1, nullptr), 1) << "with no timeout, until something comes";
  close(ends[0]);
  close(ends[1]);
}

TEST(OpenPrivateFile, WritesAndReadsBackAndLeavesNoNameBehind) {
  // Left empty, so that the scratch path's own removal takes it.
  const ScratchFile folder("private-file");
  ASSERT_TRUE(std::filesystem::create_directory(folder.path()));
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", folder.path().c_str(), 1);
  const int file = openPrivateFile("blockclock-test");
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_GE(file, 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "no other process can open it";
  ASSERT_EQ(write(file, "kept", 4), 4);
  char back[4] = {};
  ASSERT_EQ(pread(file, back, sizeof back, 0), 4);
  EXPECT_EQ(std::string(back, 4), "kept");
  EXPECT_NE(fcntl(file, F_GETFD) & FD_CLOEXEC, 0) << "closed on exec";
  close(file);
}

TEST(UptimeClockNow, GoesOnAndNeverBack) {
  const timespec first = uptimeClockNow();
  const timespec second = uptimeClockNow();
  EXPECT_GT(first.tv_sec + first.tv_nsec, 0);
  EXPECT_TRUE(second.tv_sec > first.tv_sec ||
              (second.tv_sec == first.tv_sec && second.tv_nsec >= first.tv_nsec));
}
