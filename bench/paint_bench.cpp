// What each paint of the game costs beside the raw cost of the picture files it reads.
//
// The real screens run on SDL's offscreen driver with the game's own Dis folder. Every paint is
// measured right after a plain baseline of its files: the bytes read from disk and decoded with
// nothing else, libjpeg from memory to RGB for a JPEG, SDL_LoadBMP_RW for a bitmap. After the
// run a summary gives each paint as a multiple of its baseline, beside its budget; the program
// exits with 1 when a paint misses its budget, so the figure holds on a busy machine too.
#include "GameState.h"
#include "RgbPicture.h"
#include "TestClock.h"
#include "Unit2.h"
#include "Unit3.h"
#include "forms/Forms.h"
#include "graphics/Surfaces.h"
#include "mainUnit.h"
#include "platform/Stage.h"
#include "text/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// How many times its baseline a paint may take.
constexpr double PaintBudget = 1.5;

std::string DisFile(const std::string& relative) {
    return std::string(COUNT_SOURCE_DIR) + "/Dis/" + relative;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "paint_bench: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- Baselines -----------------------------------------------------------------------------

// A JPEG's baseline: its bytes read, then the least libjpeg decode.
void RawJpeg(const std::string& path) {
    const rgbpicture::Picture picture = rgbpicture::DecodeJpeg(ReadFile(path));
    benchmark::DoNotOptimize(picture.pixels.data());
}

void RawBmp(const std::string& path) {
    const std::vector<unsigned char> data = ReadFile(path);
    SDL_Surface* surface =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
    if (!surface) {
        std::fprintf(stderr, "paint_bench: %s: %s\n", path.c_str(), SDL_GetError());
        std::exit(2);
    }
    benchmark::DoNotOptimize(surface->pixels);
    SDL_FreeSurface(surface);
}

// The plain cost of the files of one paint, by their paths below Dis.
void RawFiles(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        if (file.ends_with(".jpg"))
            RawJpeg(DisFile(file));
        else
            RawBmp(DisFile(file));
    }
}

// The error word reads no file; its baseline is the least work a plain SDL program does for
// it: the area saved to a bitmap, the word rendered with SDL_ttf in the same face and blended
// onto a surface of the canvas format, and the area copied back.
struct RawErrorWord {
    TTF_Font* font = nullptr;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* saved = SDL_CreateRGBSurfaceWithFormat(0, ErrorArea.Width(), ErrorArea.Height(),
                                                        32, SDL_PIXELFORMAT_RGB888);
    RawErrorWord() {
        const FontFile file = FindFontFile("Times New Roman", true);
        // No screen may have drawn text yet: those covered by another have not painted.
        if (!TTF_WasInit() && TTF_Init() != 0) {
            std::fprintf(stderr, "paint_bench: %s\n", TTF_GetError());
            std::exit(2);
        }
        TFont size;
        size.SetSize(42);
        font = TTF_OpenFont(file.path.c_str(), -size.Height);
        if (!font) {
            std::fprintf(stderr, "paint_bench: no font for the error word\n");
            std::exit(2);
        }
    }
    ~RawErrorWord() {
        TTF_CloseFont(font);
        SDL_FreeSurface(saved);
        SDL_FreeSurface(target);
    }
    RawErrorWord(const RawErrorWord&) = delete;
    RawErrorWord& operator=(const RawErrorWord&) = delete;
    void Render() const {
        SDL_Rect area{ErrorArea.Left, ErrorArea.Top, ErrorArea.Width(), ErrorArea.Height()};
        SDL_BlitSurface(target, &area, saved, nullptr);
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, ErrorWord, SDL_Color{0, 0, 0, 255});
        SDL_Rect at{ErrorArea.Left, ErrorArea.Top, 0, 0};
        SDL_BlitSurface(text, nullptr, target, &at);
        benchmark::DoNotOptimize(target->pixels);
        SDL_FreeSurface(text);
        SDL_Rect back{ErrorArea.Left, ErrorArea.Top, 0, 0};
        SDL_BlitSurface(saved, nullptr, target, &back);
        benchmark::DoNotOptimize(target->pixels);
    }
};

