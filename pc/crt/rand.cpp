// The run-time's random numbers: one linear congruential generator.
#include "pc/crt/runtime.h"

namespace pc::crt {

RandGenerator& rand_generator() { return runtime().rand; }

int rand() { return runtime().rand.next(); }

void srand(unsigned seed) { runtime().rand.seed = seed; }

}  // namespace pc::crt
