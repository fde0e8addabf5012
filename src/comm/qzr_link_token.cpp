/*
 * Keeps the latest token of each link type and applies it in both directions of traffic. A request
 * is framed with a copy of the token, so the table is not locked while the frame is built. An
 * answer runs through fixed stages: action, heartbeat check, header, token, body; the stage where
 * it stops decides the kind the caller sees. The table guards each call with one mutex and can be
 * used from several threads.
 */
#include "comm/qzr_link_token.h"

#include <cstdio>

#include "comm/comm_log.h"

namespace {
// Traffic lines begin with the link's type bits in hexadecimal.
std::string linkHead(int linkType) {
  // Link type 16 gives "10=" and 32 gives "20=". Eight hex digits, the equals sign and the end
  // mark need 10 bytes, so 16 suffice.
  char text[16];
  std::snprintf(text, sizeof text, "%X=", static_cast<unsigned>(linkType));
  return text;
}
std::string num(long long v) { return std::to_string(v); }
}  // namespace

QzrLinkTokenTable& QzrLinkTokenTable::shared() {
  static QzrLinkTokenTable table;
  return table;
}

std::string QzrLinkTokenTable::token(int linkType) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = tokens_.find(std::to_string(linkType));
  return it == tokens_.end() ? std::string() : it->second;
}

void QzrLinkTokenTable::setToken(int linkType, std::string_view token) {
  std::lock_guard<std::mutex> guard(lock_);
  tokens_[std::to_string(linkType)] = std::string(token);
}

// Tells a link whose token was set to empty from one never set; token() returns an empty string
// for both.
bool QzrLinkTokenTable::hasEntry(int linkType) const {
  std::lock_guard<std::mutex> guard(lock_);
  return tokens_.count(std::to_string(linkType)) > 0;
}

void QzrLinkTokenTable::reset() {
  std::lock_guard<std::mutex> guard(lock_);
  tokens_.clear();
}

std::optional<QzrRequestFrame> qzrBuildRequestFrame(sys::Value& dict, int linkType) {
  const std::string token = QzrLinkTokenTable::shared().token(linkType);
  return qzrBuildRequestFrame(dict, token);
}

QzrAnswerDelivery qzrReceiveAnswerPayload(std::string_view payload, int linkType) {
  QzrAnswerDelivery out;
  if (payload.size() < 2) return out;
  out.action = qzrReadU16(payload.data());
  // Checked before the header is parsed, so a heartbeat needs no full header and leaves the token
  // as it was.
  if (out.action == kQzrHeartbeatAction) {
    out.kind = QzrAnswerDelivery::Kind::Heartbeat;
    return out;
  }

  const std::optional<QzrPayloadHeader> header = qzrParsePayloadHeader(payload);
  if (!header) {
    if (qzrCommLogOn(2)) {
      qzrCommLog(2, linkHead(linkType) + "包头长度越界 功能号:" + num(out.action) + "=" + num(payload.size()));
    }
    return out;
  }
  QzrLinkTokenTable::shared().setToken(linkType, header->token);

  // The buffer handed on: the header as received, then the body deciphered (and inflated)
  // straight into it, the one copy of the answer on its way in.
  const std::size_t encodedLength = payload.size() - header->bodyOffset;
  const std::size_t plainLength = header->rawLength != 0 ? header->rawLength
                                  : encodedLength > 10  ? encodedLength - 10
                                                        : 0;
  // The raw length comes from the payload, so one above the cap must not size an allocation. The
  // figure is only a reservation: append still grows the buffer if it falls short.
  if (header->rawLength <= kQzrMaxRawLength) out.buffer.reserve(header->bodyOffset + plainLength);
  out.buffer.append(payload.substr(0, header->bodyOffset));
  switch (qzrAppendOpenedBody(payload, *header, out.buffer)) {
    // The kind stays Dropped, but the action is set and the new token is already stored. The
    // header bytes appended above have to go.
    case QzrPayloadStatus::BadHeader:
    case QzrPayloadStatus::DecodeFailed:
      out.buffer.clear();
      return out;
    case QzrPayloadStatus::RawTooLarge:
      if (qzrCommLogOn(2)) {
        qzrCommLog(2, linkHead(linkType) + "原始长度超限 功能号:" + num(out.action) + "=" + num(header->rawLength));
      }
      out.buffer.clear();
      out.kind = QzrAnswerDelivery::Kind::StreamFault;
      return out;
    case QzrPayloadStatus::InflateFailed:
    case QzrPayloadStatus::Ok:
      break;
  }
  out.kind = QzrAnswerDelivery::Kind::Deliver;
  return out;
}
