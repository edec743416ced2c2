#include "window/wayland_library.h"

#include "window/sdl_loaded_library.h"

std::optional<WaylandLibrary> loadedWaylandLibrary() {
  const SdlLoadedLibrary library("libwayland-client.so.0");
  if (!library) {
    return std::nullopt;
  }
  WaylandLibrary wayland;
  const bool complete =
      library.find(wayland.marshalFlags, "wl_proxy_marshal_flags") &&
      library.find(wayland.addListener, "wl_proxy_add_listener") &&
      library.find(wayland.getVersion, "wl_proxy_get_version") &&
      library.find(wayland.destroyProxy, "wl_proxy_destroy") &&
      library.find(wayland.createWrapper, "wl_proxy_create_wrapper") &&
      library.find(wayland.destroyWrapper, "wl_proxy_wrapper_destroy") &&
      library.find(wayland.setQueue, "wl_proxy_set_queue") &&
      library.find(wayland.createQueue, "wl_display_create_queue") &&
      library.find(wayland.destroyQueue, "wl_event_queue_destroy") &&
      library.find(wayland.roundtripQueue, "wl_display_roundtrip_queue") &&
      library.find(wayland.dispatchQueuePending, "wl_display_dispatch_queue_pending") &&
      library.find(wayland.flush, "wl_display_flush") &&
      library.find(wayland.registryInterface, "wl_registry_interface") &&
      library.find(wayland.compositorInterface, "wl_compositor_interface") &&
      library.find(wayland.subcompositorInterface, "wl_subcompositor_interface") &&
      library.find(wayland.surfaceInterface, "wl_surface_interface") &&
      library.find(wayland.subsurfaceInterface, "wl_subsurface_interface") &&
      library.find(wayland.regionInterface, "wl_region_interface") &&
      library.find(wayland.shmInterface, "wl_shm_interface") &&
      library.find(wayland.shmPoolInterface, "wl_shm_pool_interface") &&
      library.find(wayland.bufferInterface, "wl_buffer_interface");
  if (!complete) {
    return std::nullopt;
  }
  return wayland;
}
