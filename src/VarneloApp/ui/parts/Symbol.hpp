#pragma once

namespace varnelo {

// The app's own symbols, drawn from the SVG files in the ":/symbols" resource; the same on
// every desktop, with or without an icon theme.
enum class Symbol {
    arrowClockwise,
    calendar,
    checkmark,
    chevronDown,
    chevronRight,
    chevronUp,
    clock,
    docOnDoc,
    ellipsis,
    exclamationmark,
    folder,
    gear,
    info,
    internaldrive,
    listBullet,
    lockShield,
    magnifyingglass,
    mic,
    micSlash,
    minusCircle,
    paintpalette,
    pause,
    person,
    pin,
    pinFill,
    play,
    plus,
    record,
    shareUp,
    sparkles,
    squareAndPencil,
    speaker,
    stop,
    textAlignleft,
    textBubble,
    textQuote,
    trash,
    waveform,
    xmark,
};

}  // namespace varnelo
