// The command line read into what the clock is asked to do, and texts from outside quoted for a
// message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "services/quoted.h"

namespace {
struct Expected {
  CommandAction action = CommandAction::run;
  ClockOptions options;
  std::string error;
};

Expected runs(ClockOptions options = {}) { return {CommandAction::run, std::move(options), {}}; }
Expected refused(std::string error) { return {CommandAction::usageError, {}, std::move(error)}; }
const Expected help{CommandAction::help, {}, {}};
const Expected version{CommandAction::version, {}, {}};

ClockOptions muted() {
  ClockOptions options;
  options.muted = true;
  return options;
}
ClockOptions inWindow(bool fullscreen = false, std::string fontPath = {}) {
  ClockOptions options;
  options.window = true;
  options.fullscreen = fullscreen;
  options.fontPath = std::move(fontPath);
  return options;
}
ClockOptions inTerminal() {
  ClockOptions options;
  options.terminal = true;
  return options;
}
ClockOptions withFont(std::string fontPath) {
  ClockOptions options;
  options.fontPath = std::move(fontPath);
  return options;
}
ClockOptions fullscreen() {
  ClockOptions options;
  options.fullscreen = true;
  return options;
}
ClockOptions saver() {
  ClockOptions options;
  options.saver = true;
  return options;
}
ClockOptions onRoot(std::string fontPath = {}) {
  ClockOptions options;
  options.root = true;
  options.fontPath = std::move(fontPath);
  return options;
}
}  // namespace

