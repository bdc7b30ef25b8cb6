#pragma once
// Sounds bound to event keys. Every attribute whose name contains "sound" ("soundMouseEnter",
// "soundName", ...) binds the sound of that name (from the sound system) to the key = the
// attribute name. Which keys a widget plays, and when, is the widget's business.
#include "framework/core/AssetRef.h"
#include "framework/core/ControlProperty.h"

#include <map>

namespace LLF {
class Sound;
class XmlElement;
} // namespace LLF

namespace HLF {

template <typename S> class PropertyTable;

class SoundProperty : public ControlProperty {
public:
    SoundProperty();
    ~SoundProperty() override;
    bool IsKindOf(std::string_view className) const override {
        return className == "SoundProperty" || ControlProperty::IsKindOf(className);
    }

    virtual LLF::Sound* GetSound(const LLF::WString& key) const;
    // The sound system's sound of that name; false with an error line when there is none.
    virtual bool SetSound(const LLF::WString& soundName, const LLF::WString& key);
    // Replaces the binding of the key; false for null. A bound sound holds a reference (AssetRef).
    virtual bool BindSound(LLF::Sound* sound, const LLF::WString& key);
    // Binds in attribute order; false at the first unknown sound (earlier bindings stay).
    virtual bool LoadSoundProperty(LLF::XmlElement* element);
    // Plays the key's sound through the current driver (nothing when unbound).
    virtual void PlaySound(const LLF::WString& key);
    virtual void SaveSoundProperty(LLF::XmlElement* element) const;
    // The "Sound" group: one entry per bound key, showing the sound's name; setting an entry binds
    // the sound of that name.
    void FillEditorProperties() override;
    bool SetEditorProperty(const LLF::WString& property, const LLF::WString& value) override;

    static constexpr char16_t kGroup[] = u"Sound";
    // The sound bindings.
    static const PropertyTable<SoundProperty>& Properties();

private:
    std::map<LLF::WString, AssetRef<LLF::Sound>> sounds_;
};

} // namespace HLF
