#pragma once
// Drawing scenes shared by the software pixel tests and the OpenGL comparison.
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RenderTest {

// A 100 x 50 picture: a red marker at its top-left pixel, green at top-right, blue at
// bottom-left, the rest a horizontal gradient; two frames across when `cells` is 2.
std::unique_ptr<LLF::Image> MakeMarkedImage(unsigned width = 100, unsigned height = 50, unsigned cells = 1);
// A square of one colour with soft (half-transparent) alpha.
std::unique_ptr<LLF::Image> MakeSolid(unsigned size, LLF::Color c);

struct Scene {
    std::string name;
    std::function<void(LLF::IRenderSystem&, std::vector<std::unique_ptr<LLF::Image>>&)> draw;
};
std::vector<Scene> AllScenes();

} // namespace RenderTest
