#pragma once

// What the window uses of libwayland-client: the copy SDL loaded for its Wayland driver (none is
// linked). The protocol's requests are its one marshalling call with each request's number, as
// wayland-client-protocol.h's inline functions make them.

#include <wayland-client-core.h>

#include <cstdint>
#include <optional>

struct WaylandLibrary {
  decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
  decltype(&wl_proxy_add_listener) addListener = nullptr;
  decltype(&wl_proxy_get_version) getVersion = nullptr;
  decltype(&wl_proxy_destroy) destroyProxy = nullptr;
  decltype(&wl_proxy_create_wrapper) createWrapper = nullptr;
  decltype(&wl_proxy_wrapper_destroy) destroyWrapper = nullptr;
  decltype(&wl_proxy_set_queue) setQueue = nullptr;
  decltype(&wl_display_create_queue) createQueue = nullptr;
  decltype(&wl_event_queue_destroy) destroyQueue = nullptr;
  decltype(&wl_display_roundtrip_queue) roundtripQueue = nullptr;
  decltype(&wl_display_dispatch_queue_pending) dispatchQueuePending = nullptr;
  decltype(&wl_display_flush) flush = nullptr;
  const wl_interface* registryInterface = nullptr;
  const wl_interface* compositorInterface = nullptr;
  const wl_interface* subcompositorInterface = nullptr;
  const wl_interface* surfaceInterface = nullptr;
  const wl_interface* subsurfaceInterface = nullptr;
  const wl_interface* regionInterface = nullptr;
  const wl_interface* shmInterface = nullptr;
  const wl_interface* shmPoolInterface = nullptr;
  const wl_interface* bufferInterface = nullptr;

  // A request that makes an object of interface `made`, at the version of the one it is made by.
  template <typename... Arguments>
  wl_proxy* make(wl_proxy* proxy, std::uint32_t opcode, const wl_interface* made,
                 Arguments... arguments) const {
    return marshalFlags(proxy, opcode, made, getVersion(proxy), 0, nullptr, arguments...);
  }
  // A request that makes nothing.
  template <typename... Arguments>
  void send(wl_proxy* proxy, std::uint32_t opcode, Arguments... arguments) const {
    marshalFlags(proxy, opcode, nullptr, getVersion(proxy), 0, arguments...);
  }
  // Destroys the object, when there is one, by its destructor request (number 0 of the surfaces,
  // sub-surfaces, buffers and regions).
  void destroy(wl_proxy*& proxy, std::uint32_t destructor = 0) const {
    if (proxy != nullptr) {
      marshalFlags(proxy, destructor, nullptr, getVersion(proxy), WL_MARSHAL_FLAG_DESTROY);
      proxy = nullptr;
    }
  }
};

// The library as SDL loaded it; nothing when it is not loaded or lacks one of these.
std::optional<WaylandLibrary> loadedWaylandLibrary();
