#include "zr/lib/system_info.h"

namespace zr {

SystemInfo system_info;

}  // namespace zr
