/*
 * Defines the single object that holds the platform layer's state.
 */
#include "pirovane/platform/platform_state.h"

namespace pirovane {

PlatformState platform;

}  // namespace pirovane
