// The character devices resident drivers add to DOS: each a name and what
// takes the bytes written to it.
#include <string>
#include <utility>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/machine.h"

namespace pc::dos {

namespace {

struct CharDevices {
    struct Entry {
        std::string name;  // upper case
        std::function<void(std::string_view)> take;
    };
    std::vector<Entry> list;
};

CharDevices* devices() { return machine_booted() ? find_device<CharDevices>() : nullptr; }

}  // namespace

void add_char_device(std::string_view name, std::function<void(std::string_view)> take) {
    CharDevices* d = devices();
    if (!d) d = &add_device<CharDevices>();
    d->list.push_back({upper(name.substr(0, 8)), std::move(take)});
}

int char_device_of(std::string_view name) {
    CharDevices* d = devices();
    if (!d) return -1;
    std::string_view base = name.substr(0, name.find('.'));
    for (std::size_t i = 0; i < d->list.size(); ++i)
        if (same_letters(base, d->list[i].name)) return int(i);
    return -1;
}

void char_device_write(int device, std::string_view bytes) {
    CharDevices* d = devices();
    if (!d || device < 0 || std::size_t(device) >= d->list.size()) return;
    // Copied: the driver may add a device of its own while it takes these.
    auto take = d->list[std::size_t(device)].take;
    if (take) take(bytes);
}

}  // namespace pc::dos
