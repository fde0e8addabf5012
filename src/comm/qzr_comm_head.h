// Client request headers and trade tokens. The communication object adds AddCommHead's
// fields to every request but the heartbeat (the client's identity) and AddCommJYHead's on
// the trade link (device fields, the trade login's token slot and token, the account). The
// answer object calls SetCommToken on a request match, which keeps a token the server
// returned in the slot the request named.
#pragma once
#include <cstdint>
#include <string>

#include "platform/sys/value.h"

class qzrNewMSParse;

// Class operations of the communication object.
namespace qzrCommHead {
// Common fields: "MobileCode" (when missing and the stored number is valid), "Cfrom",
// "from", "TFrom", "IphoneKey"; then AddClientInfo.
void AddCommHead(sys::Value& dict);
// Trade fields for the token kind read from the request's "tokentype".
void AddCommJYHead(sys::Value& dict);
void AddCommJYHead(sys::Value& dict, int32_t tokenType);
// The device model name for the machine identifier (unknown identifiers unchanged).
std::string deviceString();
std::string deviceStringForMachine(const std::string& machine);
// A further extension point: changes nothing.
void AddClientInfo(sys::Value& dict);
// Stores the token of a matched answer in the slot its request number names; nothing for
// an answer without a token, for trade-login answers (the sessions keep those) or while
// there is no user record.
void SetCommToken(qzrNewMSParse& answer);
}  // namespace qzrCommHead
