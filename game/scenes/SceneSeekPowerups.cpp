// The hidden-object scene's power-ups (the dialog, the six kinds, their tracking and ending) and
// its three modes (spotlight, black and white, silhouettes).
#include "game/scenes/SceneSeek.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/GameServices.h"
#include "framework/core/ImageProperty.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/GameStoreDialog.h"
#include "game/shell/ReefRunnerScript.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <utility>

namespace RR {

using HLF::Control;
using LLF::PointF;
using LLF::WString;

namespace {

constexpr const char16_t* kPowerupsDialogFile = u"scripts/dialogs/dlg_powerups.xml";
constexpr const char16_t* kStoreDialogFile = u"scripts/dialogs/dlg_gamestore.xml";
constexpr const char16_t* kEffectsFile = u"scripts/effects.xml";
constexpr const char16_t* kSecondaryName = u"powerup_animation_secondary";
constexpr const char16_t* kItemPrefix = u"StoreItem_";
// The magnet's countdown in milliseconds; the label on its picture counts it down from 10.
constexpr uint32_t kMagnetMs = 10000;
// The width in pixels that each item tile takes in a row of the power-ups dialog, used to lay the
// row out and centre it.
constexpr float kDialogCell = 128;
// The power-ups dialog's room: two rows of four items.
constexpr size_t kDialogColumns = 4;
constexpr size_t kDialogRows = 2;
// Every sound a cursor power-up can start. FinishPowerup stops all of them, whichever kind was
// active and whichever beeper level was playing last.
constexpr const char16_t* kCursorSounds[] = {u"powerup_magnet", u"beeper_low",       u"beeper_middle",
                                             u"beeper_high",    u"beeper_very_high", u"compass_rotation"};

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Stops the named sound when both the sound and a current driver exist, and does nothing
// otherwise.
void StopSound(const WString& name) {
    LLF::Sound* sound = LLF::SoundSystem::GetInstance().FindSound(name);
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver(); sound && driver)
        driver->StopSound(sound);
}

// Null when there is no script, so callers that need the player return early without changing
// anything.
GamePlayer* ThePlayer() {
    ReefRunnerScript* script = GetScript();
    return script ? &script->GetPlayer() : nullptr;
}

// The owned count of an item, or 0 when the player's lookup fails.
int32_t Owned(const GamePlayer& player, const WString& id) {
    int32_t count = 0;
    return player.GetStoreItemCount(id, count) ? count : 0;
}

// Bounds are inclusive: (12, 12) and (603, 588) both count as inside.
bool InPlayArea(PointF p) {
    return p.x >= 12 && p.x <= SceneSeek::kPlayRight && p.y >= 12 && p.y <= SceneSeek::kPlayBottom;
}

void Shuffle(std::vector<WString>& ids) {
    // A Fisher-Yates shuffle: each slot from the end swaps with a random slot at or before it.
    // Lists of zero or one id stay as they are.
    for (size_t i = ids.size(); i > 1; --i)
        std::swap(ids[i - 1], ids[size_t(unsigned(HLF::GameServices().Random())) % i]);
}

// A missing image is only logged; the picture is still returned, so the power-up runs without it.
std::unique_ptr<HLF::StaticImage> MakePicture(const WString& name, const WString& image) {
    auto picture = std::make_unique<HLF::StaticImage>();
    picture->SetName(name);
    if (!picture->SetImageByName(image))
        Log(u"Error: The power-up picture " + image + u" is missing.");
    return picture;
}

// A fade step; the flag is set only for a delayed step that fades out, so that step leaves the
// picture alone until its delay ends.
std::unique_ptr<HLF::Fader> Fade(uint8_t from, uint8_t to, uint32_t ms, uint32_t delay) {
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(HLF::FadeType::FADETO);
    fader->SetFadeFromTo(from, to);
    fader->SetDuration(ms);
    fader->SetStartDelay(delay);
    // A later step waits without touching the picture; the first one sets it up at once.
    fader->SetNoInitialParamsSet(delay > 0 && from > to);
    return fader;
}

// waitQuietly plays the same part for a delayed scale step, as the fade's flag does for a fade
// step.
std::unique_ptr<HLF::Scaler> Scale(float from, float to, uint32_t ms, uint32_t delay, bool waitQuietly) {
    auto scaler = std::make_unique<HLF::Scaler>();
    scaler->SetScales(PointF(from, from), PointF(to, to));
    scaler->SetDuration(ms);
    scaler->SetStartDelay(delay);
    scaler->SetNoInitialParamsSet(waitQuietly);
    return scaler;
}

// The control's size as floats, for the edge checks that keep a cursor power-up on screen.
PointF ImageSize(const Control* control) {
    const LLF::Point size = control->GetSize();
    return PointF(float(size.x), float(size.y));
}

} // namespace

// -- the dialog

