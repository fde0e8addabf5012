// The margin library's registration: the margin page and form bases, the order page and
// form, the query and cancel pages with their lists, and the by-name setters the hub and
// the date-range page call on them. Calls the trade library's registration first; made once.
#pragma once

void qzrRegisterMarginClasses();
