// Broken and hostile files where the game really meets them: in a copy of the asset folder, as
// the menu and task backgrounds, a hover button, the icon sheet and a reward picture. Each gives
// one clear message, quickly and in bounded memory, and the game goes on: once the right file
// is back the same screen draws it.
#include "LongPath.h"
#include "ObjectLayout.h"
#include "ScreenDriver.h"
#include "TestFiles.h"
#include "TestJpeg.h"
#include "TestPhotos.h"
#include "UnderAddressSanitizer.h"
#include "files/SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testfiles::TempDir;

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

// Runs work in a child process and puts the text it returns in report; the test fails when the
// child does not end with status 0 once the text is sent. work may end the child with another
// status itself.
void RunInChild(const std::function<std::string()>& work, std::string& report) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        const std::string text = work();
        const bool sent =
            write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 4);
    }
    close(channel[1]);
    report.clear();
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

// ---- Bad files ------------------------------------------------------------------------------

// A one-component JPEG whose scan script codes each AC coefficient in a first scan and eight
// refinements, so it holds 568 progressive scans.
Bytes ManyScanJpeg() {
    constexpr int side = 16;
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k <= 63; ++k) {
        script.push_back({1, {0}, k, k, 0, 8});
        for (int ah = 8; ah >= 1; --ah)
            script.push_back({1, {0}, k, k, ah, ah - 1});
    }
    return testjpeg::CompressJpeg(
        {side, side, 1, JCS_GRAYSCALE},
        [&](jpeg_compress_struct& cinfo) {
            cinfo.scan_info = script.data();
            cinfo.num_scans = static_cast<int>(script.size());
        },
        [](int y, JSAMPLE* row) {
            for (int x = 0; x < side; ++x)
                row[x] = static_cast<JSAMPLE>((x * 16 + y * 7) & 0xFF);
        });
}

// Writes entropy-coded bits, stuffing a zero byte after each 0xFF as JPEG data wants.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void Put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((bits >> i) & 1);
            if (++filled_ == 8) {
                out_.push_back(static_cast<std::uint8_t>(byte_));
                if (byte_ == 0xFF)
                    out_.push_back(0);
                byte_ = 0, filled_ = 0;
            }
        }
    }
    // Pads the last byte with one bits.
    void Flush() {
        while (filled_ != 0)
            Put(1, 1);
    }

private:
    Bytes& out_;
    std::uint32_t byte_ = 0;
    int filled_ = 0;
};

// The 568-scan script of ManyScanJpeg at 8192 x 4096, written by hand in 90 kB: every
// coefficient is zero, so each AC scan is a few end-of-band runs over all 524,288 blocks. Cheap
// to write, costly to read: each scan makes the decoder go through every block.
Bytes LargeEmptyScansJpeg() {
    constexpr std::uint32_t blocks = 1024 * 512;
    Bytes out{0xFF, 0xD8};
    auto segment = [&](std::uint8_t marker, const Bytes& body) {
        out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                               static_cast<std::uint8_t>(body.size() + 2)});
        out.insert(out.end(), body.begin(), body.end());
    };
    Bytes quant{0};
    quant.resize(65, 1);
    segment(0xDB, quant);
    segment(0xC2, {8, 0x10, 0x00, 0x20, 0x00, 1, 1, 0x11, 0}); // progressive, 4096 x 8192
    Bytes dc{0x00, 1};
    dc.resize(17, 0);
    dc.push_back(0x00); // "0": difference of category 0
    segment(0xC4, dc);
    Bytes ac{0x10, 1, 1};
    ac.resize(17, 0);
    ac.insert(ac.end(), {0xE0, 0x40}); // "0": a run of 2^14 + 14 bits, "10": of 16 + 4 bits
    segment(0xC4, ac);

    auto scan = [&](std::uint8_t ss, std::uint8_t se, std::uint8_t ah, std::uint8_t al) {
        segment(0xDA, {1, 1, 0x00, ss, se, static_cast<std::uint8_t>(ah << 4 | al)});
        BitWriter bits(out);
        if (se == 0) {
            for (std::uint32_t b = 0; b < blocks; ++b)
                bits.Put(0, 1);
        } else {
            for (std::uint32_t left = blocks; left >= 32767; left -= 32767)
                bits.Put(0x3FFF, 15); // "0" and 14 one bits: 32,767 blocks end their band
            bits.Put(0x20, 6);        // "10" and 0000: the last 16
        }
        bits.Flush();
    };
    scan(0, 0, 0, 0);
    for (std::uint8_t k = 1; k <= 63; ++k) {
        scan(k, k, 0, 8);
        for (std::uint8_t ah = 8; ah >= 1; --ah)
            scan(k, k, ah, static_cast<std::uint8_t>(ah - 1));
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// A JPEG whose frame header declares 65500 x 65500: the size follows SOF's length and precision.
Bytes HugeJpeg() {
    Bytes jpeg = testfiles::ReadFile(RepoDis + "main/zapl.jpg");
    for (std::size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = 0xFF, jpeg[i + 6] = 0xDC, jpeg[i + 7] = 0xFF, jpeg[i + 8] = 0xDC;
            break;
        }
    }
    return jpeg;
}

