#pragma once
// The game's table of contents, read once from "scripts/game/gameflow.xml" and then only queried:
// the ordered episodes, the scenes of each episode (folder, kind, map marker, music, unlock
// conditions, mini-game) and the story scenes played at given points.
//
//   <game>
//     <gameline>
//       <episode id="episode_1">
//         <scene id="harbour" folder="scenes/harbour/" type="seek" mode="">
//           <mapinfo name="Harbour" previewImage="map_preview_harbour" pos="120,340"/>
//           <soundinfo backgroundMusic="music_scene"/>
//           <specials showOnComplete="" enableOnComplete="" hideOnComplete=""
//                     miniGame="barrels" miniGameData=""/>
//         </scene>
//       </episode>
//     </gameline>
//     <storyline>
//       <scene id="intro" targetEpisode="episode_1" targetScene="" folder="stories/voyage/"
//              event="start"/>
//     </storyline>
//   </game>
//
// Episode and scene ids become element and attribute names of the player's profile, so an id
// that is not a valid XML name is refused when the file loads, as are a second episode with the
// same id, a second scene with the same id in one episode and a scene kind other than "seek" or
// "mirror". Every refusal is one log line; the rest of the file still loads.
#include "engine/core/Types.h"

#include <optional>
#include <vector>

namespace RR {

// The reserved episode id the player's current episode becomes when the last episode is done.
inline constexpr const char16_t* kGameDoneEpisode = u"GAMEDONE";

// The names a scene's "miniGame" may use.
bool IsKnownMiniGame(const LLF::WString& name);

struct GameSceneEntry {
    LLF::WString id = u"No game scene ID specified";
    LLF::WString folder = u"No game scene folder specified";
    // "seek" (hidden-object scene) or "mirror" (difference scene).
    LLF::WString type = u"No game scene type specified";
    LLF::WString mode;
    // 1-based position in the whole game line, over all episodes in file order.
    int32_t ordinal = 0;
    // 1-based position in its episode (the number a scene's ribbon shows).
    int32_t numberInEpisode = 0;
    LLF::WString mapName = u"No map name specified";
    LLF::PointF mapPos{0, 0};
    LLF::WString previewImage = u"No preview image name specified";
    LLF::WString backgroundMusic;
    // Scene ids of the same episode.
    LLF::WStringList showOnComplete;
    LLF::WStringList enableOnComplete;
    LLF::WStringList hideOnComplete;
    LLF::WString miniGame;
    LLF::WString miniGameData;
};

struct GameEpisode {
    LLF::WString id;
    std::vector<GameSceneEntry> scenes;
};

struct GameStoryline {
    LLF::WString id = u"No story scene ID specified";
    LLF::WString targetEpisode = u"No story scene target episode specified";
    LLF::WString targetScene;
    LLF::WString folder = u"No story scene folder specified";
    LLF::WString event = u"start";
};

class GameFlow {
public:
    GameFlow() = default;
    virtual ~GameFlow() = default;

    // Reads the file. On success its episodes and storylines replace the current ones and the
    // result is true (also when single elements were refused). A file that does not load or has
    // no "gameline" gives false with an error line and leaves the current content as it was.
    virtual bool Load(const LLF::WString& path);
    // Reads only the scenes' map names from the file again (they are texts of the player's
    // language, which may have changed), for the scenes already known; false when it does not load.
    bool ReadMapNames(const LLF::WString& path);
    virtual const std::vector<GameEpisode>& GetEpisodes() const { return episodes_; }
    virtual const std::vector<GameStoryline>& GetStorylines() const { return storylines_; }
    // The scene with that id in the episode with that id (exact comparison).
    virtual std::optional<GameSceneEntry> FindScene(const LLF::WString& episode,
                                                    const LLF::WString& scene) const;
    // The first storyline whose target episode, target scene and event equal the arguments.
    virtual std::optional<GameStoryline> FindStoryline(const LLF::WString& targetEpisode,
                                                       const LLF::WString& targetScene,
                                                       const LLF::WString& event) const;

    // The episode with that id, or null.
    const GameEpisode* FindEpisode(const LLF::WString& id) const;
    // The number of scenes over all episodes.
    size_t GetSceneCount() const;
    void Clear();

private:
    std::vector<GameEpisode> episodes_;
    std::vector<GameStoryline> storylines_;
};

} // namespace RR
