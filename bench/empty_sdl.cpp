// The smallest SDL program that shows something: a window, one clear, one present. Its time
// to first frame is the floor glimmerdell's start is measured against.
#include <SDL2/SDL.h>

#include <cstdio>

// empty_sdl [WxH]   (default 1280x820)
int main(int argc, char** argv) {
    int width = 1280, height = 820;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) width = 1280, height = 820;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "empty_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) {
        std::fprintf(stderr, "empty_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(r, 42, 27, 61, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::printf("{\"event\":\"firstFrame\"}\n");
    std::fflush(stdout);
    // Stay up until told to go, as a game would.
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
