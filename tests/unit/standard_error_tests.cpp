#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/standard_error.h"

namespace {
// Standard error pointed at a file of its own for the test's length, so what reached it can be
// read at any moment.
class StandardErrorFile {
 public:
  StandardErrorFile() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    file_ = memfd_create("test-stderr", MFD_CLOEXEC);
    dup2(file_, STDERR_FILENO);
  }
  ~StandardErrorFile() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
  }
  StandardErrorFile(const StandardErrorFile&) = delete;
  StandardErrorFile& operator=(const StandardErrorFile&) = delete;

  std::string text() const {
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
      const ssize_t count = pread(file_, buffer, sizeof buffer, offset);
      if (count <= 0) {
        return text;
      }
      text.append(buffer, static_cast<std::size_t>(count));
      offset += count;
    }
  }

 private:
  int saved_ = -1;
  int file_ = -1;
};

// As a library writes: straight to the descriptor, past the C library's buffer.
void writeDirectly(const std::string& text) {
  ASSERT_EQ(write(STDERR_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(StandardErrorCapture, KeepsWhatIsWrittenOffTheScreenAndShowsItAtTheEnd) {
  const StandardErrorFile screen;
  const std::string longReport(10000, 'r');
  {
    const StandardErrorCapture capture;
    writeDirectly("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n");
    std::fputs("through stdio\n", stderr);
    writeDirectly(longReport + "\n");
    EXPECT_EQ(screen.text(), "") << "reached the screen while the clock held it";
  }
  EXPECT_EQ(screen.text(),
            "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
            "through stdio\n" +
                longReport + "\n");
  writeDirectly("after the end\n");
  EXPECT_EQ(screen.text().substr(screen.text().size() - 14), "after the end\n")
      << "standard error was not given back";
}

TEST(StandardErrorCapture, DroppedShowsNothingOfBeforeOrAfter) {
  const StandardErrorFile screen;
  {
    StandardErrorCapture capture;
    writeDirectly("before the drop\n");
    capture.drop();
    writeDirectly("after the drop\n");
  }
  EXPECT_EQ(screen.text(), "");
  writeDirectly("after the end\n");
  EXPECT_EQ(screen.text(), "after the end\n") << "standard error was not given back";
}

TEST(QuietStandardError, DropsWhatIsWrittenUnlessACaptureKeepsIt) {
  {
    SCOPED_TRACE("alone");
    const StandardErrorFile screen;
    {
      const QuietStandardError quiet;
      writeDirectly("dropped\n");
    }
    writeDirectly("after\n");
    EXPECT_EQ(screen.text(), "after\n");
  }
  {
    SCOPED_TRACE("inside a capture");
    const StandardErrorFile screen;
    {
      const StandardErrorCapture capture;
      {
        const QuietStandardError quiet;
        writeDirectly("kept\n");
      }
      writeDirectly("after\n");
    }
    EXPECT_EQ(screen.text(), "kept\nafter\n");
  }
}
}  // namespace