// Headers alone, 54 bytes, declaring a 65535 x 65535 bitmap.
Bytes HugeBmp() {
    Bytes bmp = testfiles::Bmp24(1, 1, [](int, int) { return 0u; });
    bmp.resize(54);
    bmp[18] = bmp[19] = bmp[22] = bmp[23] = 0xFF;
    return bmp;
}

// A 1-bit bitmap that claims 200 palette entries.
Bytes OversizedPaletteBmp() {
    Bytes bmp = testfiles::Bmp24(8, 8, [](int, int) { return 0u; });
    bmp[28] = 1;
    bmp[46] = 200;
    return bmp;
}

// An 8-bit RLE bitmap whose runs overflow their rows, whose delta jumps far beyond the picture
// and whose last literal run is cut off.
Bytes CorruptRleBmp() {
    constexpr std::uint32_t side = 16, palette = 256 * 4, offset = 54 + palette;
    const Bytes rle{0xFF, 0x01, 0x00, 0x02, 0xF0, 0xF0, 0x20, 0x02, 0x00, 0x05, 0x01, 0x02};
    Bytes bmp(offset, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, offset + static_cast<std::uint32_t>(rle.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    bmp[26] = 1;
    bmp[28] = 8;
    put32(30, 1); // RLE8
    put32(34, static_cast<std::uint32_t>(rle.size()));
    put32(46, 256);
    for (std::size_t i = 0; i < 256; ++i)
        bmp[54 + 4 * i] = bmp[54 + 4 * i + 1] = static_cast<std::uint8_t>(i);
    bmp.insert(bmp.end(), rle.begin(), rle.end());
    return bmp;
}

Bytes Truncated(const Bytes& good, int percent) {
    return Bytes(good.begin(),
                 good.begin() + static_cast<std::ptrdiff_t>(good.size() * percent / 100));
}

Bytes WrongMagic(Bytes good) {
    const char gif[] = "GIF89a";
    for (std::size_t i = 0; i < 6 && i < good.size(); ++i)
        good[i] = static_cast<std::uint8_t>(gif[i]);
    return good;
}

// The first bytes of pictures of other kinds, as a parent may save them under a JPEG's name.
Bytes Signature(const std::string& start) {
    Bytes bytes(start.begin(), start.end());
    bytes.resize(64, 0);
    return bytes;
}

// What lies at a picture's path instead of the picture.
struct BadFile {
    const char* name;
    // Puts the bad entry at path; good holds the bytes of the right file.
    std::function<void(const fs::path& path, const Bytes& good)> make;
    // True when it is a file at all: the menu tests its background for existence first, so
    // anything else there gives a plain menu and no message.
    bool regular = true;
    // What the message says of it where a JPEG and where a bitmap belongs ("" for nothing
    // beyond naming the file and what to do).
    const char* jpegSays = "";
    const char* bmpSays = "";
};

void Write(const fs::path& path, const Bytes& bytes) {
    testfiles::WriteFile(path, bytes);
}

const std::vector<BadFile>& BadFileKinds() {
    static const std::vector<BadFile> files{
        {"zero length", [](const fs::path& p, const Bytes&) { Write(p, {}); }, true,
         "is an empty file", "is an empty file"},
        {"one byte", [](const fs::path& p, const Bytes& g) { Write(p, {g[0]}); }, true,
         "is damaged or cut short", "is not a BMP picture"},
        {"wrong magic", [](const fs::path& p, const Bytes& g) { Write(p, WrongMagic(g)); }, true,
         "is a GIF picture; save it as JPEG", "is a GIF picture; save it as BMP"},
        {"cut at 10 %", [](const fs::path& p, const Bytes& g) { Write(p, Truncated(g, 10)); }, true,
         "is damaged or cut short", "cut short"},
        {"cut at 50 %", [](const fs::path& p, const Bytes& g) { Write(p, Truncated(g, 50)); }, true,
         "is damaged or cut short", "cut short"},
        {"cut at 90 %", [](const fs::path& p, const Bytes& g) { Write(p, Truncated(g, 90)); }, true,
         "is damaged or cut short", "cut short"},
        {"JPEG of 65500 x 65500", [](const fs::path& p, const Bytes&) { Write(p, HugeJpeg()); },
         true, "is 65500 \u00d7 65500 pixels", "is a JPEG picture; save it as BMP"},
        {"bitmap headers of 65535 x 65535",
         [](const fs::path& p, const Bytes&) { Write(p, HugeBmp()); }, true,
         "is a BMP picture; save it as JPEG", "is 65535 \u00d7 65535 pixels"},
        {"JPEG of 568 scans", [](const fs::path& p, const Bytes&) { Write(p, ManyScanJpeg()); },
         true, "more than 500 progressive scans", "is a JPEG picture"},
        {"8192 x 4096 JPEG of 568 empty scans",
         [](const fs::path& p, const Bytes&) { Write(p, LargeEmptyScansJpeg()); }, true,
         "is 8192 \u00d7 4096 pixels", "is a JPEG picture"},
        {"Adobe CMYK JPEG cut at 50 %",
         [](const fs::path& p, const Bytes&) {
             Write(p, Truncated(testjpeg::InkGridJpeg(256, 128, JCS_CMYK, true), 50));
         },
         true, "is damaged or cut short", "is a JPEG picture"},
        {"Adobe YCCK JPEG cut at 50 %",
         [](const fs::path& p, const Bytes&) {
             Write(p, Truncated(testjpeg::InkGridJpeg(256, 128, JCS_YCCK, true), 50));
         },
         true, "is damaged or cut short", "is a JPEG picture"},
        {"12-bit JPEG",
         [](const fs::path& p, const Bytes&) {
             Write(p, testjpeg::AsTwelveBit(testjpeg::InkGridJpeg(64, 32, JCS_CMYK, true)));
         },
         true, "is a 12-bit JPEG", "is a JPEG picture"},
        {"PNG", [](const fs::path& p, const Bytes&) { Write(p, Signature("\x89PNG\r\n\x1a\n")); },
         true, "is a PNG picture; save it as JPEG", "is a PNG picture; save it as BMP"},
        {"WebP",
         [](const fs::path& p, const Bytes&) {
             Write(p, Signature(std::string("RIFF\x38\0\0\0WEBPVP8 ", 16)));
         },
         true, "is a WebP picture; save it as JPEG", "is a WebP picture; save it as BMP"},
        {"HEIC",
         [](const fs::path& p, const Bytes&) {
             Write(p, Signature(std::string("\0\0\0\x18"
                                            "ftypheic\0\0\0\0mif1heic",
                                            24)));
         },
         true, "is a HEIC picture; save it as JPEG", "is a HEIC picture; save it as BMP"},
        {"palette beyond the depth",
         [](const fs::path& p, const Bytes&) { Write(p, OversizedPaletteBmp()); }, true,
         "is a BMP picture; save it as JPEG", "palette"},
        {"corrupt RLE", [](const fs::path& p, const Bytes&) { Write(p, CorruptRleBmp()); }, true,
         "is a BMP picture; save it as JPEG", ""},
        {"folder", [](const fs::path& p, const Bytes&) { fs::create_directories(p / "inside"); },
         false},
        {"FIFO", [](const fs::path& p, const Bytes&) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         false},
        {"link to /dev/zero",
         [](const fs::path& p, const Bytes&) { fs::create_symlink("/dev/zero", p); }, false},
    };
    return files;
}

// A file the player may not read: the right bytes with no permission at all.
const BadFile Unreadable{"unreadable", [](const fs::path& p, const Bytes& g) {
                             Write(p, g);
                             fs::permissions(p, fs::perms::none);
                         }};

// ---- Where the game meets them --------------------------------------------------------------

struct Place {
    const char* file; // below the asset folder
    // Does what makes the game load the file.
    std::function<void(ScreenDriver&)> load;
    // Makes the game load it again and says what is wrong with the drawing, "" when nothing.
    std::function<std::string(ScreenDriver&, const std::string& dis)> drawsRight;
};

std::string Compare(const TCanvas& canvas, const TRect& area, const std::string& file, TPoint at) {
    const int wrong = Mismatches(canvas, area, LoadPicture(file), at);
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ from " + file;
}

void BackToMenu(ScreenDriver& d) {
    if (Form2->Visible())
        d.ExitTask();
}

// The reward screen, opened by a right answer; the step looks at it, then a key closes it.
void Reward(
    ScreenDriver& d, std::function<void()> look = [] {}) {
    d.Play();
    d.steps.push_back([&d, look] {
        look();
        d.PressKey(SDLK_SPACE, " ");
    });
    d.Click(Form2, ScreenDriver::Zone(game.objcount));
}

const std::vector<Place>& Places() {
    static const std::vector<Place> places{
        {"main/main.jpg",
         [](ScreenDriver& d) {
             Form1->Repaint();
             d.app.ProcessMessages(); // the loop shows what a paint failed with
         },
         [](ScreenDriver& d, const std::string& dis) {
             Form1->Repaint();
             d.app.ProcessMessages();
             return Compare(*Form1->Canvas(), {0, 150, 800, 330}, dis + "main/main.jpg", {0, 0});
         }},
        {"main/2.jpg", [](ScreenDriver& d) { d.Play(); },
         [](ScreenDriver& d, const std::string& dis) {
             d.Play();
             std::string wrong =
                 Compare(*Form2->Canvas(), {0, 392, 400, 470}, dis + "main/2.jpg", {0, 0});
             d.ExitTask();
             return wrong;
         }},
        {"main/plup.bmp",
         [](ScreenDriver& d) {
             d.Move(Form1, {400, 300});
             d.Move(Form1, ScreenDriver::CentreOf(Form1->Imgplay));
         },
         [](ScreenDriver& d, const std::string& dis) {
             d.Move(Form1, {400, 300});
             d.Move(Form1, ScreenDriver::CentreOf(Form1->Imgplay));
             return Compare(*Form1->Canvas(), geometry::Play, dis + "main/plup.bmp",
                            Corner(geometry::Play));
         }},
        {"main/icons.bmp", [](ScreenDriver& d) { d.Play(); },
         [](ScreenDriver& d, const std::string& dis) {
             d.Play();
             const TPicture background = LoadPicture(dis + "main/2.jpg");
             const int size = ObjectSize(game.objcount);
             std::string wrong;
             for (const TPoint& p : ObjectPlaces(game.objcount))
                 if (Mismatches(*Form2->Canvas(), {p.X, p.Y, p.X + size, p.Y + size}, background,
                                {0, 0}) == 0)
                     wrong = "no object at " + std::to_string(p.X) + "," + std::to_string(p.Y);
             d.ExitTask();
             return wrong;
         }},
        {"avto/1.jpg",
         [](ScreenDriver& d) {
             d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgavto)); // pictures from 1 again
             Reward(d);
         },
         [](ScreenDriver& d, const std::string& dis) {
             BackToMenu(d);
             d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgavto));
             std::string wrong = "the reward screen did not open";
             Reward(d, [&] {
                 wrong = Compare(*Form3->Canvas(), {0, 0, 800, 600}, dis + "avto/1.jpg", {0, 0});
             });
             BackToMenu(d);
             return wrong;
         }},
    };
    return places;
}

