// Text the run-time reads: fscanf, fgets and fgetc on a file (the programs'
// configuration and language files), and the console's line input from the
// keyboard when the bytes are typed.
#include "fuzz/support/fuzz_machine.h"
#include "pc/crt/crt.h"

namespace crt = pc::crt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::machine();
    fuzz::begin_input();
    if (!fuzz::put_file("C:\\INPUT.TXT", {data, size})) return 0;
    const char* formats[] = {"%d %x %31s", "%c%5s%n%u", "%31[^=]=%ld", "%f %e %g", "%3d%*s%o", "%i %%%31s"};
    for (const char* mode : {"r", "rb"}) {
        crt::FILE* f = crt::fopen("C:\\INPUT.TXT", mode);
        if (!f) continue;
        int rounds = 0;
        while (!crt::feof(f) && rounds++ < 64) {
            int i = 0, n = 0;
            unsigned u = 0;
            long l = 0;
            float x = 0, y = 0, z = 0;
            char s[32] = {}, c = 0;
            const char* format = formats[rounds % 6];
            int got = 0;
            switch (rounds % 6) {
                case 0: got = crt::fscanf(f, format, &i, &u, s); break;
                case 1: got = crt::fscanf(f, format, &c, s, &n, &u); break;
                case 2: got = crt::fscanf(f, format, s, &l); break;
                case 3: got = crt::fscanf(f, format, &x, &y, &z); break;
                case 4: got = crt::fscanf(f, format, &i, &u); break;
                default: got = crt::fscanf(f, format, &i, s); break;
            }
            if (got <= 0) {
                char line[40];
                if (!crt::fgets(line, sizeof line, f)) crt::fgetc(f);
            }
        }
        crt::fclose(f);
    }
    return 0;
}
