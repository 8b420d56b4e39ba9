// The page's input as the dialogue's keys.
#include "web_input.h"

#include <csignal>

namespace {

// The keys that a terminal in raw mode with signals kept acts on itself.
constexpr uint8_t kInterrupt = 0x03;  // Ctrl-C
constexpr uint8_t kQuit = 0x1C;       // Ctrl-"\"
constexpr uint8_t kSuspend = 0x1A;    // Ctrl-Z

// Overwrites whatever is queued, so it may run only once keyNext has reached keyCount; otherwise
// undelivered keys are lost.
void QueueKeys(WebInput* input, int count) {
  input->keyNext = 0;
  input->keyCount = count;
}

}  // namespace

void WebInputStart(WebInput* input) {
  *input = WebInput{};
  KeyInit(&input->decoder, true);
}

int WebInputTake(WebInput* input, const uint8_t* bytes, int count) {
  input->byteNext = 0;
  input->byteCount = 0;
  for (int i = 0; i < count && i < kWebInputMax; ++i) {
    if (bytes[i] == kInterrupt || bytes[i] == kQuit) {
      // Discards the bytes already stored from this batch too, not just the signal byte.
      input->byteCount = 0;
      return bytes[i] == kInterrupt ? SIGINT : SIGQUIT;
    }
    // Closes the gap: 'a', Ctrl-Z, 'b' is stored as 'a', 'b' with byteCount 2.
    if (bytes[i] != kSuspend) input->bytes[input->byteCount++] = bytes[i];
  }
  return 0;
}

bool WebInputNext(WebInput* input, DeviceKey* key) {
  // A byte may complete no key, leaving the queue empty, so feeding goes on; it stops at the first
  // byte that yields keys, before they could be overwritten.
  while (input->keyNext == input->keyCount && input->byteNext < input->byteCount)
    QueueKeys(input, KeyFeed(&input->decoder, input->bytes[input->byteNext++], input->listenMs, input->keys));
  if (input->keyNext == input->keyCount) return false;
  *key = input->keys[input->keyNext++];
  return true;
}

int WebInputTimeoutMs(const WebInput& input) { return KeyTimeoutMs(input.decoder, input.listenMs); }

void WebInputWaited(WebInput* input, int64_t milliseconds) { input->listenMs += milliseconds; }

void WebInputExpire(WebInput* input) { QueueKeys(input, KeyExpire(&input->decoder, input->listenMs, input->keys)); }