void SceneSeek::RefreshPowerupsButton() {
    // Negative counts add nothing, so the label never shows less than 0.
    int32_t total = 0;
    if (const GamePlayer* player = ThePlayer())
        for (const GamePlayer::StoreItem& item : player->GetStoreItems())
            total += std::max(0, item.count);
    if (auto* label = dynamic_cast<HLF::TextProperty*>(GetUiControl(u"sceneseek_ui_bottom_powerups")))
        label->SetText(LLF::ToString(total));
    // Enabled with nothing owned too: the dialog then offers the store.
    if (powerupsButton_)
        powerupsButton_->SetEnabled(IsUiEnabled());
}

void SceneSeek::OpenPowerupsDialog() {
    // Nothing opens over another dialog or during a transition.
    if (HasOpenDialog() || IsTransitionUnderWay())
        return;
    GamePlayer* player = ThePlayer();
    if (!player)
        return;
    // The catalogue is read again on every opening. Owned items the catalogue lacks are logged and
    // left out of the dialog.
    GameStore store(player);
    store.Load(storeFile_);
    std::vector<const StoreItem*> items;
    for (const GamePlayer::StoreItem& owned : player->GetStoreItems()) {
        if (owned.count <= 0)
            continue;
        if (const StoreItem* item = store.FindItem(owned.name))
            items.push_back(item);
        else
            Log(u"Warning: The player owns " + owned.name + u", which the store does not sell; not offered.");
    }
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    std::unique_ptr<Control> made = factory.CreateFromFile(kPowerupsDialogFile, u"game", u"PowerupsDlg");
    if (!made) {
        Log(u"Error: Can't create PowerupsDlg from " + WString(kPowerupsDialogFile) + u".");
        return;
    }
    // The scene's buttons stay disabled while the dialog is open. Choosing an item or going on to
    // the store leads away from it.
    SetUiEnabled(false);
    made->AddReceiver(this);
    Control* dialog = powerupsDialog_ = AddChild(std::move(made));
    // The dialog's child controls are found and set after it has been added to the scene.
    dialog->AddAndStartEffect(std::make_unique<HLF::Effect>(kEffectsFile, u"DialogShow", nullptr, 0));
    // With nothing owned the dialog says so and offers the store.
    for (const char16_t* name : {u"EmptyLabel", u"StoreButton"})
        if (Control* part = dialog->FindChild(name))
            part->SetVisible(items.empty());
    if (Control* store = dialog->FindChild(u"StoreButton"))
        store->AddReceiver(this);

    // Rows of four, each centred in the dialog.
    const size_t n = std::min<size_t>(items.size(), kDialogRows * kDialogColumns);
    const float width = float(dialog->GetSize().x);
    for (size_t k = 0; k < n; ++k) {
        const StoreItem& item = *items[k];
        std::unique_ptr<Control> tile = factory.CreateFromFile(kPowerupsDialogFile, u"game", u"PowerupItem");
        if (!tile) {
            Log(u"Error: Can't create PowerupItem from " + WString(kPowerupsDialogFile) + u".");
            break;
        }
        tile->SetName(kItemPrefix + item.id);
        const size_t row = k / kDialogColumns;
        const size_t inRow = std::min(kDialogColumns, n - row * kDialogColumns);
        // Centres each row on its own. Example: with six items in a 600 px dialog, row 0 holds
        // four and starts at trunc((600 - 512) / 2) = 44; row 1 holds two and starts at trunc((600
        // - 256) / 2) = 172.
        const float left = std::trunc((width - kDialogCell * float(inRow)) / 2);
        tile->SetPos(left + kDialogCell * float(k % kDialogColumns),
                     tile->GetPos().y + float(tile->GetSize().y) * float(row));
        if (auto* name = dynamic_cast<HLF::TextProperty*>(tile->FindChild(u"NameLabel")))
            name->SetText(item.name);
        if (Control* button = tile->FindChild(u"ItemButton")) {
            if (auto* picture = dynamic_cast<HLF::ImageProperty*>(button); picture && !item.image.empty())
                picture->SetImageByName(item.image);
            button->AddReceiver(this);
        }
        dialog->AddChild(std::move(tile));
    }
    HLF::Game* game = HLF::GetGame();
    // Text put before the count on the "bought" label; it is empty when there is no game.
    const WString bought = game ? game->GetStringVar(u"travelstore_bought") : WString();
    for (size_t i = 0; i < dialog->GetChildsCount(); ++i) {
        Control* tile = dialog->GetChild(i);
        // Only the tiles made above carry the "StoreItem_" prefix. The 10 skipped below is that
        // prefix's length, so what remains is the item id.
        const size_t prefix = tile->GetName().find(kItemPrefix);
        Control* label = prefix == WString::npos ? nullptr : tile->FindChild(u"BoughtLabel");
        if (!label)
            continue;
        const int32_t count = Owned(*player, tile->GetName().substr(prefix + 10));
        // The count shows only when more than one of the item is owned.
        label->SetVisible(count > 1);
        if (auto* text = dynamic_cast<HLF::TextProperty*>(label); text && count > 1)
            text->SetText(bought + LLF::ToString(count));
    }
    SkipNextFrame();
}

