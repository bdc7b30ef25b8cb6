#pragma once
// Where the game's picture sits inside an output of another size (letterboxing).
#include <algorithm>

namespace LLF {

// Output pixel = origin + game pixel * scale. The one rule both the renderers and the input
// mapping follow.
struct ViewMapping {
    int x = 0, y = 0;
    float scale = 1.0f;
    friend constexpr bool operator==(const ViewMapping&, const ViewMapping&) = default;
};

// The largest scale at which a game picture of gameWidth x gameHeight fits the output, centred
// (origin rounded to whole pixels); the identity when either size is empty.
inline ViewMapping Letterbox(int gameWidth, int gameHeight, int outputWidth, int outputHeight) {
    ViewMapping m;
    if (gameWidth <= 0 || gameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return m;
    m.scale = std::min(float(outputWidth) / float(gameWidth), float(outputHeight) / float(gameHeight));
    m.x = int((float(outputWidth) - float(gameWidth) * m.scale) / 2.0f + 0.5f);
    m.y = int((float(outputHeight) - float(gameHeight) * m.scale) / 2.0f + 0.5f);
    return m;
}

} // namespace LLF
