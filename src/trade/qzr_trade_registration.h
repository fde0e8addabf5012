// The trade library's registration: the trade form classes (base view, tool bar, row detail
// view and page) with the hooks the hub and the page base call by name, and the class hooks of
// the trading login registry. Calls the framework's registration first; made once.
#pragma once

void qzrRegisterTradeClasses();
