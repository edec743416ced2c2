#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/cp437.h"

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
  enum class State { ground, escape, csi, ss3, linuxFunction, mouse, utf8 };

  void take(unsigned char byte, std::vector<std::string>& keys);
  void takeEscaped(unsigned char byte, std::vector<std::string>& keys);
  void takeSequence(unsigned char byte, std::vector<std::string>& keys);
  void takeLinuxFunction(unsigned char byte, std::vector<std::string>& keys);
  void takeUtf8(unsigned char byte, std::vector<std::string>& keys);
  void startUtf8(unsigned char byte, bool dropCharacter);
  void finishSequence(unsigned char finalByte, std::vector<std::string>& keys);

  State state_ = State::ground;
  // The parameter and intermediate bytes of a CSI or SS3 sequence, kept up to a bound.
  std::string sequence_;
  bool sequenceTooLong_ = false;
  int mouseBytesLeft_ = 0;
  Utf8Reader utf8_;
  // An Alt+character: the character is read whole, then dropped.
  bool dropCharacter_ = false;
};
