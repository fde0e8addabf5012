// Small PDF files made in the tests: pages of chosen sizes with chosen content streams, the
// cross-reference table at the right offsets (or a page count the file does not hold).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace qzrtest {

struct PdfPage {
  double width = 300;
  double height = 144;
  // Drawing operators, e.g. "1 0 0 rg 0 0 50 50 re f" (a red square at the bottom left).
  std::string content;
};

// `trailer`: more entries of the trailer dictionary (e.g. an /Encrypt dictionary).
inline std::string makePdf(const std::vector<PdfPage>& pages, std::optional<long> claimedCount = {},
                           const std::string& trailer = {}) {
  std::vector<std::string> objects;
  std::string kids;
  const std::size_t firstPage = 3;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += fmt::format("{} 0 R ", firstPage + 2 * i);
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids,
                                claimedCount.value_or(static_cast<long>(pages.size()))));
  const std::size_t font = firstPage + 2 * pages.size();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back(fmt::format(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Contents {} 0 R /Resources << /Font << /F1 {} 0 R >> >> >>",
        pages[i].width, pages[i].height, firstPage + 2 * i + 1, font));
    objects.push_back(fmt::format("<< /Length {} >>\nstream\n{}\nendstream", pages[i].content.size(), pages[i].content));
  }
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = pdf.size();
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (std::size_t offset : offsets) pdf += fmt::format("{:010} 00000 n \n", offset);
  pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R {}>>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, trailer, xref);
  return pdf;
}

// A PDF locked by a user password the test does not know (the standard handler, revision 2).
inline std::string makeLockedPdf() {
  const std::string bytes32 = "<" + std::string(64, 'A') + ">";
  return makePdf({{300, 400, ""}}, std::nullopt,
                 "/Encrypt << /Filter /Standard /V 1 /R 2 /O " + bytes32 + " /U " + bytes32 +
                     " /P -4 >> /ID [<0123456789ABCDEF0123456789ABCDEF> <0123456789ABCDEF0123456789ABCDEF>] ");
}

}  // namespace qzrtest
