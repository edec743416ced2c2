#pragma once

// Xlib ends the program by itself in two cases, each with a report of its own: when the X server
// goes away (status 1), and when the server refuses a request (a dump of the request, status 1).
// Both are answered here instead.
//
// A hangup often takes the server and the clock down together (the session that ran both ends):
// then it is the signal, not the broken connection, that says how the clock ended, so it ends
// with 128 + the signal as every signal's ending does.
//
// A refused request ends the clock with one line that says which, with status 1. A request on the
// screensaver's window after it went away (the daemon or another client destroyed it) is no
// fault: a hack whose window was taken away has nothing to say and ends with status 0.

// After SDL's video has started: the broken connection and refused requests are handled here
// from now on. Off X11 it does nothing.
void watchForXFailures();

// The screensaver's window, which may go away without anything being wrong.
void endQuietlyWhenGone(unsigned long window);

// The signal thread tells of an ending signal before handing it on to the window's wait.
void noteEndingSignal(int number);
