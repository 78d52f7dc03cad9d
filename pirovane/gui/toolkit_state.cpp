#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

ToolkitState toolkit;

}  // namespace pirovane
