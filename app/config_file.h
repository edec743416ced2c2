#pragma once

// The config file: the command line in another form. Each of its lines is one option, by its
// long name without the dashes ("24-hour", "colour = yellow"), and goes through the command
// line's own parse and checks; the options given on the command line win over it, one by one.

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

// The places a config file is looked for, the user's before the system's, by the XDG base
// directory rules: $XDG_CONFIG_HOME/blockclock/config (~/.config/blockclock/config when it is
// unset, empty or not absolute), then blockclock/config under each of $XDG_CONFIG_DIRS (/etc/xdg
// when it is unset or empty). The first of them there is the one read. A variable that is unset
// is null here.
std::vector<std::string> configFilePlaces(const char* configHome, const char* home,
                                          const char* configDirs);

// The largest config file read: far beyond every option written out with comments.
inline constexpr std::size_t largestConfigFile = 64 * 1024;

// One option of a config file as the command line writes it ("--colour=yellow"), with the line
// it stands on (from 1).
struct ConfigArgument {
  int line = 0;
  std::string name;  // as the file writes it, such as "colour"
  std::string argument;
};

// The file's options; or, in `error`, why it is refused, as "PATH:LINE: reason" for the first line
// that is not an option, names one the file does not take, or has a value the option refuses.
// `#` at the start of a line or after a blank begins a comment; blank lines are nothing.
struct ConfigLines {
  std::vector<ConfigArgument> arguments;
  std::string error;
};
ConfigLines readConfigLines(std::string_view text, std::string_view path);

// The command line, whose arguments parse without a usage error, with the config file's options
// under it: where the command line gives an option, or one that the file's cannot be used with,
// the command line's holds. Options of the file that cannot be used together are a usage error
// naming the line that made it so, as "PATH:LINE: reason".
CommandLine withConfigFile(const std::vector<std::string>& commandArguments,
                           const std::vector<ConfigArgument>& file, std::string_view path);

// A file's path as messages begin with it ("PATH: reason"): what could drive the terminal shown
// as quotedForMessage shows it, without the quotes.
std::string pathForMessage(std::string_view path);
