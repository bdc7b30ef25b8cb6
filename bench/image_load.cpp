// Loads a set of generated PNG and JPEG files through ImagesManager (our codecs) and decodes the
// same files with plain libpng / libjpeg-turbo calls into a buffer of the same layout, in the same
// run, and prints our overhead ratio per file and for the whole set.
#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/codecs/CodecJpg.h"
#include "engine/graphics/codecs/CodecPng.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <jpeglib.h>
#include <png.h>

using namespace LLF;

namespace {

// One generated file: name is both the benchmark prefix and the row in the ratio table, and png
// picks the decoder on both paths.
struct TestFile {
    std::string name; // e.g. "png_rgba_640x480"
    std::string path;
    bool png;
};

// Filled once by MakeFiles before any benchmark is registered; WholeSet walks it in order, and
// g_dir is removed at the end of main.
std::vector<TestFile> g_files;
std::string g_dir;

// Something like a painted scene: smooth gradients, soft shapes and a little noise.
void Paint(Image& img, unsigned w, unsigned h, bool alpha, unsigned seed) {
    img.Create(w, h, alpha ? IMGFORMAT_R8G8B8A8 : IMGFORMAT_R8G8B8X8);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (unsigned y = 0; y < h; ++y) {
        uint8_t* row = img.GetRow(y);
        for (unsigned x = 0; x < w; ++x) {
            int cx = int(x) - int(w / 2), cy = int(y) - int(h / 3);
            // ring bands pixels by squared distance from (w/2, h/3): a pixel 10 away gives 100 /
            // 97 = 1, and the value wraps every 64 steps.
            int ring = ((cx * cx + cy * cy) / 97) % 64;
            auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            // The noise of -6 to 6 per channel comes from an mt19937 seeded per file, so every run
            // writes the same pixels.
            row[x * 4 + 0] = clamp(int(x * 200 / w) + ring + noise(rng));
            row[x * 4 + 1] = clamp(int(y * 180 / h) + 40 + noise(rng));
            row[x * 4 + 2] = clamp(160 - ring * 2 + int((x + y) % 37) + noise(rng));
            // Alpha falls from 255 at the left edge to about 128 at the right, with 120 less
            // inside rings 0 to 7.
            row[x * 4 + 3] = alpha ? clamp(255 - int(x * 255 / w) / 2 - (ring < 8 ? 120 : 0)) : 255;
        }
    }
}

void MakeFiles() {
    // The process id in the folder name keeps concurrent runs apart.
    g_dir =
        (std::filesystem::temp_directory_path() / ("llf-bench-images-" + std::to_string(getpid()))).string() +
        "/";
    std::filesystem::create_directories(g_dir);
    // 4 sizes times 3 kinds (RGB PNG, RGBA PNG, JPEG) make 12 files with seeds 1 to 12; only kind
    // 1 gets alpha.
    const unsigned sizes[][2] = {{64, 64}, {256, 256}, {640, 480}, {1024, 768}};
    unsigned seed = 1;
    for (const auto& s : sizes) {
        std::string dims = std::to_string(s[0]) + "x" + std::to_string(s[1]);
        for (int kind = 0; kind < 3; ++kind) {
            Image img;
            Paint(img, s[0], s[1], kind == 1, seed++);
            TestFile f;
            f.png = kind < 2;
            f.name = (kind == 0 ? "png_rgb_" : kind == 1 ? "png_rgba_" : "jpeg_") + dims;
            f.path = g_dir + f.name + (f.png ? ".png" : ".jpg");
            ImageCodec& codec = f.png ? static_cast<ImageCodec&>(CodecPng::GetInstance())
                                      : static_cast<ImageCodec&>(CodecJpg::GetInstance());
            std::vector<uint8_t> bytes;
            WString error;
            // Our codecs encode each file into bytes, which are then written out; a failed encode
            // ends the program, since no benchmark could run without the file.
            if (!codec.Encode(img, W(f.path), bytes, error)) {
                std::fprintf(stderr, "can't make %s\n", f.path.c_str());
                std::exit(1);
            }
            FILE* out = std::fopen(f.path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
            g_files.push_back(f);
        }
    }
}

// --- plain library decoding into an RGBA buffer, the way an application usually does it ---

bool PlainPngRead(FILE* f, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng longjmps here on any error, and both structs are freed before false is returned. The
    // buffers belong to the caller because automatic objects of this frame that change after
    // setjmp have indeterminate values after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // These transforms bring every PNG to 8-bit RGBA: palette and low bit depths are expanded, 16
    // bits are cut to 8, grey becomes RGB and an opaque 0xFF alpha is added where there is none;
    // interlace handling lets png_read_image undo interlacing.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to info before the buffer is sized at w x h x 4; a 640 x 480 file
    // takes 1,228,800 bytes.
    png_read_update_info(png, info);
    pixels.resize(size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = pixels.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool PlainPng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    bool ok = PlainPngRead(f, pixels, rows);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.data());
    return ok;
}

bool PlainJpeg(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // With jpeg_std_error's default handler, a decode error exits the program rather than
    // returning false.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // JCS_EXT_RGBA, a libjpeg-turbo extension, writes 4 bytes per pixel, the same layout as the
    // PNG path.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    std::vector<uint8_t> pixels(size_t(cinfo.output_width) * cinfo.output_height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    benchmark::DoNotOptimize(pixels.data());
    return true;
}

bool Ours(const TestFile& f) {
    // A non-null Image counts as success; the image is deleted in every iteration.
    Image* img = ImagesManager::GetInstance().LoadImage(W(f.path), u"", true, true);
    benchmark::DoNotOptimize(img);
    delete img;
    return img != nullptr;
}

bool Plain(const TestFile& f) {
    return f.png ? PlainPng(f.path) : PlainJpeg(f.path);
}

// Stops at the first failed load and marks the run with an error, so the reporter leaves it out of
// the table.
void CheckedLoop(benchmark::State& state, bool (*fn)(const TestFile&), const TestFile& f) {
    for (auto _ : state)
        if (!fn(f)) {
            state.SkipWithError("load failed");
            break;
        }
}

// One iteration loads all 12 files in order, and any failure ends the whole run.
void WholeSet(benchmark::State& state, bool (*fn)(const TestFile&)) {
    for (auto _ : state)
        for (const auto& f : g_files)
            if (!fn(f)) {
                state.SkipWithError("load failed");
                return;
            }
}

// Keeps each benchmark's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only runs without errors: single runs under their benchmark name and, with
    // repetitions, the median aggregate under its run name, so both are keyed like
    // png_rgb_64x64/ours.
    void ReportRuns(const std::vector<Run>& runs) override {
        // Single runs, or the median when repetitions are asked for.
        for (const auto& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
            else if (r.aggregate_name == "median")
                times[r.run_name.str()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> times; // real, CPU
};

} // namespace

int main(int argc, char** argv) {
    // Codecs are registered before MakeFiles, which encodes through them.
    EngineParts::RegisterImageCodecs();
    MakeFiles();
    std::vector<std::string> names;
    for (const auto& f : g_files) {
        benchmark::RegisterBenchmark((f.name + "/ours").c_str(), CheckedLoop, Ours, f)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((f.name + "/plain").c_str(), CheckedLoop, Plain, f)
            ->Unit(benchmark::kMicrosecond);
        // names keeps registration order for the table rows, with whole_set added last.
        names.push_back(f.name);
    }
    benchmark::RegisterBenchmark("whole_set/ours", WholeSet, Ours)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("whole_set/plain", WholeSet, Plain)->Unit(benchmark::kMicrosecond);
    names.push_back("whole_set");

    // Initialize parses the benchmark flags after registration; benchmarks filtered out leave no
    // times and get no row.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU time is the fairer measure on a busy machine; wall-clock time is shown beside it.
    std::printf(
        "\nOverhead of ImagesManager::LoadImage against the plain library decode (target <= 1.15x)\n");
    std::printf("  %-22s %12s %12s %8s %8s\n", "file", "ours cpu us", "plain cpu us", "cpu", "wall");
    for (const auto& n : names) {
        // A row needs both halves, and each ratio is ours over plain: 115 us against 100 us prints
        // 1.150x, the target. A plain time of zero would divide by zero, so such rows are skipped.
        auto o = reporter.times.find(n + "/ours"), p = reporter.times.find(n + "/plain");
        if (o == reporter.times.end() || p == reporter.times.end() || p->second.first <= 0 ||
            p->second.second <= 0)
            continue;
        std::printf("  %-22s %12.1f %12.1f %7.3fx %7.3fx\n", n.c_str(), o->second.second, p->second.second,
                    o->second.second / p->second.second, o->second.first / p->second.first);
    }
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing.
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
