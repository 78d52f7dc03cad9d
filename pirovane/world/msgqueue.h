// The event message queue: every rule that affects a player posts a message
// here; players read them at the start of their turns, and a message stays
// until every recipient has read it and his turn has ended.
#pragma once
#include <cstdint>

#include "pirovane/world/binio.h"

namespace pirovane {

struct EventMessage {
    std::uint8_t type;         // 0..42
    std::uint8_t subject;      // the player the message is about
    std::uint8_t bits;         // bit p: player p receives it; bit 4 + p: he has read it
    std::uint8_t text_length;  // 0 for none; counts the terminator when the text was given zero-terminated
    std::int32_t value;
    EventMessage* next;
    char* text;                // in the same block, always zero-terminated
};

void msg_post(int recipients, int subject, int type, const char* text, int length, std::int32_t value);
void msg_purge_read();
void msg_free_all();
// Every message of a queue freed; the queue left empty.
void msg_list_free(EventMessage*& queue);
// A saved game's message block: each message of the queue, then the end
// byte 255.
int msg_write_file(const EventMessage* queue, File* f);
// Reads a message block onto the end of a queue.
int msg_read_file(EventMessage*& queue, File* f);

}  // namespace pirovane
