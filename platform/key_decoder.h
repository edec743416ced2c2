#pragma once

#include <string>
#include <string_view>
#include <vector>

// Turns the bytes a terminal sends into key texts: one code page 437 character, or code 0 and
// the PC scan code for arrow, function, editing and Alt keys. Bytes it cannot place are dropped.
class KeyDecoder {
 public:
  // Appends each key that the bytes complete.
  void feed(std::string_view bytes, std::vector<std::string>& keys);
  // No further byte came in time: a lone Esc becomes the Esc key, a truncated sequence is
  // dropped.
  void timeOut(std::vector<std::string>& keys);
  // Partway through a sequence; the back end waits a moment for the rest before timeOut.
  bool pending() const;

 private:
  enum class State { ground, escape, csi, ss3, utf8 };
  State state_ = State::ground;
  std::string sequence_;
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
};
