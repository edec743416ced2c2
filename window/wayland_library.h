#pragma once

// What the window uses of libwayland-client: the copy SDL loaded for its Wayland driver (none is
// linked). The protocol's requests are its one marshalling call with each request's number, as
// wayland-client-protocol.h's inline functions make them.

#include <wayland-client-core.h>

#include <optional>

struct WaylandLibrary {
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
  const wl_interface* compositorInterface = nullptr;
  const wl_interface* subcompositorInterface = nullptr;
  const wl_interface* surfaceInterface = nullptr;
  const wl_interface* subsurfaceInterface = nullptr;
  const wl_interface* regionInterface = nullptr;
  const wl_interface* shmInterface = nullptr;
  const wl_interface* shmPoolInterface = nullptr;
  const wl_interface* bufferInterface = nullptr;
};

// The library as SDL loaded it; nothing when it is not loaded or lacks one of these.
std::optional<WaylandLibrary> loadedWaylandLibrary();
