// Draws every picture of the game into the repository: the run-time pictures in Dis/,
// the built-in control pictures in screens/res/, the application icons and a contact sheet.
#include "art.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <repository directory>\n", argv[0]);
        return 2;
    }
    art::g_root = argv[1];
    try {
        art::make_screens();
        art::make_icons();
        art::make_themes();
        art::make_app_icon();
        art::sheet_write("tools/art/contact-sheet.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
