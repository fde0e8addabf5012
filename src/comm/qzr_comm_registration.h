// The communication library's registration: the hooks its objects answer by name (request
// headers and the trade token on the communication and answer objects, the server list's
// seeding from the configuration). Builtin (they survive the test reset) and made once,
// whatever the number of calls. The libraries it links register nothing.
#pragma once

void qzrRegisterCommClasses();
