#pragma once
// Shared by the scene tests: layer pictures written on the fly.
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"

#include <gtest/gtest.h>

#include <string>

namespace SceneTest {

// A width x height picture, transparent except for an opaque block `visible` (x, y, w, h) whose
// colour changes along x, saved by extension. The image codecs must be registered.
inline void WriteLayer(const std::string& path, unsigned width, unsigned height, LLF::Rect visible) {
    LLF::Image image(width, height, LLF::IMGFORMAT_R8G8B8A8);
    for (int y = visible.y; y < visible.y + visible.height; ++y)
        for (int x = visible.x; x < visible.x + visible.width; ++x)
            image.SetPixel(x, y, LLF::Color(uint8_t(40 + 20 * x), 120, uint8_t(200 - 10 * y), 255));
    ASSERT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(&image, LLF::FromUtf8(path))) << path;
}

} // namespace SceneTest
