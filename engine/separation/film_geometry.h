// Film geometry and what every film of one job shares: the art rectangle inside the margin at the
// film printer's DPI, the four registration marks (3 mm circle, 5 mm arms, 0.25 mm line, centred in
// the margin on each side) and the identification label in the bottom margin. Every film of an
// export has the same size, origin and marks, so the films register to the pixel.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

enum class FilmPolarity : uint8_t {
  positive,  // ink black on clear film (the usual way to expose screens)
  negative,  // ink white
};

struct FilmSettings {
  double artWidthMm = 300, artHeightMm = 0;
  double marginMm = 15;
  double dpi = 600;
  FilmPolarity polarity = FilmPolarity::positive;
  bool marks = true;
  bool labels = true;
  bool operator==(const FilmSettings&) const = default;
};

struct FilmGeometry {
  double pxPerMm = 0;         // a = dpi / 25.4
  int32_t margin = 0;         // n
  int32_t artW = 0, artH = 0; // W, H
  int32_t filmW = 0, filmH = 0;
  bool operator==(const FilmGeometry&) const = default;
};

// Sizes are not checked here (the inspection refuses a bad size before any export).
[[nodiscard]] FilmGeometry filmGeometry(const FilmSettings& s);

// artWidthMm × the image's aspect, rounded to 0.1 mm.
[[nodiscard]] double artHeightForAspect(double artWidthMm, int32_t imageW, int32_t imageH);

struct MarkSpans {
  // For each film row, the inked runs [x0, x1] of the registration marks (empty without marks).
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rows;
};
[[nodiscard]] MarkSpans registrationMarks(const FilmGeometry& g);

struct FilmLabel {
  int32_t x = 0, y = 0;       // top-left on the film
  int32_t width = 0, height = 0;
  std::vector<uint8_t> ink;   // 1 where inked
};
// The label bitmap for `text`, or an empty label when the margin leaves less than 8 pixels.
[[nodiscard]] FilmLabel filmLabel(const FilmGeometry& g, std::string_view text);

// "{art} · {order}/{count} {channel} · positivo|negativo · {dpi} DPI"
[[nodiscard]] std::string filmLabelText(std::string_view artName, int32_t order, int32_t channelCount,
                                        std::string_view channelName, FilmPolarity polarity, double dpi);

// Lower-case ASCII slug: accents dropped, every other run of characters becomes "-"; "canal" when empty.
[[nodiscard]] std::string filmSlug(std::string_view text);
// "00-base-branca.png" for the base; two-digit (index + 1) + "-" + slug(name) + ".png" for channels.
[[nodiscard]] std::string filmFileName(int32_t channelIndex, std::string_view channelName);
inline constexpr const char* kBaseFileName = "00-base-branca.png";

}  // namespace kp
