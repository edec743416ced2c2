#pragma once

// The idle-inhibit protocol of wayland-protocols (idle-inhibit-unstable-v1), which
// libwayland-client does not carry: its two interfaces as wayland-scanner would make them. A
// compositor keeps the screen on while an inhibitor stands on a surface it shows.

#include <wayland-client-core.h>

#include <cstdint>

struct IdleInhibitProtocol {
  // zwp_idle_inhibit_manager_v1: destroy, then create_inhibitor (new_id, a wl_surface).
  static constexpr std::uint32_t managerDestroy = 0;
  static constexpr std::uint32_t createInhibitor = 1;
  // zwp_idle_inhibitor_v1: destroy.
  static constexpr std::uint32_t inhibitorDestroy = 0;

  const wl_interface* manager;
  const wl_interface* inhibitor;
};

// The interfaces, made once with the surface interface of the library SDL loaded.
IdleInhibitProtocol idleInhibitProtocol(const wl_interface* surfaceInterface);
