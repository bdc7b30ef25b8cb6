// Parses one generated 10 MB GUI-layout document (attribute-heavy, like the game's layout files)
// with XmlDoc, pugixml and tinyxml2 in one run, and prints MB/s for each and our ratio to each.
// Build without sanitizers for meaningful numbers.
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <tinyxml2.h>

namespace {

// A deterministic document of dialogs holding images, buttons, labels and nested panels.
std::string MakeLayoutDocument(size_t targetBytes) {
    // A fixed seed and a linear congruential step make every run generate byte-identical input;
    // the shift drops the low 16 bits before the modulo.
    uint32_t seed = 12345;
    auto rnd = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // The texts mix plain ASCII with multi-byte UTF-8, and one holds a raw ampersand, which the
    // pass at the end escapes.
    static const char* const kTexts[] = {"Play",
                                         "Options",
                                         "Quit",
                                         "Gr\xC3\xBC\xC3\x9F"
                                         "e & Sch\xC3\xA4tze",
                                         "Treasure map",
                                         "Continue the journey",
                                         "Nouvelle partie \xC3\xA9t\xC3\xA9"};
    // The document starts with a UTF-8 byte order mark, an XML declaration and a comment, and uses
    // CRLF line ends, so each parser also has to handle those.
    std::string out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- generated GUI layouts "
                      "-->\r\n<layouts>\r\n";
    char buf[512];
    // The size is checked only between dialogs, so the text ends up to one dialog past the target.
    for (int d = 0; out.size() < targetBytes; ++d) {
        std::snprintf(
            buf, sizeof buf,
            "\t<dialog name=\"dialog_%d\" rect=\"%u,%u,%u,%u\" color=\"%u,%u,%u,255\" visible=\"true\" "
            "modal=\"false\" soundOpen=\"snd_dialog_open\">\r\n",
            d, rnd(200), rnd(200), 300 + rnd(300), 200 + rnd(300), rnd(256), rnd(256), rnd(256));
        out += buf;
        std::snprintf(
            buf, sizeof buf,
            "\t\t<staticimage name=\"dialog_%d_back\" imageName=\"gui/dialogs/back_%u.png\" pos=\"0,0\" "
            "alpha=\"0.85\" doAlphaPixelCheck=\"false\" />\r\n",
            d, rnd(40));
        out += buf;
        // Each dialog gets one to three panels, and each panel gets two to six buttons and one
        // label.
        const int panels = 1 + int(rnd(3));
        for (int p = 0; p < panels; ++p) {
            std::snprintf(buf, sizeof buf,
                          "\t\t<panel name=\"dialog_%d_panel_%d\" pos=\"%u,%u\" size=\"%u,%u\">\r\n", d, p,
                          rnd(100), rnd(100), 100 + rnd(200), 50 + rnd(200));
            out += buf;
            const int buttons = 2 + int(rnd(5));
            for (int b = 0; b < buttons; ++b) {
                std::snprintf(buf, sizeof buf,
                              "\t\t\t<button name=\"dialog_%d_button_%d_%d\" pos=\"%u,%u\" size=\"%u,%u\" "
                              "imageName=\"gui/buttons/btn_%u.png\" soundMouseEnter=\"snd_hover\" "
                              "soundClick=\"snd_click\" doAlphaPixelCheck=\"true\" scale=\"1.%u,1.%u\" "
                              "text=\"#btn_text_%u;\" />\r\n",
                              d, p, b, rnd(400), rnd(300), 64 + rnd(100), 24 + rnd(40), rnd(60), rnd(10),
                              rnd(10), rnd(500));
                out += buf;
            }
            std::snprintf(buf, sizeof buf,
                          "\t\t\t<label name=\"dialog_%d_label_%d\" pos=\"%u,%u\" font=\"font_%u\" "
                          "color=\"%u,%u,%u,%u\" align=\"center\">%s</label>\r\n",
                          d, p, rnd(300), rnd(200), rnd(6), rnd(256), rnd(256), rnd(256), rnd(256),
                          kTexts[rnd(sizeof kTexts / sizeof kTexts[0])]);
            out += buf;
            out += "\t\t</panel>\r\n";
        }
        // About one dialog in four carries a comment node.
        if (rnd(4) == 0)
            out += "\t\t<!-- filled at run time -->\r\n";
        out += "\t</dialog>\r\n";
    }
    out += "</layouts>\r\n";
    // Escape the ampersands of the label texts.
    std::string escaped;
    // Reserves 2 % extra room for the four bytes that each escaped ampersand adds.
    escaped.reserve(out.size() + out.size() / 50);
    // Only the label texts contain '&', so escaping the whole text changes nothing else.
    for (char c : out) {
        if (c == '&')
            escaped += "&amp;";
        else
            escaped += c;
    }
    return escaped;
}

const std::string& Input() {
    // The document is built once, on first use, and shared by every benchmark and by the
    // interleaved summary. Main calls this before any timing, so generation stays out of the
    // measurements. 10u << 20 is 10,485,760 bytes before escaping.
    static const std::string doc = MakeLayoutDocument(10u << 20);
    return doc;
}

void BM_XmlDoc(benchmark::State& state) {
    const std::string& in = Input();
    // The document is constructed outside the loop, so only ParseMemory is timed.
    LLF::XmlDoc doc;
    for (auto _ : state) {
        bool ok = doc.ParseMemory(in.data(), in.size());
        // Keeps the result live so the optimiser can't drop the call.
        benchmark::DoNotOptimize(ok);
        // SkipWithError marks the run as failed, and SummaryReporter then ignores its rate.
        if (!ok)
            state.SkipWithError("XmlDoc failed to parse");
    }
    // Gives the run its bytes_per_second counter, which SummaryReporter reads.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// The parser alone, on text already decoded to UTF-16 (what Parse(WString) costs).
void BM_XmlDocFromText(benchmark::State& state) {
    // The UTF-8 to UTF-16 conversion happens once, outside the timed loop.
    const LLF::WString text = LLF::FromUtf8(Input());
    LLF::XmlDoc doc;
    for (auto _ : state) {
        // Parse takes the text as an rvalue, so each iteration copies it first, and that copy is
        // inside the timing.
        LLF::WString copy = text;
        bool ok = doc.Parse(std::move(copy));
        benchmark::DoNotOptimize(ok);
    }
    // The rate is counted in UTF-8 input bytes, not UTF-16 units, so its MB/s compares directly
    // with the other parsers.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Input().size()));
}

void BM_Pugixml(benchmark::State& state) {
    const std::string& in = Input();
    pugi::xml_document doc;
    for (auto _ : state) {
        pugi::xml_parse_result r = doc.load_buffer(in.data(), in.size());
        benchmark::DoNotOptimize(r);
        if (!r)
            state.SkipWithError("pugixml failed to parse");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_Tinyxml2(benchmark::State& state) {
    const std::string& in = Input();
    tinyxml2::XMLDocument doc;
    for (auto _ : state) {
        tinyxml2::XMLError e = doc.Parse(in.data(), in.size());
        benchmark::DoNotOptimize(e);
        if (e != tinyxml2::XML_SUCCESS)
            state.SkipWithError("tinyxml2 failed to parse");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// Several repetitions each; the summary uses the medians, which the load of a shared machine
// disturbs least.
BENCHMARK(BM_XmlDoc)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_XmlDocFromText)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Pugixml)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Tinyxml2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps the bytes per second of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Called with each benchmark's runs; with ReportAggregatesOnly, the list holds aggregate rows
    // such as the mean and the median.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            // Only the median row of a run without error is kept, keyed by function name, so a
            // later run with the same name replaces the earlier one.
            if (it != r.counters.end() && !r.error_occurred && r.aggregate_name == "median")
                rates[r.run_name.function_name] = it->second.value;
        }
        // Forwarding the runs keeps the usual console table.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

// CPU time of this thread in seconds (time the thread spent descheduled does not count).
double ThreadSeconds() {
    timespec ts{};
    // Uses thread CPU time, so time spent descheduled while the machine is busy doesn't count.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The three parsers take turns on the same input, round after round, so a busy machine slows
// them alike; the best and the median round of each are reported.
void InterleavedSummary(int rounds) {
    const std::string& in = Input();
    LLF::XmlDoc ours;
    pugi::xml_document pugi;
    tinyxml2::XMLDocument tiny;
    std::vector<double> t[3];
    // Each round runs the three parsers back to back on the same document, so a change in machine
    // load falls on all three in that round.
    for (int r = 0; r < rounds; ++r) {
        double s = ThreadSeconds();
        benchmark::DoNotOptimize(ours.ParseMemory(in.data(), in.size()));
        t[0].push_back(ThreadSeconds() - s);
        s = ThreadSeconds();
        benchmark::DoNotOptimize(pugi.load_buffer(in.data(), in.size()));
        t[1].push_back(ThreadSeconds() - s);
        s = ThreadSeconds();
        benchmark::DoNotOptimize(tiny.Parse(in.data(), in.size()));
        t[2].push_back(ThreadSeconds() - s);
    }
    const double mb = double(in.size()) / 1e6;
    double best[3], median[3];
    for (int k = 0; k < 3; ++k) {
        std::sort(t[k].begin(), t[k].end());
        // Rates are in MB of 10^6 bytes per second; the fastest round gives the best rate. With 15
        // rounds, index 7 is the exact middle; with an even count, it is the upper of the two
        // middle values.
        best[k] = mb / t[k].front();
        median[k] = mb / t[k][t[k].size() / 2];
    }
    std::printf("\nInterleaved, %d rounds (MB/s, best / median):\n", rounds);
    const char* names[3] = {"XmlDoc  ", "pugixml ", "tinyxml2"};
    for (int k = 0; k < 3; ++k)
        std::printf("  %s %8.1f / %8.1f\n", names[k], best[k], median[k]);
    std::printf("  XmlDoc / pugixml  = %.2f (best) %.2f (median)\n", best[0] / best[1],
                median[0] / median[1]);
    std::printf("  XmlDoc / tinyxml2 = %.2f (best) %.2f (median)\n", best[0] / best[2],
                median[0] / median[2]);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Returns 1 if any argument was not consumed by Google Benchmark.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Input: generated GUI layout document, %.1f MB\n", double(Input().size()) / 1e6);
#if defined(__SANITIZE_ADDRESS__)
    std::printf("Warning: built with AddressSanitizer; the numbers below are not representative.\n");
#endif
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto rate = [&](const char* name) {
        auto it = reporter.rates.find(name);
        // Returns 0 when a benchmark did not run (for example, when it was filtered out) or when
        // it failed; otherwise converts bytes per second to MB/s.
        return it == reporter.rates.end() ? 0.0 : it->second / 1e6;
    };
    const double ours = rate("BM_XmlDoc"), text = rate("BM_XmlDocFromText"), pugi = rate("BM_Pugixml"),
                 tiny = rate("BM_Tinyxml2");
    std::printf("\nMedians:\nXmlDoc (bytes -> tree)  %8.1f MB/s\n", ours);
    std::printf("XmlDoc (UTF-16 -> tree) %8.1f MB/s\n", text);
    std::printf("pugixml                 %8.1f MB/s\n", pugi);
    std::printf("tinyxml2                %8.1f MB/s\n", tiny);
    // The ratios print only when all three rates exist, which avoids dividing by zero.
    if (ours > 0 && pugi > 0 && tiny > 0)
        std::printf("XmlDoc / pugixml = %.2f   XmlDoc / tinyxml2 = %.2f\n", ours / pugi, ours / tiny);
    // Fifteen rounds parse about 150 MB per parser.
    InterleavedSummary(15);
    benchmark::Shutdown();
    return 0;
}
