/*
 * Lets the user choose a file name in a dialog and reports whether one was accepted. The entry
 * point resets one shared state record, builds the controls, runs the dialog and then reads the
 * name field back. In between, the message procedure reacts to picks in the lists and to commands.
 * Directory and drive changes are made directly to the DOS current drive and directory, so
 * searches and file tests use bare names relative to them, and the lists are refilled from disk
 * after such a change.
 */
#include "pirovane/gui/filesel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "pc/program.h"
#include "pirovane/gui/button.h"
#include "pirovane/gui/dialog.h"
#include "pirovane/gui/edit.h"
#include "pirovane/gui/listbox.h"
#include "pirovane/gui/msgbox.h"
#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"
#include "pirovane/platform/mouse.h"
#include "pirovane/platform/ptrlist.h"
#include "pirovane/platform/text.h"
#include "pirovane/platform/video.h"
#include "pirovane/answer_hook.h"
#include "pirovane/platform/platform_state.h"
#include "pirovane/gui/toolkit_state.h"

namespace pirovane {

namespace crt = pc::crt;


namespace {

constexpr int id_name = 101, id_files = 102, id_dirs = 103, id_ok = 21, id_cancel = 22;
// DOS attribute bits: 0x01 read-only with 0x20 archive, and 0x10 directory. A DOS search that asks
// for directories brings back ordinary files as well, so each result's own attribute still has to
// be tested.
constexpr unsigned files_attrib = 0x21, dir_attrib = 0x10;
constexpr std::size_t name_size = 144;

FileSelector& sel = toolkit.filesel_state;

bool has_wildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

// Searches instead of opening, so the file is left alone. A pattern would count as found when
// anything matched it, so accept_typed rules wildcards out before calling.
bool file_exists(const char* name) {
    crt::find_t f;
    bool found = crt::_dos_findfirst(name, files_attrib, &f) == 0;
    crt::_dos_findclose(&f);
    return found;
}

bool is_directory(const char* name) {
    unsigned attrib = 0;
    return crt::_dos_getfileattr(name, &attrib) == 0 && (attrib & dir_attrib);
}

unsigned current_drive() {
    unsigned d = 0;
    crt::_dos_getdrive(&d);
    return d;
}

// A drive that becomes current and whose current directory can be
// entered is there; else the drive before it is selected again.
bool select_drive(char letter) {
    unsigned before = current_drive(), total = 0;
    // Drives are numbered from 1 for A. The 0x20 bit makes a letter lower case: 'C' becomes 'c',
    // 0x63 - 0x61 + 1 = 3. Characters that are not letters fall outside 1 to 26 and are refused
    // before the shift uses the number.
    unsigned want = unsigned((letter | 0x20) - 'a' + 1);
    if (want < 1 || want > 26 || !(sel.drives & (1u << (want - 1)))) return false;
    crt::_dos_setdrive(want, &total);
    if (current_drive() == want && crt::chdir(".") == 0) return true;
    crt::_dos_setdrive(before, &total);
    return false;
}

// Tries every letter by switching to it, so the starting drive has to be selected again at the
// end. A drive counts as present when it reads back as current: number 3 then sets bit 2, for C.
void find_drives() {
    unsigned before = current_drive(), total = 0;
    sel.drives = 0;
    for (unsigned d = 1; d <= 26; ++d) {
        crt::_dos_setdrive(d, &total);
        if (current_drive() == d) sel.drives |= 1u << (d - 1);
    }
    // One diskette drive answers as both A and B.
    std::uint16_t equipment = pc::mem_read16(0x410);
    // Bit 0 of the BIOS equipment word says that diskette drives are fitted, and bits 6 and 7 hold
    // their number less one. 0x0001 means one drive, so bit 1, for B, is cleared; 0x0041 means two
    // and B stays.
    if ((equipment & 1) && ((equipment >> 6) & 3) == 0) sel.drives &= ~2u;
    crt::_dos_setdrive(before, &total);
}

void refresh_directory() {
    if (!crt::getcwd(sel.directory, int(name_size))) sel.directory[0] = '\0';
}

// New lists for both list boxes; an unreadable directory gives empty ones.
void fill_lists() {
    PtrList* files = list_new();
    PtrList* dirs = list_new();
    crt::find_t f;
    for (unsigned r = crt::_dos_findfirst(sel.pattern, files_attrib, &f); r == 0; r = crt::_dos_findnext(&f))
        if (!(f.attrib & dir_attrib)) list_add_copy(files, f.name, std::strlen(f.name) + 1);
    crt::_dos_findclose(&f);
    // Only "." is dropped; ".." stays in the list as the way up.
    for (unsigned r = crt::_dos_findfirst("*.*", dir_attrib, &f); r == 0; r = crt::_dos_findnext(&f))
        if ((f.attrib & dir_attrib) && std::strcmp(f.name, ".") != 0) list_add_copy(dirs, f.name, std::strlen(f.name) + 1);
    crt::_dos_findclose(&f);
    list_sort(files, 1);
    list_sort(dirs, 1);
    // The drives are added after the sort so that they follow the directories in letter order. Bit
    // 2 gives "<-C->", the shape drive_entry looks for.
    for (int d = 0; d < 26; ++d)
        if (sel.drives & (1u << d)) {
            char entry[8];
            std::snprintf(entry, sizeof entry, "<-%c->", 'A' + d);
            list_add_copy(dirs, entry, std::strlen(entry) + 1);
        }
    // The list boxes own the lists from here on: each deletes the one it held before, so nothing
    // is freed in this function. Their selections are cleared too.
    gui_send(sel.files, msg_setting, 0, gui_arg(files));
    gui_send(sel.dirs, msg_setting, 0, gui_arg(dirs));
    refresh_directory();
}

// "*" and the pattern's extension, or "*.*" without one.
void pattern_from(const char* name) {
    const char* dot = std::strchr(name, '.');
    std::snprintf(sel.pattern, sizeof sel.pattern, "*%s", dot ? dot : ".*");
}

// The length is tested first, so the indexed characters exist. DOS names cannot contain angle
// brackets, so a directory is never taken for a drive.
bool drive_entry(const char* item) {
    return std::strlen(item) == 5 && item[0] == '<' && item[1] == '-' && item[3] == '-' && item[4] == '>';
}

void set_name(const char* text) { gui_send(sel.name, msg_set_value, 0, gui_arg(text)); }

void repaint_directory_line(DIALOG* d) {
    if (!d->visible) return;
    mouse_hide();
    text_draw(sel.left + platform.char_width, 7 * platform.char_height, sel.directory, 34, toolkit.gui_text_colour, sel.back, toolkit.gui_hotkey_colour);
    mouse_show();
}

// The name typed in the field: a drive, a directory and a file part.
void accept_typed(DIALOG* d) {
    // The text is used up from the left. "C:\GAME\two" selects drive C, enters \GAME and leaves
    // "two" as the file part. Changes of drive and directory stay in effect even when the file
    // part is then not accepted.
    char typed[name_size];
    edit_get_text(sel.name, typed, int(name_size) - 1);
    char* file = typed;
    if (typed[0] && typed[1] == ':') {
        select_drive(typed[0]);
        file = typed + 2;
    }
    if (char* slash = std::strrchr(file, '\\')) {
        *slash = '\0';
        // The root itself is a backslash alone.
        crt::chdir(file[0] ? file : "\\");
        file = slash + 1;
    }
    // A pattern or a directory never ends the dialog: control falls through to the refill at the
    // bottom. Only an accepted file returns early.
    if (has_wildcard(file)) {
        std::snprintf(sel.pattern, sizeof sel.pattern, "%s", file);
    } else if (file[0] && is_directory(file)) {
        crt::chdir(file);
    } else if (file[0]) {
        char name[name_size];
        std::snprintf(name, sizeof name, "%s", file);
        // The field now holds the bare name, since its drive and directory have already been dealt
        // with. filesel_run takes its result from the field, so it must be right before
        // dialog_end.
        set_name(name);
        if (file_exists(name)) {
            dialog_end(d, 1);
            return;
        }
        if (!std::strchr(name, '.')) {
            if (const char* dot = std::strchr(sel.pattern, '.')) {
                std::size_t n = std::strlen(name);
                // Adds the dot and at most three characters of the pattern's extension: "two"
                // under "*.map" becomes "two.map". Under "*.*" it would become "two.*", which is
                // kept out of the field.
                std::snprintf(name + n, sizeof name - n, "%.4s", dot);
                if (!has_wildcard(name)) set_name(name);
            }
            if (!has_wildcard(name) && file_exists(name)) {
                dialog_end(d, 1);
                return;
            }
        }
        if (sel.save) {
            // The probe makes only the typed name, and only where nothing
            // of that name is: an existing file is never touched.
            if (!has_wildcard(name)) {
                // O_EXCL makes the open fail when the name is already taken, so a valid handle
                // shows that DOS can create a new file under it. The handle is closed before the
                // file is removed.
                int h = crt::open(name, crt::O_WRONLY | crt::O_CREAT | crt::O_EXCL | crt::O_BINARY, 0);
                if (h >= 0) {
                    crt::close(h);
                    crt::unlink(name);
                    dialog_end(d, 1);
                    return;
                }
            }
        } else {
            msgbox_show(d, msgbox_ok, "File not found.");
        }
    }
    // Needed after a miss too, because the typed text may have changed the drive or directory on
    // the way.
    fill_lists();
    repaint_directory_line(d);
}

void picked_directory(DIALOG* d) {
    char item[name_size];
    ListItemCopy copy{item, sizeof item};
    int index = gui_send(sel.dirs, msg_get_value, 0, 0);
    // With nothing selected the index is -1, for which the list box has no item, and the directory
    // stays as it is.
    if (!gui_send(sel.dirs, msg_list_item, index, gui_arg(&copy))) return;
    if (drive_entry(item))
        select_drive(item[2]);
    else
        crt::chdir(item);
    fill_lists();
    repaint_directory_line(d);
}

void draw_label(int x, int y, const char* text) {
    text_draw_ex(x, y, text, int(std::strlen(text)), toolkit.gui_label_colours[0], -1, toolkit.gui_hotkey_colour, nullptr, 0);
}

std::int32_t procedure(DIALOG* d, int message, GuiArg a, GuiArg b) {
    int cw = platform.char_width, ch = platform.char_height;
    switch (message) {
        case msg_init:
            // The field must receive the caller's text first, because pattern_from overwrites
            // sel.pattern.
            set_name(sel.pattern);
            if (!has_wildcard(sel.pattern)) pattern_from(sel.pattern);
            // Has to come before fill_lists, which reads the drive bits.
            find_drives();
            fill_lists();
            return 0;
        case msg_paint:
            mouse_hide();
            gui_bevel_sunken(sel.left + cw, 7 * ch, sel.left + 35 * cw, 8 * ch, 1);
            draw_label(sel.left + cw, 4 * ch - 4, "~File Name:");
            draw_label(sel.left + cw, 9 * ch - 4, "File ~List:");
            draw_label(sel.left + 18 * cw, 9 * ch - 4, "~Dirs/Drives:");
            mouse_show();
            repaint_directory_line(d);
            return 0;
        case msg_changed: {
            char item[name_size];
            ListItemCopy copy{item, sizeof item};
            if (a == id_files) {
                if (gui_send(sel.files, msg_list_item, b, gui_arg(&copy))) set_name(item);
            } else if (a == id_dirs) {
                // Highlighting only prepares the name field. With the pattern "*.map", SAVES gives
                // "SAVES\*.map" and drive C gives "C:*.map", both of which accept_typed can take
                // apart again.
                if (!gui_send(sel.dirs, msg_list_item, b, gui_arg(&copy))) return 0;
                // The name field holds what fits of the joined path.
                std::string name = drive_entry(item) ? std::string{item[2], ':'} + sel.pattern
                                                     : std::string(item) + '\\' + sel.pattern;
                name.resize(std::min(name.size(), name_size - 1));
                set_name(name.c_str());
            }
            return 0;
        }
        case msg_command:
            if (a == id_ok || a == id_name) {
                accept_typed(d);
                return 1;
            }
            if (a == id_cancel) {
                dialog_end(d, 0);
                return 1;
            }
            if (a == id_files) {
                char item[name_size];
                ListItemCopy copy{item, sizeof item};
                // Enter in the list with nothing highlighted sends -1; no item is copied and the
                // dialog stays open.
                if (gui_send(sel.files, msg_list_item, b, gui_arg(&copy))) {
                    set_name(item);
                    dialog_end(d, 1);
                }
                return 1;
            }
            if (a == id_dirs) {
                picked_directory(d);
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

// Builds a control in a block from mem_new. Such an object must be released with unmake, not with
// a plain delete.
template <class T, class... Args>
T* make(Args... args) {
    void* block = mem_new(sizeof(T));
    if (!block) fatal_exit("NO Memory!!!");
    return new (block) T(args...);
}

template <class T>
void unmake(T* control) {
    if (!control) return;
    control->~T();
    mem_delete(control);
}

}  // namespace

int filesel_run(void* parent_pointer, const char* pattern, char* out, int save) {
    // An answer from the hook ends the call before any dialog is built and leaves the selector's
    // state untouched.
    if (int answer = 0; answered_by_hook(answer_window, "filesel_run", 0, &answer)) {
        if (out) out[0] = '\0';
        return answer;
    }
    auto* parent = static_cast<NORMAL*>(parent_pointer);
    int cw = platform.char_width, ch = platform.char_height;
    sel = FileSelector{};
    sel.back = toolkit.gui_back_colour == -1 ? 34 : toolkit.gui_back_colour;
    std::snprintf(sel.pattern, sizeof sel.pattern, "%s", pattern ? pattern : "*.*");
    sel.save = save;
    // Centres a dialog of 36 columns: on a 640 pixel screen with 8 pixel characters, (640 - 288) /
    // 2 = 176.
    sel.left = (platform.screen_width - 36 * cw) / 2;
    int x = sel.left;

    auto* d = make<DIALOG>(parent, 1, x, 3 * ch, 36 * cw, 18 * ch, 0u, toolkit.gui_text_colour, sel.back);
    sel.name = make<EDIT>(static_cast<NORMAL*>(d), id_name, x + cw, 5 * ch, 34 * cw, ch, std::uint32_t(edit_file_name),
                          toolkit.gui_text_colour, sel.back, 128);
    // The labels are only painted text, so the letter each marks with a tilde is given to its
    // control separately.
    control_set_hotkey(sel.name, 'F');
    sel.files = make<LISTBOX>(static_cast<NORMAL*>(d), id_files, x + cw, 10 * ch, 16 * cw, 7 * ch, 0u, toolkit.gui_text_colour,
                              sel.back, static_cast<PtrList*>(nullptr));
    control_set_hotkey(sel.files, 'L');
    sel.dirs = make<LISTBOX>(static_cast<NORMAL*>(d), id_dirs, x + 18 * cw, 10 * ch, 16 * cw, 7 * ch, 0u,
                             toolkit.gui_text_colour, sel.back, static_cast<PtrList*>(nullptr));
    control_set_hotkey(sel.dirs, 'D');
    auto* ok = make<BUTTON>(static_cast<NORMAL*>(d), id_ok, x + 7 * cw, 19 * ch, 6 * cw, ch, 0u, toolkit.gui_text_colour,
                            sel.back, "~O.K.", static_cast<const char*>(nullptr));
    auto* cancel = make<BUTTON>(static_cast<NORMAL*>(d), id_cancel, x + 21 * cw, 19 * ch, 8 * cw, ch, 0u,
                                toolkit.gui_text_colour, sel.back, "~Cancel", static_cast<const char*>(nullptr));
    for (NORMAL* c : {static_cast<NORMAL*>(sel.name), static_cast<NORMAL*>(sel.files), static_cast<NORMAL*>(sel.dirs),
                      static_cast<NORMAL*>(ok), static_cast<NORMAL*>(cancel)})
        dialog_add(d, c);

    int result = dialog_run(d, procedure);
    // The field must be read before its control is destroyed below. The text is copied out after a
    // cancel as well, so the return value alone says whether it counts.
    char name[name_size];
    edit_get_text(sel.name, name, int(name_size) - 1);
    if (out) std::snprintf(out, name_size, "%s", name);
    if (save && result == 1 && file_exists(name)) {
        // The wording takes 37 bytes with its terminator, so the 48 spare ones leave room for the
        // longest name.
        char question[name_size + 48];
        std::snprintf(question, sizeof question, "Are you sure you wish to overwrite\n%s?", name);
        result = msgbox_show(parent, msgbox_ok_cancel, question);
    }
    unmake(cancel);
    unmake(ok);
    unmake(sel.dirs);
    unmake(sel.files);
    unmake(sel.name);
    unmake(d);
    // The record outlives the dialog, so its pointers to the destroyed controls are cleared.
    sel.name = nullptr;
    sel.files = sel.dirs = nullptr;
    return result;
}

}  // namespace pirovane
