// createscene LAYERS_FOLDER SCENE_FOLDER [LOAD_FOLDER]
//
// Writes SCENE_FOLDER/scene.xml and the scene's pictures from the layered pictures of
// LAYERS_FOLDER (see game/scenes/SceneImporter.h), never touching LAYERS_FOLDER. LOAD_FOLDER is
// the folder the game loads the scene from, relative to its data folder (default: SCENE_FOLDER).
// Warnings and errors go to standard error; the exit status is 0 when the scene was written.
#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "game/scenes/SceneImporter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: createscene LAYERS_FOLDER SCENE_FOLDER [LOAD_FOLDER]\n");
        return 2;
    }
    LLF::Log::GetInstance().SetHook([](const LLF::WString& line) {
        // The line comes with its time in front and CR LF behind.
        const size_t start =
            line.find(u" / ") == LLF::WString::npos ? 0 : line.find(u' ', line.find(u" / ") + 3) + 1;
        LLF::WString text = line.substr(start);
        while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
            text.pop_back();
        if (text.rfind(u"Error", 0) == 0 || text.rfind(u"Warning", 0) == 0)
            std::fprintf(stderr, "createscene: %s\n", LLF::ToUtf8(text).c_str());
    });
    LLF::EngineParts::RegisterImageCodecs();
    const bool written = RR::CreateScene(LLF::FromUtf8(argv[1]), LLF::FromUtf8(argv[2]),
                                         argc > 3 ? LLF::FromUtf8(argv[3]) : LLF::WString());
    LLF::ImagesManager::GetInstance().CleanupEverything(true);
    LLF::Log::GetInstance().SetHook(nullptr);
    return written ? 0 : 1;
}
