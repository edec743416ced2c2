#pragma once

#include <memory>
#include <string>

#include "services/machine.h"
#include "services/text_console.h"

// The clock as a screen saver on any back end, for a terminal's lock command (tmux's
// lock-command, say): silent, and the first key, whichever it is, ends it at once with status 0,
// with no question and no farewell. The back end it wraps presents the face and feeds the keys.
class SaverMachine : public Machine {
 public:
  SaverMachine(std::unique_ptr<Machine> backEnd, const TextConsole& console)
      : backEnd_(std::move(backEnd)), console_(console) {}

  Instant now() override { return backEnd_->now(); }
  Duration uptime() override { return backEnd_->uptime(); }
  LocalTime localTime() override { return backEnd_->localTime(); }
  std::string dateText(const LocalDate& date, DateForm form) override {
    return backEnd_->dateText(date, form);
  }
  std::optional<LocalTime> timeInZone(const std::string& zone,
                                      std::chrono::sys_seconds at) override {
    return backEnd_->timeInZone(zone, at);
  }
  void waitUntil(Instant deadline) override;
  // Not a tone of the chime nor of the question reaches the speaker.
  void queueSound(int /*frequency*/, Duration /*length*/) override {}
  void silence() override { backEnd_->silence(); }
  [[noreturn]] void exitProgram(int status) override;

 private:
  std::unique_ptr<Machine> backEnd_;
  const TextConsole& console_;
};