// ---- The paints ----------------------------------------------------------------------------

std::vector<std::string> errors;

void ExpectNoErrors(benchmark::State& state) {
    if (!errors.empty()) {
        state.SkipWithError(errors.front().c_str());
        errors.clear();
    }
}

// Registers a paint right after the baseline of the files it reads.
template <class Paint>
void AddPaint(const std::string& name, std::vector<std::string> files, Paint paint) {
    std::string label;
    for (const std::string& file : files)
        label += (label.empty() ? "" : "+") + file;
    benchmark::RegisterBenchmark(("raw/" + name).c_str(), [files](benchmark::State& state) {
        for (auto _ : state)
            RawFiles(files);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("paint/" + name).c_str(), [paint,
                                                             label](benchmark::State& state) {
        for (auto _ : state)
            paint();
        ExpectNoErrors(state);
        state.SetLabel(label);
    })->Unit(benchmark::kMicrosecond);
}

// Puts a form on top of the stage, so that what it draws is shown.
void OnTop(TForm* form) {
    if (Application->ActiveForm() != form) {
        form->Show();
        Application->ProcessMessages();
    }
}

// A draw from a mouse or click handler, then what the loop shows of it.
template <class Handler> auto HandlerThenPresent(TForm* form, bool litBefore, Handler handler) {
    return [form, litBefore, handler] {
        OnTop(form);
        game.lit = litBefore;
        handler();
        Application->ProcessMessages();
    };
}

void RegisterPaints(const RawErrorWord& rawErrorWord) {
    AddPaint("menu", {"main/main.jpg"}, [] {
        OnTop(Form1);
        Form1->Repaint();
    });

    for (int limit : {SmallLimit, LargeLimit}) {
        std::vector<std::string> files{"main/2.jpg"};
        if (limit == SmallLimit)
            files.push_back("main/zapl.jpg");
        files.push_back("main/icons.bmp");
        for (int count = 1; count <= 10; ++count) {
            AddPaint("task/limit" + std::to_string(limit) + "/count" + std::to_string(count), files,
                     [limit, count] {
                         OnTop(Form2);
                         game.limit = limit;
                         game.objcount = count;
                         Form2->Repaint();
                     });
        }
    }

    AddPaint("reward", {"avto/1.jpg"}, [] {
        OnTop(Form3);
        game.theme = "avto";
        game.picnumber = 1;
        Form3->Repaint();
    });

    AddPaint("hover/play-lit", {"main/plup.bmp"}, HandlerThenPresent(Form1, false, [] {
                 Form1->ImgplayMouseMove(Form1->Imgplay, 1, 1);
             }));
    AddPaint("hover/exit-lit", {"main/exup.bmp"}, HandlerThenPresent(Form1, false, [] {
                 Form1->ImgexitMouseMove(Form1->Imgexit, 1, 1);
             }));
    AddPaint("hover/menu-unlit", {"main/pldn.bmp", "main/exdn.bmp"},
             HandlerThenPresent(Form1, true, [] { Form1->FormMouseMove(Form1, 1, 1); }));
    AddPaint("range/5", {"main/up5.bmp", "main/dn10.bmp"},
             HandlerThenPresent(Form1, false, [] { Form1->Img5Click(Form1->Img5); }));
    AddPaint("range/10", {"main/up10.bmp", "main/dn5.bmp"},
             HandlerThenPresent(Form1, false, [] { Form1->Img10Click(Form1->Img10); }));
    AddPaint("hover/task-exit-lit", {"main/zexitup.bmp"}, HandlerThenPresent(Form2, false, [] {
                 Form2->ImgexitMouseMove(Form2->Imgexit, 1, 1);
             }));
    AddPaint("hover/task-unlit", {"main/zexitdn.bmp"},
             HandlerThenPresent(Form2, true, [] { Form2->FormMouseMove(Form2, 1, 1); }));

    // A wrong answer: the word is written over a saved area, shown, and the area put back. The
    // test clock lets the pause pass at once.
    benchmark::RegisterBenchmark("raw/error-word", [&rawErrorWord](benchmark::State& state) {
        for (auto _ : state)
            rawErrorWord.Render();
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("paint/error-word", [](benchmark::State& state) {
        OnTop(Form2);
        game.limit = LargeLimit;
        game.objcount = 3;
        Form2->Repaint();
        TControl* wrong = Form2->Img[0];
        for (auto _ : state) {
            Form2->schetClick(wrong, game.objcount);
            Application->ProcessMessages();
        }
        ExpectNoErrors(state);
        state.SetLabel("no file: area saved, word drawn with plain SDL_ttf, area put back");
    })->Unit(benchmark::kMicrosecond);

    // What the stage costs to show the whole of one screen in a window at the desktop's scale:
    // the copy of its 800 x 600 pixels at factor 1, each one a 2 x 2 block at factor 2.
    for (int k : {1, 2}) {
        benchmark::RegisterBenchmark(
            ("present/factor" + std::to_string(k)).c_str(),
            [k](benchmark::State& state) {
                OnTop(Form1);
                Form1->Repaint();
                SurfacePtr window = CreateCanvasSurface(800 * k, 600 * k);
                const platform::Layer layer{*SurfaceAccess::Of(*Form1->Canvas()), {0, 0}};
                for (auto _ : state)
                    platform::ComposeStage(*window, {0, 0}, platform::ScaledStage(800, 600, k),
                                           {&layer, 1}, {0, 0, 800, 600});
                state.SetLabel("the whole stage");
            })
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- Summary -------------------------------------------------------------------------------

// Keeps the per-run CPU time of every benchmark (the median when repeated) for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpuTime;
    std::map<std::string, std::string> failed;
    std::vector<std::string> order;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                failed[name] = run.error_message;
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            if (!cpuTime.contains(name))
                order.push_back(name);
            if (median || !cpuTime.contains(name) || run.repetitions <= 1)
                cpuTime[name] = run.GetAdjustedCPUTime();
        }
    }
};

int PrintSummary(const CollectingReporter& reporter) {
    int missed = 0;
    std::printf("\n%-32s %10s %10s %7s %7s\n", "paint", "paint us", "files us", "ratio", "budget");
    for (const std::string& name : reporter.order) {
        if (!name.starts_with("paint/"))
            continue;
        const std::string base = name.substr(6);
        const auto raw = reporter.cpuTime.find("raw/" + base);
        if (raw == reporter.cpuTime.end())
            continue;
        const double paint = reporter.cpuTime.at(name);
        const double ratio = paint / raw->second;
        const bool ok = ratio <= PaintBudget;
        missed += ok ? 0 : 1;
        std::printf("%-32s %10.1f %10.1f %7.2f %7.2f %s\n", base.c_str(), paint, raw->second, ratio,
                    PaintBudget, ok ? "ok" : "MISSED");
    }
    for (const auto& [name, message] : reporter.failed) {
        ++missed;
        std::printf("%-32s failed: %s\n", name.c_str(), message.c_str());
    }
    for (const std::string& name : reporter.order) {
        if (name.starts_with("present/"))
            std::printf("%-32s %10.1f us for the whole stage\n", name.c_str(),
                        reporter.cpuTime.at(name));
    }
    std::printf("%s\n", missed ? "paint budgets missed" : "every paint within its budget");
    return missed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    TApplication application;
    application.Initialize();
    TestClock clock(1000);
    application.SetClock(&clock);
    application.OnException = [](const std::string& message) { errors.push_back(message); };
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    application.CreateForm(Form3);
    game.SetBaseDir(std::string(COUNT_SOURCE_DIR) + "/");
    game.CountThemePictures();
    Form1->Show();
    Form2->Show();
    Form3->Show();
    application.ProcessMessages();
    if (!errors.empty()) {
        std::fprintf(stderr, "paint_bench: %s\n", errors.front().c_str());
        return 2;
    }

    const RawErrorWord rawErrorWord;
    RegisterPaints(rawErrorWord);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return PrintSummary(reporter);
}
