#pragma once
// The "Please Wait" box that stays up while work goes on, and the
// "End of Process" box that replaces it and waits for a key.
#include <optional>
#include <string>

#include "platform/runtime/context.h"

namespace pos {

class Registry;

// Pushes a layer with the wait box and leaves it; creates WINWAIT.
std::string WAITING(Context& ctx, const std::optional<std::string>& text = std::nullopt);
// Pops the wait box's layer, shows the end box with the tone, waits for a key
// and pops it again; colour restored, cursor a full block.
std::string FINISH(Context& ctx, const std::optional<std::string>& text = std::nullopt);

void registerWaitBoxRoutines(Registry& r);

}  // namespace pos