void SceneSeek::OpenStoreFromPowerups() {
    if (storeDialog_ || !powerupsDialog_)
        return;
    // The power-ups dialog goes first, so only one of the two dialogs is ever open.
    Control::Dispose(std::exchange(powerupsDialog_, nullptr));
    std::unique_ptr<Control> made =
        HLF::ControlFactory::GetInstance().CreateFromFile(kStoreDialogFile, u"game", u"TravelStoreDlg");
    auto* store = dynamic_cast<GameStoreDialog*>(made.get());
    if (!store) {
        Log(u"Error: Can't create dialog from file " + WString(kStoreDialogFile));
        // The power-ups dialog disabled the UI, so the UI must be enabled again here or the scene
        // would stay locked.
        SetUiEnabled(true);
        ShowPendingTip();
        return;
    }
    store->AddReceiver(this);
    store->LoadCatalogue(storeFile_);
    storeDialog_ = AddChild(std::move(made));
}

// -- starting

Control* SceneSeek::AddPowerupPicture(std::unique_ptr<Control> picture) {
    // Power-up pictures go on "id_frontplane" when the scene has one, and otherwise on the scene
    // itself.
    Control* plane = FindSceneControl(u"id_frontplane");
    return (plane ? plane : this)->AddChild(std::move(picture));
}

