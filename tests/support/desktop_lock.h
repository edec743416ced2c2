#pragma once

// One test at a time on this machine with virtual displays, across every test process (the
// plain, POSIX and sanitizer runs go side by side): with a nested weston or other displays' clocks
// beside them, openbox's full-screen moves were seen to miss their deadlines by far. Held for as
// long as it lives; a test that makes several displays takes it once.
class DesktopLock {
 public:
  DesktopLock();
  ~DesktopLock();
  DesktopLock(const DesktopLock&) = delete;
  DesktopLock& operator=(const DesktopLock&) = delete;
};
