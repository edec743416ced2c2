#include "face_text.h"

#include <fstream>
#include <sstream>

#include "services/cp437.h"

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

std::string faceCharacters(const TextConsole& console) {
  std::string face;
  for (int row = 1; row <= consoleRows; ++row) {
    face += rowCharacters(console, row) + '\n';
  }
  return face;
}

std::string faceColours(const TextConsole& console) {
  std::string face;
  for (int row = 1; row <= consoleRows; ++row) {
    face += rowColours(console, row) + '\n';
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

std::string readTestData(const std::string& name) {
  std::ifstream in(std::string(BLOCKCLOCK_TEST_DATA) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
