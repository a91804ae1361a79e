#include "platform.h"

#include <utility>

thread_local std::int32_t SearchStatus = 0;
thread_local std::int32_t IoStatus = 0;

std::int32_t TakeIoStatus() noexcept { return std::exchange(IoStatus, 0); }
