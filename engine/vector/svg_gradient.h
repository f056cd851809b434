// Gradients of imported SVG as drawing records. A gradient element may name another with `href`
// (or `xlink:href`); every attribute, and the stops, come from the first element of that chain that
// has them, as SVG inherits them.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/vector/vector_document.h"
#include "engine/vector/xml_reader.h"

namespace kp {

// Only a gradient's first children are read for stops, so that many gradients naming one huge
// element through `href` cost little each.
constexpr size_t kMaxGradientStops = 256;

// The gradient of chain[0] (a `linearGradient` or `radialGradient`), reading through the chain;
// nothing when no element of it has stops or its transform is not accepted. Percentages in user
// space are of the view box's width, height or normalised diagonal.
[[nodiscard]] std::optional<Gradient> readGradient(const XmlDocument& xml, std::span<const int32_t> chain,
                                                   const std::array<double, 4>& viewBox);

}  // namespace kp
