// Renders the top-view photograph of the DPX-508 card that the settings window
// shows, and writes it as a progressive JPEG.
//
// The window draws highlight circles at fixed pixel boxes of this picture, so the
// parts those boxes name are placed to the pixel (see namespace layout); everything
// else is free decoration chosen to make the picture read as a photograph.
//
// Usage: make_board_photo <output.jpg>

// jpeglib.h uses FILE and size_t without including their headers.
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Layout boxes, traces and print are all given in pixels of this frame, so a new size does not
// rescale the picture. The canvas behind it is 1800 x 621 samples.
constexpr int kWidth = 600;
constexpr int kHeight = 207;
// Chosen so the committed file stays near 46 KB: enough to keep the silk-screen
// legible without bloating the program that embeds it.
constexpr int kQuality = 93;

// ---------------------------------------------------------------------------
// Geometry and colour

struct Point {
  double x = 0;
  double y = 0;
};

// Left and top edges belong to the rectangle, right and bottom edges do not, so two rectangles
// that touch never claim the same sample.
struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  constexpr double right() const { return x + w; }
  constexpr double bottom() const { return y + h; }
  constexpr Point centre() const { return {x + w / 2, y + h / 2}; }
  // A negative distance shrinks the rectangle, which is how the well of the box header is made.
  constexpr Rect grown(double d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
  constexpr Rect moved(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
  constexpr bool contains(double px, double py) const {
    return px >= x && px < right() && py >= y && py < bottom();
  }
};

// Keeps the centre and replaces the size. A 9 x 113 part in the box {7, 37, 17, 119} becomes {11,
// 40, 9, 113}.
constexpr Rect centredIn(const Rect& box, double w, double h) {
  return {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
}

// Channels run on a 0 to 255 scale but are not limited here. Highlights may go above 255 and dark
// edges below 0 until toBytes clamps them.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
};

constexpr Color operator*(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }
constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
constexpr Color lift(Color c, float amount) { return c + Color{amount, amount, amount}; }
constexpr Color mix(Color a, Color b, float t) { return a * (1 - t) + b * t; }

namespace palette {
constexpr Color kMask{30, 96, 56};
constexpr Color kMaskOverCopper{72, 150, 88};
constexpr Color kSilk{232, 234, 222};
constexpr Color kTin{178, 180, 184};
constexpr Color kGold{214, 172, 78};
constexpr Color kEpoxy{33, 33, 36};
constexpr Color kPlastic{30, 30, 33};
constexpr Color kTable{44, 41, 38};
constexpr Color kPackCoat{192, 152, 60};
constexpr Color kSwitchBody{186, 32, 34};
constexpr Color kDiscCap{44, 86, 168};
}  // namespace palette

// ---------------------------------------------------------------------------
// Deterministic randomness: the same seed must give the same bytes on every run.

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // The state moves by a fixed odd step and wraps, so it passes through every 64-bit value before
  // repeating. The shifts and multiplications scramble a copy and leave the state itself alone.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits fill a double's precision exactly, which gives values from 0 up to but not
  // including 1. addDust relies on that upper limit for its pixel positions.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Sum of uniforms: close enough to normal for grain, and free of libm.
  double gaussian() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508; }

 private:
  std::uint64_t state_ = 0;
};

// Depends on the grid point and seed alone, so a texture looks the same whatever order the shapes
// are painted in. The casts to unsigned give negative coordinates a defined wrap.
double hash01(int x, int y, std::uint32_t seed) {
  std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1ull;
  h ^= static_cast<std::uint32_t>(y) * 0x85EBCA77ull + (h << 6);
  h ^= seed * 0xC2B2AE3Dull;
  return static_cast<double>(Random(h).next() >> 11) * 0x1.0p-53;
}

double valueNoise(double x, double y, std::uint32_t seed) {
  // floor, unlike a plain cast, also rounds negative coordinates downwards, so fx and fy stay in
  // the range 0 to 1 on both sides of zero.
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const double fx = x - ix;
  const double fy = y - iy;
  // The curve is flat at 0 and 1, which hides the borders between noise cells. An offset of 0.25
  // gives a weight of 0.0625 * 2.5 = 0.156.
  const double sx = fx * fx * (3 - 2 * fx);
  const double sy = fy * fy * (3 - 2 * fy);
  const double top = hash01(ix, iy, seed) * (1 - sx) + hash01(ix + 1, iy, seed) * sx;
  const double low = hash01(ix, iy + 1, seed) * (1 - sx) + hash01(ix + 1, iy + 1, seed) * sx;
  return top * (1 - sy) + low * sy;
}

double fractalNoise(double x, double y, std::uint32_t seed) {
  // The weights add up to 1, so the sum keeps the 0 to 1 range of a single layer. A caller's 0.92
  // + 0.16 * noise therefore stays between 0.92 and 1.08.
  return 0.55 * valueNoise(x, y, seed) + 0.3 * valueNoise(x * 2.1, y * 2.1, seed + 1) +
         0.15 * valueNoise(x * 4.3, y * 4.3, seed + 2);
}

// ---------------------------------------------------------------------------
// Canvas: supersampled so thin traces and tiny print come out anti-aliased.
// All drawing coordinates are in final-image pixels.

class Canvas {
 public:
  // Samples per pixel in each direction, so nine are averaged into one pixel. The blur radius of
  // the shadows is counted in these samples and would look different with another factor.
  static constexpr int kSuper = 3;

  Canvas(int width, int height)
      : width_(width * kSuper), height_(height * kSuper), pixels_(std::size_t(width_) * height_) {}

  // Blends shade(x, y) over every subsample inside the shape.
  template <class Inside, class Shade>
  void paint(const Rect& bounds, Inside inside, Shade shade, float alpha = 1.0f) {
    // Rounds outwards to whole samples and clips to the canvas, so shapes may hang over the frame.
    // A left edge at 10.2 gives 30.6 and starts at column 30.
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x * kSuper)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(bounds.right() * kSuper)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.y * kSuper)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bounds.bottom() * kSuper)));
    for (int sy = y0; sy < y1; ++sy) {
      for (int sx = x0; sx < x1; ++sx) {
        // Tests the middle of a sample, not its corner. Column 0 lies at x = 0.167 and column 2 at
        // 0.833, evenly spread over pixel 0.
        const double x = (sx + 0.5) / kSuper;
        const double y = (sy + 0.5) / kSuper;
        // The bounds alone decide which samples are visited, so they must enclose the whole shape.
        // Whatever lies outside them is cut off without notice.
        if (!inside(x, y)) continue;
        Color& dst = pixels_[std::size_t(sy) * width_ + sx];
        dst = mix(dst, shade(x, y), alpha);
      }
    }
  }

  // Multiplies every subsample by factor[i].
  void modulate(const std::vector<float>& factor) {
    // The factors must have the canvas's sample count and row order, as there is no check.
    // ShadowMap::factors meets this because the map takes its size from the same canvas.
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = pixels_[i] * factor[i];
  }

  int superWidth() const { return width_; }
  int superHeight() const { return height_; }
  const Color& sample(int sx, int sy) const { return pixels_[std::size_t(sy) * width_ + sx]; }

 private:
  // Both sizes must stay declared before pixels_, since members are initialised in declaration
  // order and the buffer is sized from them.
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
};

// The rectangle is captured by value, so the returned test stays usable after the argument is
// gone.
auto inRect(Rect r) {
  return [r](double x, double y) { return r.contains(x, y); };
}

auto inRoundRect(Rect r, double radius) {
  return [r, radius](double x, double y) {
    if (!r.contains(x, y)) return false;
    // How far the point lies beyond the centre line of the nearer corner, or 0 in the middle part.
    // On a 10-wide box with radius 2, a point 1 from the left gives 1. Both distances are non-zero
    // only in the corners. The radius must not exceed half the shorter side, or the middle would
    // be trimmed as well.
    const double dx = std::max({r.x + radius - x, 0.0, x - (r.right() - radius)});
    const double dy = std::max({r.y + radius - y, 0.0, y - (r.bottom() - radius)});
    return dx * dx + dy * dy <= radius * radius;
  };
}

auto inCircle(Point c, double radius) {
  return [c, radius](double x, double y) {
    return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= radius * radius;
  };
}