struct Outcome {
    std::vector<std::string> messages;
    double seconds = 0;
    long peakKb = 0;
    std::string afterwards; // what the screen drew wrong once the right file was back
};

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Puts the bad file in place, lets the game meet it, puts the right file back, and draws again.
Outcome Try(ScreenDriver& d, const std::string& dis, const Place& place, const BadFile& bad) {
    const fs::path path = fs::path(dis) / place.file;
    const Bytes good = testfiles::ReadFile(path);
    fs::remove(path);
    bad.make(path, good);
    d.errors.clear();

    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    place.load(d);
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakKb = PeakKb();
    outcome.messages = d.errors;
    BackToMenu(d);

    fs::remove_all(path);
    Write(path, good);
    d.errors.clear();
    outcome.afterwards = place.drawsRight(d, dis);
    for (const std::string& e : d.errors)
        outcome.afterwards += " then: " + e;
    return outcome;
}

void ExpectOneClearMessage(const Outcome& o, const std::string& path, bool menuBackground,
                           const BadFile& bad) {
    EXPECT_LT(o.seconds, 1.0);
    EXPECT_LT(o.peakKb, 256 * 1024);
    EXPECT_EQ(o.afterwards, "");
    if (menuBackground && !bad.regular) {
        EXPECT_TRUE(o.messages.empty()) << "not a file, so no background: " << o.messages[0];
        return;
    }
    ASSERT_EQ(o.messages.size(), 1u);
    const std::string& m = o.messages[0];
    EXPECT_NE(m.find(path), std::string::npos) << m;
    EXPECT_EQ(m.find('\n'), std::string::npos) << m;
    if (m == "Cannot open file " + path + ".")
        return;
    EXPECT_TRUE(m.starts_with("The picture " + path + " ")) << m;
    const bool bitmap = path.ends_with(".bmp");
    EXPECT_NE(m.find(bitmap ? bad.bmpSays : bad.jpegSays), std::string::npos) << m;
    // Each says what a parent can do about it.
    const bool advises =
        m.find("; save it") != std::string::npos || m.find("; copy ") != std::string::npos ||
        m.find("; make it 800 \u00d7 600 with the one line in the README") != std::string::npos;
    EXPECT_TRUE(advises) << m;
}

