#include "engine/graphics/codecs/CodecMng.h"

#include "engine/core/Clock.h"
#include "engine/core/File.h"
#include "engine/core/Strings.h"

#include <libmng.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace LLF {

namespace {

constexpr std::string_view kSignature = "\x8AMNG\r\n\x1A\n";

// State shared with libmng's callbacks. libmng reports failures by return codes; the callbacks
// never throw.
struct MngState {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    Image* image = nullptr;
    bool haveCanvas = false;
    bool tooLarge = false;
    WString sizeError;
};

// A backstop on the work of one decoding: real files need a few hundred allocations.
constexpr uint64_t kMaxAllocations = 200000;

MngState& StateOf(mng_handle handle) {
    return *static_cast<MngState*>(mng_get_userdata(handle));
}

// libmng sizes its internal pictures from every header in the stream, not only the frame size we
// check, and after some errors it forgets buffers it allocated. So every allocation of one
// decoding comes out of an arena: past its budget an allocation fails (libmng then gives up with
// an out-of-memory error), and whatever libmng still holds after its cleanup is freed with the
// arena. The allocation callbacks have no user pointer: the arena is per thread, and one decoding
// runs on one thread.
struct MngArena {
    uint64_t left = 0;
    uint64_t allocationsLeft = kMaxAllocations;
    std::unordered_map<void*, size_t> live;
    explicit MngArena(uint64_t budget) : left(budget) {}
    MngArena(const MngArena&) = delete;
    MngArena& operator=(const MngArena&) = delete;
    ~MngArena() {
        for (auto& [p, n] : live)
            std::free(p);
    }
};
thread_local MngArena* t_arena = nullptr;

mng_ptr MNG_DECL MngAlloc(mng_size_t length) noexcept {
    MngArena* arena = t_arena;
    if (!arena || length > arena->left || arena->allocationsLeft == 0)
        return nullptr;
    --arena->allocationsLeft;
    void* p = std::calloc(1, length ? length : 1); // libmng expects zeroed memory
    if (!p)
        return nullptr;
    try {
        arena->live.emplace(p, length);
    } catch (...) {
        std::free(p);
        return nullptr;
    }
    arena->left -= length;
    return p;
}

void MNG_DECL MngFree(mng_ptr p, mng_size_t) noexcept {
    MngArena* arena = t_arena;
    if (!p || !arena)
        return;
    auto it = arena->live.find(p);
    if (it == arena->live.end())
        return; // not ours (never happens); leave it alone rather than corrupt the heap
    arena->left += it->second;
    arena->live.erase(it);
    std::free(p);
}

mng_bool MNG_DECL MngOpen(mng_handle) {
    return MNG_TRUE;
}
mng_bool MNG_DECL MngClose(mng_handle) {
    return MNG_TRUE;
}

mng_bool MNG_DECL MngRead(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p read) {
    MngState& s = StateOf(handle);
    size_t n = std::min(size_t(length), s.size - s.pos);
    if (n)
        std::memcpy(buffer, s.data + s.pos, n);
    s.pos += n;
    *read = mng_uint32(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL MngHeader(mng_handle handle, mng_uint32 width, mng_uint32 height) noexcept {
    MngState& s = StateOf(handle);
    if (s.haveCanvas || width == 0 || height == 0)
        return MNG_FALSE;
    try {
        if (!CheckImageSize(width, height, &s.sizeError)) {
            s.tooLarge = true;
            return MNG_FALSE;
        }
        // Zeroed: libmng composes the frame over what the canvas holds.
        if (!s.image->Create(width, height, IMGFORMAT_R8G8B8A8))
            return MNG_FALSE;
    } catch (...) {
        return MNG_FALSE;
    }
    s.haveCanvas = true;
    return mng_set_canvasstyle(handle, MNG_CANVAS_RGBA8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL MngCanvasLine(mng_handle handle, mng_uint32 line) {
    MngState& s = StateOf(handle);
    if (!s.haveCanvas || line >= s.image->GetHeight())
        return nullptr;
    return s.image->GetRow(line); // libmng counts lines from the top; the buffer is bottom-up
}

mng_bool MNG_DECL MngRefresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) {
    return MNG_TRUE;
}
mng_uint32 MNG_DECL MngTicks(mng_handle) {
    return GetTickMs();
}
mng_bool MNG_DECL MngSetTimer(mng_handle, mng_uint32) {
    return MNG_TRUE;
}

// Frees the library's handle when the decoding ends, however it ends.
struct MngHandle {
    mng_handle handle;
    ~MngHandle() {
        if (handle)
            mng_cleanup(&handle);
    }
};

} // namespace

CodecMng::CodecMng() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Image codec for MNG image files.";
    shortDescription_ = u"MNG image codec";
    extensions_ = u"mng";
}

const char* CodecMng::LibraryName() const {
    return "MNGLib";
}

bool CodecMng::CheckSignature(File& file) {
    return PeekSignature(file, {kSignature});
}

// The subset of MNG handed to libmng. libmng trusts sizes and checksums it reads (a header with a
// huge width overflows its row arithmetic), so the stream is walked first: every chunk must be
// whole with a correct CRC, every picture header must give an acceptable size, and chunks outside
// a still-or-simple-animation subset (magnification, delta images, object copies, ...) are
// refused. Only the first frame is wanted, so repeats are switched off in the copy handed to
// libmng (TERM shows the last frame, LOOP runs once): a zero-delay endless animation would never
// let libmng stop. `why` says what was wrong.
static bool PrepareMngStream(std::vector<uint8_t>& stream, WString& why) {
    uint8_t* data = stream.data();
    const size_t size = stream.size();
    auto putBe32 = [](uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> (24 - 8 * i));
    };
    static const char* const kAllowed[] = {
        "MHDR", "MEND", "TERM", "BACK", "FRAM", "DEFI", "LOOP", "ENDL", "SAVE", "SEEK", "nEED", "eXPI",
        "fPRI", "pHYg", "IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA", "cHRM", "sRGB", "iCCP", "bKGD",
        "pHYs", "sBIT", "sPLT", "hIST", "tEXt", "zTXt", "iTXt", "tIME", "JHDR", "JDAT", "JDAA", "JSEP"};
    auto be32 = [](const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    if (!std::string_view(reinterpret_cast<const char*>(data), size).starts_with(kSignature)) {
        why = u"not an mng file";
        return false;
    }
    size_t pos = 8;
    bool first = true;
    while (true) {
        if (size - pos < 12) {
            why = u"the file is truncated";
            return false;
        }
        const uint32_t length = be32(data + pos);
        uint8_t* type = data + pos + 4;
        if (length > size - pos - 12) {
            why = u"the file is truncated";
            return false;
        }
        uint8_t* body = type + 4;
        if (uint32_t(crc32(0, type, uInt(length + 4))) != be32(body + length)) {
            why = u"CRC error in chunk " + W(std::string(reinterpret_cast<const char*>(type), 4));
            return false;
        }
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (first && name != "MHDR") {
            why = u"the file does not start with MHDR";
            return false;
        }
        first = false;
        bool allowed = false;
        for (const char* a : kAllowed)
            allowed = allowed || name == a;
        if (!allowed) {
            why = u"unsupported chunk " + W(name);
            return false;
        }
        if (name == "MHDR" || name == "IHDR" || name == "JHDR") {
            if (length < 8) {
                why = u"short " + W(name) + u" chunk";
                return false;
            }
            WString sizeError;
            if (!CheckImageSize(be32(body), be32(body + 4), &sizeError)) {
                why = sizeError;
                return false;
            }
        }
        if ((name == "TERM" && length >= 1 && body[0] != 0) ||
            (name == "LOOP" && length >= 5 && be32(body + 1) > 1)) {
            if (name == "TERM")
                body[0] = 0; // show the last frame, no repeat
            else
                putBe32(body + 1, 1); // one iteration
            putBe32(body + length, uint32_t(crc32(0, type, uInt(length + 4))));
        }
        pos += size_t(length) + 12;
        if (name == "MEND")
            return true;
    }
}

// Reads the stream until the first frame is on the canvas (libmng then asks for a timer wait,
// or has reached the end).
Image* CodecMng::Decode(const uint8_t* data, size_t size, const WString& name, WString& error) {
    // Room for a few pictures of the largest accepted size at 16 bits a channel, plus tables.
    // Declared first: it outlives libmng's handle and frees what the handle leaves behind.
    MngArena arena(GetMaxImagePixels() * 8 * 2 + (uint64_t(16) << 20));
    struct ArenaScope {
        MngArena* saved;
        explicit ArenaScope(MngArena* a) : saved(t_arena) { t_arena = a; }
        ~ArenaScope() { t_arena = saved; }
    } scope(&arena);
    WString why;
    std::vector<uint8_t> stream(data, data + size);
    if (!PrepareMngStream(stream, why)) {
        error = u"Can't read mng file (" + why + u"). Filename: " + name;
        return nullptr;
    }
    auto image = std::make_unique<Image>();
    MngState state;
    state.data = stream.data();
    state.size = stream.size();
    state.image = image.get();
    MngHandle handle{mng_initialize(&state, MngAlloc, MngFree, MNG_NULL)};
    if (!handle.handle) {
        error = u"Can't initialize MNGLib. Filename: " + name;
        return nullptr;
    }
    mng_handle h = handle.handle;
    if (mng_setcb_openstream(h, MngOpen) || mng_setcb_closestream(h, MngClose) ||
        mng_setcb_readdata(h, MngRead) || mng_setcb_processheader(h, MngHeader) ||
        mng_setcb_getcanvasline(h, MngCanvasLine) || mng_setcb_refresh(h, MngRefresh) ||
        mng_setcb_gettickcount(h, MngTicks) || mng_setcb_settimer(h, MngSetTimer)) {
        error = u"Can't set up MNGLib callbacks. Filename: " + name;
        return nullptr;
    }
    // The picture keeps its own transparency: no background colour is composed under it.
    mng_set_usebkgd(h, MNG_FALSE);
    mng_retcode rc = mng_readdisplay(h);
    if (state.tooLarge) {
        error = state.sizeError + u" Filename: " + name;
        return nullptr;
    }
    if (arena.allocationsLeft == 0) {
        error = u"Can't read mng file (too much work for one picture). Filename: " + name;
        return nullptr;
    }
    if ((rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) || !state.haveCanvas) {
        error = WFormat("Can't read mng file (MNGLib error %d). Filename: ", int(rc)) + name;
        return nullptr;
    }
    // Streams without alpha give an opaque format-0 picture.
    if (mng_get_alphadepth(h) == 0)
        image->ChangeFormat(IMGFORMAT_R8G8B8X8);
    return image.release();
}

bool CodecMng::EncodeImage(const Image&, const WString& name, std::vector<uint8_t>&, WString& error) {
    error = u"Saving MNG files is not supported. Filename: " + name;
    return false;
}

} // namespace LLF
