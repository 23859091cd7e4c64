#include "pack/encoder_stats.h"

namespace qel {

EncoderStats *encoderStats = nullptr;

} // namespace qel
