#include "host/sdl_library.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace {

// Every SDL function the program calls: its name, result, parameters and the arguments that pass
// them on. A call to one not listed here fails to link, so the list cannot fall behind.
#define BLOCKCLOCK_SDL_FUNCTIONS(X)                                                                \
  X(SDL_GetError, const char*, (void), ())                                                         \
  X(SDL_ClearError, void, (void), ())                                                              \
  X(SDL_getenv, char*, (const char* name), (name))                                                 \
  X(SDL_SetHint, SDL_bool, (const char* name, const char* value), (name, value))                   \
  X(SDL_LogSetOutputFunction, void, (SDL_LogOutputFunction callback, void* userdata),              \
    (callback, userdata))                                                                          \
  X(SDL_InitSubSystem, int, (Uint32 flags), (flags))                                               \
  X(SDL_QuitSubSystem, void, (Uint32 flags), (flags))                                              \
  X(SDL_Quit, void, (void), ())                                                                    \
  X(SDL_OpenAudioDevice, SDL_AudioDeviceID,                                                        \
    (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,     \
     int allowed_changes),                                                                         \
    (device, iscapture, desired, obtained, allowed_changes))                                       \
  X(SDL_PauseAudioDevice, void, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))            \
  X(SDL_CloseAudioDevice, void, (SDL_AudioDeviceID dev), (dev))                                    \
  X(SDL_TLSCleanup, void, (void), ())                                                              \
  X(SDL_GetCurrentVideoDriver, const char*, (void), ())                                            \
  X(SDL_CreateWindow, SDL_Window*, (const char* title, int x, int y, int w, int h, Uint32 flags),  \
    (title, x, y, w, h, flags))                                                                    \
  X(SDL_DestroyWindow, void, (SDL_Window * window), (window))                                      \
  X(SDL_SetWindowMinimumSize, void, (SDL_Window * window, int min_w, int min_h),                   \
    (window, min_w, min_h))                                                                        \
  X(SDL_CreateRenderer, SDL_Renderer*, (SDL_Window * window, int index, Uint32 flags),             \
    (window, index, flags))                                                                        \
  X(SDL_DestroyRenderer, void, (SDL_Renderer * renderer), (renderer))                              \
  X(SDL_RenderSetLogicalSize, int, (SDL_Renderer * renderer, int w, int h), (renderer, w, h))      \
  X(SDL_SetRenderDrawColor, int, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),    \
    (renderer, r, g, b, a))                                                                        \
  X(SDL_RenderClear, int, (SDL_Renderer * renderer), (renderer))                                   \
  X(SDL_RenderCopy, int,                                                                           \
    (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect* srcrect,                      \
     const SDL_Rect* dstrect),                                                                     \
    (renderer, texture, srcrect, dstrect))                                                         \
  X(SDL_RenderPresent, void, (SDL_Renderer * renderer), (renderer))                                \
  X(SDL_GetRendererOutputSize, int, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))   \
  X(SDL_UpdateTexture, int,                                                                        \
    (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),                  \
    (texture, rect, pixels, pitch))                                                                \
  X(SDL_CreateTexture, SDL_Texture*,                                                               \
    (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),                            \
    (renderer, format, access, w, h))                                                              \
  X(SDL_DestroyTexture, void, (SDL_Texture * texture), (texture))                                  \
  X(SDL_LockTexture, int,                                                                          \
    (SDL_Texture * texture, const SDL_Rect* rect, void** pixels, int* pitch),                      \
    (texture, rect, pixels, pitch))                                                                \
  X(SDL_UnlockTexture, void, (SDL_Texture * texture), (texture))                                   \
  X(SDL_RegisterEvents, Uint32, (int numevents), (numevents))                                      \
  X(SDL_EventState, Uint8, (Uint32 type, int state), (type, state))                                \
  X(SDL_PushEvent, int, (SDL_Event * event), (event))                                              \
  X(SDL_WaitEventTimeout, int, (SDL_Event * event, int timeout), (event, timeout))                 \
  X(SDL_StartTextInput, void, (void), ())                                                          \
  X(SDL_GetWindowFlags, Uint32, (SDL_Window * window), (window))                                   \
  X(SDL_SetWindowFullscreen, int, (SDL_Window * window, Uint32 flags), (window, flags))            \
  X(SDL_SetWindowIcon, void, (SDL_Window * window, SDL_Surface * icon), (window, icon))            \
  X(SDL_GetDisplayUsableBounds, int, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))     \
  X(SDL_GetDisplayBounds, int, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))           \
  X(SDL_GetNumVideoDisplays, int, (void), ())                                                      \
  X(SDL_GetWindowDisplayIndex, int, (SDL_Window * window), (window))                               \
  X(SDL_GetWindowPosition, void, (SDL_Window * window, int* x, int* y), (window, x, y))            \
  X(SDL_SetWindowPosition, void, (SDL_Window * window, int x, int y), (window, x, y))              \
  X(SDL_GetWindowSize, void, (SDL_Window * window, int* w, int* h), (window, w, h))                \
  X(SDL_GetWindowSizeInPixels, void, (SDL_Window * window, int* w, int* h), (window, w, h))        \
  X(SDL_SetWindowSize, void, (SDL_Window * window, int w, int h), (window, w, h))                  \
  X(SDL_CreateWindowFrom, SDL_Window*, (const void* data), (data))                                 \
  X(SDL_GetWindowWMInfo, SDL_bool, (SDL_Window * window, SDL_SysWMinfo * info), (window, info))    \
  X(SDL_DisableScreenSaver, void, (void), ())                                                      \
  X(SDL_EnableScreenSaver, void, (void), ())                                                       \
  X(SDL_ShowCursor, int, (int toggle), (toggle))                                                   \
  X(SDL_GetGlobalMouseState, Uint32, (int* x, int* y), (x, y))                                     \
  X(SDL_WarpMouseGlobal, int, (int x, int y), (x, y))                                              \
  X(SDL_GetWindowSurface, SDL_Surface*, (SDL_Window * window), (window))                           \
  X(SDL_UpdateWindowSurfaceRects, int, (SDL_Window * window, const SDL_Rect* rects, int numrects), \
    (window, rects, numrects))                                                                     \
  X(SDL_CreateRGBSurfaceWithFormatFrom, SDL_Surface*,                                              \
    (void* pixels, int width, int height, int depth, int pitch, Uint32 format),                    \
    (pixels, width, height, depth, pitch, format))                                                 \
  X(SDL_CreateRGBSurfaceWithFormat, SDL_Surface*,                                                  \
    (Uint32 flags, int width, int height, int depth, Uint32 format),                               \
    (flags, width, height, depth, format))                                                         \
  X(SDL_FreeSurface, void, (SDL_Surface * surface), (surface))                                     \
  X(SDL_SetClipRect, SDL_bool, (SDL_Surface * surface, const SDL_Rect* rect), (surface, rect))     \
  X(SDL_SetSurfaceBlendMode, int, (SDL_Surface * surface, SDL_BlendMode blendMode),                \
    (surface, blendMode))                                                                          \
  X(SDL_MapRGB, Uint32, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b),                \
    (format, r, g, b))                                                                             \
  X(SDL_FillRect, int, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color),                    \
    (dst, rect, color))                                                                            \
  X(SDL_UpperBlit, int,                                                                            \
    (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),             \
    (src, srcrect, dst, dstrect))                                                                  \
  X(SDL_UpperBlitScaled, int,                                                                      \
    (SDL_Surface * src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),             \
    (src, srcrect, dst, dstrect))

