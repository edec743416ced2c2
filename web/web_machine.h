#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture/console_picture.h"
#include "picture/picture_scale.h"
#include "services/machine.h"
#include "services/shown_cells.h"
#include "services/text_console.h"

// Runs the clock in a web page: the console is drawn into a 640x480 picture, which is scaled to
// the canvas's own pixels (one to each device pixel, web/page.js sizes it) as the window scales
// it (picture/picture_scale.h), so the page is as sharp as the window at any size; keys come from
// the page's keydown events (and taps, as the keys they stand for: web/web_taps.h), tones go to Web
// Audio, and the time of day is the browser's own, in its time zone. The logic's blocking waits
// are kept: each wait gives the browser back its thread (through ASYNCIFY) until the deadline or
// a key, so an idle clock costs one short pass a second. The page side lives in web/page.js.
class WebMachine : public Machine {
 public:
  explicit WebMachine(TextConsole& console);
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  Instant now() override;
  Duration uptime() override;
  LocalTime localTime() override;
  std::string dateText(const LocalDate& date, DateForm form) override;
  std::optional<LocalTime> timeInZone(const std::string& zone,
                                      std::chrono::sys_seconds at) override;
  void waitUntil(Instant deadline) override;
  void queueSound(int frequency, Duration length) override;
  void silence() override;
  // Whether the browser knows a zone of that name.
  bool knowsZone(const std::string& name);
  // From now on the time is that zone's, when the browser knows it; false when it does not.
  bool useZone(const std::string& name);
  // Shows the line under the picture that says which of the page's options were left out.
  void sayRefusedOptions(const std::string& text);
  // Whether the page is used with a finger rather than a mouse (a phone's, a tablet's), where a
  // tap, not Esc, asks the question.
  bool touchScreen();
  // With a count on the face, a tap on the big digits pauses it or lets it go (web/web_taps.h).
  void tapDigitsForTheCount(bool counting) { counting_ = counting; }

  // Blanks the canvas and leaves the page to offer a new start: the page's program ends here,
  // and a new one begins from scratch when the user asks for it.
  [[noreturn]] void exitProgram(int status) override;

 private:
  // Draws the cells that changed since the picture last showed them, scales the areas of the
  // canvas that they reach and hands those to the page: all of the canvas once it was resized,
  // which empties it. Nothing is drawn while the page is hidden; the first wait after it shows
  // again brings the canvas up to date.
  void present();
  // Scales `area` of the canvas from the picture and hands it to the page, a band of rows at a
  // time.
  void showScaled(const PixelArea& area);
  // Blanks the picture, and the canvas with it.
  void blankPicture();
  bool takeKeys();  // true when a key (or a tap) reached the console

  TextConsole& console_;
  ShownCells shown_;
  // The 640x480 picture in the canvas's byte order (red, green, blue, alpha); the page's tests
  // read the cells from it.
  std::vector<std::uint32_t> pixels_;
  std::optional<PictureScaler> scaler_;  // from the picture to the canvas's size
  // A band of scaled pixels on its way to the canvas: bounded, whatever the canvas's size.
  std::vector<std::uint32_t> scaled_;
  std::vector<PixelArea> runs_;  // of cells drawn in one pass, each within one row of cells
  bool counting_ = false;
  std::string zone_;  // the zone the time is of; the browser's own when empty
};