class BadFiles : public ::testing::TestWithParam<std::size_t> {};

std::string PlaceName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name = Places()[info.param].file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

TEST_P(BadFiles, EachGivesOneClearMessageAndTheGameGoesOn) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const std::string dis = fixture.str() + "Dis/";
    ScreenDriver d(dis);
    const Place& place = Places()[GetParam()];
    for (const BadFile& bad : BadFileKinds()) {
        SCOPED_TRACE(std::string(place.file) + " as " + bad.name);
        const Outcome o = Try(d, dis, place, bad);
        ExpectOneClearMessage(o, dis + place.file, place.file == std::string("main/main.jpg"), bad);
    }
}

// The unreadable file is tried by a user without privileges: root reads any file. A child
// process drops to "nobody" when run as root and reports back through a pipe.
TEST_P(BadFiles, AnUnreadableFileGivesOneClearMessageAndTheGameGoesOn) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const std::string dis = fixture.str() + "Dis/";
    for (const auto& entry : fs::recursive_directory_iterator(fixture.path()))
        if (entry.is_directory())
            fs::permissions(entry.path(), fs::perms::all);
    fs::permissions(fixture.path(), fs::perms::all);
    const Place& place = Places()[GetParam()];

    std::string text;
    ASSERT_NO_FATAL_FAILURE(RunInChild(
        [&] {
            std::ostringstream report;
            if (geteuid() == 0) {
                const gid_t nogroup = 65534;
                if (setgroups(1, &nogroup) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            }
            const fs::path probe = fixture.path() / "probe";
            Write(probe, {1});
            fs::permissions(probe, fs::perms::none);
            if (FILE* f = std::fopen(probe.c_str(), "rb")) {
                std::fclose(f);
                report << "skip\n";
            } else {
                ScreenDriver d(dis);
                const Outcome o = Try(d, dis, place, Unreadable);
                report << "ran\n" << o.seconds << "\n" << o.peakKb << "\n" << o.afterwards << "\n";
                for (const std::string& m : o.messages)
                    report << m << "\n";
            }
            return report.str();
        },
        text));

    std::istringstream lines(text);
    std::string kind, seconds, peak;
    std::getline(lines, kind);
    if (kind == "skip")
        GTEST_SKIP() << "this user reads files without permission and cannot drop that right";
    ASSERT_EQ(kind, "ran");
    Outcome o;
    std::getline(lines, seconds);
    std::getline(lines, peak);
    std::getline(lines, o.afterwards);
    o.seconds = std::stod(seconds);
    o.peakKb = std::stol(peak);
    for (std::string m; std::getline(lines, m);)
        o.messages.push_back(m);
    ExpectOneClearMessage(o, dis + place.file, place.file == std::string("main/main.jpg"),
                          Unreadable);
}

