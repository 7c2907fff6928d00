#pragma once

namespace zelvane {

// The volts a reading's full scale (0..256) spans, for exports and tables.
inline constexpr int kFullScaleVolt = 6;

} // namespace zelvane
