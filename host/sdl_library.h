#pragma once

// SDL2 is loaded when it is first needed, not linked: a clock in a terminal maps none of SDL's
// libraries (the display's, the sound servers', codecs) until the first tone, and one that never
// sounds never maps them. The SDL functions the program calls keep their own names; each passes
// the call on to the library loaded here.

// The shared library's name as the dynamic loader finds it.
inline constexpr const char* sdlLibraryName = "libSDL2-2.0.so.0";

// Loads SDL2 from `library` (a name the dynamic loader looks up, or a path), unless it is loaded
// already. False when it cannot be loaded or lacks one of the functions the program calls; no
// SDL function may be called before this has once returned true. Safe from any thread.
bool loadSdl(const char* library = sdlLibraryName);
