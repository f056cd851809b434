/*
 * Writes a halftone plan as SVG text, choosing the layout by plan kind. Dot plans become vector
 * paths, either one path per ink or one path per dot. The black plan is an embedded PNG in pixel
 * units. Selective and remove plans stack a PNG solid layer with dot paths grouped by colour and
 * masked by a PNG support layer. The original plan throws. Every coordinate passes through
 * appendHundredths, so all numbers share one rounding rule.
 */
#include "engine/halftone/svg.h"

#include <cmath>
#include <numbers>

#include "engine/core/det_math.h"
#include "engine/core/error.h"
#include "engine/core/number_text.h"
#include "engine/encode/png_writer.h"
#include "engine/halftone/paint.h"

namespace kp {
namespace {

// Standard base64 with "=" padding. One leftover byte yields two characters plus "==", and two
// leftover bytes yield three characters plus "=".
std::string base64(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // The condition i + 2 < size admits only full triples. The reserve above is the padded length,
  // ceil(n / 3) × 4.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  if (const size_t rest = bytes.size() - i) {
    const uint32_t v = uint32_t{bytes[i]} << 16 | (rest > 1 ? uint32_t{bytes[i + 1]} << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest > 1 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string pngDataUrl(const Raster& r) {
  // Encodes the raster's rows, each with a stride of width × 4 bytes, as a PNG.
  const std::vector<uint8_t> png =
      encodePng({.width = r.width, .height = r.height}, {r.pixels, r.height, int64_t{r.width} * 4});
  return "data:image/png;base64," + base64(png);
}

// Decimal text of the width/height attributes and the view box: cm to two decimals.
std::string cmText(double cm) {
  std::string s;
  appendHundredths(s, cm * 100);
  return s;
}

// Appends one dot's subpath. Coordinates are stored in cm, and the user unit is 0.01 cm.
void appendDot(std::string& out, const HalftonePlan& plan, int64_t i, double cosA, double sinA) {
  // Hundredths of a user unit: cm × 10^4.
  const double x = double(plan.dots.x[i]) * 10000, y = double(plan.dots.y[i]) * 10000;
  const double d = double(plan.dots.size[i]) * 10000;
  // Draws a circle as two relative half-circle arcs from its left edge, across and back. For a
  // centre at (0.25, 0.5) cm with size 0.125, the path is "M18.75 50a6.25 6.25 0 1 0 12.5 0…".
  if (plan.shape == DotShape::circle) {
    const double rho = d / 2;
    out.push_back('M'), appendHundredths(out, x - rho), out.push_back(' '), appendHundredths(out, y);
    out.push_back('a'), appendHundredths(out, rho), out.push_back(' '), appendHundredths(out, rho);
    out += " 0 1 0 ", appendHundredths(out, 2 * rho), out += " 0a";
    appendHundredths(out, rho), out.push_back(' '), appendHundredths(out, rho);
    out += " 0 1 0 ", appendHundredths(out, -2 * rho), out += " 0z";
    return;
  }
  // Other shapes are rectangles on axes u (along the screen angle) and w (perpendicular to u). The
  // diamond turns u by 45°.
  double ux = cosA, uy = sinA;
  if (plan.shape == DotShape::diamond) {
    const double h = std::numbers::sqrt2 / 2;
    ux = (cosA - sinA) * h, uy = (sinA + cosA) * h;
  }
  const double wx = -uy, wy = ux;
  // A line's half length is 1.02 × cellCm / 2, slightly longer than one cell, and its half width
  // follows the dot size. Squares and diamonds use half the size on both axes.
  const double ha = plan.shape == DotShape::line ? 1.02 * plan.dots.cellCm * 10000 / 2 : d / 2;
  const double hb = d / 2;
  // The corner signs go (−1,−1), (1,−1), (1,1), (−1,1), so the four points trace the outline in
  // order before "z" closes it.
  const double sa[4] = {-1, 1, 1, -1}, sb[4] = {-1, -1, 1, 1};
  for (int k = 0; k < 4; ++k) {
    out.push_back(k == 0 ? 'M' : 'L');
    appendHundredths(out, x + sa[k] * ha * ux + sb[k] * hb * wx);
    out.push_back(' ');
    appendHundredths(out, y + sa[k] * ha * uy + sb[k] * hb * wy);
  }
  out.push_back('z');
}

SvgResult dotsSvg(const HalftonePlan& plan) {
  const std::string w = cmText(plan.widthCm), h = cmText(plan.heightCm);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "cm\" height=\"" + h +
                    "cm\" viewBox=\"0 0 ";
  appendHundredths(out, plan.widthCm * 10000);
  out.push_back(' ');
  appendHundredths(out, plan.heightCm * 10000);
  out += "\"><title>Halftone Brava Serigrafia</title>";
  // The angle is turned to radians once, and the same cos and sin serve every dot.
  const double theta = plan.angleDeg * std::numbers::pi / 180;
  const double cosA = det::cos(theta), sinA = det::sin(theta);
  // Without per-dot colours, every dot goes into one path filled with the plan's ink, or #000000
  // when there is no ink. Otherwise each dot gets its own path, coloured from its three bytes in
  // rgb.
  if (plan.dots.rgb.empty()) {
    out += "<path fill=\"" + toHex(plan.ink.value_or(Rgb8{})) + "\" d=\"";
    for (int64_t i = 0; i < plan.dotCount; ++i) appendDot(out, plan, i, cosA, sinA);
    out += "\"/>";
  } else {
    for (int64_t i = 0; i < plan.dotCount; ++i) {
      const uint8_t* c = &plan.dots.rgb[3 * static_cast<size_t>(i)];
      out += "<path fill=\"" + toHex({c[0], c[1], c[2]}) + "\" d=\"";
      appendDot(out, plan, i, cosA, sinA);
      out += "\"/>";
    }
  }
  out += "</svg>";
  return {std::move(out), false, "SVG totalmente vetorial: cada ponto é uma curva; fundo transparente."};
}

SvgResult blackSvg(const HalftonePlan& plan) {
  // The view box is in raster pixels, while the physical size in cm is written unrounded with
  // appendJsonNumber.
  const std::string w = std::to_string(plan.raster.width), h = std::to_string(plan.raster.height);
  std::string widthCm, heightCm;
  appendJsonNumber(widthCm, plan.widthCm);  // unrounded: shortest decimal of the value
  appendJsonNumber(heightCm, plan.heightCm);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                    widthCm + "cm\" height=\"" + heightCm + "cm\" viewBox=\"0 0 " + w + " " + h + "\"><image width=\"" +
                    w + "\" height=\"" + h + "\" preserveAspectRatio=\"none\" xlink:href=\"" + pngDataUrl(plan.raster) +
                    "\"/></svg>";
  return {std::move(out), true,
          "SVG com a arte como imagem PNG embutida (" + w + " × " + h +
              " px): não é vetorial. A transparência entre os pontos do preto é preservada."};
}

// A one-byte mask as white with that alpha, for the support image.
Raster whiteWithAlpha(const std::vector<uint8_t>& alpha, int32_t w, int32_t h) {
  // Assumes alpha holds w × h entries, with entry i being pixel i in row order.
  Raster r(w, h);
  for (size_t i = 0; i < alpha.size(); ++i) {
    uint8_t* px = &r.pixels[4 * i];
    px[0] = px[1] = px[2] = 255, px[3] = alpha[i];
  }
  return r;
}

// Layered plans: the solid layer as an embedded PNG, the dots as vector paths (one per colour
// group) masked by the support layer, itself an embedded PNG.
SvgResult layeredSvg(const HalftonePlan& plan) {
  std::string vw, vh;
  appendHundredths(vw, plan.widthCm * 10000);
  appendHundredths(vh, plan.heightCm * 10000);
  // Whether there are dots decides the description, the note, and whether the mask and dot paths
  // are written at all.
  const bool withDots = plan.dotCount > 0;
  // Both layers stretch over the whole view box with preserveAspectRatio none. The data URL is
  // written in both href and xlink:href.
  auto image = [&](const Raster& r) {
    const std::string url = pngDataUrl(r);
    return "<image x=\"0\" y=\"0\" width=\"" + vw + "\" height=\"" + vh +
           "\" preserveAspectRatio=\"none\" xlink:href=\"" + url + "\" href=\"" + url + "\"/>";
  };
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                    cmText(plan.widthCm) + "cm\" height=\"" + cmText(plan.heightCm) + "cm\" viewBox=\"0 0 " + vw + " " +
                    vh + "\"><title>Halftone Brava Serigrafia — retícula seletiva</title><desc>";
  out += withDots ? "SVG híbrido: a camada sólida é uma imagem PNG embutida (raster); os pontos da retícula são vetores, "
                    "recortados pela máscara de suporte (também raster)."
                  : "SVG com imagem raster embutida (não é vetorial).";
  out += "</desc>" + image(plan.raster);
  if (withDots) {
    out += "<defs><mask id=\"suporte\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"" + vw + "\" height=\"" +
           vh + "\">" + image(whiteWithAlpha(plan.support, plan.raster.width, plan.raster.height)) +
           "</mask></defs><g mask=\"url(#suporte)\">";
    std::vector<int32_t> group;
    std::vector<Rgba8> colour;
    // groupDots fills group with a group index per dot and colour with one colour per group.
    // members then collects the dot indices of each group, so each colour becomes a single path.
    groupDots(plan.dots, 6, group, colour);
    std::vector<std::vector<int32_t>> members(colour.size());
    for (int32_t i = 0; i < plan.dotCount; ++i) members[group[i]].push_back(i);
    const double theta = plan.angleDeg * std::numbers::pi / 180;
    const double cosA = det::cos(theta), sinA = det::sin(theta);
    for (size_t g = 0; g < colour.size(); ++g) {
      out += "<path fill=\"" + toHex({colour[g].r, colour[g].g, colour[g].b}) + "\" d=\"";
      for (const int32_t i : members[g]) appendDot(out, plan, i, cosA, sinA);
      out += "\"/>";
    }
    out += "</g>";
  }
  out += "</svg>";
  const std::string size = std::to_string(plan.raster.width) + " × " + std::to_string(plan.raster.height) + " px";
  // The hybrid note gives the dot count formatted by formatBrNumber with no decimals.
  std::string note = withDots ? "SVG HÍBRIDO: " + formatBrNumber(double(plan.dotCount), 0, 0) +
                                    " pontos vetoriais + camada sólida em PNG embutido (" + size +
                                    "). As áreas sólidas NÃO são vetoriais."
                              : "SVG com a arte como imagem PNG embutida (" + size +
                                    "): não é vetorial. Para vetor, use o modo de retícula monocromática ou colorida completa.";
  return {std::move(out), true, std::move(note)};
}

}  // namespace

// Rounds halves upward with floor(x + 0.5): 312.5 gives 3.13, −312.5 gives −3.12, and −0.5 gives
// 0. Non-finite input and zero are written "0".
void appendHundredths(std::string& out, double hundredths) {
  const double n = std::floor(hundredths + 0.5);
  if (!std::isfinite(n) || n == 0) {
    out.push_back('0');
    return;
  }
  const bool negative = n < 0;
  // The magnitude is formatted as unsigned so the minus sign is written only once, before it.
  const uint64_t v = static_cast<uint64_t>(negative ? -n : n);
  if (negative) out.push_back('-');
  out += std::to_string(v / 100);
  const uint64_t frac = v % 100;
  // Trailing zeros are dropped: 1250 gives "12.5" and 100 gives "1", while a fraction of 5 gives
  // ".05".
  if (frac != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + frac / 10));
    if (frac % 10 != 0) out.push_back(static_cast<char>('0' + frac % 10));
  }
}

SvgResult planToSvg(const HalftonePlan& plan) {
  switch (plan.kind) {
    case PlanKind::dots: return dotsSvg(plan);
    case PlanKind::black: return blackSvg(plan);
    case PlanKind::original: throw UserError("Não foi possível gerar o SVG: a arte sem halftone sai só em PNG.");
    case PlanKind::selective:
    case PlanKind::remove: return layeredSvg(plan);
  }
  // Reached only when kind holds a value outside the listed cases.
  throw UserError("Não foi possível gerar o SVG: este modo ainda não está disponível.");
}

}  // namespace kp
