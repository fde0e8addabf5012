// Time readings of the wire layer.
#pragma once

namespace qzrwire {

// Seconds since the start of the UTC day of t (seconds since 1970), fraction kept.
double secondsOfUtcDay(double secondsSince1970);

// Seconds since midnight UTC now, on sys::Clock.
double secondsSinceMidnightUtc();

}  // namespace qzrwire
