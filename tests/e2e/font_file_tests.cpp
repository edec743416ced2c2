// The real binary given --font paths that are not a font file to read: what is not a regular file
// is refused at once, never waited on, and the path is shown quoted, so nothing in it reaches the
// terminal as a control byte. Each run has a time limit, since a clock that waits on a named pipe
// would wait for ever.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/clock_command.h"
#include "tests/support/programs.h"

namespace {
const std::string binary = BLOCKCLOCK_BINARY;

// A folder of the test's own in the temporary directory, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("blockclock-fonts-" + std::to_string(getpid()) + "-" + std::to_string(++made_));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directory(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path() const { return path_.string(); }

 private:
  static inline int made_ = 0;
  std::filesystem::path path_;
};

// Whether a text is one line of printable characters: no byte below a blank but its line end,
// and no DEL.
bool oneClearLine(const std::string& text) {
  if (text.empty() || text.back() != '\n') {
    return false;
  }
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7f) {
      return false;
    }
  }
  return true;
}
}  // namespace

TEST(ClockFontFile, WhatIsNoRegularFileIsRefusedAtOnceAndEveryPathIsQuoted) {
  struct Case {
    const char* label;
    // Shell commands run in a folder of their own before the clock; $CLOCK starts it.
    std::string command;
    std::string err;
  };
  // An 8x16 PSF1 font of 256 blank glyphs: the font is accepted, and the window is what fails.
  const std::string makeFont = "{ printf '\\066\\004\\000\\020'; head -c 4096 /dev/zero; } >font; ";
  const std::string noDisplay =
      "blockclock: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY name none that "
      "answers)\n";
  const std::vector<Case> cases = {
      // Opening it for reading would wait for a writer.
      {"a named pipe", "mkfifo pipe; exec $CLOCK --font pipe",
       "blockclock: cannot use 'pipe' as a font: it is a named pipe\n"},
      // The clock itself holds the writer, which never writes: reading would wait for ever.
      {"a named pipe with a silent writer", "mkfifo pipe; exec 3<>pipe; exec $CLOCK --font pipe",
       "blockclock: cannot use 'pipe' as a font: it is a named pipe\n"},
      {"a link to a named pipe", "mkfifo pipe; ln -s pipe link; exec $CLOCK --font link",
       "blockclock: cannot use 'link' as a font: it is a named pipe\n"},
      {"a directory", "mkdir folder; exec $CLOCK --font folder",
       "blockclock: cannot use 'folder' as a font: it is a directory\n"},
      {"a device of endless bytes", "exec $CLOCK --font /dev/zero",
       "blockclock: cannot use '/dev/zero' as a font: it is a character device\n"},
      {"a device of no bytes", "exec $CLOCK --font /dev/null",
       "blockclock: cannot use '/dev/null' as a font: it is a character device\n"},
      {"a regular file", makeFont + "exec $CLOCK --font font", noDisplay},
      {"a link to a regular file is followed",
       makeFont + "ln -s font link; exec $CLOCK --font link", noDisplay},
      {"a path with a title-setting sequence",
       "exec $CLOCK --font \"$(printf '/x\\033]0;owned\\007')\"",
       "blockclock: cannot open '/x\\e]0;owned\\a': No such file or directory\n"},
      {"a path with a line end", "exec $CLOCK --font \"$(printf '/a\\nb')\"",
       "blockclock: cannot open '/a\\nb': No such file or directory\n"},
      {"a named pipe with a screen-clearing sequence in its name",
       "mkfifo \"$(printf 'p\\033[2J')\"; exec $CLOCK --font \"$(printf 'p\\033[2J')\"",
       "blockclock: cannot use 'p\\e[2J' as a font: it is a named pipe\n"},
      {"a file that is no font, with a C1 control and a stray byte in its name",
       "echo hello >\"$(printf 'f\\302\\233\\377')\"; exec $CLOCK --font \"$(printf "
       "'f\\302\\233\\377')\"",
       "blockclock: 'f\\xc2\\x9b\\xff': not a PSF font (bad magic number)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchFolder folder;
    // exec, so that the time limit's kill reaches the clock itself.
    const ProgramRun run =
        runProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "sh", "-c",
                    "cd " + shellQuote(folder.path()) +
                        " && export ASAN_OPTIONS=" + shellQuote(sanitizerOptions()) + " && CLOCK=" +
                        shellQuote(binary + " --window --mute") + " && " + c.command});
    EXPECT_EQ(run.status, 1) << "-1: still running after " << defaultWait.count() << " ms";
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(oneClearLine(run.err)) << run.err;
    EXPECT_EQ(run.out, "");
  }
}
