#include "host/services.h"

#include <cstdint>
#include <string>
#include <string_view>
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

std::function<void(int, int, const char*)>& TurnObserver() {
  static std::function<void(int, int, const char*)> observer;
  return observer;
}

}  // namespace

void SetTurnObserver(std::function<void(int number, int count, const char* code)> observer) {
  TurnObserver() = std::move(observer);
}

}  // namespace korvane

// The returned text belongs to the host and stays valid until the next call.
KORVANE_SERVICE const char* ORVEL_STDCALL ISBNChkFunc(const char* code) {
  static std::string result;
  result = code == nullptr ? std::string() : korvane::NormaliseCode(code);
  return result.c_str();
}

KORVANE_SERVICE void ORVEL_STDCALL OrvelCodeTurn(std::int32_t number, std::int32_t count,
                                                 const char* code) {
  if (korvane::TurnObserver()) korvane::TurnObserver()(number, count, code == nullptr ? "" : code);
}
static_assert(std::is_same_v<decltype(&OrvelCodeTurn), orvel::CodeTurnFunction>);
static_assert(std::string_view("OrvelCodeTurn") == orvel::kCodeTurnServiceName);

// Every service of the interface's list: the one that plug-ins call is
// defined above, with the interface's type; the fifteen that plug-ins look up
// but that this host does not provide do nothing.
#define KORVANE_CALLED_SERVICE(name, type) \
  static_assert(std::is_same_v<decltype(&name), orvel::type>);
#define KORVANE_EMPTY_SERVICE(name) \
  KORVANE_SERVICE int ORVEL_STDCALL name() { return 0; }

ORVEL_HOST_SERVICES(KORVANE_CALLED_SERVICE, KORVANE_EMPTY_SERVICE)
