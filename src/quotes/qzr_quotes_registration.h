// The quote pages' registration: the classes they make by name and the operations lower
// libraries call on them by name. Builtin (they survive the test reset) and made once,
// whatever the number of calls. It first calls the registration of the libraries it links.
#pragma once

void qzrRegisterQuotesClasses();
