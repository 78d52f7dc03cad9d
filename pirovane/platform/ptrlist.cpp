/*
 * Keeps pointers in a circular doubly linked list whose head is itself a node, so an empty list is
 * a head linked to itself. One cursor per list serves the walking, seeking and indexing calls, and
 * resting on the head means no current item. Each node's flags say whether the list owns its data,
 * which decides what removal frees. Calls on a list that fails the self check do nothing and
 * return null or 0.
 */
#include "pirovane/platform/ptrlist.h"

#include <cstring>
#include <utility>

#include "pirovane/platform/fatal.h"
#include "pirovane/platform/memory.h"

namespace pirovane {

namespace {

// list_new points self at the list and list_delete clears it, so null or a block without that mark
// is turned away.
bool sound(const PtrList* list) { return list && list->self == list; }

// The head's data field holds the saved cursor, not an item, so the head must read as null.
void* data_of(PtrList* list, PtrNode* node) { return node == list ? nullptr : node->data; }

void node_free(PtrList* list, PtrNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // The cursor and the saved cursor never stay on a freed node.
    if (list->cursor == node) list->cursor = list;
    // With the slot empty, a later list_cursor_restore leaves the cursor where it is.
    if (list->data == node) list->data = nullptr;
    // Data is freed with its node unless it was added as borrowed.
    if (!(node->flags & ptr_borrowed)) mem_delete(node->data);
    mem_delete(node);
}

// Counts from 0: index 2 passes two nodes and returns the third. Past the end gives null.
PtrNode* node_at(PtrList* list, int index) {
    if (index < 0) return nullptr;
    for (PtrNode* n = list->next; n != list; n = n->next) {
        if (index-- == 0) return n;
    }
    return nullptr;
}

}  // namespace

PtrList* list_new() {
    auto* list = static_cast<PtrList*>(mem_new(sizeof(PtrList)));
    if (!list) fatal_exit("Critically short on memory!!!");
    list->data = nullptr;
    list->prev = list->next = list;
    list->flags = 0;
    // From the head, list_next reaches the first item and list_prev the last.
    list->cursor = list;
    list->self = list;
    return list;
}

// Links the node between the tail and the head. Without ptr_borrowed the list takes ownership, but
// on a return of 0 the pointer is still the caller's.
int list_append(PtrList* list, void* pointer, std::uint16_t flags) {
    if (!sound(list)) return 0;
    auto* node = static_cast<PtrNode*>(mem_new(sizeof(PtrNode)));
    if (!node) return 0;
    node->data = pointer;
    node->flags = flags;
    node->prev = list->prev;
    node->next = list;
    list->prev->next = node;
    list->prev = node;
    return 1;
}

int list_add(PtrList* list, void* pointer) { return list_append(list, pointer, ptr_borrowed); }

int list_add_copy(PtrList* list, const void* data, std::size_t size) {
    if (!sound(list)) return 0;
    void* copy = mem_new(size);
    if (!copy) return 0;
    std::memcpy(copy, data, size);
    if (list_append(list, copy, 0)) return 1;
    // The append failed, so no node owns the copy.
    mem_delete(copy);
    return 0;
}

// Bubble sort by strcmp, ascending for a positive direction, descending for a negative one. Items
// must be zero-terminated strings. Equal ones are not exchanged, so the passes come to an end.
void list_sort(PtrList* list, int direction) {
    if (!sound(list) || direction == 0) return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (PtrNode* a = list->next; a != list && a->next != list; a = a->next) {
            PtrNode* b = a->next;
            int order = std::strcmp(static_cast<const char*>(a->data), static_cast<const char*>(b->data));
            if (direction > 0 ? order > 0 : order < 0) {
                std::swap(a->data, b->data);
                // Flags travel with the data, or the wrong pointer would be freed later. The nodes
                // stay put, so the cursor may then show another item.
                std::swap(a->flags, b->flags);
                exchanged = true;
            }
        }
    }
}

void* list_first(PtrList* list) {
    if (!sound(list)) return nullptr;
    list->cursor = list->next;
    return data_of(list, list->cursor);
}

void* list_last(PtrList* list) {
    if (!sound(list)) return nullptr;
    list->cursor = list->prev;
    return data_of(list, list->cursor);
}

// At the last item the cursor stays there, so list_current still returns that item after the null.
void* list_next(PtrList* list) {
    if (!sound(list) || list->cursor->next == list) return nullptr;
    list->cursor = list->cursor->next;
    return list->cursor->data;
}

void* list_prev(PtrList* list) {
    if (!sound(list) || list->cursor->prev == list) return nullptr;
    list->cursor = list->cursor->prev;
    return list->cursor->data;
}

void* list_nth(PtrList* list, int index) {
    if (!sound(list)) return nullptr;
    PtrNode* node = node_at(list, index);
    list->cursor = node ? node : list;
    return node ? node->data : nullptr;
}

int list_count(PtrList* list) {
    if (!sound(list)) return 0;
    int n = 0;
    for (PtrNode* p = list->next; p != list; p = p->next) ++n;
    // Counting loses the caller's place: save the cursor first when counting in mid-walk.
    list->cursor = list;
    return n;
}

void* list_current(PtrList* list) { return sound(list) ? data_of(list, list->cursor) : nullptr; }

// There is one slot, so a second save replaces the first.
void list_cursor_save(PtrList* list) {
    if (sound(list)) list->data = list->cursor;
}

void list_cursor_restore(PtrList* list) {
    if (sound(list) && list->data) list->cursor = static_cast<PtrNode*>(list->data);
}

// Compares addresses, not contents. A miss puts the cursor on the head.
int list_seek(PtrList* list, const void* pointer) {
    if (!sound(list)) return 0;
    for (PtrNode* p = list->next; p != list; p = p->next) {
        if (p->data == pointer) {
            list->cursor = p;
            return 1;
        }
    }
    list->cursor = list;
    return 0;
}

void list_remove(PtrList* list, const void* pointer) {
    if (!sound(list)) return;
    for (PtrNode* p = list->next; p != list; p = p->next) {
        if (p->data == pointer) {
            node_free(list, p);
            // Only the first match goes, and p is freed by now, so the loop cannot go on from it.
            return;
        }
    }
}

void list_remove_nth(PtrList* list, int index) {
    if (!sound(list)) return;
    if (PtrNode* node = node_at(list, index)) node_free(list, node);
}

int list_delete(PtrList* list) {
    if (!sound(list)) return 0;
    while (list->next != list) node_free(list, list->next);
    // Drops the mark that sound looks for before the head itself is freed.
    list->self = nullptr;
    mem_delete(list);
    return 1;
}

}  // namespace pirovane
