// The least SDL program that does what the game's start-up does: one borderless 800 x 600
// window showing one JPEG, then asleep until it is closed. The start-up probe measures it
// beside the game, as the floor the game's first content, memory and idle cost are held to.
//
// Usage: floor <picture.jpg>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// Decodes a JPEG straight into a 32-bit XRGB surface; false when it is no JPEG.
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
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor <picture.jpg>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};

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
    }
    window.reset();
    SDL_Quit();
    return 0;
}
