/*
 * Decodes and encodes JPEG with libjpeg on memory buffers. Fatal errors and the damaging warnings
 * longjmp back into ReadJpeg or WriteJpeg through a custom error manager, and those return a Step.
 * The public Decode and EncodeImage keep the library structs in their own frame, destroy them on
 * every outcome and turn the Step into an error text. Decoding also caps the number of progressive
 * scans through a progress callback.
 */
#include "engine/graphics/codecs/CodecJpg.h"

#include "engine/core/File.h"
#include "engine/core/Strings.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace LLF {

namespace {

// Passed to jpeg_set_quality with baseline tables forced.
constexpr int kQuality = 80;
// Progressive files may hold any number of scans; a few hundred is far beyond real pictures and
// stops crafted files that would take minutes.
constexpr int kMaxScans = 500;

// libjpeg reports fatal errors through error_exit, which must not return: ours keeps the message
// and jumps back to the setjmp of the decoding or encoding function. Nothing throws through the
// library.
struct JpegErrors {
    // pub must stay the first member: the library keeps a pointer to it, and the callbacks cast
    // that pointer back to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings that mean the picture data is cut short or damaged end the decoding; the harmless ones
// (unknown JFIF revision, stray bytes between markers, ...) are ignored.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; zero and above are trace messages.
    if (level >= 0)
        return; // trace messages
    cinfo->err->num_warnings++;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        // No break is needed because JpegErrorExit never returns.
        JpegErrorExit(cinfo);
    default:
        break;
    }
}

// Printing is suppressed; message text reaches the caller only through LibraryFailure.
void JpegOutputMessage(j_common_ptr) {}

// Called by the library while it works; once the decompressor's scan counter passes kMaxScans it
// stores its own message and jumps like a fatal error.
void JpegProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans) {
            cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
            std::snprintf(reinterpret_cast<JpegErrors*>(cinfo->err)->message, JMSG_LENGTH_MAX,
                          "too many scans");
            longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
        }
    }
}

// Starts from the library's standard handlers and replaces three; the message is emptied so
// LibraryFailure adds text only when a handler set one.
void InstallErrors(JpegErrors& errors) {
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegErrorExit;
    errors.pub.emit_message = JpegEmitMessage;
    errors.pub.output_message = JpegOutputMessage;
    errors.message[0] = 0;
}

enum class Step { Ok, LibraryError, TooLarge, NoImage };

// Every object that outlives a jump lives in the caller's frame.
Step ReadJpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, jpeg_progress_mgr& progress,
              const uint8_t* data, size_t size, Image& image, std::vector<JSAMPROW>& rows,
              WString& sizeError) {
    // setjmp gives 0 on the direct call and 1 when a handler jumps back from any later library
    // call in this function, which becomes LibraryError.
    if (setjmp(errors.jump))
        return Step::LibraryError;
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = JpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return Step::NoImage;
    // The header's dimensions are checked before any pixel memory is allocated.
    if (!CheckImageSize(cinfo.image_width, cinfo.image_height, &sizeError))
        return Step::TooLarge;
    cinfo.out_color_space = JCS_EXT_RGBA; // four bytes a pixel, the fourth set to 255
    jpeg_start_decompress(&cinfo);
    // A failed allocation is raised as a library error, so it takes the same jump and message
    // path.
    if (!image.CreateUninitialized(cinfo.output_width, cinfo.output_height, IMGFORMAT_R8G8B8X8))
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    // One pointer per output row, filled from the image so the library writes straight into it.
    rows.resize(cinfo.output_height);
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y)
        rows[y] = image.GetRow(y); // scanlines come top-down; the buffer is bottom-up
    // jpeg_read_scanlines may return fewer rows than asked, so each call resumes at
    // output_scanline; a zero return with rows still missing is turned into an error.
    while (cinfo.output_scanline < cinfo.output_height) {
        JDIMENSION line = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows.data() + line, cinfo.output_height - line) == 0)
            ERREXIT(&cinfo, JERR_INPUT_EMPTY);
    }
    jpeg_finish_decompress(&cinfo);
    return Step::Ok;
}

