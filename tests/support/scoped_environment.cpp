/*
 * Keeps a variable's earlier value between constructor and destructor, so objects for the same
 * name must end in reverse order of creation, or a stale value comes back.
 */
#include "tests/support/scoped_environment.h"

#include <cstdlib>
#include <ctime>
#include <utility>

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
  if (const char* before = std::getenv(name_.c_str()); before != nullptr) {
    before_ = before;
  }
  setenv(name_.c_str(), value.c_str(), 1);
  tzset();
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (before_) {
    setenv(name_.c_str(), before_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
  tzset();
}
