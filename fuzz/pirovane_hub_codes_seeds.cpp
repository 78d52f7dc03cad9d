/*
 * Gives the data set's own code file, then texts with other line ends, unfit words, no newline or
 * no bytes.
 */
#include <string>

#include "fuzz/support/seeds.h"
#include "sampledata/pirovane/hub_art.h"

FUZZ_SEEDS(pirovane_hub_codes) {
    for (const pvdata::NamedFile& f : pvdata::hub_files())
        if (f.name == "HUBCODES.TXT") sink.add("data-set", f.bytes);
    sink.add("lf-lower-case", "qorvent\nplunmex\nvantok\nmorlequast\ntexud\n");
    // LF and CRLF are mixed, and LAST ends the file without either.
    sink.add("bad-lines", "AB\n12345\nTWENTYONELETTERSLONGX\n#\n\n\r\nOK OK\nLAST");
    sink.add("no-newline", std::string(5000, 'Q'));
    sink.add("empty", fuzz::Bytes{});
}