TEST(ParseCommandLine, ArgumentListsAndWhatTheyAskFor) {
  struct Case {
    std::vector<std::string> arguments;
    Expected expected;
  };
  const std::vector<Case> cases = {
      // Running, and with what.
      {{}, runs()},
      {{"--mute"}, runs(muted())},
      {{"--mu"}, runs(muted())},
      {{"--mute", "--mute"}, runs(muted())},
      {{"--window"}, runs(inWindow())},
      {{"--w"}, runs(inWindow())},
      {{"--terminal"}, runs(inTerminal())},
      {{"--t"}, runs(inTerminal())},
      {{"--fullscreen"}, runs(fullscreen())},
      {{"--fu"}, runs(fullscreen())},
      {{"--font", "/usr/share/consolefonts/Lat15-VGA16.psf.gz"},
       runs(withFont("/usr/share/consolefonts/Lat15-VGA16.psf.gz"))},
      {{"--font=my font.psf"}, runs(withFont("my font.psf"))},
      {{"--fo", "-"}, runs(withFont("-"))},
      // The word after --font is its file, whatever it looks like.
      {{"--font", "--mute"}, runs(withFont("--mute"))},
      {{"--window", "--fullscreen", "--font", "a.psf"}, runs(inWindow(true, "a.psf"))},
      // A screen saver: in a terminal, or in an X screensaver daemon's window ("-root" as the
      // daemons write it, where it stands as an option).
      {{"--saver"}, runs(saver())},
      {{"--sa"}, runs(saver())},
      {{"--root"}, runs(onRoot())},
      {{"--r"}, runs(onRoot())},
      {{"-root"}, runs(onRoot())},
      {{"-root", "--font", "a.psf"}, runs(onRoot("a.psf"))},
      {{"--font", "a.psf", "-root"}, runs(onRoot("a.psf"))},
      {{"-root", "-root"}, runs(onRoot())},
      {{"--font", "-root"}, runs(withFont("-root"))},
      {{"--"}, runs()},
      {{"--mute", "--"}, runs(muted())},
      // Help and version: the first of them decides, whatever follows.
      {{"-h"}, help},
      {{"--help"}, help},
      {{"--he"}, help},
      {{"--mute", "--help"}, help},
      {{"--help", "--bogus"}, help},
      {{"--window", "--terminal", "--help"}, help},
      {{"-hV"}, help},
      {{"-V"}, version},
      {{"--version"}, version},
      {{"--v"}, version},
      {{"-V", "-h"}, version},
      // Usage errors.
      {{"--bogus"}, refused("unknown option '--bogus'")},
      {{"--bogus", "--help"}, refused("unknown option '--bogus'")},
      {{"--mutex"}, refused("unknown option '--mutex'")},
      {{"-m"}, refused("unknown option '-m'")},
      {{"-mute"}, refused("unknown option '-m'")},
      {{"-roo"}, refused("unknown option '-r'")},
      {{"-rooted"}, refused("unknown option '-r'")},
      {{"--", "-root"}, refused("unexpected argument '-root'")},
      {{"--root=yes"}, refused("--root takes no value, but was given '--root=yes'")},
      {{"--root", "--terminal"}, refused("--root and --terminal cannot be used together")},
      {{"-root", "--saver"}, refused("--root and --saver cannot be used together")},
      {{"--f"}, refused("ambiguous option '--f' (--fullscreen or --font)")},
      {{"--f=x"}, refused("ambiguous option '--f=x' (--fullscreen or --font)")},
      {{"--mute=yes"}, refused("--mute takes no value, but was given '--mute=yes'")},
      {{"--help=me"}, refused("--help takes no value, but was given '--help=me'")},
      {{"--font"}, refused("--font needs a file name")},
      {{"--font="}, refused("--font needs a file name")},
      {{"now"}, refused("unexpected argument 'now'")},
      {{"--mute", "now"}, refused("unexpected argument 'now'")},
      {{"now", "--mute"}, refused("unexpected argument 'now'")},
      {{"--", "--help"}, refused("unexpected argument '--help'")},
      {{""}, refused("unexpected argument ''")},
      {{"-"}, refused("unexpected argument '-'")},
      {{"--window", "--terminal"}, refused("--window and --terminal cannot be used together")},
      {{"--te", "--wi"}, refused("--window and --terminal cannot be used together")},
      // What is quoted cannot drive the terminal.
      {{"--\x1b[2J"}, refused("unknown option '--\\e[2J'")},
      {{"\a\xff"}, refused("unexpected argument '\\a\\xff'")},
      {{"-\x1b"}, refused("unknown option '-\\e'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CommandLine parsed = parseCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.expected.action);
    EXPECT_EQ(parsed.error, c.expected.error);
    if (c.expected.action == CommandAction::run) {
      EXPECT_EQ(parsed.options.muted, c.expected.options.muted);
      EXPECT_EQ(parsed.options.window, c.expected.options.window);
      EXPECT_EQ(parsed.options.terminal, c.expected.options.terminal);
      EXPECT_EQ(parsed.options.fullscreen, c.expected.options.fullscreen);
      EXPECT_EQ(parsed.options.fontPath, c.expected.options.fontPath);
      EXPECT_EQ(parsed.options.saver, c.expected.options.saver);
      EXPECT_EQ(parsed.options.root, c.expected.options.root);
    }
  }
}

TEST(QuotedForMessage, ShowsWhatCouldDriveTheTerminalInsteadOfSendingIt) {
  struct Case {
    const char* label;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"plain", "plain", "'plain'"},
      {"empty", "", "''"},
      {"a quote stays", "it's", "'it's'"},
      {"a backslash is doubled", "a\\eb", "'a\\\\eb'"},
      {"a colour sequence", "\x1b[31mred", "'\\e[31mred'"},
      {"the lettered controls", "\a\b\t\n\v\f\r", "'\\a\\b\\t\\n\\v\\f\\r'"},
      {"other controls and DEL", "\x01\x1f\x7f", "'\\x01\\x1f\\x7f'"},
      {"a byte that is no UTF-8", "\xff", "'\\xff'"},
      {"two-byte UTF-8", "caf\xc3\xa9", "'caf\xc3\xa9'"},
      {"three-byte UTF-8", "\xe2\x82\xac", "'\xe2\x82\xac'"},
      {"four-byte UTF-8", "\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
      {"no-break space, the first after the C1 controls", "\xc2\xa0", "'\xc2\xa0'"},
      {"the C1 control CSI",
       "\xc2\x9b"
       "2J",
       "'\\xc2\\x9b2J'"},
      {"a character cut short", "\xe2\x82", "'\\xe2\\x82'"},
      {"an overlong slash", "\xc0\xaf", "'\\xc0\\xaf'"},
      {"a surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(quotedForMessage(c.text), c.shown);
  }
}
