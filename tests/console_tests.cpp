#include <gtest/gtest.h>

#include "platform/text_console.h"

TEST(TextConsole, Placeholder) { SUCCEED(); }
