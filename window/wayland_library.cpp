#include "window/wayland_library.h"

#include <dlfcn.h>

#include <type_traits>

std::optional<WaylandLibrary> loadedWaylandLibrary() {
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) {
    return std::nullopt;
  }
  const auto find = [library](auto& symbol, const char* name) {
    symbol = reinterpret_cast<std::remove_reference_t<decltype(symbol)>>(dlsym(library, name));
    return symbol != nullptr;
  };
  WaylandLibrary wayland;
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
                        find(wayland.compositorInterface, "wl_compositor_interface") &&
                        find(wayland.subcompositorInterface, "wl_subcompositor_interface") &&
                        find(wayland.surfaceInterface, "wl_surface_interface") &&
                        find(wayland.subsurfaceInterface, "wl_subsurface_interface") &&
                        find(wayland.regionInterface, "wl_region_interface") &&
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
