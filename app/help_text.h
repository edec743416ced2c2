#pragma once

#include <string>

// The text of --help and --version, each ending in a line end.
std::string helpText();
std::string versionText();
