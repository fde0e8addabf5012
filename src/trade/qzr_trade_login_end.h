// The end of a trading login: the log-out and the return to the login after it, and the end
// the server announces with a login-ending error number. Whichever form, list, refresh tick
// or orphaned money request hears such an answer first ends the login, once: the customer is
// told why in one message that stays over the login page the return brings, and answers
// that arrive after it (another form's, the next tick's) change nothing.
#pragma once
#include <cstdint>
#include <string>

// What the customer is told when the trading login ended and the answer gave no reason.
inline constexpr const char* kQzrTradeLoginEndedText = "交易登录已经退出！";
// The same for the credit login: a credit page's end names the credit login.
inline constexpr const char* kQzrCreditLoginEndedText = "融资融券登录已经退出！";

// The name the customer knows the login a page trades under by: "融资融券登录" for the margin
// pages, "交易登录" for every other page.
const char* qzrTradeLoginNameOf(int64_t pageId);

// YES for the error numbers that end the trading login: -207001, -204009, -204007, -204001.
bool qzrIsTradeLoginEndingError(int32_t errorNo);

// The trade-login bit a page trades under: the credit login for the margin pages (3920-3999,
// 15000-15499), the ordinary login for every other page.
uint64_t qzrTradeLoginKindOf(int64_t pageId);

// Whether the login the page trades under is on.
bool qzrTradeLoginIsOn(int64_t pageId);

// Clears the login bit of the page's kind (on a margin page also the credit token), logs every
// login record out and returns to the login (qzrTradeReturnSoon).
void qzrTradeLogOut(int64_t pageId);

// 0.8 s later, the return to the login for the page id on this device
// (qzrTradeReturnAfterLogout), also when the form that asked has gone by then.
void qzrTradeReturnSoon(int64_t pageId);

// The server ended the login a page trades under (an answer carried a login-ending error
// number): when that login is still on, qzrTradeLogOut and the reason in a message box (the
// answer's message, kQzrTradeLoginEndedText, or kQzrCreditLoginEndedText on a page of the
// credit login, when it has none, and, when the other of the
// trading and credit logins was on too, kQzrBothTradeLoginsEndedText, since it ended with
// it); YES then. The questions of the ended logins' forms still open go in the same turn
// (qzrTradeCloseQuestionsOfEndedLogins), and the message adds, for each confirmation closed,
// that it was not sent ("委托未发送"). NO when the login had ended already: nothing is done or
// shown again.
bool qzrTradeEndLogin(int64_t pageId, const std::string& reason);

// The return after a log-out, for the page id and device it was started on. On a tablet, for
// a page of the trading login, the trading tab is selected and the hub gets 4799 with the
// trading tab's index; for a page of the credit login the hub gets the page id (its gate
// shows the credit login over the page on the screen, and the page again once logged in). On
// a phone the current stack goes back to its root without animation and the hub gets the
// page id (the trade-login gate; 3801, the trading login itself, for a page without an id). A
// message box still open (the reason of the log-out) is put back over the login page.
void qzrTradeReturnAfterLogout(int64_t pageId, bool pad);

// The strip index of the tablet's trading tab (the stack whose root is the tablet trade
// page); -1 when there is none.
int64_t qzrTabletTradeTabIndex();

// The pages that show forms or lists of a login that is off go: every tab's stack goes back
// to the page under the first such page (a stack's own first page stays: the tablet trading
// tab empties its content itself), and such a page in a pop-over or presented over a stack is
// dismissed. The trading and credit logins' own pages and the add-account page stay, a login
// page already open when the login ended included. A question of such a form still open goes
// too, and the customer is told, in words naming the login it was asked under, that this
// login ended and what the question did not send. Run after a login ended, whoever ended it,
// so that no form goes on showing the figures of a session that is over.
void qzrTradeCloseFormsOfEndedLogins();
