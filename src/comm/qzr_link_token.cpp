#include "comm/qzr_link_token.h"

#include <cstdio>

#include "comm/comm_log.h"

namespace {
// Traffic lines begin with the link's type bits in hexadecimal.
std::string linkHead(int linkType) {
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
  if (out.action == kQzrHeartbeatAction) {
    qzrCommLog(4, linkHead(linkType) + "收到接入心跳包46=" + num(payload.size()));
    out.kind = QzrAnswerDelivery::Kind::Heartbeat;
    return out;
  }
  qzrCommLog(4, linkHead(linkType) + "接收功能号:" + num(out.action) + "=" + num(payload.size()));

  const std::optional<QzrPayloadHeader> header = qzrParsePayloadHeader(payload);
  if (!header) {
    qzrCommLog(2, linkHead(linkType) + "包头长度越界 功能号:" + num(out.action) + "=" + num(payload.size()));
    return out;
  }
  QzrLinkTokenTable::shared().setToken(linkType, header->token);

  QzrOpenedPayload opened = qzrOpenPayload(payload);
  switch (opened.status) {
    case QzrPayloadStatus::BadHeader:
      return out;
    case QzrPayloadStatus::RawTooLarge:
      qzrCommLog(2, linkHead(linkType) + "原始长度超限 功能号:" + num(out.action) + "=" + num(header->rawLength));
      out.kind = QzrAnswerDelivery::Kind::StreamFault;
      return out;
    case QzrPayloadStatus::DecodeFailed:
      qzrCommLog(2, "数据解密失败");
      return out;
    case QzrPayloadStatus::InflateFailed:
    case QzrPayloadStatus::Ok:
      break;
  }
  out.buffer.reserve(header->bodyOffset + opened.body.size());
  out.buffer.append(payload.substr(0, header->bodyOffset));
  out.buffer.append(opened.body);
  out.kind = QzrAnswerDelivery::Kind::Deliver;
  return out;
}
