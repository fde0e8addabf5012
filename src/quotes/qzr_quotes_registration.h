// Explicit registration of the quotes library's page classes, views made by name and hooks
// (and the libraries below it). Builtin (they survive the test reset) and made once, whatever
// the number of calls.
#pragma once

void qzrRegisterQuotesClasses();
