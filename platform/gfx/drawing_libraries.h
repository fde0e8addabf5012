// The drawing libraries (Pango, Cairo, libjpeg and giflib) as the drawing library calls
// them. This is the only header of the library that includes theirs, and every file that
// calls them includes it (.cpp files only).
//
// The libraries are opened on the first call rather than linked: with their dependencies
// (GLib, HarfBuzz, fontconfig, FreeType, X11 and more) they are about forty shared
// libraries a run that never draws would map and link at start. Each call goes through a
// table of their functions filled once; the names below stand for the table's entries, so
// calls read as plain library calls. A function the drawing code starts to call must be
// added to QZR_DRAWING_FUNCTIONS and given its #define at the end (the link fails until it
// is).
#pragma once

#include <cstddef>
#include <cstdio>

#include <cairo.h>
#include <gif_lib.h>
// libjpeg's headers need stdio's FILE and size_t declared before them.
#include <jpeglib.h>
#include <jerror.h>
#include <pango/pangocairo.h>

// One list feeds two expansions: Calls turns each name into a pointer field, and loadCalls turns
// the same name into a lookup, so a field cannot exist without being bound. A name must be a
// function, not a macro, declared by one of the headers above, because its type is taken from that
// declaration. Every entry but the last ends in a backslash; a name added at the end needs one on
// the line before it.
#define QZR_DRAWING_FUNCTIONS(X) \
  X(cairo_clip) \
  X(cairo_close_path) \
  X(cairo_create) \
  X(cairo_curve_to) \
  X(cairo_destroy) \
  X(cairo_fill) \
  X(cairo_font_options_create) \
  X(cairo_font_options_destroy) \
  X(cairo_font_options_set_antialias) \
  X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style) \
  X(cairo_get_matrix) \
  X(cairo_get_source) \
  X(cairo_image_surface_create) \
  X(cairo_image_surface_create_from_png_stream) \
  X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_format) \
  X(cairo_image_surface_get_height) \
  X(cairo_image_surface_get_stride) \
  X(cairo_image_surface_get_width) \
  X(cairo_line_to) \
  X(cairo_matrix_init) \
  X(cairo_matrix_init_scale) \
  X(cairo_matrix_multiply) \
  X(cairo_matrix_translate) \
  X(cairo_move_to) \
  X(cairo_new_path) \
  X(cairo_paint) \
  X(cairo_paint_with_alpha) \
  X(cairo_pattern_add_color_stop_rgba) \
  X(cairo_pattern_create_for_surface) \
  X(cairo_pattern_create_linear) \
  X(cairo_pattern_destroy) \
  X(cairo_pattern_set_extend) \
  X(cairo_pattern_set_filter) \
  X(cairo_pattern_set_matrix) \
  X(cairo_pop_group_to_source) \
  X(cairo_push_group) \
  X(cairo_rectangle) \
  X(cairo_restore) \
  X(cairo_save) \
  X(cairo_scale) \
  X(cairo_set_antialias) \
  X(cairo_set_dash) \
  X(cairo_set_fill_rule) \
  X(cairo_set_line_cap) \
  X(cairo_set_line_join) \
  X(cairo_set_line_width) \
  X(cairo_set_matrix) \
  X(cairo_set_miter_limit) \
  X(cairo_set_operator) \
  X(cairo_set_source) \
  X(cairo_set_source_rgba) \
  X(cairo_set_source_surface) \
  X(cairo_stroke) \
  X(cairo_surface_create_for_rectangle) \
  X(cairo_surface_destroy) \
  X(cairo_surface_flush) \
  X(cairo_surface_mark_dirty) \
  X(cairo_surface_status) \
  X(cairo_surface_write_to_png_stream) \
  X(cairo_translate) \
  X(DGifCloseFile) \
  X(DGifExtensionToGCB) \
  X(DGifGetExtension) \
  X(DGifGetExtensionNext) \
  X(DGifGetImageDesc) \
  X(DGifGetLine) \
  X(DGifGetRecordType) \
  X(DGifOpen) \
  X(g_object_unref) \
  X(g_utf8_validate) \
  X(jpeg_CreateDecompress) \
  X(jpeg_destroy_decompress) \
  X(jpeg_finish_decompress) \
  X(jpeg_mem_src) \
  X(jpeg_read_header) \
  X(jpeg_read_scanlines) \
  X(jpeg_start_decompress) \
  X(jpeg_std_error) \
  X(pango_attr_background_alpha_new) \
  X(pango_attr_background_new) \
  X(pango_attr_foreground_alpha_new) \
  X(pango_attr_foreground_new) \
  X(pango_attr_list_insert) \
  X(pango_attr_list_new) \
  X(pango_attr_list_unref) \
  X(pango_attr_underline_new) \
  X(pango_cairo_context_set_font_options) \
  X(pango_cairo_context_set_resolution) \
  X(pango_cairo_font_map_get_default) \
  X(pango_cairo_font_map_new) \
  X(pango_cairo_show_layout) \
  X(pango_cairo_update_context) \
  X(pango_context_set_round_glyph_positions) \
  X(pango_font_description_free) \
  X(pango_font_description_new) \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family) \
  X(pango_font_description_set_weight) \
  X(pango_font_map_create_context) \
  X(pango_layout_get_baseline) \
  X(pango_layout_get_extents) \
  X(pango_layout_get_iter) \
  X(pango_layout_get_width) \
  X(pango_layout_iter_free) \
  X(pango_layout_iter_get_line_extents) \
  X(pango_layout_iter_next_line) \
  X(pango_layout_new) \
  X(pango_layout_set_alignment) \
  X(pango_layout_set_attributes) \
  X(pango_layout_set_ellipsize) \
  X(pango_layout_set_font_description) \
  X(pango_layout_set_height) \
  X(pango_layout_set_text) \
  X(pango_layout_set_width) \
  X(pango_layout_set_wrap)

