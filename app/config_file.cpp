#include "app/config_file.h"

#include <algorithm>
#include <optional>

#include "services/quoted.h"

namespace {
constexpr std::string_view blanks = " \t\r\f\v";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The line without its comment: from a '#' that starts it or follows a blank, so that a file name
// may still hold one.
std::string_view withoutComment(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '#' && (at == 0 || blanks.find(line[at - 1]) != std::string_view::npos)) {
      return line.substr(0, at);
    }
  }
  return line;
}

std::string atLine(std::string_view path, int line, const std::string& reason) {
  return pathForMessage(path) + ":" + std::to_string(line) + ": " + reason;
}

// The option a line of the file stands for, as an argument; or why it stands for none.
std::optional<std::string> argumentOf(std::string_view name, std::optional<std::string_view> value,
                                      std::string& reason) {
  switch (configNameKind(name)) {
    case ConfigName::unknown:
      reason = "unknown option " + quotedForMessage(name);
      return std::nullopt;
    case ConfigName::notKept:
      reason = "--" + std::string(name) + " is for the command line, not a config file";
      return std::nullopt;
    case ConfigName::flag:
      if (value) {
        reason =
            "--" + std::string(name) + " takes no value, but was given " + quotedForMessage(*value);
        return std::nullopt;
      }
      return "--" + std::string(name);
    case ConfigName::withValue:
      // Without a value, "--colour=" says what the option needs, as the command line does.
      return "--" + std::string(name) + "=" + std::string(value.value_or(""));
  }
  return std::nullopt;
}

std::vector<std::string> joined(const std::vector<std::string>& first,
                                const std::vector<std::string>& second) {
  std::vector<std::string> all = first;
  all.insert(all.end(), second.begin(), second.end());
  return all;
}
}  // namespace

std::string pathForMessage(std::string_view path) {
  const std::string quoted = quotedForMessage(path);
  return quoted.substr(1, quoted.size() - 2);
}

std::vector<std::string> configFilePlaces(const char* configHome, const char* home,
                                          const char* configDirs) {
  constexpr std::string_view own = "/blockclock/config";
  std::vector<std::string> places;
  if (configHome != nullptr && configHome[0] == '/') {
    places.push_back(configHome + std::string(own));
  } else if (home != nullptr && home[0] == '/') {
    places.push_back(home + std::string("/.config") + std::string(own));
  }
  // Relative entries are to be left out.
  std::string_view dirs = configDirs != nullptr && *configDirs != '\0' ? configDirs : "/etc/xdg";
  while (!dirs.empty()) {
    const std::size_t colon = std::min(dirs.find(':'), dirs.size());
    const std::string_view dir = dirs.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      places.push_back(std::string(dir) + std::string(own));
    }
    dirs.remove_prefix(std::min(colon + 1, dirs.size()));
  }
  return places;
}

ConfigLines readConfigLines(std::string_view text, std::string_view path) {
  ConfigLines read;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view whole = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // The arguments are C strings: a NUL would cut a value short, and a value cut short could be
    // a good one.
    if (whole.find('\0') != std::string_view::npos) {
      return {{}, atLine(path, number, "a NUL byte, which no option holds")};
    }
    const std::string_view line = trimmed(withoutComment(whole));
    if (line.empty()) {
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string_view name = trimmed(line.substr(0, equals));
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = trimmed(line.substr(equals + 1));
    }
    std::string reason;
    std::optional<std::string> argument = argumentOf(name, value, reason);
    if (argument) {
      // Alone, through the command line's own parse: its value checked as an option's is.
      const CommandLine alone = parseCommandLine({*argument});
      if (alone.action == CommandAction::usageError) {
        reason = alone.error;
        argument.reset();
      }
    }
    if (!argument) {
      return {{}, atLine(path, number, reason)};
    }
    read.arguments.push_back({number, std::string(name), std::move(*argument)});
  }
  return read;
}

CommandLine withConfigFile(const std::vector<std::string>& commandArguments,
                           const std::vector<ConfigArgument>& file, std::string_view path) {
  // An option the command line gives is the command line's alone: all the file's lines of it are
  // left out, every world clock among them. Of the rest, given twice, the last holds, as on the
  // command line: only that one is kept, so that what follows looks at one line per option; a
  // world clock is a line of its own each time.
  const std::vector<std::string> commandGives = parseCommandLine(commandArguments).namesGiven;
  std::vector<const ConfigArgument*> lastOfEach;
  for (auto line = file.rbegin(); line != file.rend(); ++line) {
    const std::string name = optionNameOf(line->name);
    if (std::find(commandGives.begin(), commandGives.end(), name) != commandGives.end()) {
      continue;
    }
    if (optionAddsUp(name) ||
        std::none_of(lastOfEach.begin(), lastOfEach.end(), [&](const ConfigArgument* kept) {
          return optionNameOf(kept->name) == name;
        })) {
      lastOfEach.insert(lastOfEach.begin(), &*line);
    }
  }
  // The file by itself: the first line that cannot go with those above it is the one to name.
  std::vector<std::string> fileArguments;
  for (const ConfigArgument* line : lastOfEach) {
    fileArguments.push_back(line->argument);
    CommandLine together = parseCommandLine(fileArguments);
    if (together.action == CommandAction::usageError) {
      together.error = atLine(path, line->line, together.error);
      return together;
    }
  }
  // Under the command line: the file's options it cannot be used with are left out. The command
  // line comes last, so that of an option both give, the command line's value holds.
  std::vector<std::string> kept;
  for (const std::string& argument : fileArguments) {
    kept.push_back(argument);
    if (parseCommandLine(joined(kept, commandArguments)).action == CommandAction::usageError) {
      kept.pop_back();
    }
  }
  return parseCommandLine(joined(kept, commandArguments));
}
