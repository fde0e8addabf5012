// Explicit registration of the web library's classes and hooks (and the libraries below).
#pragma once

void qzrRegisterWebClasses();
