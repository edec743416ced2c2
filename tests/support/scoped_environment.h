#pragma once

// An environment variable set for as long as the object lives, then put back as it was.

#include <optional>
#include <string>

// Sets `name` to `value`; at the end gives it back its earlier value, or unsets it when it had
// none. The C library is told each time (tzset), so that TZ takes effect at once.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};
