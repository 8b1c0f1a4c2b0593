/* The least a program does to show a picture in an SDL2 window, for the benchmarks to measure
   corrix's start in a window against: `corrix_minimal_window WIDTH HEIGHT FILE` opens a
   resizable window of that size with its own software surface, fills the surface, shows it,
   then creates FILE (its modification time marks the first frame) and exits. */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: corrix_minimal_window WIDTH HEIGHT FILE\n");
        return 2;
    }
    int width = atoi(argv[1]);
    int height = atoi(argv[2]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "corrix_minimal_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window != NULL ? SDL_GetWindowSurface(window) : NULL;
    if (surface == NULL) {
        fprintf(stderr, "corrix_minimal_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 170));
    SDL_UpdateWindowSurface(window);
    FILE* mark = fopen(argv[3], "w");
    if (mark != NULL) {
        fclose(mark);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