void SceneSeek::ActivatePowerup(const WString& itemId) {
    // A running power-up ends first. If it had not done anything yet, that item is given back.
    if (powerupActive_)
        EndPowerup();
    GamePlayer* player = ThePlayer();
    if (!player)
        return;
    GameStore store(player);
    store.Load(storeFile_);
    const StoreItem* item = store.FindItem(itemId);
    if (!item) {
        Log(u"Warning: There is no power-up " + itemId + u" in " + storeFile_ + u"; not used.");
        return;
    }
    static const WString kTypes[] = {u"beeper",    u"compass",  u"magnet",
                                     u"hintquake", u"lightray", u"darkhelp"};
    // Only these six types can run. Any other type is refused before anything is spent.
    if (std::find(std::begin(kTypes), std::end(kTypes), item->type) == std::end(kTypes)) {
        Log(u"Warning: The power-up " + itemId + u" has the unknown type " + item->type + u"; not used.");
        return;
    }
    const int32_t owned = Owned(*player, itemId);
    // Not owning the item returns without a log line and without spending anything.
    if (owned < 1)
        return;
    // One item is spent now. FinishPowerup gives it back if a cursor power-up ends without having
    // done anything.
    player->SetStoreItemCount(itemId, owned - 1);

    activeItem_ = *item;
    powerupActive_ = true;
    // The item's mode is read as the level. Values below 1 become 1; a level of 2 means the
    // mega-magnet, a second light ray and a wider magnet reach.
    powerupLevel_ = std::max(1, LLF::ToInt(item->mode));
    powerupTarget_.clear();
    powerupProgress_ = 0;
    quakeFinds_ = 0;
    darkHelpIds_.clear();
    darkHelpCollected_ = 0;
    // Only the three cursor kinds set this to false below, so the timed kinds are never given
    // back.
    powerupUsed_ = true;
    const WString& type = item->type;

    if (type == u"beeper" || type == u"compass" || type == u"magnet") {
        WString picture = u"travelstore_" + type + u"_animation";
        if (type == u"magnet" && powerupLevel_ != 1)
            picture = u"travelstore_megamagnet_animation";
        std::unique_ptr<HLF::StaticImage> image = MakePicture(itemId, picture);
        // The picture starts off-screen and stays there until the first TrackPowerup moves it to
        // the cursor.
        image->SetPos(-50, -50);
        if (type == u"beeper") {
            PlaySoundIfAny(u"beeper_low");
            powerupTarget_ = PickPowerupTarget();
        } else if (type == u"compass") {
            std::unique_ptr<HLF::StaticImage> arrow = MakePicture(u"Arrow", picture);
            arrow->SetImageCell(1);
            // The needle turns around this point of its own picture.
            arrow->SetTransformCenter(PointF(48, 56));
            image->AddChild(std::move(arrow));
            PlaySoundIfAny(u"compass_rotation");
            powerupTarget_ = PickPowerupTarget();
        } else {
            PlaySoundIfAny(u"powerup_magnet");
            auto label = std::make_unique<HLF::Label>(u"timeLeft", u"10");
            label->SetFontByName(u"pala_13");
            const LLF::Color white(255, 255, 255, 255);
            label->SetTextColors(white, white, white, white);
            label->SetShadow(true, PointF(1, 1), LLF::Color(0, 0, 0, 128));
            label->SetPos(64, 64);
            label->SetSize(40, 20);
            auto timer = std::make_unique<HLF::Modifier>();
            timer->SetDuration(kMagnetMs);
            timer->AddReceiver(this);
            // The countdown is added but not started. TrackPowerup starts it on the first move
            // inside the play area, so a magnet that never enters the area can still be given
            // back.
            powerupTimer_ = label->AddModifier(std::move(timer)); // runs from the first move in play
            powerupTimerOwner_ = image->AddChild(std::move(label));
        }
        powerupUsed_ = false;
        powerupImage_ = AddPowerupPicture(std::move(image));
    } else if (type == u"hintquake") {
        Control* background = FindSceneControl(u"id_1");
        Control* plane = FindSceneControl(u"id_frontplane");
        PointF previous = background ? background->GetPos() : PointF(0, 0);
        // Fifteen moves of 100 ms each, with delays from 1500 ms down to 100 ms, so higher k runs
        // earlier. The k = 0 step, which has no random offset, is the last one to run.
        for (int k = 0; k < 15; ++k) {
            PointF offset(0, 0);
            if (k > 0) {
                auto uniform = [] { return -5.0f + 10.0f * float(HLF::GameServices().Random()) / 32768.0f; };
                offset.x = uniform();
                offset.y = uniform();
            }
            for (Control* shaken : {background, plane}) {
                if (!shaken)
                    continue;
                auto mover = std::make_unique<HLF::Mover>();
                mover->SetPositions(previous, offset);
                mover->SetDuration(100);
                mover->SetStartDelay(uint32_t(1500 - 100 * k));
                // A waiting move does not touch the position before its delay ends, so the moves
                // do not fight each other.
                mover->SetNoInitialParamsSet(true);
                shaken->AddAndStartModifier(std::move(mover));
            }
            previous = offset;
        }
        PlaySoundIfAny(u"powerup_hintquake");
        auto timer = std::make_unique<HLF::Modifier>();
        timer->SetDuration(1550);
        timer->AddReceiver(this);
        // The 1.55 s timer drives the schedule of finds in TrackPowerup through powerupProgress_.
        Control* owner = background ? background : this;
        powerupTimer_ = owner->AddAndStartModifier(std::move(timer));
        powerupTimerOwner_ = owner;
        auto placeholder = std::make_unique<HLF::StaticImage>();
        placeholder->SetName(u"hintquake");
        placeholder->SetRenderable(false);
        powerupImage_ = AddChild(std::move(placeholder));
    } else if (type == u"lightray") {
        // The candidates are shuffled, so the objects a ray lights are random unfound listed ones.
        const std::vector<WString> candidates = GetUnfoundIds();
        auto ray = [&](const WString& id, const WString& name) -> std::unique_ptr<HLF::StaticImage> {
            Control* object = FindSceneControl(id);
            const SceneObject* record = GetObject(id);
            if (!object || !record)
                return nullptr;
            std::unique_ptr<HLF::StaticImage> image = MakePicture(name, u"travelstore_lightray_animation");
            image->SetTransformCenterRelative(PointF(0.5f, 0.5f));
            const LLF::Point size = image->GetSize();
            // The ray is centred on the object's middle; the halves use integer division. Example:
            // for a 40x30 object at (100, 200) and a 64x64 ray, the ray goes to (100 + 20 - 32,
            // 200 + 15 - 32) = (88, 183).
            image->SetPos(object->GetPos().x + float(record->dims.x / 2) - float(size.x / 2),
                          object->GetPos().y + float(record->dims.y / 2) - float(size.y / 2));
            image->AddAndStartModifier(Fade(0, 128, 250, 0));
            image->AddAndStartModifier(Scale(0.5f, 1, 250, 0, false));
            // The ray fades in to alpha 128 and grows from half size over 250 ms, then shrinks
            // back starting at 1950 ms.
            image->AddAndStartModifier(Scale(1, 0.5f, 250, 1950, true));
            return image;
        };
        std::unique_ptr<HLF::StaticImage> main =
            candidates.empty() ? nullptr : ray(candidates[0], u"powerup_" + itemId);
        if (main) {
            // The main ray's fade-out from 2000 to 2250 ms is the power-up's timer. When it
            // finishes, the timer pointers clear and the next TrackPowerup ends the light ray.
            auto timer = Fade(128, 0, 250, 2000);
            timer->AddReceiver(this);
            powerupTimer_ = main->AddAndStartModifier(std::move(timer));
        }
        if (powerupLevel_ == 2 && candidates.size() >= 2)
            if (std::unique_ptr<HLF::StaticImage> second = ray(candidates[1], kSecondaryName)) {
                second->AddAndStartModifier(Fade(128, 0, 250, 2000));
                AddPowerupPicture(std::move(second));
            }
        PlaySoundIfAny(u"powerup_lightray");
        if (main) {
            powerupTimerOwner_ = powerupImage_ = AddPowerupPicture(std::move(main));
        } else {
            auto placeholder = std::make_unique<HLF::StaticImage>();
            placeholder->SetName(u"powerup_" + itemId);
            placeholder->SetRenderable(false);
            powerupImage_ = AddChild(std::move(placeholder));
        }
    } else { // darkhelp
        const std::vector<WString> candidates = GetUnfoundIds();
        // Up to four rings. The first is the main picture; the rest share the secondary name.
        const size_t count = std::min<size_t>(4, candidates.size());
        for (size_t i = 0; i < count; ++i) {
            Control* object = FindSceneControl(candidates[i]);
            const SceneObject* record = GetObject(candidates[i]);
            if (!object || !record)
                continue;
            std::unique_ptr<HLF::StaticImage> ring =
                MakePicture(i == 0 ? u"darkHelp_main" : kSecondaryName, u"travelstore_darkhelp_animation");
            ring->SetTransformCenterRelative(PointF(0.5f, 0.5f));
            const LLF::Point size = ring->GetSize();
            ring->SetPos(object->GetPos().x + float(record->dims.x / 2) - float(size.x / 2),
                         object->GetPos().y + float(record->dims.y / 2) - float(size.y / 2));
            // Rings start 500 ms apart. Each fades in to 196 over 750 ms, shrinks from 1.2 to 1,
            // and one second after it starts it fades out while growing back to 1.2.
            const uint32_t step = uint32_t(i) * 500;
            ring->AddAndStartModifier(Fade(0, 196, 750, step));
            ring->AddAndStartModifier(Scale(1.2f, 1, 750, step, false));
            ring->AddAndStartModifier(Fade(196, 0, 250, step + 1000));
            ring->AddAndStartModifier(Scale(1, 1.2f, 250, step + 1000, true));
            Control* added = AddPowerupPicture(std::move(ring));
            if (!powerupImage_)
                powerupImage_ = added;
            darkHelpIds_.push_back(candidates[i]);
        }
        if (!powerupImage_) {
            auto placeholder = std::make_unique<HLF::StaticImage>();
            placeholder->SetName(u"darkHelp_main");
            placeholder->SetRenderable(false);
            powerupImage_ = AddChild(std::move(placeholder));
        }
        PlaySoundIfAny(u"powerup_darkhelp");
        auto timer = std::make_unique<HLF::Modifier>();
        // 500 ms per ring plus one second. Example: four rings give a 3000 ms timer, and the finds
        // come at progress 0, 0.25, 0.5 and 0.75, so at 0, 750, 1500 and 2250 ms.
        timer->SetDuration(uint32_t(darkHelpIds_.size()) * 500 + 1000);
        timer->AddReceiver(this);
        powerupTimer_ = AddAndStartModifier(std::move(timer));
        powerupTimerOwner_ = this;
    }
    // Refreshes the owned total after the item was spent.
    RefreshPowerupsButton();
    SkipNextFrame();
}

