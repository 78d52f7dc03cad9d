// What a program may use of the machine: ports, interrupt calls and
// vectors, the conventional megabyte, the interrupt flag, halt and poll,
// the BIOS tick count and the run-time. Programs include this header and
// nothing else of pc/ but the shared record codec and integer helpers;
// tests and hosts may reach further.
#pragma once
#include "pc/bios_timer.h"
#include "pc/crt/crt.h"
#include "pc/machine.h"
