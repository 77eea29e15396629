// The floor for the desktop window's start-up and memory: a bare SDL window
// of the same size, filled through its window surface and shown, then idle
// until closed or terminated. With --renderer it draws the way the desktop
// window once did instead: an accelerated renderer and a streaming texture.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  const bool renderer = argc > 1 && std::strcmp(argv[1], "--renderer") == 0;
  if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 640, 0);
  if (window == nullptr) return 1;
  SDL_Renderer* r = nullptr;
  SDL_Texture* texture = nullptr;
  if (renderer) {
    r = SDL_CreateRenderer(window, -1, 0);
    if (r == nullptr) return 1;
    texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 240, 320);
    if (texture == nullptr) return 1;
    const std::vector<std::uint32_t> pixels(240 * 320, 0xFFFFFF);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 240 * 4);
    SDL_RenderCopy(r, texture, nullptr, nullptr);
    SDL_RenderPresent(r);
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    SDL_UpdateWindowSurface(window);
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) != 0) {
    if (event.type == SDL_QUIT) break;
  }
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (r != nullptr) SDL_DestroyRenderer(r);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
