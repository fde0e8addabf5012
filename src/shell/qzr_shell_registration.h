// The application shell's registration: the classes it makes by name and the shared
// instances whose test resets it declares. Builtin (they survive the test reset) and made
// once, whatever the number of calls. It first calls the registration of the libraries it
// links; the application calls it once at start.
#pragma once

void qzrRegisterShellClasses();