// -- tracking

int SceneSeek::BeeperLevel(float distance) {
    // Distances exactly on a bound take the higher level. Example: 15 gives 3, 15.5 gives 2, 100
    // gives 1 and 100.5 gives 0.
    if (distance <= 15)
        return 3;
    if (distance <= 50)
        return 2;
    if (distance <= 100)
        return 1;
    return 0;
}

const char16_t* SceneSeek::BeeperSound(int level) {
    static constexpr const char16_t* kSounds[] = {u"beeper_low", u"beeper_middle", u"beeper_high",
                                                  u"beeper_very_high"};
    // Levels outside 0..3 are clamped, so the index stays inside the table.
    return kSounds[std::clamp(level, 0, 3)];
}

void SceneSeek::PowerupFind(const WString& id) {
    const SceneObject* object = GetObject(id);
    // A missing object or one already found pays nothing, so two power-ups can never pay twice for
    // one object.
    if (!object || object->IsFound())
        return;
    // Leading digits of the type are read as the weight. A type that does not start with a number,
    // or that gives a non-finite value, counts 0. Example: "3" pays trunc(3 x 7.5) = 22 gold.
    std::istringstream weightText(LLF::ToUtf8(object->type));
    double weight = 0;
    if (!(weightText >> weight) || !std::isfinite(weight))
        weight = 0;
    MarkFound(id, false, false);
    AddCoins(int32_t(std::trunc(weight * 1.5 * 5)), false, PointF(0, 0));
    PlaySoundIfAny(u"correct_object_clicked");
}

