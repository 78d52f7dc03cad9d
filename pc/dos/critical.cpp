// Critical errors. A test injects one on a drive or a path; the DOS call
// that meets it raises interrupt 24h with the registers DOS passes (AH the
// kind of access, AL the drive, DI the error code, BP:SI a device header)
// and does what the handler answers in AL.
#include <string>

#include "pc/dos/state.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

enum Answer { ignore = 0, retry = 1, abort_program = 2, fail = 3 };

// Status of a program that DOS ends after an abort (termination type 2).
constexpr int abort_status = 2;

bool matches(const CriticalError& e, char drive, const std::string& dos_path, Access access) {
    if (e.times == 0 || e.drive != drive) return false;
    if (e.access != Access::any && e.access != access) return false;
    if (e.path.empty()) return true;
    return dos_path.compare(0, e.path.size(), e.path) == 0;
}

}  // namespace

void inject_critical_error(const CriticalError& e) {
    CriticalError c = e;
    c.drive = upper(c.drive);
    c.path = upper(c.path);
    for (char& ch : c.path)
        if (ch == '/') ch = '\\';
    state().critical.push_back(c);
}

void clear_critical_errors() { state().critical.clear(); }

std::uint16_t critical_check(char drive, const std::string& dos_path, Access access) {
    State& s = state();
    for (;;) {
        CriticalError* hit = nullptr;
        for (auto& e : s.critical)
            if (matches(e, drive, dos_path, access)) hit = &e;
        if (!hit) return ok;
        if (hit->times > 0) --hit->times;
        Regs r;
        // Disk error in the data area; fail, retry and ignore allowed.
        std::uint8_t ah = static_cast<std::uint8_t>(0x38 | (3 << 1) | (access == Access::write ? 1 : 0));
        r.a.h(ah);
        r.a.l(static_cast<std::uint8_t>(drive - 'A'));
        r.edi = hit->code;
        r.ebp = dos_segment;
        r.esi = critical_header_offset;
        int86(0x24, r);
        switch (r.a.l()) {
        case ignore: return ok;
        case retry: continue;
        case abort_program: throw ProgramExit{abort_status};
        default: return fail_on_int24;
        }
    }
}

// What DOS's own handler says when no program has hooked interrupt 24h.
// Nobody can answer it here, so the call fails.
void default_critical_handler(Regs& r) {
    static const char* const texts[] = {
        "Write protect error", "Unknown unit", "Not ready", "Unknown command", "Data error (CRC)",
        "Bad request structure length", "Seek error", "Unknown media type", "Sector not found",
        "Printer out of paper", "Write fault", "Read fault", "General failure",
    };
    unsigned code = r.edi & 0xFF;
    std::string msg = "\r\n";
    msg += code < 13 ? texts[code] : "General failure";
    msg += (r.a.h() & 1) ? " writing drive " : " reading drive ";
    msg += static_cast<char>('A' + r.a.l());
    msg += "\r\nAbort, Retry, Fail?F\r\n";
    console_out(msg);
    r.a.l(fail);
}

}  // namespace pc::dos
