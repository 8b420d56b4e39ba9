// The page's input as the dialogue's keys: the bytes that the terminal
// widget sends for what is typed go through the codec's key decoder, as a
// terminal's do, and the few that a terminal turns into signals are acted
// on as such. Pure: the waiting and the clock are the caller's, so it is
// tested without a browser.
#pragma once

#include <cstdint>

#include "device.h"
#include "keys.h"

// Bytes taken at once at most.
constexpr int kWebInputMax = 256;

struct WebInput {
  int64_t listenMs;  // time spent waiting for input: the decoder's clock
  KeyDecoder decoder;
  DeviceKey keys[kKeyMaxOut];  // decoded and not yet delivered
  int keyNext;
  int keyCount;
  uint8_t bytes[kWebInputMax];  // taken and not yet decoded
  int byteNext;
  int byteCount;
};

// Starts afresh: nothing taken, nothing pending, the clock at 0. The widget
// sends UTF-8.
void WebInputStart(WebInput* input);

// Takes count bytes (at most kWebInputMax) that the widget sent together,
// after what was taken before has been delivered. Where they hold a key
// that a terminal makes a signal of, returns that signal: SIGINT for
// Ctrl-C, SIGQUIT for Ctrl-\; the bytes are then dropped, as a terminal
// drops the input that comes with one. Ctrl-Z, with which a terminal
// stops the program for its shell, is dropped alone: a tab has no shell.
// Otherwise returns 0.
int WebInputTake(WebInput* input, const uint8_t* bytes, int count);

// The next key: one decoded already, or the next that the bytes taken
// complete. False when they complete none.
bool WebInputNext(WebInput* input, DeviceKey* key);

// Milliseconds to wait for more bytes before WebInputExpire is due; -1 to
// wait for ever.
int WebInputTimeoutMs(const WebInput& input);

// Counts milliseconds spent waiting: only quiet input counts towards the
// decoder's timeout, not time the dialogue spent working.
void WebInputWaited(WebInput* input, int64_t milliseconds);

// The wait timed out: a lone ESC becomes the Escape key, an unfinished
// sequence is dropped.
void WebInputExpire(WebInput* input);
