/*
 * Holds the installed device seam in an atomic pointer, which the plug-in's weak override hook
 * reads.
 */
#include "device_override.h"

#include <atomic>

namespace {
std::atomic<DeviceSeam*> installed{nullptr};
}  // namespace

extern "C" DeviceSeam* vevovuvado_device_override() {
  return installed.load(std::memory_order_acquire);
}

DeviceSeam* installDevices(DeviceSeam* seam) {
  return installed.exchange(seam, std::memory_order_acq_rel);
}
