#include "host/services.h"

#include <string>
#include <type_traits>

#include "common/host_interface.h"
#include "host/isbn_check.h"

#if defined(_WIN32)
#define KORVANE_SERVICE extern "C" __declspec(dllexport)
#else
#define KORVANE_SERVICE extern "C" __attribute__((visibility("default")))
#endif

namespace korvane {
namespace {

std::function<void(int, const char*)>& CheckObserver() {
  static std::function<void(int, const char*)> observer;
  return observer;
}

int check_calls = 0;

}  // namespace

void SetCheckObserver(std::function<void(int call, const char* code)> observer) {
  CheckObserver() = std::move(observer);
}

}  // namespace korvane

// The returned text belongs to the host and stays valid until the next call.
KORVANE_SERVICE const char* ORVEL_STDCALL ISBNChkFunc(const char* code) {
  static std::string result;
  ++korvane::check_calls;
  if (korvane::CheckObserver()) {
    korvane::CheckObserver()(korvane::check_calls, code == nullptr ? "" : code);
  }
  result = code == nullptr ? std::string() : korvane::NormaliseCode(code);
  return result.c_str();
}

// Every service of the interface's list: the one that plug-ins call is
// defined above, with the interface's type; the fifteen that plug-ins look up
// but that this host does not provide do nothing.
#define KORVANE_CALLED_SERVICE(name, type) \
  static_assert(std::is_same_v<decltype(&name), orvel::type>);
#define KORVANE_EMPTY_SERVICE(name) \
  KORVANE_SERVICE int ORVEL_STDCALL name() { return 0; }

ORVEL_HOST_SERVICES(KORVANE_CALLED_SERVICE, KORVANE_EMPTY_SERVICE)
