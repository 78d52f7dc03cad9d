#include "installer/installer.h"

#include <cstdio>

#include "pc/program.h"

namespace installer {

namespace {

constexpr std::uint8_t scan_y = 21;
constexpr std::uint8_t scan_n = 49;
constexpr std::uint8_t scan_enter = 28;
constexpr std::uint8_t scan_enter_alt = 114;

constexpr std::array<std::uint8_t, scan_table_size> make_scan_table() {
    std::array<std::uint8_t, scan_table_size> t{};
    auto put = [&t](int first, const char* chars) {
        for (int i = 0; chars[i]; ++i) t[first + i] = static_cast<std::uint8_t>(chars[i]);
    };
    put(1, "'1234567890-=");
    t[14] = 8;
    t[15] = 9;
    put(16, "QWERTYUIOP[]");
    t[28] = 13;
    put(30, "ASDFGHJKL;'#");
    put(43, "\\ZXCVBNM,./");
    put(57, " ");
    put(74, "-");
    put(78, "+");
    put(96, "/");
    put(99, "()/*");
    put(113, ".");
    t[114] = 13;
    return t;
}

InstallerState the_state;

bool same_path(const char* a, const char* b) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (up(*a) != up(*b)) return false;
    return *a == *b;
}

// Every failure after the drive check ends here: the reason, then status 1.
// The caller has made sure nothing outside the new directory was touched.
[[noreturn]] void fail(const char* what) {
    pc::crt::printf(" Cannot %s %c:\\wmdemo\n", what, the_state.drive_letter);
    pc::crt::exit(1);
}

// Runs one command through the command interpreter; a command that did not
// do its work ends the installation.
void run_command(const char* what) {
    if (pc::crt::system(the_state.command) != 0) fail(what);
}

// One poll of the keyboard; with no key waiting the machine idles until
// its next event, since the keyboard interrupt is what fills the buffer.
int poll_key() {
    int ch = installer_read_key();
    if (the_state.scan_code == 0) pc::halt();
    return ch;
}

}  // namespace

const std::array<std::uint8_t, scan_table_size> scan_table = make_scan_table();

int installer_read_key() {
    pc::Regs r;
    r.a.h(0x12);
    pc::int86(0x16, r);
    std::uint8_t flags = r.a.l();
    the_state.modifiers = static_cast<std::uint8_t>(((flags & 0x03) ? mod_shift : 0) | ((flags & 0x04) ? mod_ctrl : 0) |
                                                    ((flags & 0x08) ? mod_alt : 0));
    the_state.scan_code = 0;
    r = pc::Regs{};
    r.a.h(0x11);
    pc::int86(0x16, r);
    if (!r.zf) {
        r = pc::Regs{};
        r.a.h(0x10);
        pc::int86(0x16, r);
        the_state.scan_code = r.a.h();
    }
    return the_state.scan_code < scan_table_size ? scan_table[the_state.scan_code] : 0;
}

void installer_select_drive(int drive_number) {
    unsigned total = 0;
    pc::crt::_dos_setdrive(static_cast<unsigned>(drive_number), &total);
}

int installer_main() {
    InstallerState& s = the_state;
    s = InstallerState{};

    pc::crt::printf("\n Kestrune Productions Ltd.");
    pc::crt::printf("\n Wendmoor Demo Disk");
    pc::crt::printf("\n This install will create a directory called wmdemo \n on the entered drive");
    pc::crt::printf("\n Do you wish to Install Y/N ?\n");
    do {
        poll_key();
    } while (s.scan_code != scan_y && s.scan_code != scan_n);
    if (s.scan_code == scan_n) return 0;

    pc::crt::printf("\n Please enter the DRIVE:[default C:] ?\n");
    int ch;
    while ((ch = poll_key()) == 0) {
    }
    s.drive_letter = (s.scan_code == scan_enter || s.scan_code == scan_enter_alt) ? 'C' : static_cast<char>(ch);

    s.drive_number = s.drive_letter - 64;
    pc::crt::diskfree_t space{};
    if (pc::crt::_dos_getdiskfree(static_cast<unsigned>(s.drive_number), &space) != 0) {
        pc::crt::printf("Invalid drive quitting...\n");
        pc::crt::exit(1);
    }

    pc::crt::printf(" Installing to %c:\\wmdemo\n", s.drive_letter);
    std::snprintf(s.path, sizeof s.path, "%c:\\wmdemo", s.drive_letter);
    if (pc::crt::mkdir(s.path) != 0) {
        // Also what a second run meets: nothing has been changed.
        pc::crt::printf(" Cannot create directory %c:\\wmdemo\n", s.drive_letter);
        return 1;
    }
    pc::crt::printf(" Directory %c:\\wmdemo created\n", s.drive_letter);

    pc::crt::printf(" copying game.exe to  %c:\\wmdemo \n", s.drive_letter);
    std::snprintf(s.command, sizeof s.command, "copy game.exe %.15s\n", s.path);
    run_command("copy game.exe to");

    std::snprintf(s.command, sizeof s.command, "copy dos4gw.exe %.15s\n", s.path);
    pc::crt::printf(" copying dos4gw.exe to  %c:\\wmdemo \n", s.drive_letter);
    run_command("copy dos4gw.exe to");

    pc::crt::printf(" unpacking  game.exe \n");
    std::snprintf(s.command, sizeof s.command, "game.exe\n");
    installer_select_drive(s.drive_number);
    // The unpack and the delete below act on the current directory: unless
    // it is the new one, they would act on the disk itself.
    char cwd[80];
    if (pc::crt::chdir(s.path) != 0 || !pc::crt::getcwd(cwd, sizeof cwd) || !same_path(cwd, s.path))
        fail("change to directory");
    run_command("unpack game.exe in");

    std::snprintf(s.command, sizeof s.command, "del game.exe");
    run_command("delete game.exe in");

    pc::crt::printf(" Installation complete \n");
    pc::crt::printf(" Now type tonecfg \n");
    pc::crt::printf(" To configure your sound setup \n");
    pc::crt::printf(" then type park to run Wendmoor\n");
    return 0;
}

}  // namespace installer
