// The window's pixels on Wayland, where SDL has no framebuffer for a window: buffers of shared
// memory (wl_shm) attached to the surface SDL made for the window, with only the areas drawn
// marked for the compositor. SDL keeps the window itself: its role, its decorations, its size
// and scale, its input. The calls go to the copy of libwayland-client that SDL loaded for its
// Wayland driver (none is linked), on an event queue of their own, so that SDL's events stay
// SDL's.

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "host/sdl_library.h"
#include "window/window_pixels.h"

namespace {
// What is used of libwayland-client. The protocol's requests are its one marshalling call with
// each request's number, as wayland-client-protocol.h's inline functions make them.
struct Wayland {
  decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
  decltype(&wl_proxy_add_listener) addListener = nullptr;
  decltype(&wl_proxy_get_version) getVersion = nullptr;
  decltype(&wl_proxy_destroy) destroy = nullptr;
  decltype(&wl_proxy_create_wrapper) createWrapper = nullptr;
  decltype(&wl_proxy_wrapper_destroy) destroyWrapper = nullptr;
  decltype(&wl_proxy_set_queue) setQueue = nullptr;
  decltype(&wl_display_create_queue) createQueue = nullptr;
  decltype(&wl_event_queue_destroy) destroyQueue = nullptr;
  decltype(&wl_display_roundtrip_queue) roundtripQueue = nullptr;
  decltype(&wl_display_dispatch_queue_pending) dispatchQueuePending = nullptr;
  decltype(&wl_display_flush) flush = nullptr;
  const wl_interface* registryInterface = nullptr;
  const wl_interface* shmInterface = nullptr;
  const wl_interface* shmPoolInterface = nullptr;
  const wl_interface* bufferInterface = nullptr;
};

std::optional<Wayland> loadedWayland() {
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) {
    return std::nullopt;
  }
  const auto find = [library](auto& symbol, const char* name) {
    symbol = reinterpret_cast<std::remove_reference_t<decltype(symbol)>>(dlsym(library, name));
    return symbol != nullptr;
  };
  Wayland wayland;
  const bool complete = find(wayland.marshalFlags, "wl_proxy_marshal_flags") &&
                        find(wayland.addListener, "wl_proxy_add_listener") &&
                        find(wayland.getVersion, "wl_proxy_get_version") &&
                        find(wayland.destroy, "wl_proxy_destroy") &&
                        find(wayland.createWrapper, "wl_proxy_create_wrapper") &&
                        find(wayland.destroyWrapper, "wl_proxy_wrapper_destroy") &&
                        find(wayland.setQueue, "wl_proxy_set_queue") &&
                        find(wayland.createQueue, "wl_display_create_queue") &&
                        find(wayland.destroyQueue, "wl_event_queue_destroy") &&
                        find(wayland.roundtripQueue, "wl_display_roundtrip_queue") &&
                        find(wayland.dispatchQueuePending, "wl_display_dispatch_queue_pending") &&
                        find(wayland.flush, "wl_display_flush") &&
                        find(wayland.registryInterface, "wl_registry_interface") &&
                        find(wayland.shmInterface, "wl_shm_interface") &&
                        find(wayland.shmPoolInterface, "wl_shm_pool_interface") &&
                        find(wayland.bufferInterface, "wl_buffer_interface");
  // SDL keeps the library loaded; only the reference taken here is dropped.
  dlclose(library);
  if (!complete) {
    return std::nullopt;
  }
  return wayland;
}

wl_proxy* proxyOf(void* object) { return static_cast<wl_proxy*>(object); }

// One buffer the compositor reads the window's pixels from, and what it lacks of the latest.
struct Buffer {
  wl_proxy* buffer = nullptr;
  void* memory = MAP_FAILED;
  std::size_t size = 0;
  SDL_Surface* surface = nullptr;
  // The compositor reads it until it lets it go: it is not drawn into until then.
  bool busy = false;
  // The areas drawn into another buffer since this one was shown, to be copied over before it
  // is drawn into again; all of it when `allStale`.
  std::vector<SDL_Rect> stale;
  bool allStale = false;
};

class WaylandPixels : public WindowPixels {
 public:
  WaylandPixels(SDL_Window* window, const Wayland& wayland, wl_display* display, wl_proxy* surface)
      : window_(window), wayland_(wayland), display_(display), surface_(surface) {}
  ~WaylandPixels() override;

  // Finds the compositor's shared memory; false when it offers none.
  bool start(std::string& error);
  SDL_Surface* take(bool& kept) override;
  void show(const std::vector<SDL_Rect>& areas) override;

