// Two ends of one in-process byte connection: what one end writes, the
// other reads. Both live on the machine's thread and clock, so a test can
// stand at the far end of a line and script it (a peer's packets, a
// modem's replies) with every byte at an exact machine time.
#pragma once
#include <memory>
#include <string>

#include "pc/byte_stream.h"

namespace pc {

struct StreamPair {
    std::unique_ptr<ByteStream> near, far;
};

// `name` is what both ends say they lead to in messages.
StreamPair make_stream_pair(const std::string& name);

}  // namespace pc
