#pragma once

#include "Vocatrix/DrainFlag.hpp"

#include <memory>

namespace varnelo {

// Reads the worker's standard input on a thread of its own and throws every byte away; when
// the input ends (the app closed its end of the pipe, or the app is gone) it sets the drain
// flag. A read error counts as the end: nothing will arrive any more.
namespace InputWatcher {

// Starts the reader; it runs until the input ends or the process exits.
void start(std::shared_ptr<DrainFlag> flag);

}  // namespace InputWatcher

}  // namespace varnelo
