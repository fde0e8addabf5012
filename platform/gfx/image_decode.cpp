/*
 * Checks that PNG data is complete and decodes JPEG and GIF data onto ARGB32 Cairo surfaces. The
 * PNG check walks the chunks and inflates the image data only to count its bytes, keeping no
 * pixels. The JPEG and GIF decoders test the dimensions before creating a surface and return one
 * that the caller owns, or nullptr. JPEG errors jump from the library's callbacks back to
 * jpegSurface, which cleans up there; GIF errors return as false from readFirstFrame, and
 * gifSurface releases the unfinished surface.
 */
#include "platform/gfx/image_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "platform/gfx/drawing_libraries.h"

namespace gfx::decode {

namespace {

uint32_t pngBigEndian(const unsigned char* p) {
  // Each byte is widened to unsigned before the shift, because a first byte of 0x80 or more would
  // not fit a signed int.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Bytes of filtered image data a PNG's header asks for: a filter byte and the packed pixels
// per row, for the whole image or for each of the seven interlace passes.
unsigned long long pngRawBytes(uint32_t width, uint32_t height, unsigned bitsPerPixel, bool interlaced) {
  const auto rows = [bitsPerPixel](unsigned long long w, unsigned long long h) {
    // One row of 10 pixels at 1 bit takes (10 + 7) / 8 = 2 bytes plus the filter byte, so 3. An
    // empty pass has no rows and so no filter bytes either.
    return w == 0 || h == 0 ? 0ULL : h * (1 + (w * bitsPerPixel + 7) / 8);
  };
  if (!interlaced) return rows(width, height);
  struct Pass {
    unsigned x0, y0, dx, dy;
  };
  // First column, first row and the steps between pixels for each of PNG's interlace passes.
  constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  unsigned long long total = 0;
  for (const Pass& p : kPasses) {
    // Rounds up the number of columns in the pass: for the second pass, width 5 gives (5 - 4 + 7)
    // / 8 = 1. Width 4 gives none, and the comparison keeps the unsigned subtraction from
    // wrapping.
    const unsigned long long w = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
    const unsigned long long h = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
    total += rows(w, h);
  }
  return total;
}

// Channels of a PNG colour type for a bit depth; 0 for a combination PNG does not have.
unsigned pngChannels(unsigned colourType, unsigned depth) {
  const bool oneTo16 = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
  switch (colourType) {
    case 0: return oneTo16 ? 1 : 0;
    case 2: return depth == 8 || depth == 16 ? 3 : 0;
    // A palette index is a single channel of at most 8 bits.
    case 3: return oneTo16 && depth != 16 ? 1 : 0;
    case 4: return depth == 8 || depth == 16 ? 2 : 0;
    case 6: return depth == 8 || depth == 16 ? 4 : 0;
    default: return 0;
  }
}

bool decodeSizeAllowed(long long width, long long height) {
  // The limits on each side are tested first, so the product stays small.
  return width >= 1 && height >= 1 && width <= 32767 && height <= 32767 && width * height <= kMaxDecodedPixels;
}

cairo_surface_t* newDecodeSurface(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo signals failure through the status of the surface it returns, which must be destroyed
  // even then.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// One opaque or clear ARGB32 pixel in native byte order, as Cairo keeps them.
inline std::uint32_t opaquePixel(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// ---- JPEG

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// the decoder. A premature end of the data is only a warning to libjpeg (it pads the rest
// grey); a truncated download must not pass for a picture, so it is noted and refused.
struct JpegErrors {
  // Must stay the first member: libjpeg hands back a pointer to it, and the callbacks cast that to
  // the whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool truncated = false;
};

// Also called by jpegSurface for its own refusals, so they share the cleanup at setjmp. The jump
// runs no destructors, so the functions it crosses must not hold objects that need them.
[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

void jpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  // Negative levels are warnings, the others trace messages. Warnings besides the premature end
  // are dropped and decoding goes on.
  if (level < 0 && errors->mgr.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

// Replaces libjpeg's default, which prints to stderr.
void jpegSilent(j_common_ptr) {}

// CMYK scan lines (Adobe writes them inverted) to ARGB32.
void cmykRow(const JSAMPLE* in, std::uint32_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    // From here on the values mean light let through, not ink. No ink at all (0, 0, 0, 0) becomes
    // 255 each, and 255 * 255 / 255 = 255 gives white.
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[x] = opaquePixel(c * k / 255, m * k / 255, y * k / 255);
  }
}

}  // namespace

bool pngIsWhole(std::string_view bytes, int* width, int* height) {
  static constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (!bytes.starts_with(kSignature)) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = kSignature.size();
  uint32_t w = 0, h = 0;
  unsigned colourType = 0, bitsPerPixel = 0;
  bool header = false, palette = false, interlaced = false, imageData = false, ended = false;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  unsigned long long inflated = 0;
  bool inflateFailed = false, streamEnded = false;
  unsigned char scratch[16384];
  // A chunk takes 12 bytes besides its body: length, type and checksum, 4 each. Refusals inside
  // the loop leave by break, not return, so that inflateEnd still runs; ended then stays false.
  while (!ended && bytes.size() - at >= 12) {
    const uint32_t length = pngBigEndian(data + at);
    // Compared with what is left rather than added to the position, so a huge length cannot
    // overflow.
    if (length > bytes.size() - at - 12) break;
    const unsigned char* type = data + at + 4;
    const unsigned char* body = type + 4;
    // A capital first letter, with bit 0x20 clear, marks a chunk that decoders must understand.
    // Only those have their checksum compared.
    const bool critical = (type[0] & 0x20) == 0;
    const uint32_t stored = pngBigEndian(body + length);
    if (critical && ::crc32(::crc32(0, type, 4), body, length) != stored) break;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    // The header has to come first, because the later checks depend on its colour type and depth.
    if (!header) {
      if (name != "IHDR" || length != 13) break;
      w = pngBigEndian(body);
      h = pngBigEndian(body + 4);
      const unsigned depth = body[8];
      colourType = body[9];
      const unsigned channels = pngChannels(colourType, depth);
      // PNG defines only method 0 for compression and filtering, and 0 or 1 for interlacing.
      if (w < 1 || h < 1 || w > 32767 || h > 32767 || channels == 0 || body[10] != 0 || body[11] != 0 ||
          body[12] > 1) {
        break;
      }
      bitsPerPixel = depth * channels;
      interlaced = body[12] == 1;
      header = true;
    } else if (name == "PLTE") {
      palette = true;
    } else if (name == "IDAT") {
      // Indexed pixels mean nothing without a palette, which has to precede them.
      if (colourType == 3 && !palette) break;
      imageData = true;
      // All IDAT chunks form one zlib stream, so zs carries its state from chunk to chunk. The
      // cast is needed for zlib's non-const field; inflate only reads the input.
      zs.next_in = const_cast<unsigned char*>(body);
      zs.avail_in = length;
      // Until this chunk is taken in and its output is out (a full buffer may hold back more).
      while (!streamEnded && !inflateFailed) {
        // The same buffer is overwritten on each turn, since only the amount of output matters.
        zs.next_out = scratch;
        zs.avail_out = sizeof scratch;
        const int result = inflate(&zs, Z_NO_FLUSH);
        inflated += sizeof scratch - zs.avail_out;
        if (result == Z_STREAM_END) streamEnded = true;
        else if (result == Z_BUF_ERROR) break;  // no progress possible: needs the next chunk
        else if (result != Z_OK) inflateFailed = true;
        else if (zs.avail_in == 0 && zs.avail_out != 0) break;
      }
    } else if (name == "IEND") {
      ended = true;
    }
    // Chunks of other types are stepped over as well.
    at += 12 + static_cast<std::size_t>(length);
  }
  inflateEnd(&zs);
  if (!ended || !imageData || inflateFailed) return false;
  // Catches image data that stops early in a file whose chunks are otherwise intact. A 10 x 10
  // RGBA image with 8 bits per channel needs 10 * (1 + 40) = 410 bytes; a surplus is accepted.
  if (inflated < pngRawBytes(w, h, bitsPerPixel, interlaced)) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool isJpeg(std::string_view bytes) { return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

bool isGif(std::string_view bytes) { return bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"); }

cairo_surface_t* jpegSurface(std::string_view bytes) {
  if (!isJpeg(bytes)) return nullptr;
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.mgr);
  // Set after jpeg_std_error, which fills in the defaults, and before jpeg_create_decompress,
  // which can already report an error.
  errors.mgr.error_exit = jpegFail;
  errors.mgr.emit_message = jpegMessage;
  errors.mgr.output_message = jpegSilent;
  // Only plain values live across the jump; the surface is freed on the way out.
  cairo_surface_t* volatile surface = nullptr;
  // Zero on the first pass, nonzero after a jump from any later step. The surface is assigned
  // after this point, so without volatile its value here would be indeterminate.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // The size is known once the header is read, so an oversized picture is refused before memory
  // for its pixels is taken.
  if (!decodeSizeAllowed(info.image_width, info.image_height)) jpegFail(reinterpret_cast<j_common_ptr>(&info));
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so both kinds are requested as CMYK and
  // converted by cmykRow.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  const bool inverted = cmyk && info.saw_Adobe_marker;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // On a little-endian machine an ARGB32 pixel lies in memory as B, G, R, A, so libjpeg can write
  // straight into the surface's rows and fill in opaque alpha.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
  jpeg_start_decompress(&info);
  surface = newDecodeSurface(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  if (!surface) jpegFail(reinterpret_cast<j_common_ptr>(&info));
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The CMYK row lives in libjpeg's pool, which jpeg_destroy_decompress frees on every path.
  JSAMPARRAY cmykLine =
      cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
           : nullptr;
  cairo_surface_flush(surface);
  while (info.output_scanline < info.output_height) {
    // Reading a line advances output_scanline, which therefore serves as both row index and loop
    // counter.
    unsigned char* dest = data + static_cast<std::ptrdiff_t>(stride) * info.output_scanline;
    if (cmyk) {
      jpeg_read_scanlines(&info, cmykLine, 1);
      cmykRow(cmykLine[0], reinterpret_cast<std::uint32_t*>(dest), info.output_width, inverted);
    } else {
      JSAMPROW row = dest;
      jpeg_read_scanlines(&info, &row, 1);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  // A warning does not jump, so the flag can only be judged once the rows have been read.
  if (errors.truncated) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

// ---- GIF

namespace {

struct GifCursor {
  std::string_view bytes;
  std::size_t offset = 0;
};

// Returns a short count at the end of the data, which giflib treats as a failed read.
int gifRead(GifFileType* file, GifByteType* into, int length) {
  auto* cursor = static_cast<GifCursor*>(file->UserData);
  const std::size_t left = cursor->bytes.size() - cursor->offset;
  const std::size_t n = length < 0 ? 0 : std::min(left, static_cast<std::size_t>(length));
  std::memcpy(into, cursor->bytes.data() + cursor->offset, n);
  cursor->offset += n;
  return static_cast<int>(n);
}

// Reads the first image of the file onto a clear canvas of the logical screen (the image's
// own size when the screen has none). False on any read error.
bool readFirstFrame(GifFileType* gif, cairo_surface_t*& surface) {
  // Set by a graphics control extension, which comes before the image it applies to.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;  // no image at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
      // block[0] is the length of the data after it, and a graphics control block has four bytes.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      // The remaining sub-blocks must be read to the end, or the next record type would be taken
      // from the middle of the extension.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& frame = gif->Image;
    // A frame's own colour table takes precedence over the one for the whole file.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || frame.Width <= 0 || frame.Height <= 0) return false;
    const int width = gif->SWidth > 0 ? gif->SWidth : frame.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : frame.Height;
    // Both sizes matter: the canvas decides the surface, the frame decides the line buffer and the
    // number of rows read.
    if (!decodeSizeAllowed(width, height) || !decodeSizeAllowed(frame.Width, frame.Height)) return false;
    // Handed to the caller before any row is read, so a later return of false leaves it there to
    // be released.
    surface = newDecodeSurface(width, height);
    if (!surface) return false;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::basic_string<GifPixelType> line(static_cast<std::size_t>(frame.Width), 0);
    // Interlaced images come in four passes over the rows.
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    // A frame 10 rows high arrives as rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int start = frame.Interlace ? kPassStart[pass] : 0;
      const int step = frame.Interlace ? kPassStep[pass] : 1;
      for (int row = start; row < frame.Height; row += step) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return false;
        const int y = frame.Top + row;
        // Rows outside the canvas are skipped only after being read, because the compressed lines
        // come strictly in order.
        if (y < 0 || y >= height) continue;
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(stride) * y);
        for (int col = 0; col < frame.Width; ++col) {
          const int x = frame.Left + col;
          const int index = line[static_cast<std::size_t>(col)];
          // Skipped pixels keep the clear value of the new surface. The last test keeps an index
          // beyond the colour table from reading past its end.
          if (x < 0 || x >= width || index == transparent || index >= colours->ColorCount) continue;
          const GifColorType& c = colours->Colors[index];
          out[x] = opaquePixel(c.Red, c.Green, c.Blue);
        }
      }
    }
    cairo_surface_mark_dirty(surface);
    return true;
  }
}

}  // namespace

cairo_surface_t* gifSurface(std::string_view bytes) {
  if (!isGif(bytes)) return nullptr;
  GifCursor cursor{bytes, 0};
  int error = 0;
  // The cursor comes back to gifRead as UserData, so it has to live until the file is closed.
  GifFileType* gif = DGifOpen(&cursor, gifRead, &error);
  if (!gif) return nullptr;
  cairo_surface_t* surface = nullptr;
  const bool ok = readFirstFrame(gif, surface);
  // Also releases the colour tables; the surface is separate and survives.
  DGifCloseFile(gif, &error);
  if (!ok && surface) {
    cairo_surface_destroy(surface);
    surface = nullptr;
  }
  return surface;
}

}  // namespace gfx::decode