void SceneSeek::TrackPowerup(PointF point) {
    if (!powerupActive_)
        return;
    // A copy of the type, because EndPowerup below changes the active item's state.
    const WString type = activeItem_.type;
    const bool inside = InPlayArea(point);

    if (powerupImage_ && (type == u"beeper" || type == u"compass" || type == u"magnet")) {
        const PointF size = ImageSize(powerupImage_);
        PointF at = point;
        // Keeps the picture inside the play area. Example: with a 64 px picture at x = 580, 644 >
        // 603, so the picture moves 41 px left to x = 539. Past both edges it sits above and to
        // the left of the cursor.
        const bool right = point.x + size.x > kPlayRight, below = point.y + size.y > kPlayBottom;
        if (right && below)
            at = PointF(point.x - size.x, point.y - size.y);
        else if (right)
            at.x -= point.x + size.x - kPlayRight;
        else if (below)
            at.y -= point.y + size.y - kPlayBottom;
        // A cursor beyond the right or bottom edge parks the picture off-screen at x = -200.
        if (point.x > kPlayRight || point.y > kPlayBottom)
            at.x = -200;
        powerupImage_->SetPos(at);
    }

    auto targetCentre = [&](const WString& id, PointF& centre) {
        // An empty target or a missing control or record leaves no centre; the beeper then stays
        // at level 0 and the compass does not turn.
        Control* control = id.empty() ? nullptr : FindSceneControl(id);
        const SceneObject* object = id.empty() ? nullptr : GetObject(id);
        if (!control || !object)
            return false;
        centre = PointF(control->GetPos().x + float(object->dims.x) / 2,
                        control->GetPos().y + float(object->dims.y) / 2);
        return true;
    };

    if (type == u"beeper") {
        if (!inside)
            return;
        PointF centre;
        const int level = targetCentre(powerupTarget_, centre)
                              ? BeeperLevel(std::hypot(point.x - centre.x, point.y - centre.y))
                              : 0;
        // Coming within 100 px counts as using the beeper, so it is no longer given back.
        if (level > 0)
            powerupUsed_ = true;
        auto* picture = dynamic_cast<HLF::ImageProperty*>(powerupImage_);
        // The cell number is the level. The sound changes only when the level changes, and the
        // previous level's sound is stopped first.
        if (picture && picture->GetImageCell() != level) {
            StopSound(BeeperSound(picture->GetImageCell()));
            PlaySoundIfAny(BeeperSound(level));
            picture->SetImageCell(level);
        }
    } else if (type == u"compass") {
        if (!inside)
            return;
        // Any move inside the play area uses the compass up.
        powerupUsed_ = true;
        PointF centre;
        Control* arrow = powerupImage_ ? powerupImage_->FindChild(u"Arrow") : nullptr;
        if (arrow && targetCentre(powerupTarget_, centre)) {
            const double phi =
                std::atan2(double(point.y - centre.y), double(centre.x - point.x)) * 180.0 / std::numbers::pi;
            arrow->SetRotation(float(90.0 - phi));
        }
    } else if (type == u"magnet") {
        if (!inside)
            return;
        // The timer is cleared once its countdown has finished, so the magnet ends on the next
        // move inside the play area.
        if (!powerupTimer_) {
            EndPowerup();
            return;
        }
        if (!powerupTimer_->IsRunning())
            powerupTimer_->Start();
        // Reach is 50 px per level: 50 at level 1, 100 at level 2.
        const float reach = float(powerupLevel_) * 50;
        for (const SceneObject& object : GetObjects()) {
            if (object.type != u"gold" || object.IsFound())
                continue;
            Control* coin = FindSceneControl(object.id);
            if (!coin)
                continue;
            const PointF pos = coin->GetPos();
            const PointF centre(pos.x + float(object.dims.x) / 2, pos.y + float(object.dims.y) / 2);
            if (std::hypot(point.x - centre.x, point.y - centre.y) > reach)
                continue;
            // The id is copied before MarkFound changes the object's state.
            const WString id = object.id;
            const int32_t worth = LLF::ToInt(object.text);
            // Coin particles burst at the bottom middle of the coin, 11 px to the left.
            const PointF burstAt(pos.x + float(object.dims.x / 2) - 11, pos.y + float(object.dims.y));
            // The coin is found quietly, so its list entry is not refreshed and its found
            // particles are skipped; the coin burst replaces them.
            MarkFound(id, false, true);
            AddCoins(worth, true, burstAt);
            auto fly = std::make_unique<HLF::Mover>();
            // The coin flies so that its middle lands on the cursor, over 200 ms, speeding up.
            fly->SetPositions(pos,
                              PointF(point.x - float(object.dims.x) / 2, point.y - float(object.dims.y) / 2));
            fly->SetDuration(200);
            fly->SetTimeWarp(std::make_unique<HLF::TimeWarpAccelerate>());
            coin->AddAndStartModifier(std::move(fly));
        }
    } else if (type == u"hintquake") {
        const std::vector<WString> candidates = GetUnfoundIds();
        const size_t c = candidates.size();
        const float p = powerupProgress_;
        // Called every frame, this finds at most one object per call, and three over the 1.55 s at
        // most. Example: with five unfound, finds come at progress 0, 0.33 and 0.66. With two
        // unfound, they come at 0.33 and 0.66; with one, only at 0.66.
        const bool due = (quakeFinds_ == 0 && p >= 0 && c >= 3) ||
                         (quakeFinds_ < 2 && p >= 0.33f && c >= 2) ||
                         (quakeFinds_ < 3 && p >= 0.66f && c >= 1);
        if (due && !candidates.front().empty()) {
            PowerupFind(candidates.front());
            ++quakeFinds_;
        }
        if (!powerupTimer_)
            EndPowerup();
    } else if (type == u"lightray") {
        if (!powerupTimer_)
            EndPowerup();
    } else if (type == u"darkhelp") {
        const size_t count = darkHelpIds_.size();
        // Finds the ring objects in order, each once progress reaches its share of the timer.
        if (darkHelpCollected_ < count && powerupProgress_ >= float(darkHelpCollected_) / float(count)) {
            PowerupFind(darkHelpIds_[darkHelpCollected_]);
            ++darkHelpCollected_;
        }
        if (!powerupTimer_)
            EndPowerup();
    } else {
        // Any other type ends at once.
        EndPowerup();
    }
}

