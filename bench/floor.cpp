// The least SDL program that does what the game's start-up does: one borderless 800 x 600
// window showing one JPEG, then asleep until it is closed. The start-up probe measures it
// beside the game, as the floor the game's first content, memory and idle cost are held to.
// Given the pictures of a task and a reward it also does the least the game does for a child:
// a click decodes the reward picture onto the window, a key draws a task (the background, its
// patch, and three objects stretched from one cell of the icon sheet, keyed on its lower-left
// pixel), each read from its file at that moment, as the game reads them.
//
// Usage: floor <picture.jpg> [<reward.jpg> <task.jpg> <patch.jpg> <icons.bmp>]
#include "Geometry.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// Decodes a JPEG straight into a 32-bit XRGB surface, from its top-left corner; false when it is
// no JPEG.
bool DecodeInto(const std::vector<unsigned char>& data, SDL_Surface* target) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(static_cast<std::size_t>(cinfo.output_width) * 4);
    // Rows that fit the target are decoded in place; others through one row of memory.
    const bool inPlace = static_cast<int>(cinfo.output_width) <= target->w;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        if (inPlace && y < target->h) {
            JSAMPROW rows[] = {static_cast<Uint8*>(target->pixels) + y * target->pitch};
            jpeg_read_scanlines(&cinfo, rows, 1);
            continue;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (y < target->h) {
            const int bytes = std::min(target->w * 4, static_cast<int>(row.size()));
            SDL_memcpy(static_cast<Uint8*>(target->pixels) + y * target->pitch, row.data(),
                       static_cast<std::size_t>(bytes));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The whole file in one read; empty when it cannot be read.
std::vector<unsigned char> ReadFile(const char* path) {
    std::vector<unsigned char> data;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return data;
    const long size = std::ftell(file.get());
    if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return data;
    data.resize(static_cast<std::size_t>(size));
    data.resize(std::fread(data.data(), 1, data.size(), file.get()));
    return data;
}

bool DecodeFileAt(const char* path, SDL_Surface* target, int x, int y) {
    const std::vector<unsigned char> data = ReadFile(path);
    SDL_Surface* area = SDL_CreateRGBSurfaceWithFormatFrom(
        static_cast<Uint8*>(target->pixels) + y * target->pitch + x * 4, target->w - x,
        target->h - y, 32, target->pitch, target->format->format);
    const bool done = area && DecodeInto(data, area);
    SDL_FreeSurface(area);
    return done;
}

// The task: background, patch, and three objects of one cell of the sheet.
bool DrawTask(char** pictures, SDL_Surface* target) {
    if (!DecodeFileAt(pictures[1], target, 0, 0) ||
        !DecodeFileAt(pictures[2], target, geometry::HighNumbersPatch.X,
                      geometry::HighNumbersPatch.Y))
        return false;
    const std::vector<unsigned char> bmp = ReadFile(pictures[3]);
    SDL_Surface* sheet =
        SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
    if (!sheet)
        return false;
    SDL_Surface* cell = SDL_CreateRGBSurfaceWithFormat(0, 50, 50, 32, target->format->format);
    const SDL_Rect from{0, 0, 50, 50};
    SDL_BlitSurface(sheet, &from, cell, nullptr);
    Uint32 key = 0;
    std::memcpy(&key, static_cast<Uint8*>(cell->pixels) + 49 * cell->pitch, 4);
    SDL_SetColorKey(cell, SDL_TRUE, key);
    for (int i = 0; i < 3; ++i) {
        SDL_Rect to{80 + 150 * i, 140, 100, 100};
        SDL_BlitScaled(cell, nullptr, target, &to);
    }
    SDL_FreeSurface(cell);
    SDL_FreeSurface(sheet);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(
            stderr,
            "usage: floor <picture.jpg> [<reward.jpg> <task.jpg> <patch.jpg> <icons.bmp>]\n");
        return 2;
    }
    const std::vector<unsigned char> data = ReadFile(argv[1]);

    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
        "floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, SDL_WINDOW_BORDERLESS));
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window.get()) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4 || !DecodeInto(data, surface)) {
        std::fprintf(stderr, "floor: the picture cannot be shown\n");
        window.reset();
        SDL_Quit();
        return 1;
    }
    SDL_UpdateWindowSurface(window.get());

    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT)
            break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(window.get());
        if (argc != 6)
            continue;
        bool drawn = false;
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
            drawn = DecodeInto(ReadFile(argv[2]), surface);
        else if (event.type == SDL_KEYDOWN && !event.key.repeat)
            drawn = DrawTask(argv + 2, surface);
        if (drawn)
            SDL_UpdateWindowSurface(window.get());
    }
    window.reset();
    SDL_Quit();
    return 0;
}
