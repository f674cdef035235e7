#pragma once

namespace varnelo {

// The answer to a quit request: quit at once, keep running, or decide later (exactly once).
enum class QuitReply { now, cancel, later };

}  // namespace varnelo