bool SceneSeek::OnPowerupTimerMsg(const LLF::Message& msg) {
    // Messages from other senders return false so the caller can handle them; messages from the
    // timer are consumed.
    if (!powerupTimer_ || msg.GetSender() != static_cast<LLF::MessageSender*>(powerupTimer_))
        return false;
    if (msg.GetCode() == HLF::MODIFIER_MSG_APPLIED) {
        // The primary data holds the bits of the timer's progress as a float from 0 to 1.
        const float p = std::bit_cast<float>(msg.GetDataPrimary());
        if (activeItem_.type == u"magnet") {
            powerupUsed_ = true;
            if (auto* label = dynamic_cast<HLF::TextProperty*>(powerupTimerOwner_))
                label->SetText(LLF::ToString(int(std::trunc(10 - 10 * p))));
        } else if (activeItem_.type == u"hintquake" || activeItem_.type == u"darkhelp") {
            powerupProgress_ = p;
        }
    } else if (msg.GetCode() == HLF::MODIFIER_MSG_FINISHED) {
        // The modifier has finished, so the pointers are only cleared here. TrackPowerup sees the
        // timer gone and ends the power-up.
        powerupTimer_ = nullptr;
        powerupTimerOwner_ = nullptr;
    }
    return true;
}

// -- ending

void SceneSeek::ForgetPowerupTimer() {
    if (powerupTimer_) {
        // Unhooked first so that removing the timer sends no more messages to the scene.
        powerupTimer_->RemoveReceiver(this);
        if (powerupTimerOwner_)
            powerupTimerOwner_->DeleteModifier(powerupTimer_);
    }
    powerupTimer_ = nullptr;
    powerupTimerOwner_ = nullptr;
}

void SceneSeek::EndPowerup() {
    FinishPowerup(false);
}

void SceneSeek::FinishPowerup(bool force) {
    if (!powerupActive_)
        return;
    // A light ray that is still shining is left to its timer unless the end is forced.
    if (!force && activeItem_.type == u"lightray" && powerupTimer_)
        return;
    // The timer may sit on the picture that goes next: it is let go of first.
    ForgetPowerupTimer();
    if (powerupImage_) {
        if (Control* parent = powerupImage_->GetParent())
            parent->RemoveChild(powerupImage_);
        powerupImage_ = nullptr;
    }
    // Removes every secondary picture by name. The loop stops when one cannot be removed, so it
    // cannot spin forever.
    while (Control* secondary = FindSceneControl(kSecondaryName)) {
        Control* parent = secondary->GetParent();
        if (!parent || !parent->RemoveChild(secondary))
            break;
    }
    for (const char16_t* sound : kCursorSounds)
        StopSound(sound);
    powerupActive_ = false;
    // An item that did nothing is given back, and the label and button are refreshed.
    if (!powerupUsed_) {
        if (GamePlayer* player = ThePlayer())
            player->SetStoreItemCount(activeItem_.id, Owned(*player, activeItem_.id) + 1);
        powerupUsed_ = true;
        RefreshPowerupsButton();
    }
    darkHelpIds_.clear();
    powerupTarget_.clear();
}

// -- targets

std::vector<WString> SceneSeek::GetUnfoundIds() {
    std::vector<WString> ids;
    for (const SearchGroup& group : GetSearchList())
        for (const WString& id : group.ids)
            if (const SceneObject* object = GetObject(id); object && !object->IsFound())
                ids.push_back(id);
    // Shuffled, so the front element is a random pick for the beeper, compass, light ray and dark
    // help.
    Shuffle(ids);
    return ids;
}

WString SceneSeek::PickPowerupTarget() {
    const std::vector<WString> ids = GetUnfoundIds();
    return ids.empty() ? WString() : ids.front();
}

// -- modes

void SceneSeek::CreateSpotlight() {
    std::unique_ptr<HLF::StaticImage> light = MakePicture(u"sceneseek_spotlight", u"sceneseek_spotlight");
    // The spotlight picture is scaled 3.125 times to cover the play area.
    light->SetScale(PointF(3.125f, 3.125f));
    light->SetPos(0, 0);
    spotlight_ = AddPowerupPicture(std::move(light));
}

void SceneSeek::MakeGreyscale() {
    // Pictures shared by several controls are greyed only once.
    std::set<LLF::Image*> done;
    auto grey = [&](LLF::Image* image) {
        if (!image || !done.insert(image).second)
            return;
        image->Grayscale();
        image->Update();
    };
    for (Control* control : FindControlsByNamePart(u"id_"))
        if (auto* picture = dynamic_cast<HLF::ImageProperty*>(control))
            grey(picture->GetImage());
    // Animation pictures are looked up by name in the images manager, so pictures that no control
    // shows yet turn grey too.
    if (LLF::XmlElement* assets = GetAssetsElement())
        for (LLF::XmlElement* list : assets->Children()) {
            if (list->GetName() != u"AnimationAssets")
                continue;
            for (LLF::XmlElement* asset : list->Children())
                if (const LLF::XmlAttribute* name = asset->FindAttribute(u"name"))
                    grey(LLF::ImagesManager::GetInstance().Find(WString(name->GetValue())));
        }
    LLF::XmlElement* animations = GetAnimationsElement();
    if (!animations)
        return;
    for (LLF::XmlElement* animation : animations->Children()) {
        // Each animation's target control, and the emitters under it, have their colour keys
        // turned grey.
        Control* target = FindSceneControl(animation->GetAttribute(u"target", WString()).GetValue());
        if (!target)
            continue;
        for (Control* control : FindControlsByNamePart(u"", target)) {
            auto* emitter = dynamic_cast<HLF::Emitter*>(control);
            if (!emitter)
                continue;
            HLF::ColorKeys keys = emitter->GetColorKeys();
            for (HLF::ParticleKey<LLF::Color>& key : keys) {
                LLF::Color& c = key.value;
                // Weighted grey, with alpha kept. Example: (r 200, g 100, b 50) gives trunc(59 +
                // 60 + 5.5) = 124.
                const auto g = uint8_t(std::trunc(0.59 * c.g + 0.3 * c.r + 0.11 * c.b));
                c = LLF::Color(g, g, g, c.a);
            }
            emitter->SetColorKeys(keys);
        }
    }
}

