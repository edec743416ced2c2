#include "window/window_pixels.h"

#include <SDL.h>

#include <cstdint>
#include <string>

#include "host/sdl_library.h"

namespace {
// SDL's framebuffer of the window: on X11 an image in shared memory with the X server.
class SurfacePixels : public WindowPixels {
 public:
  explicit SurfacePixels(SDL_Window* window) : window_(window) {}

  SDL_Surface* take(bool& kept) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    kept = surface != nullptr && surface == last_ && surface->w == width_ && surface->h == height_;
    last_ = surface;
    width_ = surface != nullptr ? surface->w : 0;
    height_ = surface != nullptr ? surface->h : 0;
    return surface;
  }

  void show(const std::vector<SDL_Rect>& areas) override {
    SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
  }

 private:
  SDL_Window* window_;
  SDL_Surface* last_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// Where the driver has neither a framebuffer nor Wayland's shared memory (KMS/DRM): the pixels
// are the program's own, and each update goes to a texture of the window's size that SDL's
// renderer then shows whole.
class TexturePixels : public WindowPixels {
 public:
  explicit TexturePixels(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TexturePixels() override {
    release();
    SDL_DestroyRenderer(renderer_);
  }

  SDL_Surface* take(bool& kept) override {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width < 1 || height < 1) {
      kept = false;
      return nullptr;
    }
    kept = surface_ != nullptr && width == surface_->w && height == surface_->h;
    if (kept) {
      return surface_;
    }
    release();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (texture_ == nullptr || surface_ == nullptr) {
      release();
    }
    return surface_;
  }

  void show(const std::vector<SDL_Rect>& areas) override {
    if (surface_ == nullptr) {
      return;
    }
    for (const SDL_Rect& area : areas) {
      const auto* pixels = static_cast<const std::uint8_t*>(surface_->pixels) +
                           static_cast<std::ptrdiff_t>(area.y) * surface_->pitch + area.x * 4;
      SDL_UpdateTexture(texture_, &area, pixels, surface_->pitch);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

 private:
  void release() {
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
    if (surface_ != nullptr) {
      SDL_FreeSurface(surface_);
      surface_ = nullptr;
    }
  }

  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;
};

std::string sdlError(const char* otherwise) {
  const char* error = SDL_GetError();
  return error != nullptr && *error != '\0' ? error : otherwise;
}
}  // namespace

std::unique_ptr<WindowPixels> WindowPixels::of(SDL_Window* window, std::string& error) {
  // Without a framebuffer of the driver's own SDL fails here and says nothing, since drawing
  // through OpenGL instead is not allowed (SDL_HINT_FRAMEBUFFER_ACCELERATION).
  SDL_ClearError();
  if (SDL_GetWindowSurface(window) != nullptr) {
    return std::make_unique<SurfacePixels>(window);
  }
  std::string waylandError;
  if (std::unique_ptr<WindowPixels> pixels = waylandPixels(window, waylandError)) {
    return pixels;
  }
  if (!waylandError.empty()) {
    error = waylandError;
    return nullptr;
  }
  SDL_ClearError();
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) {
    return std::make_unique<TexturePixels>(renderer);
  }
  error = sdlError("the video driver gives the window no pixels and no renderer");
  return nullptr;
}
