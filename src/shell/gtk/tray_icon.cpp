/*
 * Draws the tray glyph into a cairo image in memory and saves it as a PNG. write_tray_icon
 * prepares the folder and surface, and draw_cassette strokes the shapes in pixel coordinates with
 * y growing downwards.
 */
#include "shell/gtk/tray_icon.hpp"

#include <cairo.h>

#include <cmath>

#include "lib/app_error.hpp"

namespace orvanta::gtk {

namespace {

constexpr int kWidth = 54;
constexpr int kHeight = 36;

// Adds four quarter arcs, clockwise from the top right; cairo joins them with straight lines,
// which form the sides. The new sub-path prevents a line from an earlier point.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A cassette: the shell, the label window with two reels, the tape head's trapezoid.
void draw_cassette(cairo_t* cr) {
  cairo_set_source_rgba(cr, 0.93, 0.90, 0.85, 1.0);  // light, for the usual dark panels
  cairo_set_line_width(cr, 3.0);
  // The 3-pixel stroke is centred on the path: the right side lies at 3.5 + 47 = 50.5 and its
  // outer edge at 52, leaving a margin of 2 on each side.
  rounded_rect(cr, 3.5, 3.5, kWidth - 7, kHeight - 7, 4);
  cairo_stroke(cr);

  cairo_set_line_width(cr, 2.5);
  // The reels mirror each other about x = 27, the middle of 54; the bar runs from 19 + 4.5 to 35 -
  // 4.5, so it touches both rims.
  cairo_arc(cr, 19, 16, 4.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, 35, 16, 4.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, 23.5, 16);
  cairo_line_to(cr, 30.5, 16);
  cairo_stroke(cr);

  // The feet end at y = 31.5, inside the shell's bottom stroke (31 to 34), so the shape needs no
  // closing line.
  cairo_move_to(cr, 15, kHeight - 4.5);
  cairo_line_to(cr, 18, kHeight - 10);
  cairo_line_to(cr, 36, kHeight - 10);
  cairo_line_to(cr, 39, kHeight - 4.5);
  cairo_stroke(cr);
}

}  // namespace

void write_tray_icon(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw AppError::io(ec);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  draw_cassette(cr);
  cairo_destroy(cr);
  std::string file = (folder / (std::string(kTrayIconName) + ".png")).string();
  // Cairo keeps an earlier failure in the surface and returns it here, so this one status also
  // covers creating the surface.
  cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw AppError::shell(std::string("cannot write the tray icon: ") + cairo_status_to_string(status));
}

}  // namespace orvanta::gtk
