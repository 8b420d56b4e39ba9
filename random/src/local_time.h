// The local time of the journal's stamps, by the platform (local_time_*.cpp).
#pragma once

// Takes the zone of the stamps from a TZ value (null: TZ is not set), once
// at start-up, beside the clock reading's zone.
void RndLocalTimeSetupFrom(const char* value);
