// Indicator lines on small series whose values are worked out by hand from each
// indicator's definition (the working is in the comments).
#include <gtest/gtest.h>

#include "chart_test_util.h"

namespace charttest {
namespace {

using Line = qzrTechPane::Line;

class Indicators : public PaneTest {};

TEST_F(Indicators, MovingAveragesPerParameterAndNoValueForABadOne) {
  owner->bars = closes({10, 20, 30, 40, 50});
  show(kTechKLine, {2, 0, 3, 60, 120}, 3);  // five parameters, three lines shown
  pane.CalculateMAParamValues();
  ASSERT_EQ(pane.ayParamsValue().size(), 3u);
  EXPECT_EQ(line(0), (Line{NV, 15, 25, 35, 45}));
  EXPECT_EQ(line(1), (Line(5, NV)));
  EXPECT_EQ(line(2), (Line{NV, NV, 20, 30, 40}));
}

TEST_F(Indicators, VolumeAveragesUseTheBarVolumes) {
  owner->bars = {flat(10, 100), flat(10, 301), flat(10, 500)};
  show(kTechVOL, {2}, 1);
  pane.CalculateMAParamValues();
  EXPECT_EQ(line(0), (Line{NV, 200, 400}));  // (100 + 301) / 2 = 200.5 truncated
}

TEST_F(Indicators, MacdWarmUpFollowsTheLongAndSignalLengths) {
  show(kTechMACD, {9, 12, 26}, 3);
  for (int i = 0; i < 25; ++i) owner->bars.push_back(flat(1000 + 7 * i));
  pane.CalculateMACDValues();
  for (const Line& l : pane.ayParamsValue()) EXPECT_EQ(l, Line(25, NV));

  owner->bars.push_back(flat(1200));  // 26 bars: a DIF at bar 25 only
  pane.CalculateMACDValues();
  EXPECT_NE(line(1)[25], NV);
  EXPECT_EQ(line(2)[25], NV);
  EXPECT_EQ(line(0)[25], NV);

  for (int i = 0; i < 8; ++i) owner->bars.push_back(flat(1200 + i));  // 34 bars
  pane.CalculateMACDValues();
  EXPECT_EQ(line(2)[32], NV);
  EXPECT_NE(line(2)[33], NV);  // DEA and the MACD bar start at 9 + 26 - 2
  EXPECT_NE(line(0)[33], NV);
}

TEST_F(Indicators, MacdUsesItsFixedFactorsAndRoundsHalvesAway) {
  // MACD(2,2,3) on prices 10, 20, 40, 30, 50 (H = L = C, so P = C):
  //   short A: 10 | (10+20)/2 = 15 | 15+(40-15)*0.1538 = 18.845 | 20.5606 | 25.0884
  //   long  B: 10 | 30 | (30+40)/3 = 23.3333 | +(30-B)*0.0741 = 23.8273 | 25.7667
  //   bar 2: DIF = -4.4883 -> -4, DEA = DIF (no value shown)
  //   bar 3: DIF = -3.2667 -> -3; DEA = (-4.4883 - 3.2667)/2 = -3.8775 -> -4; bar 2*(0.6108) -> 1
  //   bar 4: DIF = -0.6783 -> -1; DEA = -3.8775 + (DIF - DEA)*0.2 = -3.2377 -> -3; bar 5.1187 -> 5
  owner->bars = closes({10, 20, 40, 30, 50});
  show(kTechMACD, {2, 2, 3}, 3);
  pane.CalculateMACDValues();
  EXPECT_EQ(line(0), (Line{NV, NV, NV, 1, 5}));
  EXPECT_EQ(line(1), (Line{NV, NV, -4, -3, -1}));
  EXPECT_EQ(line(2), (Line{NV, NV, NV, -4, -3}));
}

TEST_F(Indicators, KdjStartsAt5000AndTakesNPlusOneBars) {
  // KDJ(9): bar 8 is 5000 on all lines. Bar 9's window is bars 0..9: HHV 30 (bar 0), LLV 10,
  // RSV = (25-10)*10000/20 = 7500; K = (7500+2*5000)/3 = 5833; D = (5833+10000)/3 = 5277;
  // J = 3*5833 - 2*5277 = 6945. A window of only bars 1..9 would give HHV 25.
  owner->bars.push_back(bar(15, 30, 10, 15));
  for (int i = 1; i < 9; ++i) owner->bars.push_back(bar(15, 20, 10, 15));
  owner->bars.push_back(bar(15, 25, 12, 25));
  show(kTechKDJ, {9}, 3);
  pane.CalculateKDJValues();
  EXPECT_EQ(line(0)[7], NV);
  EXPECT_EQ(line(0)[8], 5000);
  EXPECT_EQ(line(1)[8], 5000);
  EXPECT_EQ(line(2)[8], 5000);
  EXPECT_EQ(line(0)[9], 5833);
  EXPECT_EQ(line(1)[9], 5277);
  EXPECT_EQ(line(2)[9], 6945);
}

TEST_F(Indicators, KdjAndWrGiveZeroOnAFlatRange) {
  owner->bars = closes({10, 10, 10, 10});
  show(kTechKDJ, {2}, 3);
  pane.CalculateKDJValues();
  EXPECT_EQ(line(0)[2], (0 + 2 * 5000) / 3);  // RSV 0
  show(kTechWR, {2}, 1);
  pane.CalculateWRValues();
  EXPECT_EQ(line(0), (Line{NV, 0, 0, 0}));
}

TEST_F(Indicators, RsiAveragesRisesAndFalls) {
  // RSI(2) on closes 10, 12, 11, 14: U = 2, D = 1 at bar 2: (2*100000/3 + 5)/10 = 6667.
  // Bar 3: AU = (10*1 + 30)/2 = 20, AD = (5*1 + 0)/2 = 2.5: (20*100000/22.5 + 5)/10 = 8889.
  owner->bars = closes({10, 12, 11, 14});
  show(kTechRSI, {2}, 1);
  pane.CalculateRSIValues();
  EXPECT_EQ(line(0), (Line{NV, NV, 6667, 8889}));
}

TEST_F(Indicators, RsiOfEqualClosesIsZeroAndABadParameterLeavesEmptyLines) {
  owner->bars = closes({10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
  show(kTechRSI, {6, 12, 24}, 3);
  pane.CalculateRSIValues();
  for (std::size_t i = 6; i < 10; ++i) EXPECT_EQ(line(0)[i], 0);

  show(kTechRSI, {6, 0, 24}, 3);
  pane.CalculateRSIValues();
  ASSERT_EQ(pane.ayParamsValue().size(), 1u);
  EXPECT_TRUE(line(0).empty());
}

TEST_F(Indicators, WilliamsRFromTheHighestHighAndLowestLow) {
  // WR(3) at bar 2: HHV 12, LLV 4, close 10: (12-10)*10000/8 = 2500.
  owner->bars = {bar(8, 10, 5, 8), bar(9, 12, 6, 9), bar(10, 11, 4, 10)};
  show(kTechWR, {3}, 1);
  pane.CalculateWRValues();
  EXPECT_EQ(line(0), (Line{NV, NV, 2500}));
}

TEST_F(Indicators, BollingerBands) {
  // BOLL(2,2) on 10, 14: MID 12, variance (4+4)/2 = 4, width 2*2 = 4.
  owner->bars = closes({10, 14});
  show(kTechBOLL, {2, 2}, 3);
  pane.CalculateBOLLValues();
  EXPECT_EQ(line(0), (Line{NV, 12}));
  EXPECT_EQ(line(1), (Line{NV, 16}));
  EXPECT_EQ(line(2), (Line{NV, 8}));

  owner->bars = closes({20, 20, 20});
  pane.CalculateBOLLValues();
  EXPECT_EQ(line(0)[2], 20);
  EXPECT_EQ(line(1)[2], 20);
  EXPECT_EQ(line(2)[2], 20);
}

std::vector<qzrTechValue> wavyBars(int n) {
  std::vector<qzrTechValue> out;
  for (int i = 0; i < n; ++i) {
    const int base = 1000 + (i * 37) % 101 + i * 3;
    out.push_back(bar(base, base + 15 + i % 7, base - 12 - i % 5, base + (i % 3) * 4 - 4, 1000 + i * 10));
  }
  return out;
}

TEST_F(Indicators, DmiLineStarts) {
  owner->bars = wavyBars(25);
  show(kTechDMI, {7}, 4);
  pane.CalculateDMIValues();
  const auto firstValue = [](const Line& l) {
    for (std::size_t i = 0; i < l.size(); ++i) if (l[i] != NV) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(firstValue(line(0)), 7);
  EXPECT_EQ(firstValue(line(1)), 7);
  EXPECT_EQ(firstValue(line(2)), 14);
  EXPECT_EQ(firstValue(line(3)), 21);
}

TEST_F(Indicators, DmiDirectionalMovement) {
  // DMI(1), bar 1 against bar 0 (10/8/9): TR = max(3, 3, 0) = 3; up 2, down 0:
  // +DI = 2*10000/3 = 6666, -DI = 0, DX = 10000. ADX at bar 2 = DX of bar 2.
  owner->bars = {bar(9, 10, 8, 9), bar(10, 12, 9, 11), bar(11, 12, 7, 8)};
  // Bar 2: TR = max(5, 1, 4) = 5; up 0, down 2: +DI 0, -DI 4000, DX 10000.
  show(kTechDMI, {1}, 4);
  pane.CalculateDMIValues();
  EXPECT_EQ(line(0), (Line{NV, 6666, 0}));
  EXPECT_EQ(line(1), (Line{NV, 0, 4000}));
  EXPECT_EQ(line(2), (Line{NV, NV, 10000}));
}

TEST_F(Indicators, DmaAndItsAverage) {
  // DMA(1,2) on 10, 20, 40: bar 1: 20 - 15 = 5; bar 2: 40 - 30 = 10; AMA averages 1 value.
  owner->bars = closes({10, 20, 40});
  show(kTechDMA, {2, 1}, 2);
  pane.CalculateDMAValues();
  EXPECT_EQ(line(0), (Line{NV, 5, 10}));
  EXPECT_EQ(line(1), (Line{NV, 5, 10}));

  owner->bars = wavyBars(80);
  show(kTechDMA, {50, 10}, 2);
  pane.CalculateDMAValues();
  const auto a = pane.ayParamsValue();
  show(kTechDMA, {10, 50}, 2);
  pane.CalculateDMAValues();
  EXPECT_EQ(pane.ayParamsValue(), a);
  EXPECT_EQ(line(1)[57], NV);
  EXPECT_NE(line(1)[58], NV);  // AMA from bar L + S - 2
}

TEST_F(Indicators, TrixStartsAfterItsSmoothingAndItsAverageAfterThat) {
  std::vector<qzrTechValue> rising;
  for (int i = 0; i < 40; ++i) rising.push_back(flat(1000 + 10 * i));
  owner->bars = rising;
  show(kTechTRIX, {12, 20}, 2);
  pane.CalculateTRIXValues();
  EXPECT_EQ(line(0)[0], NV);
  EXPECT_EQ(line(0)[18], NV);
  EXPECT_NE(line(0)[19], NV);
  EXPECT_EQ(line(1)[29], NV);
  EXPECT_NE(line(1)[30], NV);
}

TEST_F(Indicators, TrixSmoothsWithTwoOverNPlusOne) {
  // TRIX(2,1): N = 2, f = 2/3, in single precision.
  //   bar 1: E1 = 1200, E2 = 1133.33, T = 1000 + f*133.33 = 1088.9 -> 1088; (1088-1000)/1000 -> 8800
  //   bar 2: E1 = 1466.67, E2 = 1355.56, T = 1088 + f*267.56 = 1266.4 -> 1266; 178/1088 -> 16360
  //   bar 3: E1 = 1755.56, E2 = 1622.22, T = 1266 + f*356.22 = 1503.5 -> 1503; 237/1266 -> 18720
  // TMA over one TRIX value is the value itself.
  owner->bars = closes({1000, 1300, 1600, 1900});
  show(kTechTRIX, {2, 1}, 2);
  pane.CalculateTRIXValues();
  EXPECT_EQ(line(0), (Line{NV, 8800, 16360, 18720}));
  EXPECT_EQ(line(1), (Line{NV, 8800, 16360, 18720}));
}

TEST_F(Indicators, TrixBarAfterAZeroAverageHasNoValue) {
  owner->bars = closes({0, 0, 0});
  show(kTechTRIX, {1, 1}, 2);
  pane.CalculateTRIXValues();
  EXPECT_EQ(line(0), (Line{NV, NV, NV}));
}

TEST_F(Indicators, BrarScalesBy20000AndGivesZeroOnFlatBars) {
  // BRAR(1), bar 1 (O 10, H 14, L 9, C 12) against close 11:
  // BR: A = 14-11 = 3, B = 11-9 = 2 -> 3*20000/2 = 30000; AR: A = 4, B = 1 -> 80000.
  owner->bars = {flat(11), bar(10, 14, 9, 12)};
  show(kTechBRAR, {1}, 2);
  pane.CalculateBRARValues();
  EXPECT_EQ(line(0), (Line{NV, 30000}));
  EXPECT_EQ(line(1), (Line{NV, 80000}));

  owner->bars = closes({10, 10, 10});
  pane.CalculateBRARValues();
  EXPECT_EQ(line(0)[2], 0);
  EXPECT_EQ(line(1)[2], 0);
}

TEST_F(Indicators, CrAndItsShiftedAverages) {
  owner->bars = wavyBars(45);
  show(kTechCR, {26, 10, 20, 40, 62}, 5);
  pane.CalculateCRValues();
  ASSERT_EQ(pane.ayParamsValue().size(), 5u);
  EXPECT_EQ(line(0)[25], NV);
  EXPECT_NE(line(0)[26], NV);
  EXPECT_EQ(line(1)[39], NV);
  // The first average of 10 stands at bar 35; moved 10/2.5 + 1 = 5 bars it shows at 40.
  float sum = 0;
  for (int j = 26; j <= 35; ++j) sum += static_cast<float>(line(0)[j]);
  EXPECT_EQ(line(1)[40], static_cast<int64_t>(sum / 10.0f));
  EXPECT_EQ(line(4), Line(45, NV));  // 26 + 62 - 1 + 25 is beyond the bars
}

TEST_F(Indicators, VrOfUnchangedClosesIs10000) {
  owner->bars = {flat(10, 500), flat(10, 700), flat(10, 900)};
  show(kTechVR, {2}, 1);
  pane.CalculateVRValues();
  EXPECT_EQ(line(0), (Line{NV, NV, 10000}));
}

TEST_F(Indicators, ObvScaleIsChosenByTheFirstBar) {
  // V0*C0/1e6 = 268435455 exactly keeps F = 1; one more unit of volume makes F = 100.
  const double exact = 268435455.0 * 1000000 / 1000;
  owner->bars = {flat(1000, exact), flat(2000, 1000000), flat(1000, 2000000), flat(1000, 5)};
  show(kTechOBV, {}, 1);
  pane.CalculateOBVValues();
  EXPECT_EQ(line(0), (Line{0, 2000, 0, 0}));

  owner->bars[0].ulTotal_h = exact + 1000;
  pane.CalculateOBVValues();
  EXPECT_EQ(line(0), (Line{0, 20, 0, 0}));
}

TEST_F(Indicators, AsiRepeatsThePreviousValueWhenTheRangeIsZero) {
  // Bar 1 (O 10, H 13, L 9, C 12) after 10/11/9/10: A = 3, B = 1, Cc = 4, D = 0,
  // X = 2 + 1 + 0 = 3, R = Cc + D/4 = 4, K = 3: SI = 3*3*50/(4*38) = 2.
  owner->bars = {bar(10, 11, 9, 10), bar(10, 13, 9, 12), flat(12), flat(12)};
  show(kTechASI, {}, 1);
  pane.CalculateASIValues();
  EXPECT_EQ(line(0)[0], NV);
  EXPECT_EQ(line(0)[1], 2);
  EXPECT_EQ(line(0)[3], line(0)[2]);
}

TEST_F(Indicators, EmvSkipsBarsWithoutRange) {
  owner->bars = {flat(10, 100), flat(12, 100), flat(13, 100)};
  show(kTechEMV, {2, 1}, 2);
  pane.CalculateEMVValues();
  EXPECT_EQ(line(0), (Line{NV, NV, 0}));
  EXPECT_EQ(line(1), (Line{NV, NV, 0}));
}

TEST_F(Indicators, WvadWeighsVolumeByTheCloseInTheRange) {
  // WVAD(1) with lDiv 100 (its value scale): bar (O 10, H 20, L 10, C 15, V 400):
  // (15-10) * 4 / 10 = 2, times 100 / 1 = 200.
  owner->bars = {bar(10, 20, 10, 15, 400)};
  show(kTechWVAD, {1}, 1);
  pane.CalculateWVADValues();
  EXPECT_EQ(line(0), (Line{200}));
}

TEST_F(Indicators, SarStartsAtTheLowestLowRising) {
  owner->bars = {bar(10, 12, 9, 11), bar(11, 13, 8, 12), bar(12, 14, 10, 13), bar(13, 15, 11, 14),
                 bar(14, 16, 12, 15), bar(15, 17, 13, 16)};
  show(kTechSAR, {4}, 4);
  pane.CalculateSARValues();
  EXPECT_EQ(line(0)[3], NV);
  EXPECT_EQ(line(0)[4], 8);  // lowest low of bars 0..3
  EXPECT_EQ(line(1)[4], 1);
  EXPECT_EQ(line(2)[4], 8);
  EXPECT_EQ(line(3)[4], NV);
  // Bar 5: HH' of bars 0..3 = 15 differs from EP 15? No: EP = 15, so AF stays 0 -> 0.02.
  // SAR = 8 + 0.02 * (15 - 8) = 8.14 -> 8; close of bar 4 (15) >= 8 keeps rising.
  EXPECT_EQ(line(0)[5], 8);
  EXPECT_EQ(line(1)[5], 1);
}

TEST_F(Indicators, CciRocAndBiasEdges) {
  owner->bars = closes({10, 10, 10, 10});
  show(kTechCCI, {3}, 1);
  pane.CalculateCCIValues();
  EXPECT_EQ(line(0), (Line{NV, NV, 0, 0}));

  owner->bars = closes({0, 10, 20});
  show(kTechROC, {1}, 1);
  pane.CalculateROCValues();
  EXPECT_EQ(line(0), (Line{NV, NV, 10000}));  // bar 1: the close a bar back is 0, no value

  // BIAS(6): bar 6 against the mean of bars 0..5: (13*6 - 60)*100/60 = 30.
  owner->bars = closes({10, 10, 10, 10, 10, 10, 13});
  show(kTechBIAS, {6, 1, 2}, 3);
  pane.CalculateBIASValues();
  EXPECT_EQ(line(0)[5], NV);
  EXPECT_EQ(line(0)[6], 30);
}

TEST_F(Indicators, ChecksThatFailLeaveNoLines) {
  owner->bars = closes({10, 11, 12});
  struct Case { int32_t id; std::vector<int32_t> params; int32_t lines; };
  for (const Case& c : {Case{kTechMACD, {9, 12}, 3}, Case{kTechKDJ, {9}, 2}, Case{kTechBOLL, {20, 0}, 3},
                        Case{kTechDMI, {0}, 4}, Case{kTechBIAS, {6, 12, 0}, 3}, Case{kTechSAR, {0}, 4}}) {
    show(c.id, c.params, c.lines);
    pane.CalculateParamValues();
    EXPECT_TRUE(pane.ayParamsValue().empty()) << c.id;
  }
  pane.setKLineZhibiao(kTechMACD);
  pane.setTechParamSet(std::nullopt);
  pane.CalculateParamValues();
  EXPECT_TRUE(pane.ayParamsValue().empty());
}

TEST_F(Indicators, NoBarsGiveEmptyLines) {
  show(kTechRSI, {6, 12}, 2);
  pane.CalculateRSIValues();
  ASSERT_EQ(pane.ayParamsValue().size(), 2u);
  EXPECT_TRUE(line(0).empty());
}

}  // namespace
}  // namespace charttest
