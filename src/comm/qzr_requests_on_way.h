// Server requests on their way: sent on a link and not yet answered, counted over every
// communication object (heartbeats left out). A scripted walk at its quick pace waits for
// none to be left before it goes on.
#pragma once
#include <cstddef>

// Requests sent (the link took them) and not yet answered. An answer counts against the
// oldest request of its object; a link that fails or is freed leaves none counted.
std::size_t qzrRequestsOnTheirWay();
