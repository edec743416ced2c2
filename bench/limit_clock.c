/* The least a clock in a terminal can cost: libc alone, asleep until the half second, then one
 * write of the cells that changed with the plainest ANSI moves. compare_clocks.py runs it beside
 * blockclock as the limit. Its face is the same kind as blockclock's and changes as much each
 * second: the Time line, the seconds in big digits and one block of a bar. Ends by a signal. */

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { digitRows = 7, digitColumns = 5, secondsRow = 12, secondsColumn = 48, barRow = 9 };

/* A digit as seven rows of five bits, the highest bit leftmost; each bit is two cells wide. */
static const unsigned char digits[10][digitRows] = {
    {31, 17, 17, 17, 17, 17, 31}, {4, 4, 4, 4, 4, 4, 4},       {31, 1, 1, 31, 16, 16, 31},
    {31, 1, 1, 31, 1, 1, 31},     {17, 17, 17, 31, 1, 1, 1},   {31, 16, 16, 31, 1, 1, 31},
    {31, 16, 16, 31, 17, 17, 31}, {31, 1, 1, 1, 1, 1, 1},      {31, 17, 17, 31, 17, 17, 31},
    {31, 17, 17, 31, 1, 1, 31},
};

static char out[4096];
static size_t used;

static void add(const char* text) {
  size_t length = strlen(text);
  memcpy(out + used, text, length);
  used += length;
}

static void moveTo(int row, int column) {
  used += (size_t)snprintf(out + used, sizeof out - used, "\033[%d;%dH", row, column);
}

/* The cells of one big digit that differ from the one shown before (all of them when before
 * is -1), each run of them after one move. */
static void drawDigit(int column, int before, int now) {
  for (int row = 0; row < digitRows; ++row) {
    int moved = 0;
    for (int bit = 0; bit < digitColumns; ++bit) {
      const int mask = 16 >> bit;
      const int lit = (digits[now][row] & mask) != 0;
      if (before >= 0 && lit == ((digits[before][row] & mask) != 0)) {
        moved = 0;
        continue;
      }
      if (!moved) {
        moveTo(secondsRow + row, column + 2 * bit);
        moved = 1;
      }
      add(lit ? "\xe2\x96\x88\xe2\x96\x88" : "  ");
    }
  }
}

int main(void) {
  add("\033[?1049h\033[?25l\033[40m\033[2J\033[92m");
  int shown = -1;
  for (;;) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec wake = {now.tv_sec + (now.tv_nsec >= 500000000L), 500000000L};
    /* The first face at once, then each at the half second, when the rounded time turns. */
    if (shown >= 0) {
      while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &wake, NULL) != 0) {
      }
      clock_gettime(CLOCK_REALTIME, &now);
    }
    const time_t second = now.tv_sec + (now.tv_nsec >= 500000000L);
    struct tm local;
    localtime_r(&second, &local);
    const int tens = local.tm_sec / 10, ones = local.tm_sec % 10;
    moveTo(3, 18);
    used += (size_t)snprintf(out + used, sizeof out - used, "%02d:%02d:%02d", local.tm_hour,
                             local.tm_min, local.tm_sec);
    if (shown < 0 || shown / 10 != tens) {
      drawDigit(secondsColumn, shown < 0 ? -1 : shown / 10, tens);
    }
    drawDigit(secondsColumn + 12, shown < 0 ? -1 : shown % 10, ones);
    moveTo(barRow, 13 + local.tm_sec);
    add(local.tm_sec == 0 ? "\033[2K" : "\xe2\x96\x88");
    shown = local.tm_sec;
    if (write(STDOUT_FILENO, out, used) < 0) {
      return 1;
    }
    used = 0;
  }
}
