/*
 * Plays and stops music tracks by id through the current sound driver, optionally with volume
 * fades. Each fade is an AudioFader modifier run on a hidden control that is created on first
 * need. fades_ keeps each fader with its music and whether to pause at the end. Every play or stop
 * first cancels that track's pending fades. When a fader finishes, ReceiveMsg drops its record and
 * pauses the track if a stop fade reached silence.
 */
#include "game/shell/AudioHelper.h"

#include "engine/core/Log.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "framework/animation/Modifiers.h"
#include "framework/app/Game.h"

#include <algorithm>
#include <memory>

namespace RR {

using LLF::WString;

namespace {

LLF::Music* FindMusic(const WString& id) {
    LLF::Music* music = LLF::SoundSystem::GetInstance().FindMusic(id);
    if (!music)
        LLF::Log::GetInstance().PrintLine(u"Warning: Can't play music with ID " + id);
    return music;
}

} // namespace

// An invisible 1x1 control at (-1,-1) that exists only to run fade modifiers; while the game or
// its layer is missing, it is retried on each call.
void AudioHelper::CreateHost() {
    HLF::Game* game = HLF::GetGame();
    if (host_ || !game || !game->GetGameLayer())
        return;
    host_ = game->GetGameLayer()->Add<HLF::Control>();
    host_->SetName(u"AudioHelper");
    host_->SetRenderable(false);
    host_->SetSize(1, 1);
    host_->SetPos(-1, -1);
}

void AudioHelper::StartFade(LLF::Music* music, HLF::FadeType type, uint32_t ms) {
    CreateHost();
    if (!host_)
        return;
    auto fader = std::make_unique<HLF::AudioFader>();
    fader->SetFadeType(type);
    fader->SetMusic(music);
    fader->SetDuration(ms);
    fader->AddReceiver(this);
    // The raw pointer is saved before ownership moves to the host; pauseAtEnd is true only for the
    // FADEIN type, which StopMusic uses.
    fades_.push_back({fader.get(), music, type == HLF::FadeType::FADEIN});
    host_->AddAndStartModifier(std::move(fader), true);
}

void AudioHelper::CancelFades(LLF::Music* music) {
    for (auto it = fades_.begin(); it != fades_.end();) {
        if (it->music != music) {
            ++it;
            continue;
        }
        // The record is erased and this receiver is removed before deletion, so no finished
        // message from a cancelled fader is acted on.
        HLF::AudioFader* fader = it->fader;
        it = fades_.erase(it);
        fader->RemoveReceiver(this);
        if (host_)
            host_->DeleteModifier(fader);
    }
}

bool AudioHelper::PlayMusic(const WString& id, uint32_t fadeMs, bool resume) {
    LLF::Music* music = FindMusic(id);
    if (!music)
        return false;
    CancelFades(music);
    if (fadeMs > 0)
        StartFade(music, HLF::FadeType::FADEOUT, fadeMs); // volume 0 -> 100, from 0 at once
    else
        music->SetVolume(100);
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver()) {
        if (resume)
            driver->ResumeMusic(music);
        else
            driver->PlayMusic(music);
    }
    currentMusic_ = id;
    return true;
}

bool AudioHelper::StopMusic(const WString& id, uint32_t fadeMs) {
    CreateHost();
    // An empty id means the last track played: PlayMusic("a") followed by StopMusic(u"") stops
    // "a".
    LLF::Music* music = FindMusic(id.empty() ? currentMusic_ : id);
    if (!music)
        return false;
    CancelFades(music);
    if (fadeMs > 0) {
        StartFade(music, HLF::FadeType::FADEIN, fadeMs); // volume 100 -> 0, then paused
    } else if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver()) {
        driver->PauseMusic(music);
    }
    // Cleared even when another id was given.
    currentMusic_.clear();
    return true;
}

bool AudioHelper::ReceiveMsg(const LLF::Message& msg) {
    if (msg.GetCode() != HLF::MODIFIER_MSG_FINISHED)
        return true;
    auto it =
        std::find_if(fades_.begin(), fades_.end(), [&](const Fade& f) { return msg.GetSender() == f.fader; });
    if (it == fades_.end())
        return true;
    // Copied because erasing invalidates the iterator.
    const Fade fade = *it;
    fades_.erase(it);
    // A fade-out that ran to its end (not one stopped early) leaves a silent music: pause it.
    if (fade.pauseAtEnd && fade.fader->IsFinished() && fade.music->GetVolume() <= 0.0f)
        if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver())
            driver->PauseMusic(fade.music);
    return true;
}

} // namespace RR
