// `kolmipro trace ENTRADA -o SAIDA.svg [--cor #rrggbb] [--limiar N] [--traco 0|1|2]
//  [--largura-mm N --altura-mm N]`: single-colour vectorising of an image file with the contour
// tracer, written through the normaliser and checked by the validator exactly as the studio's
// single-colour result. Coverage comes from the alpha channel when at least 2% of the pixels are
// transparent, else from the luminance against a threshold (dark ink on a light background).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/args.h"
#include "cli/command.h"
#include "cli/image_file.h"
#include "cli/output_file.h"
#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/vector/contour_trace.h"
#include "engine/vector/output_normaliser.h"
#include "engine/vector/svg_validator.h"
#include "engine/vector/vectorise_plan.h"

namespace kp::cli {
namespace {

// The physical sizes taken: 1 mm to 10 m.
constexpr double kMinSizeMm = 1, kMaxSizeMm = 10000;

constexpr const char* kUsage =
    "Uso: kolmipro trace ENTRADA -o SAIDA.svg [--cor #rrggbb] [--limiar N] [--traco 0|1|2]\n"
    "                    [--largura-mm N --altura-mm N]\n\n"
    "Vetoriza a imagem em cor única com o traçador de contornos: tudo o que não é fundo vira uma\n"
    "forma só. Com transparência (2% ou mais dos pixels), a cobertura vem do canal alfa; sem ela,\n"
    "do brilho: o que é mais escuro que o limiar vira forma.\n\n"
    "  -o SAIDA.svg     arquivo SVG de saída\n"
    "  --cor #rrggbb    cor do vetor (padrão #000000)\n"
    "  --limiar N       limiar de brilho, 1 a 255 (padrão 128)\n"
    "  --traco N        0 Fiel, 1 Suave (padrão), 2 Bem suave\n"
    "  --largura-mm N, --altura-mm N   tamanho físico gravado no SVG, 1 a 10000 mm (com um só,\n"
    "                   o outro segue a proporção da imagem)\n";

struct TraceArgs {
  std::string input, output, color = "#000000";
  double threshold = 128, widthMm = 0, heightMm = 0;
  int stroke = 1;
};

TraceArgs parseArgs(const std::vector<std::string>& args) {
  const Args given("trace", args,
                   {{{"-o", "--saida"}}, {{"--cor"}}, {{"--limiar"}}, {{"--traco"}}, {{"--largura-mm"}}, {{"--altura-mm"}}});
  TraceArgs a;
  a.input = given.word(0);
  a.output = given.value("-o", "");
  if (a.input.empty() || a.output.empty()) throw UsageError("Informe a imagem e a saída: kolmipro trace ENTRADA -o SAIDA.svg");
  a.threshold = given.number("--limiar", 1, 255, a.threshold);
  const double stroke = given.number("--traco", 0, 2, a.stroke);
  if (stroke != std::floor(stroke)) throw UsageError("Informe --traco 0, 1 ou 2.");
  a.stroke = static_cast<int>(stroke);
  a.widthMm = given.number("--largura-mm", kMinSizeMm, kMaxSizeMm, 0);
  a.heightMm = given.number("--altura-mm", kMinSizeMm, kMaxSizeMm, 0);
  const std::string color = given.value("--cor", a.color);
  const auto parsed = parseHexColor(color);
  if (!parsed || color.size() != 7 || color[0] != '#') throw UsageError("Cor inválida: " + color + " (use #rrggbb).");
  a.color = toHex(*parsed);
  return a;
}

// The image's coverage, handed to the tracer a row at a time as the rows are decoded. It comes from
// the alpha channel when at least 2% of the pixels are transparent (alpha below 16), else from the
// luminance: the threshold maps to the tracer's 0.5 level, times the alpha.
class ImageCoverage final : public CoverageRows {
 public:
  ImageCoverage(ImageRows& image, double threshold) : image_(image), threshold_(threshold) {
    const int64_t count = int64_t{image.width()} * image.height();
    fromAlpha_ = image.countAlphaBelow(16) * 50 >= count;
    for (int32_t v = 0; v < 256; ++v) {
      alphaValue_[static_cast<size_t>(v)] = static_cast<float>(v / 255.0);
      greyValue_[static_cast<size_t>(v)] = luminanceCoverage(v, v, v, 255);
    }
    for (auto& row : rows_) row.resize(static_cast<size_t>(image.width()));
  }
  [[nodiscard]] int32_t width() const override { return image_.width(); }
  [[nodiscard]] int32_t height() const override { return image_.height(); }

