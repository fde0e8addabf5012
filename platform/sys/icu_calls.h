// ICU (the date formats, case mapping and the GBK and other converters) as the system
// library calls it. This is the only header of the library that includes ICU's, and every
// file that calls ICU includes it (.cpp files only).
//
// ICU is opened on the first call rather than linked: its two libraries hold some 11,000
// relocations the dynamic loader would otherwise apply at every start, before main(), though
// start-up does not call them. Each call goes through a table of ICU's C functions filled
// once: write `icucalls::calls().udat_open_(...)`. A function the code starts to call must be
// added to QZR_ICU_FUNCTIONS (the build fails until it is).
#pragma once

#include <unicode/stringoptions.h>
#include <unicode/ucal.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

// ICU's names are macros for the versioned names the libraries export (udat_open_72); the
// table's members keep the plain names, and the symbols are looked up by the versioned ones.
#define QZR_ICU_FUNCTIONS(X) \
  X(UCNV_FROM_U_CALLBACK_STOP) \
  X(UCNV_TO_U_CALLBACK_STOP) \
  X(u_strCaseCompare) \
  X(u_strToLower) \
  X(u_strToUpper) \
  X(ucal_close) \
  X(ucal_getHostTimeZone) \
  X(ucal_getTimeZoneID) \
  X(ucal_open) \
  X(ucnv_close) \
  X(ucnv_fromUChars) \
  X(ucnv_open) \
  X(ucnv_setFromUCallBack) \
  X(ucnv_setToUCallBack) \
  X(ucnv_toUChars) \
  X(udat_close) \
  X(udat_formatForFields) \
  X(udat_open) \
  X(udat_parse) \
  X(udat_setLenient)

namespace sys::icucalls {

struct Calls {
#define QZR_ICU_MEMBER(name) decltype(&::name) name##_ = nullptr;
  QZR_ICU_FUNCTIONS(QZR_ICU_MEMBER)
#undef QZR_ICU_MEMBER
};

// Opens ICU and finds every function. A process without it cannot format a date or convert
// text, so it stops there with a message naming what is missing.
Calls loadCalls();

inline const Calls& calls() {
  static const Calls loaded = loadCalls();
  return loaded;
}

}  // namespace sys::icucalls
