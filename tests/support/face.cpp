#include "tests/support/face.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "services/cp437.h"

namespace {
constexpr int gridRows = consoleRows;

std::string nthLine(const std::string& text, int index) {
  std::istringstream lines(text);
  std::string line;
  for (int i = 0; i <= index; ++i) {
    if (!std::getline(lines, line)) {
      return {};
    }
  }
  return line;
}

std::string timeLineIn(const std::string& characters, const std::string& colours) {
  static const std::regex timeLine(R"( Time: (\d\d:\d\d:\d\d) {65})");
  static const std::string timeLineColours = ".eeeee.aaaaaaaa" + std::string(65, '.');
  std::smatch time;
  if (!std::regex_match(characters, time, timeLine) || colours != timeLineColours) {
    return {};
  }
  return time[1];
}
}  // namespace

std::string Face::rowCharacters(int row) const { return nthLine(characters, row - 1); }

std::string Face::rowColours(int row) const { return nthLine(colours, row - 1); }

std::string Face::text() const {
  std::string text;
  for (int row = 1; row <= gridRows; ++row) {
    std::string line = rowCharacters(row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text + "--- colours ---\n" + colours;
}

std::string rowCharacters(const TextConsole& console, int row) {
  std::string line;
  for (int column = 1; column <= consoleColumns; ++column) {
    appendUtf8(line, cp437ToUnicode(console.cellAt(row, column).code));
  }
  return line;
}

std::string rowColours(const TextConsole& console, int row) {
  std::string line;
  for (int column = 1; column <= consoleColumns; ++column) {
    const Cell& cell = console.cellAt(row, column);
    line += cell.code == ' ' || cell.code == 0 ? '.' : "0123456789abcdef"[cell.colour];
  }
  return line;
}

Face faceOf(const TextConsole& console) {
  Face face;
  for (int row = 1; row <= consoleRows; ++row) {
    face.characters += rowCharacters(console, row) + '\n';
    face.colours += rowColours(console, row) + '\n';
  }
  return face;
}

std::string cellsDrawn(const TextConsole& console, int top, int left, int rows, int columns) {
  std::string text;
  for (int row = top; row < top + rows; ++row) {
    for (int column = left; column < left + columns; ++column) {
      const std::uint8_t code = console.cellAt(row, column).code;
      text += code == 219 ? '#' : static_cast<char>(code);
    }
    text += '\n';
  }
  return text;
}

std::string faceDifferences(const std::string& expected, const std::string& actual) {
  std::istringstream wanted(expected);
  std::istringstream shown(actual);
  std::string differences;
  // The separator follows the rows: 30 of them in a face, fewer in a short terminal's screen.
  const std::size_t separator = expected.find("\n--- colours ---\n");
  const int rows = separator == std::string::npos
                       ? gridRows
                       : static_cast<int>(std::count(
                             expected.begin(),
                             expected.begin() + static_cast<std::ptrdiff_t>(separator), '\n')) +
                             1;
  for (int line = 0;; ++line) {
    std::string want;
    std::string got;
    const bool moreWanted = static_cast<bool>(std::getline(wanted, want));
    const bool moreShown = static_cast<bool>(std::getline(shown, got));
    if (!moreWanted && !moreShown) {
      break;
    }
    if (moreWanted == moreShown && want == got) {
      continue;
    }
    const std::string where = line < rows    ? "characters row " + std::to_string(line + 1)
                              : line == rows ? std::string("separator")
                                             : "colours row " + std::to_string(line - rows);
    differences += where + "\n  expected: " + (moreWanted ? "|" + want + "|" : "(no line)") +
                   "\n  actual:   " + (moreShown ? "|" + got + "|" : "(no line)") + "\n";
  }
  return differences;
}

std::string withRow(const std::string& face, int row, const std::string& characters,
                    const std::string& colours) {
  std::istringstream lines(face);
  std::string result;
  std::string line;
  // Lines 1 to 30 are the characters, 31 the separator, 32 to 61 the colours.
  for (int number = 1; std::getline(lines, line); ++number) {
    result += (number == row ? characters : number == gridRows + 1 + row ? colours : line) + '\n';
  }
  return result;
}

std::string copies(const std::string& character, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += character;
  }
  return text;
}

std::string withoutColours(const std::string& face) {
  const std::string separator = "--- colours ---\n";
  std::string result = face;
  for (std::size_t at = face.find(separator) + separator.size(); at < result.size(); ++at) {
    if (result[at] != '.' && result[at] != '\n') {
      result[at] = '?';
    }
  }
  return result;
}

std::string timeLineOf(const Face& face) {
  return timeLineIn(face.rowCharacters(1), face.rowColours(1));
}

std::string timeLineOf(const TextConsole& console) {
  return timeLineIn(rowCharacters(console, 1), rowColours(console, 1));
}

std::optional<int> timeLineSeconds(const Face& face) {
  const std::string time = timeLineOf(face);
  if (time.empty()) {
    return std::nullopt;
  }
  return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(3, 2)) * 60 +
         std::stoi(time.substr(6, 2));
}

std::string goldenFace(const std::string& name) { return readTestData("faces/" + name + ".txt"); }

std::string readTestData(const std::string& name) {
  std::ifstream in(std::string(BLOCKCLOCK_TEST_DATA) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TextConsole consoleOfFace(const std::string& faceText) {
  std::istringstream in(faceText);
  std::vector<std::string> characterRows;
  std::vector<std::string> colourRows;
  std::string line;
  bool colours = false;
  while (std::getline(in, line)) {
    if (line == "--- colours ---") {
      colours = true;
    } else {
      (colours ? colourRows : characterRows).push_back(line);
    }
  }
  TextConsole console;
  for (int row = 1; row <= consoleRows; ++row) {
    const std::string& digits = colourRows.at(static_cast<std::size_t>(row - 1));
    Utf8Reader reader;
    int column = 1;
    for (const char byte : characterRows.at(static_cast<std::size_t>(row - 1))) {
      if (reader.take(static_cast<unsigned char>(byte)) != Utf8Reader::Step::character) {
        continue;
      }
      const char digit = digits.at(static_cast<std::size_t>(column - 1));
      console.moveCursor(row, column);
      console.setColour(digit == '.' ? 7 : std::stoi(std::string(1, digit), nullptr, 16));
      console.writeText(charText(unicodeToCp437(reader.character()).value_or(' ')));
      ++column;
    }
  }
  return console;
}
