#pragma once
// Decoding of sound files held in memory (WAV, Ogg Vorbis, FLAC, MP3, AIFF and the other formats
// libsndfile reads) into interleaved stereo 16-bit frames, in chunks or whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LLF {

using SoundBytes = std::vector<uint8_t>;

class SoundDecoder {
public:
    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Opens the encoded bytes (kept alive by the decoder). Refuses what is not a readable sound:
    // unknown formats, files with no audio or a cut-off header, odd rates or channel counts.
    bool Open(std::shared_ptr<const SoundBytes> bytes, std::string& error);
    void Close();
    bool IsOpen() const;
    int GetSampleRate() const;
    // Channels of the file; the output is always stereo (mono doubled, more channels folded).
    int GetChannels() const;
    // Length the file declares (-1 when it does not say).
    int64_t GetFrames() const;
    // True for formats whose declared length may be an estimate (MP3).
    bool IsLengthEstimated() const;
    // Reads up to `frames` stereo frames. Returns the count; 0 at the end or after a decoding
    // error (GetError then says which).
    size_t ReadStereo16(int16_t* out, size_t frames);
    // Back to the first frame.
    bool Rewind();
    const std::string& GetError() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Decodes a whole file (a short sound). Refuses files that do not open, hold no audio, are cut
// short or fail to decode, and files longer than `maxSeconds` (those belong in a music).
bool DecodeSound(std::shared_ptr<const SoundBytes> bytes, std::vector<int16_t>& stereo, int& sampleRate,
                 std::string& error, double maxSeconds = 600.0);

} // namespace LLF
