// What the files that make a description share: the text that holds its
// strings, and its colours.
#pragma once

#include <string>
#include <string_view>

#include "description.h"

// Adds bytes to the description's text and gives their slice, the plain
// SGR they hold marked as DescSlice tells; a NUL follows them, so that a
// format can be read as a C string.
DescSlice DescStore(TerminalDescription* d, std::string_view bytes);

// Expands format with params[0..count) into scratch, as DescExpand does;
// scratch grows from a small room to the database's limit on a whole
// entry where the expansion does not fit, so that the usual short ones
// cost no large room made and cleared.
int DescExpandInto(const char* format, const int* params, int count, std::string* scratch);

// The colours, all or none (description_colour.cpp): setaf for the sixteen
// text-mode colours (eight, bright as bold, below 16 colours without
// direct colour), setab for eight, each as DescFromEntry tells; then the
// attribute bits the terminal shows. scratch holds any expansion.
void DescPrepareColours(TerminalDescription* d, const DescEntry& entry, std::string* scratch);