double distanceToSegment(Point p, Point a, Point b) {
  const double vx = b.x - a.x;
  const double vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  // The nearest point on the line, limited to the segment, which gives strokes round ends. When
  // both ends coincide the length is 0, and t falls back to 0 so that the result is the distance
  // to that single point.
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

auto flat(Color c) {
  return [c](double, double) { return c; };
}

Rect circleBounds(Point c, double r) { return {c.x - r, c.y - r, 2 * r, 2 * r}; }

void fillRect(Canvas& canvas, const Rect& r, Color c, float alpha = 1.0f) {
  canvas.paint(r, inRect(r), flat(c), alpha);
}

void fillCircle(Canvas& canvas, Point c, double r, Color col, float alpha = 1.0f) {
  canvas.paint(circleBounds(c, r), inCircle(c, r), flat(col), alpha);
}

void drawLine(Canvas& canvas, Point a, Point b, double width, Color c, float alpha = 1.0f) {
  const double half = width / 2;
  // Half the width is added on every side, because the round caps reach that far past the end
  // points.
  const Rect bounds{std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::abs(b.x - a.x) + width,
                    std::abs(b.y - a.y) + width};
  canvas.paint(
      bounds,
      [&](double x, double y) {
        return distanceToSegment({x, y}, a, b) <= half;
      },
      flat(c), alpha);
}

void drawPolyline(Canvas& canvas, const std::vector<Point>& points, double width, Color c,
                  float alpha = 1.0f) {
  // Segments are painted one by one, and their round ends overlap to fill the corner. With alpha
  // below 1 that overlap is blended twice. Fewer than two points draw nothing.
  for (std::size_t i = 1; i < points.size(); ++i) drawLine(canvas, points[i - 1], points[i], width, c, alpha);
}

void strokeRect(Canvas& canvas, const Rect& r, double width, Color c, float alpha = 1.0f) {
  // The stroke is centred on the outline, so half its width falls outside the rectangle. Repeating
  // the first corner closes the loop.
  const Point tl{r.x, r.y}, tr{r.right(), r.y}, br{r.right(), r.bottom()}, bl{r.x, r.bottom()};
  drawPolyline(canvas, {tl, tr, br, bl, tl}, width, c, alpha);
}

// Flat top with a thin lit edge on the upper left and a dark one on the lower
// right, which is what makes a moulded part look raised.
Color bevel(const Rect& r, double x, double y, Color base, double edge, float light, float dark) {
  // The light test comes first, so the top-right and bottom-left corners count as lit. x and y are
  // picture coordinates, and edge is the rim width in pixels.
  if (x - r.x < edge || y - r.y < edge) return lift(base, light);
  if (r.right() - x < edge || r.bottom() - y < edge) return lift(base, -dark);
  return base;
}

// ---------------------------------------------------------------------------
// Silk-screen font: 5x7 dots per glyph.

struct Glyph {
  // Each row needs five characters, since drawText reads columns 0 to 4 without checking the
  // length.
  char c;
  std::array<std::string_view, 7> rows;
};

// Letters exist in capitals only. A lower-case letter in a label takes up its width but prints
// nothing.
constexpr std::array kFont = {
    Glyph{'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    Glyph{'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    Glyph{'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    Glyph{'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    Glyph{'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    Glyph{'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    Glyph{'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    Glyph{'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    Glyph{'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    Glyph{'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    Glyph{'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    Glyph{'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    Glyph{'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    Glyph{'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    Glyph{'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    Glyph{'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    Glyph{'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    Glyph{'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    Glyph{'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    Glyph{'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    Glyph{'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    Glyph{'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    Glyph{'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    Glyph{'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    Glyph{'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    Glyph{'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    Glyph{'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    Glyph{'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    Glyph{'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    Glyph{'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    Glyph{'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    Glyph{'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    Glyph{'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    Glyph{'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    Glyph{'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    Glyph{'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    Glyph{'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    Glyph{'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    Glyph{'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    Glyph{'/', {"     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "}},
};

const Glyph* findGlyph(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;  // spaces and anything unknown leave a gap
}

constexpr double textWidth(std::string_view text, double dot) {
  // A character takes five dots plus one of spacing, and the last spacing is dropped. "U11" at a
  // dot size of 0.66 is (18 - 1) * 0.66 = 11.22 pixels wide.
  return text.empty() ? 0 : (static_cast<double>(text.size()) * 6 - 1) * dot;
}

enum class Direction { kAcross, kUp };

// Styles are written as positional lists such as {0.8}, so the order of these fields is part of
// their use, and the size must stay first.
struct TextStyle {
  double dot = 1.0;  // size of one font dot in pixels
  Color color = palette::kSilk;
  float alpha = 0.92f;
  Direction direction = Direction::kAcross;
};

// `origin` is the top-left corner of the text, or its bottom-left when it runs up.
void drawText(Canvas& canvas, Point origin, std::string_view text, const TextStyle& style) {
  const double d = style.dot;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = findGlyph(text[i]);
    if (!glyph) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (glyph->rows[row][col] != '#') continue;
        const double advance = static_cast<double>(i * 6 + col);
        // Upward text swaps the axes: font rows go right and columns go up. The extra 1 puts the
        // first dot above the origin. With 1-pixel dots and an origin at y = 50, the first column
        // covers 49 to 50 and the next character starts at 43 to 44.
        const Rect dotRect = style.direction == Direction::kAcross
                                 ? Rect{origin.x + advance * d, origin.y + row * d, d, d}
                                 : Rect{origin.x + row * d, origin.y - (advance + 1) * d, d, d};
        fillRect(canvas, dotRect, style.color, style.alpha);
      }
    }
  }
}

void drawCentredText(Canvas& canvas, Point centre, std::string_view text, const TextStyle& style) {
  // Half of the seven rows lies above the centre. The sums fit text running across; labels that
  // run up are positioned by their callers through drawText.
  drawText(canvas, {centre.x - textWidth(text, style.dot) / 2, centre.y - 3.5 * style.dot}, text, style);
}

// ---------------------------------------------------------------------------
// Board-level details

void drawSolderJoint(Canvas& canvas, Point c, double r) {
  canvas.paint(circleBounds(c, r), inCircle(c, r), [c, r](double x, double y) {
    const double dx = (x - c.x) / r;
    const double dy = (y - c.y) / r;
    // Treats the joint as a half sphere, with brightness 1 in the middle and 0.55 at the rim. The
    // max keeps a rounding error at the rim from reaching sqrt as a negative number.
    const double dome = 0.55 + 0.45 * std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
    const double hx = dx + 0.35;
    const double hy = dy + 0.35;
    // The highlight sits 0.35 of the radius up and to the left, in keeping with the shadows that
    // fall to the lower right.
    const double glint = 150 * std::exp(-(hx * hx + hy * hy) / 0.06);
    return lift(palette::kTin * static_cast<float>(dome), static_cast<float>(glint));
  });
}

void drawVia(Canvas& canvas, Point c) {
  // A pale ring with a dark hole on top, so the order of the two circles matters.
  fillCircle(canvas, c, 1.05, Color{128, 160, 128}, 0.9f);
  fillCircle(canvas, c, 0.45, Color{14, 26, 16});
}

// Through-hole pad seen past a component lead.
void drawPad(Canvas& canvas, Point c, double r) {
  // The joint covers only the inner 80 percent, which leaves a flat rim of the pad visible around
  // it.
  fillCircle(canvas, c, r, palette::kTin * 0.85f);
  drawSolderJoint(canvas, c, r * 0.8);
}

// ---------------------------------------------------------------------------
// Components. Each one knows its footprint (for the shadow it throws), what it
// puts on the board surface (pads), and how it looks from above.

struct Part {
  Rect footprint;
  double height = 1.0;  // relative; taller parts throw longer, softer shadows
  double corner = 0.5;
  // Painted before the shadows and darkened by them. May stay empty, since renderPhoto tests it
  // before the call.
  std::function<void(Canvas&)> pads;
  // Painted after the shadows, so parts are not dimmed by their own. It must be set, because
  // renderPhoto calls it without a test and an empty std::function throws.
  std::function<void(Canvas&)> body;
};

constexpr double kPitch = 3.4;  // 0.1 inch at this picture's scale

struct Dip {
  Rect body;
  int pinsPerSide = 7;
  bool horizontal = true;  // pins along the long top and bottom edges
  std::string marking;
  std::string dateCode;

  // Pad centres, pin 1 first, counter-clockwise as on a real package.
  std::vector<Point> pins() const {
    std::vector<Point> out;
    // The row is centred on the body. With 20 pins the span is 19 * 3.4 = 64.6, so on a 70-pixel
    // body the first pin sits 2.7 from the end.
    const double span = (pinsPerSide - 1) * kPitch;
    if (horizontal) {
      const double x0 = body.x + (body.w - span) / 2;
      // The lower row runs left to right and the upper row back again, so with n pins a side the
      // pin opposite index i is 2n - 1 - i. The routing code depends on this order when it picks
      // pins by number.
      for (int i = 0; i < pinsPerSide; ++i) out.push_back({x0 + i * kPitch, body.bottom() + 2.0});
      for (int i = pinsPerSide - 1; i >= 0; --i) out.push_back({x0 + i * kPitch, body.y - 2.0});
    } else {
      const double y0 = body.y + (body.h - span) / 2;
      for (int i = 0; i < pinsPerSide; ++i) out.push_back({body.x - 2.0, y0 + i * kPitch});
      for (int i = pinsPerSide - 1; i >= 0; --i) out.push_back({body.right() + 2.0, y0 + i * kPitch});
    }
    return out;
  }
};

void drawLead(Canvas& canvas, Point pad, Point towardsBody, double width) {
  const double dx = towardsBody.x - pad.x;
  const double dy = towardsBody.y - pad.y;
  // Works for leads that run straight across or straight down, where exactly one of dx and dy is
  // zero. That axis gets the lead's width. Equal end points would make the shading below divide by
  // zero.
  const Rect r{std::min(pad.x, towardsBody.x) - (dx == 0 ? width / 2 : 0),
               std::min(pad.y, towardsBody.y) - (dy == 0 ? width / 2 : 0), dx == 0 ? width : std::abs(dx),
               dy == 0 ? width : std::abs(dy)};
  canvas.paint(r, inRect(r), [&](double x, double y) {
    // Runs from 0 at the pad to 1 at the body, which lets the brightness drop from 1.15 to 0.70
    // towards the part.
    const double along = std::hypot(x - pad.x, y - pad.y) / std::hypot(dx, dy);
    const float k = static_cast<float>(1.15 - 0.45 * along);
    return palette::kTin * k;
  });
}

void drawDipBody(Canvas& canvas, const Dip& dip) {
  const Rect& r = dip.body;
  canvas.paint(r, inRoundRect(r, 0.8), [&](double x, double y) {
    const double u = (x - r.x) / r.w;
    const double v = (y - r.y) / r.h;
    const double sheen = 16 * std::exp(-((u - 0.3) * (u - 0.3) / 0.04 + (v - 0.25) * (v - 0.25) / 0.2));
    // Multiplying by 3 matches Canvas::kSuper, so each sample gets its own grain value. With
    // another factor the grain would become coarser or repeat less evenly.
    const double grain = (hash01(int(x * 3), int(y * 3), 7) - 0.5) * 5;
    return lift(bevel(r, x, y, palette::kEpoxy, 0.7, 16, 8), static_cast<float>(sheen + grain));
  });
  // Moulded notch at the pin-1 end and the dimple next to pin 1.
  const Point notch = dip.horizontal ? Point{r.x, r.centre().y} : Point{r.centre().x, r.y};
  const double notchR = std::min(r.w, r.h) * 0.2;
  // The circle is centred on the body's edge and clipped to the body, which leaves half of it as
  // the notch.
  canvas.paint(
      circleBounds(notch, notchR),
      [&](double x, double y) { return inCircle(notch, notchR)(x, y) && r.contains(x, y); },
      [&](double x, double y) {
        // The far wall of the recess catches the light.
        const double rim = std::hypot(x - notch.x, y - notch.y) / notchR;
        const bool lit = rim > 0.7 && (x - notch.x) + (y - notch.y) > 0;
        return lit ? lift(palette::kEpoxy, 22) : Color{9, 9, 10};
      });
  // Follows the numbering in Dip::pins, where pin 1 is at the lower left of a horizontal chip and
  // at the upper left of an upright one.
  const Point dimple = dip.horizontal ? Point{r.x + 3.2, r.bottom() - 3.2} : Point{r.x + 3.2, r.y + 3.2};
  fillCircle(canvas, dimple, 1.1, lift(palette::kEpoxy, -9));
  fillCircle(canvas, {dimple.x + 0.3, dimple.y + 0.3}, 0.5, lift(palette::kEpoxy, 8), 0.5f);

  const TextStyle print{0.62, Color{168, 168, 162}, 0.8f,
                        dip.horizontal ? Direction::kAcross : Direction::kUp};
  const Point c = r.centre();
  if (dip.horizontal) {
    // With a date code the two lines move apart, 2.6 above and 3.2 below the centre. Without one
    // the marking stays on the centre line.
    const double lines = dip.dateCode.empty() ? 0 : 2.6;
    drawCentredText(canvas, {c.x + 2, c.y - lines}, dip.marking, print);
    if (!dip.dateCode.empty()) drawCentredText(canvas, {c.x + 2, c.y + lines + 0.6}, dip.dateCode, print);
  } else {
    // Upward text starts at its bottom left, so it begins half the text's length below the centre
    // and 3.5 dots to the left of it.
    drawText(canvas, {c.x - 3.5 * print.dot, c.y + textWidth(dip.marking, print.dot) / 2 + 1}, dip.marking,
             print);
  }
}

Part dipPart(Dip dip) {
  Part part;
  part.footprint = dip.body;
  part.height = 1.0;
  // The chip is captured by value because the part is painted long after this function has
  // returned.
  part.pads = [dip](Canvas& canvas) {
    for (const Point& p : dip.pins()) drawPad(canvas, p, 1.15);
  };
  part.body = [dip](Canvas& canvas) {
    for (const Point& p : dip.pins()) {
      // The lead ends 0.3 inside the body. The body is drawn over it afterwards, so no gap shows
      // between them.
      const Point root = dip.horizontal
                             ? Point{p.x, p.y < dip.body.y ? dip.body.y + 0.3 : dip.body.bottom() - 0.3}
                             : Point{p.x < dip.body.x ? dip.body.x + 0.3 : dip.body.right() - 0.3, p.y};
      drawLead(canvas, p, root, 1.3);
    }
    drawDipBody(canvas, dip);
  };
  return part;
}

// Shrouded two-row connector for a ribbon cable.
Part boxHeaderPart(Rect body, int pinsPerRow) {
  Part part;
  part.footprint = body;
  part.height = 1.8;
  part.body = [body, pinsPerRow](Canvas& canvas) {
    const double wall = 1.9;
    canvas.paint(body, inRoundRect(body, 0.7), [&](double x, double y) {
      const double grain = (hash01(int(x * 3), int(y * 3), 11) - 0.5) * 4;
      return lift(bevel(body, x, y, palette::kPlastic, 0.6, 26, 10), static_cast<float>(grain));
    });
    const Rect well = body.grown(-wall);
    fillRect(canvas, well, Color{11, 11, 13});
    // Polarising key: a gap in the wall facing the board.
    const Rect key{body.centre().x - 4, well.bottom() - 0.1, 8, wall + 0.1};
    fillRect(canvas, key, Color{13, 13, 15});
    // routePortGroup repeats this spacing for 25 pins to start its traces under the right
    // contacts, so a change here has to be made there too.
    const double span = (pinsPerRow - 1) * 2.6;
    const double x0 = body.x + (body.w - span) / 2;
    for (int row = 0; row < 2; ++row) {
      const double y = body.centre().y + (row == 0 ? -1.7 : 1.7);
      for (int i = 0; i < pinsPerRow; ++i) {
        const Rect pin{x0 + i * 2.6 - 0.6, y - 0.6, 1.2, 1.2};
        canvas.paint(pin, inRect(pin), [&](double x, double yy) {
          // Splits the pin along its diagonal into a lit upper-left part and a darker rest.
          // drawPost does the same for jumper posts.
          return lift(palette::kGold, (x - pin.x) + (yy - pin.y) < 0.8 ? 30.0f : -10.0f);
        });
      }
    }
  };
  return part;
}

void drawPost(Canvas& canvas, Point c) {
  const Rect post{c.x - 0.7, c.y - 0.7, 1.4, 1.4};
  canvas.paint(post, inRect(post), [&](double x, double y) {
    return lift(palette::kGold * 0.95f, (x - post.x) + (y - post.y) < 0.9 ? 40.0f : -15.0f);
  });
}

void drawShunt(Canvas& canvas, Point a, Point b) {
  // Accepts the posts in either order. The cap reaches 1.9 past both centres, so posts 4 apart get
  // a cap of 7.8 x 3.8.
  const Rect r{std::min(a.x, b.x) - 1.9, std::min(a.y, b.y) - 1.9, std::abs(b.x - a.x) + 3.8,
               std::abs(b.y - a.y) + 3.8};
  canvas.paint(r, inRoundRect(r, 0.8), [&](double x, double y) {
    const double u = (x - r.x) / r.w;
    const double v = (y - r.y) / r.h;
    const double sheen = 22 * std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.3) * (v - 0.3)) / 0.05);
    return lift(bevel(r, x, y, Color{20, 20, 22}, 0.6, 34, 8), static_cast<float>(sheen));
  });
  // The open top of the shunt shows the contact slot.
  const bool vertical = a.x == b.x;
  // The direction comes from an exact comparison of the x values. It holds because both posts come
  // from PinStrip::post, which computes the same x for the same column.
  const Rect slot =
      vertical ? Rect{a.x - 0.35, r.y + 1.6, 0.7, r.h - 3.2} : Rect{r.x + 1.6, a.y - 0.35, r.w - 3.2, 0.7};
  fillRect(canvas, slot, Color{8, 8, 9}, 0.8f);
}

// A strip of square posts on a black base; `shunted` lists the pairs of post
// indices that carry a jumper cap.
struct PinStrip {
  Point first;
  int count = 2;
  int rows = 1;
  double pitch = 4.0;
  bool vertical = false;  // posts advance downwards instead of to the right
  // Stores positions, not indices, so first, pitch and vertical must be final before pairs are
  // added from post().
  std::vector<std::pair<Point, Point>> shunts{};

  // index counts along the strip and row across it. In an upright strip starting at (10, 5) with
  // pitch 4, post 2 is at (10, 13) and further rows lie to the right.
  Point post(int index, int row = 0) const {
    const double along = index * pitch;
    const double across = row * pitch;
    return vertical ? Point{first.x + across, first.y + along} : Point{first.x + along, first.y + across};
  }
  Rect base() const {
    // The box spans the first to the last post and grows by just under half a pitch. Three posts
    // in one row give 11.8 x 3.8.
    const Point last = post(count - 1, rows - 1);
    return Rect{first.x, first.y, last.x - first.x, last.y - first.y}.grown(pitch / 2 - 0.1);
  }
};

Part pinStripPart(PinStrip strip) {
  Part part;
  part.footprint = strip.base();
  // A fitted cap makes the strip taller, which lengthens the shadow of the whole strip.
  part.height = strip.shunts.empty() ? 0.8 : 1.5;
  part.pads = [strip](Canvas& canvas) {
    for (int row = 0; row < strip.rows; ++row)
      for (int i = 0; i < strip.count; ++i) drawPad(canvas, strip.post(i, row), 1.0);
  };
  part.body = [strip](Canvas& canvas) {
    const Rect base = strip.base();
    canvas.paint(base, inRect(base), [&](double x, double y) {
      return bevel(base, x, y, Color{22, 22, 24}, 0.5, 20, 6);
    });
    // Moulded separations between posts.
    for (int i = 1; i < strip.count; ++i) {
      // Takes the posts of row 0 only, because the groove crosses the full base and so serves the
      // second row too.
      const Point a = strip.post(i), prev = strip.post(i - 1);
      const Point mid{(a.x + prev.x) / 2, (a.y + prev.y) / 2};
      const Rect groove =
          strip.vertical ? Rect{base.x, mid.y - 0.15, base.w, 0.3} : Rect{mid.x - 0.15, base.y, 0.3, base.h};
      fillRect(canvas, groove, Color{10, 10, 11}, 0.7f);
    }
    for (int row = 0; row < strip.rows; ++row)
      for (int i = 0; i < strip.count; ++i) drawPost(canvas, strip.post(i, row));
    // Caps come last, since they have to hide the posts they sit on.
    for (const auto& [a, b] : strip.shunts) drawShunt(canvas, a, b);
  };
  return part;
}

// Conformally coated single-in-line resistor network, standing on its pins.
Part sipPart(Rect body, std::string marking) {
  Part part;
  part.footprint = body;
  part.height = 2.6;
  part.corner = 3.0;
  part.body = [body, marking](Canvas& canvas) {
    const double cx = body.centre().x;
    // The dipped coating bulges slightly over every resistor element.
    auto inside = [body, cx, rounded = inRoundRect(body, 3.2)](double x, double y) {
      // The sine's absolute value repeats every kPitch, which gives one bulge per pin. The half
      // width swings between 88 and 100 percent of the body.
      const double bulge = 0.88 + 0.12 * std::abs(std::sin((y - body.y) * 3.14159 / kPitch));
      return rounded(x, y) && std::abs(x - cx) <= body.w / 2 * bulge;
    };
    canvas.paint(body, inside, [&](double x, double y) {
      // Position across the body, -1 at the left edge and 1 at the right. The squared term below
      // darkens both sides so that the flat shape looks rounded; the disc capacitors and resistors
      // are shaded in the same way.
      const double t = (x - cx) / (body.w / 2);
      const double round = 0.72 + 0.32 * (1 - t * t);
      const double lumps = 0.92 + 0.16 * valueNoise(x * 0.25, y * 0.12, 23);
      const double glint = 70 * std::exp(-((t + 0.38) * (t + 0.38)) / 0.03) * (0.7 + 0.3 * lumps);
      return lift(palette::kPackCoat * static_cast<float>(round * lumps), static_cast<float>(glint));
    });
    const TextStyle print{0.58, Color{52, 38, 12}, 0.85f, Direction::kUp};
    drawText(canvas, {cx - 0.6, body.centre().y + textWidth(marking, print.dot) / 2}, marking, print);
    fillCircle(canvas, {cx + 1.4, body.y + 4.5}, 0.9, Color{52, 38, 12}, 0.8f);  // common-pin dot
  };
  return part;
}

// Piano-style switch bank standing on end, so its levers slide left and right.
Part dipSwitchPart(Rect body, std::vector<bool> on) {
  Part part;
  part.footprint = body;
  part.height = 1.3;
  part.pads = [body, n = on.size()](Canvas& canvas) {
    // Leaves 1.5 free at both ends. Six levers on a 24-pixel body get 21 / 6 = 3.5 each. The body
    // lambda repeats the sum, and pads and levers line up only while both agree.
    const double pitch = (body.h - 3) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double y = body.y + 1.5 + pitch * (static_cast<double>(i) + 0.5);
      drawPad(canvas, {body.x - 1.4, y}, 0.9);
      drawPad(canvas, {body.right() + 1.4, y}, 0.9);
    }
  };
  part.body = [body, on](Canvas& canvas) {
    canvas.paint(body, inRoundRect(body, 0.8), [&](double x, double y) {
      const double sheen =
          30 * std::exp(-((x - body.x - 4) * (x - body.x - 4) + (y - body.y - 5) * (y - body.y - 5)) / 30);
      return lift(bevel(body, x, y, palette::kSwitchBody, 0.6, 40, 30), static_cast<float>(sheen));
    });
    const double pitch = (body.h - 3) / static_cast<double>(on.size());
    const TextStyle numbers{0.36, Color{240, 236, 230}, 0.85f};
    for (std::size_t i = 0; i < on.size(); ++i) {
      const double y = body.y + 1.5 + pitch * (static_cast<double>(i) + 0.5);
      const Rect slot{body.x + 2.2, y - 1.25, 10.5, 2.5};
      fillRect(canvas, slot, Color{78, 12, 14});
      // On puts the lever at the left end of the slot and off at the right, with a margin of 0.3
      // either way.
      const Rect knob{on[i] ? slot.x + 0.3 : slot.right() - 4.3, slot.y + 0.2, 4.0, slot.h - 0.4};
      canvas.paint(knob, inRect(knob), [&](double x, double yy) {
        return bevel(knob, x, yy, Color{232, 232, 226}, 0.45, 18, 50);
      });
      // Adds the index to the character '1', which gives proper digits for up to nine levers.
      drawText(canvas, {body.x + 14.3, y - 1.3}, std::string(1, static_cast<char>('1' + i)), numbers);
    }
  };
  return part;
}

// Ceramic disc capacitor seen edge-on.
Part discCapPart(Point c, bool vertical) {
  const Rect r = vertical ? Rect{c.x - 1.3, c.y - 3.2, 2.6, 6.4} : Rect{c.x - 3.2, c.y - 1.3, 6.4, 2.6};
  Part part;
  part.footprint = r;
  part.height = 1.6;
  part.corner = 1.2;
  part.body = [r, vertical](Canvas& canvas) {
    canvas.paint(r, inRoundRect(r, 1.25), [&](double x, double y) {
      const double t = vertical ? (x - r.centre().x) / (r.w / 2) : (y - r.centre().y) / (r.h / 2);
      const double glint = 80 * std::exp(-((t + 0.4) * (t + 0.4)) / 0.05);
      return lift(palette::kDiscCap * static_cast<float>(0.75 + 0.3 * (1 - t * t)),
                  static_cast<float>(glint));
    });
  };
  return part;
}

Part electrolyticPart(Point c, double radius) {
  Part part;
  part.footprint = circleBounds(c, radius);
  part.height = 3.0;
  part.corner = radius;
  part.body = [c, radius](Canvas& canvas) {
    // Sleeve rolled over the rim, with the pale negative stripe on the right.
    canvas.paint(circleBounds(c, radius), inCircle(c, radius), [&](double x, double y) {
      // The angle is 0 to the right and grows to pi on either side, so the test below marks a
      // wedge of half a radian above and below the horizontal.
      const double angle = std::atan2(y - c.y, x - c.x);
      const bool stripe = std::abs(angle) < 0.5;
      const Color sleeve = stripe ? Color{178, 182, 196} : Color{26, 40, 108};
      const double rim = std::hypot(x - c.x, y - c.y) / radius;
      return sleeve * static_cast<float>(1.05 - 0.35 * rim);
    });
    // The sleeve keeps a visible ring of 1.8, so the radius has to be larger than that. A radius
    // of 8.5 leaves a top of 6.7.
    const double top = radius - 1.8;
    canvas.paint(circleBounds(c, top), inCircle(c, top), [&](double x, double y) {
      const double dx = (x - c.x) / top;
      const double dy = (y - c.y) / top;
      const double glint = 60 * std::exp(-((dx + 0.4) * (dx + 0.4) + (dy + 0.4) * (dy + 0.4)) / 0.08);
      // y grows downwards, so subtracting both offsets makes the upper left brighter.
      return lift(Color{170, 172, 176} * static_cast<float>(0.9 + 0.1 * (-dx - dy)),
                  static_cast<float>(glint));
    });
    // Pressure vent stamped into the can.
    const double v = top * 0.7;
    drawLine(canvas, {c.x - v, c.y}, {c.x + v, c.y}, 0.6, Color{120, 122, 126});
    drawLine(canvas, {c.x, c.y - v}, {c.x, c.y + v}, 0.6, Color{120, 122, 126});
  };
  return part;
}

// Axial resistor with its value in colour bands.
Part resistorPart(Point a, Point b, std::array<Color, 4> bands) {
  // Expects a to the left of b at the same height. Leads at x 527 and 549 give a body from 530 to
  // 546, with 3 pixels of wire on each side.
  const Rect r{a.x + 3, a.y - 1.5, b.x - a.x - 6, 3.0};
  Part part;
  part.footprint = r;
  part.height = 1.2;
  part.corner = 1.4;
  part.pads = [a, b](Canvas& canvas) {
    drawPad(canvas, a, 1.1);
    drawPad(canvas, b, 1.1);
  };
  part.body = [a, b, r, bands](Canvas& canvas) {
    drawLead(canvas, a, {r.x + 0.5, a.y}, 0.6);
    drawLead(canvas, b, {r.right() - 0.5, b.y}, 0.6);
    canvas.paint(r, inRoundRect(r, 1.45), [&](double x, double y) {
      const double t = (y - r.centre().y) / (r.h / 2);
      const double u = (x - r.x) / r.w;
      Color base{212, 188, 150};
      // Band centres as fractions of the body length, each band reaching 0.055 to both sides. The
      // larger gap before the last one sets the tolerance band apart.
      const std::array<double, 4> at{0.25, 0.38, 0.51, 0.78};
      for (std::size_t i = 0; i < at.size(); ++i)
        if (std::abs(u - at[i]) < 0.055) base = bands[i];
      const double glint = 60 * std::exp(-((t + 0.45) * (t + 0.45)) / 0.04);
      return lift(base * static_cast<float>(0.7 + 0.35 * (1 - t * t)), static_cast<float>(glint));
    });
  };
  return part;
}

// ---------------------------------------------------------------------------
// Layout. The boxes are the highlight regions the settings window draws, in
// picture pixels; the parts they name are centred in them.

namespace layout {
// Index i means the same port group here and in kPacks. portGroups takes its left edges from these
// boxes, so moving one also moves the group's connector and chips, but not its resistor pack.
constexpr std::array<Rect, 5> kEnableJumpers{
    {{8, 22, 16, 14}, {104, 22, 16, 14}, {200, 21, 16, 14}, {297, 21, 16, 14}, {393, 14, 16, 14}}};
constexpr std::array<Rect, 5> kPacks{
    {{7, 37, 17, 119}, {102, 37, 19, 119}, {199, 36, 18, 122}, {296, 36, 17, 119}, {392, 36, 18, 119}}};
constexpr Rect kAddressSwitch{534, 4, 20, 26};
constexpr Rect kBufferJumper{534, 31, 17, 12};
constexpr Rect kBitWidthJumpers{503, 0, 23, 12};
constexpr Rect kIrqLow{360, 152, 25, 17};
constexpr Rect kIrqHigh{400, 160, 30, 17};

// Card outline: the edge-connector tab reaches the bottom of the frame and the
// rest of the lower edge sits a little above it, showing the table underneath.
constexpr double kBoardEdge = 189;
constexpr double kTabLeft = 236;
constexpr double kTabRight = 486;
constexpr double kTabBottom = 205.5;
// The notch is taller than the tab, so it stays open at the bottom instead of becoming a hole.
constexpr Rect kKeyNotch{325.5, kBoardEdge, 11, 30};
constexpr double kFingerPitch = 4.6;
constexpr double kWideSegment = 340;    // first finger of the 62-contact segment
constexpr double kNarrowSegment = 240;  // first finger of the 36-contact segment

// Everything above the lower edge counts as board, even left or right of the frame. Below it only
// the tab does, less a 45-degree cut: the point (237, 204.5) is 1 from the side and 1 from the
// bottom, and 1 + 1 is under 2.5, so it is off the board.
bool onBoard(double x, double y) {
  if (y < kBoardEdge) return true;
  if (x < kTabLeft || x >= kTabRight || y >= kTabBottom) return false;
  // Chamfered tab corners, and the key notch between the segments.
  if ((kTabBottom - y) + std::min(x - kTabLeft, kTabRight - x) < 2.5) return false;
  return !kKeyNotch.contains(x, y);
}

struct PortGroup {
  double x = 0;  // left edge, where the enable jumper starts

  // Every position is an offset from x, which keeps the groups identical apart from where they
  // start.
  Rect header() const { return {x + 22, 2, 70, 15}; }
  Rect ppi() const { return {x + 22, 50, 70, 20}; }
  Rect buffer() const { return {x + 36, 104, 36, 9}; }
};

std::array<PortGroup, 5> portGroups() {
  std::array<PortGroup, 5> groups;
  for (std::size_t i = 0; i < groups.size(); ++i) groups[i].x = kEnableJumpers[i].x;
  return groups;
}

// The list fills Dip's fields in order. Twenty pins a side make a 40-pin chip, so its pin indices
// run from 0 to 39, and those of the buffers from 0 to 19.
Dip ppiChip(std::size_t i) {
  return {portGroups()[i].ppi(), 20, true, "PX55A-2", i % 2 ? "9214 K" : "9216 K"};
}
Dip bufferChip(std::size_t i) { return {portGroups()[i].buffer(), 10, true, "HC245", ""}; }
Dip addressComparator() { return {{505, 55, 9, 36}, 10, false, "HC688", ""}; }
Dip addressDecoder() { return {{531, 58, 9, 29}, 8, false, "HC138", ""}; }
Dip interruptLogic() { return {{557, 60, 9, 25}, 7, false, "HC125", ""}; }

// Gives the centre of a contact, not its left side. The 31st finger of the wide segment is at 340
// + 1.4 + 30 * 4.6 = 479.4, inside the tab's end at 486.
double fingerX(double segmentStart, int i) { return segmentStart + 1.4 + i * kFingerPitch; }
}  // namespace layout

// ---------------------------------------------------------------------------
// Copper: traces run under the solder mask, so they show as lighter green.

struct Trace {
  std::vector<Point> points;
  double width = 0.85;
};

struct Copper {
  std::vector<Trace> traces;
  std::vector<Point> vias;
};

void routePortGroup(Copper& copper, std::size_t index) {
  const layout::PortGroup group = layout::portGroups()[index];
  const Rect header = group.header();
  const std::vector<Point> ppiPins = layout::ppiChip(index).pins();
  const std::vector<Point> bufferPins = layout::bufferChip(index).pins();
  // Must give the same first contact as boxHeaderPart does for 25 pins, or the traces would miss
  // the connector's pins.
  const double headerX0 = header.x + (header.w - 24 * 2.6) / 2;

  // Port lines fan down from the connector to the top row of the chip.
  for (int j = 0; j < 20; ++j) {
    // Twenty lines use contacts 2 to 21 of the 25, which leaves two free on the left and three on
    // the right.
    const double hx = headerX0 + (j + 2) * 2.6;
    // Index 39 is the top-left pin and 20 the top-right one. Counting down keeps chip pins and
    // contacts in the same order from left to right, so the lines do not cross.
    const Point pin = ppiPins[static_cast<std::size_t>(39 - j)];
    copper.traces.push_back({{{hx, header.bottom()}, {hx, 23}, {pin.x, 39}, {pin.x, pin.y}}});
  }
  // Data bus from the chip's lower pins to the bus buffer.
  for (int j = 0; j < 8; ++j) {
    const Point from = ppiPins[static_cast<std::size_t>(j + 6)];
    // The buffer's top row also counts from right to left, so 18 down to 11 matches the chip's
    // pins 6 to 13 from left to right.
    const Point to = bufferPins[static_cast<std::size_t>(18 - j)];
    copper.traces.push_back({{from, {from.x, 80}, {to.x, 93}, to}});
  }
  for (int j : {0, 1, 2, 3, 4, 15, 16, 17, 18, 19}) {
    const Point from = ppiPins[static_cast<std::size_t>(j)];
    // Neighbours step to opposite sides and to one of three depths, 78.5, 81.7 or 84.9, so the
    // vias do not run together.
    const Point via{from.x + (j % 2 ? 1.6 : -1.6), 78.5 + (j % 3) * 3.2};
    copper.traces.push_back({{from, {from.x, via.y - 1.6}, via}});
    copper.vias.push_back(via);
  }
  // Buffer outputs drop through to the bus on the far side.
  for (int j = 1; j < 9; ++j) {
    const Point from = bufferPins[static_cast<std::size_t>(j)];
    const Point via{from.x, 118.6};
    copper.traces.push_back({{from, via}});
    copper.vias.push_back(via);
  }
  // Pull resistors tie into the port lines beside the chip.
  const Rect pack = layout::kPacks[index];
  for (int k = 0; k < 6; ++k) {
    const double y = 80 + k * 11;
    const Point via{pack.right() + 2.5, y + 3};
    copper.traces.push_back({{{pack.centre().x, y}, {pack.right() - 0.5, y}, via}});
    copper.vias.push_back(via);
  }
  // Interrupt-enable jumper to its gate.
  const Point jumper = layout::kEnableJumpers[index].centre();
  copper.traces.push_back({{{jumper.x, jumper.y}, {jumper.x + 12, jumper.y + 12}, {jumper.x + 12, 44}}});
}

void routeBus(Copper& copper) {
  using namespace layout;
  // Eight data lines along the card, each dropping to its contact; the lower a
  // line runs, the earlier it turns so none of them cross.
  for (int k = 0; k < 8; ++k) {
    const double y = 126 + 2.2 * k;
    const double x = fingerX(kWideSegment, 8 - k);
    copper.traces.push_back({{{30, y}, {x - 3, y}, {x, y + 3}, {x, kBoardEdge + 2}}});
  }
  // Address lines run up to the decoder at the right.
  for (int i = 12; i < 28; ++i) {
    const double x = fingerX(kWideSegment, i);
    // A line from further right turns at a lower height and climbs in a column further right, from
    // turn 148 and column 491 to 175 and 512. The bends nest and no two of these lines cross.
    const double turn = 148 + (i - 12) * 1.8;
    const double column = 491 + (i - 12) * 1.4;
    const Point via{column, 96 + (i % 4) * 2.4};
    copper.traces.push_back(
        {{{x, kBoardEdge + 2}, {x, turn + 2}, {x + 2, turn}, {column - 2, turn}, {column, turn - 2}, via}});
    copper.vias.push_back(via);
  }
  // The remaining contacts surface through vias just above the connector.
  auto stub = [&](double x, int i) {
    const Point via{x, 181 - (i % 4) * 4.5};
    copper.traces.push_back({{{x, kBoardEdge + 2}, via}});
    copper.vias.push_back(via);
  };
  for (int i = 0; i < 18; ++i) stub(fingerX(kNarrowSegment, i), i);
  for (int i : {0, 9, 10, 28, 29, 30}) stub(fingerX(kWideSegment, i), i);

  // Supply rails.
  copper.traces.push_back({{{4, 121.8}, {488, 121.8}, {494, 115.8}, {596, 115.8}}, 1.5});
  copper.traces.push_back({{{4, 184}, {230, 184}}, 1.8});
  copper.traces.push_back(
      {{{fingerX(kWideSegment, 0), kBoardEdge + 2}, {fingerX(kWideSegment, 0), 184}, {230, 184}}, 1.8});
}

void routeConfiguration(Copper& copper) {
  using namespace layout;
  const std::vector<Point> comparator = addressComparator().pins();
  // Switch levers to the comparator's reference inputs.
  for (int i = 0; i < 6; ++i) {
    const double y = kAddressSwitch.y + 1 + 2.5 + (kAddressSwitch.h - 5) / 6.0 * (i + 0.5);
    // On this upright chip index 19 is the top-right pin, so counting down follows the levers from
    // top to bottom.
    const Point pin = comparator[static_cast<std::size_t>(19 - i)];
    copper.traces.push_back({{{kAddressSwitch.x - 0.5, y},
                              {529 - i * 1.5, y},
                              {529 - i * 1.5, pin.y - 4},
                              {pin.x + 1.5, pin.y}}});
  }
  for (const Point& pin : interruptLogic().pins()) {
    // The chip's left pins are at x = 555 and its right pins at 568, so this keeps the right side
    // alone.
    if (pin.x < 560) continue;
    const Point via{pin.x + 5, pin.y + 1.5};
    copper.traces.push_back({{pin, via}});
    copper.vias.push_back(via);
  }
  for (const Point& pin : addressDecoder().pins()) {
    const Point via{pin.x < 535 ? pin.x - 3.5 : pin.x + 4, pin.y + 1.7};
    copper.traces.push_back({{pin, via}});
    copper.vias.push_back(via);
  }
  // Interrupt request jumpers: one column per line.
  for (const Rect& box : {kIrqLow, kIrqHigh}) {
    // Boxes of width 25 and 30 give 6 and 7 columns. buildParts uses the same formula for the
    // posts, and both must change together to keep traces under them.
    const int columns = static_cast<int>(std::round((box.w - 1) / 4.0));
    const double x0 = box.centre().x - (columns - 1) * 2.0;
    for (int c = 0; c < columns; ++c) {
      const double x = x0 + c * 4;
      const Point via{x + 1.2, box.bottom() + 3 + (c % 2) * 3};
      copper.traces.push_back({{{x, box.centre().y + 2}, {x, via.y - 1.2}, via}});
      copper.vias.push_back(via);
    }
  }
}

// Control lines from the decoder to every port chip, along the gap under the
// bus buffers, surfacing through vias above the narrow connector segment.
void routeControl(Copper& copper) {
  for (int k = 0; k < 4; ++k) {
    const double y = 143.5 + 2.1 * k;
    // Each lower line ends 5.5 earlier, so it turns down before reaching the drop of the line
    // above it.
    const double end = 330 - 5.5 * k;
    const Point via{end + 4, y + 9 + k * 1.5};
    copper.traces.push_back({{{14, y}, {end, y}, {via.x, via.y - 4}, via}});
    copper.vias.push_back(via);
    for (const auto& group : layout::portGroups()) {
      if (group.x + 30 + 4 * k > end) continue;
      const Point tap{group.x + 30 + 4 * k, y - 3.4 - 1.4 * (3 - k)};
      copper.traces.push_back({{{tap.x, y}, tap}});
      copper.vias.push_back(tap);
    }
  }
  // Card-select line up the right side to the configuration corner.
  copper.traces.push_back({{{596, 186}, {596, 60}, {590, 54}, {568, 54}}, 0.85});
  copper.traces.push_back({{{592, 186}, {592, 100}, {585, 93}, {572, 93}}, 0.85});
  copper.vias.push_back({568, 54});
  copper.vias.push_back({572, 93});
}

Copper routeCopper() {
  // The order of the calls does not change how traces look: they are opaque and shaded by position
  // alone, so they merge where they overlap.
  Copper copper;
  routeControl(copper);
  for (std::size_t i = 0; i < layout::kPacks.size(); ++i) routePortGroup(copper, i);
  routeBus(copper);
  routeConfiguration(copper);
  return copper;
}

// ---------------------------------------------------------------------------
// Parts list

std::vector<Part> buildParts() {
  using namespace layout;
  // The order of this list is the order of painting, so where two bodies overlap the later entry
  // lies on top.
  std::vector<Part> parts;
  // In the resistor colour code brown, black, orange is 10 times 1000, or 10 kilohms. The set
  // below, yellow, violet, red, is 47 times 100, or 4.7 kilohms. The fourth band is gold in both.
  const std::array<Color, 4> tenK{Color{120, 70, 30}, Color{30, 28, 26}, Color{222, 118, 30},
                                  Color{196, 160, 70}};
  const std::array<Color, 4> fourK7{Color{214, 176, 50}, Color{120, 50, 130}, Color{180, 40, 36},
                                    Color{196, 160, 70}};

  const auto groups = portGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const PortGroup& g = groups[i];
    parts.push_back(boxHeaderPart(g.header(), 25));
    parts.push_back(dipPart(ppiChip(i)));
    parts.push_back(dipPart(bufferChip(i)));
    // The body is made smaller than its highlight box, 9 wide and 6 shorter, so that the printed
    // outline fits around it.
    parts.push_back(sipPart(centredIn(kPacks[i], 9, kPacks[i].h - 6), "A103J"));
    parts.push_back(discCapPart({g.x + 86, 92}, false));
    parts.push_back(discCapPart({g.x + 78, 108.5}, true));

    // Groups 2 and 4 ship with their interrupt disabled.
    const Point c = kEnableJumpers[i].centre();
    PinStrip enable{{c.x - 4, c.y}, 3};
    // Even indices bridge the left and middle posts, odd ones the middle and right posts.
    const int from = i % 2 == 0 ? 0 : 1;
    enable.shunts.push_back({enable.post(from), enable.post(from + 1)});
    parts.push_back(pinStripPart(enable));
  }

  // Bit-width selectors: two upright three-post strips side by side.
  const Point bw = kBitWidthJumpers.centre();
  PinStrip jp1{{bw.x - 6, bw.y - 4}, 3, 1, 4.0, true};
  jp1.shunts.push_back({jp1.post(0), jp1.post(1)});
  PinStrip jp2{{bw.x + 6, bw.y - 4}, 3, 1, 4.0, true};
  jp2.shunts.push_back({jp2.post(0), jp2.post(1)});
  parts.push_back(pinStripPart(jp1));
  parts.push_back(pinStripPart(jp2));

  parts.push_back(dipSwitchPart(centredIn(kAddressSwitch, 18, 24), {true, true, false, false, false, false}));

  const Point bj = kBufferJumper.centre();
  PinStrip buffer{{bj.x - 4, bj.y}, 3};
  buffer.shunts.push_back({buffer.post(1), buffer.post(2)});
  parts.push_back(pinStripPart(buffer));

  // The number is the column that carries the cap, counted from 0. In the labels drawSilk prints,
  // column 3 of the low block is "5" and column 2 of the high block is "C".
  for (const auto& [box, shunted] : {std::pair{kIrqLow, 3}, std::pair{kIrqHigh, 2}}) {
    const int columns = static_cast<int>(std::round((box.w - 1) / 4.0));
    const Point c = box.centre();
    // The second argument of two rows puts a partner below each post, and the cap joins the two
    // rows of one column.
    PinStrip irq{{c.x - (columns - 1) * 2.0, c.y - 0.5}, columns, 2};
    irq.shunts.push_back({irq.post(shunted, 0), irq.post(shunted, 1)});
    parts.push_back(pinStripPart(irq));
  }

  parts.push_back(dipPart(addressComparator()));
  parts.push_back(dipPart(addressDecoder()));
  parts.push_back(dipPart(interruptLogic()));
  parts.push_back(discCapPart({520, 62}, true));
  parts.push_back(discCapPart({547, 92}, false));
  parts.push_back(resistorPart({527, 108}, {549, 108}, tenK));
  parts.push_back(resistorPart({527, 116}, {549, 116}, tenK));
  parts.push_back(resistorPart({555, 108}, {577, 108}, fourK7));
  parts.push_back(resistorPart({506, 140}, {528, 140}, tenK));
  parts.push_back(electrolyticPart({150, 170}, 8.5));
  parts.push_back(electrolyticPart({574, 158}, 6.5));
  parts.push_back(discCapPart({174, 172}, true));
  parts.push_back(discCapPart({500, 172}, true));
  return parts;
}

// ---------------------------------------------------------------------------
// Silk screen

void drawSilk(Canvas& canvas) {
  using namespace layout;
  const TextStyle label{0.8};
  const TextStyle small{0.66};
  const auto groups = portGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const PortGroup& g = groups[i];
    const std::string n = std::to_string(i + 1);
    strokeRect(canvas, g.header().grown(1.1), 0.5, palette::kSilk, 0.9f);
    // Reaches 4.2 past the chip's long sides because its pads stick out: their centres lie 2 from
    // the body and their radius is 1.15.
    strokeRect(canvas, Rect{g.ppi().x - 1.0, g.ppi().y - 4.2, g.ppi().w + 2, g.ppi().h + 8.4}, 0.5,
               palette::kSilk, 0.9f);
    strokeRect(canvas, Rect{g.buffer().x - 1.0, g.buffer().y - 4.2, g.buffer().w + 2, g.buffer().h + 8.4},
               0.5, palette::kSilk, 0.9f);
    drawText(canvas, {g.x + 1.5, 5}, "J" + n, label);
    drawText(canvas, {g.x + 22, 40.6}, "U" + n, label);
    // Numbers continue from one kind of part to the next. With five groups the large chips are U1
    // to U5 and the buffers U6 to U10, and the jumpers run from JP4 to JP8, clear of the fixed
    // labels further down.
    drawText(canvas, {g.x + 22, 100}, "U" + std::to_string(i + 6), small);
    drawText(canvas, {g.x + 18, 28}, "JP" + std::to_string(i + 4), small);
    drawText(canvas, {kPacks[i].right() - 0.5, 138}, "RN" + n,
             TextStyle{0.66, palette::kSilk, 0.92f, Direction::kUp});
    strokeRect(canvas, centredIn(kPacks[i], 11.5, kPacks[i].h - 3.5), 0.5, palette::kSilk, 0.9f);
    // Fills the top-left corner of the outline drawn just before. The offsets 5.75 and 1.75 come
    // from its size, half of 11.5 and half of 3.5, and must follow it.
    fillRect(canvas, Rect{kPacks[i].centre().x - 5.75, kPacks[i].y + 1.75, 2.4, 2.4}, palette::kSilk, 0.9f);
    strokeRect(canvas, centredIn(kEnableJumpers[i], 14.5, 7), 0.45, palette::kSilk, 0.9f);
  }

  strokeRect(canvas, kBitWidthJumpers.grown(-0.5), 0.45, palette::kSilk, 0.9f);
  drawText(canvas, {490.5, 3}, "JP1", small);
  drawText(canvas, {513, 13.5}, "JP2", small);
  drawText(canvas, {526.5, 22}, "ON", small);
  drawText(canvas, {557, 11}, "SW1", label);
  drawText(canvas, {554.5, 34.5}, "JP3", small);
  strokeRect(canvas, centredIn(kBufferJumper, 14.5, 7), 0.45, palette::kSilk, 0.9f);

  drawText(canvas, {342, 156.5}, "IRQ", label);
  drawText(canvas, {362, 171.5}, "JP9", small);
  drawText(canvas, {432.5, 165}, "JP10", small);
  const TextStyle tiny{0.42};
  // The loop limit has to equal the length of the string that is indexed, here six and in the next
  // loop seven.
  for (int c = 0; c < 6; ++c)
    drawText(canvas, {kIrqLow.x + 1.6 + c * 4, kIrqLow.y - 0.8}, std::string(1, "234567"[c]), tiny);
  for (int c = 0; c < 7; ++c)
    drawText(canvas, {kIrqHigh.x + 1.6 + c * 4, kIrqHigh.y - 0.6}, std::string(1, "ABCDEFG"[c]), tiny);

  drawText(canvas, {498, 50}, "U11", small);
  drawText(canvas, {530, 50}, "U12", small);
  drawText(canvas, {556, 52}, "U13", small);
  drawText(canvas, {535, 101}, "R1", small);
  drawText(canvas, {561, 101}, "R2", small);
  drawText(canvas, {528, 145}, "R3", small);
  drawText(canvas, {584, 150}, "C2", small);
  drawText(canvas, {586, 144}, "+", small);
  drawText(canvas, {137, 157}, "C1", small);
  drawText(canvas, {159, 158}, "+", small);

  drawText(canvas, {22, 163}, "DPX-508", TextStyle{1.45});
  drawText(canvas, {23, 176.5}, "REV B", label);
  drawText(canvas, {54, 176.5}, "94V-0", small);
  drawText(canvas, {190, 179}, "9214", TextStyle{0.6});
}

// ---------------------------------------------------------------------------
// Board surface

void drawBoardSurface(Canvas& canvas) {
  const Rect frame{0, 0, kWidth, kHeight};
  canvas.paint(frame, inRect(frame), [](double x, double y) {
    if (!layout::onBoard(x, y)) {
      // The card throws a soft shadow onto the table just below its edge.
      const double below = y - layout::kBoardEdge;
      // Darkest right at the edge, at 55 percent, and fading back to full brightness further down.
      // below is never negative here, since onBoard accepts everything above the edge.
      const double shade = 1 - 0.45 * std::exp(-below / 3.5);
      const double cloth = 0.9 + 0.2 * fractalNoise(x * 0.4, y * 0.4, 41);
      return palette::kTable * static_cast<float>(shade * cloth);
    }
    const double mottling = 0.92 + 0.16 * fractalNoise(x / 35, y / 35, 3);
    const double weave = 1 + 0.02 * std::sin(x * 2.1) * std::sin(y * 2.1);
    // Broad reflection of the softbox in the glossy mask.
    const double glare = 16 * std::exp(-((x - 170) * (x - 170) / 30000 + (y - 55) * (y - 55) / 5000));
    Color c = lift(palette::kMask * static_cast<float>(mottling * weave), static_cast<float>(glare));
    // Bare laminate shows as a pale line along the routed edges.
    const double edgeBand = 0.8;
    // A point is near an edge if a step of 0.8 down, right or left leaves the board. onBoard
    // ignores the frame's sides above the lower edge, so the picture's own borders get no pale
    // line.
    if (!layout::onBoard(x, y + edgeBand) || !layout::onBoard(x + edgeBand, y) ||
        !layout::onBoard(x - edgeBand, y))
      c = mix(c, Color{150, 158, 118}, 0.65f);
    return c;
  });
}

void drawCopper(Canvas& canvas, const Copper& copper) {
  for (const Trace& t : copper.traces) {
    for (std::size_t i = 1; i < t.points.size(); ++i) {
      const Point a = t.points[i - 1], b = t.points[i];
      const double half = t.width / 2;
      const Rect bounds{std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::abs(b.x - a.x) + t.width,
                        std::abs(b.y - a.y) + t.width};
      canvas.paint(
          bounds,
          [&](double x, double y) {
            // Clips the trace to the card. Traces that end under the contacts would otherwise show
            // on the table or in the key notch.
            return layout::onBoard(x, y) && distanceToSegment({x, y}, a, b) <= half;
          },
          [](double x, double y) {
            // Uses the same noise scale and seed as the mottling in drawBoardSurface, so light and
            // dark patches run on across copper and bare mask.
            return palette::kMaskOverCopper *
                   static_cast<float>(0.94 + 0.12 * fractalNoise(x / 35, y / 35, 3));
          });
    }
  }
  // Vias wait until every trace is down, so no trace can cover a hole.
  for (const Point& v : copper.vias) drawVia(canvas, v);
}

void drawEdgeConnector(Canvas& canvas) {
  using namespace layout;
  auto finger = [&](double x) {
    // Leaves 1.2 above and 1 below, so a finger covers y 190.2 to 204.5. The shape test adds
    // onBoard, which trims fingers at the chamfered corners.
    const Rect r{x - 1.45, kBoardEdge + 1.2, 2.9, kTabBottom - kBoardEdge - 2.2};
    canvas.paint(
        r, [&](double px, double py) { return inRoundRect(r, 0.6)(px, py) && onBoard(px, py); },
        [&](double px, double py) {
          const double u = (px - r.x) / r.w;
          const double v = (py - r.y) / r.h;
          const double across = 0.82 + 0.25 * std::sin(u * 3.14159);
          const double band = 70 * std::exp(-((v - 0.38) * (v - 0.38)) / 0.012);
          const double wear = (valueNoise(px * 1.5, py * 0.6, 51) - 0.5) * 22;
          return lift(palette::kGold * static_cast<float>(across), static_cast<float>(band + wear));
        });
  };
  // One face of the card is visible, so half of the 62 and 36 contacts are drawn.
  for (int i = 0; i < 31; ++i) finger(fingerX(kWideSegment, i));
  for (int i = 0; i < 18; ++i) finger(fingerX(kNarrowSegment, i));
}

// Footprint left unpopulated on this build: its holes are simply filled with solder.
void drawSpareFootprint(Canvas& canvas) {
  const Rect outline{519, 175, 34, 10};
  strokeRect(canvas, outline, 0.45, palette::kSilk, 0.9f);
  drawText(canvas, {outline.x - 8, outline.y + 1.5}, "J6", TextStyle{0.66});
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 8; ++i) drawPad(canvas, {outline.x + 3 + i * 4, outline.y + 3 + row * 4}, 1.2);
}

// Plated hole for the card guide at the far end.
void drawGuideHole(Canvas& canvas) {
  const Point c{9, 176};
  fillCircle(canvas, c, 4.2, palette::kTin * 0.9f);
  canvas.paint(circleBounds(c, 2.6), inCircle(c, 2.6), [&](double x, double y) {
    // The comparison yields 0 or 1, which makes the lower-right half of the hole 0.6 as bright as
    // the table and the rest 0.35.
    return palette::kTable * static_cast<float>(0.35 + 0.25 * ((x - c.x) + (y - c.y) > 0));
  });
}

// ---------------------------------------------------------------------------
// Shadows

class ShadowMap {
 public:
  explicit ShadowMap(const Canvas& canvas)
      : width_(canvas.superWidth()),
        height_(canvas.superHeight()),
        depth_(std::size_t(width_) * height_, 0.0f) {}

  // Light comes from the upper left, so shadows fall down and to the right.
  void cast(const Part& part) {
    const double h = part.height;
    // The offset grows with height. A resistor pack of height 2.6 throws its shadow 2.86 to the
    // right and 3.9 down, a chip of height 1 just 1.1 and 1.5.
    add(part.footprint.moved(1.1 * h, 1.5 * h), part.corner, 0.6f);
    add(part.footprint.grown(0.6), part.corner, 0.3f);  // contact darkening right under the part
  }

  void soften(int radius) {
    // Three box blurs in a row come close to a Gaussian one, at a cost that does not grow with the
    // radius. The radius counts canvas samples, so 5 averages 11 samples, or about 3.7 pixels.
    for (int pass = 0; pass < 3; ++pass) {
      boxBlur(radius, true);
      boxBlur(radius, false);
    }
  }

  std::vector<float> factors() const {
    std::vector<float> out(depth_.size());
    // Turns depth into a brightness factor and never removes more than 70 percent of the light.
    // Size and order match the canvas, as modulate needs.
    for (std::size_t i = 0; i < depth_.size(); ++i) out[i] = 1.0f - std::min(0.7f, depth_[i]);
    return out;
  }

 private:
  void add(const Rect& r, double corner, float amount) {
    // Limits the corner radius to half the shorter side, the largest that inRoundRect can take
    // without eating into the middle.
    const auto inside = inRoundRect(r, std::min({corner, r.w / 2, r.h / 2}));
    for (int sy = std::max(0, int(r.y * Canvas::kSuper));
         sy < std::min(height_, int(r.bottom() * Canvas::kSuper) + 1); ++sy)
      for (int sx = std::max(0, int(r.x * Canvas::kSuper));
           sx < std::min(width_, int(r.right() * Canvas::kSuper) + 1); ++sx)
        if (inside((sx + 0.5) / Canvas::kSuper, (sy + 0.5) / Canvas::kSuper)) {
          float& d = depth_[std::size_t(sy) * width_ + sx];
          // Overlapping shadows keep the darker value and do not add up, so a crowded corner gets
          // no darker than a single part's shadow.
          d = std::max(d, amount);
        }
  }

  void boxBlur(int radius, bool horizontal) {
    const int n = horizontal ? width_ : height_;
    const int lines = horizontal ? height_ : width_;
    std::vector<float> line(static_cast<std::size_t>(n));
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int i) -> float& {
        return horizontal ? depth_[std::size_t(l) * width_ + i] : depth_[std::size_t(i) * width_ + l];
      };
      // Works from a copy, because results are written back into the same line while later sums
      // still need the old values.
      for (int i = 0; i < n; ++i) line[std::size_t(i)] = at(i);
      double sum = 0;
      // Sums the window around sample 0. Positions outside the line repeat its end value, so
      // shadows do not fade at the picture's border.
      for (int i = -radius; i <= radius; ++i) sum += line[std::size_t(std::clamp(i, 0, n - 1))];
      for (int i = 0; i < n; ++i) {
        at(i) = static_cast<float>(sum / (2 * radius + 1));
        sum +=
            line[std::size_t(std::min(i + radius + 1, n - 1))] - line[std::size_t(std::max(i - radius, 0))];
      }
    }
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<float> depth_;
};

// ---------------------------------------------------------------------------
// Camera: what turns the clean render into something that reads as a photo.

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;

  // Rows are stored one after the other and the position is not checked, so callers must stay
  // inside width and height.
  Color& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
};

Image downsample(const Canvas& canvas) {
  Image image{kWidth, kHeight, std::vector<Color>(std::size_t(kWidth) * kHeight)};
  constexpr int s = Canvas::kSuper;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Starts at zero through the default values of Color, then collects the nine samples of one
      // pixel.
      Color sum;
      for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) sum = sum + canvas.sample(x * s + i, y * s + j);
      image.at(x, y) = sum * (1.0f / (s * s));
    }
  return image;
}

// A few flecks of lint: nobody wipes a card before photographing it.
void addDust(Image& image) {
  // A fixed seed places the same flecks on every run. Five values... are avoided; the draws happen
  // in a set order, so adding one shifts all flecks that follow.
  Random dust(2024);
  for (int i = 0; i < 14; ++i) {
    // Leaving out 2 makes room for a fleck two pixels wide: x is at most 597, so x + 1 is still
    // inside 600.
    const int x = static_cast<int>(dust.uniform() * (image.width - 2));
    const int y = static_cast<int>(dust.uniform() * (image.height - 2));
    const float strength = static_cast<float>(0.25 + 0.35 * dust.uniform());
    const bool large = dust.uniform() < 0.4;
    for (int dy = 0; dy <= (large ? 1 : 0); ++dy)
      for (int dx = 0; dx <= (large ? 1 : 0); ++dx)
        image.at(x + dx, y + dy) = mix(image.at(x + dx, y + dy), Color{205, 205, 195}, strength);
  }
}

// Slight lens softness.
void soften(Image& image) {
  // The weights add up to 1, so blurring leaves the overall brightness as it was.
  constexpr std::array<float, 3> kernel{0.2f, 0.6f, 0.2f};
  for (bool horizontal : {true, false}) {
    // Each pass reads from an untouched copy, since neighbours already blurred would smear the
    // picture in one direction. The second pass starts from the result of the first.
    const std::vector<Color> source = image.pixels;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        Color sum;
        for (int k = -1; k <= 1; ++k) {
          const int sx = horizontal ? std::clamp(x + k, 0, image.width - 1) : x;
          const int sy = horizontal ? y : std::clamp(y + k, 0, image.height - 1);
          sum = sum + source[std::size_t(sy) * image.width + sx] * kernel[std::size_t(k + 1)];
        }
        image.at(x, y) = sum;
      }
  }
}

// Studio light from the upper left, lens fall-off and sensor grain.
void expose(Image& image) {
  Random grain(508);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const double u = static_cast<double>(x) / image.width;
      const double v = static_cast<double>(y) / image.height;
      // Falls from 1.14 at the upper left to 0.90 at the lower right.
      const double light = 1.14 - 0.24 * (0.65 * u + 0.35 * v);
      // Full brightness in the centre. In a corner both squares are 0.25, so the factor is 1 -
      // 0.16 * 0.8 = 0.872.
      const double vignette = 1 - 0.16 * ((u - 0.5) * (u - 0.5) * 1.2 + (v - 0.5) * (v - 0.5) * 2.0);
      // One value shared by the three channels gives grey grain. Red and blue get a small extra
      // draw below, for a trace of colour noise.
      const float luma = static_cast<float>(grain.gaussian() * 3.7);
      Color& c = image.at(x, y);
      // Slightly muted and warm, like a tungsten-balanced shot.
      const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
      c = mix(c, Color{grey, grey, grey}, 0.12f);
      c = Color{c.r * 1.04f, c.g, c.b * 0.95f} * static_cast<float>(light * vignette);
      // Values in braces are evaluated from left to right, so red always draws before blue. That
      // fixed order keeps the output repeatable.
      c = c + Color{luma + static_cast<float>(grain.gaussian() * 1.4), luma,
                    luma + static_cast<float>(grain.gaussian() * 1.4)};
    }
}

std::vector<std::uint8_t> toBytes(const Image& image) {
  std::vector<std::uint8_t> out;
  out.reserve(image.pixels.size() * 3);
  // Rounds first and then clamps, so 262.4 becomes 255 and -3 becomes 0 instead of wrapping around
  // in a byte. The limits are long to match the type lround returns.
  auto channel = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  for (const Color& c : image.pixels) {
    out.push_back(channel(c.r));
    out.push_back(channel(c.g));
    out.push_back(channel(c.b));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Output

void writeJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height) {
  // The file is closed however the function is left. unique_ptr does not call fclose on a null
  // pointer, so a failed open is handled by the test below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler has to be in place before the compressor is created, as creating it can
  // already report errors. libjpeg's standard handler prints a message and ends the process, so
  // such errors do not reach the catch in main.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());

  // Size, component count and colour space must be known before jpeg_set_defaults, which derives
  // the other settings from the colour space.
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, JCS_YCbCr);
  jpeg_set_quality(&info, kQuality, TRUE);

  info.write_JFIF_header = TRUE;
  info.JFIF_major_version = 1;
  info.JFIF_minor_version = 1;
  info.density_unit = 1;  // dots per inch
  info.X_density = 150;
  info.Y_density = 150;
  // Brightness keeps full resolution while both colour channels are halved in each direction. This
  // has to follow jpeg_set_colorspace, which writes its own sampling factors.
  info.comp_info[0].h_samp_factor = 2;
  info.comp_info[0].v_samp_factor = 2;
  for (int c = 1; c < 3; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  // Builds the scan list from the components as they are set up, so it comes after the colour
  // space has been chosen.
  jpeg_simple_progression(&info);

  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = std::size_t(width) * 3;
  // libjpeg advances next_scanline with each row written, so the loop needs no counter. rgb must
  // hold width * height * 3 bytes.
  while (info.next_scanline < info.image_height) {
    // libjpeg takes a pointer to non-const samples although it only reads them when compressing,
    // which makes the cast necessary.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out what is still buffered, so it must run before the file is closed at the end of the
  // function.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
}

Image renderPhoto() {
  Canvas canvas(kWidth, kHeight);
  // Paints from the bottom up. The surface fills the whole frame and would wipe out anything drawn
  // earlier; copper, contacts, print and pads then cover one another in that order.
  drawBoardSurface(canvas);
  drawCopper(canvas, routeCopper());
  drawEdgeConnector(canvas);
  drawGuideHole(canvas);
  drawSilk(canvas);
  drawSpareFootprint(canvas);

  const std::vector<Part> parts = buildParts();
  for (const Part& p : parts)
    if (p.pads) p.pads(canvas);

  ShadowMap shadows(canvas);
  for (const Part& p : parts) shadows.cast(p);
  shadows.soften(5);
  // Darkens what is on the canvas so far, which is the board with its print and pads. The bodies
  // follow afterwards and keep their full brightness.
  canvas.modulate(shadows.factors());

  for (const Part& p : parts) p.body(canvas);

  Image image = downsample(canvas);
  // The flecks go in before the lens blur so that they soften with the picture. The grain comes
  // last and stays sharp, as it belongs to the sensor.
  addDust(image);
  soften(image);
  expose(image);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 stands for a wrong call and 1 for a failure while rendering or opening the file.
  if (argc != 2) {
    std::cerr << "usage: make_board_photo <output.jpg>\n";
    return 2;
  }
  try {
    // The picture is complete before the output file is opened, so an exception while rendering
    // leaves an existing file as it was.
    const Image image = renderPhoto();
    writeJpeg(argv[1], toBytes(image), image.width, image.height);
  } catch (const std::exception& e) {
    std::cerr << "make_board_photo: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
