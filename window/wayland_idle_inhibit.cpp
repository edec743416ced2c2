#include "window/wayland_idle_inhibit.h"

#include <array>

IdleInhibitProtocol idleInhibitProtocol(const wl_interface* surfaceInterface) {
  // The arguments' interfaces of create_inhibitor: the inhibitor made, the surface it stands on.
  static std::array<const wl_interface*, 2> inhibitorArguments{};
  static const std::array<wl_message, 1> inhibitorRequests = {{{"destroy", "", nullptr}}};
  static const wl_interface inhibitor = {"zwp_idle_inhibitor_v1",  1, 1,
                                         inhibitorRequests.data(), 0, nullptr};
  static const std::array<wl_message, 2> managerRequests = {
      {{"destroy", "", nullptr}, {"create_inhibitor", "no", inhibitorArguments.data()}}};
  static const wl_interface manager = {"zwp_idle_inhibit_manager_v1", 1, 2,
                                       managerRequests.data(),        0, nullptr};
  inhibitorArguments = {&inhibitor, surfaceInterface};
  return {&manager, &inhibitor};
}