namespace gfx::drawing {

// One pointer for each listed function, null until loadCalls binds it. The trailing underscore
// keeps the field names apart from the macros at the end of the header: a field called plain
// cairo_clip would itself be rewritten wherever it was used.
struct Calls {
// decltype copies the exact signature from the library's own header, so calls through the table
// have their arguments checked as direct calls do. Its operand is not evaluated, so naming the
// function here leaves nothing for the linker to resolve. The name is used bare in &::name, which
// works only while it is not yet a macro; this struct therefore has to stay above the #defines
// below.
#define QZR_DRAWING_MEMBER(name) decltype(&::name) name##_ = nullptr;
  QZR_DRAWING_FUNCTIONS(QZR_DRAWING_MEMBER)
#undef QZR_DRAWING_MEMBER
};

// Opens the libraries and finds every function. A process without them cannot draw, measure
// text or decode a picture, so it stops there with a message naming what is missing.
Calls loadCalls();

// Being inline, this has a single table for the whole program, however many .cpp files include the
// header. The reference stays valid until static objects are destroyed at exit.
inline const Calls& calls() {
  // The language makes this initialization run once even when several threads draw first at the
  // same moment: one loads while the others wait, and none sees a half-filled table. After that, a
  // call costs only the check that the table is ready and a jump through a pointer. loadCalls must
  // not use any of the redirected names itself, since that would enter this initialization again.
  static const Calls loaded = loadCalls();
  return loaded;
}

}  // namespace gfx::drawing

