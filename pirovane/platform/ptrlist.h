// The game's one general container: a circular doubly linked list of data
// pointers through its head, with a cursor. A node owns its data (freed
// with it) or borrows it. The head stands for the position before the
// first node and after the last. Every call checks the head's reference to
// itself and refuses (0 or null, nothing changed) a head that fails it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pirovane {

struct PtrNode {
    void* data;  // in the head: the saved cursor
    PtrNode* prev;
    PtrNode* next;
    std::uint16_t flags;  // bit 0: borrowed
};
constexpr std::uint16_t ptr_borrowed = 1;

struct PtrList : PtrNode {
    PtrNode* cursor;
    PtrList* self;
};

// An empty list; out of memory ends the program.
PtrList* list_new();
// 1, or 0 without memory: a node owning a copy of size bytes of data.
int list_add_copy(PtrList* list, const void* data, std::size_t size);
// 1 or 0: a node borrowing the pointer.
int list_add(PtrList* list, void* pointer);
// 1 or 0: a node after the last; flags is its flag word.
int list_append(PtrList* list, void* pointer, std::uint16_t flags);
// The data as zero-terminated strings, byte-wise: ascending for a positive
// direction, descending for a negative one; equal ones keep their order.
void list_sort(PtrList* list, int direction);
// The cursor moves to the node whose data is given; null (and the cursor
// at the head, or staying for next and prev) when there is none.
void* list_first(PtrList* list);
void* list_last(PtrList* list);
void* list_next(PtrList* list);
void* list_prev(PtrList* list);
void* list_nth(PtrList* list, int index);
// The cursor ends at the head.
int list_count(PtrList* list);
// The data at the cursor; null while it stands at the head.
void* list_current(PtrList* list);
void list_cursor_save(PtrList* list);
void list_cursor_restore(PtrList* list);
// 1 with the cursor at the first node holding the pointer, else 0 with it
// at the head.
int list_seek(PtrList* list, const void* pointer);
// Unlinks and frees the first node holding the pointer (or the node at the
// index), with its data when it owns it. A cursor or saved cursor on the
// node goes back to the head.
void list_remove(PtrList* list, const void* pointer);
void list_remove_nth(PtrList* list, int index);
// Frees every node, the owned data and the head; 1.
int list_delete(PtrList* list);

}  // namespace pirovane
