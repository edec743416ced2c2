#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/standard_error.h"
#include "host/system_calls.h"

namespace {
// Standard error pointed at a file of its own for the test's length, so what reached it can be
// read at any moment.
class StandardErrorFile {
 public:
  StandardErrorFile() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    file_ = openPrivateFile("test-stderr");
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

namespace {
// `count` lines of `width` bytes each (the line end included), told apart by their number.
std::string numberedLines(const std::string& label, int first, int count, std::size_t width) {
  std::string text;
  for (int line = first; line < first + count; ++line) {
    std::string whole = label + " " + std::to_string(line) + " ";
    whole.resize(width - 1, '.');
    text += whole + "\n";
  }
  return text;
}

TEST(KeptLines, KeepsTheFirstAndLastLinesAndCountsWhatItLeavesOut) {
  // Parts of 100 bytes, lines of 20: five lines make a part.
  const std::string a1 = "a 1 ...............\n";
  const std::string a2 = "a 2 ...............\n";
  const std::string lLine = std::string(99, 'l') + "\n";  // a whole part
  struct Case {
    const char* label;
    std::vector<std::string> added;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"nothing", {}, ""},
      {"what fits is kept as written", {"one\n", "two", " more\n"}, "one\ntwo more\n"},
      {"a part's worth, then no more than that at the end",
       {numberedLines("a", 1, 12, 20)},
       numberedLines("a", 1, 5, 20) + "blockclock: 40 bytes (2 lines) left out here\n" +
           numberedLines("a", 8, 5, 20)},
      {"the end is the last written, however often text comes",
       {numberedLines("a", 1, 7, 20), numberedLines("b", 1, 4, 20), numberedLines("c", 1, 3, 20)},
       numberedLines("a", 1, 5, 20) + "blockclock: 80 bytes (4 lines) left out here\n" +
           numberedLines("b", 3, 2, 20) + numberedLines("c", 1, 3, 20)},
      {"a line the same as one kept is counted, not kept",
       {a1 + a1 + a2, a1 + a2 + a1, a2},
       a1 + a2 + "blockclock: 5 repeated lines left out\n"},
      {"repeats of a line at the end are counted too",
       {numberedLines("a", 1, 9, 20), numberedLines("a", 9, 1, 20), numberedLines("a", 9, 1, 20)},
       numberedLines("a", 1, 5, 20) + "blockclock: 2 repeated lines left out\n" +
           numberedLines("a", 6, 4, 20)},
      {"a line left out of the end is kept again when it comes again",
       {numberedLines("a", 1, 11, 20), numberedLines("a", 6, 1, 20)},
       numberedLines("a", 1, 5, 20) + "blockclock: 40 bytes (2 lines) left out here\n" +
           numberedLines("a", 8, 4, 20) + numberedLines("a", 6, 1, 20)},
      {"a line longer than a part keeps its end",
       {std::string(250, 'x') + "\n"},
       "blockclock: 151 bytes (0 lines) left out here\n" + std::string(99, 'x') + "\n"},
      // The end of the long line reads as the first line, but it is not that line: when it goes,
      // the first line is still known as kept.
      {"a line cut to the text of a kept one leaves that one kept",
       {lLine, std::string(50, 'x') + lLine, "m\n", lLine},
       lLine + "blockclock: 150 bytes (1 line) left out here; 1 repeated line left out\nm\n"},
      {"a head that ends without a line end still has the note on a line of its own",
       {"no end", std::string(150, 'z')},
       "no end\nblockclock: 50 bytes (0 lines) left out here\n" + std::string(100, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KeptLines kept(100);
    for (const std::string& text : c.added) {
      kept.add(text);
    }
    EXPECT_EQ(kept.text(), c.kept);
  }
}

// Text the libraries wrote, bounded once all is quiet: the file that holds it shrinks to the
// first and last 32 KiB, and later text joins the end; a line repeated at every bound keeps
// nothing more. What comes out at the end is what the file held.
TEST(StandardErrorCapture, BoundedToItsFirstAndLastLinesWhenAllIsQuiet) {
  const StandardErrorFile screen;
  const std::string complaint = "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n";
  const auto keptLength = [] {
    struct stat status {};
    return fstat(STDERR_FILENO, &status) == 0 ? status.st_size : off_t{-1};
  };
  {
    StandardErrorCapture capture;
    writeDirectly(numberedLines("first", 1, 2048, 64));  // 128 KiB
    for (int again = 0; again < 11; ++again) {
      writeDirectly(complaint);
    }
    capture.bound();
    const off_t afterFirst = keptLength();
    EXPECT_LE(afterFirst, 64 * 1024 + 200);
    EXPECT_GE(afterFirst, 64 * 1024);
    for (int chime = 0; chime < 100; ++chime) {
      writeDirectly(complaint);
      capture.bound();
    }
    EXPECT_EQ(keptLength(), afterFirst + 1) << "10 repeated lines are 110 now; nothing else grew";
    writeDirectly(numberedLines("second", 1, 1024, 64));
    capture.bound();
    EXPECT_LE(keptLength(), 64 * 1024 + 200);
    writeDirectly("said at the end\n");
    EXPECT_EQ(screen.text(), "") << "reached the screen while the clock held it";
  }
  EXPECT_EQ(screen.text(), numberedLines("first", 1, 512, 64) +
                               "blockclock: 131200 bytes (2050 lines) left out here; 110 repeated "
                               "lines left out\n" +
                               numberedLines("second", 514, 511, 64) + "said at the end\n");
}
}  // namespace