 private:
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void globalRemoved(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
  static void released(void* data, wl_buffer* /*buffer*/) {
    static_cast<Buffer*>(data)->busy = false;
  }
  static constexpr wl_registry_listener registryListener = {global, globalRemoved};
  static constexpr wl_buffer_listener bufferListener = {released};

  bool makeBuffer(Buffer& buffer);
  void dropBuffers();
  void bringUpToDate(Buffer& buffer);
  Buffer* freeBuffer();

  SDL_Window* window_;
  Wayland wayland_;
  wl_display* display_;
  wl_proxy* surface_;
  wl_event_queue* queue_ = nullptr;
  wl_proxy* registry_ = nullptr;
  wl_proxy* shm_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  // Two are enough where the compositor lets the one shown go as soon as it has another; a
  // third where it is slower.
  std::array<Buffer, 3> buffers_;
  Buffer* shown_ = nullptr;
  Buffer* drawing_ = nullptr;
};

void WaylandPixels::global(void* data, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t /*version*/) {
  auto* self = static_cast<WaylandPixels*>(data);
  if (std::strcmp(interface, "wl_shm") != 0 || self->shm_ != nullptr) {
    return;
  }
  const Wayland& wayland = self->wayland_;
  self->shm_ = wayland.marshalFlags(proxyOf(registry), WL_REGISTRY_BIND, wayland.shmInterface, 1, 0,
                                    name, wayland.shmInterface->name, 1u, nullptr);
}

bool WaylandPixels::start(std::string& error) {
  queue_ = wayland_.createQueue(display_);
  auto* wrapper = static_cast<wl_proxy*>(wayland_.createWrapper(display_));
  if (queue_ == nullptr || wrapper == nullptr) {
    error = "cannot make a Wayland event queue";
    return false;
  }
  wayland_.setQueue(wrapper, queue_);
  registry_ = wayland_.marshalFlags(wrapper, WL_DISPLAY_GET_REGISTRY, wayland_.registryInterface,
                                    wayland_.getVersion(wrapper), 0, nullptr);
  wayland_.destroyWrapper(wrapper);
  if (registry_ == nullptr ||
      wayland_.addListener(
          registry_,
          reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&registryListener)),
          this) != 0 ||
      wayland_.roundtripQueue(display_, queue_) < 0) {
    error = "the Wayland compositor does not answer";
    return false;
  }
  if (shm_ == nullptr) {
    error = "the Wayland compositor offers no shared memory (wl_shm)";
    return false;
  }
  return true;
}

WaylandPixels::~WaylandPixels() {
  dropBuffers();
  for (wl_proxy* proxy : {shm_, registry_}) {
    if (proxy != nullptr) {
      wayland_.destroy(proxy);
    }
  }
  if (queue_ != nullptr) {
    wayland_.destroyQueue(queue_);
  }
}

