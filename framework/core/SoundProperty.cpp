#include "framework/core/SoundProperty.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/XmlDoc.h"

namespace HLF {

using LLF::WString;

SoundProperty::SoundProperty() {
    group_.title = u"Sound";
}
SoundProperty::~SoundProperty() = default;

LLF::Sound* SoundProperty::GetSound(const WString& key) const {
    auto it = sounds_.find(key);
    return it == sounds_.end() ? nullptr : it->second.Get();
}

bool SoundProperty::SetSound(const WString& soundName, const WString& key) {
    if (LLF::Sound* sound = LLF::SoundSystem::GetInstance().FindSound(soundName))
        return BindSound(sound, key);
    LLF::Log::GetInstance().Print("Error: Can't set sound %s", LLF::ToUtf8(soundName).c_str());
    return false;
}

bool SoundProperty::BindSound(LLF::Sound* sound, const WString& key) {
    if (!sound)
        return false;
    sounds_[key] = sound;
    return true;
}

bool SoundProperty::LoadSoundProperty(LLF::XmlElement* element) {
    if (!element)
        return false;
    for (const LLF::XmlAttribute* a : element->Attributes())
        if (a->GetName().find(u"sound") != LLF::WStringView::npos &&
            !SetSound(WString(a->GetValue()), WString(a->GetName())))
            return false;
    return true;
}

void SoundProperty::PlaySound(const WString& key) {
    LLF::Sound* sound = GetSound(key);
    LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver();
    if (sound && driver)
        driver->PlaySound(sound);
}

void SoundProperty::SaveSoundProperty(LLF::XmlElement* element) const {
    if (!element)
        return;
    for (const auto& [key, sound] : sounds_)
        element->AddAttribute(key, LLF::SoundSystem::GetInstance().GetId(sound));
}

} // namespace HLF