void SceneSeek::ShowSilhouettes() {
    if (Control* text = GetUiControl(u"sceneseek_ui_itemstextlist"))
        text->SetVisible(false);
    Control* boxes = GetUiControl(u"sceneseek_ui_itemsimgboxes");
    if (!boxes)
        return;
    boxes->SetVisible(true);
    for (size_t i = 0; i < GetSearchList().size(); ++i) {
        const SearchGroup& group = GetSearchList()[i];
        // Group i is shown by the box with the 1-based name index i + 1. Only the group's first
        // object gives the silhouette.
        Control* box = FindSceneControl(ItemControlName(i + 1), boxes);
        Control* object = group.ids.empty() ? nullptr : FindSceneControl(group.ids.front());
        if (box && object)
            FitSilhouette(object, box);
    }
}

void SceneSeek::FitSilhouette(Control* objectControl, Control* box) {
    auto* source = dynamic_cast<HLF::ImageProperty*>(objectControl);
    auto* target = dynamic_cast<HLF::ImageProperty*>(box);
    const SceneObject* object = objectControl ? GetObject(objectControl->GetName()) : nullptr;
    // Zero or negative sizes are skipped, because the scale below divides by them.
    if (!source || !target || !object || object->dims.x <= 0 || object->dims.y <= 0)
        return;
    std::unique_ptr<LLF::Image> image = MakeSilhouetteImage(source->GetImage());
    if (!image)
        return;
    const float w = float(object->dims.x), h = float(object->dims.y);
    const float bw = float(box->GetSize().x), bh = float(box->GetSize().y);
    const float sx = bw / w, sy = bh / h;
    PointF pos = box->GetPos();
    // The box is centred along its shorter fitted side. Example: a 100x50 object in a 60x60 box
    // gives sx = 0.6 and sy = 1.2; since h < w, y moves down by 30 - 15 = 15, and the scale is
    // 0.6.
    if (h < w)
        pos.y += bh * 0.5f - sx * h * 0.5f;
    else if (w < h)
        pos.x += bw * 0.5f - sy * w * 0.5f;
    box->SetPos(pos);
    target->SetImage(image.get());
    const float s = std::min(sx, sy);
    box->SetScale(PointF(s, s));
    if (std::find(silhouetteBoxes_.begin(), silhouetteBoxes_.end(), box) == silhouetteBoxes_.end())
        silhouetteBoxes_.push_back(box);
    // The box only points at the image, so the scene must hold the image in silhouettes_ to keep
    // it alive.
    silhouettes_.push_back(std::move(image));
}

std::unique_ptr<LLF::Image> SceneSeek::MakeSilhouetteImage(const LLF::Image* image) const {
    if (!image)
        return nullptr;
    auto copy = std::make_unique<LLF::Image>();
    copy->CopyFrom(*image);
    // Cells and loops are copied too, so an animated object keeps its frames.
    copy->SetCells(image->GetCells(), true);
    copy->SetLoops(image->GetLoops(), true);
    // Converting to RGBA makes the four-bytes-per-pixel indexing below hold.
    if (copy->GetFormat() != LLF::IMGFORMAT_R8G8B8A8)
        copy->ChangeFormat(LLF::IMGFORMAT_R8G8B8A8);
    LLF::CanvasLock guard(copy->GetMutex());
    uint8_t* pixels = copy->GetPixels();
    const size_t count = size_t(copy->GetWidth()) * copy->GetHeight();
    uint8_t highest = 0;
    for (size_t i = 0; i < count; ++i) {
        pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = 0;
        highest = std::max(highest, pixels[4 * i + 3]);
    }
    // Raises every visible pixel by the same amount, so the most opaque one reaches 255 and fully
    // clear pixels stay clear. Example: if the highest alpha is 200, an alpha of 200 becomes 255
    // and 100 becomes 155. Because no alpha exceeds the highest, the sum never passes 255.
    if (highest < 255)
        for (size_t i = 0; i < count; ++i)
            if (pixels[4 * i + 3] > 0)
                pixels[4 * i + 3] = uint8_t(pixels[4 * i + 3] + 255 - highest);
    return copy;
}

} // namespace RR
