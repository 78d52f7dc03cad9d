#include "pirovane/world/msgqueue.h"

#include <cstring>
#include <new>

#include "pirovane/pending.h"
#include "pirovane/platform/memory.h"
#include "pirovane/world/gamestate.h"

namespace pirovane {


namespace {

// The last message, so that posting does not walk the queue: a saved game
// can hold as many messages as its file has room for.
EventMessage* msg_tail = nullptr;

EventMessage** tail_link() {
    if (!game.msg_queue) msg_tail = nullptr;
    if (!msg_tail) msg_tail = game.msg_queue;
    if (!msg_tail) return &game.msg_queue;
    while (msg_tail->next) msg_tail = msg_tail->next;
    return &msg_tail->next;
}

}  // namespace

namespace {

// A new message, in no queue; none, with the memory notice shown, when the
// memory could not be had.
EventMessage* message_new(int recipients, int subject, int type, const char* text, int length, std::int32_t value) {
    int n = 0;
    if (text) n = length == -1 ? int(std::strlen(text)) + 1 : length;
    // The length is one byte: a longer text is cut rather than wrapped.
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    void* block = heap_alloc_retry(sizeof(EventMessage) + std::size_t(n) + 1);
    if (!block) {
        memory_error_notice();
        return nullptr;
    }
    std::memset(block, 0, sizeof(EventMessage) + std::size_t(n) + 1);
    auto* m = new (block) EventMessage{};
    m->type = std::uint8_t(type);
    m->subject = std::uint8_t(subject);
    m->bits = std::uint8_t(recipients);
    m->text_length = std::uint8_t(n);
    m->value = value;
    m->next = nullptr;
    m->text = reinterpret_cast<char*>(m + 1);
    if (n) std::memcpy(m->text, text, std::size_t(n));
    m->text[n] = '\0';
    return m;
}

}  // namespace

void msg_post(int recipients, int subject, int type, const char* text, int length, std::int32_t value) {
    EventMessage* m = message_new(recipients, subject, type, text, length, value);
    if (!m) return;
    *tail_link() = m;
    msg_tail = m;
}

void msg_purge_read() {
    int p = game.current_player;
    if (p < 0 || p > 3) return;
    std::uint8_t both = std::uint8_t((1 << p) | (1 << (4 + p)));
    EventMessage** link = &game.msg_queue;
    msg_tail = nullptr;
    while (*link) {
        EventMessage* m = *link;
        if ((m->bits & both) == both) m->bits &= std::uint8_t(~both);
        if (m->bits == 0) {
            *link = m->next;
            mem_delete(m);
        } else {
            msg_tail = m;
            link = &m->next;
        }
    }
}

void msg_list_free(EventMessage*& queue) {
    while (queue) {
        EventMessage* m = queue;
        queue = m->next;
        mem_delete(m);
    }
}

void msg_free_all() {
    msg_list_free(game.msg_queue);
    msg_tail = nullptr;
}

int msg_write_file(const EventMessage* queue, File* f) {
    int failures = 0;
    for (const EventMessage* m = queue; m; m = m->next) {
        failures += bin_write_u8(m->type, f);
        failures += bin_write_u8(m->subject, f);
        failures += bin_write_u8(m->bits, f);
        failures += bin_write_u8(m->text_length, f);
        failures += bin_write_u32(std::uint32_t(m->value), f);
        if (m->text_length) failures += bin_write_bytes(m->text, m->text_length, f);
    }
    failures += bin_write_u8(255, f);
    return failures;
}

int msg_read_file(EventMessage*& queue, File* f) {
    EventMessage** tail = &queue;
    while (*tail) tail = &(*tail)->next;
    int failures = 0;
    for (;;) {
        std::uint8_t type = 0, subject = 0, bits = 0, length = 0;
        std::uint32_t value = 0;
        if (bin_read_u8(&type, f)) return failures + 1;  // the file ended before the end byte
        if (type == 255) return failures;
        int got = bin_read_u8(&subject, f) + bin_read_u8(&bits, f) + bin_read_u8(&length, f) + bin_read_u32(&value, f);
        char text[256];
        if (length) got += bin_read_bytes(text, length, f);
        if (got) return failures + got;  // a short record: nothing more can be trusted
        if (type > 42) {
            // No reader knows such a message; the load fails, nothing is posted.
            ++failures;
            continue;
        }
        if (EventMessage* m = message_new(bits, subject, type, length ? text : nullptr, length, std::int32_t(value))) {
            *tail = m;
            tail = &m->next;
        }
    }
}

}  // namespace pirovane