INSTANTIATE_TEST_SUITE_P(Places, BadFiles, ::testing::Range<std::size_t>(0, 5), PlaceName);

// Rewards from print work, CMYK or YCCK with Adobe's inverted inks, show the colours of their
// inks on the reward screen, and no message comes.
TEST(FourComponentReward, ShowsTheColoursOfItsInksAndNoMessage) {
    for (const J_COLOR_SPACE coded : {JCS_CMYK, JCS_YCCK}) {
        SCOPED_TRACE(coded == JCS_CMYK ? "CMYK" : "YCCK");
        TempDir fixture;
        fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
        const std::string dis = fixture.str() + "Dis/";
        Write(dis + "avto/1.jpg", testjpeg::InkGridJpeg(800, 600, coded, true));
        ScreenDriver d(dis);
        d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgavto));
        std::vector<std::string> wrong{"the reward screen did not open"};
        Reward(d, [&] {
            wrong.clear();
            for (std::size_t i = 0; i < testjpeg::InkSamples().size(); ++i) {
                const auto& sample = testjpeg::InkSamples()[i];
                const auto [x, y] = testjpeg::CellCentre(i, 800, 600);
                const TColor shown = Form3->Canvas()->Pixel(x, y);
                const int distance = std::max({std::abs(GetRValue(shown) - GetRValue(sample.rgb)),
                                               std::abs(GetGValue(shown) - GetGValue(sample.rgb)),
                                               std::abs(GetBValue(shown) - GetBValue(sample.rgb))});
                if (distance > 3)
                    wrong.push_back(std::string(sample.name) + " shows " + std::to_string(shown));
            }
        });
        EXPECT_EQ(wrong, std::vector<std::string>{});
        EXPECT_EQ(d.errors, std::vector<std::string>{});
    }
}