  [[nodiscard]] std::span<const float> row(int32_t y) override {
    std::vector<float>& out = rows_[static_cast<size_t>(y & 1)];
    const int32_t n = image_.channels(), w = image_.width();
    const uint8_t* p = image_.row(y);
    const bool alpha = n == 2 || n == 4;
    if (fromAlpha_) {
      for (int32_t x = 0; x < w; ++x) out[static_cast<size_t>(x)] = alpha ? alphaValue_[p[x * n + n - 1]] : 1.0f;
    } else if (n == 1) {
      // Eight equal greys (paper, ink) are filled at once.
      int32_t x = 0;
      for (; x + 8 <= w; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, p + x, 8);
        if (eight == p[x] * 0x0101010101010101ull) {
          std::fill_n(out.begin() + x, 8, greyValue_[p[x]]);
        } else {
          for (int32_t k = x; k < x + 8; ++k) out[static_cast<size_t>(k)] = greyValue_[p[k]];
        }
      }
      for (; x < w; ++x) out[static_cast<size_t>(x)] = greyValue_[p[x]];
    } else if (n == 2) {
      if (greyAlphaValue_.empty()) {
        greyAlphaValue_.resize(size_t{1} << 16);
        for (int32_t a = 0; a < 256; ++a)
          for (int32_t v = 0; v < 256; ++v)
            greyAlphaValue_[static_cast<size_t>(a << 8 | v)] = luminanceCoverage(v, v, v, a);
      }
      for (int32_t x = 0; x < w; ++x)
        out[static_cast<size_t>(x)] = greyAlphaValue_[static_cast<size_t>(p[2 * x + 1] << 8 | p[2 * x])];
    } else {
      // RGB(A). Runs of equal pixels are the rule in artwork: the last pixel's value is reused.
      uint64_t last = uint64_t{1} << 32;  // no pixel's key
      float value = 0;
      for (int32_t x = 0; x < w; ++x, p += n) {
        const uint8_t r = p[0], g = p[1], b = p[2], a = alpha ? p[3] : 255;
        const uint64_t key = uint64_t{r} | uint64_t{g} << 8 | uint64_t{b} << 16 | uint64_t{a} << 24;
        if (key != last) {
          last = key;
          value = a == 255 && r == g && g == b ? greyValue_[r] : luminanceCoverage(r, g, b, a);
        }
        out[static_cast<size_t>(x)] = value;
      }
    }
    return out;
  }

 private:
  [[nodiscard]] float luminanceCoverage(int32_t r, int32_t g, int32_t b, int32_t a) const {
    const double alpha = a / 255.0;
    const double lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return static_cast<float>(std::clamp(0.5 + (threshold_ - lum) / 255.0, 0.0, 1.0) * alpha);
  }

  ImageRows& image_;
  double threshold_;
  bool fromAlpha_ = false;
  std::array<float, 256> alphaValue_{}, greyValue_{};
  std::vector<float> greyAlphaValue_;  // by alpha << 8 | grey, made for the first grey-alpha row
  std::array<std::vector<float>, 2> rows_;
};

// A physical size given on one side only keeps the image's aspect on the other.
std::pair<double, double> physicalSizeMm(const TraceArgs& a, int32_t width, int32_t height) {
  if (a.widthMm > 0 && a.heightMm == 0) return {a.widthMm, a.widthMm * height / width};
  if (a.heightMm > 0 && a.widthMm == 0) return {a.heightMm * width / height, a.heightMm};
  return {a.widthMm, a.heightMm};
}

int run(const std::vector<std::string>& args) {
  const TraceArgs a = parseArgs(args);
  OutputFile file(a.output);
  ImageRows image(a.input);
  ImageCoverage map(image, a.threshold);
  const std::string traced = traceToSvg(map, a.color, traceParams(strokeContour(a.stroke), 1));
  const Rgb8 rgb = hexColorOrBlack(a.color);
  const auto [widthMm, heightMm] = physicalSizeMm(a, image.width(), image.height());
  const NormalisedSvg out = normaliseTracerSvg(traced, {widthMm, heightMm, {{rgb.r, rgb.g, rgb.b}}, Tracer::contour});
  const SvgValidation check = validateSvg(out.svg);
  if (!check.ok) {
    std::string errors;
    for (size_t i = 0; i < check.errors.size() && i < 3; ++i) errors += (i ? "; " : "") + check.errors[i];
    throw UserError("O resultado não passou na validação do SVG: " + errors);
  }
  file.write(out.svg);
  file.commit();
  std::printf("%s: %lld caminhos, %lld comandos, %lld bytes (%d × %d px)\n", a.output.c_str(),
              static_cast<long long>(out.stats.paths), static_cast<long long>(out.stats.commands),
              static_cast<long long>(out.stats.bytes), image.width(), image.height());
  return 0;
}

const Registration kRegistration{{"trace", "vetoriza uma imagem em cor única (SVG)", kUsage, run}};

}  // namespace
}  // namespace kp::cli
