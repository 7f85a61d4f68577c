#include "platform/posix_platform.h"

namespace lc {

struct PosixPlatform::Parts {};

PosixPlatform::PosixPlatform() : parts_(std::make_unique<Parts>()) {}
PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::Services() { __builtin_trap(); }

}  // namespace lc
