// Breaking a text into lines of a given width for the message boxes and the
// progress window.
#pragma once

namespace pirovane {

// Splits the text at CR, LF and, where a line would pass the width, at its
// last space; a word longer than the width is cut at the width. Fills at
// most maximum entries of lines (the rest of the text is dropped) and sets
// *longest to the longest line's length. The lines lie in one new block
// (mem_new) that starts at lines[0] and is the caller's to free. Returns
// the number of lines, at least 1 (an empty text is one empty line), or 0
// when no memory could be had.
int text_wrap(const char* text, char** lines, int width, int maximum, int* longest);

}  // namespace pirovane
