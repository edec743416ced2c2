// The bytes the writer of changed cells sends, on terminal types from the terminfo database.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "terminal/cell_writer.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

// A character in a foreground colour of the terminal's (-1 for none) on black, as lookOf gives
// a character cell.
CellLook shape(wchar_t character, int foreground, bool bold) {
  CellLook look;
  look.character = character;
  look.foreground = foreground;
  look.background = foreground >= 0 ? COLOR_BLACK : -1;
  look.bold = bold;
  return look;
}

// A writer set up for a terminal type, writing into a pipe that the test reads.
class WriterOnPipe {
 public:
  WriterOnPipe(const char* type, int colours, int screenRows, int screenColumns) {
    if (pipe2(ends_, O_NONBLOCK | O_CLOEXEC) != 0) {
      return;
    }
    int error = 0;
    if (setupterm(type, ends_[1], &error) != OK) {
      return;
    }
    started_ = writer.start(colours, ends_[1]);
    writer.setScreenSize(screenRows, screenColumns);
  }
  ~WriterOnPipe() {
    if (cur_term != nullptr) {
      del_curterm(cur_term);
    }
    for (const int end : ends_) {
      if (end >= 0) {
        close(end);
      }
    }
  }
  WriterOnPipe(const WriterOnPipe&) = delete;
  WriterOnPipe& operator=(const WriterOnPipe&) = delete;

  bool started() const { return started_; }

  // What the writer has sent since the last call.
  std::string sent() {
    std::string bytes;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(ends_[0], buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  CellWriter writer;

 private:
  int ends_[2] = {-1, -1};
  bool started_ = false;
};

// The characters are written as UTF-8, as in the terminal the clock runs in.
class CellWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
      GTEST_SKIP() << "no C.UTF-8 locale";
    }
  }
  void TearDown() override { std::setlocale(LC_CTYPE, previous_.c_str()); }

 private:
  std::string previous_;
};

TEST_F(CellWriterTest, SetsThePenOnceAndThenOnlyWhatChanges) {
  WriterOnPipe terminal("tmux-256color", 256, 34, 80);
  ASSERT_TRUE(terminal.started());
  CellWriter& writer = terminal.writer;

  // The first update after ncurses drew: attributes off, black behind, then yellow; the next
  // cell in the row needs no move and no colour.
  EXPECT_TRUE(writer.put(0, 1, shape(L'T', 11, false)));
  EXPECT_TRUE(writer.put(0, 2, shape(L'i', 11, false)));
  EXPECT_TRUE(writer.put(2, 24, shape(L'6', 10, false)));
  EXPECT_TRUE(writer.put(3, 0, shape(L'\u2588', 10, false)));
  writer.flush();
  EXPECT_EQ(terminal.sent(),
            "\x1b[1;2H\x1b[m\x0f\x1b[40m\x1b[93mTi\x1b[3;25H\x1b[92m6\x1b[4;1H\xe2\x96\x88");

  // The next update: a move along the row the cursor stands in, and nothing of the pen.
  EXPECT_TRUE(writer.put(3, 5, shape(L'7', 10, false)));
  // After the last column the cursor may stand anywhere: the next cell is addressed in full.
  EXPECT_TRUE(writer.put(3, 79, shape(L'x', 10, false)));
  EXPECT_TRUE(writer.put(3, 79, shape(L'y', 10, false)));
  writer.flush();
  EXPECT_EQ(terminal.sent(), "\x1b[6G7\x1b[80Gx\x1b[4;80Hy");

  // Before ncurses draws again: attributes off, and the pen set afresh after.
  writer.handBack();
  EXPECT_EQ(terminal.sent(), "\x1b[m\x0f");
  EXPECT_TRUE(writer.put(2, 24, shape(L'8', 10, false)));
  writer.flush();
  EXPECT_EQ(terminal.sent(), "\x1b[3;25H\x1b[m\x0f\x1b[40m\x1b[92m8");
}

TEST_F(CellWriterTest, MovesComeBackRightAfterOtherPlacesWereVisited) {
  WriterOnPipe terminal("tmux-256color", 256, 34, 80);
  ASSERT_TRUE(terminal.started());
  CellWriter& writer = terminal.writer;
  // Every second moves to the same few places; between them come places the writer has not
  // seen, and a return to one must be to that place again.
  struct Place {
    int row;
    int column;
    const char* move;
  };
  const Place places[] = {
      {0, 0, "\x1b[1;1H"},   {0, 64, "\x1b[65G"},  {1, 23, "\x1b[2;24H"}, {0, 0, "\x1b[1;1H"},
      {1, 23, "\x1b[2;24H"}, {9, 3, "\x1b[10;4H"}, {9, 70, "\x1b[71G"},   {0, 0, "\x1b[1;1H"},
  };
  std::string expected;
  for (const Place& place : places) {
    EXPECT_TRUE(writer.put(place.row, place.column, shape(L'x', 11, false)));
    expected += place.move;
    if (expected.size() == std::string_view(places[0].move).size()) {
      expected += "\x1b[m\x0f\x1b[40m\x1b[93m";
    }
    expected += 'x';
  }
  writer.flush();
  EXPECT_EQ(terminal.sent(), expected);
}