bool WaylandPixels::makeBuffer(Buffer& buffer) {
  const int stride = width_ * 4;
  buffer.size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_);
  const int file = memfd_create("blockclock-window", MFD_CLOEXEC);
  if (file < 0) {
    return false;
  }
  // Pages never drawn into take no memory: a window larger than the screen costs what shows.
  if (ftruncate(file, static_cast<off_t>(buffer.size)) == 0) {
    buffer.memory = mmap(nullptr, buffer.size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  if (buffer.memory == MAP_FAILED) {
    close(file);
    return false;
  }
  const std::uint32_t version = wayland_.getVersion(shm_);
  wl_proxy* pool =
      wayland_.marshalFlags(shm_, WL_SHM_CREATE_POOL, wayland_.shmPoolInterface, version, 0,
                            nullptr, file, static_cast<std::int32_t>(buffer.size));
  close(file);  // the compositor has its own copy of it now
  buffer.buffer = wayland_.marshalFlags(pool, WL_SHM_POOL_CREATE_BUFFER, wayland_.bufferInterface,
                                        version, 0, nullptr, 0, width_, height_, stride,
                                        static_cast<std::uint32_t>(WL_SHM_FORMAT_XRGB8888));
  wayland_.marshalFlags(pool, WL_SHM_POOL_DESTROY, nullptr, version, WL_MARSHAL_FLAG_DESTROY);
  wayland_.addListener(
      buffer.buffer,
      reinterpret_cast<void (**)(void)>(const_cast<wl_buffer_listener*>(&bufferListener)), &buffer);
  // XRGB8888 is SDL's RGB888: 32 bits, the top 8 unused.
  buffer.surface = SDL_CreateRGBSurfaceWithFormatFrom(buffer.memory, width_, height_, 32, stride,
                                                      SDL_PIXELFORMAT_RGB888);
  buffer.busy = false;
  buffer.stale.clear();
  buffer.allStale = true;
  return buffer.surface != nullptr;
}

void WaylandPixels::dropBuffers() {
  for (Buffer& buffer : buffers_) {
    if (buffer.surface != nullptr) {
      SDL_FreeSurface(buffer.surface);
    }
    if (buffer.buffer != nullptr) {
      wayland_.marshalFlags(buffer.buffer, WL_BUFFER_DESTROY, nullptr,
                            wayland_.getVersion(buffer.buffer), WL_MARSHAL_FLAG_DESTROY);
    }
    if (buffer.memory != MAP_FAILED) {
      munmap(buffer.memory, buffer.size);
    }
    buffer = Buffer{};
  }
  shown_ = nullptr;
  drawing_ = nullptr;
}

// Copies into the buffer what was drawn into the one shown since it was itself shown last.
void WaylandPixels::bringUpToDate(Buffer& buffer) {
  if (shown_ != nullptr) {
    const std::vector<SDL_Rect> whole = {SDL_Rect{0, 0, width_, height_}};
    for (SDL_Rect area : buffer.allStale ? whole : buffer.stale) {
      SDL_BlitSurface(shown_->surface, &area, buffer.surface, &area);
    }
  }
  buffer.stale.clear();
  buffer.allStale = false;
}

// The buffer to draw into next: the one shown, once the compositor has let it go, else another
// one it does not hold, brought up to date from the one shown.
Buffer* WaylandPixels::freeBuffer() {
  wayland_.dispatchQueuePending(display_, queue_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (shown_ != nullptr && !shown_->busy) {
      return shown_;
    }
    for (Buffer& buffer : buffers_) {
      if (buffer.surface == nullptr && !makeBuffer(buffer)) {
        return nullptr;
      }
      if (!buffer.busy) {
        bringUpToDate(buffer);
        return &buffer;
      }
    }
    // All are read still: wait for the compositor to let one go.
    if (wayland_.roundtripQueue(display_, queue_) < 0) {
      break;
    }
  }
  return shown_;
}

SDL_Surface* WaylandPixels::take(bool& kept) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  kept = width == width_ && height == height_ && shown_ != nullptr;
  if (width != width_ || height != height_) {
    dropBuffers();
    width_ = width;
    height_ = height;
  }
  if (width_ < 1 || height_ < 1) {
    return nullptr;
  }
  drawing_ = freeBuffer();
  if (drawing_ == nullptr) {
    kept = false;
    return nullptr;
  }
  return drawing_->surface;
}

void WaylandPixels::show(const std::vector<SDL_Rect>& areas) {
  if (drawing_ == nullptr || areas.empty()) {
    return;
  }
  wayland_.marshalFlags(surface_, WL_SURFACE_ATTACH, nullptr, wayland_.getVersion(surface_), 0,
                        drawing_->buffer, 0, 0);
  // In the buffer's own pixels where the compositor takes them (version 4 on), else in the
  // surface's, which the buffer's scale divides.
  const std::uint32_t version = wayland_.getVersion(surface_);
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const int scale = windowWidth > 0 ? std::max(1, width_ / windowWidth) : 1;
  for (const SDL_Rect& area : areas) {
    if (version >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
      wayland_.marshalFlags(surface_, WL_SURFACE_DAMAGE_BUFFER, nullptr, version, 0, area.x, area.y,
                            area.w, area.h);
    } else {
      wayland_.marshalFlags(surface_, WL_SURFACE_DAMAGE, nullptr, version, 0, area.x / scale,
                            area.y / scale, (area.w + scale - 1) / scale + 1,
                            (area.h + scale - 1) / scale + 1);
    }
  }
  wayland_.marshalFlags(surface_, WL_SURFACE_COMMIT, nullptr, version, 0);
  wayland_.flush(display_);
  drawing_->busy = true;
  for (Buffer& buffer : buffers_) {
    if (&buffer != drawing_ && buffer.surface != nullptr && !buffer.allStale) {
      buffer.stale.insert(buffer.stale.end(), areas.begin(), areas.end());
      // Past a few dozen areas one copy of the whole is cheaper than the count of them.
      buffer.allStale = buffer.stale.size() > 64;
    }
  }
  shown_ = drawing_;
  drawing_ = nullptr;
}
}  // namespace

std::unique_ptr<WindowPixels> waylandPixels(SDL_Window* window, std::string& error) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return nullptr;
  }
  const std::optional<Wayland> wayland = loadedWayland();
  if (!wayland) {
    error = "cannot use the Wayland library SDL loaded (libwayland-client.so.0)";
    return nullptr;
  }
  auto pixels = std::make_unique<WaylandPixels>(window, *wayland, info.info.wl.display,
                                                proxyOf(info.info.wl.surface));
  if (!pixels->start(error)) {
    return nullptr;
  }
  return pixels;
}