struct SdlFunctions {
#define BLOCKCLOCK_SDL_POINTER(name, result, parameters, arguments) \
  decltype(&::name) name = nullptr;
  BLOCKCLOCK_SDL_FUNCTIONS(BLOCKCLOCK_SDL_POINTER)
#undef BLOCKCLOCK_SDL_POINTER
};

// Filled once, under the lock, before loadSdl first returns true; only read after that.
SdlFunctions sdl;
std::mutex loading;
void* loaded = nullptr;

template <typename Function>
bool resolve(void* library, Function& function, const char* name) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool resolveAll(void* library, SdlFunctions& functions) {
  // One statement a function: the list is long.
  bool complete = true;
#define BLOCKCLOCK_SDL_RESOLVE(name, result, parameters, arguments) \
  complete = resolve(library, functions.name, #name) && complete;
  BLOCKCLOCK_SDL_FUNCTIONS(BLOCKCLOCK_SDL_RESOLVE)
#undef BLOCKCLOCK_SDL_RESOLVE
  return complete;
}

}  // namespace

bool loadSdl(const char* library) {
  const std::lock_guard lock(loading);
  // Loaded once and kept: SDL's threads may run until the process ends.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return false;
  }
  if (loaded != nullptr) {
    return true;
  }
  SdlFunctions functions;
  if (!resolveAll(handle, functions)) {
    dlclose(handle);
    return false;
  }
  sdl = functions;
  loaded = handle;
  return true;
}

#define BLOCKCLOCK_SDL_CALL(name, result, parameters, arguments) \
  result name parameters { return sdl.name arguments; }
BLOCKCLOCK_SDL_FUNCTIONS(BLOCKCLOCK_SDL_CALL)
#undef BLOCKCLOCK_SDL_CALL
