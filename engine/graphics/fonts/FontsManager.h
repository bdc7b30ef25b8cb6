#pragma once
// Loads fonts through the registered font codecs, shares them by identifier with reference
// counts, saves them, and reports leaks at shutdown. Safe to use from the asset loader's worker
// thread and the main thread at once.
#include "engine/core/CodecsManager.h"
#include "engine/core/Singleton.h"
#include "engine/graphics/fonts/Font.h"

namespace LLF {

class File;

class FontsManager : public CodecsManager<Font>, public Singleton<FontsManager> {
    LLF_OBJECT(FontsManager, CodecsManager<Font>)
public:
    WString Dump() const override;
    virtual bool SaveFont(const Font* font, const WString& path);
    virtual Font* LoadFont(File& file, const WString& path, int size, const WString& charset,
                           const WString& id = {}, bool unmanaged = false, bool noUpload = false,
                           Point padding = Point(2, 2));
    virtual Font* LoadFont(const WString& path, int size, const WString& charset, const WString& id = {},
                           bool unmanaged = false, bool noUpload = false, Point padding = Point(2, 2));
    virtual bool FreeFont(Font* font);
    // A new unmanaged font: all glyphs of `base`, then those of `extra` that base lacks.
    virtual Font* AppendFont(const Font& base, const Font& extra, Point padding);
    virtual void CleanupEverything(bool quiet);

private:
    friend class Singleton<FontsManager>;
    FontsManager() = default;
    ~FontsManager() override;
};

} // namespace LLF