TEST_F(CellWriterTest, CharactersComeOutRightWhateverCameBefore) {
  WriterOnPipe terminal("tmux-256color", 256, 34, 80);
  ASSERT_TRUE(terminal.started());
  CellWriter& writer = terminal.writer;
  // A space, a double-line tee and a block, then each again after the others. A space shows
  // only its background: the foreground is set for the first character with ink.
  const wchar_t characters[] = {L' ', L'\u2560', L' ', L'\u2588', L'\u2560', L' ', L'\u2588'};
  int column = 0;
  for (const wchar_t character : characters) {
    EXPECT_TRUE(writer.put(0, column++, shape(character, 11, false)));
  }
  writer.flush();
  EXPECT_EQ(terminal.sent(),
            "\x1b[1;1H\x1b[m\x0f\x1b[40m \x1b[93m\xe2\x95\xa0 \xe2\x96\x88\xe2\x95\xa0 "
            "\xe2\x96\x88");
}

TEST_F(CellWriterTest, MovesOfATerminalWithoutTheAnsiOnesComeFromItsDescription) {
  // Moves as on the ADM-3A: ESC =, then the row and the column as characters from the space on.
  char directory[] = "/tmp/blockclock-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string source = std::string(directory) + "/othermoves.ti";
  std::ofstream(source) << "othermoves|a terminal with moves of its own,\n"
                           "\tam, xenl, cols#80, lines#24,\n"
                           "\tcup=\\E=%p1%' '%+%c%p2%' '%+%c, sgr0=\\E[m, bold=\\E[1m,\n";
  const std::string compile = "tic -o " + std::string(directory) + " " + source + " 2>/dev/null";
  ASSERT_EQ(std::system(compile.c_str()), 0);
  setenv("TERMINFO", directory, 1);
  {
    WriterOnPipe terminal("othermoves", 0, 24, 80);
    EXPECT_TRUE(terminal.started());
    CellWriter& writer = terminal.writer;
    EXPECT_TRUE(writer.put(0, 0, shape(L'a', -1, false)));
    EXPECT_TRUE(writer.put(0, 1, shape(L'b', -1, false)));
    EXPECT_TRUE(writer.put(5, 10, shape(L'c', -1, false)));
    EXPECT_TRUE(writer.put(5, 3, shape(L'd', -1, false)));
    writer.flush();
    EXPECT_EQ(terminal.sent(), "\x1b=  \x1b[mab\x1b=%*c\x1b=%#d");
  }
  unsetenv("TERMINFO");
  std::filesystem::remove_all(directory);
}

TEST_F(CellWriterTest, EightColoursShowTheBrightHalfInBold) {
  WriterOnPipe terminal("linux", 8, 25, 80);
  ASSERT_TRUE(terminal.started());
  CellWriter& writer = terminal.writer;
  // Yellow is bold brown; bold goes off only with all attributes, so black and brown come again.
  EXPECT_TRUE(writer.put(0, 0, shape(L'A', 3, true)));
  EXPECT_TRUE(writer.put(0, 1, shape(L'B', 3, true)));
  EXPECT_TRUE(writer.put(0, 2, shape(L'C', 3, false)));
  writer.flush();
  EXPECT_EQ(terminal.sent(),
            "\x1b[1;1H\x1b[m\x0f\x1b[40m\x1b[1m\x1b[33mAB\x1b[m\x0f\x1b[40m\x1b[33mC");
}

TEST_F(CellWriterTest, LeavesTheLastCellToNcursesWhereWritingItWouldScroll) {
  // ansi wraps at once after the last column; tmux-256color waits for the next character.
  WriterOnPipe wrapsAtOnce("ansi", 8, 25, 80);
  ASSERT_TRUE(wrapsAtOnce.started());
  EXPECT_FALSE(wrapsAtOnce.writer.put(24, 79, shape(L'x', 7, false)));
  wrapsAtOnce.writer.flush();
  EXPECT_EQ(wrapsAtOnce.sent(), "");
  EXPECT_TRUE(wrapsAtOnce.writer.put(24, 78, shape(L'x', 7, false)));
}

}  // namespace
