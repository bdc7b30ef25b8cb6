// llf_artgen: paints and synthesises the game's content.
//
//   llf_artgen --out DIR [--sheets DIR] [--manifest FILE [--write-manifest]] [--stamp FILE]
//              --dejavu DIR --dejavu-license FILE --display FONT --display-license FILE
//              [--only NAME]
//
// Everything is deterministic: the same sources give the same bytes. When a manifest is given,
// the set of written files (with the frame grid of each image) must match it exactly.
#include "Jobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

using namespace art;

namespace {

// Sounds, music and fonts have no frame grid (cells 0), so their line is just the path; an image
// with 4 cells and 2 loops gives "path 4 2".
std::string ManifestLine(const Entry& e) {
    std::ostringstream s;
    s << e.path;
    if (e.cells > 0)
        s << ' ' << e.cells << ' ' << e.loops;
    return s.str();
}

// Drops '#' comments, trailing spaces, tabs and carriage returns, and blank lines, then sorts so
// the line order of the file doesn't matter. A missing file reads as an empty list, and every
// written file then shows as extra.
std::vector<std::string> ReadManifest(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Entries must arrive sorted by path so that each top-level folder gets a single header. Notes and
// headers are written as '#' comments, which ReadManifest strips, so a written manifest reads back
// as exactly the ManifestLine of each entry.
void WriteManifest(const std::string& path, const std::vector<Entry>& entries) {
    std::ofstream o(path);
    o << "# Every file the content generator writes under the build's data/ folder, sorted.\n"
         "# Images: path, frames across (cells), frame rows (loops). Sounds, music, fonts: path.\n"
         "# Regenerate with: llf_artgen <usual arguments> --write-manifest\n";
    std::string group;
    for (auto& e : entries) {
        // The group is everything before the first slash, or the whole path if there is no slash.
        std::string g = e.path.substr(0, e.path.find('/'));
        if (g != group) {
            o << "\n# " << g << "\n";
            group = g;
        }
        o << ManifestLine(e);
        if (!e.note.empty())
            o << "  # " << e.note;
        o << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string out, sheets, manifest, stamp, only, dejavu, dejavuLicense, display, displayLicense;
    bool writeManifest = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value of a; when none is left, it exits with status
        // 2 at once.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "llf_artgen: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out")
            out = next();
        else if (a == "--sheets")
            sheets = next();
        else if (a == "--manifest")
            manifest = next();
        else if (a == "--write-manifest")
            writeManifest = true;
        else if (a == "--stamp")
            stamp = next();
        else if (a == "--only")
            only = next();
        else if (a == "--dejavu")
            dejavu = next();
        else if (a == "--dejavu-license")
            dejavuLicense = next();
        else if (a == "--display")
            display = next();
        else if (a == "--display-license")
            displayLicense = next();
        else {
            std::fprintf(stderr, "llf_artgen: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // Only --out and --dejavu are required here; the other inputs fall back or are checked later.
    if (out.empty() || dejavu.empty()) {
        std::fprintf(stderr, "usage: llf_artgen --out DIR --dejavu DIR [--display FONT] [options]\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    try {
        std::string displayFont = display;
        // A missing display font is not fatal: titles fall back to DejaVu Serif Bold, and the
        // fonts job skips copying the display face and its licence.
        if (displayFont.empty() || !std::filesystem::exists(displayFont)) {
            std::fprintf(stderr, "llf_artgen: warning: display font %s missing, titles use DejaVu Serif\n",
                         display.c_str());
            displayFont = dejavu + "/DejaVuSerif-Bold.ttf";
        }
        // Fonts are set up before the jobs are built or run.
        InitFonts({{Face::Sans, dejavu + "/DejaVuSans.ttf"},
                   {Face::SansBold, dejavu + "/DejaVuSans-Bold.ttf"},
                   {Face::Serif, dejavu + "/DejaVuSerif.ttf"},
                   {Face::SerifBold, dejavu + "/DejaVuSerif-Bold.ttf"},
                   {Face::Display, displayFont}});
        std::filesystem::create_directories(out);
        Out o(out);

        Jobs jobs;
        AddSceneJobs(jobs);
        AddInterfaceJobs(jobs);
        AddMenuMapJobs(jobs);
        AddMiniGameJobs(jobs);
        AddAudioJobs(jobs);
        // The fonts job copies the DejaVu files and their licence into fonts/, and copies the
        // display face and its licence only when the display font exists.
        jobs.push_back({"fonts", [&](Out& w) {
                            for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                                  "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"})
                                w.Copy(std::string("fonts/") + f, dejavu + "/" + f, "DejaVu");
                            w.Copy("fonts/LICENSE-DejaVu.txt", dejavuLicense, "licence of the DejaVu fonts");
                            if (!display.empty() && std::filesystem::exists(display)) {
                                w.Copy("fonts/Lobster.otf", display, "display face for titles");
                                w.Copy("fonts/LICENSE-Lobster.txt", displayLicense, "licence of Lobster");
                            }
                        }});
        // --only keeps the jobs whose name contains the given text; it also turns off the manifest
        // check below, because a partial set of files can't match the manifest.
        if (!only.empty())
            jobs.erase(std::remove_if(jobs.begin(), jobs.end(),
                                      [&](const Job& j) { return j.name.find(only) == std::string::npos; }),
                       jobs.end());

        std::atomic<size_t> nextJob{0};
        std::atomic<bool> failed{false};
        std::mutex errLock;
        std::string firstError;
        // Runs between 1 and 4 workers; hardware_concurrency may return 0, which max lifts to 1.
        unsigned n = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < n; ++t)
            pool.emplace_back([&] {
                for (;;) {
                    // The atomic increment hands each job index to exactly one worker; an index
                    // past the end stops that worker.
                    size_t k = nextJob++;
                    // After a failure, workers take no new jobs, though jobs already running still
                    // finish.
                    if (k >= jobs.size() || failed)
                        return;
                    try {
                        jobs[k].run(o);
                    } catch (const std::exception& e) {
                        // Only the first error's text is kept; the lock guards firstError because
                        // several jobs can fail at once.
                        std::lock_guard<std::mutex> g(errLock);
                        if (firstError.empty())
                            firstError = jobs[k].name + ": " + e.what();
                        failed = true;
                    }
                }
            });
        for (auto& t : pool)
            t.join();
        if (failed) {
            std::fprintf(stderr, "llf_artgen: error: %s\n", firstError.c_str());
            return 1;
        }

        // Sorting by path puts duplicates next to each other and makes the manifest come out
        // grouped.
        std::vector<Entry> entries = o.Entries();
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.path < b.path; });
        // Two entries with one path mean two jobs wrote the same file; the first such pair found
        // stops the run with status 1.
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].path == entries[i - 1].path) {
                std::fprintf(stderr, "llf_artgen: error: %s written twice\n", entries[i].path.c_str());
                return 1;
            }

