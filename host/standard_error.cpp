#include "host/standard_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/signals.h"
#include "host/system_calls.h"

namespace {
// Read by the sound thread's quiet library calls while the clock's own thread ends the capture.
std::atomic<bool> capturing{false};

// Points standard error at `target` and gives back a copy of what it was, or -1 (and leaves it
// alone) when that cannot be done.
int redirectStandardError(int target) {
  if (target < 0) {
    return -1;
  }
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved >= 0 && dup2(target, STDERR_FILENO) < 0) {
    close(saved);
    return -1;
  }
  return saved;
}

void giveBackStandardError(int saved) {
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
}

int openDevNull() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

bool writeAll(int file, std::string_view text) {
  while (!text.empty()) {
    const ssize_t step = write(file, text.data(), text.size());
    if (step < 0 && errno == EINTR) {
      continue;
    }
    if (step <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(step));
  }
  return true;
}

std::string counted(std::size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}
}  // namespace

void KeptLines::add(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(0, length);
    text.remove_prefix(length);
    if (kept_.contains(line)) {
      ++repeatedLines_;
    } else {
      keep(line);
    }
  }
}

void KeptLines::keep(std::string_view line) {
  if (!headFull_) {
    if (headBytes_ + line.size() <= part_) {
      head_.emplace_back(line);
      headBytes_ += line.size();
      kept_.insert(head_.back());
      return;
    }
    // The head is the start as it was written: nothing joins it once a line has not fitted.
    headFull_ = true;
  }
  tail_.emplace_back(line);
  tailBytes_ += line.size();
  kept_.insert(tail_.back());
  while (tailBytes_ > part_ && tail_.size() > 1) {
    dropFirstOfTail();
  }
  if (tailBytes_ > part_) {
    // One line longer than the part: its end is kept, which is no longer the whole line.
    std::string& only = tail_.front();
    if (!tailFrontCut_) {
      kept_.erase(only);
      tailFrontCut_ = true;
    }
    const std::size_t cut = tailBytes_ - part_;
    only.erase(0, cut);
    tailBytes_ -= cut;
    leftOutBytes_ += cut;
  }
}

void KeptLines::dropFirstOfTail() {
  const std::string& first = tail_.front();
  if (!tailFrontCut_) {
    kept_.erase(first);
  }
  tailFrontCut_ = false;
  tailBytes_ -= first.size();
  leftOutBytes_ += first.size();
  ++leftOutLines_;
  tail_.pop_front();
}

std::string KeptLines::text() const {
  std::string text;
  text.reserve(headBytes_ + tailBytes_ + 128);
  for (const std::string& line : head_) {
    text += line;
  }
  std::string leftOut;
  if (leftOutBytes_ > 0) {
    leftOut =
        counted(leftOutBytes_, "byte") + " (" + counted(leftOutLines_, "line") + ") left out here";
  }
  if (repeatedLines_ > 0) {
    leftOut +=
        (leftOut.empty() ? "" : "; ") + counted(repeatedLines_, "repeated line") + " left out";
  }
  if (!leftOut.empty()) {
    if (!text.empty() && text.back() != '\n') {
      text += '\n';
    }
    text += "blockclock: " + leftOut + "\n";
  }
  for (const std::string& line : tail_) {
    text += line;
  }
  return text;
}

void copyToStandardError(int file) {
  if (lseek(file, 0, SEEK_SET) != 0) {
    return;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(file, buffer, sizeof buffer);
    if (count <= 0) {
      return;
    }
    for (ssize_t written = 0; written < count;) {
      const ssize_t step =
          write(STDERR_FILENO, buffer + written, static_cast<std::size_t>(count - written));
      if (step <= 0) {
        return;
      }
      written += step;
    }
  }
}

StandardErrorCapture::StandardErrorCapture() {
  kept_ = openPrivateFile("blockclock-stderr");
  // Every write goes to the file's end, so that bound() can write it anew from its start.
  if (kept_ >= 0 && fcntl(kept_, F_SETFL, O_APPEND) != 0) {
    close(kept_);
    kept_ = -1;
  }
  // Where no such file can be made, what is written is dropped, as it always was.
  const int target = kept_ >= 0 ? kept_ : openDevNull();
  saved_ = redirectStandardError(target);
  if (kept_ < 0 && target >= 0) {
    close(target);
  }
  capturing = saved_ >= 0;
  if (capturing && kept_ >= 0) {
    armFaultStandardError(kept_, saved_);
  }
}

StandardErrorCapture::~StandardErrorCapture() {
  disarmFaultStandardError();
  if (saved_ >= 0) {
    giveBackStandardError(saved_);
    capturing = false;
  }
  if (kept_ >= 0) {
    if (!dropped_ && saved_ >= 0) {
      takeNewText();
      writeAll(STDERR_FILENO, lines_.text());
    }
    close(kept_);
  }
}

bool StandardErrorCapture::active() { return capturing; }

void StandardErrorCapture::takeNewText() {
  std::string added;
  char buffer[16384];
  for (;;) {
    const ssize_t count = pread(kept_, buffer, sizeof buffer, taken_);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    added.append(buffer, static_cast<std::size_t>(count));
    taken_ += count;
  }
  lines_.add(added);
}

void StandardErrorCapture::bound() {
  if (kept_ < 0 || saved_ < 0) {
    return;
  }
  struct stat status {};
  if (fstat(kept_, &status) != 0 || status.st_size <= taken_) {
    return;  // nothing new: the file is as the last bound left it
  }
  takeNewText();
  // Written anew from its start: what is written to the file goes to its end, wherever the
  // descriptor that standard error shares with this one stands.
  const std::string text = lines_.text();
  if (ftruncate(kept_, 0) == 0 && writeAll(kept_, text)) {
    taken_ = static_cast<off_t>(text.size());
  }
}

QuietStandardError::QuietStandardError() {
  if (StandardErrorCapture::active()) {
    return;
  }
  const int devNull = openDevNull();
  saved_ = redirectStandardError(devNull);
  if (devNull >= 0) {
    close(devNull);
  }
}

QuietStandardError::~QuietStandardError() { giveBackStandardError(saved_); }
