// A network namespace of the calling process's own with its loopback up, so a benchmark can
// run qzr-sim on its fixed demo ports beside anything else on the machine.
#pragma once

namespace qzrbench {

// false when not allowed (no privilege to make the namespace, or the loopback stays down).
bool enterOwnNetwork();

}  // namespace qzrbench
