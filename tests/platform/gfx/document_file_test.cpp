// Document files for previews: PDF pages sized and rendered at the asked resolution within
// the caps; pictures and text told apart; damaged, hostile and unknown files refused with a
// reason instead of a crash or a hang.
#include "platform/gfx/document_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/sys/encoding.h"
#include "platform/sys/file.h"
#include "support/pdf_fixture.h"
#include "support/temp_dir.h"

namespace gfx {
namespace {

using qzrtest::makePdf;
using Kind = DocumentFile::Kind;

// A red square at the bottom left of a 300 x 144 page, the rest white.
const std::string kRedCorner = "1 0 0 rg 0 0 50 50 re f";

bool near(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 0.05 && std::abs(a.g - b.g) < 0.05 && std::abs(a.b - b.b) < 0.05;
}

TEST(PdfDocumentTest, PagesAreSizedAndRenderedAtTheAskedResolution) {
  ASSERT_TRUE(PdfDocument::available());
  auto pdf = PdfDocument::open(makePdf({{300, 144, kRedCorner}, {200, 400, "0 0 1 rg 0 350 200 50 re f"}}));
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->pageCount(), 2);
  EXPECT_FALSE(pdf->pageListCut());
  EXPECT_EQ(pdf->pageSize(0), (Size{300, 144}));
  EXPECT_EQ(pdf->pageSize(1), (Size{200, 400}));
  EXPECT_EQ(pdf->pageSize(2), Size{});

  ImagePtr first = pdf->renderPage(0, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelWidth(), 600);
  EXPECT_EQ(first->pixelHeight(), 288);
  EXPECT_EQ(first->size(), (Size{300, 144}));
  EXPECT_TRUE(near(first->pixel(20, 270), Color::red())) << "the page's bottom left";
  EXPECT_TRUE(near(first->pixel(580, 10), Color::white())) << "paper elsewhere";

  ImagePtr second = pdf->renderPage(1, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->pixelHeight(), 400);
  EXPECT_TRUE(near(second->pixel(100, 20), Color::blue())) << "the band at the page's top";
  EXPECT_FALSE(pdf->renderPage(2, 1));
  EXPECT_FALSE(pdf->renderPage(-1, 1));
}

TEST(PdfDocumentTest, RenderingStaysWithinThePixelCaps) {
  struct Case {
    Size page;
    double wanted;
    double resolution;  // what is used
  };
  const double longSide = PdfDocument::kMaxRenderSide / 14400.0;
  const Case cases[] = {
      {{300, 144}, 2, 2},
      {{14400, 100}, 2, longSide},  // the long side decides
      {{4000, 4000}, 2, std::sqrt(double(PdfDocument::kMaxRenderPixels)) / 4000},  // the area decides
      {{300, 144}, 0, 1},
      {{300, 144}, -3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page.width << "x" << c.page.height << " at " << c.wanted);
    const double r = PdfDocument::cappedResolution(c.page, c.wanted);
    EXPECT_NEAR(r, c.resolution, 1e-9);
    EXPECT_LE(c.page.width * r * c.page.height * r, double(PdfDocument::kMaxRenderPixels) + 1);
    EXPECT_LE(std::max(c.page.width, c.page.height) * r, PdfDocument::kMaxRenderSide + 1e-6);
  }
  auto pdf = PdfDocument::open(makePdf({{14400, 100, kRedCorner}}));
  ASSERT_TRUE(pdf);
  ImagePtr wide = pdf->renderPage(0, 4);
  ASSERT_TRUE(wide);
  EXPECT_LE(wide->pixelWidth(), PdfDocument::kMaxRenderSide);
  EXPECT_EQ(wide->size().width, 14400);
}

class DocumentFileTest : public testing::Test {
protected:
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    auto path = dir.path() / name;
    EXPECT_TRUE(sys::writeFileAtomic(path, bytes));
    return path;
  }
  qzrtest::TempDir dir;
};

