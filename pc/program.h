// What a program may use of the machine, and all of it: ports, interrupt
// calls and vectors, the conventional megabyte, the interrupt flag, halt and
// poll, the BIOS tick count, the blocks service calls fill, and the C
// run-time. Programs and kits include this header and, of pc/, only the
// shared record codec and integer helpers besides; the machine's insides
// (pc/machine.h and the device models) are for the machine itself, its
// hosts and tests. docs/program-interface.md says why the line lies here.
#pragma once
#include "pc/crt/crt.h"
#include "pc/machine_calls.h"
#include "pc/service_blocks.h"
