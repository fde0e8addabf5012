// Request frames: header layout, body records, compression threshold, local keys, dollar
// references; payload headers that reach past their end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "comm/data_ext.h"
#include "comm/qzr_frame.h"
#include "wire_test_util.h"

using wiretest::recordsOf;
using wiretest::payloadOf;
using wiretest::Records;

namespace {

struct Built {
  QzrRequestFrame frame;
  QzrPayloadHeader header;
  QzrOpenedPayload opened;
  std::string payload;
};

// The dictionary is taken by reference because building a frame writes resolved references back
// into it. EXPECT_TRUE with an early return is used since ASSERT_TRUE works only in functions
// returning void; after a failure the caller gets a default Built.
Built build(sys::Value& dict, std::string_view token = {}) {
  Built b;
  auto frame = qzrBuildRequestFrame(dict, token);
  EXPECT_TRUE(frame);
  if (!frame) return b;
  b.frame = *frame;
  b.payload = payloadOf(frame->bytes);
  b.opened = qzrOpenPayload(b.payload);
  b.header = b.opened.header;
  return b;
}

}  // namespace

TEST(RequestFrame, HeartbeatHasLength22AndATenByteBody) {
  sys::Value dict = {{"Action", "46"}};
  auto frame = qzrBuildRequestFrame(dict, "");
  ASSERT_TRUE(frame);
  // 28 is the 6-byte frame head, 12 bytes of payload header (action, reserved, two zero lengths,
  // raw length) and the 10 bytes an empty body encodes to. The length field counts all but the
  // frame head: 22, or 0x16.
  ASSERT_EQ(frame->bytes.size(), 28u);
  EXPECT_EQ(frame->bytes.substr(0, 18),
            std::string("\xDD\x07\x16\x00\x00\x00\x2E\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 18));
  EXPECT_EQ(frame->action, 46);
  EXPECT_FALSE(frame->resend);
  EXPECT_FALSE(qzrdecodeddata(std::string_view(frame->bytes).substr(18)));  // empty body
}

TEST(RequestFrame, HeaderCarriesActionRequestNumberAndToken) {
  sys::Value dict = {{"action", "25026"}, {"reqno", "7=3=0=0=0=1.000"}, {"Code", "600000"}};
  // The zero byte inside the token shows that the header carries it by length and does not end it
  // at a zero.
  Built b = build(dict, std::string("tok\0en", 6));
  EXPECT_EQ(b.header.action, 25026);
  EXPECT_EQ(b.header.reserved, 0);
  EXPECT_EQ(b.header.reqno, "7=3=0=0=0=1.000");
  EXPECT_EQ(b.header.token, std::string("tok\0en", 6));
  EXPECT_EQ(b.header.rawLength, 0u);
  ASSERT_EQ(b.opened.status, QzrPayloadStatus::Ok);
  EXPECT_EQ(recordsOf(b.opened.body), (Records{{"Code", "600000"}}));
}

TEST(RequestFrame, ActionIsCutTo16BitsAndMissingFieldsSendZero) {
  struct Case { sys::Value dict; std::uint16_t action; };
  // 65537 is 0x10001, whose low 16 bits are 1. In the second case leading blanks are skipped and
  // reading stops at the x, giving -1, which is 65535 in 16 bits. Text without digits counts as 0.
  const Case cases[] = {
      {{{"Action", "65537"}}, 1},
      {{{"Action", "  -1x"}}, 65535},
      {{{"Action", "abc"}}, 0},
      {{{"Code", "1"}}, 0},
  };
  // Each case is copied because build needs a dictionary it may change. Those with only an Action
  // have an empty body, which does not decode, yet the header is still filled in.
  for (auto c : cases) {
    Built b = build(c.dict);
    EXPECT_EQ(b.header.action, c.action) << c.dict.dump();
    EXPECT_TRUE(b.header.reqno.empty());
  }
}

TEST(RequestFrame, ResendSwitchNeedsAPositiveInteger) {
  struct Case { const char* key; const char* value; bool resend; };
  const Case cases[] = {{"qzrIphoneReSend", "1", true}, {"QZRIPHONERESEND", "12", true},
                        {"qzriphoneresend", "0", false}, {"qzrIphoneReSend", "", false},
                        {"qzrIphoneReSend", "yes", false}, {"qzrIphoneReSend", "-3", false}};
  for (const Case& c : cases) {
    sys::Value dict = {{"Action", "1"}, {c.key, c.value}};
    EXPECT_EQ(build(dict).frame.resend, c.resend) << c.key << "=" << c.value;
  }
}

TEST(RequestFrame, LocalKeysAreSkippedInAnyLetterCase) {
  sys::Value dict = {{"reqno", "1"},           {"ACTION", "5"},          {"intacttoserver", "1"},
                     {"QZRIPHONERESEND", "1"}, {"qzrrequestparam", "p"}, {"QzrRequestUrl", "u"},
                     {"qzrrequestcrc", "c"},   {"Code", "600000"}};
  Built b = build(dict);
  EXPECT_EQ(recordsOf(b.opened.body), (Records{{"Code", "600000"}}));
}

TEST(RequestFrame, DollarReferencesResolveIgnoringCaseAndAreWrittenBack) {
  sys::Value dict = {{"Action", "1"}, {"Account", "($FUNDACCOUNT)"}, {"fundAccount", "88001"},
                     {"Missing", "($nothere)"}, {"Short", "($)"}};
  Built b = build(dict);
  // The key a reference points to is still sent as a record of its own. A name that is not found,
  // or an empty one, leaves the text as it was.
  EXPECT_EQ(recordsOf(b.opened.body), (Records{{"Account", "88001"}, {"Missing", "($nothere)"},
                                               {"Short", "($)"}, {"fundAccount", "88001"}}));
  // The caller's dictionary now holds the resolved value, so building from it again no longer
  // depends on the reference.
  EXPECT_EQ(dict["Account"], "88001");
  EXPECT_EQ(dict["Missing"], "($nothere)");
}

TEST(RequestFrame, KeysAreWrittenWithTheirUtf8ByteLength) {
  sys::Value dict = {{"名称", "平安"}};
  Built b = build(dict);
  const std::string& body = b.opened.body;
  ASSERT_GE(body.size(), 2u);
  // A record starts with its key length. The key has two characters of three UTF-8 bytes each,
  // hence 6 and not 2.
  EXPECT_EQ(qzrReadU16(body.data()), 6);
  EXPECT_EQ(recordsOf(body), (Records{{"名称", "平安"}}));
}

TEST(RequestFrame, ByteValuesAreSentAsBytesOtherKindsEmpty) {
  sys::Value dict = {{"Data", sys::Value::binary({0, 1, 2, 255})}, {"Number", 42}, {"Flag", true}};
  Built b = build(dict);
  // A number or flag keeps its record but with an empty value. The expected bytes need the
  // explicit length 4, since the literal starts with a zero byte and would otherwise give an empty
  // string.
  EXPECT_EQ(recordsOf(b.opened.body),
            (Records{{"Data", std::string("\0\1\2\xff", 4)}, {"Flag", ""}, {"Number", ""}}));
}

TEST(RequestFrame, BodiesAbove512BytesAreCompressedWhenThatHelps) {
  // A record "K" with a value of v bytes takes 7 + v bytes.
  std::mt19937 rng(1);
  std::string noise(506, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  struct Case { std::string value; std::uint32_t rawLength; };
  // The 7 extra bytes are the key length (2), the key (1) and the value length (4). So 505 gives
  // 512 bytes, still plain, and 506 gives 513, which is compressed. The noise also makes 513 bytes
  // but does not shrink, so it goes plain with raw length 0.
  const Case cases[] = {{std::string(505, 'a'), 0}, {std::string(506, 'a'), 513}, {noise, 0}};
  for (const Case& c : cases) {
    sys::Value dict = {{"K", c.value}};
    Built b = build(dict);
    EXPECT_EQ(b.header.rawLength, c.rawLength) << c.value.size();
    ASSERT_EQ(b.opened.status, QzrPayloadStatus::Ok);
    EXPECT_EQ(recordsOf(b.opened.body), (Records{{"K", c.value}}));
    if (c.rawLength) {
      // A small payload proves that the compressed bytes were really sent, not just the raw length
      // set.
      EXPECT_LT(b.payload.size(), 100u);
    }
  }
}

TEST(RequestFrame, FieldsTooLongForTheHeaderRefuseTheFrame) {
  // Request number, token and key each have a two-byte length, at most 65535. Cut to 16 bits,
  // 70000 would announce 4464 and shift every field after it, so no frame is built.
  sys::Value longReqno = {{"ReqNo", std::string(70000, '1')}};
  EXPECT_FALSE(qzrBuildRequestFrame(longReqno, ""));
  sys::Value plain = {{"Code", "1"}};
  EXPECT_FALSE(qzrBuildRequestFrame(plain, std::string(70000, 't')));
  sys::Value longKey = {{std::string(70000, 'k'), "v"}};
  EXPECT_FALSE(qzrBuildRequestFrame(longKey, ""));
}

TEST(PayloadHeader, FieldsReachingPastThePayloadDropIt) {
  using wiretest::u16;
  using wiretest::u32;
  const std::string good = u16(5) + u16(0) + u16(2) + "r1" + u16(3) + "tok" + u32(0);
  ASSERT_TRUE(qzrParsePayloadHeader(good));
  // A header that ends exactly at the payload's end is valid; the body offset then equals the
  // payload size.
  EXPECT_EQ(qzrParsePayloadHeader(good)->bodyOffset, good.size());
  const std::string cases[] = {
      "",
      u16(5) + u16(0),                                      // no n
      u16(5) + u16(0) + u16(9) + "r1",                      // n past the end
      u16(5) + u16(0) + u16(2) + "r1" + u16(200) + "tok" + u32(0),  // m past the end
      u16(5) + u16(0) + u16(2) + "r1",                      // no m
      u16(5) + u16(0) + u16(0) + u16(0) + "\x01\x02\x03",   // raw length cut short
      good.substr(0, good.size() - 1),
  };
  for (const std::string& payload : cases) {
    EXPECT_FALSE(qzrParsePayloadHeader(payload)) << payload.size();
    EXPECT_EQ(qzrOpenPayload(payload).status, QzrPayloadStatus::BadHeader);
  }
}

TEST(PayloadOpen, ReportsRawLengthAboveTheCapDecodeAndInflateFailures) {
  using wiretest::u16;
  using wiretest::u32;
  const std::string head = u16(9) + u16(0) + u16(0) + u16(0);
  const std::string records = std::string(600, 'z');
  // The body is not compressed data, so this status also shows that the cap is checked before any
  // inflating.
  EXPECT_EQ(qzrOpenPayload(head + u32(kQzrMaxRawLength + 1) + qzrencodeddata("x")).status,
            QzrPayloadStatus::RawTooLarge);
  EXPECT_EQ(qzrOpenPayload(head + u32(0) + qzrencodeddata("")).status, QzrPayloadStatus::DecodeFailed);
  EXPECT_EQ(qzrOpenPayload(head + u32(0) + "garbage-body").status, QzrPayloadStatus::DecodeFailed);
  // Not compressed at all, or compressed but announced one byte longer or far longer.
  EXPECT_EQ(qzrOpenPayload(head + u32(600) + qzrencodeddata(records)).status, QzrPayloadStatus::InflateFailed);
  auto frame = qzrEncodeFrame({9, 0, {}, {}}, records);
  ASSERT_TRUE(frame);
  std::string payload = payloadOf(*frame);
  // With empty request number and token the raw length sits at offset 8, after four two-byte
  // fields. A value of 600 confirms that the body was compressed, which the changes below depend
  // on.
  ASSERT_EQ(qzrReadU32(payload.data() + 8), 600u);
  EXPECT_EQ(qzrOpenPayload(payload).status, QzrPayloadStatus::Ok);
  // Only the announced length changes. 599 is too small for the inflated data and 601 is never
  // reached; the cap itself passes the size check and fails only on inflating.
  for (std::uint32_t raw : {601u, 599u, kQzrMaxRawLength}) {
    std::string bad = payload;
    bad.replace(8, 4, u32(raw));
    EXPECT_EQ(qzrOpenPayload(bad).status, QzrPayloadStatus::InflateFailed) << raw;
  }
}

TEST(BodyRecords, WalkStopsAtARecordRunningPastTheEnd) {
  using wiretest::u16;
  using wiretest::u32;
  const std::string one = u16(1) + "A" + u32(1) + "1";
  const std::string cases[] = {
      one + u16(50) + "B" + u32(0),          // key past the end
      one + u16(1) + "B" + u32(50) + "2",    // value past the end
      one + u16(3) + "BCD" + "\x01\x00",     // value length cut short
      one + "\x01\x00\x00\x00\x00",          // fewer than 6 bytes left
  };
  // The whole record ahead of the broken one is still reported, and nothing of the broken one is.
  for (const std::string& body : cases) EXPECT_EQ(recordsOf(body), (Records{{"A", "1"}}));
  // Six zero bytes are the smallest whole record, with empty key and value; the walk reports it
  // and does not take it for an end mark.
  EXPECT_EQ(recordsOf(one + u16(0) + u32(0)), (Records{{"A", "1"}, {"", ""}}));
}
