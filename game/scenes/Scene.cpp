#include "game/scenes/Scene.h"

#include "engine/core/Log.h"

namespace RR {

Scene::Scene() {
    SetRenderable(false);
    SetHitClipping(false);
}

Scene::~Scene() = default;

bool Scene::Load(const LLF::WString& folder, bool /*wait*/) {
    LLF::Log::GetInstance().PrintLine(u"Error: Scene loading failed. Scene folder: " + folder);
    return false;
}

LLF::WString Scene::GetEpisodeId() const {
    const LLF::WString& name = GetName();
    return name.substr(0, name.find(u'.'));
}

LLF::WString Scene::GetSceneId() const {
    const LLF::WString& name = GetName();
    const size_t first = name.find(u'.');
    if (first == LLF::WString::npos)
        return {};
    const size_t second = name.find(u'.', first + 1);
    return name.substr(first + 1, second == LLF::WString::npos ? LLF::WString::npos : second - first - 1);
}

LLF::WString Scene::GetMapName() const {
    const LLF::WString& name = GetName();
    const size_t last = name.rfind(u'.');
    return last == LLF::WString::npos ? name : name.substr(last + 1);
}

} // namespace RR
