// Renders a quote-list screen at phone resolution (320 x 568 points at scale 2): a title bar
// with a gradient, 18 rows of CJK and Latin text with grid lines, a red/green figure column,
// a dashed separator and a tool bar. Prints frames per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/cairo_context.h"
#include "platform/gfx/recording_context.h"

namespace {

using namespace gfx;

// The names are UTF-8 bytes, three for each Han character. The A in the fourth name is written
// \x41 because a plain A after \x91 would be read as another digit of that hex escape. drawScreen
// picks a name with row % 5, so the array must keep at least five entries.
const char* const kNames[] = {"\xe4\xb8\x8a\xe8\xaf\x81\xe6\x8c\x87\xe6\x95\xb0",  // 上证指数
                              "\xe6\xb7\xb1\xe8\xaf\x81\xe6\x88\x90\xe6\x8c\x87",  // 深证成指
                              "\xe6\xb5\xa6\xe5\x8f\x91\xe9\x93\xb6\xe8\xa1\x8c",  // 浦发银行
                              "\xe4\xb8\x87\xe7\xa7\x91\x41",                          // 万科A
                              "\xe8\xb4\xb5\xe5\xb7\x9e\xe8\x8c\x85\xe5\x8f\xb0"};  // 贵州茅台

// Coordinates are points, not pixels. The three benchmarks and the sample image share this
// function, so a change to it shifts all their results.
void drawScreen(Context& ctx) {
  const double width = 320, height = 568;
  ctx.setFillColor(Color::fromHex(0x101018));
  ctx.fillRect(Rect(0, 0, width, height));

  // Title bar: gradient, title, rounded back button.
  ctx.save();
  // The gradient call takes two end points but no rectangle, so the clip is what bounds it to the
  // 64-point bar. The restore lifts the clip before the rows are drawn.
  ctx.clipToRect(Rect(0, 0, width, 64));
  ctx.drawLinearGradient({{0, Color::fromHex(0x3A4A6A)}, {1, Color::fromHex(0x1A2236)}}, {0, 0},
                         {0, 64});
  ctx.restore();
  ctx.setFillColor(Color::white());
  ctx.drawText("\xe8\x87\xaa\xe9\x80\x89\xe8\x82\xa1 (My stocks)", Rect(60, 32, 200, 22),  // 自选股
               Font::named("HelveticaNeue-Bold", 18),
               TextOptions{LineBreakMode::TruncatingTail, TextAlignment::Center, 0});
  ctx.setStrokeColor(Color::grey(0.8, 0.8));
  ctx.setLineWidth(1);
  ctx.addRoundedRect(Rect(8, 30, 44, 26), 5);
  ctx.strokePath();
  ctx.drawText("\xe8\xbf\x94\xe5\x9b\x9e", Rect(8, 34, 44, 20), Font::system(13),  // 返回
               TextOptions{LineBreakMode::Clip, TextAlignment::Center, 0});

  // Rows.
  Font nameFont = Font::named("HelveticaNeue", 16);
  Font codeFont = Font::named("HelveticaNeue", 11);
  Font figureFont = Font::named("HelveticaNeue-Bold", 15);
  for (int row = 0; row < 18; ++row) {
    // Row 0 starts at 64, right under the title bar, and row 17 at 446.5, so the rows end at 469,
    // above the trend area at 470. A step of 22.5 points is 45 whole pixels at scale 2.
    double y = 64 + row * 22.5;
    // Rows 1, 4, 7 and so on to 16 are the falling ones: 6 of the 18.
    bool up = row % 3 != 1;
    ctx.setFillColor(Color::white());
    ctx.drawText(kNames[row % 5], Point{8, y + 1}, 90, nameFont,
                 TextOptions{LineBreakMode::TruncatingTail, TextAlignment::Left, 0});
    ctx.setFillColor(Color::grey(0.6));
    ctx.drawText(std::to_string(600000 + row * 17), Point{100, y + 5}, codeFont);
    ctx.setFillColor(up ? Color::fromHex(0xFF3B30) : Color::fromHex(0x34C759));
    // The decimals run from 10 (row 0, "10.10") to 61 (row 17, "27.61"), so they need no zero
    // padding. From row 30 on they would have three digits.
    std::string price = std::to_string(10 + row) + "." + std::to_string(10 + row * 3);
    ctx.drawText(price, Rect(160, y + 2, 70, 20), figureFont,
                 TextOptions{LineBreakMode::Clip, TextAlignment::Right, 0});
    // The box takes the red or green still set for the price, so it must be filled before the
    // colour turns white for its text.
    ctx.fillRect(Rect(240, y + 2, 72, 18));
    ctx.setFillColor(Color::white());
    ctx.drawText(up ? "+1.25%" : "-0.87%", Rect(240, y + 3, 72, 18), figureFont,
                 TextOptions{LineBreakMode::Clip, TextAlignment::Center, 0});
    ctx.setStrokeColor(Color::grey(0.3));
    ctx.setLineWidth(0.5);
    ctx.strokeLine({0, y + 22}, {width, y + 22});
  }

  // A small trend line with a filled area under it.
  ctx.save();
  // Local heights 0 to 48 land at 470 to 518, just above the tool bar's top edge at 519.
  ctx.translate(0, 470);
  std::vector<Point> trend;
  // This gives 33 points, 10 apart, from x 0 to 320. Their y stays between 15 and 40, above the
  // base line at 48; the first is 27.5.
  for (int i = 0; i <= 32; ++i) trend.push_back({i * 10.0, 40 - 25 * (0.5 + 0.5 * std::sin(i * 0.4))});
  ctx.addLines(trend);
  // The two bottom corners turn the open curve into a closed area that can serve as a clip.
  ctx.lineTo({320, 48});
  ctx.lineTo({0, 48});
  ctx.closePath();
  ctx.clip();
  ctx.drawLinearGradient({{0, Color::fromHex(0xFFD60A, 0.6)}, {1, Color::fromHex(0xFFD60A, 0)}},
                         {0, 0}, {0, 48});
  // This drops both the clip and the shift; otherwise the tool bar would be drawn 470 points too
  // low and cut to the curve.
  ctx.restore();

  // Tool bar.
  ctx.setFillColor(Color::grey(0.1, 0.95));
  ctx.fillRect(Rect(0, height - 49, width, 49));
  ctx.setStrokeColor(Color::grey(0.5));
  ctx.setLineDash(0, {3, 3});
  ctx.strokeLine({0, height - 49}, {width, height - 49});
  // The empty pattern ends the dashing, so it does not carry over to later strokes.
  ctx.setLineDash(0, {});
  const char* tabs[] = {"\xe8\xa1\x8c\xe6\x83\x85", "\xe4\xba\xa4\xe6\x98\x93",  // 行情 交易
                        "\xe8\xb5\x84\xe8\xae\xaf", "\xe6\x88\x91\xe7\x9a\x84"};  // 资讯 我的
  for (int i = 0; i < 4; ++i) {
    ctx.setFillColor(i == 0 ? Color::orange() : Color::grey(0.7));
    // Each tab is 80 points wide, so a 20-point circle inset by 30 sits in its centre.
    ctx.fillEllipse(Rect(i * 80 + 30, height - 44, 20, 20));
    ctx.drawText(tabs[i], Rect(i * 80, height - 20, 80, 16), Font::system(11),
                 TextOptions{LineBreakMode::Clip, TextAlignment::Center, 0});
  }
}

// The context is made inside the loop, so its set-up and release count towards each frame's time.
void BM_RenderPhoneScreen(benchmark::State& state) {
  for (auto _ : state) {
    CairoContext ctx({320, 568}, 2);
    drawScreen(ctx);
    benchmark::DoNotOptimize(ctx);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPhoneScreen)->Unit(benchmark::kMillisecond);

// The drawing matches BM_RenderPhoneScreen, so the difference between the two times is the cost of
// encoding the PNG.
void BM_RenderAndEncodePng(benchmark::State& state) {
  for (auto _ : state) {
    CairoContext ctx({320, 568}, 2);
    drawScreen(ctx);
    benchmark::DoNotOptimize(ctx.pngBytes());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderAndEncodePng)->Unit(benchmark::kMillisecond);

void BM_RecordPhoneScreen(benchmark::State& state) {
  // Made before the loop, the metrics stay out of the timing and remain in force until the
  // function returns.
  ScopedFontMetrics metrics(std::make_shared<FixedMetrics>());
  for (auto _ : state) {
    RecordingContext ctx;
    drawScreen(ctx);
    benchmark::DoNotOptimize(ctx.ops().size());
  }
}
BENCHMARK(BM_RecordPhoneScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

// With QZR_GFX_SAMPLE=<file.png> set, also writes one rendered frame there to look at.
int main(int argc, char** argv) {
  // The sample is drawn before the benchmarks start, so it is not timed. A failed write is only
  // reported: the run goes on and the exit code is unaffected.
  if (const char* sample = std::getenv("QZR_GFX_SAMPLE")) {
    CairoContext ctx({320, 568}, 2);
    drawScreen(ctx);
    if (!ctx.writePng(sample)) std::fprintf(stderr, "could not write %s\n", sample);
  }
  benchmark::Initialize(&argc, argv);
  // Initialize takes the flags it knows out of argv, so whatever is left is unknown and ends the
  // program before anything is run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
