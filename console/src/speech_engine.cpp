// The reader's voice: speech-dispatcher, loaded only when the reader is
// asked for, so that the disk runs where it is not installed.
#include <stdexcept>

#include "console/reader.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

namespace console {
namespace {

// The few calls of libspeechd used here, as its header declares them.
struct SpeechDispatcherCalls {
  void* (*open)(const char* client, const char* connection, const char* user, int mode);
  int (*set_language)(void* connection, const char* language);
  int (*say)(void* connection, int priority, const char* text);
  int (*cancel)(void* connection);
  void (*close)(void* connection);
};
constexpr int kSingleMode = 0;    // SPD_MODE_SINGLE
constexpr int kTextPriority = 3;  // SPD_TEXT

// Owns both the library handle and the connection. The constructor gets both or closes the library
// and throws, and the destructor does not run after such a throw, so elsewhere both can be taken
// as present.
class SpeechDispatcher : public SpeechEngine {
 public:
  SpeechDispatcher() {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's names out of other libraries' lookups.
    library_ = ::dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library_)
      throw std::runtime_error(
          "the reader needs speech-dispatcher (libspeechd.so.2), which is not installed: "
          "sudo apt install speech-dispatcher");
    if (!load(calls_.open, "spd_open") || !load(calls_.set_language, "spd_set_language") ||
        !load(calls_.say, "spd_say") || !load(calls_.cancel, "spd_cancel") || !load(calls_.close, "spd_close")) {
      ::dlclose(library_);
      throw std::runtime_error("the reader cannot use this libspeechd.so.2: a call it needs is missing");
    }
    connection_ = calls_.open("tr5", "reader", nullptr, kSingleMode);
    if (!connection_) {
      ::dlclose(library_);
      throw std::runtime_error("the reader cannot reach speech-dispatcher: is speech-dispatcher running?");
    }
    calls_.set_language(connection_, "it");
  }
  ~SpeechDispatcher() override {
    // The connection goes first: the code of this call lives in the library that is unloaded next.
    calls_.close(connection_);
    ::dlclose(library_);
  }
  void say(const std::string& utf8) override { calls_.say(connection_, kTextPriority, utf8.c_str()); }
  void stop() override { calls_.cancel(connection_); }

 private:
  template <typename F>
  bool load(F& call, const char* name) {
    // The cast takes its type from the member being filled. Nothing checks it against the library,
    // so the signatures in SpeechDispatcherCalls must match the real ones.
    call = reinterpret_cast<F>(::dlsym(library_, name));
    return call != nullptr;
  }
  void* library_ = nullptr;
  void* connection_ = nullptr;
  SpeechDispatcherCalls calls_{};
};

}  // namespace

std::unique_ptr<SpeechEngine> open_speech_engine(DisplayKind display) {
  // Other displays get a null pointer, which the caller must expect; for these two, a library or
  // service that cannot be used is an exception instead.
  if (display != DisplayKind::window && display != DisplayKind::terminal) return nullptr;
  return std::make_unique<SpeechDispatcher>();
}

}  // namespace console
#else
#include <emscripten.h>

namespace console {
namespace {

// The page's voice: the browser's speech synthesis, when its Voce button is on.
EM_JS(void, page_say, (const char* text), { Module.tr5Host.say(UTF8ToString(text)); });
EM_JS(void, page_hush, (), { Module.tr5Host.hush(); });

class PageVoice : public SpeechEngine {
 public:
  void say(const std::string& utf8) override { page_say(utf8.c_str()); }
  void stop() override { page_hush(); }
};

}  // namespace

std::unique_ptr<SpeechEngine> open_speech_engine(DisplayKind display) {
  // In the browser build only the web display has a voice; the others get null.
  if (display != DisplayKind::web) return nullptr;
  return std::make_unique<PageVoice>();
}

}  // namespace console
#endif
