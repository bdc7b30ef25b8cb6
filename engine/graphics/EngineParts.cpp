// Graphics steps of the application. Filled in as the image, font and render modules arrive.
#include "engine/core/EngineParts.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/codecs/CodecBmp.h"
#include "engine/graphics/codecs/CodecGif.h"
#include "engine/graphics/codecs/CodecJpg.h"
#include "engine/graphics/codecs/CodecMng.h"
#include "engine/graphics/codecs/CodecPng.h"

namespace LLF::EngineParts {

void RegisterImageCodecs() {
    ImagesManager& images = ImagesManager::GetInstance();
    images.RegisterCodec(&CodecBmp::GetInstance());
    images.RegisterCodec(&CodecJpg::GetInstance());
    images.RegisterCodec(&CodecPng::GetInstance());
    images.RegisterCodec(&CodecGif::GetInstance());
    images.RegisterCodec(&CodecMng::GetInstance());
}
void RegisterFontCodecs() {}
void RegisterRenderSystems() {}
bool ChooseRender(const RenderSettings&) { return false; }
void ReleaseRender() {}
void SwitchRenderToWindowed() {}
void ResizeRender(int, int) {}
void CleanupImages(bool quiet) {
    ImagesManager::GetInstance().CleanupEverything(quiet);
}
void CleanupFonts(bool) {}

} // namespace LLF::EngineParts
