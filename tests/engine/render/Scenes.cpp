/*
 * Builds the test pictures and the named drawing scenes that the render tests replay on an
 * IRenderSystem. Each scene is a lambda that pushes the images it draws into the caller's keep
 * vector, so the pictures outlive the draw calls until the caller clears that vector. AllScenes
 * builds a fresh list on every call, always in the order placement, tiled_cropped,
 * stack_clip_blend, overlay, and tests find a scene by its name or its index in that list.
 */
#include "tests/engine/render/Scenes.h"

using namespace LLF;

namespace RenderTest {

std::unique_ptr<Image> MakeMarkedImage(unsigned w, unsigned h, unsigned cells) {
    // Pixels are set for every x and y; the red channel 40 + 2x wraps as uint8_t once x passes
    // 107, past the default width of 100.
    auto img = std::make_unique<Image>(w, h, 1);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            img->SetPixel(int(x), int(y), Color(uint8_t(40 + x * 2), uint8_t(60 + y * 3), 120, 255));
    // The markers are written after the gradient, so they replace its corner pixels.
    img->SetPixel(0, 0, Color(255, 0, 0, 255));
    img->SetPixel(int(w - 1), 0, Color(0, 255, 0, 255));
    img->SetPixel(0, int(h - 1), Color(0, 0, 255, 255));
    // A single cell leaves the picture unsplit.
    if (cells > 1)
        img->SetCells(cells, true);
    return img;
}

std::unique_ptr<Image> MakeSolid(unsigned size, Color c) {
    auto img = std::make_unique<Image>(size, size, 1);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
            img->SetPixel(int(x), int(y), c);
    return img;
}

std::vector<Scene> AllScenes() {
    using Images = std::vector<std::unique_ptr<Image>>;
    std::vector<Scene> s;
    // The same DrawParams is reused, so the third draw keeps transformed and the pivot from the
    // second and changes only rotation, scale, position and alpha.
    s.push_back({"placement", [](IRenderSystem& r, Images& keep) {
                     keep.push_back(MakeMarkedImage());
                     DrawParams p;
                     p.position = {20, 30};
                     r.DrawImage(*keep.back(), p);
                     p.transformed = true;
                     p.pivot = {50, 25};
                     p.scale = {2, 1};
                     p.rotation = 90;
                     p.position = {200, 100};
                     r.DrawImage(*keep.back(), p);
                     p.rotation = 30;
                     p.scale = {1.5f, 1.5f};
                     p.position = {450, 300};
                     p.alpha = 160;
                     r.DrawImage(*keep.back(), p);
                 }});
    s.push_back({"tiled_cropped", [](IRenderSystem& r, Images& keep) {
                     // A 40 x 20 picture in two cells, drawn from cell 1: tiled over 70 x 50, then
                     // cropped to 12 x 7.
                     keep.push_back(MakeMarkedImage(40, 20, 2));
                     DrawParams p;
                     p.cell = 1;
                     p.position = {10, 10};
                     p.width = 70;
                     p.height = 50;
                     r.DrawImageTiled(*keep.back(), p);
                     p.position = {200, 10};
                     p.width = 12;
                     p.height = 7;
                     r.DrawImageCropped(*keep.back(), p);
                 }});
    s.push_back({"stack_clip_blend", [](IRenderSystem& r, Images& keep) {
                     keep.push_back(MakeSolid(40, Color(200, 50, 50, 128)));
                     r.FillRect(RectF(0, 0, 400, 300), Color(30, 60, 90, 255));
                     r.PushTransform(Matrix4::Translation(100, 0));
                     r.PushTransform(Matrix4::Scaling(2, 2));
                     DrawParams p;
                     p.position = {10, 10};
                     r.DrawImage(*keep.back(), p); // scaled, then moved: lands at (120, 20) size 80
                     // Both transforms are popped, so the drawings after them are untransformed.
                     r.PopTransform();
                     r.PopTransform();
                     Rect clip(50, 150, 60, 40);
                     r.SetClipRect(&clip);
                     r.FillRect(RectF(0, 0, 400, 300), Color(250, 250, 0, 255));
                     // A null clip rectangle removes the clip again before the blended draws.
                     r.SetClipRect(nullptr);
                     r.SetBlendMode(BlendMode::Additive);
                     p.position = {250, 150};
                     r.DrawImage(*keep.back(), p);
                     r.SetBlendMode(BlendMode::Normal);
                     p.position = {300, 150};
                     r.DrawImage(*keep.back(), p);
                 }});
    // The overlay scene keeps no pictures, so its image list is left unnamed.
    s.push_back({"overlay", [](IRenderSystem& r, Images&) {
                     r.FillRect(RectF(0, 0, 800, 600), Color(200, 200, 200, 255));
                     r.SetOverlayColor(Color(0, 0, 0, 128));
                 }});
    return s;
}

} // namespace RenderTest
