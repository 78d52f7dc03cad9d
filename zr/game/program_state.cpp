#include "zr/game/program.h"

namespace zr {

ProgramState program;

}  // namespace zr
