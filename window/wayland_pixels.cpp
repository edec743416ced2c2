// The window's pixels on Wayland, where SDL has no framebuffer for a window: buffers of shared
// memory (wl_shm) attached to surfaces of the clock's own, with only the areas drawn marked for
// the compositor. SDL keeps the window itself: its role, its decorations, its size and scale,
// its input (the clock's surfaces take none, so that the pointer reaches SDL's). The calls go to
// the copy of libwayland-client that SDL loaded for its Wayland driver, on an event queue of
// their own, so that SDL's events stay SDL's.
//
// The clock's surfaces are sub-surfaces covering the one SDL made for the window, since SDL marks
// the whole of its own surface as changed after each frame the compositor shows (for OpenGL's
// sake): on it a second's few changed cells would cost the compositor a whole window composed
// and sent. They are opaque, so that what SDL marks beneath them costs nothing. And they are
// bands of the window's rows, not one: weston takes what changed on a sub-surface as the one
// rectangle around all of it, which for the time line, the bar and the seconds together is most
// of the face; a band's rectangle holds only its own rows' changes.

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/sdl_library.h"
#include "host/system_calls.h"
#include "window/wayland_idle_inhibit.h"
#include "window/wayland_library.h"
#include "window/window_pixels.h"

namespace {
wl_proxy* proxyOf(void* object) { return static_cast<wl_proxy*>(object); }

// As many bands as the face has rows: at a whole factor a band is about one row of cells.
constexpr int bandCount = 30;

// Past a few dozen areas one copy of a whole band is cheaper than the count of them.
constexpr std::size_t mostStaleAreas = 64;

// One of a band's two buffers, and what it lacks of the latest picture.
struct BandBuffer {
  wl_proxy* buffer = nullptr;
  // The compositor reads it until it lets it go: it is not written into until then.
  bool busy = false;
  // The areas drawn since it was last shown, to be copied into it before it is shown again; all
  // of the band when `allStale`.
  std::vector<SDL_Rect> stale;
  bool allStale = true;
};

// A band of the window's rows, `top` and `height` in real pixels, on a sub-surface of its own.
struct Band {
  int top = 0;
  int height = 0;
  wl_proxy* surface = nullptr;
  wl_proxy* subsurface = nullptr;
  std::array<BandBuffer, 2> buffers;
  std::size_t shown = 0;  // the buffer attached
  bool mapped = false;    // whether there is one yet
};

SDL_Rect overlap(const SDL_Rect& area, const Band& band) {
  const int top = std::max(area.y, band.top);
  const int bottom = std::min(area.y + area.h, band.top + band.height);
  return SDL_Rect{area.x, top, area.w, std::max(0, bottom - top)};
}

class WaylandPixels : public WindowPixels {
 public:
  WaylandPixels(SDL_Window* window, const WaylandLibrary& wayland, wl_display* display,
                wl_proxy* surface)
      : window_(window),
        wayland_(wayland),
        display_(display),
        windowSurface_(surface),
        idleInhibit_(idleInhibitProtocol(wayland.surfaceInterface)) {}
  ~WaylandPixels() override;

  // Finds the compositor's shared memory and sub-surfaces and makes the clock's surfaces; false
  // when the compositor offers neither.
  bool start(std::string& error);
  SDL_Surface* take(bool& kept) override;
  void show(const std::vector<SDL_Rect>& areas) override;
  bool holdScreenSaver(bool hold) override;

