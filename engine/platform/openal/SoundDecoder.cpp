/*
 * Decodes an in-memory sound file through libsndfile's virtual I/O, with Impl serving reads and
 * seeks from the shared byte vector at its own cursor. Open checks the header and refuses unusable
 * files. ReadStereo16 then turns each block of frames into interleaved stereo 16-bit samples,
 * keeping the first decoding error until Rewind or Close clears it. Rewind seeks back, or reopens
 * from the same bytes when seeking fails. DecodeSound drives one decoder to the end in fixed
 * chunks and rejects results that are too long, empty or shorter than the declared length.
 */
#include "engine/platform/openal/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace LLF {

namespace {

// Bounds that OpenFile accepts; a rate or channel count outside them refuses the file.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 64;

// True when libsndfile's header report says the audio chunk is shorter than its header claims
// ("data : 88200 (should be 19956)"), i.e. the file was cut off.
bool HeaderSaysCutShort(SNDFILE* sf) {
    // Zero-filled, so the log text stays terminated even when the command writes less than the
    // buffer.
    char log[4096] = {};
    sf_command(sf, SFC_GET_LOG_INFO, log, sizeof(log));
    // Each "(should be " match is checked on its own line. The code walks back to the line start,
    // requires that line to name an audio chunk with its colon before the match, then compares the
    // size after the colon with the one in the brackets. In the example above, 19956 < 88200 gives
    // true.
    for (const char* p = std::strstr(log, "(should be "); p; p = std::strstr(p + 1, "(should be ")) {
        const char* line = p;
        while (line > log && line[-1] != '\n')
            --line;
        const bool audioChunk = std::strncmp(line, "data ", 5) == 0 || std::strncmp(line, "SSND ", 5) == 0;
        const char* colon = std::strchr(line, ':');
        if (!audioChunk || !colon || colon > p)
            continue;
        char* end = nullptr;
        const long long declared = std::strtoll(colon + 1, &end, 10);
        // No number after the colon: not a size line, so look for the next match.
        if (end == colon + 1)
            continue;
        const long long actual = std::strtoll(p + std::strlen("(should be "), nullptr, 10);
        if (actual < declared)
            return true;
    }
    return false;
}

} // namespace

// pos is the virtual-I/O cursor into bytes. scratch holds non-stereo frames before they are
// folded. error is sticky: ReadStereo16 returns 0 until Rewind or Close clears it.
struct SoundDecoder::Impl {
    std::shared_ptr<const SoundBytes> bytes;
    sf_count_t pos = 0;
    SNDFILE* sf = nullptr;
    SF_INFO info{};
    std::vector<int16_t> scratch;
    std::string error;