struct JpegOutput {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Same jump pattern as ReadJpeg; rows must already point at the image's rows.
Step WriteJpeg(jpeg_compress_struct& cinfo, JpegErrors& errors, JpegOutput& output, const Image& image,
               std::vector<JSAMPROW>& rows) {
    if (setjmp(errors.jump))
        return Step::LibraryError;
    jpeg_create_compress(&cinfo);
    // The library allocates and grows output.buffer; EncodeImage frees it with std::free.
    jpeg_mem_dest(&cinfo, &output.buffer, &output.size);
    cinfo.image_width = image.GetWidth();
    cinfo.image_height = image.GetHeight();
    cinfo.input_components = 4;
    // With input_components 4, each four-byte pixel is read as red, green, blue and one ignored
    // byte.
    cinfo.in_color_space = JCS_EXT_RGBX; // the fourth byte is not written
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Writes every row from next_scanline on, calling again if the library takes fewer.
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows.data() + cinfo.next_scanline,
                             cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    return Step::Ok;
}

// Text for LibraryError; the handler's message is appended when one was stored.
WString LibraryFailure(const WString& name, const JpegErrors& errors) {
    WString text = u"Exception caught inside of JPGLib. Filename: " + name;
    if (errors.message[0])
        text += u" (" + W(errors.message) + u")";
    return text;
}

} // namespace

CodecJpg::CodecJpg() {
    author_ = u"Quillfen Games, 2007";
    version_ = u"1.0";
    description_ = u"Image codec for JPEG image files.";
    shortDescription_ = u"JPEG image codec";
    extensions_ = u"jpg jpeg jfif";
}

const char* CodecJpg::LibraryName() const {
    return "JPGLib";
}

bool CodecJpg::CheckSignature(File& file) {
    return PeekSignature(file, {"\xFF\xD8\xFF"});
}

Image* CodecJpg::Decode(const uint8_t* data, size_t size, const WString& name, WString& error) {
    // At least three bytes are required, but only the first two are compared here.
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) {
        error = u"Not a valid jpeg file. Filename: " + name;
        return nullptr;
    }
    // These objects are declared here so they are still valid after a jump out of ReadJpeg and can
    // be destroyed below.
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    InstallErrors(errors);
    cinfo.err = &errors.pub;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    auto image = std::make_unique<Image>();
    std::vector<JSAMPROW> rows;
    WString sizeError;
    Step step = ReadJpeg(cinfo, errors, progress, data, size, *image, rows, sizeError);
    // Destroyed on every outcome, including a jump out of a half-done decompression.
    jpeg_destroy_decompress(&cinfo);
    switch (step) {
    case Step::Ok:
        // Ownership of the image passes to the caller.
        return image.release();
    case Step::TooLarge:
        error = sizeError + u" Filename: " + name;
        return nullptr;
    case Step::NoImage:
        error = u"The jpeg file holds no image. Filename: " + name;
        return nullptr;
    case Step::LibraryError:
        break;
    }
    error = LibraryFailure(name, errors);
    return nullptr;
}

bool CodecJpg::EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                           WString& error) {
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    InstallErrors(errors);
    cinfo.err = &errors.pub;
    JpegOutput output;
    std::vector<JSAMPROW> rows(image.GetHeight());
    for (unsigned y = 0; y < image.GetHeight(); ++y)
        rows[y] = const_cast<JSAMPROW>(image.GetRow(y)); // top of the picture first
    Step step = WriteJpeg(cinfo, errors, output, image, rows);
    jpeg_destroy_compress(&cinfo);
    // Taken before the step check so the library buffer is freed on failure as well as on success.
    std::unique_ptr<unsigned char, void (*)(void*)> buffer(output.buffer, std::free);
    if (step != Step::Ok) {
        error = LibraryFailure(name, errors);
        return false;
    }
    // Copied into out; the library buffer is freed when the unique_ptr goes out of scope.
    out.assign(output.buffer, output.buffer + output.size);
    return true;
}

} // namespace LLF
