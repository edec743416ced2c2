#pragma once

// When the X server goes away, Xlib ends the program at once, with status 1. A hangup often
// takes the server and the clock down together (the session that ran both ends): then it is the
// signal, not the broken connection, that says how the clock ended, so it ends with 128 + the
// signal as every signal's ending does.

// After SDL's video has started: the broken connection is handled here from now on. Off X11
// it does nothing.
void watchForLostDisplay();

// The signal thread tells of an ending signal before handing it on to the window's wait.
void noteEndingSignal(int number);