    static sf_count_t Length(void* user) { return sf_count_t(static_cast<Impl*>(user)->bytes->size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        Impl* self = static_cast<Impl*>(user);
        const sf_count_t size = sf_count_t(self->bytes->size());
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->pos : size;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return -1;
        // Refuses targets below 0 or past INT64_MAX and leaves pos unchanged. For example,
        // SEEK_CUR with pos 10 and offset -11 returns -1. Seeking past the end is allowed; Read
        // then returns 0.
        if (offset < -base || offset > INT64_MAX - base)
            return -1;
        self->pos = base + offset;
        return self->pos;
    }
    static sf_count_t Read(void* ptr, sf_count_t count, void* user) {
        Impl* self = static_cast<Impl*>(user);
        const sf_count_t size = sf_count_t(self->bytes->size());
        if (count <= 0 || self->pos >= size)
            return 0;
        // Copies at most the bytes left: with 100 bytes and pos 90, a request for 64 copies 10.
        const sf_count_t n = std::min(count, size - self->pos);
        std::memcpy(ptr, self->bytes->data() + self->pos, size_t(n));
        self->pos += n;
        return n;
    }
    // Opened for reading only; writes report nothing written.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return static_cast<Impl*>(user)->pos; }

    bool OpenFile(std::string& why) {
        SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
        pos = 0;
        // Cursor and info are reset, so a reopen from Rewind starts at byte 0 with fresh format
        // details.
        info = SF_INFO{};
        sf = sf_open_virtual(&io, SFM_READ, &info, this);
        if (!sf) {
            why = std::string("libsndfile: ") + sf_strerror(nullptr);
            return false;
        }
        // Checks run in order and the first failure sets why. The cut-short test comes last
        // because it reads the log of an otherwise acceptable file.
        if (info.channels < 1 || info.channels > kMaxChannels)
            why = "unsupported channel count " + std::to_string(info.channels);
        else if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
            why = "unsupported sample rate " + std::to_string(info.samplerate);
        else if (info.frames == 0)
            why = "the file holds no audio";
        else if (HeaderSaysCutShort(sf))
            why = "the file is cut short";
        if (!why.empty()) {
            sf_close(sf);
            sf = nullptr;
            return false;
        }
        // Float files with peaks above full scale clip instead of wrapping around.
        sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }
    void CloseFile() {
        if (sf)
            sf_close(sf);
        sf = nullptr;
    }
};

SoundDecoder::SoundDecoder() : impl_(std::make_unique<Impl>()) {}
SoundDecoder::~SoundDecoder() {
    Close();
}

// Closing first means a second Open drops the previous file. On any failure the bytes are
// released, so IsOpen stays false.
bool SoundDecoder::Open(std::shared_ptr<const SoundBytes> bytes, std::string& error) {
    Close();
    if (!bytes || bytes->empty()) {
        error = "the file is empty";
        return false;
    }
    impl_->bytes = std::move(bytes);
    if (!impl_->OpenFile(error)) {
        impl_->bytes.reset();
        return false;
    }
    return true;
}

void SoundDecoder::Close() {
    impl_->CloseFile();
    impl_->bytes.reset();
    impl_->error.clear();
}

bool SoundDecoder::IsOpen() const {
    return impl_->sf != nullptr;
}
int SoundDecoder::GetSampleRate() const {
    return impl_->sf ? impl_->info.samplerate : 0;
}
int SoundDecoder::GetChannels() const {
    return impl_->sf ? impl_->info.channels : 0;
}
int64_t SoundDecoder::GetFrames() const {
    // A negative or SF_COUNT_MAX frame count is reported as not declared.
    if (!impl_->sf || impl_->info.frames < 0 || impl_->info.frames == SF_COUNT_MAX)
        return -1;
    return impl_->info.frames;
}
const std::string& SoundDecoder::GetError() const {
    return impl_->error;
}
bool SoundDecoder::IsLengthEstimated() const {
    return impl_->sf && (impl_->info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
}

size_t SoundDecoder::ReadStereo16(int16_t* out, size_t frames) {
    Impl& d = *impl_;
    // A stored error blocks further reads until Rewind or Close.
    if (!d.sf || frames == 0 || !d.error.empty())
        return 0;
    const int ch = d.info.channels;
    sf_count_t got = 0;
    // Stereo frames decode straight into out. Other layouts go through scratch, which holds frames
    // × channels samples.
    if (ch == 2) {
        got = sf_readf_short(d.sf, out, sf_count_t(frames));
    } else {
        d.scratch.resize(frames * size_t(ch));
        got = sf_readf_short(d.sf, d.scratch.data(), sf_count_t(frames));
        const int16_t* in = d.scratch.data();
        for (sf_count_t i = 0; i < got; ++i, in += ch) {
            if (ch == 1) {
                out[2 * i] = out[2 * i + 1] = in[0];
                continue;
            }
            // Several channels: even ones to the left, odd ones to the right, averaged.
            int32_t left = 0, right = 0;
            for (int c = 0; c < ch; c += 2)
                left += in[c];
            for (int c = 1; c < ch; c += 2)
                right += in[c];
            // The divisors are the counts of even and odd channels. With 3 channels, left sums
            // channels 0 and 2 and divides by (3+1)/2 = 2; right takes channel 1 and divides by
            // 3/2 = 1.
            out[2 * i] = int16_t(left / ((ch + 1) / 2));
            out[2 * i + 1] = int16_t(right / (ch / 2));
        }
    }
    if (got < 0)
        got = 0;
    // A short read counts as an error only when libsndfile reports one; otherwise it is the end of
    // the data.
    if (size_t(got) < frames && sf_error(d.sf) != SF_ERR_NO_ERROR)
        d.error = std::string("libsndfile: ") + sf_strerror(d.sf);
    return size_t(got);
}

bool SoundDecoder::Rewind() {
    Impl& d = *impl_;
    if (!d.bytes)
        return false;
    d.error.clear();
    if (d.sf && sf_seek(d.sf, 0, SEEK_SET) == 0)
        return true;
    // Some streams cannot seek back: open them again.
    d.CloseFile();
    std::string why;
    if (!d.OpenFile(why)) {
        d.error = why;
        return false;
    }
    return true;
}

bool DecodeSound(std::shared_ptr<const SoundBytes> bytes, std::vector<int16_t>& stereo, int& sampleRate,
                 std::string& error, double maxSeconds) {
    SoundDecoder decoder;
    if (!decoder.Open(std::move(bytes), error))
        return false;
    sampleRate = decoder.GetSampleRate();
    // For example, 600 seconds at 44100 Hz allows 26460000 frames.
    const size_t maxFrames = size_t(maxSeconds * sampleRate);
    const int64_t declared = decoder.GetFrames();
    constexpr size_t kChunk = 16384;
    stereo.clear();
    // Reserves only when the declared length is within the limit, so a header claiming a huge
    // length does not trigger a huge allocation.
    if (declared > 0 && size_t(declared) <= maxFrames)
        stereo.reserve(size_t(declared) * 2);
    size_t total = 0;
    for (;;) {
        if (total > maxFrames) {
            error = "the sound is longer than " + std::to_string(int(maxSeconds)) +
                    " seconds; load it as a music";
            return false;
        }
        // Grows by one chunk before each read; the resize after the loop trims to the frames
        // actually decoded.
        stereo.resize((total + kChunk) * 2);
        const size_t got = decoder.ReadStereo16(stereo.data() + total * 2, kChunk);
        total += got;
        if (got < kChunk)
            break;
    }
    stereo.resize(total * 2);
    if (!decoder.GetError().empty()) {
        error = "decoding failed: " + decoder.GetError();
        return false;
    }
    if (total == 0) {
        error = "the file holds no audio";
        return false;
    }
    // The other formats state their length exactly; an MP3 without length header only estimates it.
    const int64_t tolerance = decoder.IsLengthEstimated() ? declared / 10 : 0;
    if (declared > 0 && int64_t(total) + tolerance < declared) {
        error = "the file is cut short (" + std::to_string(total) + " of " + std::to_string(declared) +
                " frames)";
        return false;
    }
    return true;
}

} // namespace LLF