// Picks one entry of the table. The leading :: makes it work from any namespace, and the outer
// parentheses let an argument list follow directly. A #define below without an entry in the list
// fails to compile, because Calls then has no such field. From here on the names are rewritten in
// everything that follows, so a header that declares these functions has to be included before
// this point.
#define QZR_DRAWING_CALL(name) (::gfx::drawing::calls().name##_)
// cairo_clip(cr) becomes (::gfx::drawing::calls().cairo_clip_)(cr). The macros take no parameters,
// so a name also works without a call, for example when cairo_destroy is handed over as a deleter:
// it yields the function pointer. Writing ::cairo_clip no longer compiles, and &cairo_clip gives
// the address of the table's field instead of the function.
#define cairo_clip QZR_DRAWING_CALL(cairo_clip)
#define cairo_close_path QZR_DRAWING_CALL(cairo_close_path)
#define cairo_create QZR_DRAWING_CALL(cairo_create)
#define cairo_curve_to QZR_DRAWING_CALL(cairo_curve_to)
#define cairo_destroy QZR_DRAWING_CALL(cairo_destroy)
#define cairo_fill QZR_DRAWING_CALL(cairo_fill)
#define cairo_font_options_create QZR_DRAWING_CALL(cairo_font_options_create)
#define cairo_font_options_destroy QZR_DRAWING_CALL(cairo_font_options_destroy)
#define cairo_font_options_set_antialias QZR_DRAWING_CALL(cairo_font_options_set_antialias)
#define cairo_font_options_set_hint_metrics QZR_DRAWING_CALL(cairo_font_options_set_hint_metrics)
#define cairo_font_options_set_hint_style QZR_DRAWING_CALL(cairo_font_options_set_hint_style)
#define cairo_get_matrix QZR_DRAWING_CALL(cairo_get_matrix)
#define cairo_get_source QZR_DRAWING_CALL(cairo_get_source)
#define cairo_image_surface_create QZR_DRAWING_CALL(cairo_image_surface_create)
// Cairo pulls the PNG through a callback, so the bytes can come from memory. A failure comes back
// as a surface in an error state, not as null, and has to be found with cairo_surface_status; that
// surface is still released with cairo_surface_destroy.
#define cairo_image_surface_create_from_png_stream QZR_DRAWING_CALL(cairo_image_surface_create_from_png_stream)
#define cairo_image_surface_get_data QZR_DRAWING_CALL(cairo_image_surface_get_data)
#define cairo_image_surface_get_format QZR_DRAWING_CALL(cairo_image_surface_get_format)
#define cairo_image_surface_get_height QZR_DRAWING_CALL(cairo_image_surface_get_height)
// Rows are this many bytes apart, which can be more than width times the pixel size, so code that
// walks the pixels must step by the stride.
#define cairo_image_surface_get_stride QZR_DRAWING_CALL(cairo_image_surface_get_stride)
#define cairo_image_surface_get_width QZR_DRAWING_CALL(cairo_image_surface_get_width)
#define cairo_line_to QZR_DRAWING_CALL(cairo_line_to)
#define cairo_matrix_init QZR_DRAWING_CALL(cairo_matrix_init)
#define cairo_matrix_init_scale QZR_DRAWING_CALL(cairo_matrix_init_scale)
#define cairo_matrix_multiply QZR_DRAWING_CALL(cairo_matrix_multiply)
#define cairo_matrix_translate QZR_DRAWING_CALL(cairo_matrix_translate)
#define cairo_move_to QZR_DRAWING_CALL(cairo_move_to)
#define cairo_new_path QZR_DRAWING_CALL(cairo_new_path)
#define cairo_paint QZR_DRAWING_CALL(cairo_paint)
#define cairo_paint_with_alpha QZR_DRAWING_CALL(cairo_paint_with_alpha)
#define cairo_pattern_add_color_stop_rgba QZR_DRAWING_CALL(cairo_pattern_add_color_stop_rgba)
#define cairo_pattern_create_for_surface QZR_DRAWING_CALL(cairo_pattern_create_for_surface)
#define cairo_pattern_create_linear QZR_DRAWING_CALL(cairo_pattern_create_linear)
#define cairo_pattern_destroy QZR_DRAWING_CALL(cairo_pattern_destroy)
#define cairo_pattern_set_extend QZR_DRAWING_CALL(cairo_pattern_set_extend)
#define cairo_pattern_set_filter QZR_DRAWING_CALL(cairo_pattern_set_filter)
#define cairo_pattern_set_matrix QZR_DRAWING_CALL(cairo_pattern_set_matrix)
// Ends the group begun by cairo_push_group and makes it the current source. The two must pair up,
// as cairo_save and cairo_restore must; an unmatched one puts the context into an error state in
// which later drawing does nothing.
#define cairo_pop_group_to_source QZR_DRAWING_CALL(cairo_pop_group_to_source)
#define cairo_push_group QZR_DRAWING_CALL(cairo_push_group)
#define cairo_rectangle QZR_DRAWING_CALL(cairo_rectangle)
#define cairo_restore QZR_DRAWING_CALL(cairo_restore)
#define cairo_save QZR_DRAWING_CALL(cairo_save)
#define cairo_scale QZR_DRAWING_CALL(cairo_scale)
#define cairo_set_antialias QZR_DRAWING_CALL(cairo_set_antialias)
#define cairo_set_dash QZR_DRAWING_CALL(cairo_set_dash)
#define cairo_set_fill_rule QZR_DRAWING_CALL(cairo_set_fill_rule)
#define cairo_set_line_cap QZR_DRAWING_CALL(cairo_set_line_cap)
#define cairo_set_line_join QZR_DRAWING_CALL(cairo_set_line_join)
#define cairo_set_line_width QZR_DRAWING_CALL(cairo_set_line_width)
#define cairo_set_matrix QZR_DRAWING_CALL(cairo_set_matrix)
#define cairo_set_miter_limit QZR_DRAWING_CALL(cairo_set_miter_limit)
#define cairo_set_operator QZR_DRAWING_CALL(cairo_set_operator)
#define cairo_set_source QZR_DRAWING_CALL(cairo_set_source)
#define cairo_set_source_rgba QZR_DRAWING_CALL(cairo_set_source_rgba)
#define cairo_set_source_surface QZR_DRAWING_CALL(cairo_set_source_surface)
#define cairo_stroke QZR_DRAWING_CALL(cairo_stroke)
#define cairo_surface_create_for_rectangle QZR_DRAWING_CALL(cairo_surface_create_for_rectangle)
#define cairo_surface_destroy QZR_DRAWING_CALL(cairo_surface_destroy)
// Direct pixel access goes between two calls: flush before touching the data so that pending
// drawing has landed, and cairo_surface_mark_dirty after writing so that cairo drops what it has
// cached.
#define cairo_surface_flush QZR_DRAWING_CALL(cairo_surface_flush)
#define cairo_surface_mark_dirty QZR_DRAWING_CALL(cairo_surface_mark_dirty)
#define cairo_surface_status QZR_DRAWING_CALL(cairo_surface_status)
#define cairo_surface_write_to_png_stream QZR_DRAWING_CALL(cairo_surface_write_to_png_stream)
#define cairo_translate QZR_DRAWING_CALL(cairo_translate)
#define DGifCloseFile QZR_DRAWING_CALL(DGifCloseFile)
#define DGifExtensionToGCB QZR_DRAWING_CALL(DGifExtensionToGCB)
#define DGifGetExtension QZR_DRAWING_CALL(DGifGetExtension)
// Extension data comes in blocks: DGifGetExtension gives the first and this gives each next one,
// until the block pointer is null. Stopping early leaves the reader in the middle of the
// extension, and the next record type is then misread.
#define DGifGetExtensionNext QZR_DRAWING_CALL(DGifGetExtensionNext)
#define DGifGetImageDesc QZR_DRAWING_CALL(DGifGetImageDesc)
#define DGifGetLine QZR_DRAWING_CALL(DGifGetLine)
#define DGifGetRecordType QZR_DRAWING_CALL(DGifGetRecordType)
#define DGifOpen QZR_DRAWING_CALL(DGifOpen)
// Releases the GObjects that Pango creates, such as layouts, contexts and font maps from
// pango_cairo_font_map_new. The map from pango_cairo_font_map_get_default belongs to Pango and
// must not be released this way.
#define g_object_unref QZR_DRAWING_CALL(g_object_unref)
#define g_utf8_validate QZR_DRAWING_CALL(g_utf8_validate)
// The list has this name rather than jpeg_create_decompress, which is a macro in jpeglib.h. That
// macro expands to this function with the library version and structure size added, so code using
// it reaches the table too.
#define jpeg_CreateDecompress QZR_DRAWING_CALL(jpeg_CreateDecompress)
#define jpeg_destroy_decompress QZR_DRAWING_CALL(jpeg_destroy_decompress)
// Expects every scanline to have been read. A decode given up halfway goes straight to
// jpeg_destroy_decompress, which is valid at any stage after creation.
#define jpeg_finish_decompress QZR_DRAWING_CALL(jpeg_finish_decompress)
// libjpeg reads from the caller's buffer without copying it, so the bytes must outlive the decode.
#define jpeg_mem_src QZR_DRAWING_CALL(jpeg_mem_src)
#define jpeg_read_header QZR_DRAWING_CALL(jpeg_read_header)
#define jpeg_read_scanlines QZR_DRAWING_CALL(jpeg_read_scanlines)
#define jpeg_start_decompress QZR_DRAWING_CALL(jpeg_start_decompress)
// The handlers it fills in end the process on a fatal error, so a decoder that must survive a
// damaged picture replaces error_exit after this call.
#define jpeg_std_error QZR_DRAWING_CALL(jpeg_std_error)
#define pango_attr_background_alpha_new QZR_DRAWING_CALL(pango_attr_background_alpha_new)
#define pango_attr_background_new QZR_DRAWING_CALL(pango_attr_background_new)
#define pango_attr_foreground_alpha_new QZR_DRAWING_CALL(pango_attr_foreground_alpha_new)
#define pango_attr_foreground_new QZR_DRAWING_CALL(pango_attr_foreground_new)
// The list takes ownership of the attribute, so the caller frees only the list, with
// pango_attr_list_unref.
#define pango_attr_list_insert QZR_DRAWING_CALL(pango_attr_list_insert)
#define pango_attr_list_new QZR_DRAWING_CALL(pango_attr_list_new)
#define pango_attr_list_unref QZR_DRAWING_CALL(pango_attr_list_unref)
#define pango_attr_underline_new QZR_DRAWING_CALL(pango_attr_underline_new)
#define pango_cairo_context_set_font_options QZR_DRAWING_CALL(pango_cairo_context_set_font_options)
#define pango_cairo_context_set_resolution QZR_DRAWING_CALL(pango_cairo_context_set_resolution)
#define pango_cairo_font_map_get_default QZR_DRAWING_CALL(pango_cairo_font_map_get_default)
#define pango_cairo_font_map_new QZR_DRAWING_CALL(pango_cairo_font_map_new)
#define pango_cairo_show_layout QZR_DRAWING_CALL(pango_cairo_show_layout)
// Needed after the cairo context's transformation or target has changed, so that the Pango context
// measures and draws for the same resolution and hinting.
#define pango_cairo_update_context QZR_DRAWING_CALL(pango_cairo_update_context)
#define pango_context_set_round_glyph_positions QZR_DRAWING_CALL(pango_context_set_round_glyph_positions)
#define pango_font_description_free QZR_DRAWING_CALL(pango_font_description_free)
#define pango_font_description_new QZR_DRAWING_CALL(pango_font_description_new)
#define pango_font_description_set_absolute_size QZR_DRAWING_CALL(pango_font_description_set_absolute_size)
#define pango_font_description_set_family QZR_DRAWING_CALL(pango_font_description_set_family)
#define pango_font_description_set_weight QZR_DRAWING_CALL(pango_font_description_set_weight)
#define pango_font_map_create_context QZR_DRAWING_CALL(pango_font_map_create_context)
#define pango_layout_get_baseline QZR_DRAWING_CALL(pango_layout_get_baseline)
#define pango_layout_get_extents QZR_DRAWING_CALL(pango_layout_get_extents)
#define pango_layout_get_iter QZR_DRAWING_CALL(pango_layout_get_iter)
#define pango_layout_get_width QZR_DRAWING_CALL(pango_layout_get_width)
#define pango_layout_iter_free QZR_DRAWING_CALL(pango_layout_iter_free)
#define pango_layout_iter_get_line_extents QZR_DRAWING_CALL(pango_layout_iter_get_line_extents)
#define pango_layout_iter_next_line QZR_DRAWING_CALL(pango_layout_iter_next_line)
#define pango_layout_new QZR_DRAWING_CALL(pango_layout_new)
#define pango_layout_set_alignment QZR_DRAWING_CALL(pango_layout_set_alignment)
#define pango_layout_set_attributes QZR_DRAWING_CALL(pango_layout_set_attributes)
#define pango_layout_set_ellipsize QZR_DRAWING_CALL(pango_layout_set_ellipsize)
#define pango_layout_set_font_description QZR_DRAWING_CALL(pango_layout_set_font_description)
#define pango_layout_set_height QZR_DRAWING_CALL(pango_layout_set_height)
#define pango_layout_set_text QZR_DRAWING_CALL(pango_layout_set_text)
// Takes Pango units, 1024 to a unit of the drawing: a width of 100 is passed as 102400, and -1
// means no width limit. The extents read back are in the same units.
#define pango_layout_set_width QZR_DRAWING_CALL(pango_layout_set_width)
#define pango_layout_set_wrap QZR_DRAWING_CALL(pango_layout_set_wrap)
