/*
 * Parses the game flow XML into episodes, scenes and storylines, and answers lookups over them by
 * linear scans with exact string comparison. Load builds everything in local vectors, refusing
 * each bad element with a log line, and assigns the members only at its end, so a failed load
 * leaves the previous content in place. Within an episode, CheckUnlockLists runs only after every
 * scene has been read, so unlock lists may name scenes that come later in the file. ReadMapNames
 * opens the file again and only overwrites the map names of scenes that Load already accepted.
 */
#include "game/shell/GameFlow.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/XmlDocEx.h"

#include <algorithm>

namespace RR {

using LLF::WString;
using LLF::XmlElement;

namespace {

// Converts to UTF-8 so ids can be passed to the printf-style "%s" log formats.
std::string U8(const WString& s) {
    return LLF::ToUtf8(s);
}

// The attribute's text, or `def` when the element does not have it.
WString Attr(const XmlElement* e, const char16_t* name, const WString& def) {
    const LLF::XmlAttribute* a = e->FindAttribute(name);
    return a ? WString(a->GetValue()) : def;
}

// A comma-separated list of ids. Blanks around an item are dropped (ids are XML names and never
// hold blanks, so a blank after a comma would otherwise name a scene that cannot exist), and so
// are empty items.
LLF::WStringList SplitIds(const WString& text) {
    LLF::WStringList ids;
    size_t start = 0;
    // The `<=` lets the text after the last comma be handled too. For "a, b," the items are "a", "
    // b" (trimmed to "b") and the empty item after the final comma, which is dropped. An empty
    // text gives an empty list.
    while (start <= text.size()) {
        size_t comma = text.find(u',', start);
        if (comma == WString::npos)
            comma = text.size();
        WString item = LLF::Trim(LLF::WStringView(text).substr(start, comma - start), u" \t\r\n");
        if (!item.empty())
            ids.push_back(std::move(item));
        start = comma + 1;
    }
    return ids;
}

bool HasScene(const GameEpisode& episode, const WString& id) {
    return std::any_of(episode.scenes.begin(), episode.scenes.end(),
                       [&](const GameSceneEntry& s) { return s.id == id; });
}

// Unlock lists may only name scenes of their own episode: an unknown id can never become
// complete and would lock the scene for good, so it is dropped with a warning. So is a scene that
// has to be complete before it can be shown or played.
void CheckUnlockLists(GameEpisode& episode) {
    for (GameSceneEntry& scene : episode.scenes) {
        // Iterating over pointers to the three lists lets one erase_if lambda serve all of them.
        for (auto* list : {&scene.showOnComplete, &scene.enableOnComplete, &scene.hideOnComplete}) {
            std::erase_if(*list, [&](const WString& id) {
                // A scene in its own hideOnComplete list is kept, because completing the scene can
                // satisfy it. In the show and enable lists it never could be satisfied.
                if (id == scene.id && list != &scene.hideOnComplete) {
                    LLF::Log::GetInstance().Print(
                        "Warning: Scene \"%s\" in episode \"%s\" waits for itself to be complete; ignored.",
                        U8(scene.id).c_str(), U8(episode.id).c_str());
                    return true;
                }
                // HasScene searches the whole, already complete episode, so a forward reference to
                // a later scene is accepted.
                if (HasScene(episode, id))
                    return false;
                LLF::Log::GetInstance().Print(
                    "Warning: Scene \"%s\" in episode \"%s\" refers to unknown scene \"%s\"; ignored.",
                    U8(scene.id).c_str(), U8(episode.id).c_str(), U8(id).c_str());
                return true;
            });
        }
    }
}

} // namespace

// The comparison is exact and case-sensitive. Load only warns about a name outside this set and
// keeps the scene.
bool IsKnownMiniGame(const WString& name) {
    for (const char16_t* known :
         {u"knots", u"cannonball", u"hidethetreasure", u"puzzle", u"barrels", u"treasurefall"})
        if (name == known)
            return true;
    return false;
}

bool GameFlow::ReadMapNames(const WString& path) {
    HLF::XmlDocEx doc;
    // A missing file and a file without game/gameline both end in the same error line.
    const XmlElement* gameline = doc.Load(path) ? doc.GetRoot()->FindElement(u"game/gameline") : nullptr;
    if (!gameline) {
        LLF::Log::GetInstance().Print("Error: Can't load game flow file %s", U8(path).c_str());
        return false;
    }
    // Episodes from the file that Load did not accept find no match in episodes_ and are ignored.
    for (const XmlElement* e : gameline->Children()) {
        if (e->IsComment() || e->GetName() != u"episode")
            continue;
        const WString episodeId = Attr(e, u"id", WString());
        for (GameEpisode& episode : episodes_) {
            if (episode.id != episodeId)
                continue;
            for (const XmlElement* s : e->Children()) {
                // Any non-comment child with a mapinfo child counts here, whatever its element
                // name.
                const XmlElement* info = s->IsComment() ? nullptr : s->FindChild(u"mapinfo");
                const WString sceneId = Attr(s, u"id", WString());
                for (GameSceneEntry& entry : episode.scenes)
                    if (info && entry.id == sceneId)
                        entry.mapName = Attr(info, u"name", entry.mapName);
            }
        }
    }
    return true;
}

bool GameFlow::Load(const WString& path) {
    auto& log = LLF::Log::GetInstance();
    HLF::XmlDocEx doc;
    if (!doc.Load(path)) {
        log.Print("Error: Can't load game flow file %s", U8(path).c_str());
        return false;
    }
    const XmlElement* game = doc.GetRoot()->FindChild(u"game");
    const XmlElement* gameline = game ? game->FindChild(u"gameline") : nullptr;
    if (!gameline) {
        log.Print("Error: Game flow XML must have gameline child under game root. File: %s",
                  U8(path).c_str());
        return false;
    }

    // Built locally and moved into the members only once the whole file has been read.
    std::vector<GameEpisode> episodes;
    // Counts accepted scenes over all episodes, so skipped scenes and episodes use no number. For
    // example, if episode 1 accepts three scenes (ordinals 1 to 3), the first scene of episode 2
    // gets ordinal 4 and numberInEpisode 1.
    int32_t ordinal = 0;
    for (const XmlElement* e : gameline->Children()) {
        if (e->IsComment() || e->GetName() != u"episode")
            continue;
        GameEpisode episode;
        episode.id = Attr(e, u"id", WString());
        // The reserved id is refused because the player's current episode takes that value once
        // the last episode is done.
        if (!LLF::IsValidXmlName(episode.id) || episode.id == kGameDoneEpisode) {
            log.Print("Error: Episode id \"%s\" in game flow is not a valid name; episode skipped.",
                      U8(episode.id).c_str());
            continue;
        }
        // Only episodes accepted earlier are compared, so the first episode with an id wins.
        if (std::any_of(episodes.begin(), episodes.end(),
                        [&](const GameEpisode& other) { return other.id == episode.id; })) {
            log.Print("Error: Episode \"%s\" appears twice in game flow; the second one is skipped.",
                      U8(episode.id).c_str());
            continue;
        }
        for (const XmlElement* s : e->Children()) {
            if (s->IsComment() || s->GetName() != u"scene")
                continue;
            // Only the presence of the attributes is checked here. Their values are checked below.
            if (!s->FindAttribute(u"id") || !s->FindAttribute(u"folder") || !s->FindAttribute(u"type")) {
                log.Print("Error: Scene in episode \"%s\" must have id, folder and type attributes.",
                          U8(episode.id).c_str());
                continue;
            }
            GameSceneEntry entry;
            // The defaults passed here never apply, because all three attributes are known to be
            // present.
            entry.id = Attr(s, u"id", entry.id);
            entry.folder = Attr(s, u"folder", entry.folder);
            entry.type = Attr(s, u"type", entry.type);
            entry.mode = Attr(s, u"mode", WString());
            if (!LLF::IsValidXmlName(entry.id)) {
                log.Print("Error: Scene id \"%s\" in episode \"%s\" is not a valid name; scene skipped.",
                          U8(entry.id).c_str(), U8(episode.id).c_str());
                continue;
            }
            if (HasScene(episode, entry.id)) {
                log.Print("Error: Scene \"%s\" appears twice in episode \"%s\"; the second one is skipped.",
                          U8(entry.id).c_str(), U8(episode.id).c_str());
                continue;
            }
            // The comparison is case-sensitive, so "Seek" is refused.
            if (entry.type != u"seek" && entry.type != u"mirror") {
                log.Print("Error: Scene \"%s\" in episode \"%s\" has unknown type \"%s\" (seek or mirror); "
                          "scene skipped.",
                          U8(entry.id).c_str(), U8(episode.id).c_str(), U8(entry.type).c_str());
                continue;
            }
            if (const XmlElement* m = s->FindChild(u"mapinfo")) {
                entry.mapName = Attr(m, u"name", entry.mapName);
                entry.previewImage = Attr(m, u"previewImage", entry.previewImage);
                // Without "pos" the marker stays at {0, 0}.
                if (const LLF::XmlAttribute* pos = m->FindAttribute(u"pos"))
                    entry.mapPos = pos->GetPointF();
            }
            if (const XmlElement* snd = s->FindChild(u"soundinfo"))
                entry.backgroundMusic = Attr(snd, u"backgroundMusic", WString());
            if (const XmlElement* sp = s->FindChild(u"specials")) {
                entry.showOnComplete = SplitIds(Attr(sp, u"showOnComplete", WString()));
                entry.enableOnComplete = SplitIds(Attr(sp, u"enableOnComplete", WString()));
                entry.hideOnComplete = SplitIds(Attr(sp, u"hideOnComplete", WString()));
                entry.miniGame = Attr(sp, u"miniGame", WString());
                entry.miniGameData = Attr(sp, u"miniGameData", WString());
                // An unknown mini game is only a warning, and the scene keeps that name.
                if (!entry.miniGame.empty() && !IsKnownMiniGame(entry.miniGame))
                    log.Print("Warning: Scene \"%s\" in episode \"%s\" names unknown mini game \"%s\".",
                              U8(entry.id).c_str(), U8(episode.id).c_str(), U8(entry.miniGame).c_str());
            }
            entry.ordinal = ++ordinal;
            // This is taken from the size before the push, so it counts accepted scenes only (1
            // for the first).
            entry.numberInEpisode = int32_t(episode.scenes.size()) + 1;
            episode.scenes.push_back(std::move(entry));
        }
        // This must run after the episode's scene list is complete, since HasScene looks up ids in
        // it.
        CheckUnlockLists(episode);
        episodes.push_back(std::move(episode));
    }

    std::vector<GameStoryline> storylines;
    // The storyline element is optional. Without it the storyline list becomes empty.
    if (const XmlElement* stories = game->FindChild(u"storyline")) {
        for (const XmlElement* s : stories->Children()) {
            if (s->IsComment() || s->GetName() != u"scene")
                continue;
            // The id is not required here. A storyline without one keeps the struct's default id,
            // which is non-empty and comma-free and so passes the check below.
            if (!s->FindAttribute(u"targetEpisode") || !s->FindAttribute(u"folder")) {
                log.PrintLine(u"Error: Storyline scene must have targetEpisode and folder attributes.");
                continue;
            }
            GameStoryline story;
            story.id = Attr(s, u"id", story.id);
            story.targetEpisode = Attr(s, u"targetEpisode", story.targetEpisode);
            // An empty target scene is matched by FindStoryline only when the caller also asks
            // with an empty scene.
            story.targetScene = Attr(s, u"targetScene", WString());
            story.folder = Attr(s, u"folder", story.folder);
            story.event = Attr(s, u"event", story.event);
            // The player remembers shown stories in one comma-separated list.
            if (story.id.empty() || story.id.find(u',') != WString::npos) {
                log.Print("Error: Storyline id \"%s\" must not be empty or hold a comma; storyline skipped.",
                          U8(story.id).c_str());
                continue;
            }
            // A duplicate id is kept, not skipped. FindStoryline returns whichever duplicate
            // matches its arguments first.
            if (std::any_of(storylines.begin(), storylines.end(),
                            [&](const GameStoryline& other) { return other.id == story.id; }))
                log.Print("Warning: Storyline id \"%s\" is used twice; showing one marks both as shown.",
                          U8(story.id).c_str());
            // The reserved done id is accepted as a target even though no episode has it. A
            // storyline with an unknown target is still kept.
            if (story.targetEpisode != kGameDoneEpisode &&
                std::none_of(episodes.begin(), episodes.end(),
                             [&](const GameEpisode& ep) { return ep.id == story.targetEpisode; }))
                log.Print("Warning: Storyline \"%s\" targets unknown episode \"%s\".", U8(story.id).c_str(),
                          U8(story.targetEpisode).c_str());
            storylines.push_back(std::move(story));
        }
    }

    episodes_ = std::move(episodes);
    storylines_ = std::move(storylines);
    return true;
}

// Returns a copy of the entry, so it stays valid after a later Load or Clear.
std::optional<GameSceneEntry> GameFlow::FindScene(const WString& episode, const WString& scene) const {
    if (const GameEpisode* ep = FindEpisode(episode))
        for (const GameSceneEntry& s : ep->scenes)
            if (s.id == scene)
                return s;
    return std::nullopt;
}

std::optional<GameStoryline> GameFlow::FindStoryline(const WString& targetEpisode, const WString& targetScene,
                                                     const WString& event) const {
    // Storylines are searched in file order, and the first one matching all three values exactly
    // wins.
    for (const GameStoryline& s : storylines_)
        if (s.targetEpisode == targetEpisode && s.targetScene == targetScene && s.event == event)
            return s;
    return std::nullopt;
}

const GameEpisode* GameFlow::FindEpisode(const WString& id) const {
    // The pointer refers into episodes_ and no longer refers to live data once Load replaces the
    // list or Clear empties it.
    for (const GameEpisode& e : episodes_)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Gives 0 before a successful Load or after Clear.
size_t GameFlow::GetSceneCount() const {
    size_t n = 0;
    for (const GameEpisode& e : episodes_)
        n += e.scenes.size();
    return n;
}

void GameFlow::Clear() {
    episodes_.clear();
    storylines_.clear();
}

} // namespace RR
