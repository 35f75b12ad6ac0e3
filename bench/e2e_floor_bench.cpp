// Helper of bench/e2e_split.sh: times tilvane-split on whole pages against the floor of the
// same work, decoding the page and encoding the stamps it wrote, both with libjpeg-turbo.
//
//   e2e_floor_bench make-page OUT.jpg DPI
//       writes a synthetic A4 album page at DPI (JPEG quality 90, JFIF density DPI)
//   e2e_floor_bench compare CLI RUNS WORKDIR LABEL PAGE TARGET [LABEL PAGE TARGET]...
//       for every page: (a) best of RUNS wall times of
//           CLI --format jpg --quality 80 --output <fresh folder> PAGE
//       and (b) best of RUNS of reading and decoding PAGE plus encoding every stamp that (a)
//       wrote (the same pixels, decoded beforehand) at quality 80 into memory; prints a/b and
//       whether it is within TARGET. Exit status 1 when a run of the command line failed.
//
// The command line's HOME and XDG_CONFIG_HOME point into WORKDIR, so the user's settings
// neither change nor influence the figures.

#include "output/JpegEncoder.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;
};

std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Decodes a JPEG to BGR with libjpeg-turbo's defaults (the floor a decoder can reach).
Image decodeJpeg(const std::vector<unsigned char>& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err); // a broken file ends the helper: inputs are our own
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    Image image;
    image.width = static_cast<int>(cinfo.output_width);
    image.height = static_cast<int>(cinfo.output_height);
    const size_t stride = static_cast<size_t>(image.width) * 3;
    image.bgr.resize(stride * static_cast<size_t>(image.height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.bgr.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

/// Encodes BGR pixels at `quality` into memory with libjpeg-turbo's defaults; returns the size.
unsigned long encodeJpeg(const Image& image, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(image.width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.bgr.data() + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return size;
}

int makePage(const char* out, int dpi) {
    tilvane::pagegen::AlbumPageOptions options;
    options.dpi = dpi;
    options.width = static_cast<int>(8.2677 * dpi + 0.5); // A4, 210 x 297 mm
    options.height = static_cast<int>(11.6929 * dpi + 0.5);
    options.stampCount = 12;
    const tilvane::pagegen::AlbumPage page = tilvane::pagegen::GenerateAlbumPage(options);
    QByteArray bytes;
    QString reason;
    if (!tilvane::output::EncodeJpeg(page.bitmap, 90, dpi, &bytes, &reason)) {
        std::fprintf(stderr, "cannot encode the page: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    std::ofstream(out, std::ios::binary).write(bytes.constData(), bytes.size());
    return 0;
}

/// Wall and processor (user + system) seconds of one run.
struct Times {
    double wall = 0;
    double cpu = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double selfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// Runs the command line once into a fresh `folder`; its times, or a negative wall time when
/// it did not end with status 0.
Times runCli(const std::string& cli, const fs::path& page, const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::vector<std::string> args{cli, "--format", "jpg", "--quality", "80",
                                        "--output", folder.string(), page.string()};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {-1, 0};
    Times t{std::chrono::duration<double>(Clock::now() - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        t.wall = -1;
    return t;
}

int compare(int argc, char** argv) {
    const std::string cli = argv[2];
    const int runs = std::max(1, std::atoi(argv[3]));
    const fs::path work = argv[4];
    // Every run of the command line is a new process that maps and faults in fresh memory for
    // its page; give the floor's buffers the same fresh pages instead of the warm heap that a
    // repeated loop would otherwise reuse (the allocator keeps buffers below 32 MiB).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const fs::path home = work / "home";
    fs::create_directories(home / "config");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);

    // Wall times are what the targets are about; processor times (user + system) are printed
    // beside them because they stay meaningful on a busy machine.
    std::printf("%-14s %10s %6s %9s %8s %8s %6s %6s %4s   %8s %8s %6s\n", "page", "size", "stamps",
                "stamp Mpx", "a ms", "b ms", "a/b", "target", "", "a cpu ms", "b cpu ms", "a/b");
    int status = 0;
    for (int i = 5; i + 2 < argc; i += 3) {
        const std::string label = argv[i];
        const fs::path page = argv[i + 1];
        const double target = std::atof(argv[i + 2]);
        const fs::path folder = work / ("stamps_" + label);

        Times cliBest{1e300, 1e300};
        for (int r = 0; r < runs; ++r) {
            const Times t = runCli(cli, page, folder);
            if (t.wall < 0) {
                std::fprintf(stderr, "%s: tilvane-split failed on %s\n", label.c_str(), page.c_str());
                status = 1;
                break;
            }
            cliBest.wall = std::min(cliBest.wall, t.wall);
            cliBest.cpu = std::min(cliBest.cpu, t.cpu);
        }
        if (status != 0)
            continue;

        std::vector<Image> stamps;
        double stampPixels = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            stamps.push_back(decodeJpeg(readFile(e.path())));
            stampPixels += static_cast<double>(stamps.back().width) * stamps.back().height;
        }

        Times floorBest{1e300, 1e300};
        int width = 0;
        int height = 0;
        unsigned long sink = 0;
        for (int r = 0; r < runs; ++r) {
            const auto start = Clock::now();
            const double cpuStart = selfCpu();
            const Image decoded = decodeJpeg(readFile(page));
            for (const Image& s : stamps)
                sink += encodeJpeg(s, 80);
            floorBest.wall = std::min(floorBest.wall, std::chrono::duration<double>(Clock::now() - start).count());
            floorBest.cpu = std::min(floorBest.cpu, selfCpu() - cpuStart);
            width = decoded.width;
            height = decoded.height;
        }
        const double ratio = cliBest.wall / floorBest.wall;
        char size[32];
        std::snprintf(size, sizeof size, "%dx%d", width, height);
        std::printf("%-14s %10s %6zu %9.2f %8.1f %8.1f %6.2f %6.2f %s   %8.1f %8.1f %6.2f\n", label.c_str(),
                    size, stamps.size(), stampPixels / 1e6, cliBest.wall * 1e3, floorBest.wall * 1e3, ratio,
                    target, ratio <= target ? "ok  " : "MISS", cliBest.cpu * 1e3, floorBest.cpu * 1e3,
                    cliBest.cpu / floorBest.cpu);
        if (sink == 0)
            std::printf("(no bytes encoded)\n");
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make-page" && argc == 4)
        return makePage(argv[2], std::atoi(argv[3]));
    if (command == "compare" && argc >= 8 && (argc - 5) % 3 == 0)
        return compare(argc, argv);
    std::fprintf(stderr,
                 "usage: e2e_floor_bench make-page OUT.jpg DPI\n"
                 "       e2e_floor_bench compare CLI RUNS WORKDIR LABEL PAGE TARGET [LABEL PAGE TARGET]...\n");
    return 2;
}
