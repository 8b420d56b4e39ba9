// A capability string expanded into the form the renderer sends, shared by
// the description's preparation and the renderer's cache of cursor moves.
#pragma once

#include "description.h"

// Expands format with params[0..count) into out, padding left out, and
// marks whether the result is a plain SGR. False, with out empty, where the
// format is absent, its expansion fails, or the result is longer than
// kDescMaxString.
bool DescSendable(const DescFormat& format, const int* params, int count, DescString* out);
