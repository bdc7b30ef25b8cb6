#pragma once
#include "engine/core/Types.h"

#include <cstdint>

namespace LLF {

// What a control fills to draw one image frame.
struct DrawParams {
    uint8_t alpha = 255;
    int cell = 0;
    int loop = 0;
    PointF position; // where the frame's top-left corner (minus offset) goes
    int width = 0;   // target size for tiled and cropped drawing
    int height = 0;
    float rotation = 0; // degrees, clockwise on screen
    PointF scale{1, 1};
    bool transformed = false;
    PointF pivot;  // centre of rotation and scaling, in frame pixels
    PointF offset; // anchor subtracted before placing at position
};

// What a control fills to draw one line of text.
struct TextParams {
    Color colour{255, 255, 255, 255};
    PointF position;
    WString text;
    float rotation = 0;
    PointF scale{1, 1};
    bool transformed = false;
    PointF pivot;
    PointF offset;
};

// One vertex of a caller-supplied mesh: position in target pixels, texture position in [0, 1]
// across the frame, and a colour that modulates the texture.
struct MeshVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Color colour{255, 255, 255, 255};
};

// How drawn pixels combine with the target: over it by their alpha, or added to it.
enum class BlendMode { Normal, Additive };

} // namespace LLF
