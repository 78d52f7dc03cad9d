#include "pirovane/screens/screen_state.h"

namespace pirovane {

ScreenState screens;

}  // namespace pirovane
