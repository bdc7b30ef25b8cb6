/*
 * Binds sounds, found by name in the sound system, to string keys in a map, and plays the sound of
 * a key through the current sound driver. Loading, saving and editor display all go through one
 * static property table whose single row covers every binding: loading scans the element's
 * attributes, saving writes each key with its sound's id, and editor entries list and rebind the
 * same map.
 */
#include "framework/core/SoundProperty.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::WString;

SoundProperty::SoundProperty() {
    group_.title = kGroup;
}
SoundProperty::~SoundProperty() = default;

LLF::Sound* SoundProperty::GetSound(const WString& key) const {
    auto it = sounds_.find(key);
    // An unbound key gives null, which PlaySound treats as nothing to play.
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
    // operator[] replaces an existing binding, so a key loaded twice keeps only the last sound.
    sounds_[key] = sound;
    return true;
}

bool SoundProperty::LoadSoundProperty(LLF::XmlElement* element) {
    // A null element fails without touching the existing bindings.
    return element && Properties().Load(*this, *element);
}

void SoundProperty::PlaySound(const WString& key) {
    LLF::Sound* sound = GetSound(key);
    LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver();
    // Skipped without any log line when the key is unbound or no driver is current.
    if (sound && driver)
        driver->PlaySound(sound);
}

void SoundProperty::SaveSoundProperty(LLF::XmlElement* element) const {
    if (element)
        Properties().Save(*this, *this, *element);
}

void SoundProperty::FillEditorProperties() {
    // The table is built with the single group kGroup, so front() holds this property's entries.
    group_.properties = Properties().Show(*this).front().properties;
}

bool SoundProperty::SetEditorProperty(const WString& property, const WString& value) {
    return Properties().Set(*this, group_.title, property, value);
}

const PropertyTable<SoundProperty>& SoundProperty::Properties() {
    using Self = SoundProperty;
    // One entry per binding: every attribute whose name contains "sound", in attribute order.
    PropertyRow<Self> bindings;
    bindings.group = kGroup;
    // The match is a case-sensitive substring test: "soundMouseEnter" binds, while an attribute
    // named "Sound" is ignored.
    bindings.load = [](Self& p, LLF::XmlElement& e) {
        for (const LLF::XmlAttribute* a : e.Attributes())
            if (a->GetName().find(u"sound") != LLF::WStringView::npos &&
                !p.SetSound(WString(a->GetValue()), WString(a->GetName())))
                return false;
        return true;
    };
    // Every binding is written; the reference object passed in is not consulted, and saveAlways is
    // set alongside.
    bindings.save = [](const Self& p, const Self*, LLF::XmlElement& e) {
        for (const auto& [key, sound] : p.sounds_)
            e.AddAttribute(key, LLF::SoundSystem::GetInstance().GetId(sound));
    };
    bindings.saveAlways = true;
    bindings.entries = [](const Self& p) {
        PropertyEntries out;
        for (const auto& [key, sound] : p.sounds_)
            out.emplace_back(key, LLF::SoundSystem::GetInstance().GetId(sound));
        return out;
    };
    bindings.setEntry = [](Self& p, const WString& key, const WString& name) {
        return p.SetSound(name, key);
    };
    // Built once on the first call and then shared by every SoundProperty; rows are copied in.
    static const PropertyTable<Self> table({bindings}, {kGroup});
    return table;
}

} // namespace HLF