// The asset folder deeper than PATH_MAX, as beside a game installed that deep: every place
// draws its file, and no message comes.
TEST(LongAssetPath, EveryPlaceDrawsItsFileAndNoMessage) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const testfiles::DeepFolder deep(fixture.path(), std::string(200, 'f'));
    deep.MoveIn(fixture.path() / "Dis", "Dis");
    const std::string dis = deep.path() + "/Dis/";
    ScreenDriver d(dis);
    int rewards = 0;
    for (const auto& entry : fs::directory_iterator(RepoDis + "avto"))
        rewards += entry.path().extension() == ".jpg";
    EXPECT_EQ(game.piccount, rewards) << "the rewards of the theme are counted";
    for (const Place& place : Places()) {
        SCOPED_TRACE(place.file);
        d.errors.clear();
        EXPECT_EQ(place.drawsRight(d, dis), "");
        EXPECT_EQ(d.errors, std::vector<std::string>{});
    }
}

// A sheet smaller than its 10 x 8 grid: cells inside draw their object, cells beyond its edge
// draw nothing (the cell stays white, and white is its keyed colour), and a cell cut by the
// edge draws only sheet colours and white. Never memory from beyond the sheet.
TEST(SmallIconSheet, CellsBeyondTheSheetDrawNothingAndNoMessage) {
    constexpr TColor key = RGB(10, 20, 200), object = RGB(255, 0, 255);
    for (const TPoint size : {TPoint{100, 100}, TPoint{120, 70}}) {
        SCOPED_TRACE(std::to_string(size.X) + "x" + std::to_string(size.Y));
        TempDir fixture;
        fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
        const std::string dis = fixture.str() + "Dis/";
        testfiles::WriteFile(
            dis + "main/icons.bmp", testfiles::Bmp24(size.X, size.Y, [](int x, int y) {
                const bool inner = x % 50 >= 10 && x % 50 < 40 && y % 50 >= 10 && y % 50 < 40;
                return inner ? object : key;
            }));
        ScreenDriver d(dis);
        d.Click(Form1, ScreenDriver::CentreOf(Form1->Img10));
        d.Play();
        const TPicture background = LoadPicture(dis + "main/2.jpg");
        int withObject = 0, empty = 0;
        for (std::uint64_t seed = 1; seed <= 80; ++seed) {
            RandSeed(seed);
            Form2->Repaint();
            const int side = ObjectSize(game.objcount);
            bool drewObject = false, drewAnything = false;
            for (const TPoint& p : ObjectPlaces(game.objcount))
                for (int y = p.Y; y < p.Y + side; ++y)
                    for (int x = p.X; x < p.X + side; ++x) {
                        const TColor c = Form2->Canvas()->Pixel(x, y);
                        if (c == background.Bitmap().Canvas().Pixel(x, y))
                            continue;
                        drewAnything = true;
                        drewObject |= c == object;
                        ASSERT_TRUE(c == object || c == key || c == clWhite)
                            << "seed " << seed << " drew " << std::hex << c << " at " << x << ","
                            << y;
                    }
            withObject += drewObject;
            empty += !drewAnything;
        }
        EXPECT_GT(withObject, 0) << "cells inside the sheet show their object";
        EXPECT_GT(empty, 0) << "cells beyond the sheet show nothing";
        EXPECT_TRUE(d.errors.empty()) << d.errors[0];
    }
}

// Without its folder a theme has no pictures: every reward fails on picture 1, the first one
// says so, the same failure is not repeated at every later reward, and a key still goes on.
TEST(MissingThemeFolder, EveryRewardReportsPictureOneAndAKeyGoesOn) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const std::string dis = fixture.str() + "Dis/";
    fs::remove_all(dis + "avto");
    ScreenDriver d(dis);
    ASSERT_EQ(game.piccount, 0);
    for (int round = 0; round < 3; ++round) {
        d.errors.clear();
        const auto start = std::chrono::steady_clock::now();
        Reward(d);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  1.0);
        const std::vector<std::string> once{"Cannot open file " + dis + "avto" + PathDelim +
                                            "1.jpg."};
        EXPECT_EQ(d.errors, round == 0 ? once : std::vector<std::string>{});
        EXPECT_FALSE(Form3->Visible());
        EXPECT_TRUE(Form2->Visible()) << "the next task is on";
        EXPECT_EQ(game.picnumber, 1);
        d.ExitTask();
    }
    d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgexit));
    EXPECT_TRUE(d.app.Terminated());
}