        // The fairness report is always printed, and it is also saved beside the sheets when
        // --sheets is given.
        const std::string fairness = FairnessReport();
        std::printf("%s", fairness.c_str());
        if (!sheets.empty()) {
            WriteSheets(o, sheets);
            std::ofstream(sheets + "/fairness.txt") << fairness;
        }

        if (!manifest.empty() && only.empty()) {
            if (writeManifest) {
                WriteManifest(manifest, entries);
            } else {
                // Both sides are sorted lines, so set_difference lists the lines found only in the
                // manifest (missing) and only in the output (extra); a line whose cells or loops
                // changed shows up in both lists.
                std::vector<std::string> want = ReadManifest(manifest), got;
                for (auto& e : entries)
                    got.push_back(ManifestLine(e));
                std::sort(got.begin(), got.end());
                if (want != got) {
                    std::vector<std::string> missing, extra;
                    std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                                        std::back_inserter(missing));
                    std::set_difference(got.begin(), got.end(), want.begin(), want.end(),
                                        std::back_inserter(extra));
                    for (auto& m : missing)
                        std::fprintf(stderr, "llf_artgen: in the manifest but not written: %s\n", m.c_str());
                    for (auto& m : extra)
                        std::fprintf(stderr, "llf_artgen: written but not in the manifest: %s\n", m.c_str());
                    std::fprintf(stderr,
                                 "llf_artgen: error: the output differs from %s (rerun with "
                                 "--write-manifest after a deliberate change)\n",
                                 manifest.c_str());
                    return 1;
                }
            }
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("llf_artgen: %zu files in %.1f s\n", entries.size(), secs);
        // The stamp is written last, only after every check has passed, so its presence marks a
        // complete run.
        if (!stamp.empty()) {
            std::ofstream s(stamp);
            s << entries.size() << " files\n";
        }
    } catch (const std::exception& e) {
        // Errors thrown outside the workers, such as by InitFonts or create_directories, end up
        // here with status 1.
        std::fprintf(stderr, "llf_artgen: error: %s\n", e.what());
        return 1;
    }
    return 0;
}