 private:
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void globalRemoved(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
  static void released(void* data, wl_buffer* /*buffer*/) {
    static_cast<BandBuffer*>(data)->busy = false;
  }
  static constexpr wl_registry_listener registryListener = {global, globalRemoved};
  static constexpr wl_buffer_listener bufferListener = {released};

  wl_proxy* regionOf(int width, int height);
  bool makeBuffers();
  void dropBuffers();
  void place();
  void showBand(Band& band, const std::vector<SDL_Rect>& areas);
  wl_proxy* replaceBacking();

  SDL_Window* window_;
  WaylandLibrary wayland_;
  wl_display* display_;
  wl_proxy* windowSurface_;  // SDL's
  wl_event_queue* queue_ = nullptr;
  wl_proxy* registry_ = nullptr;
  wl_proxy* shm_ = nullptr;
  wl_proxy* compositor_ = nullptr;
  wl_proxy* subcompositor_ = nullptr;
  // SDL 2.26 takes its own inhibitor away only where it could have used D-Bus: without a session
  // bus, a clock that left full screen kept the screen on. The clock's own stands on SDL's
  // surface while it fills the screen.
  IdleInhibitProtocol idleInhibit_;
  wl_proxy* idleInhibitManager_ = nullptr;
  wl_proxy* idleInhibitor_ = nullptr;
  std::array<Band, bandCount> bands_;
  // What SDL's surface shows under the clock's: black, of the window's size, never drawn into.
  wl_proxy* backing_ = nullptr;
  int width_ = 0;  // real pixels
  int height_ = 0;
  int scale_ = 1;  // real pixels to the window's own
  // The bands are laid out for the new size and scale with the next picture.
  bool placeDue_ = false;
  // The picture, always the latest: the program's own memory, which the bands' buffers take
  // copies of the areas drawn from.
  SDL_Surface* picture_ = nullptr;
  // Each band's first and second buffers, as two pictures of the window's size in one piece of
  // shared memory.
  void* memory_ = MAP_FAILED;
  std::size_t memorySize_ = 0;
  std::array<SDL_Surface*, 2> shared_ = {nullptr, nullptr};
};

void WaylandPixels::global(void* data, wl_registry* registry, std::uint32_t name,
                           const char* interface, std::uint32_t version) {
  auto* self = static_cast<WaylandPixels*>(data);
  const WaylandLibrary& wayland = self->wayland_;
  // Sub-surfaces need no more than the first versions; the compositor's 4th takes damage in the
  // buffer's own pixels.
  const struct {
    const wl_interface* interface;
    std::uint32_t version;
    wl_proxy** bound;
  } wanted[] = {{wayland.shmInterface, 1, &self->shm_},
                {wayland.compositorInterface, 4, &self->compositor_},
                {wayland.subcompositorInterface, 1, &self->subcompositor_},
                {self->idleInhibit_.manager, 1, &self->idleInhibitManager_}};
  for (const auto& want : wanted) {
    if (std::strcmp(interface, want.interface->name) == 0 && *want.bound == nullptr) {
      const std::uint32_t taken = std::min(version, want.version);
      *want.bound = wayland.marshalFlags(proxyOf(registry), WL_REGISTRY_BIND, want.interface, taken,
                                         0, name, want.interface->name, taken, nullptr);
    }
  }
}

// A region of one rectangle from the corner, none when empty; the caller destroys it.
wl_proxy* WaylandPixels::regionOf(int width, int height) {
  wl_proxy* region =
      wayland_.make(compositor_, WL_COMPOSITOR_CREATE_REGION, wayland_.regionInterface);
  if (width > 0 && height > 0) {
    wayland_.send(region, WL_REGION_ADD, 0, 0, width, height);
  }
  return region;
}

bool WaylandPixels::start(std::string& error) {
  queue_ = wayland_.createQueue(display_);
  auto* wrapper = static_cast<wl_proxy*>(wayland_.createWrapper(display_));
  if (queue_ == nullptr || wrapper == nullptr) {
    error = "cannot make a Wayland event queue";
    return false;
  }
  wayland_.setQueue(wrapper, queue_);
  registry_ = wayland_.make(wrapper, WL_DISPLAY_GET_REGISTRY, wayland_.registryInterface);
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
  if (compositor_ == nullptr || subcompositor_ == nullptr) {
    error = "the Wayland compositor offers no sub-surfaces (wl_subcompositor)";
    return false;
  }
  // The pointer goes through the bands to SDL's surface, the one SDL heeds.
  wl_proxy* nowhere = regionOf(0, 0);
  for (Band& band : bands_) {
    band.surface =
        wayland_.make(compositor_, WL_COMPOSITOR_CREATE_SURFACE, wayland_.surfaceInterface);
    band.subsurface = wayland_.make(subcompositor_, WL_SUBCOMPOSITOR_GET_SUBSURFACE,
                                    wayland_.subsurfaceInterface, band.surface, windowSurface_);
    // Its pictures are shown as they come, without waiting for SDL's surface to change.
    wayland_.send(band.subsurface, WL_SUBSURFACE_SET_DESYNC);
    wayland_.send(band.surface, WL_SURFACE_SET_INPUT_REGION, nowhere);
  }
  wayland_.destroy(nowhere, WL_REGION_DESTROY);
  return true;
}

WaylandPixels::~WaylandPixels() {
  dropBuffers();
  for (Band& band : bands_) {
    wayland_.destroy(band.subsurface, WL_SUBSURFACE_DESTROY);
    wayland_.destroy(band.surface, WL_SURFACE_DESTROY);
  }
  wayland_.destroy(backing_, WL_BUFFER_DESTROY);
  wayland_.destroy(idleInhibitor_, IdleInhibitProtocol::inhibitorDestroy);
  wayland_.destroy(idleInhibitManager_, IdleInhibitProtocol::managerDestroy);
  wayland_.destroy(subcompositor_, WL_SUBCOMPOSITOR_DESTROY);
  // These have no destructor request in the versions bound.
  for (wl_proxy* proxy : {compositor_, shm_, registry_}) {
    if (proxy != nullptr) {
      wayland_.destroyProxy(proxy);
    }
  }
  if (queue_ != nullptr) {
    wayland_.destroyQueue(queue_);
  }
}

// The picture and each band's two buffers, for the window's size. XRGB8888 is SDL's RGB888:
// 32 bits, the top 8 unused.
bool WaylandPixels::makeBuffers() {
  const int stride = width_ * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_);
  picture_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGB888);
  const int file = openPrivateFile("blockclock-window");
  if (picture_ == nullptr || file < 0) {
    if (file >= 0) {
      close(file);
    }
    return false;
  }
  // Pages never drawn into take no memory: a window larger than the screen costs what shows.
  if (ftruncate(file, static_cast<off_t>(2 * size)) == 0) {
    memory_ = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  if (memory_ == MAP_FAILED) {
    close(file);
    return false;
  }
  memorySize_ = 2 * size;
  wl_proxy* pool = wayland_.make(shm_, WL_SHM_CREATE_POOL, wayland_.shmPoolInterface, file,
                                 static_cast<std::int32_t>(memorySize_));
  close(file);  // the compositor has its own copy of it now
  for (std::size_t which = 0; which < shared_.size(); ++which) {
    shared_[which] =
        SDL_CreateRGBSurfaceWithFormatFrom(static_cast<char*>(memory_) + which * size, width_,
                                           height_, 32, stride, SDL_PIXELFORMAT_RGB888);
    for (Band& band : bands_) {
      if (band.height < 1) {
        continue;
      }
      BandBuffer& buffer = band.buffers.at(which);
      const auto offset = static_cast<std::int32_t>(which * size) + band.top * stride;
      buffer.buffer =
          wayland_.make(pool, WL_SHM_POOL_CREATE_BUFFER, wayland_.bufferInterface, offset, width_,
                        band.height, stride, static_cast<std::uint32_t>(WL_SHM_FORMAT_XRGB8888));
      wayland_.addListener(
          buffer.buffer,
          reinterpret_cast<void (**)(void)>(const_cast<wl_buffer_listener*>(&bufferListener)),
          &buffer);
    }
  }
  wayland_.destroy(pool, WL_SHM_POOL_DESTROY);
  return shared_[0] != nullptr && shared_[1] != nullptr;
}

void WaylandPixels::dropBuffers() {
  for (Band& band : bands_) {
    for (BandBuffer& buffer : band.buffers) {
      wayland_.destroy(buffer.buffer, WL_BUFFER_DESTROY);
      buffer = BandBuffer{};
    }
    band.shown = 0;
    band.mapped = false;
  }
  for (SDL_Surface*& surface : shared_) {
    if (surface != nullptr) {
      SDL_FreeSurface(surface);
      surface = nullptr;
    }
  }
  if (picture_ != nullptr) {
    SDL_FreeSurface(picture_);
    picture_ = nullptr;
  }
  if (memory_ != MAP_FAILED) {
    munmap(memory_, memorySize_);
    memory_ = MAP_FAILED;
  }
}

SDL_Surface* WaylandPixels::take(bool& kept) {
  int width = 0;
  int height = 0;
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  const int scale = windowWidth > 0 ? std::max(1, width / windowWidth) : 1;
  kept = width == width_ && height == height_ && scale == scale_ && picture_ != nullptr;
  if (kept) {
    return picture_;
  }
  dropBuffers();
  width_ = width;
  height_ = height;
  scale_ = scale;
  placeDue_ = true;
  if (width_ < 1 || height_ < 1) {
    return nullptr;
  }
  // Whole rows of the window's own pixels, so that a band's place is a whole one there.
  const int bandHeight = (height_ / bandCount + scale_ - 1) / scale_ * scale_;
  for (std::size_t index = 0; index < bands_.size(); ++index) {
    Band& band = bands_.at(index);
    band.top = std::min(height_, static_cast<int>(index) * bandHeight);
    band.height =
        index + 1 == bands_.size() ? height_ - band.top : std::min(height_ - band.top, bandHeight);
  }
  if (!makeBuffers()) {
    dropBuffers();
    return nullptr;
  }
  return picture_;
}

// Gives each band its place and scale and marks it opaque, which spares the compositor what lies
// under it.
void WaylandPixels::place() {
  for (Band& band : bands_) {
    if (band.height < 1) {
      // A window too low for every band: the ones left over show nothing.
      wayland_.send(band.surface, WL_SURFACE_ATTACH, nullptr, 0, 0);
      wayland_.send(band.surface, WL_SURFACE_COMMIT);
      continue;
    }
    if (wayland_.getVersion(band.surface) >= WL_SURFACE_SET_BUFFER_SCALE_SINCE_VERSION) {
      wayland_.send(band.surface, WL_SURFACE_SET_BUFFER_SCALE, scale_);
    }
    wayland_.send(band.subsurface, WL_SUBSURFACE_SET_POSITION, 0, band.top / scale_);
    wl_proxy* opaque = regionOf(width_ / scale_, band.height / scale_);
    wayland_.send(band.surface, WL_SURFACE_SET_OPAQUE_REGION, opaque);
    wayland_.destroy(opaque, WL_REGION_DESTROY);
  }
}

// Shows the band's part of the areas drawn: into the buffer the compositor does not hold (the
// one shown, once let go, else the other), brought up to date with what it lacks first.
void WaylandPixels::showBand(Band& band, const std::vector<SDL_Rect>& areas) {
  std::vector<SDL_Rect> drawn;
  for (const SDL_Rect& area : areas) {
    if (const SDL_Rect part = overlap(area, band); part.h > 0 && part.w > 0) {
      drawn.push_back(part);
    }
  }
  if (drawn.empty() && band.mapped) {
    return;
  }
  std::size_t which = band.shown;
  if (band.buffers.at(which).busy) {
    which = 1 - which;
    if (band.buffers.at(which).busy) {
      // Both are read still: wait for the compositor to let one go.
      wayland_.roundtripQueue(display_, queue_);
    }
  }
  BandBuffer& buffer = band.buffers.at(which);
  const SDL_Rect whole{0, band.top, width_, band.height};
  if (buffer.allStale) {
    buffer.stale.assign(1, whole);
  }
  buffer.stale.insert(buffer.stale.end(), drawn.begin(), drawn.end());
  for (SDL_Rect area : buffer.stale) {
    SDL_BlitSurface(picture_, &area, shared_.at(which), &area);
  }
  buffer.stale.clear();
  buffer.allStale = false;
  BandBuffer& other = band.buffers.at(1 - which);
  if (!other.allStale) {
    other.stale.insert(other.stale.end(), drawn.begin(), drawn.end());
    other.allStale = other.stale.size() > mostStaleAreas;
  }
  wayland_.send(band.surface, WL_SURFACE_ATTACH, buffer.buffer, 0, 0);
  if (!band.mapped) {
    drawn.assign(1, whole);
  }
  // In the buffer's own pixels where the compositor takes them (version 4 on), else in the
  // surface's, which the buffer's scale divides.
  const bool inPixels = wayland_.getVersion(band.surface) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  for (const SDL_Rect& area : drawn) {
    const int y = area.y - band.top;
    if (inPixels) {
      wayland_.send(band.surface, WL_SURFACE_DAMAGE_BUFFER, area.x, y, area.w, area.h);
    } else {
      wayland_.send(band.surface, WL_SURFACE_DAMAGE, area.x / scale_, y / scale_,
                    (area.w + scale_ - 1) / scale_ + 1, (area.h + scale_ - 1) / scale_ + 1);
    }
  }
  wayland_.send(band.surface, WL_SURFACE_COMMIT);
  buffer.busy = true;
  band.shown = which;
  band.mapped = true;
}

// A black buffer of the new size for SDL's surface, with SDL's scale, under the clock's; after
// the bands' first pictures of that size, so that the window never shows the black alone. It is
// never written into, so it takes no memory of the clock's. The one it replaces, to be destroyed
// once SDL's surface has let it go.
wl_proxy* WaylandPixels::replaceBacking() {
  wl_proxy* backing = nullptr;
  const int file = openPrivateFile("blockclock-window-backing");
  const std::size_t size = static_cast<std::size_t>(width_) * 4 * static_cast<std::size_t>(height_);
  if (file >= 0 && ftruncate(file, static_cast<off_t>(size)) == 0) {
    wl_proxy* pool = wayland_.make(shm_, WL_SHM_CREATE_POOL, wayland_.shmPoolInterface, file,
                                   static_cast<std::int32_t>(size));
    backing =
        wayland_.make(pool, WL_SHM_POOL_CREATE_BUFFER, wayland_.bufferInterface, 0, width_, height_,
                      width_ * 4, static_cast<std::uint32_t>(WL_SHM_FORMAT_XRGB8888));
    wayland_.destroy(pool, WL_SHM_POOL_DESTROY);
    wayland_.send(windowSurface_, WL_SURFACE_ATTACH, backing, 0, 0);
    wayland_.send(windowSurface_, WL_SURFACE_DAMAGE, 0, 0, width_, height_);
    std::swap(backing_, backing);
  }
  if (file >= 0) {
    close(file);
  }
  return backing;
}

bool WaylandPixels::holdScreenSaver(bool hold) {
  if (idleInhibitManager_ == nullptr) {
    return false;
  }
  if (hold && idleInhibitor_ == nullptr) {
    idleInhibitor_ = wayland_.make(idleInhibitManager_, IdleInhibitProtocol::createInhibitor,
                                   idleInhibit_.inhibitor, windowSurface_);
  } else if (!hold) {
    wayland_.destroy(idleInhibitor_, IdleInhibitProtocol::inhibitorDestroy);
  }
  wayland_.flush(display_);
  return true;
}

void WaylandPixels::show(const std::vector<SDL_Rect>& areas) {
  if (picture_ == nullptr || areas.empty()) {
    return;
  }
  wayland_.dispatchQueuePending(display_, queue_);
  if (placeDue_) {
    place();
  }
  for (Band& band : bands_) {
    if (band.height > 0) {
      showBand(band, areas);
    }
  }
  wl_proxy* replaced = nullptr;
  if (placeDue_) {
    // What SDL and its decorations asked of its surface for the new size goes first (a configure
    // answered, the title bar taken away or back), and the new size after it: weston places a
    // full-screen window by its sub-surfaces as they stood before the commit that resizes it.
    wayland_.send(windowSurface_, WL_SURFACE_COMMIT);
    replaced = replaceBacking();
    placeDue_ = false;
  }
  // SDL's surface is committed with each picture, after it: what SDL and its decorations asked
  // of it since takes effect then, as it does where SDL draws itself. What SDL marks of it costs
  // nothing under the opaque bands.
  wayland_.send(windowSurface_, WL_SURFACE_COMMIT);
  wayland_.destroy(replaced, WL_BUFFER_DESTROY);
  wayland_.flush(display_);
}
}  // namespace

std::unique_ptr<WindowPixels> waylandPixels(SDL_Window* window, std::string& error) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
    return nullptr;
  }
  const std::optional<WaylandLibrary> wayland = loadedWaylandLibrary();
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
