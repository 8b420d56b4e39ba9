// Compiled with one layer's include path and the header named by
// PROBE_HEADER: whether that header is within the layer's reach.
#include PROBE_HEADER