TEST_F(DocumentFileTest, EachKindIsToldApartAndDamagedOrHostileFilesAreRefused) {
  const std::string report = makePdf({{300, 144, kRedCorner}});
  const std::string png = *Image::solid(Color::red(), {40, 20})->pngBytes();
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    int pages;  // PDF pages offered
  };
  const std::vector<Case> cases = {
      {"report.pdf", report, Kind::Pdf, 1},
      // A PDF is a PDF by its signature, whatever its name says.
      {"查看资讯.dat", report, Kind::Pdf, 1},
      {"cut-in-header.pdf", report.substr(0, 12), Kind::Unpreviewable, 0},
      {"cut-before-page.pdf", report.substr(0, report.find("3 0 obj")), Kind::Unpreviewable, 0},
      {"garbage.pdf", std::string(4096, '\x9c') + "garbage", Kind::Unpreviewable, 0},
      {"signature-then-garbage.pdf", "%PDF-1.7\n" + std::string(2048, '\x01'), Kind::Unpreviewable, 0},
      {"empty.pdf", "", Kind::Unpreviewable, 0},
      // An empty media box: poppler gives the page its default size.
      {"empty-media-box.pdf", makePdf({{0, 0, kRedCorner}}), Kind::Pdf, 1},
      // Page counts the file does not hold: only pages that are there are offered; a count
      // the file is far too small for is not believed at all.
      {"claims-five.pdf", makePdf({{300, 144, kRedCorner}}, 5), Kind::Pdf, 1},
      {"claims-a-million.pdf", makePdf({{300, 144, kRedCorner}}, 1000000), Kind::Unpreviewable, 0},
      {"huge-page.pdf", makePdf({{1e9, 1e9, kRedCorner}}), Kind::Pdf, 1},
      {"chart.png", png, Kind::Picture, 0},
      {"chart.jpg", png, Kind::Picture, 0},  // decoded by its signature
      {"cut.png", png.substr(0, png.size() / 2), Kind::Unpreviewable, 0},
      {"notes.txt", "第一行\nsecond line\n", Kind::Text, 0},
      {"notes-gbk.txt", *sys::encodeGB18030("公告：停牌\n"), Kind::Text, 0},
      {"README", "plain words, no extension", Kind::Text, 0},
      {"binary.txt", std::string("ab\0cd", 5), Kind::Unpreviewable, 0},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9), Kind::Unpreviewable, 0},
      {"letter.doc", "words that are not read", Kind::Unpreviewable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFile file = DocumentFile::open(write(c.name, c.bytes));
    EXPECT_EQ(file.kind, c.kind) << file.why;
    EXPECT_EQ(file.name, c.name);
    EXPECT_EQ(file.size, c.bytes.size());
    if (c.kind == Kind::Pdf) {
      ASSERT_TRUE(file.pdf);
      EXPECT_EQ(file.pdf->pageCount(), c.pages);
      EXPECT_LE(file.pdf->pageSize(0).width, PdfDocument::kMaxPageSide);
      EXPECT_TRUE(file.pdf->renderPage(0, 2)) << "every offered page renders";
    }
    if (c.kind == Kind::Unpreviewable) EXPECT_FALSE(file.why.empty());
  }
}

TEST_F(DocumentFileTest, OnlyTheFirstPagesOfALongPdfAreOffered) {
  const int pages = PdfDocument::kMaxPages + 1;
  DocumentFile file = DocumentFile::open(write("long.pdf", makePdf(std::vector<qzrtest::PdfPage>(pages))));
  ASSERT_EQ(file.kind, Kind::Pdf) << file.why;
  EXPECT_EQ(file.pdf->pageCount(), PdfDocument::kMaxPages);
  EXPECT_TRUE(file.pdf->pageListCut());
  EXPECT_TRUE(file.pdf->renderPage(PdfDocument::kMaxPages - 1, 1));
}

TEST_F(DocumentFileTest, TextIsReadAsUtf8OrGb18030) {
  EXPECT_EQ(DocumentFile::open(write("a.txt", "\xEF\xBB\xBFhello\n")).text, "hello\n") << "the mark is dropped";
  EXPECT_EQ(DocumentFile::open(write("b.txt", *sys::encodeGB18030("停牌公告"))).text, "停牌公告");
  EXPECT_EQ(DocumentFile::open(write("d.txt", "\xFF\xFE" + sys::encodeUtf16LE("分红"))).text, "分红");
}

TEST_F(DocumentFileTest, MissingAndOversizedFilesAreRefusedUnread) {
  EXPECT_EQ(DocumentFile::open(dir.path() / "missing.pdf").kind, Kind::Unpreviewable);
  const auto big = write("big.txt", std::string(DocumentFile::kMaxTextBytes + 1, 'a'));
  DocumentFile file = DocumentFile::open(big);
  EXPECT_EQ(file.kind, Kind::Unpreviewable);
  EXPECT_EQ(file.size, DocumentFile::kMaxTextBytes + 1) << "the size is still told";
}

// What the preview says of each file it refuses, by the reason it refused it.
TEST_F(DocumentFileTest, EachRefusalSaysWhyInTheCustomersWords) {
  const std::string png = *Image::solid(Color::red(), {40, 20})->pngBytes();
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: the file is not there
    const char* told;
  } cases[] = {
      {"missing.pdf", std::nullopt, "文件不存在"},
      {"missing.txt", std::nullopt, "文件不存在"},
      {"empty.txt", "", "文件为空"},
      {"big.txt", std::string(DocumentFile::kMaxTextBytes + 1, 'a'), "文件过大"},
      // A file named as text whose bytes are not text is damaged; one without a name of a
      // kind is simply not something the preview shows.
      {"binary.txt", std::string("ab\0cd", 5), "文件已损坏"},
      {"controls.log", "line\x01\x02\x03", "文件已损坏"},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9), "不支持此类文件"},
      {"cut.png", png.substr(0, png.size() / 2), "文件已损坏"},
      {"letter.doc", "words that are not read", "不支持此类文件"},
      {"locked.pdf", qzrtest::makeLockedPdf(), "文件有密码保护"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = c.bytes ? write(c.name, *c.bytes) : dir.path() / c.name;
    const DocumentFile file = DocumentFile::open(path);
    EXPECT_EQ(file.kind, Kind::Unpreviewable);
    EXPECT_EQ(documentProblemText(file.problem), c.told) << file.why;
  }
}

TEST(DocumentSizeTextTest, BytesAsPeopleReadThem) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 字节"}, {588, "588 字节"}, {1023, "1023 字节"}, {1024, "1.0 KB"}, {12595, "12.3 KB"},
      {5u * 1024 * 1024 + 512 * 1024, "5.5 MB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(documentSizeText(bytes), text) << bytes;
}

}  // namespace
}  // namespace gfx
