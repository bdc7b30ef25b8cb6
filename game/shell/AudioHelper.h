#pragma once
// The owner of the current music: starts a music by identifier, optionally fading it in or
// resuming it where it was paused, and fades it out again. The top-level script owns one; the
// main menu and the scenes use it through the script.
//
// Fades run as audio faders (volume 0..100 of the music) on a host control, "AudioHelper", that
// the helper adds to the game layer on first need (not renderable, 1 x 1 at -1,-1; the layer owns
// it and updates its faders every frame). A music faded out to silence is paused when its fade
// ends, so it no longer plays and a later PlayMusic with resume continues it where it was.
// Starting a music cancels any fade still running on it, so a fade-out in progress cannot silence
// or pause the music once it has been started again.
//
// Unknown identifiers: "Warning: Can't play music with ID " + id, and false (also from StopMusic);
// nothing else changes.
#include "engine/core/Message.h"

#include <cstdint>
#include <vector>

namespace LLF {
class Music;
}

namespace HLF {
class AudioFader;
class Control;
enum class FadeType;
} // namespace HLF

namespace RR {

class AudioHelper : public LLF::MessageReceiver {
    LLF_OBJECT(AudioHelper, LLF::MessageReceiver)
public:
    AudioHelper() = default;
    AudioHelper(const AudioHelper&) = delete;
    AudioHelper& operator=(const AudioHelper&) = delete;

    LLF::WString Dump() const override { return u"AudioHelper: current music " + currentMusic_; }
    // Accepts every message; the end of a fade-out pauses its music.
    bool ReceiveMsg(const LLF::Message& msg) override;

    // Looks the music up in the sound system. With fadeMs > 0 its volume rises from 0 to 100
    // over fadeMs; otherwise its volume is set to 100. With resume the driver continues it where
    // it was paused, else plays it from the beginning. The current music becomes id.
    virtual bool PlayMusic(const LLF::WString& id, uint32_t fadeMs = 0, bool resume = false);
    // The music named id, or the current music when id is empty. With fadeMs > 0 its volume falls
    // from 100 to 0 over fadeMs and it is paused at the end of the fade; with 0 it is paused at
    // once. The current music becomes empty.
    virtual bool StopMusic(const LLF::WString& id = {}, uint32_t fadeMs = 0);
    // Creates the host control in the game layer (nothing when there is one or no game).
    virtual void CreateHost();

    const LLF::WString& GetCurrentMusic() const { return currentMusic_; }
    HLF::Control* GetHost() const { return host_; }

private:
    struct Fade {
        HLF::AudioFader* fader;
        LLF::Music* music;
        bool pauseAtEnd;
    };
    void StartFade(LLF::Music* music, HLF::FadeType type, uint32_t ms);
    // Deletes the fades still running on the music.
    void CancelFades(LLF::Music* music);

    LLF::WString currentMusic_;
    HLF::Control* host_ = nullptr;
    std::vector<Fade> fades_;
};

} // namespace RR
