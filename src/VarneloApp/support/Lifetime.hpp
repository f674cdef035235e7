#pragma once

#include <memory>

namespace varnelo {

// Lets an answer that comes later (a write of the library, a worker's result) reach an object
// only while it lives: the object holds a Lifetime, the answer holds `watch()` and checks that
// it has not expired. For objects that are not owned by a shared pointer, such as a form held
// by its sheet.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<const void> watch() const { return token_; }

private:
    std::shared_ptr<const void> token_ = std::make_shared<char>();
};

}  // namespace varnelo
