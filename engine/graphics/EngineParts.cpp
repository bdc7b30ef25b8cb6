// Image steps of the application: the codecs, and the leak report at shutdown.
#include "engine/core/EngineParts.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/codecs/CodecBmp.h"
#include "engine/graphics/codecs/CodecGif.h"
#include "engine/graphics/codecs/CodecJpg.h"
#include "engine/graphics/codecs/CodecMng.h"
#include "engine/graphics/codecs/CodecPng.h"

namespace LLF::EngineParts {

// Registers the shared instance of each image codec. ImagesManager tries the registered image
// codecs one after another when loading and saving, and picks them by CanHandle(path).
void RegisterImageCodecs() {
    ImagesManager& images = ImagesManager::GetInstance();
    images.RegisterCodec(&CodecBmp::GetInstance());
    images.RegisterCodec(&CodecJpg::GetInstance());
    images.RegisterCodec(&CodecPng::GetInstance());
    images.RegisterCodec(&CodecGif::GetInstance());
    images.RegisterCodec(&CodecMng::GetInstance());
}
// Frees every registered image. Unless quiet, any image still registered is first reported as a
// leak, along with the manager's dump.
void CleanupImages(bool quiet) {
    ImagesManager::GetInstance().CleanupEverything(quiet);
}

} // namespace LLF::EngineParts
