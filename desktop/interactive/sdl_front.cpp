/*
 * Wraps SDL2 for the interactive simulator: one resizable window drawn by copying frames into its
 * surface, an optional queued audio device, and keyboard input gathered into one Input per poll().
 * open() must come first; present(), poll(), waitForEvent() and playAudio() return early when
 * their part was not opened. Flags record each SDL subsystem started, so close() undoes exactly
 * what open() got to.
 */
#include "sdl_front.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "sdl_keymap.h"

namespace {
constexpr int kToneRate = 12000;
constexpr Uint16 kAudioBufferFrames = 512;
// The tone follows the signal by ear only if it is fresh: when the simulator produces sound
// faster than it plays, older samples are dropped rather than queued up for seconds.
constexpr Uint32 kMaxQueuedBytes = kToneRate / 2;

bool fail(std::string* error, const std::string& reason) {
  if (error)
    *error = reason;
  return false;
}

// An environment value that is missing or empty counts as unset.
bool hasText(const char* value) {
  return value && value[0] != '\0';
}
}  // namespace

SdlFront::~SdlFront() {
  close();
}

// Each step is guarded by its flag, so it does nothing extra when called twice or before open().
void SdlFront::close() {
  if (audioDevice_ != 0)
    SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  if (window_)
    SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (audioInitialised_)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioInitialised_ = false;
  if (videoInitialised_)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInitialised_ = false;
}

bool SdlFront::open(int width, int height, std::string* error) {
  close();
  if (width <= 0 || height <= 0)
    return fail(error, "window size must be positive");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(error, SDL_GetError());
  // Set as soon as init succeeds, so close() quits video even when the window fails below.
  videoInitialised_ = true;
  // On X11 the window's surface can be the X server's own shared image, updated rectangle by
  // rectangle; otherwise SDL puts it on a texture and renders the whole window at each update
  // (with software OpenGL on a virtual display). Elsewhere a texture is the only way.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("vevovuvado-desktop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height, SDL_WINDOW_RESIZABLE);
  // Frames are drawn by the simulator and copied into the window's own surface, only where
  // they changed: no renderer, no texture, nothing drawn at the display's rate.
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    // The message is copied first so the SDL calls in close() cannot replace it.
    const std::string reason = SDL_GetError();
    close();
    return fail(error, reason);
  }
  // Kept for outputSize() until the window reports a real size.
  openedWidth_ = width;
  openedHeight_ = height;

  // Audio failure leaves audioDevice_ at 0 and open() still succeeds.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audioInitialised_ = true;
    SDL_AudioSpec want{};
    want.freq = kToneRate;
    want.format = AUDIO_S8;
    want.channels = 1;
    want.samples = kAudioBufferFrames;
    SDL_AudioSpec have{};
    // With no allowed changes SDL converts to the requested format itself, so `have` is not needed
    // afterwards.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Devices open paused; unpausing lets queued samples play as soon as they arrive.
    if (audioDevice_ != 0)
      SDL_PauseAudioDevice(audioDevice_, 0);
  }
  return true;
}

void SdlFront::present(const FramePixels& frame, const std::vector<PixelRect>& changed) {
  if (!window_ || !frame.pixels)
    return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  // A size mismatch skips the frame and leaves exposed_ set, so the next frame of the right size
  // is drawn whole.
  if (!target || target->w != frame.width || target->h != frame.height)
    return;
  const bool whole = exposed_;
  if (!whole && changed.empty())
    return;
  // The surface uses the frame's pixels in place; the const_cast only satisfies SDL's signature,
  // since the blit reads them.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(frame.pixels), frame.width, frame.height, 32, frame.strideBytes,
      SDL_PIXELFORMAT_ARGB8888);
  if (!source)
    return;
  // Without this the alpha byte of ARGB pixels would blend instead of copying.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  std::vector<SDL_Rect> rects;
  if (whole) {
    rects.push_back({0, 0, frame.width, frame.height});
  } else {
    for (const PixelRect& r : changed)
      rects.push_back({r.x, r.y, r.width, r.height});
  }
  for (SDL_Rect r : rects) {
    // A copy, because SDL_BlitSurface clips and writes back the destination rectangle.
    SDL_Rect to = r;
    SDL_BlitSurface(source, &r, target, &to);
  }
  SDL_FreeSurface(source);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
  // Cleared only once a frame was actually shown.
  exposed_ = false;
}

void SdlFront::outputSize(int* width, int* height) const {
  *width = openedWidth_;
  *height = openedHeight_;
  int w = 0;
  int h = 0;
  if (window_)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  if (w > 0 && h > 0) {
    *width = w;
    *height = h;
  }
}

bool SdlFront::waitForEvent(int64_t us) {
  if (!videoInitialised_)
    return false;
  // Whole milliseconds, truncated: 1999 us waits 1 ms. Large values are clamped to INT32_MAX.
  const int ms = static_cast<int>(std::min<int64_t>(us / 1000, INT32_MAX));
  // A null event leaves the event queued for poll() to take.
  return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

SdlFront::Input SdlFront::poll() {
  Input input;
  if (!videoInitialised_)
    return input;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      input.quit = true;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
      input.quit = true;
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      exposed_ = true;
    } else if (event.type == SDL_KEYDOWN) {
      const KeyAction action = mapSdlKey(event.key.keysym.sym, event.key.keysym.mod);
      // Auto-repeat counts only for keys marked repeating: arrows and dish keys.
      if (event.key.repeat && !action.repeats)
        continue;
      if (action.isRemoteKey)
        input.keys.push_back(action.remoteKey);
      // Flags are ORed and steps summed, so three D presses in one poll give 0.3 degrees east.
      input.resetPeak = input.resetPeak || action.resetPeak;
      input.scan = input.scan || action.scan;
      input.azimuthStep += action.azimuthStep;
      input.elevationStep += action.elevationStep;
    }
  }
  return input;
}

void SdlFront::playAudio(const std::vector<int8_t>& samples) {
  if (audioDevice_ == 0 || samples.empty())
    return;
  const Uint32 bytes = static_cast<Uint32>(samples.size());
  // Example: 5800 bytes queued plus 512 new exceeds 6000, so the queue is cleared and only the 512
  // play.
  if (SDL_GetQueuedAudioSize(audioDevice_) + bytes > kMaxQueuedBytes)
    SDL_ClearQueuedAudio(audioDevice_);
  SDL_QueueAudio(audioDevice_, samples.data(), bytes);
}

bool SdlFront::displayAvailable() {
  // The dummy driver means no display, even when a display variable is set.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0)
    return false;
  if (!hasText(std::getenv("DISPLAY")) && !hasText(std::getenv("WAYLAND_DISPLAY")))
    return false;
  // Starts and stops video once to check that a display really opens.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}