// Slips some writers leave in pictures that every viewer shows: no end marker, or stray bytes
// before a marker. At each place a JPEG belongs the picture is drawn whole, as from the right
// file, and no message comes.
TEST(JpegSlips, ThePictureIsDrawnWholeAndNoMessage) {
    const struct {
        const char* name;
        std::function<Bytes(const Bytes&)> make;
    } slips[] = {
        {"no end marker", [](const Bytes& g) { return testphotos::WithoutEndMarker(g); }},
        {"3 stray bytes before a marker",
         [](const Bytes& g) { return testphotos::WithStrayBytes(g, 3); }},
    };
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const std::string dis = fixture.str() + "Dis/";
    ScreenDriver d(dis);
    for (const Place& place : Places()) {
        if (!std::string(place.file).ends_with(".jpg"))
            continue;
        for (const auto& slip : slips) {
            SCOPED_TRACE(std::string(place.file) + " with " + slip.name);
            const Bytes good = testfiles::ReadFile(RepoDis + place.file);
            const Bytes slipped = slip.make(good);
            ASSERT_NE(slipped, good);
            Write(dis + place.file, slipped);
            d.errors.clear();
            // Drawn from the slipped file, compared with the right one.
            EXPECT_EQ(place.drawsRight(d, RepoDis), "");
            EXPECT_EQ(d.errors, std::vector<std::string>{});
        }
        Write(dis + place.file, testfiles::ReadFile(RepoDis + place.file));
    }
}

namespace {

// Writes the bytes of what make returns at path from a child process, so that the memory the
// encoder takes does not count in this one's peak. Only while this process runs no other thread:
// a child forked while another thread holds the allocator's lock (AddressSanitizer's has no
// guard for that) waits for it for ever.
void WriteFromChild(const fs::path& path, const std::function<Bytes()>& make) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Write(path, make());
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The most memory the process may have held once the largest photo the limits allow has shown,
// in kilobytes: 256 MB. AddressSanitizer adds its shadow, an eighth of what the heap holds, and
// its quarantine of freed memory (16 MB in scripts/sanitize.sh): 304 MB there, where 247 to
// 258 MB were measured (215 to 219 MB without it).
#if defined(COUNT_UNDER_ADDRESS_SANITIZER)
constexpr long PhotoPeakKb = (256 + 256 / 8 + 16) * 1024;
#else
constexpr long PhotoPeakKb = 256 * 1024;
#endif

// The largest difference of one channel between a shown pixel and a 0xRRGGBB colour.
int Distance(TColor shown, std::uint32_t rgb) {
    return std::max({std::abs(GetRValue(shown) - static_cast<int>(rgb >> 16)),
                     std::abs(GetGValue(shown) - static_cast<int>((rgb >> 8) & 0xFF)),
                     std::abs(GetBValue(shown) - static_cast<int>(rgb & 0xFF))});
}

} // namespace

