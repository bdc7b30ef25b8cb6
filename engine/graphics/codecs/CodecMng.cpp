#include "engine/graphics/codecs/CodecMng.h"

#include "engine/core/Clock.h"
#include "engine/core/File.h"
#include "engine/core/Strings.h"

#include <libmng.h>

#include <cstdlib>
#include <cstring>

namespace LLF {

namespace {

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

MngState& StateOf(mng_handle handle) {
    return *static_cast<MngState*>(mng_get_userdata(handle));
}

// libmng sizes its internal pictures from every header in the stream, not only the frame size we
// check, so all its memory comes out of a budget per decoding (the allocation callbacks have no
// user pointer: the budget is per thread, and one decoding runs on one thread). Past the budget
// an allocation fails and libmng gives up with an out-of-memory error.
struct MngBudget {
    uint64_t left = 0;
};
thread_local MngBudget* t_budget = nullptr;

mng_ptr MNG_DECL MngAlloc(mng_size_t length) {
    if (t_budget) {
        if (length > t_budget->left)
            return nullptr;
        t_budget->left -= length;
    }
    return std::calloc(1, length); // libmng expects zeroed memory
}

void MNG_DECL MngFree(mng_ptr p, mng_size_t length) {
    if (p && t_budget)
        t_budget->left += length;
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
    int64_t pos = file.Tell();
    uint8_t sig[8] = {};
    static const uint8_t kMng[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok = file.Read(sig, 8) == 8 && std::memcmp(sig, kMng, 8) == 0;
    file.Seek(SEEK_FROM_START, pos);
    return ok;
}

// Reads the stream until the first frame is on the canvas (libmng then asks for a timer wait,
// or has reached the end).
Image* CodecMng::Decode(const uint8_t* data, size_t size, const WString& name, WString& error) {
    // Room for a few pictures of the largest accepted size at 16 bits a channel, plus tables.
    MngBudget budget{GetMaxImagePixels() * 8 * 2 + (uint64_t(16) << 20)};
    struct BudgetScope {
        MngBudget* saved;
        explicit BudgetScope(MngBudget* b) : saved(t_budget) { t_budget = b; }
        ~BudgetScope() { t_budget = saved; }
    } scope(&budget);
    auto image = std::make_unique<Image>();
    MngState state;
    state.data = data;
    state.size = size;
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
