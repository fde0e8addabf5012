// SDL2 as the desktop window calls it. Only the window runner's files (and its tests)
// include this header; nothing else in the client calls SDL.
//
// SDL is opened when the first window is made rather than linked: with its video and audio
// back ends it is about fifty shared libraries every headless run would map at start. Each
// call goes through a table filled once; the names below stand for the table's entries, so
// calls read as plain SDL calls. A function the window code starts to call must be added to
// QZR_SDL_FUNCTIONS and given its #define at the end (the link fails until it is).
#pragma once

#include <string>

#include <SDL.h>

#define QZR_SDL_FUNCTIONS(X) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_free) \
  X(SDL_GetClipboardText) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDisplayDPI) \
  X(SDL_GetError) \
  X(SDL_GetKeyName) \
  X(SDL_GetModState) \
  X(SDL_GetWindowDisplayMode) \
  X(SDL_GetWindowID) \
  X(SDL_GetWindowSize) \
  X(SDL_InitSubSystem) \
  X(SDL_IsTextInputActive) \
  X(SDL_PollEvent) \
  X(SDL_PushEvent) \
  X(SDL_QuitSubSystem) \
  X(SDL_RegisterEvents) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_RenderReadPixels) \
  X(SDL_SetClipboardText) \
  X(SDL_SetHint) \
  X(SDL_SetTextInputRect) \
  X(SDL_SetWindowSize) \
  X(SDL_StartTextInput) \
  X(SDL_StopTextInput) \
  X(SDL_UpdateTexture) \
  X(SDL_WaitEventTimeout)

namespace qzrsdl {

struct Calls {
#define QZR_SDL_MEMBER(name) decltype(&::name) name##_ = nullptr;
  QZR_SDL_FUNCTIONS(QZR_SDL_MEMBER)
#undef QZR_SDL_MEMBER
};

// The table, opened on first use; nullptr (and the reason in *error) when SDL cannot be
// opened or lacks a function. A process without SDL runs headless only.
const Calls* calls(std::string* error = nullptr);

}  // namespace qzrsdl

#define QZR_SDL_CALL(name) (::qzrsdl::calls()->name##_)
#define SDL_CreateRenderer QZR_SDL_CALL(SDL_CreateRenderer)
#define SDL_CreateTexture QZR_SDL_CALL(SDL_CreateTexture)
#define SDL_CreateWindow QZR_SDL_CALL(SDL_CreateWindow)
#define SDL_DestroyRenderer QZR_SDL_CALL(SDL_DestroyRenderer)
#define SDL_DestroyTexture QZR_SDL_CALL(SDL_DestroyTexture)
#define SDL_DestroyWindow QZR_SDL_CALL(SDL_DestroyWindow)
#define SDL_free QZR_SDL_CALL(SDL_free)
#define SDL_GetClipboardText QZR_SDL_CALL(SDL_GetClipboardText)
#define SDL_GetCurrentVideoDriver QZR_SDL_CALL(SDL_GetCurrentVideoDriver)
#define SDL_GetDisplayDPI QZR_SDL_CALL(SDL_GetDisplayDPI)
#define SDL_GetError QZR_SDL_CALL(SDL_GetError)
#define SDL_GetKeyName QZR_SDL_CALL(SDL_GetKeyName)
#define SDL_GetModState QZR_SDL_CALL(SDL_GetModState)
#define SDL_GetWindowDisplayMode QZR_SDL_CALL(SDL_GetWindowDisplayMode)
#define SDL_GetWindowID QZR_SDL_CALL(SDL_GetWindowID)
#define SDL_GetWindowSize QZR_SDL_CALL(SDL_GetWindowSize)
#define SDL_InitSubSystem QZR_SDL_CALL(SDL_InitSubSystem)
#define SDL_IsTextInputActive QZR_SDL_CALL(SDL_IsTextInputActive)
#define SDL_PollEvent QZR_SDL_CALL(SDL_PollEvent)
#define SDL_PushEvent QZR_SDL_CALL(SDL_PushEvent)
#define SDL_QuitSubSystem QZR_SDL_CALL(SDL_QuitSubSystem)
#define SDL_RegisterEvents QZR_SDL_CALL(SDL_RegisterEvents)
#define SDL_RenderClear QZR_SDL_CALL(SDL_RenderClear)
#define SDL_RenderCopy QZR_SDL_CALL(SDL_RenderCopy)
#define SDL_RenderPresent QZR_SDL_CALL(SDL_RenderPresent)
#define SDL_RenderReadPixels QZR_SDL_CALL(SDL_RenderReadPixels)
#define SDL_SetClipboardText QZR_SDL_CALL(SDL_SetClipboardText)
#define SDL_SetHint QZR_SDL_CALL(SDL_SetHint)
#define SDL_SetTextInputRect QZR_SDL_CALL(SDL_SetTextInputRect)
#define SDL_SetWindowSize QZR_SDL_CALL(SDL_SetWindowSize)
#define SDL_StartTextInput QZR_SDL_CALL(SDL_StartTextInput)
#define SDL_StopTextInput QZR_SDL_CALL(SDL_StopTextInput)
#define SDL_UpdateTexture QZR_SDL_CALL(SDL_UpdateTexture)
#define SDL_WaitEventTimeout QZR_SDL_CALL(SDL_WaitEventTimeout)
