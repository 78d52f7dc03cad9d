// The programs' C run-time on top of the machine: every file, directory,
// console, environment, time and exit call a program makes goes through
// here, so that paths are DOS paths on the machine's drives and nothing
// touches the host directly.
//
// Return conventions follow the DOS C run-times: -1 and errno for handle
// calls, nullptr for fopen, 0 for success from the _dos_ calls (else the
// DOS error code).
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <functional>
#include <string>

namespace pc::crt {

// ---- errors ----
extern int errno_value;     // the run-time's errno
extern int doserrno_value;  // the DOS error code of the last failed DOS call
// The classic names in lower case: the upper-case ones are the host's macros.
enum Errno {
    eok = 0, enoent = 2, emfile = 4, eacces = 5, ebadf = 6, enomem = 8, eexist = 17, exdev = 18, enodev = 19,
    einval = 22, enospc = 28, eio = 40, enotempty = 41
};

// ---- handle I/O ----
enum OpenFlags {
    O_RDONLY = 0x0000,
    O_WRONLY = 0x0001,
    O_RDWR = 0x0002,
    O_APPEND = 0x0010,
    O_CREAT = 0x0020,
    O_TRUNC = 0x0040,
    O_EXCL = 0x0080,
    O_TEXT = 0x0100,
    O_BINARY = 0x0200,
};
int open(const char* path, int flags, int mode = 0);
int read(int handle, void* buf, unsigned n);
int write(int handle, const void* buf, unsigned n);
// Bytes written through the handle reach the disk before the close
// answers: -1 (errno ENOSPC or EIO) when they could not.
int close(int handle);
// Puts what was written through the handle on the disk now (DOS 68h).
int _commit(int handle);
long lseek(int handle, long offset, int whence);  // whence: 0 set, 1 cur, 2 end
long filelength(int handle);
long tell(int handle);
int eof(int handle);
int setmode(int handle, int mode);  // O_TEXT or O_BINARY; returns the previous mode or -1

// ---- buffered files ----
struct FILE;
FILE* fopen(const char* path, const char* mode);
int fclose(FILE* f);
std::size_t fread(void* buf, std::size_t size, std::size_t count, FILE* f);
std::size_t fwrite(const void* buf, std::size_t size, std::size_t count, FILE* f);
int fgetc(FILE* f);
int fputc(int c, FILE* f);
char* fgets(char* buf, int n, FILE* f);
int fputs(const char* s, FILE* f);
int fprintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* f, const char* fmt, va_list ap);
int fscanf(FILE* f, const char* fmt, ...) __attribute__((format(scanf, 2, 3)));
int vfscanf(FILE* f, const char* fmt, va_list ap);
int fseek(FILE* f, long offset, int whence);
long ftell(FILE* f);
int feof(FILE* f);
int ferror(FILE* f);
int fflush(FILE* f);
void rewind(FILE* f);
int ungetc(int c, FILE* f);
// The stream on handle 2 (text mode, the console unless redirected).
FILE* stderr_stream();

// ---- files and directories ----
int remove(const char* path);
int unlink(const char* path);
int rename(const char* from, const char* to);
int mkdir(const char* path);
int rmdir(const char* path);
int chdir(const char* path);
char* getcwd(char* buf, int n);  // "C:\DIR"
int access(const char* path, int mode);  // 0 exists, 2 write, 4 read
// Whether a file name, with or without an extension, names a DOS device
// (NUL, CON, PRN, AUX, COM1-COM4, LPT1-LPT3): such a name opens the device
// in any directory, never a file.
bool is_device_name(std::string_view name);
// DOS attributes (function 43h): 01h read-only, 02h hidden, 04h system,
// 10h directory, 20h archive.
unsigned _dos_getfileattr(const char* path, unsigned* attrib);
unsigned _dos_setfileattr(const char* path, unsigned attrib);

