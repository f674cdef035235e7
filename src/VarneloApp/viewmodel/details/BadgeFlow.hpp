#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace varnelo {

// The wrapping rows of the participant badges and the vocabulary chips: children side by side
// from the leading edge in reading order, a child that would pass the available width starting
// a new row below. Nothing is cached: every pass measures each child twice and places all anew.
class BadgeFlow {
public:
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Frame {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Frame&) const = default;
    };
    // What a child offers: its size when nothing is proposed, and its size for a proposed
    // width (no proposed height).
    struct Child {
        Size ideal;
        std::function<Size(double proposedWidth)> sizeFor;
    };
    struct Result {
        Size size;
        // One per child, in child order, relative to the layout's top-leading corner.
        std::vector<Frame> frames;
    };

    // The width measured at when none is proposed.
    static constexpr double unproposedWidth = 580;

    explicit BadgeFlow(double spacing) : spacing_(spacing) {}

    double spacing() const { return spacing_; }

    // Rows for `width` (below 1 counts as 1): a child goes on in its row when the previous
    // child's right edge plus the spacing plus its own width stays within the width, else it
    // starts the next row, `spacing` below the tallest child of its row; the first child of a
    // row never moves on. The size is the full row width by the height of all rows.
    Result layout(double width, const std::vector<Child>& children) const;
    // The size for a proposal that may leave the width open.
    Size sizeThatFits(std::optional<double> proposedWidth, const std::vector<Child>& children) const;

private:
    double spacing_;
};

}  // namespace varnelo