// Photos of every kind a camera, phone or editor writes, up to the largest the limits allow,
// as rewards: each shows from the top-left corner at its own size, with no message, in the
// memory the bad files are held to.
TEST(CameraPhotos, EachShowsAsARewardInBoundedMemory) {
    using testphotos::Photo;
    const std::vector<Photo> photos{
        {"4:2:0 baseline", 800, 600},
        {"4:2:2 baseline", 800, 600, 2, 1},
        {"4:4:0 baseline", 800, 600, 1, 2},
        {"4:1:1 baseline", 800, 600, 4, 1},
        {"4:4:4 baseline with restart markers", 800, 600, 1, 1, false, false, 1},
        {"grey progressive", 640, 480, 0, 0, true},
        {"4:2:0 arithmetic", 800, 600, 2, 2, false, true},
        {"4:4:4 progressive arithmetic", 1024, 768, 1, 1, true, true},
        {"12 MP phone photo, 4:2:0 4032 x 3024", 4032, 3024},
        {"24 MP 4:4:4 progressive, 6000 x 4000", 6000, 4000, 1, 1, true},
        {"24 Mi pixels 4:4:4 progressive, 8192 x 3072", 8192, 3072, 1, 1, true},
        {"24 Mi pixels 4:2:0 progressive arithmetic, 3072 x 8192", 3072, 8192, 2, 2, true, true},
    };
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const std::string dis = fixture.str() + "Dis/";
    // Every photo is written before the game starts, and with it the threads that read ahead;
    // each is then moved in as the theme's first picture.
    std::vector<fs::path> files;
    const auto written = [&](const std::function<Bytes()>& make) {
        files.push_back(fixture.path() / ("photo-" + std::to_string(files.size()) + ".jpg"));
        WriteFromChild(files.back(), make);
        return files.back();
    };
    for (const Photo& photo : photos)
        written([&] { return testphotos::PhotoJpeg(photo); });
    // The most memory a picture may need: four components at full resolution, progressive.
    const fs::path largest =
        written([] { return testjpeg::InkGridJpeg(8192, 3072, JCS_CMYK, true, true); });
    ScreenDriver d(dis);
    auto show = [&](const std::string& name, int width, int height,
                    const std::function<std::uint32_t(int, int)>& colour) {
        SCOPED_TRACE(name);
        d.errors.clear();
        d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgavto));
        std::string wrong = "the reward screen did not open";
        const auto start = std::chrono::steady_clock::now();
        Reward(d, [&] {
            wrong.clear();
            int off = 0;
            for (int y = 0; y < 600; y += 4)
                for (int x = 0; x < 800; x += 4) {
                    // The part of the picture that is shown, away from the cells' edges.
                    if (x >= width || y >= height)
                        continue;
                    const bool nearEdge =
                        colour(std::max(x - 16, 0), y) != colour(std::min(x + 16, width - 1), y) ||
                        colour(x, std::max(y - 16, 0)) != colour(x, std::min(y + 16, height - 1));
                    if (!nearEdge && Distance(Form3->Canvas()->Pixel(x, y), colour(x, y)) > 8)
                        ++off;
                }
            if (off > 0)
                wrong = std::to_string(off) + " pixels off their colour";
        });
        EXPECT_EQ(wrong, "");
        EXPECT_EQ(d.errors, std::vector<std::string>{});
        std::printf("%s: shown in %.2f s, peak so far %ld MB\n", name.c_str(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    PeakKb() / 1024);
        BackToMenu(d);
    };
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const Photo& photo = photos[i];
        fs::rename(files[i], dis + "avto/1.jpg");
        show(photo.name, photo.width, photo.height, [&](int x, int y) {
            const std::uint32_t c = testphotos::CellColour(x, y, photo.width, photo.height);
            return photo.h == 0 ? (c & 0xFF) * 0x010101 : c; // grey keeps the blue channel
        });
    }
    fs::rename(largest, dis + "avto/1.jpg");
    show("24 Mi pixels CMYK progressive, 8192 x 3072", 8192, 3072, [](int x, int y) {
        return testjpeg::InkSamples()[testjpeg::CellAt(x, y, 8192, 3072)].rgb;
    });
    EXPECT_LT(PeakKb(), PhotoPeakKb);
}

#if !defined(COUNT_UNDER_ADDRESS_SANITIZER)
// With too little memory for a large photo the message names it and says what to do, and
// the game goes on. In a child process whose address space is held short.
TEST(CameraPhotos, WithoutTheMemoryForOneTheMessageNamesIt) {
    TempDir fixture;
    fs::copy(RepoDis, fixture.path() / "Dis", fs::copy_options::recursive);
    const std::string dis = fixture.str() + "Dis/";
    WriteFromChild(dis + "avto/1.jpg", [] {
        return testphotos::PhotoJpeg({"24 MP 4:4:4 progressive", 6000, 4000, 1, 1, true});
    });
    std::string text;
    ASSERT_NO_FATAL_FAILURE(RunInChild(
        [&] {
            std::string report;
            ScreenDriver d(dis);
            d.Click(Form1, ScreenDriver::CentreOf(Form1->Imgavto));
            // What the process has mapped now, and 64 MB more: less than the photo's 144 MB.
            std::size_t mapped = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%zu", &mapped) != 1)
                    mapped = 0;
                std::fclose(statm);
            }
            const rlimit limit{mapped * 4096 + (64u << 20), RLIM_INFINITY};
            setrlimit(RLIMIT_AS, &limit);
            Reward(d);
            for (const std::string& e : d.errors)
                report += e + "\n";
            report += Form2->Visible() ? "playing\n" : "stopped\n";
            return report;
        },
        text));
    const std::string path = dis + "avto" + PathDelim + "1.jpg";
    EXPECT_EQ(text, "There is not enough memory to show the picture " + path +
                        "; close other programs, or make it 800 \u00d7 600 with the one line in "
                        "the README's \"Your own pictures\".\nplaying\n");
}
#endif