struct find_t {
    char reserved[21];
    std::uint8_t attrib;
    std::uint16_t wr_time;
    std::uint16_t wr_date;
    std::uint32_t size;
    char name[13];
};
unsigned _dos_findfirst(const char* pattern, unsigned attrib, find_t* f);
unsigned _dos_findnext(find_t* f);
unsigned _dos_findclose(find_t* f);

// ---- drives ----
void _dos_getdrive(unsigned* drive);                  // 1 = A:
void _dos_setdrive(unsigned drive, unsigned* total);  // total: number of drives
struct diskfree_t {
    unsigned total_clusters, avail_clusters, sectors_per_cluster, bytes_per_sector;
};
unsigned _dos_getdiskfree(unsigned drive, diskfree_t* d);  // 0 current drive

// ---- environment ----
const char* getenv(const char* name);
int putenv(const char* name_equals_value);

// ---- random numbers: a linear congruential generator as run-times have it ----
struct RandGenerator {
    std::uint32_t multiplier = 1103515245u;
    std::uint32_t increment = 12345u;
    int shift = 16;               // result = (seed >> shift) & mask
    std::uint32_t mask = 0x7FFF;
    std::uint32_t seed = 1;
    int next() {
        seed = seed * multiplier + increment;
        return static_cast<int>((seed >> shift) & mask);
    }
};
// The program's generator (the run-time keeps one).
RandGenerator& rand_generator();
int rand();
void srand(unsigned seed);

// ---- time (the machine's clock and date) ----
long time(long* t);     // seconds since 1970 on the machine's calendar
long clock();           // hundredths of a second since the program started
constexpr long clocks_per_sec = 100;  // (CLOCKS_PER_SEC is the host's macro)
struct dosdate_t {
    std::uint8_t day, month;
    std::uint16_t year;
    std::uint8_t dayofweek;
};
struct dostime_t {
    std::uint8_t hour, minute, second, hsecond;
};
void _dos_getdate(dosdate_t* d);
void _dos_gettime(dostime_t* t);
void delay(unsigned ms);  // waits in machine time, halting

// ---- console ----
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* fmt, va_list ap);
int puts(const char* s);
int putchar(int c);
int getch();   // waits for a key through the BIOS; extended keys give 0 then the scan code
int kbhit();
char* gets_line(char* buf, int n);  // reads a line typed on the console

// ---- heap: a budget the profile sets, so out-of-memory paths can be reached ----
void* malloc(std::size_t n);
void* calloc(std::size_t n, std::size_t size);
void* realloc(void* p, std::size_t n);
void free(void* p);
// Grows or shrinks a block in place; nullptr (the block unchanged) when it cannot.
void* _expand(void* p, std::size_t n);
std::size_t heap_available();
std::size_t heap_used();
// Tests: the next n allocations fail.
void fail_next_allocations(int n);

// ---- exit ----
int atexit(void (*fn)());
int atexit_fn(std::function<void()> fn);
[[noreturn]] void exit(int status);
[[noreturn]] void abort();
// Runs what is left of the exit list (last registered first, each once) and
// flushes and closes the streams. exit() does this before it throws
// pc::ProgramExit; run_program does it when main returns.
void run_exit_list();

// ---- the command interpreter ----
int system(const char* command);  // nullptr: non-zero when there is an interpreter
// Runs a program file through the command interpreter's runners and waits
// (mode P_WAIT only); arguments after arg0 end with nullptr. The program's
// status, or -1 with errno ENOENT when it cannot be run.
constexpr int P_WAIT = 0;
int spawnl(int mode, const char* path, const char* arg0, ...);

// ---- DOS critical errors (int 24h), through the run-time's hard-error service ----
// The handler gets the device error word, the error code and the device
// header as DOS passes them, and answers 0 ignore, 1 retry, 2 abort, 3 fail.
using HardErrorHandler = std::function<int(unsigned deverr, unsigned errcode, unsigned devhdr)>;
void harderr(HardErrorHandler handler);
enum HardErrorAnswer { _HARDERR_IGNORE = 0, _HARDERR_RETRY = 1, _HARDERR_ABORT = 2, _HARDERR_FAIL = 3 };

}  // namespace pc::crt
