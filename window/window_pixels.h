#pragma once

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

// The window's own pixels, which the picture is drawn into, and the showing of the areas drawn.
// Where SDL's video driver has a framebuffer for the window (shared memory with the X server on
// X11) they are that. Where it has none (Wayland, KMS/DRM) SDL would draw through OpenGL, and a
// second's few changed cells would cost a whole frame of it: on Wayland they are buffers of
// shared memory the compositor reads, attached to the window's own surface, and only the areas
// drawn are sent; elsewhere a streaming texture through SDL's renderer.
class WindowPixels {
 public:
  // The window's pixels; nothing when it has none to draw in, and `error` says why.
  static std::unique_ptr<WindowPixels> of(SDL_Window* window, std::string& error);

  virtual ~WindowPixels() = default;
  WindowPixels() = default;
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  // The pixels to draw into, as many as the window has real pixels; nullptr when there are none
  // now. `kept` says whether they still hold what was drawn into them before (a new size
  // replaces them).
  virtual SDL_Surface* take(bool& kept) = 0;
  // Shows the areas drawn since `take`.
  virtual void show(const std::vector<SDL_Rect>& areas) = 0;
  // Holds the desktop's screensaver off, or lets it come again, where the pixels' own way does
  // it (a Wayland compositor's idle inhibitor); false where SDL's is the one to use.
  virtual bool holdScreenSaver(bool /*hold*/) { return false; }
};

// The window's pixels on Wayland (window/wayland_pixels.cpp); nothing when the window is not on
// Wayland, and then `error` says why.
std::unique_ptr<WindowPixels> waylandPixels(SDL_Window* window, std::string& error);
